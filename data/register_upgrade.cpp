#include "register_upgrade.h"

#include "db_error.h"
#include "member_store.h"
#include "table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The folder inside the register where the new member table is built.
const char *const kBuilding = ".zelvan-yukseltme";
const char *const kListFile = "giris-tarihleri.txt";

QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Makes what was written to a file, or the names in a folder, durable.
void makeDurable(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) {
        const QString why = systemError();
        if (fd >= 0)
            ::close(fd);
        throw EDatabaseError(QStringLiteral("'%1' diske yazılamadı: %2").arg(QDir::toNativeSeparators(path), why));
    }
    ::close(fd);
}

// The kept copy is made under this suffix and gets its name once whole.
const char *const kUnfinished = ".yapiliyor";

// "Yedek-" and the date; a second upgrade on the same day gets a number.
QString newBackupName(const QDir &dir)
{
    const QString base = QStringLiteral("Yedek-") + QDate::currentDate().toString(Qt::ISODate);
    QString name = base;
    for (int n = 2; dir.exists(name); ++n)
        name = QStringLiteral("%1-%2").arg(base).arg(n);
    return name;
}

void renameOrFail(const QString &from, const QString &to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw EDatabaseError(QStringLiteral("Kayıt defteri yükseltilemedi: '%1' taşınamadı: %2")
                                 .arg(QDir::toNativeSeparators(from), systemError()));
}

// The old member table is kept under a second name of the same file when
// the file system has them: the rebuilt table replaces only the register's
// name, so the kept one stays the old file, unchanged, for no extra room.
void keep(const QString &from, const QString &to, bool sameFile)
{
    if (sameFile && ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return;
    if (!QFile::copy(from, to))
        throw EDatabaseError(QStringLiteral("'%1' yedeklenemedi (%2).").arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to)));
    makeDurable(to);
}

struct Connection {
    explicit Connection(const QString &path) : name(QStringLiteral("zelvan-upgrade"))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            throw EDatabaseError(QStringLiteral("'%1' açılamadı: %2").arg(QFileInfo(path).fileName(), db.lastError().text()));
    }
    ~Connection()
    {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(name, false); }
    void exec(QSqlQuery &q, const QString &sql) const
    {
        if (!q.exec(sql))
            throw EDatabaseError(QStringLiteral("Üye tablosu yeni düzene aktarılamadı: %1").arg(q.lastError().text()));
    }
    QString name;
};

// Builds the member table of this version at `target` from the old one, in
// one transaction, and returns the members whose entry date came from their
// application date.
QList<RegisterUpgrade::FilledEntry> buildMembers(const QString &old, const QString &target)
{
    const QString file = QLatin1String(MemberStore::kVersionFile);
    TTable::CreateTable(target, MemberStore::Columns(file), MemberStore::KeyColumn(file));
    QList<RegisterUpgrade::FilledEntry> filled;
    Connection c(target);
    QSqlQuery q(c.db());
    q.setForwardOnly(true);
    // A file no one else sees yet: a run cut short throws it away, so it
    // needs neither a journal nor a sync per page; it is synced once below.
    c.exec(q, QStringLiteral("PRAGMA journal_mode = OFF"));
    c.exec(q, QStringLiteral("PRAGMA synchronous = OFF"));
    // The photos are read through memory mapping, and written a large
    // cache at a time.
    c.exec(q, QStringLiteral("PRAGMA cache_size = -65536"));
    c.exec(q, QStringLiteral("ATTACH DATABASE %1 AS eski").arg(QLatin1Char('\'') + QString(old).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'')));
    c.exec(q, QStringLiteral("PRAGMA eski.mmap_size = 4294967296"));
    const QString table = QFileInfo(file).completeBaseName();
    c.exec(q, QStringLiteral("PRAGMA eski.table_info(%1)").arg(quoted(table)));
    QHash<QString, QString> oldColumns; // by the name in lower case
    while (q.next())
        oldColumns.insert(q.value(1).toString().toLower(), q.value(1).toString());
    const QHash<QString, QString> present = oldColumns;
    QStringList targets{QStringLiteral("rowid")}, sources{QStringLiteral("rowid")};
    for (const TColumnDef &col : MemberStore::Columns(file)) {
        QString from = col.name;
        if (!oldColumns.remove(col.name.toLower())) {
            from = MemberStore::FilledFrom(file, col.name);
            if (from.isEmpty() || !present.contains(from.toLower()))
                continue;
        }
        targets << quoted(col.name);
        sources << quoted(from);
    }
    // Every old value must have a place to go.
    if (!oldColumns.isEmpty())
        throw EDatabaseError(QStringLiteral("Üye tablosunda bu sürümün tanımadığı alanlar var (%1); yükseltme yapılmadı.")
                                                          .arg(oldColumns.values().join(QStringLiteral(", "))));
    if (!c.db().transaction())
        throw EDatabaseError(QStringLiteral("Üye tablosu yeni düzene aktarılamadı: %1").arg(c.db().lastError().text()));
    c.exec(q, QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3 FROM eski.%1 ORDER BY rowid")
                  .arg(quoted(table), targets.join(QStringLiteral(", ")), sources.join(QStringLiteral(", "))));
    c.exec(q, QStringLiteral("SELECT (SELECT count(*) FROM main.%1), (SELECT count(*) FROM eski.%1)").arg(quoted(table)));
    if (!q.next() || q.value(0).toLongLong() != q.value(1).toLongLong())
        throw EDatabaseError(QStringLiteral("Üye tablosu yeni düzene eksik aktarıldı; yükseltme yapılmadı."));
    c.exec(q, QStringLiteral("SELECT KayitNo, AdiSoyadi, GirisTarihi FROM main.%1 ORDER BY KayitNo").arg(quoted(table)));
    while (q.next())
        filled.append({q.value(0).toDouble(), q.value(1).toString(), QDate::fromString(q.value(2).toString(), Qt::ISODate)});
    c.exec(q, QStringLiteral("PRAGMA main.user_version = %1").arg(MemberStore::kSchemaVersion));
    q.finish();
    if (!c.db().commit())
        throw EDatabaseError(QStringLiteral("Üye tablosu yeni düzene aktarılamadı: %1").arg(c.db().lastError().text()));
    c.exec(q, QStringLiteral("DETACH DATABASE eski"));
    return filled;
}

void writeList(const QString &path, const QList<RegisterUpgrade::FilledEntry> &filled)
{
    QString text = QStringLiteral("Giriş tarihi müracaat tarihinden alınan üyeler (lütfen denetleyin)\n"
                                  "Kayıt No\tAdı Soyadı\tGiriş Tarihi\n");
    for (const RegisterUpgrade::FilledEntry &e : filled)
        text += QStringLiteral("%1\t%2\t%3\n").arg(QString::number(e.kayitNo, 'g', 15), e.name,
                                                   e.date.isValid() ? e.date.toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("-"));
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0 || !out.commit())
        throw EDatabaseError(QStringLiteral("'%1' yazılamadı: %2").arg(QDir::toNativeSeparators(path), out.errorString()));
}

// A table file that a run cut short may have left half made.
bool isWholeTable(const QString &path, const QString &file)
{
    try {
        TTable t;
        t.DatabaseName = QFileInfo(path).absolutePath();
        t.TableName = file;
        t.ReadOnly = true;
        t.Open();
        return t.FieldNames().size() == MemberStore::Columns(file).size();
    } catch (const EDatabaseError &) {
        return false;
    }
}

} // namespace

namespace RegisterUpgrade {

void CheckNotNewer(const QString &folder)
{
    const int version = MemberStore::RegisterVersion(folder);
    if (version > MemberStore::kSchemaVersion)
        throw EDatabaseError(QStringLiteral("Bu kayıt defteri programın daha yeni bir sürümüyle yazılmış (kayıt defteri sürümü %1, "
                                            "bu program en çok %2 sürümünü açar). Kayıt defterine dokunulmadı; programın yeni "
                                            "sürümünü kullanın: %3")
                                 .arg(version)
                                 .arg(MemberStore::kSchemaVersion)
                                 .arg(QDir::toNativeSeparators(folder)));
}

Result Run(const QString &folder, const std::function<void(const QString &)> &step)
{
    CheckNotNewer(folder);
    const QDir dir(QDir(folder).absolutePath());
    Result result;
    const int version = MemberStore::RegisterVersion(dir.path());
    QDir work(dir.filePath(QLatin1String(kBuilding)));
    work.removeRecursively(); // what a run cut short left behind
    if (version == MemberStore::kSchemaVersion)
        return result;
    const auto say = [&step](const QString &what) {
        if (step)
            step(what);
    };
    const QString members = dir.filePath(QLatin1String(MemberStore::kVersionFile));
    const QString building = work.filePath(QLatin1String(MemberStore::kVersionFile));
    for (const QString &name : dir.entryList({QStringLiteral("Yedek-*") + QLatin1String(kUnfinished)}, QDir::Dirs))
        QDir(dir.filePath(name)).removeRecursively();
    say(QStringLiteral("Yedek"));
    const QString backupName = newBackupName(dir);
    const QString unfinished = dir.filePath(backupName + QLatin1String(kUnfinished));
    if (!dir.mkdir(backupName + QLatin1String(kUnfinished)))
        throw EDatabaseError(QStringLiteral("Yedek klasörü oluşturulamadı: %1").arg(QDir::toNativeSeparators(unfinished)));
    result.backupFolder = dir.filePath(backupName);
    try {
        if (!dir.mkdir(QLatin1String(kBuilding)))
            throw EDatabaseError(QStringLiteral("Klasör oluşturulamadı: %1").arg(QDir::toNativeSeparators(work.path())));
        const QDir backup(unfinished);
        for (const QString &file : MemberStore::TableFiles()) {
            if (MemberStore::FileVersion(file) > version)
                continue;
            // Reading the version first lets the storage engine finish or
            // undo a write that was cut short, so the copy is whole.
            TTable::UserVersion(dir.filePath(file));
            keep(dir.filePath(file), backup.filePath(file), file == QLatin1String(MemberStore::kVersionFile));
            say(QStringLiteral("Yedek: %1").arg(file));
        }
        say(QStringLiteral("Üye tablosu"));
        result.filled = buildMembers(members, building);
        QFile::setPermissions(building, QFileInfo(members).permissions());
        makeDurable(building);
        writeList(backup.filePath(QLatin1String(kListFile)), result.filled);
        result.listFile = QDir(result.backupFolder).filePath(QLatin1String(kListFile));
        for (const QString &file : MemberStore::TableFiles()) {
            if (MemberStore::FileVersion(file) <= version || isWholeTable(dir.filePath(file), file))
                continue;
            say(file);
            QFile::remove(dir.filePath(file));
            QFile::remove(dir.filePath(file) + QStringLiteral("-journal"));
            MemberStore::CreateTable(dir.path(), file);
            makeDurable(dir.filePath(file));
        }
        // The copy is whole: it takes its name before the register changes.
        makeDurable(backup.path());
        renameOrFail(unfinished, result.backupFolder);
        makeDurable(dir.path());
        say(QStringLiteral("Sürüm"));
        // The commit.
        renameOrFail(building, members);
    } catch (...) {
        work.removeRecursively();
        QDir(unfinished).removeRecursively();
        throw;
    }
    makeDurable(dir.path());
    work.removeRecursively();
    say(QStringLiteral("Tamam"));
    result.fromVersion = version;
    return result;
}

} // namespace RegisterUpgrade
