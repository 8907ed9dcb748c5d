// The dues books over a register of 100 000 members: the yearly assessment,
// payments with their receipts, and the check; on a folder register and on
// a register on a private database server over its local socket.
#include "dues_ledger.h"
#include "member_generator.h"
#include "member_store.h"
#include "server_connection.h"
#include "server_schema.h"
#include "pg_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kMembers = 100000;

// Every figure of the books on the register `where`, whose members all
// joined before the years assessed; false when the books disagree at the end.
bool measure(const QString &where, const char *kind)
{
    DuesLedger::Assessment a;
    a.year = QStringLiteral("2026");
    a.amount = 240;
    QElapsedTimer t;
    t.start();
    const DuesLedger::Plan plan = DuesLedger::PlanAssessment(where, a);
    std::printf("dues (%s): plan of the assessment over %d members: %.0f ms\n", kind, plan.members,
                double(t.nsecsElapsed()) / 1e6);
    t.restart();
    DuesLedger::RunAssessment(where, a);
    std::printf("dues (%s): assessment over %d members: %.2f s\n", kind, plan.members, double(t.nsecsElapsed()) / 1e9);
    a.year = QStringLiteral("2027");
    t.restart();
    DuesLedger::RunAssessment(where, a);
    std::printf("dues (%s): second year's assessment over %d members: %.2f s\n", kind, plan.members,
                double(t.nsecsElapsed()) / 1e9);

    QList<double> times;
    for (int i = 0; i < 200; ++i) {
        DuesLedger::Payment p;
        p.kayitNo = 1 + (i * 487) % kMembers;
        p.amount = 300; // splits across both years
        t.restart();
        DuesLedger::Pay(where, p);
        times << double(t.nsecsElapsed()) / 1e6;
    }
    std::sort(times.begin(), times.end());
    std::printf("dues (%s): payment with its receipt: median %.1f ms, slowest %.1f ms (200 payments)\n", kind,
                times.at(100), times.last());
    t.restart();
    DuesLedger::CancelReceipt(where, QStringLiteral("A"), 100, QStringLiteral("deneme"));
    std::printf("dues (%s): cancelling a receipt: %.1f ms\n", kind, double(t.nsecsElapsed()) / 1e6);
    t.restart();
    const QStringList differences = DuesLedger::Check(where);
    std::printf("dues (%s): check of %d members: %.2f s, %lld differences\n", kind, kMembers,
                double(t.nsecsElapsed()) / 1e9, qlonglong(differences.size()));
    return differences.isEmpty();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    MemberStore::PrepareWorkingFolder(dir.path());
    const QString uye = QDir(dir.path()).filePath(QStringLiteral("Uye.db"));
    generateMembers(uye, kMembers);
    changeMembers(uye, QStringLiteral("UPDATE Uye SET GirisTarihi = '2020-01-01', CikisTarihi = NULL"), {});
    bool agree = measure(dir.path(), "folder");

    TestPgServer server(true); // commits reach the disk, as the folder's do
    if (!server.Start()) {
        std::printf("dues (server): not measured: %s\n", qPrintable(server.SkipReason()));
        return agree ? 0 : 1;
    }
    server.CreateDatabase(QStringLiteral("dues"));
    const QString uri = server.Uri(QStringLiteral("dues"));
    {
        QSqlDatabase db = ServerConnection::Open(uri, QStringLiteral("bench"));
        ServerSchema::Create(db);
        // The books read only the members' numbers and dates.
        QSqlQuery(db).exec(QStringLiteral(R"(INSERT INTO "Uye" ("KayitNo", "AdiSoyadi", "GirisTarihi") )"
                                          R"(SELECT g, 'Üye ' || g, DATE '2020-01-01' FROM generate_series(1, %1) g)")
                               .arg(kMembers));
    }
    ServerConnection::Close(QStringLiteral("bench"));
    agree = measure(uri, "server") && agree;
    return agree ? 0 : 1;
}
