/*
 * Carries out a staged file replacement in a folder. Begin settles any earlier run through Recover
 * and creates an empty work folder. The caller writes the new files there. Commit then flushes
 * them, writes the marker plan and calls finish. The plan is one line naming the aside folder,
 * then one prefixed line for each file to move out and each file to move in. finish moves files
 * aside, then moves the new ones in, flushing folders in between, and last removes the marker and
 * the work folder.
 */
#include "staged_replace.h"

#include "db_error.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The marker's name inside the work folder; its presence is what Recover takes as a committed
// change.
const char *const kCommitMarker = "tamam";
// Marker lines: the aside folder first, then one line per file.
const char *const kOutPrefix = "eski:";
const char *const kInPrefix = "yeni:";

void moveFile(const QString &from, const QString &to)
{
    // rename(2) moves each file in one step; a failure raises with the system's reason and leaves
    // files already moved where they are.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw EDatabaseError(QStringLiteral("'%1' taşınamadı (%2): %3")
                                 .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to),
                                      QString::fromLocal8Bit(strerror(errno))));
}

// Done again after a crash it picks up where it stopped: a file named both
// old and new is moved aside only while its new one still waits in the work
// folder, so a new file already in place is never taken for an old one.
void finish(const QDir &folder, const QString &workName, const std::function<void(const QString &)> &moved)
{
    QDir work(folder.filePath(workName));
    const QString markerPath = work.filePath(QLatin1String(kCommitMarker));
    QFile marker(markerPath);
    if (!marker.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("Değişiklik tamamlanamadı: %1 okunamıyor.").arg(QDir::toNativeSeparators(markerPath)));
    // Empty lines are dropped, so the newline ending each entry adds nothing.
    QStringList lines = QString::fromUtf8(marker.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    marker.close();
    const QString asideFolder = lines.isEmpty() ? QString() : lines.takeFirst();
    QStringList out, in;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String(kOutPrefix)))
            out << line.mid(int(std::strlen(kOutPrefix)));
        else if (line.startsWith(QLatin1String(kInPrefix)))
            in << line.mid(int(std::strlen(kInPrefix)));
    }
    const QDir aside(folder.filePath(asideFolder));
    bool movedAside = false;
    for (const QString &name : out) {
        const QString path = folder.filePath(name);
        // Skips a name gone from the folder, and a name also listed as new whose work copy is
        // gone, since the file in place is then the new one. Example: a.db is both old and new,
        // and a crash came after it moved in; work holds no a.db, so a.db stays.
        if (!QFileInfo::exists(path) || (in.contains(name) && !QFileInfo::exists(work.filePath(name))))
            continue;
        // The aside folder is created only when a file actually goes there.
        if (!aside.exists() && !QDir().mkpath(aside.path()))
            throw EDatabaseError(QStringLiteral("'%1' klasörü oluşturulamadı.").arg(QDir::toNativeSeparators(aside.path())));
        moveFile(path, aside.filePath(name));
        movedAside = true;
        if (moved)
            moved(name);
    }
    // The moves aside are flushed before any new file takes an old one's name.
    if (movedAside) {
        StagedReplace::SyncPath(aside.path());
        StagedReplace::SyncPath(folder.path());
    }
    // A file moved in by an earlier, interrupted run is no longer in the work folder, so it is
    // skipped here.
    for (const QString &name : in) {
        if (!QFileInfo::exists(work.filePath(name)))
            continue;
        moveFile(work.filePath(name), folder.filePath(name));
        if (moved)
            moved(name);
    }
    // The moves in reach the disk before the marker goes; without the marker, Recover would
    // discard the work folder instead of finishing it.
    StagedReplace::SyncPath(folder.path());
    QFile::remove(markerPath);
    work.removeRecursively();
    StagedReplace::SyncPath(folder.path());
}

} // namespace

namespace StagedReplace {

void SyncPath(const QString &path)
{
    // A path that cannot be opened is left unflushed without error.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QDir Begin(const QDir &folder, const QString &workName)
{
    Recover(folder, workName);
    const QDir work(folder.filePath(workName));
    if (!QDir().mkpath(work.path()))
        throw EDatabaseError(QStringLiteral("Klasör oluşturulamadı: %1").arg(QDir::toNativeSeparators(work.path())));
    return work;
}

void Commit(const QDir &folder, const QString &workName, const QString &asideFolder, const QStringList &aside,
            const std::function<void(const QString &)> &moved)
{
    const QDir work(folder.filePath(workName));
    // Contents and entries are flushed before the marker exists, so a committed plan never names
    // files that may still be unwritten.
    for (const QString &name : work.entryList(QDir::Files | QDir::Hidden))
        SyncPath(work.filePath(name));
    SyncPath(work.path());
    QString plan = asideFolder + QLatin1Char('\n');
    for (const QString &name : aside)
        plan += QLatin1String(kOutPrefix) + name + QLatin1Char('\n');
    // Every file in the work folder at this point becomes an in-entry; the marker is not there yet
    // to be listed.
    for (const QString &name : work.entryList(QDir::Files | QDir::Hidden))
        plan += QLatin1String(kInPrefix) + name + QLatin1Char('\n');
    // The commit: from here on the change is made, even after a crash.
    QSaveFile marker(work.filePath(QLatin1String(kCommitMarker)));
    // QSaveFile writes a temporary file and renames it on commit, so the marker is either whole or
    // absent.
    if (!marker.open(QIODevice::WriteOnly) || marker.write(plan.toUtf8()) < 0 || !marker.commit())
        throw EDatabaseError(QStringLiteral("Değişiklik kaydedilemedi: %1").arg(marker.errorString()));
    // The marker's entry reaches the disk before any file is moved.
    SyncPath(work.path());
    finish(folder, workName, moved);
}

void Recover(const QDir &folder, const QString &workName)
{
    QDir work(folder.filePath(workName));
    if (!work.exists())
        return;
    if (QFileInfo::exists(work.filePath(QLatin1String(kCommitMarker))))
        finish(folder, workName, {});
    else
        work.removeRecursively();
}

} // namespace StagedReplace
