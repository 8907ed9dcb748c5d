// `qpreport dump` of a large template: a template of 100 000 text objects
// over 100 pages, listed to /dev/null; the listing's time and the tool's
// peak memory. The template is written by a second run of this program, so
// that the process the tool starts from is small: the memory of the process
// a program is started from counts in the program's peak.

#include "engine_scope.h"
#include "report/model/band_view.h"
#include "report/model/memo_view.h"
#include "report/model/page.h"
#include "report/model/report.h"

#include <QDir>
#include <QElapsedTimer>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

namespace {

constexpr int kPages = 100, kPerPage = 1000;

int writeTemplate(int argc, char **argv)
{
    const EngineScope engine(argc, argv);
    TqpReport report;
    for (int p = 0; p < kPages; ++p) {
        TqpPage *page = report.Pages.Add();
        auto *band = new TqpBandView;
        band->SetBandType(btMasterData);
        band->SetBounds(0, 20, 700, 1000);
        band->Name = QStringLiteral("Veri%1").arg(p + 1);
        band->OwnerPage = page;
        page->Items.append(band);
        for (int i = 1; i < kPerPage; ++i) {
            auto *memo = new TqpMemoView;
            memo->SetBounds(20 + (i % 4) * 170, 20 + (i / 4) % 1000, 160, 17);
            memo->Memo = QStringList{QStringLiteral("[Uye.\"AdiSoyadi\"] %1").arg(i)};
            memo->Name = QStringLiteral("Memo%1_%2").arg(p + 1).arg(i);
            memo->OwnerPage = page;
            page->Items.append(memo);
        }
    }
    report.SaveToFile(QString::fromLocal8Bit(argv[2]));
    return 0;
}

// Runs the program with its arguments, standard output to /dev/null; true
// when it ended with status 0. `usage` gets what the run took.
bool run(std::initializer_list<const char *> arguments, rusage &usage)
{
    std::vector<char *> args;
    for (const char *a : arguments)
        args.push_back(const_cast<char *>(a));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int status = 0;
    const bool ok = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0 &&
                    wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--write") == 0)
        return writeTemplate(argc, argv);
    char folder[] = "/tmp/bench_dump-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const QByteArray file = QByteArray(folder) + "/buyuk.qpf";
    rusage usage{};
    if (!run({"/proc/self/exe", "--write", file.constData()}, usage)) {
        std::printf("the template was not written\n");
        return 1;
    }
    QElapsedTimer t;
    t.start();
    const bool listed = run({QPREPORT_BIN, "dump", file.constData()}, usage);
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    QDir(QString::fromLocal8Bit(folder)).removeRecursively();
    if (!listed) {
        std::printf("qpreport dump failed\n");
        return 1;
    }
    std::printf("qpreport dump of a %d-object template: %.1f s, peak memory %.0f MB\n", kPages * kPerPage, seconds,
                double(usage.ru_maxrss) / 1024.0);
    return 0;
}
