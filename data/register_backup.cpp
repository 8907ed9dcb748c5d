/*
 * Makes, checks and restores zip backups of a register. For a folder register, Make snapshots each
 * table with SQLite's online backup into a hidden work folder beside the archives and copies the
 * print templates. It records each file's row count, size and SHA-256 in a manifest, packs
 * everything and renames the finished zip into place. For a server register, pg_dump writes one
 * dump under an exported snapshot while per-table checksums are taken. Verify unpacks an archive
 * and checks it against its manifest. Restore runs Verify alongside a backup of the current
 * register before StagedReplace swaps the files in, and Rotate thins archives by day, week and
 * month.
 */
#include "register_backup.h"

#include "db_error.h"
#include "member_store.h"
#include "register_copy.h"
#include "register_location.h"
#include "register_upgrade.h"
#include "server/server_side.h"
#include "staged_replace.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <exception>
#include <memory>
#include <thread>
#include <sqlite3.h>
#include <zip.h>

namespace RegisterBackup {

// The backup folder's name inside a folder register, used by DefaultFolder.
const char *const kDefaultFolder = "Yedekler";

} // namespace RegisterBackup

namespace {

// The manifest's entry name; Read and Verify refuse any archive that lacks it.
const char *const kManifest = "manifest.json";
// A server register's archive: its kind in the manifest and its dump.
const char *const kServerKind = "sunucu";
const char *const kServerDump = "kayit.dump";
// The staging folder's name handed to StagedReplace's Begin, Commit and Recover. Commit is also
// given kRestoreAside inside it.
const char *const kRestoreWork = ".zelvan-geri-yukleme";
const char *const kRestoreAside = "onceki";
// Marks the archive of the state before a restore: the way back from a
// wrong choice, which rotation leaves alone.
const char *const kBeforeRestore = "-geri-yukleme-oncesi";
// Pages copied per step of a snapshot: between steps the table is free for
// the program's own posts.
constexpr int kPagesPerStep = 1024;
// Parts of the progress bar: the snapshots, then the packing.
constexpr int kSnapshotShare = 40;

// Built once. Capture 1 is the timestamp, capture 2 the optional "-N" added when a name was
// already taken in that second, and capture 3 the pre-restore tag.
const QRegularExpression &archiveName()
{
    static const QRegularExpression re(
        QStringLiteral("^Zelvan-yedek-(\\d{4}-\\d{2}-\\d{2}-\\d{6})(-\\d+)?(%1)?\\.zip$").arg(QLatin1String(kBeforeRestore)));
    return re;
}

QDateTime madeOf(const QString &fileName)
{
    const auto m = archiveName().match(fileName);
    // A name that does not match, or whose timestamp does not parse, gives an invalid QDateTime.
    return m.hasMatch() ? QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd-HHmmss")) : QDateTime();
}

// The archives of `dest`, oldest first: by date, then by the number added to
// a name already taken in the same second.
QList<QPair<QDateTime, QString>> archivesIn(const QDir &dest)
{
    QList<QPair<QDateTime, QString>> list;
    QMap<QString, QString> byKey;
    for (const QString &name : dest.entryList({QStringLiteral("Zelvan-yedek-*.zip")}, QDir::Files)) {
        const auto m = archiveName().match(name);
        if (m.hasMatch() && madeOf(name).isValid())
            byKey.insert(m.captured(1) + QStringLiteral("%1").arg(m.captured(2).mid(1).toInt(), 6, 10, QLatin1Char('0')) + m.captured(3), name);
    }
    for (const QString &name : byKey)
        list.append({madeOf(name), name});
    return list;
}

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

// A null handle means sqlite3_open_v2 could not even allocate one; otherwise SQLite's own message
// is used.
[[noreturn]] void failOn(const QString &what, sqlite3 *db)
{
    throw EDatabaseError(QStringLiteral("%1: %2").arg(what, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("bellek yok")));
}

// One storage-engine connection of our own: the worker thread that runs a
// backup must not share the windows' connections.
class Connection {
public:
    Connection(const QString &path, int flags)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr) != SQLITE_OK)
            failOn(QStringLiteral("'%1' açılamadı").arg(native(path)), m_db);
        // A lock held by another connection is waited on for up to 5000 ms before a call gives
        // SQLITE_BUSY.
        sqlite3_busy_timeout(m_db, 5000);
    }
    ~Connection() { sqlite3_close(m_db); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    sqlite3 *db() const { return m_db; }

    // The first column of the first row of `sql`, as text.
    QString value(const QString &sql) const
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
            failOn(sql, m_db);
        const int rc = sqlite3_step(stmt);
        const QString result = rc == SQLITE_ROW ? QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)))
                                                : QString();
        // The statement is finalized before any raise, so it does not outlive a failed step. A
        // query that yields no row returns an empty string.
        sqlite3_finalize(stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            failOn(sql, m_db);
        return result;
    }

private:
    sqlite3 *m_db = nullptr;
};

// The table is named after the file without its last suffix: "Uye.db" gives "Uye".
QString tableOf(const QString &file) { return QFileInfo(file).completeBaseName(); }

qint64 countRows(const Connection &c, const QString &file)
{
    // The name is double-quoted as an identifier.
    return c.value(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(tableOf(file))).toLongLong();
}

// A snapshot of the table file `from` into `to` with SQLite's online
// backup, a few pages at a time: a post made meanwhile by another
// connection restarts the copy, so what arrives is one committed state.
void snapshot(const QString &from, const QString &to, const std::function<void(double)> &done)
{
    Connection source(from, SQLITE_OPEN_READONLY);
    Connection target(to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // The copy is a scratch file until the archive made of it is flushed:
    // no journal, no flush at each step.
    target.value(QStringLiteral("PRAGMA journal_mode = OFF"));
    target.value(QStringLiteral("PRAGMA synchronous = OFF"));
    sqlite3_backup *backup = sqlite3_backup_init(target.db(), "main", source.db(), "main");
    if (!backup)
        failOn(QStringLiteral("'%1' yedeklenemedi").arg(native(from)), target.db());
    int rc;
    // SQLITE_OK goes on, and SQLITE_BUSY or SQLITE_LOCKED waits 20 ms and retries. Any other code,
    // SQLITE_DONE included, ends the loop. With 3000 pages and 1000 remaining, done receives
    // 0.667.
    while ((rc = sqlite3_backup_step(backup, kPagesPerStep)) == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
        if (rc != SQLITE_OK)
            QThread::msleep(20);
        const int total = sqlite3_backup_pagecount(backup);
        done(total ? 1.0 - double(sqlite3_backup_remaining(backup)) / total : 0.0);
    }
    // Called on success and failure alike, before rc is judged.
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw EDatabaseError(QStringLiteral("'%1' yedeklenemedi: %2").arg(native(from), QString::fromUtf8(sqlite3_errstr(rc))));
}

QByteArray sha256Of(const QString &path)
{
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f))
        throw EDatabaseError(QStringLiteral("'%1' okunamadı: %2").arg(native(path), f.errorString()));
    // Lowercase hex, the form the manifest stores and Verify compares.
    return hash.result().toHex();
}

// The print templates of a register: its .qpf files.
QStringList templatesOf(const QDir &folder)
{
    return folder.entryList({QStringLiteral("*.qpf")}, QDir::Files, QDir::Name);
}

QString zipError(zip_t *zip) { return QString::fromUtf8(zip_strerror(zip)); }

// Carries the Progress to libzip's C callback through its state pointer.
struct ZipProgress {
    const RegisterBackup::Progress *progress;
};

// Maps libzip's 0..1 onto the bar after the snapshots: 0.5 gives 40 + 30 = 70.
void zipProgress(zip_t *, double done, void *state)
{
    const auto *p = static_cast<ZipProgress *>(state);
    (*p->progress)(kSnapshotShare + int(done * (100 - kSnapshotShare)), QStringLiteral("Yedek paketleniyor"));
}

// Writes `files` of `from` and the manifest into the zip archive `path`;
// with `compressed`, the files are stored as they are (they are compressed
// already: deflating them again costs time and saves nothing).
void pack(const QString &path, const QDir &from, const QStringList &files, const QByteArray &manifest,
          const RegisterBackup::Progress &progress, bool compressed = false)
{
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        const QString reason = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        throw EDatabaseError(QStringLiteral("'%1' yazılamadı: %2").arg(native(path), reason));
    }
    // `add` reads this flag at each call. The manifest is added while it is true, and then it
    // takes its value from `compressed`.
    bool compress = true; // the manifest is always deflated
    // A file that zip_file_add refused is not owned by the archive, so its source is freed here.
    const auto add = [&](const QString &name, zip_source_t *source) {
        if (!source)
            return false;
        const zip_int64_t index = zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            return false;
        }
        // The fastest deflate: the pictures in the member table hardly
        // shrink, the rest shrinks well enough.
        return zip_set_file_compression(zip, zip_uint64_t(index), compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 1) == 0;
    };
    // Through `ok &&`, the first failed add skips every later file.
    bool ok = add(QString::fromLatin1(kManifest), zip_source_buffer(zip, manifest.constData(), zip_uint64_t(manifest.size()), 0));
    compress = !compressed;
    for (const QString &file : files)
        ok = ok && add(file, zip_source_file(zip, QFile::encodeName(from.filePath(file)).constData(), 0, -1));
    // libzip writes the archive inside zip_close and reports progress then, so `state` on this
    // stack frame outlives every callback.
    ZipProgress state{&progress};
    if (ok && progress)
        zip_register_progress_callback_with_state(zip, 0.01, zipProgress, nullptr, &state);
    // On any failure the handle is discarded and the partly written file removed, so nothing
    // half-made is left at `path`.
    if (!ok || zip_close(zip) != 0) {
        const QString reason = zipError(zip);
        zip_discard(zip);
        QFile::remove(path);
        throw EDatabaseError(QStringLiteral("'%1' yazılamadı: %2").arg(native(path), reason));
    }
}

QString uniqueArchivePath(const QDir &dest, const QDateTime &now, const QString &tag)
{
    const QString stem = QStringLiteral("Zelvan-yedek-") + now.toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    QString path = dest.filePath(stem + tag + QStringLiteral(".zip"));
    // Tries "-2", "-3" and so on until a name is free. The number goes before the tag, in the
    // order archiveName expects.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dest.filePath(QStringLiteral("%1-%2%3.zip").arg(stem).arg(n).arg(tag));
    return path;
}

// A name from an archive that may be written into a folder: a plain file
// name, nothing that climbs out.
bool plainName(const QString &name)
{
    // Refuses separators, "." and "..", and names with a leading dot.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && name != QLatin1String(".")
           && name != QLatin1String("..") && !name.startsWith(QLatin1Char('.'));
}

class ReadZip {
public:
    explicit ReadZip(const QString &path) : m_path(path)
    {
        int error = 0;
        // ZIP_CHECKCONS has libzip check the archive's consistency while opening; any failure
        // gives the same message.
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (!m_zip)
            throw EDatabaseError(QStringLiteral("%1 bir yedek arşivi olarak açılamadı (bozuk ya da eksik).").arg(native(path)));
    }
    // Opened read-only, so discarding writes nothing.
    ~ReadZip() { zip_discard(m_zip); }
    ReadZip(const ReadZip &) = delete;
    ReadZip &operator=(const ReadZip &) = delete;

    bool has(const QString &name) const { return zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0; }
    QStringList names() const
    {
        QStringList list;
        for (zip_int64_t i = 0; i < zip_get_num_entries(m_zip, 0); ++i)
            list << QString::fromUtf8(zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS));
        return list;
    }
    // Reads the entry `name` in pieces into `sink`; libzip checks its CRC.
    void read(const QString &name, const std::function<void(const char *, qint64)> &sink) const
    {
        zip_file_t *file = zip_fopen(m_zip, name.toUtf8().constData(), 0);
        if (!file)
            throw broken(name);
        // Reads 1 MiB at a time. zip_fread gives 0 at the end and a negative value on error, and
        // the entry is closed before raising.
        QByteArray buffer(1 << 20, Qt::Uninitialized);
        zip_int64_t n;
        while ((n = zip_fread(file, buffer.data(), zip_uint64_t(buffer.size()))) > 0)
            sink(buffer.constData(), n);
        zip_fclose(file);
        if (n < 0)
            throw broken(name);
    }
    QByteArray readAll(const QString &name) const
    {
        QByteArray all;
        read(name, [&](const char *data, qint64 n) { all.append(data, n); });
        return all;
    }
    // Returns the error so that callers write `throw broken(name)`.
    EDatabaseError broken(const QString &name) const
    {
        return EDatabaseError(QStringLiteral("%1 bozuk: '%2' okunamıyor.").arg(native(m_path), name));
    }

private:
    QString m_path;
    zip_t *m_zip = nullptr;
};

// The tables a register of `version` has; later ones come with its upgrade.
QStringList tablesOfVersion(int version)
{
    QStringList tables = MemberStore::TableFiles();
    tables.removeIf([version](const QString &file) { return MemberStore::FileVersion(file) > version; });
    return tables;
}

RegisterBackup::Archive fromManifest(const QString &path, const QByteArray &text, QJsonArray *files = nullptr)
{
    const QJsonObject o = QJsonDocument::fromJson(text).object();
    // Refuses text that is not a JSON object naming Zelvan as its program and holding a "dosyalar"
    // array.
    if (o.value(QStringLiteral("program")).toString() != QLatin1String("Zelvan") || !o.value(QStringLiteral("dosyalar")).isArray())
        throw EDatabaseError(QStringLiteral("%1 bir Zelvan yedeği değil ya da bilgi dosyası bozuk.").arg(native(path)));
    RegisterBackup::Archive a;
    a.path = path;
    a.made = QDateTime::fromString(o.value(QStringLiteral("tarih")).toString(), Qt::ISODate);
    a.schemaVersion = o.value(QStringLiteral("surum")).toInt();
    a.programVersion = o.value(QStringLiteral("program_surumu")).toString();
    a.server = o.value(QStringLiteral("tur")).toString() == QLatin1String(kServerKind);
    const QJsonArray list = o.value(QStringLiteral("dosyalar")).toArray();
    // A folder's tables are files of the archive; a server's are inside its dump.
    for (const QJsonArray &entries : {list, o.value(QStringLiteral("tablolar")).toArray()})
        for (const QJsonValue &v : entries) {
            const QJsonObject f = v.toObject();
            if (f.contains(QStringLiteral("satir")))
                a.rows << qMakePair(f.value(QStringLiteral("ad")).toString(), qint64(f.value(QStringLiteral("satir")).toDouble()));
        }
    // Only Verify asks for the file list.
    if (files)
        *files = list;
    return a;
}


// A PostgreSQL client program: the server's own version's first, else the one on the path.
QString pgTool(const char *name)
{
    // Looks in the listed directory first and falls back to the search path.
    QString path = QStandardPaths::findExecutable(QLatin1String(name), {QStringLiteral("/usr/lib/postgresql/15/bin")});
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(QLatin1String(name));
    if (path.isEmpty())
        throw EDatabaseError(QStringLiteral("%1 bulunamadı: sunucu yedekleri için PostgreSQL istemci programları "
                                            "(postgresql-client) kurulu olmalı.")
                                 .arg(QLatin1String(name)));
    return path;
}

// Starts `tool` on a register named without its password (Display): the
// password the program was given goes along in the tool's environment,
// never on its command line or to disk, and the tool never asks on a terminal.
void startTool(QProcess &process, const char *tool, QStringList arguments, const QSqlDatabase &db)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!db.password().isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), db.password());
    process.setProcessEnvironment(env);
    process.setProgram(pgTool(tool));
    // With --no-password the tool fails instead of prompting for a password.
    arguments.prepend(QStringLiteral("--no-password"));
    process.setArguments(arguments);
    process.start();
}

// Waits for the tool; raises with its own words when it failed.
void finishTool(QProcess &process, const QString &what)
{
    // No timeout. The reason is the first three lines of the tool's stderr, or QProcess's error
    // string when stderr is empty, as when the tool could not start.
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed().section(QLatin1Char('\n'), 0, 2);
        throw EDatabaseError(QStringLiteral("%1: %2").arg(what, said.isEmpty() ? process.errorString() : said));
    }
}

QString makeServer(const QString &uri, const QString &destFolder, const RegisterBackup::Progress &tell, const QDateTime &now)
{
    TServerSide side(uri);
    const int version = side.OpenForReading();
    const QDir dest(QDir(destFolder).absolutePath());
    if (!QDir().mkpath(dest.path()))
        throw EDatabaseError(QStringLiteral("Yedek klasörü oluşturulamadı: %1").arg(native(dest.path())));
    // Inside the destination folder, so the finished archive reaches its name by a rename within
    // that folder.
    QTemporaryDir work(dest.filePath(QStringLiteral(".zelvan-yedek-XXXXXX")));
    if (!work.isValid())
        throw EDatabaseError(QStringLiteral("Yedek klasörüne yazılamıyor: %1 (%2)").arg(native(dest.path()), work.errorString()));
    const QDir into(work.path());
    // The dump takes the state this connection reads: the checksums below
    // are of exactly what it holds, whoever works on meanwhile.
    QProcess dump;
    startTool(dump,
              "pg_dump",
              {QStringLiteral("--format=custom"), QStringLiteral("--compress=1"), QStringLiteral("--snapshot=") + side.ExportSnapshot(),
               QStringLiteral("--file=") + into.filePath(QLatin1String(kServerDump)), QStringLiteral("--dbname=") + RegisterLocation::Display(uri)},
              side.Database());
    QJsonArray tables;
    // Taken while pg_dump runs: both read the snapshot exported above.
    const QList<RegisterCopy::TableCheck> checks = RegisterCopy::Checksums(side);
    for (const RegisterCopy::TableCheck &c : checks)
        tables.append(QJsonObject{{QStringLiteral("ad"), c.file},
                                  {QStringLiteral("satir"), double(c.sourceRows)},
                                  {QStringLiteral("saglama"), QString::fromLatin1(c.sourceSum)}});
    tell(kSnapshotShare / 2, QStringLiteral("Sunucu kayıtları alınıyor"));
    // Waited for only after the checksums, so the two overlap.
    finishTool(dump, QStringLiteral("pg_dump yedeği alamadı"));
    const QString file = into.filePath(QLatin1String(kServerDump));
    // The dump is the archive's only file; row counts and checksums go under "tablolar".
    const QJsonArray files{QJsonObject{{QStringLiteral("ad"), QLatin1String(kServerDump)},
                                       {QStringLiteral("boyut"), double(QFileInfo(file).size())},
                                       {QStringLiteral("sha256"), QString::fromLatin1(sha256Of(file))}}};
    const QJsonObject manifest{{QStringLiteral("program"), QStringLiteral("Zelvan")},
                               {QStringLiteral("program_surumu"), QStringLiteral(ZELVAN_VERSION)},
                               {QStringLiteral("surum"), version},
                               {QStringLiteral("tur"), QLatin1String(kServerKind)},
                               {QStringLiteral("kaynak"), RegisterLocation::Display(uri)},
                               {QStringLiteral("tarih"), now.toString(Qt::ISODate)},
                               {QStringLiteral("tablolar"), tables},
                               {QStringLiteral("dosyalar"), files}};
    const QString path = uniqueArchivePath(dest, now, QString());
    const QString part = into.filePath(QStringLiteral("arsiv.zip"));
    // pg_dump compressed the dump beside the checksums, on a core of its own.
    pack(part, into, {QLatin1String(kServerDump)}, QJsonDocument(manifest).toJson(), tell, true);
    // The part is synced, then renamed, then the folder is synced.
    StagedReplace::SyncPath(part);
    if (!QFile::rename(part, path))
        throw EDatabaseError(QStringLiteral("'%1' yazılamadı.").arg(native(path)));
    StagedReplace::SyncPath(dest.path());
    return path;
}

// The manifest's checksum of each table of a server archive.
QMap<QString, QByteArray> sumsOf(const QString &archive)
{
    const ReadZip zip(archive);
    QMap<QString, QByteArray> sums;
    const QJsonObject o = QJsonDocument::fromJson(zip.readAll(QLatin1String(kManifest))).object();
    for (const QJsonValue &v : o.value(QStringLiteral("tablolar")).toArray())
        sums.insert(v.toObject().value(QStringLiteral("ad")).toString(), v.toObject().value(QStringLiteral("saglama")).toString().toLatin1());
    return sums;
}

RegisterBackup::Archive restoreServer(const QString &archive, const QString &uri, const RegisterBackup::Progress &tell)
{
    tell(0, QStringLiteral("Yedek denetleniyor"));
    const RegisterBackup::Archive made = RegisterBackup::Read(archive);
    // An archive of a newer schema is refused before anything is unpacked.
    if (made.schemaVersion > MemberStore::kSchemaVersion)
        throw EDatabaseError(QStringLiteral("%1 bu programdan yeni bir sürümün yedeği (sürüm %2); Zelvan'ı güncelleyin.")
                                 .arg(native(archive))
                                 .arg(made.schemaVersion));
    QTemporaryDir work;
    if (!work.isValid())
        throw EDatabaseError(QStringLiteral("Geçici klasör oluşturulamadı: %1").arg(work.errorString()));
    // Verify's 0..100 is halved into 0..50 of this restore's bar.
    const RegisterBackup::Archive a = RegisterBackup::Verify(archive, work.path(), [&](int percent, const QString &what) {
        tell(percent / 2, what);
    });
    if (!a.server) {
        // A folder's archive: its tables go in as a copied folder register.
        tell(50, QStringLiteral("Kayıtlar sunucuya aktarılıyor"));
        // A folder archive is upgraded in the work folder first and then copied to the server; the
        // copy's callback always returns true.
        RegisterUpgrade::Run(work.path());
        RegisterCopy::Copy(work.path(), uri, [&](int percent, const QString &what) {
            tell(50 + percent / 2, what);
            return true;
        });
        return a;
    }
    // Declared outside the block so that it keeps running after `target` goes out of scope at the
    // closing brace.
    QProcess restore;
    {
        TServerSide target(uri);
        target.CheckCanSetUp();
        tell(55, QStringLiteral("Sunucuya geri yükleniyor"));
        // Ownership and grants stay the target server's own: its roles
        // need not be the ones the backup was made on.
        startTool(restore, "pg_restore",
                  {QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"), QStringLiteral("--single-transaction"),
                   QStringLiteral("--exit-on-error"), QStringLiteral("--dbname=") + RegisterLocation::Display(uri),
                   QDir(work.path()).filePath(QLatin1String(kServerDump))},
                  target.Database());
    }
    finishTool(restore, QStringLiteral("pg_restore geri yükleyemedi"));
    // What arrived, read back against what the backup holds.
    tell(85, QStringLiteral("Geri yüklenen kayıtlar denetleniyor"));
    TServerSide side(uri);
    side.OpenForReading();
    const QMap<QString, QByteArray> sums = sumsOf(archive);
    QStringList faults;
    for (const RegisterCopy::TableCheck &c : RegisterCopy::Checksums(side))
        if (c.sourceRows != a.RowsOf(c.file) || c.sourceSum != sums.value(c.file))
            faults << c.file;
    if (!faults.isEmpty())
        throw EDatabaseError(QStringLiteral("Geri yüklenen veritabanı yedekle tutmuyor (%1); %2 kullanılmamalı.")
                                 .arg(faults.join(QStringLiteral(", ")), RegisterLocation::Display(uri)));
    tell(100, QStringLiteral("Geri yükleme tamamlandı"));
    return a;
}

} // namespace

namespace RegisterBackup {

qint64 Archive::RowsOf(const QString &file) const
{
    // Matched case-insensitively; -1 when the file has no row count.
    for (const auto &r : rows)
        if (r.first.compare(file, Qt::CaseInsensitive) == 0)
            return r.second;
    return -1;
}


QString DefaultFolder(const QString &folder)
{
    if (RegisterLocation::IsServer(folder)) {
        // Named after the database, so that two registers' backups never mix.
        QString name = RegisterLocation::Display(folder).section(QLatin1Char('/'), 3).section(QLatin1Char('?'), 0, 0);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
        return QDir(QDir::homePath()).filePath(QStringLiteral("Zelvan-Yedekler/") + (name.isEmpty() ? QStringLiteral("sunucu") : name));
    }
    return QDir(folder).filePath(QLatin1String(kDefaultFolder));
}

QString Make(const QString &folder, const QString &destFolder, const Progress &progress, const QDateTime &now, bool rotate)
{
    // A no-op stands in when no progress is given, so `tell` can always be called.
    const Progress tell = progress ? progress : [](int, const QString &) {};
    if (RegisterLocation::IsServer(folder)) {
        const QString path = makeServer(folder, destFolder, tell, now);
        if (rotate)
            Rotate(destFolder);
        tell(100, QStringLiteral("Yedek alındı"));
        return path;
    }
    const QDir dir(folder);
    // Checked before the schema version is read from the folder.
    if (!QFileInfo::exists(dir.filePath(QStringLiteral("Uye.db"))))
        throw EDatabaseError(QStringLiteral("%1 bir kayıt defteri değil: Uye.db yok.").arg(native(dir.absolutePath())));
    const int schemaVersion = MemberStore::RegisterVersion(folder);
    const QStringList tables = tablesOfVersion(schemaVersion);
    for (const QString &file : tables)
        if (!QFileInfo::exists(dir.filePath(file)))
            throw EDatabaseError(QStringLiteral("%1 bir kayıt defteri değil: %2 yok.").arg(native(dir.absolutePath()), file));
    const QDir dest(QDir(destFolder).absolutePath());
    if (!QDir().mkpath(dest.path()))
        throw EDatabaseError(QStringLiteral("Yedek klasörü oluşturulamadı: %1").arg(native(dest.path())));
    // What a backup cut short a day or more ago left behind.
    for (const QFileInfo &left : dest.entryInfoList({QStringLiteral(".zelvan-yedek-*")}, QDir::Dirs | QDir::Hidden))
        if (left.lastModified().daysTo(QDateTime::currentDateTime()) >= 1)
            QDir(left.filePath()).removeRecursively();
    QTemporaryDir work(dest.filePath(QStringLiteral(".zelvan-yedek-XXXXXX")));
    if (!work.isValid())
        throw EDatabaseError(QStringLiteral("Yedek klasörüne yazılamıyor: %1 (%2)").arg(native(dest.path()), work.errorString()));
    const QDir into(work.path());

    QJsonArray files;
    for (int i = 0; i < tables.size(); ++i) {
        const QString &file = tables[i];
        const QString copy = into.filePath(file);
        // Table i of n fills from i/n to (i+1)/n of the 40 percent. Halfway through the third of 4
        // tables gives (2 + 0.5) × 40 / 4 = 25.
        snapshot(dir.filePath(file), copy, [&](double done) {
            tell(int((i + done) * kSnapshotShare / tables.size()), QStringLiteral("%1 yedekleniyor").arg(file));
        });
        // Rows, size and hash come from the copy, not the live table, so the manifest describes
        // exactly what is packed.
        const Connection c(copy, SQLITE_OPEN_READONLY);
        files.append(QJsonObject{{QStringLiteral("ad"), file},
                                 {QStringLiteral("satir"), double(countRows(c, file))},
                                 {QStringLiteral("boyut"), double(QFileInfo(copy).size())},
                                 {QStringLiteral("sha256"), QString::fromLatin1(sha256Of(copy))}});
    }
    QStringList names = tables;
    for (const QString &name : templatesOf(dir)) {
        // Templates are copied first: one saved meanwhile then cannot differ
        // from its checksum.
        if (!QFile::copy(dir.filePath(name), into.filePath(name)))
            throw EDatabaseError(QStringLiteral("'%1' yedeklenemedi.").arg(native(dir.filePath(name))));
        files.append(QJsonObject{{QStringLiteral("ad"), name},
                                 {QStringLiteral("boyut"), double(QFileInfo(into.filePath(name)).size())},
                                 {QStringLiteral("sha256"), QString::fromLatin1(sha256Of(into.filePath(name)))}});
        names << name;
    }
    const QJsonObject manifest{{QStringLiteral("program"), QStringLiteral("Zelvan")},
                               {QStringLiteral("program_surumu"), QStringLiteral(ZELVAN_VERSION)},
                               {QStringLiteral("surum"), schemaVersion},
                               {QStringLiteral("tarih"), now.toString(Qt::ISODate)},
                               {QStringLiteral("dosyalar"), files}};
    // Without rotation (a restore's own backup of the state before it), the archive gets
    // kBeforeRestore, which Rotate skips.
    const QString path = uniqueArchivePath(dest, now, rotate ? QString() : QLatin1String(kBeforeRestore));
    const QString part = into.filePath(QStringLiteral("arsiv.zip"));
    pack(part, into, names, QJsonDocument(manifest).toJson(), tell);
    StagedReplace::SyncPath(part);
    // The archive appears whole or not at all.
    if (!QFile::rename(part, path))
        throw EDatabaseError(QStringLiteral("'%1' yazılamadı.").arg(native(path)));
    StagedReplace::SyncPath(dest.path());
    // Runs only after the new archive has its name, so it counts among those kept.
    if (rotate)
        Rotate(dest.path());
    tell(100, QStringLiteral("Yedek alındı"));
    return path;
}

void Rotate(const QString &destFolder)
{
    const QDir dest(destFolder);
    QList<QPair<QDateTime, QString>> archives = archivesIn(dest);
    // Pre-restore archives are taken off the list, so they are never removed.
    archives.removeIf([](const QPair<QDateTime, QString> &a) { return a.second.endsWith(QLatin1String(kBeforeRestore) + QStringLiteral(".zip")); });
    QSet<QString> keep;
    // The newest archive of each of the last `count` periods that have one.
    const auto keepNewest = [&](int count, const std::function<qint64(const QDate &)> &period) {
        QSet<qint64> seen;
        for (auto it = archives.crbegin(); it != archives.crend() && seen.size() < count; ++it) {
            const qint64 p = period(it->first.date());
            if (!seen.contains(p)) {
                seen.insert(p);
                keep.insert(it->second);
            }
        }
    };
    keepNewest(7, [](const QDate &d) { return d.toJulianDay(); });
    // Subtracting the weekday offset gives that week's Monday, so all seven days share one number.
    // An archive kept by any of the three rules survives.
    keepNewest(4, [](const QDate &d) { return (d.toJulianDay() - (d.dayOfWeek() - 1)) / 7; });
    keepNewest(12, [](const QDate &d) { return qint64(d.year()) * 12 + d.month(); });
    for (const auto &archive : archives)
        if (!keep.contains(archive.second))
            QFile::remove(dest.filePath(archive.second));
}

QList<Archive> List(const QString &destFolder)
{
    const QDir dest(destFolder);
    QList<Archive> list;
    const QList<QPair<QDateTime, QString>> archives = archivesIn(dest);
    // Newest first. Archives that cannot be read are left out of the list without error.
    for (auto it = archives.crbegin(); it != archives.crend(); ++it) {
        try {
            list << Read(dest.filePath(it->second));
        } catch (const EDatabaseError &) {
        }
    }
    return list;
}

Archive Read(const QString &archive)
{
    const ReadZip zip(archive);
    if (!zip.has(QLatin1String(kManifest)))
        throw EDatabaseError(QStringLiteral("%1 bir Zelvan yedeği değil.").arg(native(archive)));
    // Only the manifest is read; the table files are not checked.
    return fromManifest(archive, zip.readAll(QLatin1String(kManifest)));
}

Archive Verify(const QString &archive, const QString &into, const Progress &progress)
{
    const ReadZip zip(archive);
    if (!zip.has(QLatin1String(kManifest)))
        throw EDatabaseError(QStringLiteral("%1 bir Zelvan yedeği değil.").arg(native(archive)));
    QJsonArray files;
    const Archive a = fromManifest(archive, zip.readAll(QLatin1String(kManifest)), &files);
    QSet<QString> listed{QString::fromLatin1(kManifest)};
    for (const QJsonValue &v : files)
        listed.insert(v.toObject().value(QStringLiteral("ad")).toString());
    // Any entry the manifest does not list makes the archive count as broken.
    for (const QString &name : zip.names())
        if (!listed.contains(name))
            throw EDatabaseError(QStringLiteral("%1 bozuk: '%2' bilgi dosyasında yok.").arg(native(archive), name));
    if (a.server && !listed.contains(QLatin1String(kServerDump)))
        throw EDatabaseError(QStringLiteral("%1 eksik: '%2' yok.").arg(native(archive), QLatin1String(kServerDump)));
    // A folder archive must hold every table its schema version has; a server archive needs only
    // its dump.
    for (const QString &file : a.server ? QStringList() : tablesOfVersion(a.schemaVersion))
        if (!listed.contains(file))
            throw EDatabaseError(QStringLiteral("%1 eksik: '%2' tablosu yok.").arg(native(archive), file));
    const QDir dir(into);
    for (const QJsonValue &v : files) {
        const QJsonObject f = v.toObject();
        const QString name = f.value(QStringLiteral("ad")).toString();
        if (progress)
            progress(int(50 * dir.entryList(QDir::Files).size() / files.size()), QStringLiteral("%1 denetleniyor").arg(name));
        // Checked before the name becomes a path, so nothing is written outside `into`.
        if (!plainName(name))
            throw EDatabaseError(QStringLiteral("%1 bozuk: '%2' geçerli bir dosya adı değil.").arg(native(archive), name));
        QFile out(dir.filePath(name));
        if (!out.open(QIODevice::WriteOnly))
            throw EDatabaseError(QStringLiteral("'%1' yazılamadı: %2").arg(native(out.fileName()), out.errorString()));
        QCryptographicHash hash(QCryptographicHash::Sha256);
        bool written = true;
        // Hashes and writes in one pass. `written` turns false at the first short write and stays
        // false.
        zip.read(name, [&](const char *data, qint64 n) {
            hash.addData(QByteArrayView(data, n));
            written = written && out.write(data, n) == n;
        });
        out.close();
        if (!written || out.error() != QFile::NoError)
            throw EDatabaseError(QStringLiteral("'%1' yazılamadı: %2").arg(native(out.fileName()), out.errorString()));
        if (hash.result().toHex() != f.value(QStringLiteral("sha256")).toString().toLatin1()
            || QFileInfo(out.fileName()).size() != qint64(f.value(QStringLiteral("boyut")).toDouble()))
            throw EDatabaseError(QStringLiteral("%1 bozuk: '%2' dosyasının sağlama toplamı tutmuyor.").arg(native(archive), name));
        // Only tables carry a row count; templates and the server dump go no further.
        if (!f.contains(QStringLiteral("satir")))
            continue;
        const Connection c(out.fileName(), SQLITE_OPEN_READONLY);
        // The first of SQLite's findings is enough to tell.
        const QString check = c.value(QStringLiteral("PRAGMA integrity_check")).section(QLatin1Char('\n'), 0, 1).simplified();
        if (check != QLatin1String("ok"))
            throw EDatabaseError(QStringLiteral("%1 bozuk: '%2' tablosu sağlam değil (%3).").arg(native(archive), name, check));
        if (countRows(c, name) != qint64(f.value(QStringLiteral("satir")).toDouble()))
            throw EDatabaseError(QStringLiteral("%1 bozuk: '%2' tablosunun satır sayısı tutmuyor.").arg(native(archive), name));
    }
    return a;
}

Archive Restore(const QString &archive, const QString &folder, const QString &destFolder, const Progress &progress,
                const std::function<void(const QString &)> &moved)
{
    const Progress tell = progress ? progress : [](int, const QString &) {};
    if (RegisterLocation::IsServer(folder))
        return restoreServer(archive, folder, tell);
    // Only the manifest is read to tell a server archive, which a folder cannot take.
    if (Read(archive).server)
        throw EDatabaseError(QStringLiteral("%1 bir sunucu kayıt defterinin yedeği; bir klasöre değil, boş bir PostgreSQL "
                                            "veritabanına geri yüklenir.")
                                 .arg(native(archive)));
    const QDir dir(QDir(folder).absolutePath());
    if (!dir.exists())
        throw EDatabaseError(QStringLiteral("Kayıt defteri klasörü yok: %1").arg(native(dir.path())));
    QDir work = StagedReplace::Begin(dir, QLatin1String(kRestoreWork));
    Archive a;
    QStringList aside;
    try {
        tell(0, QStringLiteral("Yedek denetleniyor"));
        bool hasRegister = false;
        // hasRegister is true if any table file exists. Every table and its journal names join
        // `aside`, present or not.
        for (const QString &file : MemberStore::TableFiles()) {
            hasRegister = hasRegister || QFileInfo::exists(dir.filePath(file));
            // A journal left beside an old table must not be played into the restored one.
            for (const char *suffix : {"", "-journal", "-wal", "-shm"})
                aside << file + QLatin1String(suffix);
        }
        // The current register is backed up while the archive is checked:
        // the two read different files, and each takes a while.
        QString before;
        std::exception_ptr backupFailed;
        std::thread backup;
        if (hasRegister)
            backup = std::thread([&] {
                try {
                    before = Make(dir.path(), destFolder, {}, QDateTime::currentDateTime(), false);
                } catch (...) {
                    backupFailed = std::current_exception();
                }
            });
        try {
            a = Verify(archive, work.path(), tell);
        } catch (...) {
            // Joined first, so `before` is final before the unneeded archive is removed.
            if (backup.joinable())
                backup.join();
            // Nothing is restored, so the state before needs no archive of its own.
            if (!before.isEmpty())
                QFile::remove(before);
            throw;
        }
        tell(50, QStringLiteral("Mevcut kayıtlar yedekleniyor"));
        if (backup.joinable())
            backup.join();
        // A failed backup of the current state stops the restore before any file is moved.
        if (backupFailed)
            std::rethrow_exception(backupFailed);
        // The templates the archive brings join the list handed to Commit.
        aside << templatesOf(work);
    } catch (...) {
        // On any failure before the commit, the staging folder is removed and the register is left
        // untouched.
        work.removeRecursively();
        throw;
    }
    tell(95, QStringLiteral("Yedek yerine konuyor"));
    // Reached only once the archive is verified and the current state is backed up.
    StagedReplace::Commit(dir, QLatin1String(kRestoreWork), QLatin1String(kRestoreWork) + QLatin1Char('/') + QLatin1String(kRestoreAside),
                          aside, moved);
    tell(100, QStringLiteral("Geri yükleme tamamlandı"));
    return a;
}

void RecoverRestore(const QString &folder)
{
    // A server's restore is one transaction: nothing is left to finish.
    if (!RegisterLocation::IsServer(folder))
        StagedReplace::Recover(QDir(folder), QLatin1String(kRestoreWork));
}

} // namespace RegisterBackup
