#include "dues_ledger.h"

#include "db_error.h"
#include "field.h"
#include "member_store.h"
#include "register_location.h"
#include "server_connection.h"
#include "server_schema.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <atomic>
#include <cmath>
#include <optional>

namespace {

// The year a member's balance from before the dues history takes.
const char *const kCarriedOver = "Devir";
// Put between what a cancelled receipt paid and why it was cancelled.
const char *const kCancelReason = "; iptal nedeni: ";
constexpr double kCent = 0.005;
// The server's advisory lock that serialises the operations on the books.
constexpr qint64 kBooksLock = 0x5A454C56414E4442; // "ZELVANDB"

double money(double x) { return std::round(x * 100) / 100; }

QString figure(double x) { return QLocale(QLocale::Turkish, QLocale::Turkey).toString(x, 'f', 2); }

QString memberNo(double kayitNo) { return QString::number(kayitNo, 'g', 15); }

QString dateText(const QDate &d) { return (d.isValid() ? d : QDate::currentDate()).toString(Qt::ISODate); }

// One connection to the register's books: on a server, to the register's
// database; on a folder, over the member table with the books' table files
// attached, so a transaction spans all of their files. The statements name
// tables and columns quoted and without a schema, which both kinds read the
// same way.
class Books {
public:
    // Read-only, the books are only looked at: nothing is written, so a
    // register another program holds can still be checked.
    explicit Books(const QString &where, bool readOnly = false)
        : m_name(QStringLiteral("zelvan-dues-%1").arg(++s_count)), m_server(RegisterLocation::IsServer(where))
    {
        try {
            m_server ? openServer(where, readOnly) : openFolder(where, readOnly);
            if (!readOnly)
                prepareToWrite();
        } catch (...) {
            release();
            throw;
        }
    }
    ~Books() { release(); }
    Books(const Books &) = delete;
    Books &operator=(const Books &) = delete;

    // Takes the books' lock at once, so the numbers read are still the
    // largest when written: on a server an advisory lock that every
    // operation on the books takes, held to the end of the transaction.
    // Whether the books are a server register's, and their connection.
    bool server() const { return m_server; }
    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }

    void begin()
    {
        if (m_server) {
            exec(QStringLiteral("BEGIN"));
            m_open = true;
            exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kBooksLock));
        } else {
            exec(QStringLiteral("BEGIN IMMEDIATE"));
            m_open = true;
        }
        exec(QStringLiteral(R"(DELETE FROM "Etkilenen")"));
    }
    void commit()
    {
        // The dues rows take their numbers here, past the server's own
        // numbering of the table; it is moved on so a row added elsewhere
        // does not take one of them.
        if (m_server && m_numberedRows)
            exec(QStringLiteral(R"(SELECT setval(pg_get_serial_sequence('"Aidat"', 'rowid'), (SELECT max(rowid) FROM "Aidat")))"));
        exec(QStringLiteral("COMMIT"));
        m_open = false;
    }

    // Statements without values run as they are: the server prepares
    // neither transactions nor tables. The server's rows come whole, as one
    // connection cannot fetch two row by row at once.
    QSqlQuery exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        q.setForwardOnly(!m_server);
        if (values.isEmpty()) {
            if (!q.exec(sql))
                fail(q);
            return q;
        }
        if (!q.prepare(sql))
            fail(q);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            fail(q);
        return q;
    }
    // A statement run many times with different values.
    QSqlQuery prepared(const QString &sql)
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.prepare(sql))
            fail(q);
        return q;
    }
    QVariant value(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q = exec(sql, values);
        return q.next() ? q.value(0) : QVariant();
    }

    // Notes members whose totals the operation changes: one, several (not
    // noted yet), or those of the dues rows numbered `first` to `last`.
    void touch(double kayitNo)
    {
        if (!m_touch)
            m_touch = prepared(QStringLiteral(R"(INSERT INTO "Etkilenen" VALUES (?) ON CONFLICT DO NOTHING)"));
        m_touch->addBindValue(kayitNo);
        if (!m_touch->exec())
            fail(*m_touch);
        m_touchedChanged = true;
    }
    void touchAll(const QVariantList &kayitNos)
    {
        insertMany(QStringLiteral(R"(INSERT INTO "Etkilenen" ("KayitNo"))"), 1, kayitNos);
        m_touchedChanged = true;
    }
    void touchRows(qint64 first, qint64 last)
    {
        exec(QStringLiteral(R"(INSERT INTO "Etkilenen" SELECT "KayitNo" FROM "Aidat" WHERE rowid BETWEEN ? AND ? )"
                            R"(ON CONFLICT DO NOTHING)"),
             {first, last});
        m_touchedChanged = true;
    }

    // The noted members, as a subquery for IN. A server counts them first:
    // guessing thousands, it would read every member to find a few.
    QString touched()
    {
        if (m_server && m_touchedChanged)
            exec(QStringLiteral(R"(ANALYZE "Etkilenen")"));
        m_touchedChanged = false;
        return QStringLiteral(R"((SELECT "KayitNo" FROM "Etkilenen"))");
    }

    // Runs `insert` (the statement up to its VALUES) for every `columns`
    // values of `values`. A server costs a round trip a statement, so there
    // a statement takes a few hundred rows; SQLite is quickest with one row a
    // statement. Each statement is prepared once. `progress` hears (rows
    // done, of) every thousand rows and at the end.
    void insertMany(const QString &insert, int columns, const QVariantList &values,
                    const std::function<void(int, int)> &progress = {})
    {
        const int atOnce = m_server ? 500 : 1;
        const int rows = int(values.size()) / columns;
        const QString row = QLatin1Char('(') + QStringList(columns, QStringLiteral("?")).join(QStringLiteral(", ")) + QLatin1Char(')');
        const auto statement = [&](int n) {
            return prepared(insert + QStringLiteral(" VALUES ") + QStringList(n, row).join(QStringLiteral(", ")));
        };
        std::optional<QSqlQuery> full, rest;
        for (int done = 0; done < rows;) {
            const int n = std::min(atOnce, rows - done);
            std::optional<QSqlQuery> &q = n == atOnce ? full : rest;
            if (!q)
                q = statement(n);
            for (qsizetype i = qsizetype(done) * columns, end = i + qsizetype(n) * columns; i < end; ++i)
                q->addBindValue(values[i]);
            if (!q->exec())
                fail(*q);
            done += n;
            if (progress && (done / 1000 != (done - n) / 1000 || done == rows))
                progress(done, rows);
        }
    }

    // The number the next dues row takes: above every row there is and every
    // row a run or a receipt ever named, so the number of a deleted row is
    // never given again (a run's range or a receipt's share would take the
    // new row for the old one).
    qint64 nextRowId()
    {
        m_numberedRows = true;
        QSqlQuery q = exec(QStringLiteral(R"(SELECT (SELECT coalesce(max(rowid), 0) FROM "Aidat"), )"
                                          R"((SELECT CAST(coalesce(max("SonSatir"), 0) AS bigint) FROM "Tahakkuk"), )"
                                          R"((SELECT CAST(coalesce(max("AidatSatir"), 0) AS bigint) FROM "Odeme"))"));
        q.next();
        return std::max({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong()}) + 1;
    }

    // Members about to get their first dues row keep what their own fields
    // said as a carried-over row, so no balance is lost to the sums. Returns
    // how many such rows were made. The members are found by their numbers
    // through the member table's key: a join lets SQLite read every member.
    int openAccounts()
    {
        return exec(QStringLiteral(R"(INSERT INTO "Aidat" (rowid, "KayitNo", "Yil", "Aidat", "Alinan", "Kalan") )"
                                   R"(SELECT ? + row_number() OVER (ORDER BY u."KayitNo") - 1, u."KayitNo", '%1', )"
                                   R"(round(coalesce(u."Aidat", 0), 2), round(coalesce(u."Alinan", 0), 2), )"
                                   R"(round(coalesce(u."Aidat", 0) - coalesce(u."Alinan", 0), 2) )"
                                   R"(FROM "Uye" u WHERE u."KayitNo" IN %2 )"
                                   R"(AND (coalesce(u."Aidat", 0) <> 0 OR coalesce(u."Alinan", 0) <> 0) )"
                                   R"(AND NOT EXISTS (SELECT 1 FROM "Aidat" h WHERE h."KayitNo" = u."KayitNo"))")
                        .arg(QLatin1String(kCarriedOver), touched()),
                    {nextRowId()})
            .numRowsAffected();
    }

    // The touched members with dues rows take their sums, read in one
    // grouped pass: a run touches every member, and three lookups a member
    // took most of a server's assessment.
    void syncMembers()
    {
        exec(QStringLiteral(R"(UPDATE "Uye" SET "Aidat" = s.a, "Alinan" = s.b FROM )"
                            R"((SELECT "KayitNo" AS k, round(coalesce(sum("Aidat"), 0), 2) AS a, )"
                            R"(round(coalesce(sum("Alinan"), 0), 2) AS b FROM "Aidat" WHERE "KayitNo" IN %1 GROUP BY "KayitNo") s )"
                            R"(WHERE "Uye"."KayitNo" = s.k)")
                 .arg(touched()));
    }

    // Touched members whose last row went owe and have received nothing.
    void clearEmptyAccounts()
    {
        exec(QStringLiteral(R"(UPDATE "Uye" SET "Aidat" = 0, "Alinan" = 0 WHERE "KayitNo" IN %1 )"
                            R"(AND NOT EXISTS (SELECT 1 FROM "Aidat" h WHERE h."KayitNo" = "Uye"."KayitNo"))")
                 .arg(touched()));
    }

private:
    void prepareToWrite()
    {
        exec(QStringLiteral(R"(CREATE TEMP TABLE IF NOT EXISTS "Etkilenen" ("KayitNo" double precision PRIMARY KEY))"));
        if (m_server)
            return;
        // Looking a member's rows and a receipt's shares up without reading
        // the whole table; a receipt number can exist only once. A server
        // register has these from its setup.
        exec(QStringLiteral(R"(CREATE INDEX IF NOT EXISTS "Aidat"."AidatKayitNo" ON "Aidat" ("KayitNo"))"));
        exec(QStringLiteral(R"(CREATE INDEX IF NOT EXISTS "Odeme"."OdemeMakbuz" ON "Odeme" ("Seri", "MakbuzNo"))"));
        exec(QStringLiteral(R"(CREATE INDEX IF NOT EXISTS "Odeme"."OdemeSatir" ON "Odeme" ("AidatSatir"))"));
        exec(QStringLiteral(R"(CREATE UNIQUE INDEX IF NOT EXISTS "Makbuz"."MakbuzNumarasi" ON "Makbuz" ("Seri", "MakbuzNo"))"));
    }

    // Gives the connection up, with a transaction left open rolled back.
    void release()
    {
        m_touch.reset();
        if (m_open)
            QSqlQuery(QSqlDatabase::database(m_name, false)).exec(QStringLiteral("ROLLBACK"));
        if (m_server) {
            ServerConnection::Close(m_name);
        } else {
            QSqlDatabase::database(m_name, false).close();
            QSqlDatabase::removeDatabase(m_name);
        }
    }

    void openServer(const QString &uri, bool readOnly)
    {
        QSqlDatabase db = ServerConnection::Open(uri, m_name);
        if (ServerSchema::Version(db) < 3)
            throw EDatabaseError(QStringLiteral("Kayıt defteri aidat hesapları için yükseltilmemiş: %1")
                                     .arg(RegisterLocation::Display(uri)));
        if (!readOnly && !ServerConnection::CanWrite(db))
            throw EDatabaseError(QStringLiteral("Veritabanı rolünüz yalnızca okuma izni veriyor; aidat hesaplarında "
                                                "hiçbir şey değiştirilmedi."));
        // Compiling a statement over many members to machine code takes far
        // longer than the few rows an operation changes.
        exec(QStringLiteral("SET jit = off"));
    }

    void openFolder(const QString &folder, bool readOnly)
    {
        const QDir dir(folder);
        if (MemberStore::RegisterVersion(dir.path()) < 3)
            throw EDatabaseError(QStringLiteral("Kayıt defteri aidat hesapları için yükseltilmemiş: %1")
                                     .arg(QDir::toNativeSeparators(dir.absolutePath())));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(dir.filePath(QLatin1String(MemberStore::kVersionFile)));
        db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_READONLY")
                                      : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open())
            throw EDatabaseError(QStringLiteral("Kayıt defteri açılamadı: %1").arg(db.lastError().text()));
        for (const char *file : {"Aidat.db", "Makbuz.db", "Odeme.db", "Tahakkuk.db"}) {
            const QString path = dir.filePath(QLatin1String(file));
            if (!QFileInfo::exists(path))
                throw EDatabaseError(QStringLiteral("Tablo dosyası bulunamadı: %1").arg(QDir::toNativeSeparators(path)));
            exec(QStringLiteral(R"(ATTACH DATABASE ? AS "%1")").arg(QFileInfo(path).completeBaseName()), {path});
        }
    }

    [[noreturn]] static void fail(const QSqlQuery &q)
    {
        throw EDatabaseError(QStringLiteral("Aidat hesapları yazılamadı: %1").arg(q.lastError().text()));
    }

    static inline std::atomic<int> s_count{0};
    QString m_name;
    bool m_server;
    bool m_open = false;
    bool m_numberedRows = false;
    bool m_touchedChanged = false;
    std::optional<QSqlQuery> m_touch;
};

struct Period {
    QString first, last;
};

Period periodOf(const QString &year)
{
    bool ok = false;
    const int y = year.trimmed().toInt(&ok);
    if (!ok || y < 1900 || y > 9999)
        throw EDatabaseError(QStringLiteral("Geçersiz yıl: %1").arg(year));
    return {QDate(y, 1, 1).toString(Qt::ISODate), QDate(y, 12, 31).toString(Qt::ISODate)};
}

struct Due {
    double kayitNo = 0;
    double amount = 0;
    double rate = 100;
};

// The rate of each member's latest dues row, where it is not the full 100.
QHash<double, double> rememberedRates(Books &books)
{
    QHash<double, double> remembered;
    QSqlQuery q = books.exec(QStringLiteral(
        R"(SELECT "KayitNo", "Oran" FROM "Aidat" WHERE rowid IN )"
        R"((SELECT max(rowid) FROM "Aidat" WHERE "Oran" IS NOT NULL GROUP BY "KayitNo"))"));
    while (q.next())
        if (std::abs(q.value(1).toDouble() - 100) > 1e-9)
            remembered.insert(q.value(0).toDouble(), q.value(1).toDouble());
    return remembered;
}

// Members active in the year without a row for it, with what they owe.
// Blank dates are NULL or, in files from elsewhere, empty text; read as text
// both are empty on either kind of register.
QList<Due> missingDues(Books &books, const DuesLedger::Assessment &assessment)
{
    const Period period = periodOf(assessment.year);
    const QHash<double, double> remembered = rememberedRates(books);
    QSet<double> assessed;
    QSqlQuery q = books.exec(QStringLiteral(R"(SELECT "KayitNo" FROM "Aidat" WHERE trim("Yil") = ?)"), {assessment.year.trimmed()});
    while (q.next())
        assessed.insert(q.value(0).toDouble());
    QList<Due> dues;
    q = books.exec(QStringLiteral(R"(SELECT "KayitNo" FROM "Uye" WHERE coalesce(CAST("GirisTarihi" AS text), '') <> '' )"
                                  R"(AND "GirisTarihi" <= ? AND (coalesce(CAST("CikisTarihi" AS text), '') = '' )"
                                  R"(OR "CikisTarihi" > ?) ORDER BY "KayitNo")"),
                   {period.last, period.first});
    while (q.next()) {
        const double k = q.value(0).toDouble();
        if (assessed.contains(k))
            continue;
        const double rate = assessment.memberRates.value(k, remembered.value(k, assessment.rate));
        dues.append({k, money(assessment.amount * rate / 100), rate});
    }
    return dues;
}

// Credit shares of the member's valid receipts, oldest first: (row, amount).
QList<QPair<qint64, double>> creditShares(Books &books, double kayitNo)
{
    QList<QPair<qint64, double>> shares;
    QSqlQuery q = books.exec(QStringLiteral(
        R"(SELECT o.rowid, o."Tutar" FROM "Odeme" o JOIN "Makbuz" m ON m."Seri" = o."Seri" AND m."MakbuzNo" = o."MakbuzNo" )"
        R"(WHERE m."KayitNo" = ? AND m."Iptal" IS NULL AND o."AidatSatir" = 0 AND o."Tutar" > 0 ORDER BY o.rowid)"),
        {kayitNo});
    while (q.next())
        shares.append({q.value(0).toLongLong(), q.value(1).toDouble()});
    return shares;
}

QSet<double> membersWithCredit(Books &books)
{
    QSet<double> members;
    QSqlQuery q = books.exec(QStringLiteral(
        R"(SELECT DISTINCT m."KayitNo" FROM "Odeme" o JOIN "Makbuz" m ON m."Seri" = o."Seri" AND m."MakbuzNo" = o."MakbuzNo" )"
        R"(WHERE m."Iptal" IS NULL AND o."AidatSatir" = 0 AND o."Tutar" > 0)"));
    while (q.next())
        members.insert(q.value(0).toDouble());
    return members;
}

// Moves up to `amount` of the member's credit onto dues row `row`, as
// shares of the receipts that brought it; returns what was used.
double useCredit(Books &books, double kayitNo, qint64 row, double amount, int run)
{
    double used = 0;
    for (const auto &[share, available] : creditShares(books, kayitNo)) {
        const double part = money(std::min(available, amount - used));
        if (part <= 0)
            break;
        if (part >= available - kCent) {
            books.exec(QStringLiteral(R"(UPDATE "Odeme" SET "AidatSatir" = ?, "Tahakkuk" = ? WHERE rowid = ?)"), {row, run, share});
        } else {
            books.exec(QStringLiteral(R"(UPDATE "Odeme" SET "Tutar" = ? WHERE rowid = ?)"), {money(available - part), share});
            // Typed, as a value in a select list says nothing of its column.
            books.exec(QStringLiteral(R"(INSERT INTO "Odeme" ("Seri", "MakbuzNo", "AidatSatir", "Tutar", "Tahakkuk") )"
                                      R"(SELECT "Seri", "MakbuzNo", CAST(? AS double precision), CAST(? AS double precision), )"
                                      R"(CAST(? AS double precision) FROM "Odeme" WHERE rowid = ?)"),
                       {row, part, run, share});
        }
        used = money(used + part);
    }
    return used;
}


// The receipts that paid dues row `row`, as "A-3 (100,00)", and their total.
QPair<QStringList, double> receiptsPaying(Books &books, qint64 row)
{
    QPair<QStringList, double> paid{{}, 0};
    QSqlQuery q = books.exec(QStringLiteral(R"(SELECT "Seri", CAST("MakbuzNo" AS integer), round(coalesce(sum("Tutar"), 0), 2) )"
                                            R"(FROM "Odeme" WHERE "AidatSatir" = ? GROUP BY "Seri", "MakbuzNo" ORDER BY "Seri", "MakbuzNo")"),
                             {row});
    while (q.next()) {
        paid.first << QStringLiteral("%1-%2 (%3)").arg(q.value(0).toString(), q.value(1).toString(), figure(q.value(2).toDouble()));
        paid.second = money(paid.second + q.value(2).toDouble());
    }
    return paid;
}

QString receiptWords(const QStringList &receipts)
{
    return QStringLiteral("%1 numaralı %2").arg(receipts.join(QStringLiteral(", ")),
                                                 receipts.size() == 1 ? QStringLiteral("makbuz") : QStringLiteral("makbuzlar"));
}

// The typed row as it is stored, refused when it cannot be: values for
// (KayitNo, Yil, OdemeTarihi, Aidat, Alinan, Kalan, Odeyen, Oran).
QVariantList storedHistory(Books &books, const DuesLedger::HistoryRow &row, qint64 except)
{
    const QString year = row.year.trimmed();
    if (year.isEmpty())
        throw EDatabaseError(QStringLiteral("Aidat satırının yılı boş olamaz."));
    const double aidat = money(row.aidat), alinan = money(row.alinan);
    if (aidat < 0 || alinan < 0)
        throw EDatabaseError(QStringLiteral("Aidat ve alınan tutar eksi olamaz."));
    if (!books.value(QStringLiteral(R"(SELECT 1 FROM "Uye" WHERE "KayitNo" = ?)"), {row.kayitNo}).isValid())
        throw EDatabaseError(QStringLiteral("%1 kayıt numaralı üye kayıtlı değil; önce üyeyi kaydedin.").arg(memberNo(row.kayitNo)));
    // One row a year: a second one would charge the year twice.
    if (books.value(QStringLiteral(R"(SELECT 1 FROM "Aidat" WHERE "KayitNo" = ? AND trim("Yil") = ? AND rowid <> ?)"),
                    {row.kayitNo, year, except}).isValid())
        throw EDatabaseError(QStringLiteral("Üyenin aidat listesinde %1 için zaten bir satır var.").arg(year));
    return {row.kayitNo, year, row.paymentDate.isValid() ? QVariant(row.paymentDate.toString(Qt::ISODate)) : QVariant(),
            aidat, alinan, money(aidat - alinan), row.payer.trimmed().left(50),
            row.rate.isValid() && !row.rate.isNull() ? QVariant(row.rate.toDouble()) : QVariant()};
}

// On a server, refuses a dues row that another computer changed or deleted
// since it was read at `version`, saying who and when.
void checkRowVersion(Books &books, qint64 row, std::optional<int> version, bool deleting)
{
    if (!version || !books.server())
        return;
    QSqlQuery q = books.exec(QStringLiteral(R"(SELECT surum FROM "Aidat" WHERE rowid = ?)"), {row});
    if (q.next() && q.value(0).toInt() == *version)
        return;
    QSqlDatabase db = books.database();
    throw ServerSchema::Conflict(db, QStringLiteral("Aidat"), row, deleting);
}

// The member and year of dues row `row`; refused when it is gone.
QPair<double, QString> historyRow(Books &books, qint64 row)
{
    QSqlQuery q = books.exec(QStringLiteral(R"(SELECT "KayitNo", "Yil" FROM "Aidat" WHERE rowid = ?)"), {row});
    if (!q.next())
        throw EDatabaseError(QStringLiteral("Bu aidat satırı artık yok: başka bir program tarafından silinmiş. "
                                            "Hiçbir şey değiştirilmedi."));
    return {q.value(0).toDouble(), q.value(1).toString().trimmed()};
}
} // namespace

namespace DuesLedger {

Plan PlanAssessment(const QString &where, const Assessment &assessment)
{
    Books books(where, true);
    Plan plan;
    for (const Due &d : missingDues(books, assessment)) {
        ++plan.members;
        plan.total = money(plan.total + d.amount);
    }
    return plan;
}

int RunAssessment(const QString &where, const Assessment &assessment, const std::function<void(int, int)> &progress)
{
    Books books(where);
    books.begin();
    const QList<Due> dues = missingDues(books, assessment);
    if (dues.isEmpty())
        return 0;
    const int run = books.value(QStringLiteral(R"(SELECT coalesce(max("TahakkukNo"), 0) + 1 FROM "Tahakkuk")")).toInt();
    QVariantList members;
    for (const Due &d : dues)
        members << d.kayitNo;
    books.touchAll(members);
    // The run's rows, the carried-over ones included, follow each other.
    const qint64 first = books.nextRowId();
    books.openAccounts();
    const qint64 start = books.nextRowId();
    const QString year = assessment.year.trimmed();
    QVariantList rows;
    for (int i = 0; i < dues.size(); ++i)
        rows << start + i << dues[i].kayitNo << year << dues[i].amount << 0 << dues[i].amount << dues[i].rate;
    books.insertMany(QStringLiteral(R"(INSERT INTO "Aidat" (rowid, "KayitNo", "Yil", "Aidat", "Alinan", "Kalan", "Oran"))"), 7,
                     rows, progress);
    const QSet<double> withCredit = membersWithCredit(books);
    for (int i = 0; i < dues.size(); ++i) {
        const Due &d = dues.at(i);
        if (!withCredit.contains(d.kayitNo))
            continue;
        const double used = useCredit(books, d.kayitNo, start + i, d.amount, run);
        books.exec(QStringLiteral(R"(UPDATE "Aidat" SET "Alinan" = ?, "Kalan" = ?, "OdemeTarihi" = ? WHERE rowid = ?)"),
                   {used, money(d.amount - used), dateText(assessment.date), start + i});
    }
    const qint64 next = start + dues.size();
    books.exec(QStringLiteral(R"(INSERT INTO "Tahakkuk" ("TahakkukNo", "Yil", "Tutar", "Oran", "Tarih", "IlkSatir", "SonSatir") )"
                              R"(VALUES (?, ?, ?, ?, ?, ?, ?))"),
               {run, year, money(assessment.amount), assessment.rate, dateText(assessment.date), first, next - 1});
    books.syncMembers();
    books.commit();
    return run;
}

void TakeBackAssessment(const QString &where, int run)
{
    Books books(where);
    books.begin();
    QSqlQuery q = books.exec(QStringLiteral(R"(SELECT "IlkSatir", "SonSatir", "Yil" FROM "Tahakkuk" WHERE "TahakkukNo" = ?)"), {run});
    if (!q.next())
        throw EDatabaseError(QStringLiteral("%1 numaralı aidat tahakkuku yok.").arg(run));
    const qint64 first = q.value(0).toLongLong(), last = q.value(1).toLongLong();
    const QString year = q.value(2).toString();
    q.finish();
    // Only the credit the run itself used may stand against its rows.
    if (books.value(QStringLiteral(R"(SELECT count(*) FROM "Odeme" WHERE "AidatSatir" BETWEEN ? AND ? )"
                                   R"(AND coalesce("Tahakkuk", 0) <> ?)"), {first, last, run}).toInt() > 0)
        throw EDatabaseError(QStringLiteral("%1 yılı tahakkukuna karşı tahsilat yapılmış; tahakkuk geri alınamaz. "
                                            "Önce o makbuzları iptal edin.").arg(year));
    // Payments typed into the aidat list by hand would go with the rows.
    if (const int typed = books.value(QStringLiteral(
            R"(SELECT count(*) FROM "Aidat" h WHERE h.rowid BETWEEN ? AND ? AND h."Yil" <> ? AND coalesce(h."Alinan", 0) > )"
            R"((SELECT coalesce(sum(o."Tutar"), 0) FROM "Odeme" o WHERE o."AidatSatir" = h.rowid AND o."Tahakkuk" = ?) + 0.005)"),
            {first, last, QLatin1String(kCarriedOver), run}).toInt())
        throw EDatabaseError(QStringLiteral("%1 yılı tahakkukunun %2 satırına aidat listesinde elle tahsilat girilmiş; "
                                            "tahakkuk geri alınamaz. Önce o satırların Alınan tutarını düzeltin.")
                                 .arg(year).arg(typed));
    books.touchRows(first, last);
    // What the members' own fields said before the run, for those left
    // without rows.
    books.exec(QStringLiteral(R"(UPDATE "Uye" SET "Aidat" = s.a, "Alinan" = s.b FROM )"
                              R"((SELECT "KayitNo" AS k, coalesce(sum("Aidat"), 0) AS a, coalesce(sum("Alinan"), 0) AS b FROM "Aidat" )"
                              R"(WHERE rowid BETWEEN ? AND ? AND "Yil" = ? GROUP BY "KayitNo") s WHERE "Uye"."KayitNo" = s.k)"),
               {first, last, QLatin1String(kCarriedOver)});
    books.exec(QStringLiteral(R"(UPDATE "Odeme" SET "AidatSatir" = 0, "Tahakkuk" = 0 WHERE "AidatSatir" BETWEEN ? AND ?)"),
               {first, last});
    // A carried-over balance stays while the member has later rows.
    books.exec(QStringLiteral(R"(DELETE FROM "Aidat" WHERE rowid BETWEEN ? AND ? AND NOT ("Yil" = ? AND EXISTS )"
                              R"((SELECT 1 FROM "Aidat" l WHERE l."KayitNo" = "Aidat"."KayitNo" AND l.rowid > ?)))"),
               {first, last, QLatin1String(kCarriedOver), last});
    books.exec(QStringLiteral(R"(DELETE FROM "Tahakkuk" WHERE "TahakkukNo" = ?)"), {run});
    books.syncMembers();
    books.commit();
}

Receipt Pay(const QString &where, const Payment &payment)
{
    const double amount = money(payment.amount);
    if (amount <= 0)
        throw EDatabaseError(QStringLiteral("Tahsilat tutarı sıfırdan büyük olmalı."));
    const QString series = payment.series.trimmed().isEmpty() ? QStringLiteral("A") : payment.series.trimmed();
    Books books(where);
    books.begin();
    QSqlQuery q = books.exec(QStringLiteral(R"(SELECT "AdiSoyadi" FROM "Uye" WHERE "KayitNo" = ?)"), {payment.kayitNo});
    if (!q.next())
        throw EDatabaseError(QStringLiteral("%1 kayıt numaralı üye yok.").arg(memberNo(payment.kayitNo)));
    const QString payer = payment.payer.trimmed().isEmpty() ? q.value(0).toString() : payment.payer.trimmed();
    q.finish();
    books.touch(payment.kayitNo);
    books.openAccounts();
    Receipt receipt;
    receipt.series = series;
    receipt.number = books.value(QStringLiteral(R"(SELECT coalesce(max("MakbuzNo"), 0) + 1 FROM "Makbuz" WHERE "Seri" = ?)"),
                                 {series}).toInt();
    const QString date = dateText(payment.date);
    QList<QPair<qint64, double>> shares;
    QStringList paid;
    double left = amount;
    q = books.exec(QStringLiteral(R"(SELECT rowid, "Yil", round(coalesce("Aidat", 0) - coalesce("Alinan", 0), 2) FROM "Aidat" )"
                                  R"(WHERE "KayitNo" = ? AND round(coalesce("Aidat", 0) - coalesce("Alinan", 0), 2) > 0 )"
                                  R"(ORDER BY "Yil" <> ?, "Yil", rowid)"),
                   {payment.kayitNo, QLatin1String(kCarriedOver)});
    while (left > 0 && q.next()) {
        const double part = money(std::min(left, q.value(2).toDouble()));
        shares.append({q.value(0).toLongLong(), part});
        paid << QStringLiteral("%1 aidatı %2").arg(q.value(1).toString().trimmed(), figure(part));
        left = money(left - part);
    }
    q.finish();
    for (const auto &[row, part] : shares) {
        books.exec(QStringLiteral(R"(UPDATE "Aidat" SET "Alinan" = round(coalesce("Alinan", 0) + ?, 2), )"
                                  R"("Kalan" = round(coalesce("Aidat", 0) - coalesce("Alinan", 0) - ?, 2), "OdemeTarihi" = ?, "Odeyen" = ? )"
                                  R"(WHERE rowid = ?)"),
                   {part, part, date, payer.left(50), row});
    }
    if (left > 0) {
        shares.append({0, left});
        paid << QStringLiteral("alacak %1").arg(figure(left));
    }
    for (const auto &[row, part] : shares)
        books.exec(QStringLiteral(R"(INSERT INTO "Odeme" ("Seri", "MakbuzNo", "AidatSatir", "Tutar", "Tahakkuk") VALUES (?, ?, ?, ?, 0))"),
                   {series, receipt.number, row, part});
    receipt.description = paid.join(QStringLiteral(", ")).left(255);
    books.exec(QStringLiteral(R"(INSERT INTO "Makbuz" ("Seri", "MakbuzNo", "Tarih", "KayitNo", "Odeyen", "Tutar", "Aciklama", "Tahsilci") )"
                              R"(VALUES (?, ?, ?, ?, ?, ?, ?, ?))"),
               {series, receipt.number, date, payment.kayitNo, payer.left(50), amount, receipt.description,
                payment.collector.left(50)});
    books.syncMembers();
    books.commit();
    return receipt;
}

void CancelReceipt(const QString &where, const QString &series, int number, const QString &reason)
{
    if (reason.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Makbuzun neden iptal edildiği yazılmalı."));
    Books books(where);
    books.begin();
    QSqlQuery q = books.exec(QStringLiteral(R"(SELECT "KayitNo", "Iptal" FROM "Makbuz" WHERE "Seri" = ? AND "MakbuzNo" = ?)"),
                             {series, number});
    if (!q.next())
        throw EDatabaseError(QStringLiteral("%1-%2 numaralı makbuz yok.").arg(series).arg(number));
    if (!q.value(1).isNull())
        throw EDatabaseError(QStringLiteral("%1-%2 numaralı makbuz zaten iptal edilmiş.").arg(series).arg(number));
    books.touch(q.value(0).toDouble());
    q.finish();
    books.exec(QStringLiteral(R"(UPDATE "Aidat" SET "Alinan" = round(coalesce("Alinan", 0) - s.t, 2), )"
                              R"("Kalan" = round(coalesce("Aidat", 0) - coalesce("Alinan", 0) + s.t, 2) FROM )"
                              R"((SELECT "AidatSatir" AS r, coalesce(sum("Tutar"), 0) AS t FROM "Odeme" WHERE "Seri" = ? AND "MakbuzNo" = ? )"
                              R"(AND "AidatSatir" <> 0 GROUP BY "AidatSatir") s WHERE "Aidat".rowid = s.r)"),
               {series, number});
    books.exec(QStringLiteral(R"(UPDATE "Aidat" SET "OdemeTarihi" = NULL, "Odeyen" = NULL WHERE coalesce("Alinan", 0) = 0 )"
                              R"(AND "Yil" <> ? AND "KayitNo" IN %1)").arg(books.touched()),
               {QLatin1String(kCarriedOver)});
    books.exec(QStringLiteral(R"(DELETE FROM "Odeme" WHERE "Seri" = ? AND "MakbuzNo" = ?)"), {series, number});
    // The reason goes with what the receipt paid, so its reprint says both.
    books.exec(QStringLiteral(R"(UPDATE "Makbuz" SET "Iptal" = ?, )"
                              R"("Aciklama" = substr(coalesce("Aciklama", '') || CAST(? AS text) || CAST(? AS text), 1, 255) )"
                              R"(WHERE "Seri" = ? AND "MakbuzNo" = ?)"),
               {dateText({}), QLatin1String(kCancelReason), reason.simplified(), series, number});
    books.syncMembers();
    books.commit();
}

double Credit(const QString &where, double kayitNo)
{
    Books books(where, true);
    double credit = 0;
    for (const auto &share : creditShares(books, kayitNo))
        credit = money(credit + share.second);
    return credit;
}

qint64 AddHistoryRow(const QString &where, const HistoryRow &row, bool *accountOpened)
{
    Books books(where);
    books.begin();
    const QVariantList values = storedHistory(books, row, 0);
    books.touch(row.kayitNo);
    const int opened = books.openAccounts();
    const qint64 id = books.nextRowId();
    books.exec(QStringLiteral(R"(INSERT INTO "Aidat" (rowid, "KayitNo", "Yil", "OdemeTarihi", "Aidat", "Alinan", "Kalan", "Odeyen", "Oran") )"
                              R"(VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?))"),
               QVariantList{id} + values);
    books.syncMembers();
    books.commit();
    if (accountOpened)
        *accountOpened = opened > 0;
    return id;
}

void ChangeHistoryRow(const QString &where, qint64 rowId, const HistoryRow &row, std::optional<int> version)
{
    Books books(where);
    books.begin();
    checkRowVersion(books, rowId, version, false);
    const auto [member, year] = historyRow(books, rowId);
    const QVariantList values = storedHistory(books, row, rowId);
    const auto [receipts, paid] = receiptsPaying(books, rowId);
    if (!receipts.isEmpty() && member != row.kayitNo)
        throw EDatabaseError(QStringLiteral("%1 satırı %2 ile ödendi; başka bir üyeye taşınamaz.").arg(year, receiptWords(receipts)));
    if (paid > values[4].toDouble() + kCent)
        throw EDatabaseError(QStringLiteral("%1 satırına %2 ile toplam %3 ödendi; Alınan bundan az olamaz. "
                                            "Önce makbuzu iptal edin.")
                                 .arg(year, receiptWords(receipts), figure(paid)));
    books.touch(member);
    books.touch(row.kayitNo);
    books.exec(QStringLiteral(R"(UPDATE "Aidat" SET "KayitNo" = ?, "Yil" = ?, "OdemeTarihi" = ?, "Aidat" = ?, "Alinan" = ?, "Kalan" = ?, )"
                              R"("Odeyen" = ?, "Oran" = ? WHERE rowid = ?)"),
               values + QVariantList{rowId});
    books.syncMembers();
    books.clearEmptyAccounts();
    books.commit();
}

double DeleteHistoryRow(const QString &where, qint64 rowId, std::optional<int> version)
{
    Books books(where);
    books.begin();
    checkRowVersion(books, rowId, version, true);
    const auto [member, year] = historyRow(books, rowId);
    if (const QStringList receipts = receiptsPaying(books, rowId).first; !receipts.isEmpty())
        throw EDatabaseError(QStringLiteral("%1 satırı %2 ile ödendi; silinemez. Önce makbuzu iptal edin.")
                                 .arg(year, receiptWords(receipts)));
    books.touch(member);
    books.exec(QStringLiteral(R"(DELETE FROM "Aidat" WHERE rowid = ?)"), {rowId});
    books.syncMembers();
    books.clearEmptyAccounts();
    books.commit();
    return member;
}

QStringList Check(const QString &where)
{
    // Each check: the text of a disagreement, and the query that finds them
    // with the values for its places; money comes as real numbers, numbers
    // of members and receipts as integers.
    struct Rule {
        const char *text;
        const char *sql;
    };
    static const Rule rules[] = {
        {"Üye %1: Aidat %2, Alınan %3; aidat listesinin toplamı %4, %5",
         R"(SELECT CAST(u."KayitNo" AS integer), CAST(coalesce(u."Aidat", 0) AS double precision), )"
         R"(CAST(coalesce(u."Alinan", 0) AS double precision), CAST(s.a AS double precision), CAST(s.b AS double precision) )"
         R"(FROM "Uye" u JOIN (SELECT "KayitNo" AS k, round(coalesce(sum("Aidat"), 0), 2) AS a, )"
         R"(round(coalesce(sum("Alinan"), 0), 2) AS b FROM "Aidat" GROUP BY "KayitNo") s ON s.k = u."KayitNo" )"
         R"(WHERE abs(coalesce(u."Aidat", 0) - s.a) > 0.005 OR abs(coalesce(u."Alinan", 0) - s.b) > 0.005)"},
        {"Üye %1, %2: Kalan %3, Aidat - Alınan %4",
         R"(SELECT CAST("KayitNo" AS integer), "Yil", CAST(coalesce("Kalan", 0) AS double precision), )"
         R"(CAST(round(coalesce("Aidat", 0) - coalesce("Alinan", 0), 2) AS double precision) FROM "Aidat" )"
         R"(WHERE abs(coalesce("Kalan", 0) - coalesce("Aidat", 0) + coalesce("Alinan", 0)) > 0.005)"},
        {"Üye %1, %2: makbuzlarla ödenen %3, alınan görünen %4",
         R"(SELECT CAST(h."KayitNo" AS integer), h."Yil", CAST(s.t AS double precision), )"
         R"(CAST(coalesce(h."Alinan", 0) AS double precision) FROM "Aidat" h JOIN )"
         R"((SELECT "AidatSatir" AS r, round(coalesce(sum("Tutar"), 0), 2) AS t FROM "Odeme" WHERE "AidatSatir" <> 0 )"
         R"(GROUP BY "AidatSatir") s ON s.r = h.rowid WHERE s.t > coalesce(h."Alinan", 0) + 0.005)"},
        {"Makbuz %1-%2: ödediği aidat satırı (%3) yok",
         R"(SELECT "Seri", CAST("MakbuzNo" AS integer), CAST("AidatSatir" AS bigint) FROM "Odeme" o WHERE "AidatSatir" <> 0 )"
         R"(AND NOT EXISTS (SELECT 1 FROM "Aidat" h WHERE h.rowid = o."AidatSatir"))"},
        {"Makbuz %1-%2%3: tutarı %4, dağıtılan %5",
         R"(SELECT m."Seri", CAST(m."MakbuzNo" AS integer), CASE WHEN m."Iptal" IS NULL THEN '' ELSE ' (iptal)' END, )"
         R"(CAST(m."Tutar" AS double precision), CAST(coalesce(s.t, 0) AS double precision) FROM "Makbuz" m )"
         R"(LEFT JOIN (SELECT "Seri", "MakbuzNo", round(coalesce(sum("Tutar"), 0), 2) AS t FROM "Odeme" GROUP BY "Seri", "MakbuzNo") s )"
         R"(ON s."Seri" = m."Seri" AND s."MakbuzNo" = m."MakbuzNo" )"
         R"(WHERE abs(CASE WHEN m."Iptal" IS NULL THEN m."Tutar" ELSE 0 END - coalesce(s.t, 0)) > 0.005)"},
        {"%1 serisinde makbuz numaraları eksik: %2 makbuz, son numara %3",
         R"(SELECT "Seri", count(*), CAST(max("MakbuzNo") AS integer) FROM "Makbuz" GROUP BY "Seri" )"
         R"(HAVING count(*) <> max("MakbuzNo"))"},
    };
    Books books(where, true);
    QStringList out;
    for (const Rule &rule : rules) {
        QSqlQuery q = books.exec(QString::fromUtf8(rule.sql));
        while (q.next()) {
            QString line = QString::fromUtf8(rule.text);
            for (int c = 0; c < q.record().count(); ++c) {
                const QVariant v = q.value(c);
                line = line.arg(v.typeId() == QMetaType::Double ? figure(v.toDouble()) : v.toString());
            }
            out << line;
        }
    }
    return out;
}

QHash<double, double> RememberedRates(const QString &where)
{
    Books books(where, true);
    return rememberedRates(books);
}

QList<Run> Runs(const QString &where)
{
    Books books(where, true);
    QList<Run> runs;
    QSqlQuery q = books.exec(QStringLiteral(
        R"(SELECT t."TahakkukNo", t."Yil", t."Tutar", t."Oran", t."Tarih", (SELECT count(*) FROM "Aidat" h WHERE h.rowid )"
        R"(BETWEEN t."IlkSatir" AND t."SonSatir" AND h."Yil" = t."Yil"), (SELECT round(coalesce(sum(h."Aidat"), 0), 2) FROM "Aidat" h )"
        R"(WHERE h.rowid BETWEEN t."IlkSatir" AND t."SonSatir" AND h."Yil" = t."Yil") FROM "Tahakkuk" t ORDER BY t."TahakkukNo")"));
    while (q.next())
        runs.append({q.value(0).toInt(), q.value(1).toString().trimmed(), q.value(2).toDouble(), q.value(3).toDouble(),
                     q.value(4).toDate(), q.value(5).toInt(), q.value(6).toDouble()});
    return runs;
}

QList<DueRow> OpenRows(const QString &where, double kayitNo)
{
    Books books(where, true);
    QList<DueRow> rows;
    QSqlQuery q = books.exec(QStringLiteral(R"(SELECT "Yil", coalesce("Aidat", 0), coalesce("Alinan", 0) FROM "Aidat" )"
                                            R"(WHERE "KayitNo" = ? AND round(coalesce("Aidat", 0) - coalesce("Alinan", 0), 2) > 0 )"
                                            R"(ORDER BY "Yil" <> ?, "Yil", rowid)"),
                             {kayitNo, QLatin1String(kCarriedOver)});
    while (q.next()) {
        const double due = q.value(1).toDouble(), received = q.value(2).toDouble();
        rows.append({q.value(0).toString().trimmed(), due, received, money(due - received)});
    }
    return rows;
}

namespace {

QList<ReceiptRecord> receiptsWhere(const QString &where, const QString &condition, const QVariantList &values)
{
    Books books(where, true);
    QList<ReceiptRecord> receipts;
    QSqlQuery q = books.exec(QStringLiteral(R"(SELECT m."Seri", m."MakbuzNo", m."Tarih", m."KayitNo", u."AdiSoyadi", m."Odeyen", )"
                                            R"(m."Tutar", m."Aciklama", m."Tahsilci", m."Iptal" FROM "Makbuz" m )"
                                            R"(LEFT JOIN "Uye" u ON u."KayitNo" = m."KayitNo" WHERE %1 )"
                                            R"(ORDER BY m."Tarih" DESC, m."Seri", m."MakbuzNo" DESC)")
                                 .arg(condition),
                             values);
    while (q.next())
        receipts.append({q.value(0).toString(), q.value(1).toInt(), q.value(2).toDate(), q.value(3).toDouble(),
                         q.value(4).toString(), q.value(5).toString(), q.value(6).toDouble(), q.value(7).toString(),
                         q.value(8).toString(), q.value(9).toDate()});
    return receipts;
}

} // namespace

QList<ReceiptRecord> Receipts(const QString &where, double kayitNo)
{
    return receiptsWhere(where, QStringLiteral(R"(m."KayitNo" = ?)"), {kayitNo});
}

std::optional<ReceiptRecord> FindReceipt(const QString &where, const QString &series, int number)
{
    const QList<ReceiptRecord> found =
        receiptsWhere(where, QStringLiteral(R"(m."Seri" = ? AND m."MakbuzNo" = ?)"), {series.trimmed(), number});
    return found.isEmpty() ? std::nullopt : std::optional<ReceiptRecord>(found.first());
}

namespace {

// Owed minus received, blanks counting 0, rounded to the kuruş; the fields
// are found when the cursor asks, so it may open after this is made.
bool owes(const TDataSet *table, const std::function<QVariant(int)> &value)
{
    return money(value(table->FieldByName(QStringLiteral("Aidat"))->Index()).toDouble() -
                 value(table->FieldByName(QStringLiteral("Alinan"))->Index()).toDouble()) > 0;
}

} // namespace

TDataSet::TRecordFilter DebtorFilter(const TDataSet *members, const QDate &day, double kayitNo)
{
    return [members, day, kayitNo](const std::function<QVariant(int)> &value) {
        if (kayitNo != 0 && value(members->FieldByName(QStringLiteral("KayitNo"))->Index()).toDouble() != kayitNo)
            return false;
        return owes(members, value) &&
               MemberStore::IsActiveOn(value(members->FieldByName(QStringLiteral("CikisTarihi"))->Index()), day);
    };
}

TDataSet::TRecordFilter ReceiptFilter(const TDataSet *receipts, const QString &series, int number)
{
    return [receipts, series, number](const std::function<QVariant(int)> &value) {
        return value(receipts->FieldByName(QStringLiteral("Seri"))->Index()).toString().trimmed() == series.trimmed() &&
               value(receipts->FieldByName(QStringLiteral("MakbuzNo"))->Index()).toInt() == number;
    };
}

TDataSet::TRecordFilter OpenRowFilter(const TDataSet *dues)
{
    return [dues](const std::function<QVariant(int)> &value) { return owes(dues, value); };
}

} // namespace DuesLedger
