// `qpreport dump` of a large template: a member card template of 100 000
// text objects over 100 pages, listed to /dev/null; the listing's time and
// the tool's peak memory.

#include "engine_scope.h"
#include "report/model/band_view.h"
#include "report/model/memo_view.h"
#include "report/model/page.h"
#include "report/model/report.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

int main(int argc, char **argv)
{
    const EngineScope engine(argc, argv);
    constexpr int pages = 100, perPage = 1000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("buyuk.qpf"));
    {
        TqpReport report;
        for (int p = 0; p < pages; ++p) {
            TqpPage *page = report.Pages.Add();
            auto *band = new TqpBandView;
            band->SetBandType(btMasterData);
            band->SetBounds(0, 20, 700, 1000);
            band->Name = QStringLiteral("Veri%1").arg(p + 1);
            band->OwnerPage = page;
            page->Items.append(band);
            for (int i = 1; i < perPage; ++i) {
                auto *memo = new TqpMemoView;
                memo->SetBounds(20 + (i % 4) * 170, 20 + (i / 4) % 1000, 160, 17);
                memo->Memo = QStringList{QStringLiteral("[Uye.\"AdiSoyadi\"] %1").arg(i)};
                memo->Name = QStringLiteral("Memo%1_%2").arg(p + 1).arg(i);
                memo->OwnerPage = page;
                page->Items.append(memo);
            }
        }
        report.SaveToFile(file);
    }
    QProcess tool;
    tool.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    tool.start(QStringLiteral(QPREPORT_BIN), {QStringLiteral("dump"), file});
    if (!tool.waitForFinished(-1) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        std::printf("qpreport dump failed: %s\n", tool.readAllStandardError().constData());
        return 1;
    }
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    std::printf("qpreport dump of a %d-object template: %.1f s, peak memory %.0f MB\n", pages * perPage, seconds,
                double(children.ru_maxrss) / 1024.0);
    return 0;
}
