// The upgrade of a register of 100 000 members with photos written before
// the legal-register fields: time, and the room it takes beyond the register.
#include "member_generator.h"
#include "member_store.h"
#include "register_upgrade.h"
#include "table.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/stat.h>

namespace {

const int kMembers = 100000;
const int kPhotoBytes = 12000; // a passport photo as JPEG

// The disk blocks the files under `path` take, each file counted once.
double megabytes(const QString &path)
{
    qint64 bytes = 0;
    QSet<quint64> seen;
    QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        struct stat st{};
        if (::stat(QFile::encodeName(it.next()).constData(), &st) == 0 && !seen.contains(st.st_ino)) {
            seen.insert(st.st_ino);
            bytes += qint64(st.st_blocks) * 512;
        }
    }
    return double(bytes) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // A register of the first layout: the member table without the fields
    // that came later, the other tables as they were.
    for (const QString &file : MemberStore::TableFiles())
        if (MemberStore::FileVersion(file) == 1 && file != QLatin1String(MemberStore::kVersionFile))
            MemberStore::CreateTable(dir.path(), file);
    QList<TColumnDef> first;
    for (const TColumnDef &c : MemberStore::Columns(QStringLiteral("Uye.db")))
        if (!MemberStore::AddedLater(QStringLiteral("Uye.db"), c.name))
            first << c;
    const QString uye = QDir(dir.path()).filePath(QStringLiteral("Uye.db"));
    TTable::CreateTable(uye, first, 0);
    generateMembers(uye, kMembers);
    changeMembers(uye, QStringLiteral("UPDATE Uye SET Resim = randomblob(?)"), {kPhotoBytes});
    const double before = megabytes(dir.path());

    QElapsedTimer t;
    t.start();
    const RegisterUpgrade::Result r = RegisterUpgrade::Run(dir.path());
    const double took = double(t.nsecsElapsed()) / 1e6;
    const double after = megabytes(dir.path());
    std::printf("register upgrade, %d members with %d-byte photos (%.0f MB): %.0f ms (target 10000 ms)\n", kMembers,
                kPhotoBytes, before, took);
    std::printf("register upgrade, room taken: %.0f MB beyond the register; the kept copy is %.0f MB (target: at most the copy)\n",
                after - before, megabytes(r.backupFolder));
    return r.fromVersion == 1 ? 0 : 1;
}
