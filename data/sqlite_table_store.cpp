/*
 * Keeps a table in its own SQLite file through Qt's QSQLITE driver; the table is named after the
 * file's base name. Open checks the file header, registers a named connection, reads the columns
 * from table_info and loads every row. Post, Delete, LoadBlob and MaxValue then run statements on
 * that connection until Close removes it. The bulk read steps a prepared statement on the driver's
 * sqlite3 handle and packs rows with PackedRow::Writer. fail turns an engine error into a message
 * for the operator and always throws. Static helpers create a table file and read or set its
 * user_version.
 */
#include "sqlite_table_store.h"

#include "db_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlDriver>
#include <QSqlRecord>

#include <memory>
#include <sqlite3.h>

namespace {

QString quoteIdentifier(const QString &name)
{
    // Embedded quotes are doubled, so a"b becomes "a""b" and any name is usable as an identifier.
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

const char *declaredType(TFieldType type)
{
    // These declared types are what CreateTable writes, and fieldTypeOf maps each one back to the
    // same TFieldType; DOUBLE reaches ftFloat through its default branch.
    switch (type) {
    case ftString: return "VARCHAR";
    case ftFloat: return "DOUBLE";
    case ftCurrency: return "MONEY";
    case ftDate: return "DATE";
    case ftMemo: return "TEXT";
    case ftGraphic: return "GRAPHIC";
    }
    return "TEXT";
}

TFieldType fieldTypeOf(const QString &declared, int &size)
{
    // Mapping is by the declared text: "VARCHAR(40)" or "CHAR (8)" give ftString with size 40 or
    // 8, and a bare "VARCHAR" gives size 20. Anything unlisted, including "INTEGER" or an empty
    // type, gives ftFloat.
    const QString t = declared.trimmed().toUpper();
    static const QRegularExpression sized(QStringLiteral("^(?:VAR)?CHAR(?:ACTER)?\\s*\\(\\s*(\\d+)\\s*\\)"));
    if (const auto m = sized.match(t); m.hasMatch()) {
        size = m.captured(1).toInt();
        return ftString;
    }
    size = 0;
    if (t.startsWith(QLatin1String("VARCHAR")) || t.startsWith(QLatin1String("CHAR"))) {
        size = 20;
        return ftString;
    }
    if (t == QLatin1String("MONEY") || t == QLatin1String("CURRENCY"))
        return ftCurrency;
    if (t == QLatin1String("DATE"))
        return ftDate;
    if (t == QLatin1String("TEXT") || t == QLatin1String("MEMO"))
        return ftMemo;
    if (t == QLatin1String("GRAPHIC") || t == QLatin1String("BLOB"))
        return ftGraphic;
    return ftFloat;
}

// Storage form of a value: dates as ISO text so the file reads well elsewhere.
QVariant storedForm(const QVariant &v)
{
    // An invalid value becomes a null string, so the column is bound as NULL.
    if (!v.isValid())
        return QVariant(QMetaType::fromType<QString>());
    // Dates are stored as ISO text, which readRows reads back through isoDate.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    return v;
}

// What stays true whenever a write is refused: nothing was stored, and what
// the operator entered is still there to be saved again.
const char *const kKeptTyping = "Girilen bilgiler kaybolmadı, kaydedilmeyi bekliyor.";

// Turns the storage engine's refusal into a message for the operator: what
// happened and what to do about it.
[[noreturn]] void fail(const QString &file, int nativeCode, const QString &text)
{
    const QString kept = QString::fromUtf8(kKeptTyping);
    // The native code may be an extended result code; its low byte is the primary code, so 2067 &
    // 0xff = 19, a constraint failure.
    switch (nativeCode & 0xff) {
    case 5: // busy
    case 6: // locked
        throw EDatabaseError(QStringLiteral("'%1' tablosu başka bir program tarafından kilitli; daha sonra yeniden deneyin.").arg(file));
    case 8:  // read-only
    case 14: // the journal beside the table could not be created
        throw EDatabaseError(QStringLiteral("'%1' tablosuna yazılamıyor: dosya ya da bulunduğu klasör salt okunur "
                                            "(yazma izni yok). %2 Klasöre yazma izni verildikten sonra yeniden "
                                            "\"Kaydet\"e basın.").arg(file, kept));
    case 11: // corrupt
    case 26: // not a database
        throw EDatabaseError(QStringLiteral("'%1' tablo dosyası bozuk ya da eksik: %2").arg(file, text));
    case 13: // full
        throw EDatabaseError(QStringLiteral("'%1' tablosuna yazılamadı: disk dolu. %2 Diskte yer açın, sonra "
                                            "yeniden \"Kaydet\"e basın.").arg(file, kept));
    case 10: // the system refused a write: a file size limit, a full or failing disk
        throw EDatabaseError(QStringLiteral("'%1' tablosu diske yazılamadı (disk dolu, dosya boyutu sınırı aşıldı ya "
                                            "da disk hatası: %2). %3 Diskte yer açın ya da diski denetleyin, sonra "
                                            "yeniden \"Kaydet\"e basın.").arg(file, text, kept));
    case 19: { // constraint
        static const QRegularExpression column(QStringLiteral("\\.(\\w+)"));
        // Takes the word after the first dot in the engine's text, which names the column: "UNIQUE
        // constraint failed: t.code" gives "code".
        const QString field = column.match(text).captured(1);
        if (text.contains(QLatin1String("UNIQUE")) || text.contains(QLatin1String("PRIMARY KEY")))
            throw EDatabaseError(QStringLiteral("Anahtar ihlali: '%1' tablosunda %2 değeri aynı olan bir kayıt zaten var.").arg(file, field));
        if (text.contains(QLatin1String("NOT NULL")))
            throw EDatabaseError(QStringLiteral("'%1' alanı bir değer içermeli.").arg(field));
        // Other constraint failures fall through to the general message below.
        break;
    }
    default: break;
    }
    throw EDatabaseError(QStringLiteral("'%1' tablosunda veritabanı hatası: %2").arg(file, text));
}

[[noreturn]] void fail(const QString &file, const QSqlError &error)
{
    // QSqlError carries the native code as text; the engine's own message is preferred when there
    // is one.
    fail(file, error.nativeErrorCode().toInt(), error.databaseText().isEmpty() ? error.text() : error.databaseText());
}

void exec(QSqlQuery &q, const QString &file)
{
    if (!q.exec())
        fail(file, q.lastError());
}

// Never hand a file of another format to the storage engine: it would treat
// an empty file as a new database and write into it.
void checkTableFile(const QString &path, const QString &name)
{
    // The first 16 bytes must equal the SQLite header. A missing, unreadable, empty or foreign
    // file throws before any connection is opened.
    const QFileInfo info(path);
    if (!info.exists())
        throw EDatabaseError(QStringLiteral("'%1' tablo dosyası bulunamadı (%2).").arg(name, info.absolutePath()));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("'%1' tablo dosyası okunamıyor: %2").arg(name, f.errorString()));
    if (f.read(16) != QByteArray("SQLite format 3\0", 16))
        throw EDatabaseError(QStringLiteral("'%1' dosyası başka bir biçimde (bir SQLite tablosu değil); dosyaya dokunulmadı.").arg(name));
}

// One connection for the duration of a scope, for the static helpers.
class ScopedConnection {
public:
    explicit ScopedConnection(const QString &path)
        : m_name(QStringLiteral("zelvan-create-%1").arg(quintptr(this)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        if (!db.open())
            fail(QFileInfo(path).fileName(), db.lastError());
    }
    ~ScopedConnection()
    {
        // The connection is closed before it is removed; callers declare their queries after this
        // object, so those queries are destroyed first.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

} // namespace

TSqliteTableStore::TSqliteTableStore(const QString &path, const QString &fileName, int lockTimeoutMs, bool readOnly)
    : m_path(path), m_file(fileName), m_lockTimeoutMs(lockTimeoutMs), m_readOnly(readOnly),
      m_connection(QStringLiteral("zelvan-table-%1").arg(quintptr(this)))
{
}

TSqliteTableStore::~TSqliteTableStore()
{
    Close();
}

QSqlDatabase TSqliteTableStore::database() const { return QSqlDatabase::database(m_connection, false); }

QString TSqliteTableStore::quotedTable() const { return quoteIdentifier(m_sqlTable); }

QString TSqliteTableStore::quotedColumn(int column) const { return quoteIdentifier(m_columns[column].name); }

void TSqliteTableStore::CreateTable(const QString &path, const QList<TColumnDef> &columns, int keyColumn)
{
    const QString file = QFileInfo(path).fileName();
    // An existing path is refused, so CreateTable never alters a file that is already there;
    // opening the connection below creates the file.
    if (QFileInfo::exists(path))
        throw EDatabaseError(QStringLiteral("'%1' tablo dosyası zaten var.").arg(file));
    QStringList defs;
    for (int i = 0; i < columns.size(); ++i) {
        QString def = quoteIdentifier(columns[i].name) + QLatin1Char(' ') + QLatin1String(declaredType(columns[i].type));
        // String columns carry their size, for example VARCHAR(30); a keyColumn outside the list
        // gives no key.
        if (columns[i].type == ftString)
            def += QStringLiteral("(%1)").arg(columns[i].size);
        if (i == keyColumn)
            def += QStringLiteral(" NOT NULL PRIMARY KEY");
        defs << def;
    }
    ScopedConnection c(path);
    QSqlQuery q(c.db());
    // The table takes the file's complete base name, which is the name Open looks for.
    if (!q.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(QFileInfo(path).completeBaseName()), defs.join(QStringLiteral(", ")))))
        fail(file, q.lastError());
}

int TSqliteTableStore::UserVersion(const QString &path)
{
    const QString file = QFileInfo(path).fileName();
    // Checking the file first means these helpers never create a database where none exists.
    checkTableFile(path, file);
    ScopedConnection c(path);
    QSqlQuery q(c.db());
    if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next())
        fail(file, q.lastError());
    return q.value(0).toInt();
}

void TSqliteTableStore::SetUserVersion(const QString &path, int version)
{
    const QString file = QFileInfo(path).fileName();
    checkTableFile(path, file);
    ScopedConnection c(path);
    QSqlQuery q(c.db());
    if (!q.exec(QStringLiteral("PRAGMA user_version = %1").arg(version)))
        fail(file, q.lastError());
}

QList<TColumnDef> TSqliteTableStore::Open(std::vector<Record> &records)
{
    const QFileInfo info(m_path);
    checkTableFile(m_path, m_file);

    m_sqlTable = info.completeBaseName();
    // The busy timeout makes the engine wait up to m_lockTimeoutMs for another program's lock
    // before failing with code 5.
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_lockTimeoutMs);
    if (m_readOnly || !info.isWritable())
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(m_path);
        db.setConnectOptions(options);
    }
    // On any failure the records and the connection are dropped, so a failed Open leaves no
    // partial state.
    try {
        loadRecords(records);
    } catch (...) {
        records.clear();
        Close();
        throw;
    }
    return m_columns;
}

void TSqliteTableStore::loadRecords(std::vector<Record> &records)
{
    QSqlDatabase db = database();
    if (!db.open())
        fail(m_file, db.lastError());
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // With synchronous FULL, the engine syncs to disk at every commit.
    if (!q.exec(QStringLiteral("PRAGMA synchronous = FULL")))
        fail(m_file, q.lastError());
    // In table_info, field 1 is the column name, field 2 the declared type and field 5 the key
    // position. Only the column at position 1 becomes m_keyColumn; a table without a key leaves it
    // at -1.
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quotedTable())))
        fail(m_file, q.lastError());
    m_columns.clear();
    m_keyColumn = -1;
    while (q.next()) {
        int size = 0;
        const TFieldType type = fieldTypeOf(q.value(2).toString(), size);
        if (q.value(5).toInt() == 1)
            m_keyColumn = int(m_columns.size());
        m_columns.append({q.value(1).toString(), type, size});
    }
    // An empty result means the file holds no table with its base name.
    if (m_columns.isEmpty())
        throw EDatabaseError(QStringLiteral("'%1' dosyasında '%2' tablosu yok.").arg(m_file, m_sqlTable));

    // Finishing here releases this statement before the raw read on the same connection.
    q.finish();
    readRows(records);
}

void TSqliteTableStore::readRows(std::vector<Record> &records, const std::vector<qint64> *only)
{
    // The bulk read goes straight to the storage engine under the connection:
    // building a QVariant per value would triple the time a large table takes
    // to open. Pictures are read when a record needs them; here only whether
    // there is one. Asked with typeof, the storage engine answers from the
    // record's header; "IS NOT NULL" would read every photo through.
    QStringList select{QStringLiteral("rowid")};
    for (int i = 0; i < m_columns.size(); ++i)
        select << (m_columns[i].type == ftGraphic ? QStringLiteral("typeof(%1) <> 'null'").arg(quotedColumn(i))
                                                  : quotedColumn(i));
    // Rows are ordered by key, and rowid settles ties and orders tables without a key.
    const QString order = m_keyColumn >= 0 ? quotedColumn(m_keyColumn) + QStringLiteral(", rowid") : QStringLiteral("rowid");
    QString where;
    if (only) {
        QStringList ids;
        // The ids are numbers, so they are written into the statement text directly.
        for (qint64 id : *only)
            ids << QString::number(id);
        where = QStringLiteral(" WHERE rowid IN (%1)").arg(ids.join(QLatin1Char(',')));
    }
    const QByteArray sql = QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
                               .arg(select.join(QStringLiteral(", ")), quotedTable(), where, order).toUtf8();
    const QVariant handle = database().driver()->handle();
    // The cast below is valid only when the driver's handle reports the type sqlite3*.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw EDatabaseError(QStringLiteral("'%1' tablosu açılamadı: veritabanı sürücüsü uygun değil.").arg(m_file));
    sqlite3 *sdb = *static_cast<sqlite3 *const *>(handle.constData());
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(sdb, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
        fail(m_file, sqlite3_errcode(sdb), QString::fromUtf8(sqlite3_errmsg(sdb)));
    // The statement is finalized on every exit, including when fail throws.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> guard(stmt, sqlite3_finalize);
    PackedRow::Writer row;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        // Result column 0 is rowid, so model column i is result column i+1.
        for (int i = 0; i < m_columns.size(); ++i) {
            const int col = i + 1;
            if (sqlite3_column_type(stmt, col) == SQLITE_NULL) {
                row.null();
                continue;
            }
            switch (m_columns[i].type) {
            case ftFloat:
            case ftCurrency: row.number(sqlite3_column_double(stmt, col)); break;
            // For a picture column, the selected expression is the 0 or 1 from typeof, not the
            // bytes themselves.
            case ftGraphic: sqlite3_column_int(stmt, col) ? row.blobPresent() : row.null(); break;
            case ftDate:
                row.isoDate(reinterpret_cast<const char *>(sqlite3_column_text(stmt, col)), sqlite3_column_bytes(stmt, col));
                break;
            default: {
                const auto *s = reinterpret_cast<const char *>(sqlite3_column_text(stmt, col));
                const int n = sqlite3_column_bytes(stmt, col);
                // Empty text is stored as null, so an empty string and NULL load the same way.
                n ? row.text(s, n) : row.null();
            }
            }
        }
        records.push_back({sqlite3_column_int64(stmt, 0), row.take()});
    }
    // Any step result other than SQLITE_DONE is an error raised during the read.
    if (rc != SQLITE_DONE)
        fail(m_file, sqlite3_errcode(sdb), QString::fromUtf8(sqlite3_errmsg(sdb)));
}

std::vector<TTableStore::Record> TSqliteTableStore::ReadRecords(const std::vector<qint64> &ids)
{
    std::vector<Record> found;
    // An empty id list returns no records without running a query.
    if (!ids.empty())
        readRows(found, &ids);
    return found;
}

void TSqliteTableStore::Close()
{
    // The contains check lets Close run more than once, for example after a failed Open and again
    // from the destructor.
    if (QSqlDatabase::contains(m_connection)) {
        database().close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

qint64 TSqliteTableStore::Post(qint64 id, bool inserting, const QVector<QVariant> &columns, const QVector<bool> &changed)
{
    QStringList names;
    QVector<int> written;
    // changed needs an entry for every column.
    for (int i = 0; i < m_columns.size(); ++i)
        if (changed[i]) {
            names << quotedColumn(i);
            written << i;
        }
    // An update with nothing changed returns the id without opening a transaction.
    if (!inserting && written.isEmpty())
        return id;

    // The transaction is begun and committed by statements of our own: a
    // commit refused for a full disk must keep the storage engine's error
    // code, which the database object's own commit drops.
    QSqlDatabase db = database();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("BEGIN")))
        fail(m_file, q.lastError());
    try {
        if (inserting) {
            q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(quotedTable(), names.join(QStringLiteral(", ")),
                               QStringList(written.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
        } else {
            // Joining names with " = ?, " and appending " = ?" yields "a" = ?, "b" = ?.
            q.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(quotedTable(), names.join(QStringLiteral(" = ?, "))));
        }
        // Values are bound in the same order as the names, and the rowid for WHERE is bound last.
        for (int i : written)
            q.addBindValue(storedForm(columns[i]));
        if (!inserting)
            q.addBindValue(id);
        exec(q, m_file);
        // Another program may have removed the record since it was read:
        // writing nothing is not a save.
        if (q.numRowsAffected() != 1)
            throw EDatabaseError(QStringLiteral("'%1' tablosundaki bu kayıt artık yok: başka bir program tarafından "
                                                "silinmiş. Değişiklikler kaydedilmedi; girilen bilgiler formda duruyor.")
                                     .arg(m_file));
        // For an insert, lastInsertId is the new row's rowid.
        const qint64 newId = inserting ? q.lastInsertId().toLongLong() : id;
        // Finishing the statement first leaves no statement active when COMMIT runs.
        q.finish();
        if (!q.exec(QStringLiteral("COMMIT")))
            fail(m_file, q.lastError());
        return newId;
    } catch (...) {
        // Rollback runs on any failure, including a refused commit; its own result is ignored so
        // that the first error propagates.
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

void TSqliteTableStore::Delete(qint64 id)
{
    QSqlDatabase db = database();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quotedTable()));
    q.addBindValue(id);
    exec(q, m_file);
    // Exactly one row must go; zero means the record was removed since it was read.
    if (q.numRowsAffected() != 1)
        throw EDatabaseError(QStringLiteral("'%1' tablosundaki bu kayıt bulunamadı: başka bir program tarafından "
                                            "silinmiş ya da değiştirilmiş. Hiçbir kayıt silinmedi.")
                                 .arg(m_file));
}

QByteArray TSqliteTableStore::LoadBlob(qint64 id, int column)
{
    QSqlQuery q(database());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(quotedColumn(column), quotedTable()));
    q.addBindValue(id);
    exec(q, m_file);
    // A missing row gives an empty array.
    return q.next() ? q.value(0).toByteArray() : QByteArray();
}

double TSqliteTableStore::MaxValue(int column) const
{
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT MAX(%1) FROM %2").arg(quotedColumn(column), quotedTable())))
        fail(m_file, q.lastError());
    return q.next() ? q.value(0).toDouble() : 0.0;
}
