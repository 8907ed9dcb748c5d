#pragma once
// Replacing files of a folder all at once, crash or not. The new files are
// written into a hidden work folder inside the folder; a marker file written
// there commits the change: it names the files to move aside (into a folder
// of their own) and the new files to move in. Before the marker, a crash
// leaves the folder as it was (Recover removes the unfinished work); after
// it, Recover finishes the change.

#include <QDir>
#include <QString>
#include <QStringList>
#include <functional>

namespace StagedReplace {

// The work folder `workName` inside `folder`, created empty (an earlier
// unfinished one is dealt with by Recover first).
QDir Begin(const QDir &folder, const QString &workName);

// Commits what the work folder holds: from here on the change happens even
// after a crash. Then moves the files named in `aside` (present in `folder`)
// into `asideFolder` (relative to `folder`; created when needed) and every
// file of the work folder into `folder`, and removes the work folder.
// `moved`, when given, hears each file moved.
void Commit(const QDir &folder, const QString &workName, const QString &asideFolder, const QStringList &aside,
            const std::function<void(const QString &)> &moved = {});

// Finishes a committed change of `folder` or removes an uncommitted one.
void Recover(const QDir &folder, const QString &workName);

// Flushes a file or a folder's entries to the disk.
void SyncPath(const QString &path);

} // namespace StagedReplace
