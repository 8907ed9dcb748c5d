/*
 * Serves one register table from a PostgreSQL server on a Qt connection of its own. Open learns
 * the columns and the ordering key from the catalog, drops the four bookkeeping columns, starts
 * listening for change announcements and reads every row into packed records. Each row's version
 * is remembered, and Post and Delete touch a row only while the server still holds that version;
 * otherwise ServerSchema::Conflict reports who changed it. Every statement goes through run, which
 * binds values as parameters, maps server faults to messages in fail, and collects announcements
 * from other sessions; a zero-interval timer hands their rowids to OnChangedElsewhere in one
 * batch.
 */
#include "server_table_store.h"

#include "db_error.h"
#include "server/server_connection.h"
#include "server/server_schema.h"

#include <QSocketNotifier>

#include <charconv>
#include <optional>
#include <libpq-fe.h>
#include <utility>

namespace {

// The columns every register table has for the server's own bookkeeping.
bool isBookkeeping(const QString &column)
{
    // The rowid, version and last-change columns every register table has; they are never offered
    // as fields.
    for (const char *name : {"rowid", "surum", "degistiren", "degisme"})
        if (column == QLatin1String(name))
            return true;
    return false;
}

QByteArray quoted(const QString &identifier)
{
    return ServerSchema::Quoted(identifier).toUtf8();
}

// The field kind of a column as the server's catalog writes its type.
TFieldType fieldTypeOf(const QString &type, int &size)
{
    size = 0;
    if (type.startsWith(QLatin1String("character"))) {
        const qsizetype open = type.indexOf(QLatin1Char('('));
        // format_type writes "character varying(40)", giving size 40; a character type written
        // without a length gets 20.
        size = open < 0 ? 20 : type.mid(open + 1).chopped(1).toInt();
        return ftString;
    }
    if (type.startsWith(QLatin1String("numeric")) || type == QLatin1String("money"))
        return ftCurrency;
    if (type == QLatin1String("date"))
        return ftDate;
    if (type == QLatin1String("text"))
        return ftMemo;
    if (type == QLatin1String("bytea"))
        return ftGraphic;
    // Any other type, such as double precision or an integer type, is read as a floating-point
    // number.
    return ftFloat;
}

template <typename T>
T numberOf(const char *text, int size)
{
    T value{};
    // Text that does not parse leaves the value at its zero start, so a bad number reads as 0
    // rather than raising.
    std::from_chars(text, text + size, value);
    return value;
}

} // namespace

// One statement's result, freed when it goes out of scope.
class TServerTableStore::Result {
public:
    explicit Result(PGresult *result) : m_result(result) {}
    Result(Result &&other) noexcept : m_result(std::exchange(other.m_result, nullptr)) {}
    Result &operator=(Result &&other) noexcept
    {
        // Swapping instead of freeing: the result held before goes to `other` and is freed when
        // `other` is destroyed.
        std::swap(m_result, other.m_result);
        return *this;
    }
    Result(const Result &) = delete;
    Result &operator=(const Result &) = delete;
    ~Result() { PQclear(m_result); }

    ExecStatusType status() const { return PQresultStatus(m_result); }
    QByteArray errorField(int field) const { return QByteArray(PQresultErrorField(m_result, field)); }
    int rows() const { return PQntuples(m_result); }
    bool isNull(int row, int column) const { return PQgetisnull(m_result, row, column); }
    const char *text(int row, int column) const { return PQgetvalue(m_result, row, column); }
    int size(int row, int column) const { return PQgetlength(m_result, row, column); }
    QString string(int row, int column) const { return QString::fromUtf8(text(row, column), size(row, column)); }
    template <typename T>
    T number(int row, int column) const { return numberOf<T>(text(row, column), size(row, column)); }

private:
    PGresult *m_result;
};

TServerTableStore::TServerTableStore(const QString &uri, const QString &fileName, bool readOnly)
    : m_uri(uri), m_file(fileName), m_table(ServerSchema::TableName(fileName)), m_readOnly(readOnly),
      m_connection(QStringLiteral("zelvan-table-%1").arg(quintptr(this)))
{
    // Single-shot with no delay, so rowids gathered during one statement or one socket wake-up
    // reach OnChangedElsewhere together, from the event loop, once the current call has returned.
    m_announce.setSingleShot(true);
    m_announce.setInterval(0);
    QObject::connect(&m_announce, &QTimer::timeout, &m_announce, [this] {
        // The list is emptied before the callback runs, so ids announced while the callback works
        // start a new batch instead of being lost.
        const std::vector<qint64> ids = std::exchange(m_changedIds, {});
        if (OnChangedElsewhere && !ids.empty())
            OnChangedElsewhere(ids);
    });
}

TServerTableStore::~TServerTableStore()
{
    Close();
}

pg_conn *TServerTableStore::connection() const
{
    // Looked up by name on each call without opening anything; after Close the name no longer
    // resolves to a live connection.
    return ServerConnection::Handle(QSqlDatabase::database(m_connection, false));
}

QByteArray TServerTableStore::quotedTable() const { return quoted(m_table); }

QByteArray TServerTableStore::quotedColumn(int column) const { return quoted(m_columns[column].name); }

TServerTableStore::Result TServerTableStore::run(const QByteArray &sql, const QVector<QVariant> &values, bool binaryResult,
                                                 const RowReader &eachRow) const
{
    // Values travel beside the statement, never inside its text; pictures as
    // raw bytes, the rest as text the server converts to the column's type.
    std::vector<QByteArray> texts;
    // Reserved up front so the vector does not reallocate while pointers to its entries are being
    // collected.
    texts.reserve(values.size());
    std::vector<const char *> pointers;
    std::vector<int> sizes, formats;
    for (const QVariant &v : values) {
        bool binary = false;
        switch (v.typeId()) {
        case QMetaType::UnknownType: texts.emplace_back(); break;
        case QMetaType::QByteArray: texts.push_back(v.toByteArray()); binary = true; break;
        case QMetaType::QDate: texts.push_back(v.toDate().toString(Qt::ISODate).toLatin1()); break;
        case QMetaType::QString: texts.push_back(v.toString().toUtf8()); break;
        case QMetaType::Int:
        case QMetaType::LongLong: texts.push_back(QByteArray::number(v.toLongLong())); break;
        // Other values go as decimal text with 17 significant digits, so a double arrives on the
        // server exactly as it was held.
        default: texts.push_back(QByteArray::number(v.toDouble(), 'g', 17));
        }
        // An invalid QVariant becomes a null pointer, which libpq sends as SQL NULL; its empty
        // entry only keeps the arrays aligned.
        pointers.push_back(v.isValid() ? texts.back().constData() : nullptr);
        sizes.push_back(int(texts.back().size()));
        formats.push_back(binary ? 1 : 0);
    }
    pg_conn *conn = connection();
    // A failed send has no result, so fail falls back to the connection's own message.
    if (!PQsendQueryParams(conn, sql.constData(), int(values.size()), nullptr, pointers.data(), sizes.data(),
                           formats.data(), binaryResult ? 1 : 0))
        fail(Result(nullptr));
    // Rows handed over one at a time are taken while the server still sends
    // the rest.
    if (eachRow)
        PQsetSingleRowMode(conn);
    Result last(nullptr);
    std::optional<Result> error;
    while (PGresult *part = PQgetResult(conn)) {
        Result result(part);
        const ExecStatusType status = result.status();
        // In single-row mode each row comes as its own result and a closing TUPLES_OK with no rows
        // ends the set; both go to eachRow. Without eachRow the rows stay in the returned result.
        if (status == PGRES_SINGLE_TUPLE || (status == PGRES_TUPLES_OK && eachRow)) {
            for (int row = 0; row < result.rows() && !error; ++row)
                eachRow(result, row);
        } else if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            // Only the first fault is kept, and the loop still reads to the end, since libpq takes
            // no new statement until every result of this one has been read.
            if (!error)
                error.emplace(std::move(result));
            continue;
        }
        last = std::move(result);
    }
    // Announcements that arrived during the statement wait in the connection.
    takeNotifications();
    if (error)
        fail(*error);
    // The last good result, for example the row of an INSERT ... RETURNING; it holds no result
    // when every part failed.
    return last;
}

void TServerTableStore::fail(const Result &result) const
{
    // A lost connection is reported first, since the server's codes mean nothing once it is gone.
    if (PQstatus(connection()) == CONNECTION_BAD)
        throw EDatabaseError(QStringLiteral("'%1' tablosu: sunucuyla bağlantı koptu. %2 Bağlantı düzelince yeniden deneyin.")
                                 .arg(m_file, QString::fromUtf8(kNotSavedTypingKept)));
    const QByteArray state = result.errorField(PG_DIAG_SQLSTATE);
    const QString text = QString::fromUtf8(result.errorField(PG_DIAG_MESSAGE_PRIMARY)).isEmpty()
                             ? QString::fromUtf8(PQerrorMessage(connection())).trimmed()
                             : QString::fromUtf8(result.errorField(PG_DIAG_MESSAGE_PRIMARY));
    // Unique violation: the key column is named when Open found one, otherwise the server's
    // constraint name.
    if (state == "23505") {
        const QString field = m_keyColumn >= 0 ? m_columns[m_keyColumn].name : QString::fromUtf8(result.errorField(PG_DIAG_CONSTRAINT_NAME));
        throw EDatabaseError(QStringLiteral("Anahtar ihlali: '%1' tablosunda %2 değeri aynı olan bir kayıt zaten var.").arg(m_file, field));
    }
    if (state == "23502")
        throw EDatabaseError(QStringLiteral("'%1' alanı bir değer içermeli.").arg(QString::fromUtf8(result.errorField(PG_DIAG_COLUMN_NAME))));
    if (state == "42501")
        throw EDatabaseError(QStringLiteral("'%1' tablosunda bu işlem için veritabanı rolünüzün izni yok. %2")
                                 .arg(m_file, QString::fromUtf8(kNotSavedTypingKept)));
    if (state == "42P01")
        throw EDatabaseError(QStringLiteral("Sunucudaki kayıt defterinde '%1' tablosu yok.").arg(m_file));
    // Lock not available, deadlock and cancelled statements come from other sessions' work, so the
    // user is told to try again later.
    if (state == "55P03" || state == "40P01" || state == "57014")
        throw EDatabaseError(QStringLiteral("'%1' tablosu başka bir kullanıcının işlemi yüzünden şu an yazılamıyor; "
                                            "daha sonra yeniden deneyin. %2").arg(m_file, QString::fromUtf8(kNotSavedTypingKept)));
    throw EDatabaseError(QStringLiteral("'%1' tablosunda veritabanı hatası: %2").arg(m_file, text));
}

QList<TColumnDef> TServerTableStore::Open(std::vector<Record> &records)
{
    QSqlDatabase db = ServerConnection::Open(m_uri, m_connection);
    try {
        m_columns.clear();
        m_keyColumn = -1;
        // The catalog gives the columns in their stored order, and the one
        // with a unique index of its own is the key that orders the rows.
        const Result columns = run(
            "SELECT a.attname, format_type(a.atttypid, a.atttypmod), EXISTS (SELECT 1 FROM pg_index i WHERE "
            "i.indrelid = a.attrelid AND i.indisunique AND i.indnkeyatts = 1 AND i.indkey[0] = a.attnum), a.attnotnull "
            "FROM pg_attribute a WHERE a.attrelid = to_regclass($1) AND a.attnum > 0 AND NOT a.attisdropped "
            "ORDER BY a.attnum",
            {ServerSchema::Quoted(m_table)});
        for (int i = 0; i < columns.rows(); ++i) {
            const QString name = columns.string(i, 0);
            if (isBookkeeping(name))
                continue;
            int size = 0;
            const TFieldType type = fieldTypeOf(columns.string(i, 1), size);
            // When several columns have a unique index of their own, the last one in column order
            // ends up as the key. m_keyColumn counts only the columns kept, not the catalog's
            // column numbers.
            if (columns.text(i, 2)[0] == 't') {
                m_keyColumn = int(m_columns.size());
                m_keyNotNull = columns.text(i, 3)[0] == 't';
            }
            m_columns.append({name, type, size});
        }
        // No ordinary columns means the table is missing from the server's register.
        if (m_columns.isEmpty())
            throw EDatabaseError(QStringLiteral("Sunucudaki kayıt defterinde '%1' tablosu yok.").arg(m_file));
        if (!m_readOnly && !ServerConnection::CanWrite(db))
            m_readOnlyReason = QStringLiteral("Veritabanı rolünüz yalnızca okuma izni veriyor.");
        // Listening before reading: a change made between the two is not missed.
        listen();
        readRows(records, nullptr);
    } catch (...) {
        // Any failure leaves no records and no open connection, so a failed Open can be followed
        // by another Open.
        records.clear();
        Close();
        throw;
    }
    return m_columns;
}

void TServerTableStore::Close()
{
    // The notifier goes before the connection closes, so the socket is no longer watched once it
    // is gone. Close can run twice, as after a failed Open and again in the destructor.
    m_notifier.reset();
    m_announce.stop();
    m_changedIds.clear();
    m_versions.clear();
    if (QSqlDatabase::contains(m_connection))
        ServerConnection::Close(m_connection);
}

void TServerTableStore::listen()
{
    run(QByteArray("LISTEN ") + ServerSchema::kNotifyChannel, {});
    m_notifier = std::make_unique<QSocketNotifier>(PQsocket(connection()), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] {
        // A lost connection stays readable; the next statement reports it.
        if (!PQconsumeInput(connection()))
            m_notifier->setEnabled(false);
        takeNotifications();
    });
}

void TServerTableStore::takeNotifications() const
{
    pg_conn *conn = connection();
    // This session's server process id, to tell its own announcements from other sessions'.
    const int own = PQbackendPID(conn);
    const QByteArray prefix = m_table.toUtf8() + ':';
    while (PGnotify *n = PQnotifies(conn)) {
        // Our own changes are in the records already.
        const QByteArrayView payload(n->extra);
        // The colon in the prefix keeps other tables apart: with table "Uye", "Uye:42" gives rowid
        // 42 and "UyeAidat:5" is skipped.
        if (n->be_pid != own && payload.startsWith(prefix))
            m_changedIds.push_back(numberOf<qint64>(payload.data() + prefix.size(), int(payload.size() - prefix.size())));
        PQfreemem(n);
    }
    // The timer starts only when it is not already running, so ids from several wake-ups wait for
    // one delivery.
    if (!m_changedIds.empty() && !m_announce.isActive())
        m_announce.start();
}

void TServerTableStore::readRows(std::vector<Record> &records, const std::vector<qint64> *only)
{
    // Straight from the server's answer into packed rows, as a folder
    // register's table is read: a picture only says whether it is there.
    QByteArray sql = "SELECT rowid, surum";
    for (int i = 0; i < m_columns.size(); ++i)
        sql += m_columns[i].type == ftGraphic ? ", (" + quotedColumn(i) + " IS NOT NULL)" : ", " + quotedColumn(i);
    sql += " FROM " + quotedTable();
    QVector<QVariant> values;
    if (only) {
        QStringList ids;
        for (qint64 id : *only)
            ids << QString::number(id);
        sql += " WHERE rowid = ANY($1::bigint[])";
        // The ids go as one array literal, such as "{3,7,9}", which the server casts to bigint[];
        // ids no longer on the server simply bring no row.
        values << QStringLiteral("{%1}").arg(ids.join(QLatin1Char(',')));
    }
    // Texts in the order of their characters' codes, as the cursor compares them.
    // A key that is never blank orders the rows alone, so the server reads
    // them along its index; blanks come first, as the cursor orders them.
    sql += " ORDER BY ";
    if (m_keyColumn >= 0)
        sql += quotedColumn(m_keyColumn) + (m_columns[m_keyColumn].type == ftString ? " COLLATE \"C\"" : "")
               + (m_keyNotNull ? "" : " NULLS FIRST, rowid");
    else
        sql += "rowid";
    const size_t before = records.size();
    PackedRow::Writer row;
    try {
        run(sql, values, false, [&](const Result &result, int r) {
            for (int i = 0; i < m_columns.size(); ++i) {
                // Columns 0 and 1 of each row are rowid and surum, so field i is column i + 2.
                const int col = i + 2;
                if (result.isNull(r, col)) {
                    row.null();
                    continue;
                }
                const char *text = result.text(r, col);
                const int size = result.size(r, col);
                switch (m_columns[i].type) {
                case ftFloat:
                case ftCurrency: row.number(numberOf<double>(text, size)); break;
                // The server's text for true is "t": the picture is present; false reads as no
                // picture.
                case ftGraphic: text[0] == 't' ? row.blobPresent() : row.null(); break;
                case ftDate: row.isoDate(text, size); break;
                // An empty text is stored as null, so the server's empty string and NULL read the
                // same.
                default: size ? row.text(text, size) : row.null();
                }
            }
            const qint64 id = result.number<qint64>(r, 0);
            m_versions[id] = result.number<int>(r, 1);
            records.push_back({id, row.take()});
        });
    } catch (...) {
        // Only the records this call added are removed; what the vector held before stays.
        records.erase(records.begin() + qsizetype(before), records.end());
        throw;
    }
}

std::vector<TTableStore::Record> TServerTableStore::ReadRecords(const std::vector<qint64> &ids)
{
    std::vector<Record> found;
    // No ids, no statement: an empty list returns no records.
    if (!ids.empty())
        readRows(found, &ids);
    return found;
}

qint64 TServerTableStore::Post(qint64 id, bool inserting, const QVector<QVariant> &columns, const QVector<bool> &changed)
{
    QByteArrayList names;
    QVector<QVariant> values;
    for (int i = 0; i < m_columns.size(); ++i)
        if (changed[i]) {
            names << quotedColumn(i);
            values << columns[i];
        }
    // An update with nothing changed sends no statement and leaves the version as it was.
    if (!inserting && names.isEmpty())
        return id;
    if (inserting) {
        QByteArrayList places;
        for (int i = 1; i <= names.size(); ++i)
            places << '$' + QByteArray::number(i);
        // Only the changed columns are named, numbered $1 to $n; the server fills in rowid and the
        // rest, and the new version is noted for later saves.
        const Result r = run("INSERT INTO " + quotedTable() + " (" + names.join(", ") + ") VALUES (" + places.join(", ")
                                 + ") RETURNING rowid, surum",
                             values);
        const qint64 newId = r.number<qint64>(0, 0);
        m_versions[newId] = r.number<int>(0, 1);
        return newId;
    }
    QByteArrayList sets;
    for (int i = 0; i < names.size(); ++i)
        sets << names[i] + " = $" + QByteArray::number(i + 1);
    const int n = int(names.size());
    // With two changed columns, rowid binds to $3 and the version read to $4.
    values << id << m_versions[id];
    // Only the version that was read may be overwritten.
    const Result r = run("UPDATE " + quotedTable() + " SET " + sets.join(", ") + " WHERE rowid = $" + QByteArray::number(n + 1)
                             + " AND surum = $" + QByteArray::number(n + 2) + " RETURNING surum",
                         values);
    // No row matched: another user changed or deleted the row since it was read, and conflict
    // raises the refusal.
    if (r.rows() != 1)
        conflict(id, false);
    m_versions[id] = r.number<int>(0, 0);
    return id;
}

void TServerTableStore::Delete(qint64 id)
{
    // The same version test as for updates: a row changed since it was read is not deleted but
    // reported as a conflict.
    const Result r = run("DELETE FROM " + quotedTable() + " WHERE rowid = $1 AND surum = $2 RETURNING rowid", {id, m_versions[id]});
    if (r.rows() != 1)
        conflict(id, true);
    m_versions.erase(id);
}

std::optional<int> TServerTableStore::RowVersion(qint64 id) const
{
    const auto it = m_versions.find(id);
    // No version for a row this store has not read or inserted, or has deleted.
    return it == m_versions.end() ? std::nullopt : std::optional<int>(it->second);
}

void TServerTableStore::conflict(qint64 id, bool deleting)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    throw ServerSchema::Conflict(db, m_table, id, deleting);
}

QByteArray TServerTableStore::LoadBlob(qint64 id, int column)
{
    // A binary result, so the bytea value comes back as its raw bytes; empty when the row is gone
    // or holds no picture.
    const Result r = run("SELECT " + quotedColumn(column) + " FROM " + quotedTable() + " WHERE rowid = $1", {id}, true);
    return r.rows() == 1 && !r.isNull(0, 0) ? QByteArray(r.text(0, 0), r.size(0, 0)) : QByteArray();
}

double TServerTableStore::MaxValue(int column) const
{
    const Result r = run("SELECT MAX(" + quotedColumn(column) + ") FROM " + quotedTable(), {});
    // 0 when the table has no rows or the column holds only nulls.
    return r.isNull(0, 0) ? 0.0 : r.number<double>(0, 0);
}

double TServerTableStore::NextNumber(int column)
{
    // A register's counter for the field, when it has one; else the largest
    // number goes on.
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // TakeNumbers runs its own statements on this connection, outside run, so the announcements
    // those statements let in are collected just below.
    const double number = ServerSchema::TakeNumbers(db, m_table, m_columns[column].name);
    // Announcements that arrived meanwhile wait in the connection.
    takeNotifications();
    // 0 means the table has no counter; the base store's own rule then gives the number.
    return number > 0 ? number : TTableStore::NextNumber(column);
}

void TServerTableStore::GiveBackNumber(int column, double number)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    // Outside run as well, hence the collecting of announcements right after.
    ServerSchema::GiveBackNumber(db, m_table, m_columns[column].name, number);
    takeNotifications();
}
