/*
 * Connects a folder register to one end of a copy, read or written. For reading, OpenForReading
 * checks the register's version and files, attaches every table file read-only to one in-memory
 * storage-engine connection and opens one transaction; CountRows, ReadRows and ReadTemplates then
 * read through it. For writing, CreateForWriting starts a hidden work folder, creates empty tables
 * there and attaches them writable. Writer gives a FolderWriter per table, and WriteTemplate saves
 * templates beside the tables. Commit commits the transaction, closes the connection and hands the
 * work folder to StagedReplace::Commit; until that finishes, the destructor rolls back and removes
 * the work folder.
 */
#include "folder_side.h"

#include "db_error.h"
#include "member_store.h"
#include "register_upgrade.h"
#include "staged_replace.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <sqlite3.h>

namespace {

// The hidden folder a copy into a folder is built in.
const char *const kWork = ".zelvan-kopya";

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

// Each table file is attached under its table's name.
QByteArray tableSql(const QString &file) { return RegisterRows::Table(file) + '.' + RegisterRows::Table(file); }

// Throws EDatabaseError carrying `what` and the connection's last error text; with no connection
// at all, a fixed text takes the place of the error.
[[noreturn]] void fail(sqlite3 *db, const QString &what)
{
    throw EDatabaseError(QStringLiteral("%1: %2").arg(what, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("bellek yok")));
}

// Owns one prepared statement and finalizes it on destruction, so a throw between prepare and use
// leaves nothing open; copying is deleted so it is finalized once. A failed prepare throws, naming
// the SQL text.
class Statement {
public:
    Statement(sqlite3 *db, const QByteArray &sql) : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &m_stmt, nullptr) != SQLITE_OK)
            fail(db, QString::fromUtf8(sql));
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    sqlite3_stmt *get() const { return m_stmt; }
    // True while there is a row.
    bool step(const QString &what)
    {
        // Any result other than a row or done throws, so callers loop while this returns true and
        // stop at false.
        const int rc = sqlite3_step(m_stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            fail(m_db, what);
        return rc == SQLITE_ROW;
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// A stored value in its canonical form; raises naming the place when it
// cannot be one (a text in a number column, a date that is not one).
std::optional<QByteArray> valueOf(sqlite3_stmt *stmt, int i, const TColumnDef &c, const QString &file, qint64 rowid)
{
    // Float and currency values stored as numbers, and every type other than float, currency and
    // date, return without RegisterRows::Canonical; a text in a number column, or a non-empty
    // date, falls through the switch to it.
    const int kind = sqlite3_column_type(stmt, i);
    if (kind == SQLITE_NULL)
        return std::nullopt;
    // A blob is fetched as a blob and anything else as text; the byte count is read after the
    // pointer, the order the storage engine's interface asks for.
    const auto bytes = [&] {
        const void *data = kind == SQLITE_BLOB ? sqlite3_column_blob(stmt, i) : sqlite3_column_text(stmt, i);
        return QByteArray(static_cast<const char *>(data), sqlite3_column_bytes(stmt, i));
    };
    switch (c.type) {
    case ftFloat:
    case ftCurrency:
        if (kind == SQLITE_INTEGER || kind == SQLITE_FLOAT) {
            const double v = sqlite3_column_double(stmt, i);
            return c.type == ftFloat ? RegisterRows::Number(v) : RegisterRows::Money(v);
        }
        break;
    case ftDate:
        if (kind == SQLITE_TEXT && sqlite3_column_bytes(stmt, i) == 0)
            return std::nullopt; // an empty date is a blank one
        break;
    case ftGraphic: return bytes();
    default: return bytes();
    }
    // Example: a currency column holding the text '12,50' skips the numeric case and reaches here;
    // it either comes back canonical or raises the error below with the table, rowid, column and
    // the value's first 60 bytes.
    if (const auto v = RegisterRows::Canonical(c.type, bytes()))
        return v;
    throw EDatabaseError(QStringLiteral("%1 tablosunun %2 numaralı satırında '%3' alanındaki değer okunamıyor: '%4'. "
                                        "Bu değer düzeltilmeden kayıt defteri kopyalanamaz.")
                             .arg(file)
                             .arg(rowid)
                             .arg(c.name, QString::fromUtf8(bytes().left(60))));
}

// Inserts rows into one attached table of the work folder. The statement is prepared once and
// reset for each row; Finish does nothing because rows last only once TFolderSide::Commit commits
// the transaction.
class FolderWriter : public TRowWriter {
public:
    // The column list is the one ReadRows selects, rowid first and then each column, so there is
    // one more placeholder than there are columns: with 3 columns, '(?, ?, ?, ?)'. m_insert is
    // declared after m_columns, so m_columns is filled before its size is read here.
    FolderWriter(sqlite3 *db, const QString &file)
        : m_file(file), m_columns(MemberStore::Columns(file)),
          m_insert(db, "INSERT INTO " + tableSql(file) + " (" + RegisterRows::ColumnList(file) + ") VALUES (?"
                           + QByteArray(", ?").repeated(m_columns.size()) + ')')
    {
    }
    void Write(const TRegisterRow &row) override
    {
        sqlite3_stmt *s = m_insert.get();
        // Reset lets the statement run again after the previous row's step; every placeholder is
        // bound again below, so no value from an earlier row is carried over.
        sqlite3_reset(s);
        sqlite3_bind_int64(s, 1, row.rowid);
        for (int i = 0; i < m_columns.size(); ++i) {
            // QList::value gives an empty optional past the end, so a row shorter than the layout
            // binds NULL for its missing columns.
            const std::optional<QByteArray> &v = row.values.value(i);
            // Placeholder 1 holds the rowid, so layout column i goes to placeholder i+2.
            const int at = i + 2;
            if (!v) {
                sqlite3_bind_null(s, at);
                continue;
            }
            switch (m_columns[i].type) {
            case ftFloat:
            case ftCurrency: sqlite3_bind_double(s, at, v->toDouble()); break;
            case ftGraphic: sqlite3_bind_blob64(s, at, v->constData(), sqlite3_uint64(v->size()), SQLITE_STATIC); break;
            default: sqlite3_bind_text64(s, at, v->constData(), sqlite3_uint64(v->size()), SQLITE_STATIC, SQLITE_UTF8);
            }
        }
        m_insert.step(QStringLiteral("%1 yazılamadı").arg(m_file));
    }
    void Finish() override {}

private:
    QString m_file;
    QList<TColumnDef> m_columns;
    Statement m_insert;
};

} // namespace

// An absolute path keeps Display and the work folder's location independent of the current
// directory.
TFolderSide::TFolderSide(const QString &folder) : m_folder(QDir(folder).absolutePath()) {}

TFolderSide::~TFolderSide()
{
    // The connection and its file handles are released before the work folder is removed;
    // m_writing is true only from CreateForWriting's setup of the work folder until a Commit has
    // finished.
    close();
    // A copy not committed leaves nothing behind.
    if (m_writing)
        QDir(m_folder.filePath(QLatin1String(kWork))).removeRecursively();
}

QString TFolderSide::Display() const { return native(m_folder.path()); }

// One table file is enough, so a partial register counts and CreateForWriting never writes over
// leftover tables.
bool TFolderSide::HoldsRegister(const QString &folder)
{
    const QDir dir(folder);
    for (const QString &file : MemberStore::TableFiles())
        if (QFileInfo::exists(dir.filePath(file)))
            return true;
    return false;
}

// Runs SQL on the shared connection; the storage engine's error text is freed before the throw,
// with '?' used when none was given.
void TFolderSide::run(const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const QString text = QString::fromUtf8(error ? error : "?");
        sqlite3_free(error);
        throw EDatabaseError(QStringLiteral("%1: %2").arg(Display(), text));
    }
}

void TFolderSide::close()
{
    if (m_db) {
        // The rollback's result is ignored: after a failure there may be no open transaction to
        // roll back.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

void TFolderSide::attachTables(const QDir &from, bool readOnly)
{
    m_tables = from;
    // The main database is in memory; only the attached files hold data. SQLITE_OPEN_URI is needed
    // for the file URIs attached below.
    if (sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr) != SQLITE_OK)
        fail(m_db, Display());
    // Waits up to 5000 ms for a lock another connection holds instead of failing at once.
    sqlite3_busy_timeout(m_db, 5000);
    for (const QString &file : MemberStore::TableFiles()) {
        // mode=ro refuses any write while reading; mode=rw requires the file to exist, which is
        // why CreateForWriting creates the tables before attaching.
        QByteArray uri = QUrl::fromLocalFile(from.filePath(file)).toEncoded() + (readOnly ? "?mode=ro" : "?mode=rw");
        const QByteArray schema = RegisterRows::Table(file);
        // Single quotes in the path are doubled so the URI stays one SQL literal.
        run(("ATTACH '" + uri.replace('\'', "''") + "' AS " + schema).constData());
        if (!readOnly) {
            // A scratch copy until it is committed: a failed run is removed,
            // so neither a journal nor a flush at each step is needed.
            run(("PRAGMA " + schema + ".journal_mode = OFF").constData());
            run(("PRAGMA " + schema + ".synchronous = OFF").constData());
        }
    }
    // A deferred transaction over all attached tables; it takes no locks until OpenForReading's
    // counts read each table.
    run("BEGIN");
}

int TFolderSide::OpenForReading()
{
    // The checks run before anything is attached: the version file, a register newer than this
    // program, a version other than the current schema, then each table file.
    if (!QFileInfo::exists(m_folder.filePath(QLatin1String(MemberStore::kVersionFile))))
        throw EDatabaseError(QStringLiteral("%1 bir kayıt defteri değil: %2 yok.").arg(Display(), QLatin1String(MemberStore::kVersionFile)));
    RegisterUpgrade::CheckNotNewer(m_folder.path());
    const int version = MemberStore::RegisterVersion(m_folder.path());
    if (version != MemberStore::kSchemaVersion)
        throw EDatabaseError(QStringLiteral("%1 eski bir sürümde (sürüm %2). Önce Zelvan ile açın (açılırken yükseltilir), "
                                            "sonra kopyalayın.")
                                 .arg(Display())
                                 .arg(version));
    for (const QString &file : MemberStore::TableFiles())
        if (!QFileInfo::exists(m_folder.filePath(file)))
            throw EDatabaseError(QStringLiteral("%1 eksik: %2 yok.").arg(Display(), file));
    attachTables(m_folder, true);
    // Reading every table once now fixes the state read: from here to the
    // end of the transaction no other connection commits a change to them.
    for (const QString &file : MemberStore::TableFiles())
        CountRows(file);
    return version;
}

qint64 TFolderSide::CountRows(const QString &file)
{
    // COUNT(*) gives exactly one row, stepped once.
    Statement count(m_db, "SELECT COUNT(*) FROM " + tableSql(file));
    count.step(QStringLiteral("%1 okunamadı").arg(file));
    return sqlite3_column_int64(count.get(), 0);
}

void TFolderSide::ReadRows(const QString &file, const TRowSink &sink)
{
    const QList<TColumnDef> &columns = MemberStore::Columns(file);
    // Rows come in rowid order; result column 0 is the rowid and layout column i is result column
    // i+1.
    Statement select(m_db, "SELECT " + RegisterRows::ColumnList(file) + " FROM " + tableSql(file) + " ORDER BY rowid");
    // One row object is reused, its values cleared for each row, so a sink must not rely on it
    // after it returns.
    TRegisterRow row;
    const QString what = QStringLiteral("%1 okunamadı").arg(file);
    while (select.step(what)) {
        row.rowid = sqlite3_column_int64(select.get(), 0);
        row.values.clear();
        for (int i = 0; i < columns.size(); ++i)
            row.values.append(valueOf(select.get(), i + 1, columns[i], file, row.rowid));
        sink(row);
    }
}

QList<QPair<QString, QByteArray>> TFolderSide::ReadTemplates()
{
    QList<QPair<QString, QByteArray>> templates;
    // Only .qpf files directly in m_tables are read, sorted by name and each read whole; any file
    // that cannot be opened stops the read.
    for (const QString &name : m_tables.entryList({QStringLiteral("*.qpf")}, QDir::Files, QDir::Name)) {
        QFile f(m_tables.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            throw EDatabaseError(QStringLiteral("'%1' okunamadı: %2").arg(native(f.fileName()), f.errorString()));
        templates.append({name, f.readAll()});
    }
    return templates;
}

void TFolderSide::CreateForWriting()
{
    if (HoldsRegister(m_folder.path()))
        throw EDatabaseError(QStringLiteral("%1 içinde zaten bir kayıt defteri var; üzerine kopyalanmadı.").arg(Display()));
    if (!QDir().mkpath(m_folder.path()))
        throw EDatabaseError(QStringLiteral("Klasör oluşturulamadı: %1").arg(Display()));
    const QDir work = StagedReplace::Begin(m_folder, QLatin1String(kWork));
    // Set as soon as the work folder exists, so a failure while creating or attaching tables still
    // lets the destructor remove it.
    m_writing = true;
    for (const QString &file : MemberStore::TableFiles())
        MemberStore::CreateTable(work.path(), file);
    attachTables(work, false);
}

// The writer prepares its insert on m_db, so it is used between CreateForWriting and Commit.
std::unique_ptr<TRowWriter> TFolderSide::Writer(const QString &file) { return std::make_unique<FolderWriter>(m_db, file); }

// Example: '../x.qpf' fails on '/', '.x.qpf' on the leading dot and 'x.txt' on the suffix, while
// 'rapor.QPF' passes.
void TFolderSide::WriteTemplate(const QString &name, const QByteArray &bytes)
{
    // A name from a server becomes a file here: a plain template name only.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.startsWith(QLatin1Char('.'))
        || !name.endsWith(QLatin1String(".qpf"), Qt::CaseInsensitive))
        throw EDatabaseError(QStringLiteral("'%1' bir şablon dosyası adı değil; kopyalanmadı.").arg(name));
    // After CreateForWriting, m_tables is the work folder, so the template lands beside the new
    // tables; QSaveFile replaces the target only on commit, so a short write leaves no partial
    // file.
    QSaveFile f(m_tables.filePath(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw EDatabaseError(QStringLiteral("'%1' yazılamadı: %2").arg(native(m_tables.filePath(name)), f.errorString()));
}

void TFolderSide::Commit()
{
    run("COMMIT");
    // The connection is closed after COMMIT and before the move, so no table file is held open
    // while StagedReplace::Commit moves it.
    sqlite3_close(m_db);
    m_db = nullptr;
    StagedReplace::Commit(m_folder, QLatin1String(kWork), QLatin1String(kWork) + QStringLiteral("/onceki"), {});
    // Cleared only after the move, so a throw there still has the destructor remove the work
    // folder.
    m_writing = false;
}
