#pragma once
// Backups without windows, for a cron job or an office's own routine:
// `zelvan --backup REGISTER [DEST]` and `zelvan --restore ARCHIVE REGISTER`;
// and where a register's backups go.

#include <QString>
#include <QStringList>

extern const char *const kBackupOption;
extern const char *const kRestoreOption;

// The backup folder of the register in `folder`: the one the operator chose
// for it, else "Yedekler" inside it.
QString BackupFolderOf(const QString &folder);
// Remembers `dest` as the backup folder of the register in `folder`.
void SetBackupFolderOf(const QString &folder, const QString &dest);

// Runs the command in `arguments` (the program's name, the option, its
// operands): one line on standard output when it is done (status 0), one
// line on standard error when not (status 1).
int RunBackupCommand(const QStringList &arguments);
