/*
 * Copies a register out of or into a PostgreSQL server over libpq's COPY, on a connection of its
 * own that the Qt SQL layer also shares. Reading opens one read-only REPEATABLE READ transaction
 * after checking access and schema version; CountRows, ReadRows, ReadTemplates and ExportSnapshot
 * then all see that one state. Writing runs CreateForWriting, then one ServerWriter per table
 * file, each finished before the next is made since the connection carries one COPY at a time,
 * then WriteTemplate, and Commit last. The destructor rolls back whatever transaction is still
 * open, so nothing is kept unless Commit ran.
 */
#include "server_side.h"

#include "db_error.h"
#include "member_store.h"
#include "register_location.h"
#include "server_connection.h"
#include "server_schema.h"

#include <libpq-fe.h>

namespace {

// Rows are sent in pieces of about this size.
constexpr int kSendBytes = 1 << 20;


// The server's words for a fault: the result's message when a result is given, else the
// connection's, with the PL/pgSQL or trigger context, if any, flattened to one line and appended
// in parentheses.
QString errorOf(PGconn *pg, const PGresult *res = nullptr)
{
    QString text = QString::fromUtf8(res ? PQresultErrorMessage(res) : PQerrorMessage(pg)).trimmed();
    if (res)
        if (const char *context = PQresultErrorField(res, PG_DIAG_CONTEXT))
            text += QStringLiteral(" (%1)").arg(QString::fromUtf8(context).simplified());
    return text;
}

// Takes every result of the statement running on `pg`; the first fault's text, or empty.
QString drainResults(PGconn *pg)
{
    QString fault;
    while (PGresult *res = PQgetResult(pg)) {
        const ExecStatusType status = PQresultStatus(res);
        if (fault.isEmpty() && status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            fault = errorOf(pg, res);
        PQclear(res);
    }
    return fault;
}

// Runs `sql`, which must leave the connection in `state` (a COPY under
// way); raises `fault` with the server's words otherwise.
void beginCopy(PGconn *pg, const QByteArray &sql, ExecStatusType state, const QString &fault)
{
    PGresult *res = PQexec(pg, sql.constData());
    const bool ok = PQresultStatus(res) == state;
    const QString error = ok ? QString() : errorOf(pg, res);
    PQclear(res);
    if (!ok)
        throw EDatabaseError(QStringLiteral("%1: %2").arg(fault, error));
}

// Streams one table file's rows into the server: the constructor starts COPY FROM STDIN, Write
// packs COPY text lines into a buffer sent in pieces of about 1 MiB, and Finish sends the rest and
// ends the COPY. A writer destroyed before Finish completes makes the COPY fail on purpose, so the
// table gets none of its rows.
class ServerWriter : public TRowWriter {
public:
    ServerWriter(PGconn *pg, const QString &file) : m_pg(pg), m_file(file), m_columns(MemberStore::Columns(file))
    {
        beginCopy(pg, "COPY " + RegisterRows::Table(file) + " (" + RegisterRows::ColumnList(file) + ") FROM STDIN", PGRES_COPY_IN,
                  QStringLiteral("%1 sunucuya yazılamadı").arg(file));
        m_open = true;
    }
    ~ServerWriter() override
    {
        // Cut short: the server drops what this table got.
        if (m_open) {
            // A non-null message makes the server fail the COPY instead of keeping it; the results
            // are then read away so the connection is ready for its next statement.
            PQputCopyEnd(m_pg, "kopyalama durduruldu");
            drainResults(m_pg);
        }
    }
    void Write(const TRegisterRow &row) override
    {
        RegisterRows::AppendCopyLine(m_buffer, row, m_columns);
        if (m_buffer.size() >= kSendBytes)
            send();
    }
    void Finish() override
    {
        send();
        // Cleared before the COPY is ended: from here on the destructor must not try to end it a
        // second time, whatever the outcome.
        m_open = false;
        // Ending the COPY can fail in libpq itself or on the server (a bad line, a constraint);
        // the libpq fault is reported first, the server's only when libpq had none.
        QString fault = PQputCopyEnd(m_pg, nullptr) == 1 ? QString() : errorOf(m_pg);
        const QString result = drainResults(m_pg);
        if (fault.isEmpty())
            fault = result;
        if (!fault.isEmpty())
            throw EDatabaseError(QStringLiteral("%1 sunucuya yazılamadı: %2").arg(m_file, fault));
    }

private:
    void send()
    {
        if (!m_buffer.isEmpty() && PQputCopyData(m_pg, m_buffer.constData(), int(m_buffer.size())) != 1)
            throw EDatabaseError(QStringLiteral("%1 sunucuya yazılamadı: %2").arg(m_file, errorOf(m_pg)));
        m_buffer.clear();
    }

    PGconn *m_pg;
    QString m_file;
    QList<TColumnDef> m_columns;
    QByteArray m_buffer;
    bool m_open = false;
};

} // namespace

// The Qt connection name carries this object's address, so two copies running at once never share
// a connection.
TServerSide::TServerSide(const QString &uri) : m_uri(uri), m_connection(QStringLiteral("zelvan-kopya-%1").arg(quintptr(this))) {}

TServerSide::~TServerSide()
{
    // A transaction that was begun and never committed is rolled back, so a failed or abandoned
    // copy leaves the server as it was.
    if (m_pg && m_inTransaction)
        PQclear(PQexec(m_pg, "ROLLBACK"));
    if (m_pg)
        ServerConnection::Close(m_connection);
}

QString TServerSide::Display() const { return RegisterLocation::Display(m_uri); }

pg_conn *TServerSide::connect()
{
    // Opens the named Qt connection and keeps its libpq handle; the raw COPY calls and the Qt
    // queries thus run in the same session and the same transaction.
    QSqlDatabase db = ServerConnection::Open(m_uri, m_connection);
    m_pg = ServerConnection::Handle(db);
    return m_pg;
}

void TServerSide::run(const QByteArray &sql)
{
    // Accepts a statement that returns rows as well as one that returns none; any other status
    // raises with the server's words, prefixed by the register's display name.
    PGresult *res = PQexec(m_pg, sql.constData());
    const ExecStatusType status = PQresultStatus(res);
    const QString error = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK ? QString() : errorOf(m_pg, res);
    PQclear(res);
    if (!error.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: %2").arg(Display(), error));
}

QByteArray TServerSide::value(const QByteArray &sql)
{
    PGresult *res = PQexec(m_pg, sql.constData());
    const bool ok = PQresultStatus(res) == PGRES_TUPLES_OK;
    const QString error = ok ? QString() : errorOf(m_pg, res);
    // The first column of the first row, as text; empty when the query returns no rows, which the
    // callers take as "nothing found".
    const QByteArray v = ok && PQntuples(res) > 0 ? QByteArray(PQgetvalue(res, 0, 0)) : QByteArray();
    PQclear(res);
    if (!ok)
        throw EDatabaseError(QStringLiteral("%1: %2").arg(Display(), error));
    return v;
}

QString TServerSide::role() { return QString::fromUtf8(value("SELECT current_user")); }

int TServerSide::OpenForReading()
{
    connect();
    QSqlDatabase db = Database();
    // The checks below run before the transaction begins, so a refusal leaves nothing open on the
    // server.
    if (ServerSchema::IsEmpty(db))
        throw EDatabaseError(QStringLiteral("%1 içinde kayıt defteri yok (veritabanı boş).").arg(Display()));
    // Copies and backups read every table and sequence of the register.
    const QByteArray unreadable = value("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                        "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'S') "
                                        "AND NOT has_table_privilege(c.oid, 'SELECT') ORDER BY c.relname LIMIT 1");
    // The query returns the first unreadable table or sequence by name, so the message names a
    // concrete one; empty means every one of them is readable.
    if (!unreadable.isEmpty())
        throw EDatabaseError(QStringLiteral("'%1' rolü \"%2\" tablosunu okuyamıyor. Kayıt defterini kopyalamak ya da yedeklemek "
                                            "için bütün tablolarını okuyabilen bir rol gerekir (örneğin veritabanının sahibi).")
                                 .arg(role(), QString::fromUtf8(unreadable)));
    // Runs before the comparison, so a register written by a newer program is refused by its own
    // check and only an older one reaches the message below.
    ServerSchema::CheckNotNewer(db);
    const int version = ServerSchema::Version(db);
    if (version != MemberStore::kSchemaVersion)
        throw EDatabaseError(QStringLiteral("%1 eski bir sürümde (sürüm %2). Önce Zelvan ile açın, sonra kopyalayın.")
                                 .arg(Display())
                                 .arg(version));
    // SET LOCAL lasts only until the transaction ends, so the settings below must follow BEGIN,
    // and they hold for every read of this copy.
    run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    m_inTransaction = true;
    // Values come out in the forms the rows are read in, whatever the
    // server's own settings.
    run("SET LOCAL DateStyle = ISO");
    run("SET LOCAL extra_float_digits = 1");
    run("SET LOCAL bytea_output = hex");
    return version;
}

qint64 TServerSide::CountRows(const QString &file) { return value("SELECT count(*) FROM " + RegisterRows::Table(file)).toLongLong(); }

void TServerSide::ReadRows(const QString &file, const TRowSink &sink)
{
    const QList<TColumnDef> &columns = MemberStore::Columns(file);
    // Rows come in rowid order, so a copy written elsewhere receives them in the order they were
    // created.
    beginCopy(m_pg, "COPY (SELECT " + RegisterRows::ColumnList(file) + " FROM " + RegisterRows::Table(file) + " ORDER BY rowid) TO STDOUT",
              PGRES_COPY_OUT, QStringLiteral("%1 sunucudan okunamadı").arg(file));
    char *line = nullptr;
    int n;
    try {
        // Blocking read: a positive value is one line's length, -1 means the COPY is done, -2 a
        // fault.
        while ((n = PQgetCopyData(m_pg, &line, 0)) > 0) {
            // The line's trailing newline is dropped. The bytes are not copied but point into
            // libpq's buffer, so the line must be parsed before it is freed.
            const QByteArray bytes = QByteArray::fromRawData(line, n > 0 && line[n - 1] == '\n' ? n - 1 : n);
            const TRegisterRow row = RegisterRows::ParseCopyLine(bytes, columns);
            PQfreemem(line);
            line = nullptr;
            // Called only after the buffer is freed, so a sink that raises leaves nothing to free
            // but the lines still to come.
            sink(row);
        }
    } catch (...) {
        if (line)
            PQfreemem(line);
        // The rest is not wanted: the server stops sending, what it sent is read away.
        if (PGcancel *cancel = PQgetCancel(m_pg)) {
            char buffer[256];
            PQcancel(cancel, buffer, sizeof buffer);
            PQfreeCancel(cancel);
        }
        // After the cancel, the server's remaining lines and its final result are read and dropped
        // before the fault goes on, so the connection is left fit for the rollback in the
        // destructor.
        while (PQgetCopyData(m_pg, &line, 0) > 0)
            PQfreemem(line);
        drainResults(m_pg);
        throw;
    }
    // -2 means libpq itself failed; otherwise the COPY's closing result tells whether the server
    // finished cleanly.
    const QString fault = n == -2 ? errorOf(m_pg) : drainResults(m_pg);
    if (!fault.isEmpty())
        throw EDatabaseError(QStringLiteral("%1 sunucudan okunamadı: %2").arg(file, fault));
}

QList<QPair<QString, QByteArray>> TServerSide::ReadTemplates()
{
    QSqlDatabase db = Database();
    QList<QPair<QString, QByteArray>> templates;
    // Through the Qt connection, so the templates are read inside the same read-only transaction
    // as the rows.
    for (const QString &name : ServerSchema::TemplateNames(db))
        templates.append({name, ServerSchema::LoadTemplate(db, name)});
    return templates;
}

void TServerSide::CheckCanSetUp()
{
    // Connects only when not yet connected, so CreateForWriting can call it again after a caller
    // has already checked.
    if (!m_pg)
        connect();
    QSqlDatabase db = Database();
    if (!ServerSchema::IsEmpty(db))
        throw EDatabaseError(QStringLiteral("%1 içinde zaten bir kayıt defteri var; üzerine yazılmadı. Boş bir veritabanı "
                                            "oluşturup onun adresini verin.")
                                 .arg(Display()));
    // "t" is PostgreSQL's text for true; anything else, a NULL included, counts as no CREATE right
    // on the current schema.
    if (value("SELECT has_schema_privilege(current_schema(), 'CREATE')") != "t")
        throw EDatabaseError(QStringLiteral("'%1' rolü %2 içinde tablo oluşturamıyor. Bunun için veritabanının sahibi olan "
                                            "(ya da şemasında CREATE izni olan) bir rol gerekir.")
                                 .arg(role(), Display()));
}

void TServerSide::CreateForWriting()
{
    CheckCanSetUp();
    QSqlDatabase db = Database();
    // Set up and filled in one transaction: a copy that fails leaves the database empty.
    run("BEGIN");
    m_inTransaction = true;
    // The tables come from the schema's own set-up inside this transaction, so a failure anywhere
    // after this point still leaves the database empty.
    ServerSchema::CreateInTransaction(db);
    QByteArray tables;
    for (const QString &file : MemberStore::TableFiles())
        tables += (tables.isEmpty() ? "" : ", ") + RegisterRows::Table(file);
    // The copy brings its own provinces; the rows keep their identities.
    run("TRUNCATE " + tables + " RESTART IDENTITY");
    // Rows copied in are nobody's change: no notices to other computers, no
    // author stamped on a hundred thousand rows.
    for (const QString &file : MemberStore::TableFiles())
        run("ALTER TABLE " + RegisterRows::Table(file) + " DISABLE TRIGGER USER");
    // The same forms as the reading side uses, so the COPY text lines written by the writers are
    // read back unchanged.
    run("SET LOCAL DateStyle = ISO");
    run("SET LOCAL extra_float_digits = 1");
    run("SET LOCAL bytea_output = hex");
}

// Each writer opens its own COPY on the shared connection, so the caller has to Finish or destroy
// one before asking for the next.
std::unique_ptr<TRowWriter> TServerSide::Writer(const QString &file) { return std::make_unique<ServerWriter>(m_pg, file); }

void TServerSide::WriteTemplate(const QString &name, const QByteArray &bytes)
{
    QSqlDatabase db = Database();
    ServerSchema::StoreTemplate(db, name, bytes);
}

void TServerSide::Commit()
{
    for (const QString &file : MemberStore::TableFiles()) {
        // Triggers come back on before the commit, so changes made after the copy are recorded and
        // announced again.
        run("ALTER TABLE " + RegisterRows::Table(file) + " ENABLE TRIGGER USER");
        // Rows were given their identities: new rows number on from the largest.
        const QByteArray table = RegisterRows::Table(file);
        QByteArray literal = table;
        // The quoted table name goes inside a string literal for pg_get_serial_sequence, so its
        // single quotes are doubled.
        literal.replace('\'', "''");
        // HAVING drops the only row when the table is empty, so setval is not called and the
        // sequence keeps its restarted start; otherwise the next new row gets max(rowid) + 1.
        run("SELECT setval(pg_get_serial_sequence('" + literal + "', 'rowid'), max(rowid)) FROM " + table
            + " HAVING max(rowid) IS NOT NULL");
    }
    // New member numbers go on after the largest one copied.
    run("SELECT setval('" + ServerSchema::Quoted(QLatin1String(ServerSchema::kMemberNumbers)).toUtf8()
        + "', ceil(max(\"KayitNo\"))::bigint) FROM \"Uye\" HAVING max(\"KayitNo\") >= 1");
    run("COMMIT");
    m_inTransaction = false;
}

QSqlDatabase TServerSide::Database() const { return QSqlDatabase::database(m_connection, false); }

// A snapshot exported this way stays usable only while the reading transaction is open, so pg_dump
// must run before this side is destroyed.
QString TServerSide::ExportSnapshot() { return QString::fromLatin1(value("SELECT pg_export_snapshot()")); }
