/*
 * Runs the command-line backup and restore, and remembers where each register's backups go. The
 * backup folder chosen for a register is kept in a per-user INI settings file, under a key made
 * from the register's location. RunBackupCommand checks the operands and turns a named folder into
 * an absolute path. It then finishes or undoes any interrupted restore, makes or restores an
 * archive, and reports the outcome in a single line.
 */
#include "backup_commands.h"
#include "copy_register_command.h"
#include "old_tables.h"
#include "register_access.h"

#include "db_error.h"
#include "register_backup.h"
#include "register_location.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QUrl>
#include <algorithm>
#include <cstdio>

const char *const kBackupOption = "--backup";
const char *const kRestoreOption = "--restore";

namespace {

QString settingKey(const QString &folder)
{
    // A server register is keyed by its display form of the address rather than the raw argument.
    if (RegisterLocation::IsServer(folder))
        return QStringLiteral("YedekKlasorleri/") + QString::fromLatin1(QUrl::toPercentEncoding(RegisterLocation::Display(folder)));
    // canonicalFilePath resolves links, so one folder reached by two paths shares one key. It is
    // empty when the folder does not exist, so the cleaned absolute path is used instead.
    // Percent-encoding keeps the path's slashes from being read as QSettings group separators.
    const QString path = QFileInfo(folder).canonicalFilePath();
    return QStringLiteral("YedekKlasorleri/")
           + QString::fromLatin1(QUrl::toPercentEncoding(path.isEmpty() ? QDir::cleanPath(QDir(folder).absolutePath()) : path));
}

QSettings settings() { return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zelvan"), QStringLiteral("Zelvan")); }

// One line, whatever the reason's own line breaks.
void printLine(FILE *stream, const QString &line) { PrintLine(stream, line.simplified()); }

} // namespace

QString BackupFolderOf(const QString &folder)
{
    // No stored choice gives an empty string, which falls back to the default folder.
    const QString chosen = settings().value(settingKey(folder)).toString();
    return chosen.isEmpty() ? RegisterBackup::DefaultFolder(folder) : chosen;
}

void SetBackupFolderOf(const QString &folder, const QString &dest)
{
    QSettings s = settings();
    // Stored absolute, so a relative DEST does not depend on the folder the command was run from.
    s.setValue(settingKey(folder), QDir::cleanPath(QDir(dest).absolutePath()));
}

int RunBackupCommand(const QStringList &arguments)
{
    const bool backup = arguments.value(1) == QLatin1String(kBackupOption);
    const QStringList operands = arguments.mid(2);
    // A backup takes one or two operands and a restore exactly two; any blank operand rejects the
    // line. For example, "zelvan --backup reg" has one operand, so the destination comes from
    // BackupFolderOf.
    const bool usable = (backup ? operands.size() == 1 || operands.size() == 2 : operands.size() == 2)
                        && std::none_of(operands.begin(), operands.end(), [](const QString &o) { return o.trimmed().isEmpty(); });
    if (!usable) {
        printLine(stderr, backup ? QStringLiteral("Kullanım: zelvan %1 KAYIT_KLASÖRÜ|postgresql://… [YEDEK_KLASÖRÜ]").arg(QLatin1String(kBackupOption))
                                 : QStringLiteral("Kullanım: zelvan %1 ARŞİV KAYIT_KLASÖRÜ|postgresql://…(boş veritabanı)").arg(QLatin1String(kRestoreOption)));
        return 1;
    }
    // The register is the first operand of a backup but the second of a restore, after the
    // archive.
    const QString named = backup ? operands[0] : operands[1];
    const bool server = RegisterLocation::IsServer(named);
    const QString folder = server ? named : QDir::cleanPath(QDir(named).absolutePath());
    AskPasswordsOnTerminal();
    try {
        // A restore writes the register: not while a program has it open.
        // (A server's restore goes into an empty database only.)
        if (!backup && !server)
            RegisterAccess::HoldForCommand(folder);
        // A restore cut short is finished or undone before anything else.
        RegisterBackup::RecoverRestore(folder);
        if (backup) {
            const QString dest = operands.size() == 2 ? operands[1] : BackupFolderOf(folder);
            printLine(stdout, QStringLiteral("Yedek alındı: %1").arg(QDir::toNativeSeparators(RegisterBackup::Make(folder, dest))));
        } else {
            const RegisterBackup::Archive a = RegisterBackup::Restore(operands[0], folder, BackupFolderOf(folder));
            printLine(stdout, QStringLiteral("Geri yüklendi: %1 (%2 üye) → %3")
                                  .arg(QDir::toNativeSeparators(a.path))
                                  .arg(a.RowsOf(QStringLiteral("Uye.db")))
                                  .arg(server ? RegisterLocation::Display(folder) : QDir::toNativeSeparators(folder)));
        }
        return 0;
    } catch (const EDatabaseError &e) {
        printLine(stderr, (backup ? QStringLiteral("Yedek alınamadı: %1") : QStringLiteral("Geri yükleme yapılmadı: %1")).arg(e.message()));
    } catch (const std::exception &e) {
        printLine(stderr, (backup ? QStringLiteral("Yedek alınamadı: %1") : QStringLiteral("Geri yükleme yapılmadı: %1"))
                              .arg(QString::fromLocal8Bit(e.what())));
    }
    return 1;
}
