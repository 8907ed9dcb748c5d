/*
 * Runs the windowless member import from a spreadsheet. It checks the arguments and resolves the
 * register to a server address, a named folder or ~/Zelvan. It then confirms the register is at
 * the program's schema version and gives the first sheet with a recognised header row to
 * MemberImport, whose summary is printed line by line. A local folder is held through
 * RegisterAccess before its version is read. Usage errors, EDatabaseError and std::exception all
 * end with one line on standard error and status 1.
 */
#include "import_members.h"
#include "copy_register_command.h"

#include "db_error.h"
#include "member_columns.h"
#include "member_import.h"
#include "member_store.h"
#include "old_tables.h"
#include "register_access.h"
#include "register_location.h"

#include <QDir>

const char *const kImportMembersOption = "--import-members";

int RunMemberImportCommand(const QStringList &arguments)
{
    // Index 0 is the program, 1 the option, 2 the file and 3 the optional register. "zelvan
    // --import-members uyeler.csv" has size 3 and uses ~/Zelvan, while a register argument that is
    // present but blank is a usage error.
    if (arguments.size() < 3 || arguments.size() > 4 || arguments[2].trimmed().isEmpty()
        || (arguments.size() == 4 && arguments[3].trimmed().isEmpty())) {
        PrintLine(stderr, QStringLiteral("Kullanım: zelvan %1 DOSYA [KLASÖR | postgresql://KULLANICI@SUNUCU/VERİTABANI]")
                              .arg(QLatin1String(kImportMembersOption)));
        return 1;
    }
    // value(3) is empty when only three arguments were given, and that empty string selects the
    // home-folder default below.
    const QString named = arguments.value(3).trimmed();
    const bool server = RegisterLocation::IsServer(named);
    const QString where = server            ? named
                          : named.isEmpty() ? QDir(QDir::homePath()).filePath(QStringLiteral("Zelvan"))
                                            : QDir(named).absolutePath();
    const QString shown = server ? RegisterLocation::Display(where) : QDir::toNativeSeparators(where);
    // Called before the register is touched, since opening a server register may need a password.
    AskPasswordsOnTerminal();
    try {
        if (!server) {
            // A folder counts as a register only if it holds MemberStore's version file, and this
            // is checked before the folder is held.
            if (!QFileInfo::exists(QDir(where).filePath(QLatin1String(MemberStore::kVersionFile))))
                throw EDatabaseError(QStringLiteral("%1 bir kayıt defteri değil.").arg(shown));
            RegisterAccess::HoldForCommand(where);
        }
        // A server's database without a register reads as version 0.
        const int version = MemberStore::RegisterVersion(where);
        if (version == 0)
            throw EDatabaseError(QStringLiteral("%1 bir kayıt defteri değil.").arg(shown));
        // A register of another schema version is refused here rather than changed.
        if (version != MemberStore::kSchemaVersion)
            throw EDatabaseError(QStringLiteral("%1 bu programın kayıt defteri sürümünde değil; önce programla açın.").arg(shown));
        const auto reader = SheetReader::Open(arguments[2]);
        // The first sheet with a header that names member fields.
        for (int sheet = 0; sheet < reader->SheetNames().size(); ++sheet) {
            // Only the first kHeaderSearchRows rows are read while looking for the header.
            const SheetRows head = reader->Rows(sheet, MemberColumns::kHeaderSearchRows);
            const int header = MemberColumns::HeaderRow(head);
            if (header < 0)
                continue;
            // No rows are read here: MemberImport gets a callback that streams this sheet's rows
            // into its sink, plus the header's index and the fields guessed from that header row.
            const MemberImport import(
                where, [&](const SheetReader::RowSink &take) { reader->ReadRows(sheet, take); }, header,
                MemberColumns::GuessAll(head[header]));
            const MemberImport::TSummary summary = import.Apply();
            for (const QString &line : summary.Text().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                PrintLine(stdout, line);
            // Only the first sheet with a header is imported; a nonzero skipped count gives status
            // 2.
            return summary.skipped ? 2 : 0;
        }
        // Reached when no sheet has a header, including a file with no sheets.
        throw EDatabaseError(QStringLiteral("Dosyada üye alanlarını adlandıran bir başlık satırı bulunamadı."));
    } catch (const EDatabaseError &e) {
        PrintLine(stderr, QStringLiteral("Üyeler aktarılamadı: %1").arg(e.message()));
    } catch (const std::exception &e) {
        PrintLine(stderr, QStringLiteral("Üyeler aktarılamadı: %1").arg(QString::fromLocal8Bit(e.what())));
    }
    return 1;
}
