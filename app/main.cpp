// Zelvan: the membership register. `zelvan [FOLDER | URI]`: the register lives in
// FOLDER, else in ~/Zelvan, or in the database of a PostgreSQL server named by
// URI (postgresql://user@host:port/dbname). `zelvan --import-paradox OLD_FOLDER [FOLDER]`
// brings the old program's tables into a new register, without windows;
// `zelvan --backup REGISTER [DEST]` and `zelvan --restore ARCHIVE REGISTER`
// back a register up and restore it, without windows too;
// `zelvan --import-members FILE [FOLDER]` the members of a spreadsheet;
// `zelvan --copy-register FROM TO` moves a register between a folder and a server.
#include "anamenu.h"
#include "application.h"
#include "backup_commands.h"
#include "copy_register_command.h"
#include "import_members.h"
#include "old_tables.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QProcess>
#include <QTranslator>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], kImportOption) == 0) {
        // No display is needed, nor opened.
        QCoreApplication app(argc, argv);
        return RunParadoxImportCommand(app.arguments());
    }
    if (argc > 1 && (std::strcmp(argv[1], kBackupOption) == 0 || std::strcmp(argv[1], kRestoreOption) == 0)) {
        QCoreApplication app(argc, argv);
        return RunBackupCommand(app.arguments());
    }
    if (argc > 1 && std::strcmp(argv[1], kImportMembersOption) == 0) {
        QCoreApplication app(argc, argv);
        return RunMemberImportCommand(app.arguments());
    }
    if (argc > 1 && std::strcmp(argv[1], kCopyRegisterOption) == 0) {
        QCoreApplication app(argc, argv);
        return RunCopyRegisterCommand(app.arguments());
    }
    TApplication app(argc, argv);
    // Qt's own dialogs (files, printing, page setup) speak Turkish too.
    QTranslator qtTurkish;
    if (qtTurkish.load(QLocale(QLocale::Turkish, QLocale::Turkey), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTurkish);
    const int status = RunZelvan(app, app.arguments());
    // "Kayıt defterini aç...": this run has let its register go, the next
    // one starts on the register chosen.
    const QString next = RegisterToOpenNext();
    if (!next.isEmpty() && !QProcess::startDetached(QCoreApplication::applicationFilePath(), {next}))
        return 1;
    return status;
}
