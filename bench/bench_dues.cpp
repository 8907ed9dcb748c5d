// The dues books over a register of 100 000 members: the yearly assessment,
// payments with their receipts, and the check.
#include "dues_ledger.h"
#include "member_generator.h"
#include "member_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int members = 100000;
    QTemporaryDir dir;
    MemberStore::PrepareWorkingFolder(dir.path());
    const QString uye = QDir(dir.path()).filePath(QStringLiteral("Uye.db"));
    generateMembers(uye, members);
    changeMembers(uye, QStringLiteral("UPDATE Uye SET GirisTarihi = '2020-01-01', CikisTarihi = NULL"), {});

    DuesLedger::Assessment a;
    a.year = QStringLiteral("2026");
    a.amount = 240;
    QElapsedTimer t;
    t.start();
    const DuesLedger::Plan plan = DuesLedger::PlanAssessment(dir.path(), a);
    std::printf("dues: plan of the assessment over %d members: %.0f ms\n", plan.members, double(t.nsecsElapsed()) / 1e6);
    t.restart();
    DuesLedger::RunAssessment(dir.path(), a);
    std::printf("dues: assessment over %d members: %.2f s\n", plan.members, double(t.nsecsElapsed()) / 1e9);
    a.year = QStringLiteral("2027");
    t.restart();
    DuesLedger::RunAssessment(dir.path(), a);
    std::printf("dues: second year's assessment over %d members: %.2f s\n", plan.members, double(t.nsecsElapsed()) / 1e9);

    QList<double> times;
    for (int i = 0; i < 200; ++i) {
        DuesLedger::Payment p;
        p.kayitNo = 1 + (i * 487) % members;
        p.amount = 300; // splits across both years
        t.restart();
        DuesLedger::Pay(dir.path(), p);
        times << double(t.nsecsElapsed()) / 1e6;
    }
    std::sort(times.begin(), times.end());
    std::printf("dues: payment with its receipt: median %.1f ms, slowest %.1f ms (200 payments)\n", times.at(100),
                times.last());
    t.restart();
    DuesLedger::CancelReceipt(dir.path(), QStringLiteral("A"), 100, QStringLiteral("deneme"));
    std::printf("dues: cancelling a receipt: %.1f ms\n", double(t.nsecsElapsed()) / 1e6);
    t.restart();
    const QStringList differences = DuesLedger::Check(dir.path());
    std::printf("dues: check of %d members: %.2f s, %lld differences\n", members, double(t.nsecsElapsed()) / 1e9,
                qlonglong(differences.size()));
    return differences.isEmpty() ? 0 : 1;
}
