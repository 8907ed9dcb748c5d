// The debtors' list over 10 000 generated members with two assessed years
// and some payments: preparing the report.
#include "dues_ledger.h"
#include "engine_scope.h"
#include "member_generator.h"
#include "member_session.h"
#include "member_store.h"
#include "member_templates.h"
#include "report/engine/prepared_pages.h"
#include "report/model/report.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    // Kept for the whole of main, so it outlives the session and the report.
    const EngineScope engine(argc, argv);
    const int members = 10000;
    QTemporaryDir dir;
    MemberStore::PrepareWorkingFolder(dir.path());
    const QString uye = QDir(dir.path()).filePath(QStringLiteral("Uye.db"));
    generateMembers(uye, members);
    // Every member joins on the same date and none has left, so all are in the register before the
    // years assessed.
    changeMembers(uye, QStringLiteral("UPDATE Uye SET GirisTarihi = '2020-01-01', CikisTarihi = NULL"), {});
    // Two assessments of 240 each, so each member owes 480 before any payment.
    for (const char *year : {"2025", "2026"}) {
        DuesLedger::Assessment a;
        a.year = QLatin1String(year);
        a.amount = 240;
        DuesLedger::RunAssessment(dir.path(), a);
    }
    // Members 1, 8, 15 and so on pay, which is 1429 of the 10 000 members; the other members stay
    // debtors.
    for (int i = 1; i <= members; i += 7) {
        DuesLedger::Payment p;
        p.kayitNo = i;
        p.amount = 1000; // settles everything
        DuesLedger::Pay(dir.path(), p);
    }
    const QString templateFile = QDir(dir.path()).filePath(QStringLiteral("borclu.qpf"));
    {
        TqpReport report;
        qpBuildDebtors(report);
        report.SaveToFile(templateFile);
    }
    TMemberSession session(dir.path());
    QElapsedTimer t;
    // Only the preparation is timed; generating the data and writing the template are left out.
    t.start();
    const QString error = session.Prepare(templateFile);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (!error.isEmpty()) {
        std::printf("debtors: preparation failed: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("target: the debtors' list of %d members prepared in at most 1000 ms\n", members);
    std::printf("debtors: %d members, list prepared in %.0f ms, %d pages, peak memory %.0f MB\n", members, ms,
                session.qpReport1->GetEMFPages().GetCount(), peakMB());
    return 0;
}
