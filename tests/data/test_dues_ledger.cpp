// The dues books: the yearly assessment, payments settling the oldest years
// first with the rest kept as credit, cancelled receipts, taking a run back,
// rows typed, changed and deleted by hand,
// the check finding nothing after each and finding what is broken, and
// receipt numbers without gaps whenever a payment is killed. Every case runs
// on a folder register and on a register on a private database server, where
// two connections at once play two computers.

#include "db_error.h"
#include "dues_history.h"
#include "dues_ledger.h"
#include "error_of.h"
#include "member_store.h"
#include "server_connection.h"
#include "server_schema.h"
#include "stored_totals.h"
#include "pg_server.h"
#include "table.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <numeric>
#include <thread>

using namespace DuesLedger;

namespace {

struct Member {
    double kayitNo;
    const char *entered;  // GirisTarihi, "" none
    const char *left;     // CikisTarihi, "" none
    double aidat = 0, alinan = 0;
};

} // namespace

class TestDuesLedger : public QObject {
    Q_OBJECT

    TestPgServer m_server;
    bool m_serverUp = false;
    int m_databases = 0;
    QString m_database;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_uri;

    bool onServer() const { return !m_uri.isEmpty(); }
    // The register under test, as the books are told it.
    QString dir() const { return onServer() ? m_uri : m_dir->path(); }

    // A connection of the test's own to the server register, for writing
    // behind the program's back.
    QSqlDatabase serverSql() const { return ServerConnection::Open(m_uri, QStringLiteral("test-dues")); }

    void serverExec(const QString &sql)
    {
        QSqlQuery q(serverSql());
        if (!q.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    }

    void addMembers(const QList<Member> &members)
    {
        TTable t;
        t.DatabaseName = dir();
        t.TableName = QStringLiteral("Uye.db");
        MemberStore::ConfigureTable(t);
        t.Open();
        for (const Member &m : members) {
            t.Append();
            t.FieldByName(QStringLiteral("KayitNo"))->setAsFloat(m.kayitNo);
            t.FieldByName(QStringLiteral("AdiSoyadi"))->setAsString(QStringLiteral("Üye %1").arg(m.kayitNo));
            if (*m.entered)
                t.FieldByName(QStringLiteral("GirisTarihi"))->setValue(QDate::fromString(QLatin1String(m.entered), Qt::ISODate));
            if (*m.left)
                t.FieldByName(QStringLiteral("CikisTarihi"))->setValue(QDate::fromString(QLatin1String(m.left), Qt::ISODate));
            if (m.aidat)
                t.FieldByName(QStringLiteral("Aidat"))->setAsFloat(m.aidat);
            if (m.alinan)
                t.FieldByName(QStringLiteral("Alinan"))->setAsFloat(m.alinan);
            t.Post();
        }
    }

    // The dues rows in their order, each as (row number, member, "year owed
    // received remainder"), read through the data layer.
    QList<std::tuple<qint64, double, QString>> duesRows()
    {
        QList<std::tuple<qint64, double, QString>> out;
        const auto n = [](double x) { return QString::number(x, 'g', 12); };
        TTable t;
        t.DatabaseName = dir();
        t.TableName = QStringLiteral("Aidat.db");
        t.Open();
        const auto f = [&t](const char *field) { return t.FieldByName(QLatin1String(field))->AsFloat(); };
        for (t.First(); !t.Eof(); t.Next())
            out.append({t.GetBookmark().id, f("KayitNo"),
                        QStringList{t.FieldByName(QStringLiteral("Yil"))->AsString(), n(f("Aidat")), n(f("Alinan")), n(f("Kalan"))}
                            .join(QLatin1Char(' '))});
        return out;
    }

    // The member's dues rows in their order, each as "year owed received remainder".
    QStringList rows(double kayitNo)
    {
        QStringList out;
        for (const auto &[id, member, text] : duesRows())
            if (member == kayitNo)
                out << text;
        return out;
    }

    QPair<double, double> memberTotals(double kayitNo) { return StoredTotals(dir(), kayitNo); }

    void agree()
    {
        const QStringList differences = Check(dir());
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
    }

    int assess(const QString &year, double amount, QHash<double, double> rates = {})
    {
        Assessment a;
        a.year = year;
        a.amount = amount;
        a.memberRates = rates;
        return RunAssessment(dir(), a);
    }

    Receipt pay(double kayitNo, double amount)
    {
        Payment p;
        p.kayitNo = kayitNo;
        p.amount = amount;
        p.collector = QStringLiteral("Veznedar");
        return Pay(dir(), p);
    }

    // Writes straight into a table, as another program or a fault would.
    void tamper(const QString &file, const QString &sql)
    {
        if (onServer()) {
            serverExec(sql);
            return;
        }
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tamper"));
            db.setDatabaseName(QDir(dir()).filePath(file));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(sql));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("tamper"));
    }

private slots:
    // One table of cases for both kinds of register; the server is started
    // once for the whole program.
    void initTestCase_data()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("folder") << false;
        QTest::newRow("server") << true;
    }

    // Only a machine without the server's programs skips the server's
    // cases; one that has them and cannot start a server fails.
    void initTestCase()
    {
        if (!TestPgServer::SkipReason().isEmpty())
            return;
        QVERIFY2(m_server.Start(), qPrintable(m_server.Error()));
        QVERIFY2(m_server.CreateRole(QStringLiteral("okur"), true), qPrintable(m_server.Error()));
        m_serverUp = true;
    }

    void init()
    {
        QFETCH_GLOBAL(bool, server);
        m_uri.clear();
        if (server) {
            if (!m_serverUp)
                QSKIP(qPrintable(TestPgServer::SkipReason()));
            m_database = QStringLiteral("dues%1").arg(++m_databases);
            QVERIFY2(m_server.CreateDatabase(m_database), qPrintable(m_server.Error()));
            m_uri = m_server.Uri(m_database);
            QSqlDatabase db = serverSql();
            ServerSchema::Create(db);
        } else {
            m_dir = std::make_unique<QTemporaryDir>();
            QVERIFY(MemberStore::PrepareWorkingFolder(dir()));
        }
        addMembers({{1, "2020-05-01", ""},
                    {2, "2025-03-10", ""},
                    {3, "2027-01-05", ""},               // joined after the year
                    {4, "2019-01-01", "2025-06-30"},     // left before it
                    {5, "", ""},                          // never accepted
                    {6, "2018-02-02", "2026-03-01", 40, 15}, // left during it, an old balance
                    {7, "2021-01-01", ""}});
    }

    void cleanup()
    {
        if (onServer())
            ServerConnection::Close(QStringLiteral("test-dues"));
    }

    void assessmentAddsOneRowPerActiveMember()
    {
        Assessment a;
        a.year = QStringLiteral("2026");
        a.amount = 120;
        a.memberRates = {{7, 50}};
        const Plan plan = PlanAssessment(dir(), a);
        QCOMPARE(plan.members, 4);
        QCOMPARE(plan.total, 120 * 3 + 60.0);
        QCOMPARE(RunAssessment(dir(), a), 1);
        agree();
        QCOMPARE(rows(1), (QStringList{"2026 120 0 120"}));
        QCOMPARE(rows(7), (QStringList{"2026 60 0 60"}));
        for (double absent : {3, 4, 5})
            QVERIFY(rows(absent).isEmpty());
        // The old balance is kept as a carried-over row before the year.
        QCOMPARE(rows(6), (QStringList{"Devir 40 15 25", "2026 120 0 120"}));
        QCOMPARE(memberTotals(6), qMakePair(160.0, 15.0));

        // Nobody missing: nothing added. A member added later is.
        QCOMPARE(RunAssessment(dir(), a), 0);
        addMembers({{8, "2026-11-30", ""}});
        QCOMPARE(PlanAssessment(dir(), a).members, 1);
        QCOMPARE(RunAssessment(dir(), a), 2);
        QCOMPARE(rows(8), (QStringList{"2026 120 0 120"}));
        QCOMPARE(rows(1).size(), 1);
        agree();

        // The runs as they stand.
        const QList<Run> runs = Runs(dir());
        QCOMPARE(runs.size(), 2);
        QCOMPARE(runs.first().year, QStringLiteral("2026"));
        QCOMPARE(runs.first().rows, 4); // the carried-over row is not the year's
        QCOMPARE(runs.first().total, 420.0);
        QCOMPARE(runs.last().rows, 1);

        // The reduced rate is proposed again the next year.
        QCOMPARE(RememberedRates(dir()), (QHash<double, double>{{7, 50}}));
        assess(QStringLiteral("2027"), 200);
        QCOMPARE(rows(7).last(), QStringLiteral("2027 100 0 100"));
        QCOMPARE(rows(3), (QStringList{"2027 200 0 200"}));
        agree();
    }

    void paymentsSettleOldestYearsFirstAndKeepCredit()
    {
        assess(QStringLiteral("2025"), 100);
        assess(QStringLiteral("2026"), 120);
        const Receipt first = pay(1, 150);
        QCOMPARE(first.number, 1);
        QCOMPARE(first.description, QString::fromUtf8("2025 aidatı 100,00, 2026 aidatı 50,00"));
        QCOMPARE(rows(1), (QStringList{"2025 100 100 0", "2026 120 50 70"}));
        QCOMPARE(memberTotals(1), qMakePair(220.0, 150.0));
        agree();

        const Receipt second = pay(1, 100);
        QCOMPARE(second.number, 2);
        QCOMPARE(second.description, QString::fromUtf8("2026 aidatı 70,00, alacak 30,00"));
        QCOMPARE(Credit(dir(), 1), 30.0);
        agree();

        // The next assessment uses the credit.
        assess(QStringLiteral("2027"), 100);
        QCOMPARE(rows(1).last(), QStringLiteral("2027 100 30 70"));
        QCOMPARE(Credit(dir(), 1), 0.0);
        QCOMPARE(memberTotals(1), qMakePair(320.0, 250.0));
        agree();

        // A member paying with no dues row at all: all credit.
        QCOMPARE(pay(5, 20).description, QStringLiteral("alacak 20,00"));
        QCOMPARE(Credit(dir(), 5), 20.0);
        agree();

        QVERIFY_THROWS_EXCEPTION(EDatabaseError, pay(1, 0));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, pay(99, 10));
        QCOMPARE(pay(2, 1).number, 4); // refused payments used no number
    }

    void cancellingAReceiptReversesItsPayment()
    {
        assess(QStringLiteral("2025"), 100);
        assess(QStringLiteral("2026"), 100);
        pay(1, 60);
        const Receipt r = pay(1, 180); // 40 + 100, 40 credit
        assess(QStringLiteral("2027"), 100); // uses the credit
        QCOMPARE(rows(1).last(), QStringLiteral("2027 100 40 60"));
        CancelReceipt(dir(), r.series, r.number, QStringLiteral("Yanlış tutar"));
        QCOMPARE(rows(1), (QStringList{"2025 100 60 40", "2026 100 0 100", "2027 100 0 100"}));
        QCOMPARE(memberTotals(1), qMakePair(300.0, 60.0));
        QCOMPARE(Credit(dir(), 1), 0.0);
        agree();
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, CancelReceipt(dir(), r.series, r.number, QStringLiteral("Yanlış tutar")));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, CancelReceipt(dir(), r.series, 99, QStringLiteral("Yanlış tutar")));
        // The receipt keeps what it paid and says why it was cancelled.
        const auto cancelled = FindReceipt(dir(), r.series, r.number);
        QVERIFY(cancelled);
        QCOMPARE(cancelled->cancelled, QDate::currentDate());
        QCOMPARE(cancelled->description, QStringLiteral("2025 aidatı 40,00, 2026 aidatı 100,00, alacak 40,00; iptal nedeni: Yanlış tutar"));
        QCOMPARE(cancelled->amount, 180.0);
        QCOMPARE(cancelled->member, QStringLiteral("Üye 1"));
        const QList<ReceiptRecord> own = Receipts(dir(), 1);
        QCOMPARE(own.size(), 2);
        QVERIFY(!own.last().cancelled.isValid());
        QVERIFY(Receipts(dir(), 2).isEmpty());
        QVERIFY(!FindReceipt(dir(), QStringLiteral("B"), 1));
        // The open years a payment would settle, oldest first.
        const QList<DueRow> open = OpenRows(dir(), 1);
        QCOMPARE(open.size(), 3);
        QCOMPARE(open.first().year, QStringLiteral("2025"));
        QCOMPARE(open.first().open, 40.0);
        QCOMPARE(open.last().open, 100.0);
        // A receipt is not cancelled without a reason.
        const Receipt other = pay(2, 10);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, CancelReceipt(dir(), other.series, other.number, QStringLiteral("  ")));
        QVERIFY(!FindReceipt(dir(), other.series, other.number)->cancelled.isValid());
        // The cancelled number stays taken.
        QCOMPARE(pay(1, 10).number, 4);
        agree();
    }

    void takingARunBack()
    {
        const int first = assess(QStringLiteral("2025"), 100);
        const Receipt r = pay(2, 130); // 100 and 30 credit
        const int second = assess(QStringLiteral("2026"), 100); // the credit goes into it
        QCOMPARE(rows(2).last(), QStringLiteral("2026 100 30 70"));
        QCOMPARE(rows(6).size(), 3); // the carried-over row came with the first run
        TakeBackAssessment(dir(), second);
        QCOMPARE(rows(2), (QStringList{"2025 100 100 0"}));
        QCOMPARE(Credit(dir(), 2), 30.0);
        agree();
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, TakeBackAssessment(dir(), second));

        // A run that a receipt has paid stays until the receipt is cancelled.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, TakeBackAssessment(dir(), first));
        QCOMPARE(rows(1).size(), 1);
        agree();
        CancelReceipt(dir(), r.series, r.number, QStringLiteral("Yanlış tutar"));
        TakeBackAssessment(dir(), first);
        QVERIFY(rows(1).isEmpty());
        // Member 6 has their own figures again.
        QVERIFY(rows(6).isEmpty());
        QCOMPARE(memberTotals(6), qMakePair(40.0, 15.0));
        agree();

        // Taking back a run under a later one keeps the balance it carried over.
        const int third = assess(QStringLiteral("2025"), 100);
        assess(QStringLiteral("2026"), 100);
        TakeBackAssessment(dir(), third);
        QCOMPARE(rows(6), (QStringList{"Devir 40 15 25", "2026 100 0 100"}));
        QCOMPARE(memberTotals(6), qMakePair(140.0, 15.0));
        agree();
    }

    // Rows typed by hand: the member's totals follow in the same
    // transaction, a first row carries the old balance over, what receipts
    // paid stays paid, and a deleted row's number is never given again, so
    // a run taken back never takes a later row with it.
    void rowsTypedByHand()
    {
        const auto typed = [](double kayitNo, const char *year, double owed, double paid) {
            HistoryRow row;
            row.kayitNo = kayitNo;
            row.year = QLatin1String(year);
            row.aidat = owed;
            row.alinan = paid;
            row.payer = QStringLiteral("Kendisi");
            return row;
        };
        bool opened = false;
        const qint64 own = AddHistoryRow(dir(), typed(6, "2024", 50, 10), &opened);
        QVERIFY(opened);
        QCOMPARE(rows(6), (QStringList{"Devir 40 15 25", "2024 50 10 40"}));
        QCOMPARE(memberTotals(6), qMakePair(90.0, 25.0));
        AddHistoryRow(dir(), typed(1, "2024", 80, 0), &opened);
        QVERIFY(!opened);
        agree();
        ChangeHistoryRow(dir(), own, typed(6, "2024", 60, 60));
        QCOMPARE(rows(6).last(), QStringLiteral("2024 60 60 0"));
        QCOMPARE(memberTotals(6), qMakePair(100.0, 75.0));
        agree();
        // Refused, nothing changed: a year twice, a member not stored, a blank year, minus.
        for (const HistoryRow &bad : {typed(6, "2024", 1, 0), typed(99, "2024", 1, 0), typed(6, " ", 1, 0), typed(6, "2023", -1, 0)})
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, AddHistoryRow(dir(), bad));
        QCOMPARE(rows(6).size(), 2);

        // Paid by a receipt: not deleted, not below what it paid.
        const int run = assess(QStringLiteral("2025"), 100);
        const Receipt r = pay(2, 40);
        const qint64 paidRow = [&] {
            for (const auto &[id, member, text] : duesRows())
                if (member == 2)
                    return id;
            return qint64(0);
        }();
        try {
            DeleteHistoryRow(dir(), paidRow);
            QFAIL("a paid row was deleted");
        } catch (const EDatabaseError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("A-%1 (40,00)").arg(r.number)), qPrintable(e.message()));
        }
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ChangeHistoryRow(dir(), paidRow, typed(2, "2025", 100, 30)));
        ChangeHistoryRow(dir(), paidRow, typed(2, "2025", 100, 45)); // 5 more paid in cash
        QCOMPARE(memberTotals(2), qMakePair(100.0, 45.0));
        agree();
        // With the receipt cancelled, what was typed by hand stays, and keeps the run.
        CancelReceipt(dir(), r.series, r.number, QStringLiteral("Yanlış tutar"));
        QCOMPARE(memberTotals(2), qMakePair(100.0, 5.0));
        agree();
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, TakeBackAssessment(dir(), run));
        ChangeHistoryRow(dir(), paidRow, typed(2, "2025", 100, 0));
        agree();

        // The run's last row deleted, then a row typed: taking the run back leaves it.
        const QStringList before = rows(7);
        QCOMPARE(before, (QStringList{"2025 100 0 100"}));
        const auto [last, lastMember, lastText] = duesRows().last();
        QCOMPARE(lastMember, 7.0);
        QCOMPARE(DeleteHistoryRow(dir(), last), 7.0);
        QCOMPARE(memberTotals(7), qMakePair(0.0, 0.0));
        QVERIFY(AddHistoryRow(dir(), typed(7, "2024", 70, 0)) > last);
        TakeBackAssessment(dir(), run);
        QCOMPARE(rows(7), (QStringList{"2024 70 0 70"}));
        QCOMPARE(memberTotals(7), qMakePair(70.0, 0.0));
        agree();
        // The last row of a member deleted: nothing owed, nothing received.
        DeleteHistoryRow(dir(), own);
        QCOMPARE(rows(6), (QStringList{"Devir 40 15 25"}));
        QCOMPARE(memberTotals(6), qMakePair(40.0, 15.0));
        agree();
    }

    // Looking at the books writes nothing, so a register that another
    // program holds can be checked and its figures shown, and on a server a
    // role that may only read can look.
    void lookingWritesNothing()
    {
        const auto dues = [this] {
            QFile f(QDir(dir()).filePath(QStringLiteral("Aidat.db")));
            return !onServer() && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray before = dues();
        const QString where = onServer() ? m_server.Uri(m_database, QStringLiteral("okur")) : dir();
        Assessment a;
        a.year = QStringLiteral("2026");
        a.amount = 10;
        QCOMPARE(PlanAssessment(where, a).members, 4);
        QVERIFY(Check(where).isEmpty());
        QCOMPARE(Credit(where, 1), 0.0);
        QVERIFY(Runs(where).isEmpty());
        QVERIFY(OpenRows(where, 1).isEmpty());
        QVERIFY(Receipts(where, 1).isEmpty());
        QVERIFY(RememberedRates(where).isEmpty());
        QVERIFY(dues() == before); // no index made on the way
        if (onServer())
            QVERIFY(errorOf([&] { RunAssessment(where, a); }).contains(QStringLiteral("yalnızca okuma")));
    }

    // The registration window's dues grid: what the operator posts and
    // deletes there is booked through the books, the member's totals
    // following, and the books' refusals reach the cursor.
    void duesGridBooksThroughTheBooks()
    {
        TDuesHistory grid;
        grid.DatabaseName = dir();
        grid.TableName = QStringLiteral("Aidat.db");
        QList<QPair<double, bool>> booked;
        grid.OnBooked = [&booked](double kayitNo, bool opened) { booked.append({kayitNo, opened}); };
        grid.Open();
        const auto field = [&grid](const char *name) { return grid.FieldByName(QLatin1String(name)); };
        grid.Append();
        field("KayitNo")->setAsFloat(6);
        field("Yil")->setAsString(QStringLiteral("2024"));
        field("Aidat")->setAsFloat(50);
        grid.Post();
        QCOMPARE(booked, (QList<QPair<double, bool>>{{6, true}}));
        QCOMPARE(rows(6), (QStringList{"Devir 40 15 25", "2024 50 0 50"}));
        grid.Edit();
        field("Alinan")->setAsFloat(20);
        grid.Post();
        QCOMPARE(rows(6).last(), QStringLiteral("2024 50 20 30"));
        QCOMPARE(memberTotals(6), qMakePair(90.0, 35.0));
        agree();

        // The carried-over row, once a receipt paid it, stays.
        pay(6, 10);
        grid.Refresh();
        for (grid.First(); field("Yil")->AsString() != QLatin1String("Devir"); grid.Next())
            QVERIFY(!grid.Eof());
        QVERIFY(errorOf([&grid] { grid.Delete(); }).contains(QStringLiteral("makbuz")));
        QCOMPARE(rows(6), (QStringList{"Devir 40 25 15", "2024 50 20 30"}));
        grid.Last();
        grid.Delete();
        QCOMPARE(booked.last(), qMakePair(6.0, false));
        QCOMPARE(rows(6), (QStringList{"Devir 40 25 15"}));
        QCOMPARE(memberTotals(6), qMakePair(40.0, 25.0));
        agree();
    }

    // Two computers' grids on one dues row: a save or delete over the other
    // one's change is refused saying who, the typing kept and nothing of the
    // other change lost; read again, the save goes through. A grid's own
    // second change is not taken for another's (its books write on a
    // connection of their own).
    void duesRowChangedElsewhereRefused()
    {
        if (!onServer())
            QSKIP("a folder register has one writer at a time");
        const auto open = [this](TDuesHistory &grid) {
            grid.DatabaseName = dir();
            grid.TableName = QStringLiteral("Aidat.db");
            grid.Open();
        };
        const auto set = [](TDuesHistory &grid, const char *name, const QVariant &value) {
            grid.FieldByName(QLatin1String(name))->setValue(value);
        };
        TDuesHistory mine, theirs;
        open(mine);
        mine.Append();
        set(mine, "KayitNo", 1);
        set(mine, "Yil", QStringLiteral("2024"));
        set(mine, "Aidat", 100);
        mine.Post();
        mine.Edit();
        set(mine, "Alinan", 10);
        mine.Post();
        QCOMPARE(rows(1), (QStringList{"2024 100 10 90"}));

        open(theirs);
        QCOMPARE(theirs.RecordCount(), 1);
        theirs.Edit();
        set(theirs, "Alinan", 30);
        theirs.Post();

        mine.Edit();
        set(mine, "Alinan", 50);
        const QString refused = errorOf([&mine] { mine.Post(); });
        QVERIFY2(refused.contains(QStringLiteral("tarafından")) && refused.contains(QStringLiteral("değiştirildi")),
                 qPrintable(refused));
        QCOMPARE(mine.State(), dsEdit);
        QCOMPARE(mine.FieldByName(QStringLiteral("Alinan"))->AsFloat(), 50.0);
        QCOMPARE(rows(1), (QStringList{"2024 100 30 70"}));
        mine.Cancel();
        QVERIFY(errorOf([&mine] { mine.Delete(); }).contains(QStringLiteral("silinmedi")));
        QCOMPARE(rows(1), (QStringList{"2024 100 30 70"}));

        mine.Refresh();
        mine.Edit();
        set(mine, "Alinan", 50);
        mine.Post();
        QCOMPARE(rows(1), (QStringList{"2024 100 50 50"}));
        QCOMPARE(memberTotals(1), qMakePair(100.0, 50.0));
        agree();
    }

    // A register that has not been upgraded for the dues is refused, on
    // either kind, before anything is booked.
    void notUpgradedRegisterRefused()
    {
        if (onServer())
            tamper(QString(), QStringLiteral(R"(UPDATE "Kayitdefteri" SET deger = '2' WHERE anahtar = 'surum')"));
        else
            TTable::SetUserVersion(QDir(dir()).filePath(QStringLiteral("Uye.db")), 2);
        QCOMPARE(MemberStore::RegisterVersion(dir()), 2);
        QVERIFY(errorOf([this] { pay(1, 10); }).contains(QStringLiteral("yükseltilmemiş")));
        QVERIFY(errorOf([this] { Check(dir()); }).contains(QStringLiteral("yükseltilmemiş")));
        QCOMPARE(memberTotals(1), qMakePair(0.0, 0.0));
    }

    // Two computers booking at once, each over its own connection: every
    // payment takes a number of its own, the numbers follow each other
    // without a gap, and every amount lands where it belongs.
    void paymentsAtOnce_data()
    {
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("second");
        QTest::newRow("one member") << 1.0 << 1.0;
        QTest::newRow("two members") << 1.0 << 2.0;
    }

    void paymentsAtOnce()
    {
        QFETCH(double, first);
        QFETCH(double, second);
        assess(QStringLiteral("2026"), 1000);
        constexpr int kEach = 12;
        QList<int> numbers[2];
        QString errors[2];
        const auto payer = [this, &numbers, &errors](int side, double kayitNo) {
            try {
                for (int i = 0; i < kEach; ++i)
                    numbers[side] << pay(kayitNo, 1).number;
            } catch (const EDatabaseError &e) {
                errors[side] = e.message();
            }
        };
        std::thread one(payer, 0, first), two(payer, 1, second);
        one.join();
        two.join();
        QVERIFY2(errors[0].isEmpty() && errors[1].isEmpty(), qPrintable(errors[0] + errors[1]));
        QList<int> all = numbers[0] + numbers[1];
        std::sort(all.begin(), all.end());
        QList<int> expected(2 * kEach);
        std::iota(expected.begin(), expected.end(), 1);
        QCOMPARE(all, expected);
        // Each side's own numbers rise.
        for (const QList<int> &side : numbers)
            QVERIFY(std::is_sorted(side.begin(), side.end()));
        QCOMPARE(memberTotals(1).second + (first == second ? 0 : memberTotals(2).second), 2.0 * kEach);
        agree();
    }

    // An assessment run on one computer while another takes payments: both
    // are booked whole, in one order or the other.
    void assessmentWhilePaying()
    {
        QList<Member> many;
        for (int k = 100; k < 300; ++k)
            many.append({double(k), "2020-01-01", ""});
        addMembers(many);
        assess(QStringLiteral("2026"), 10);
        std::atomic<bool> assessed = false;
        QString errors[2];
        int payments = 0;
        std::thread payer([&] {
            try {
                // Until the run is over, and once more after it.
                for (bool last = false; !last; ++payments) {
                    last = assessed;
                    pay(1, 5);
                }
            } catch (const EDatabaseError &e) {
                errors[0] = e.message();
            }
        });
        int run = 0;
        try {
            run = assess(QStringLiteral("2027"), 20);
        } catch (const EDatabaseError &e) {
            errors[1] = e.message();
        }
        assessed = true;
        payer.join();
        QVERIFY2(errors[0].isEmpty() && errors[1].isEmpty(), qPrintable(errors[0] + errors[1]));
        QCOMPARE(run, 2);
        QCOMPARE(rows(299), (QStringList{"2026 10 0 10", "2027 20 0 20"}));
        QCOMPARE(rows(1).size(), 2);
        // What the years did not take is the member's credit.
        QCOMPARE(memberTotals(1).first, 30.0);
        QCOMPARE(memberTotals(1).second + Credit(dir(), 1), 5.0 * payments);
        QCOMPARE(FindReceipt(dir(), QStringLiteral("A"), payments)->amount, 5.0);
        QVERIFY(!FindReceipt(dir(), QStringLiteral("A"), payments + 1));
        agree();
    }

    void checkFindsDisagreements_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("found");
        const auto row = [](const char *name, const char *file, const char *sql, const char *found) {
            QTest::newRow(name) << QString::fromUtf8(file) << QString::fromUtf8(sql) << QString::fromUtf8(found);
        };
        row("member total", "Uye.db", R"(UPDATE "Uye" SET "Alinan" = 1 WHERE "KayitNo" = 1)", "Üye 1: Aidat 100,00, Alınan 1,00");
        row("row remainder", "Aidat.db", R"(UPDATE "Aidat" SET "Kalan" = 5 WHERE "KayitNo" = 2)", "Üye 2, 2026: Kalan 5,00");
        row("received below receipts", "Aidat.db", R"(UPDATE "Aidat" SET "Alinan" = 0, "Kalan" = 100 WHERE "KayitNo" = 1)",
            "makbuzlarla ödenen 60,00");
        row("receipt amount", "Makbuz.db", R"(UPDATE "Makbuz" SET "Tutar" = 61)", "Makbuz A-1: tutarı 61,00, dağıtılan 60,00");
        row("number gap", "Makbuz.db", R"(UPDATE "Makbuz" SET "MakbuzNo" = 3)", "A serisinde makbuz numaraları eksik");
    }

    void checkFindsDisagreements()
    {
        QFETCH(QString, file);
        QFETCH(QString, sql);
        QFETCH(QString, found);
        assess(QStringLiteral("2026"), 100);
        pay(1, 60);
        agree();
        tamper(file, sql);
        const QStringList differences = Check(dir());
        QVERIFY2(differences.join(QLatin1Char('\n')).contains(found), qPrintable(differences.join(QLatin1Char('\n'))));
    }

    // Killed at whatever moment, a payment is there whole with its number
    // or not at all, and the numbers run without gaps.
    void killedPaymentsLeaveNoGaps()
    {
        assess(QStringLiteral("2026"), 1000000);
        int printed = 0;
        for (int attempt = 0; attempt < 12; ++attempt) {
            QProcess p;
            p.start(QStringLiteral(PAY_UNTIL_KILLED), {dir()});
            QVERIFY(p.waitForStarted());
            QByteArray out;
            // A few payments, then a kill a varying moment into the next.
            while (out.count('\n') < 2 && p.state() == QProcess::Running) {
                p.waitForReadyRead(1000);
                out += p.readAllStandardOutput();
            }
            QTest::qSleep(attempt * 3 % 17);
            ::kill(pid_t(p.processId()), SIGKILL);
            QVERIFY(p.waitForFinished());
            out += p.readAllStandardOutput();
            const QList<QByteArray> numbers = out.trimmed().split('\n');
            QVERIFY(numbers.size() >= 2);
            QCOMPARE(numbers.first().toInt(), printed + 1);
            printed = numbers.last().toInt();
            const Receipt next = pay(1, 1);
            // The one it was busy with is there whole or not at all.
            QVERIFY2(next.number == printed + 1 || next.number == printed + 2, qPrintable(QString::number(next.number)));
            printed = next.number;
            agree();
            QCOMPARE(memberTotals(1).second, double(printed));
        }
    }
};

QTEST_GUILESS_MAIN(TestDuesLedger)
#include "test_dues_ledger.moc"
