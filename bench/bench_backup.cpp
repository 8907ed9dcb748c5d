// Backup and restore of a register of 100 000 members, 10 000 of them with
// a photo: the time of each, against 15 s and 30 s.
#include "member_generator.h"
#include "member_store.h"
#include "register_backup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace {

const int kMembers = 100000;
const int kPhotos = 10000;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The temporary folder and everything generated under it are removed when dir goes out of
    // scope as main returns.
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("kayit"));
    MemberStore::PrepareWorkingFolder(folder);
    generateMembers(QDir(folder).filePath(QStringLiteral("Uye.db")), kMembers);
    generateDues(QDir(folder).filePath(QStringLiteral("Aidat.db")), kMembers, 3);
    // The photos are generated into the same Uye.db path as the members, so the member file size
    // printed below includes them.
    generatePhotos(QDir(folder).filePath(QStringLiteral("Uye.db")), kMembers, kPhotos);
    const QString dest = QDir(dir.path()).filePath(QStringLiteral("yedek"));

    QElapsedTimer t;
    // Where the time goes: the moment each stage begins.
    QString stage;
    // Prints a line only when the stage name differs from the last one seen, with the seconds
    // since the timer last started; the progress number is ignored.
    const RegisterBackup::Progress stages = [&](int, const QString &what) {
        if (what != stage)
            std::printf("  %6.2f s  %s\n", double(t.nsecsElapsed()) / 1e9, qPrintable(stage = what));
    };
    t.start();
    // Make returns the path of the archive it wrote, whose size is reported next to the backup
    // time.
    const QString archive = RegisterBackup::Make(folder, dest, stages);
    const double backupS = double(t.nsecsElapsed()) / 1e9;
    std::printf("backup of %d members, %d photos (Uye.db %.0f MB): %.2f s (limit 15 s), archive %.0f MB\n", kMembers, kPhotos,
                double(QFileInfo(QDir(folder).filePath(QStringLiteral("Uye.db"))).size()) / 1e6, backupS,
                double(QFileInfo(archive).size()) / 1e6);
    // restart sets the timer back to zero, so the restore time does not include the backup.
    t.restart();
    RegisterBackup::Restore(archive, folder, dest, stages);
    const double restoreS = double(t.nsecsElapsed()) / 1e9;
    std::printf("restore of it, the current register backed up first: %.2f s (limit 30 s)\n", restoreS);
    // The exit code is the verdict: 0 only when both times are within their limits; for example,
    // 12.0 s and 31.0 s give 1.
    return backupS <= 15 && restoreS <= 30 ? 0 : 1;
}
