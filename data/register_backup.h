#pragma once
// Backups of a folder register: every table, as a consistent snapshot taken
// beside the program's own work, and every print template, in one zip
// archive with a manifest (schema version, row counts, SHA-256 of each file,
// date, program version); the rotation of a backup folder; and the restore
// of an archive, checked first and made in one step.
//
// A server register goes into the same kind of archive as pg_dump's custom
// format, its manifest holding each table's rows and checksum (the copy's
// canonical rows) read in the very state the dump holds; it is restored
// with pg_restore into an empty database, in one transaction, and read back
// against the manifest. A folder archive restored into an empty database
// is copied in as a folder register would be. Where the database role may
// not do it, the reason names the role needed.

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

namespace RegisterBackup {

// The backup folder's name inside a register folder, unless the operator
// chose another.
extern const char *const kDefaultFolder;

// What the manifest of an archive says.
struct Archive {
    QString path;
    QDateTime made;
    int schemaVersion = 0;
    QString programVersion;
    QList<QPair<QString, qint64>> rows; // table file, rows
    bool server = false;                // of a server register (a pg_dump inside)
    qint64 RowsOf(const QString &file) const;
};

// Hears how far a long run is (0..100) and what it is doing.
using Progress = std::function<void(int percent, const QString &what)>;

// The default backup folder of the register in `folder`; for a server, a
// folder of its own in the home folder.
QString DefaultFolder(const QString &folder);

// Backs the register of `folder` (or a server address) up into a new archive in `destFolder`
// (created when missing), dated `now`, then rotates that folder; with
// `rotate` false it is the archive of the state before a restore, marked so
// in its name, not rotated and left out of rotations. Returns the archive's path. Raises EDatabaseError with
// the reason; then no archive is left half written.
QString Make(const QString &folder, const QString &destFolder, const Progress &progress = {},
             const QDateTime &now = QDateTime::currentDateTime(), bool rotate = true);

// Keeps, of the archives in `destFolder`, the newest of each of the last 7
// days, 4 weeks (Monday to Sunday) and 12 months that have one, and removes
// the rest. Archives of the state before a restore and other files are left alone.
void Rotate(const QString &destFolder);

// The archives of `destFolder`, newest first; an archive whose manifest
// cannot be read is left out.
QList<Archive> List(const QString &destFolder);

// The manifest of one archive. Raises when it cannot be read.
Archive Read(const QString &archive);

// Checks every file of `archive` (present, SHA-256 as the manifest says, the
// tables whole by SQLite's integrity check and holding the rows counted) by
// unpacking it into `into`; `progress` hears each file. Raises with the
// first fault found.
Archive Verify(const QString &archive, const QString &into, const Progress &progress = {});

// For a server address: restores `archive` into that database, which must be
// empty (`destFolder` is not used: there is nothing to keep).
// Replaces the register of `folder` with the one in `archive`: checks the
// archive, backs the current register up into `destFolder` (an archive
// marked as the state before a restore),
// then puts the archive's tables and templates in place in one committed
// step. Until the commit the register is untouched; after it the restore is
// finished even after a crash (RecoverRestore). `moved`, when given, hears
// each file moved in the last step. The tables keep the archive's schema
// version; opening them upgrades an older one as for any old register.
Archive Restore(const QString &archive, const QString &folder, const QString &destFolder, const Progress &progress = {},
                const std::function<void(const QString &)> &moved = {});

// Finishes or undoes a restore of `folder` cut short.
void RecoverRestore(const QString &folder);

} // namespace RegisterBackup
