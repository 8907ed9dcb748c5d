// Searching the previewed member list for a name: the benchmarks' list over
// 10 000 and 100 000 generated members, the last member renamed to a name no
// one else carries, searched from page 1 through the find dialog as the
// operator would, inside the progress window as the program runs it.

#include "engine_scope.h"
#include "member_generator.h"
#include "member_session.h"
#include "member_store.h"
#include "member_list_template.h"
#include "report/engine/prepared_pages.h"
#include "report/model/report.h"
#include "report/output/preview_form.h"
#include "report/output/progress_form.h"
#include "scripted_ui.h"

#include <QDir>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

namespace {

const QString kLastName = QStringLiteral("Nazlı Süreyya Karakoçan");

// Processor time of this process: on a busy machine the wall clock also
// counts the time others had the processor.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// One list of `members`, prepared and previewed, searched with and without
// case; false when it could not be prepared.
bool searchList(int members)
{
    QTemporaryDir dir;
    MemberStore::PrepareWorkingFolder(dir.path());
    const QString table = QDir(dir.path()).filePath(QStringLiteral("Uye.db"));
    generateMembers(table, members);
    changeMembers(table, QStringLiteral("UPDATE Uye SET AdiSoyadi = ? WHERE KayitNo = ?"), {kLastName, members});
    const QString list = QDir(dir.path()).filePath(QStringLiteral("liste.qpf"));
    writeBenchMemberList(list);

    TMemberSession session(dir.path());
    const QString error = session.Prepare(list);
    if (!error.isEmpty()) {
        std::printf("preparation failed: %s\n", qPrintable(error));
        return false;
    }
    TqpPreviewForm form;
    form.Connect(session.qpReport1);
    form.InitButtons();
    form.resize(1024, 768);
    form.show();
    form.RedrawAll(true);

    std::printf("target: the last of %d members found on the last of the list's pages in at most 1000 ms\n", members);
    TScriptedUi ui;
    const TqpSearchState &search = form.Search();
    for (const bool caseSensitive : {false, true}) {
        // The operator types the name into the find dialog and confirms it.
        ui.modalActions << [caseSensitive](QDialog *d) {
            auto *f = static_cast<TqpPreviewSearchForm *>(d);
            f->Edit1->setText(kLastName);
            f->CB1->setChecked(caseSensitive);
            f->accept();
        };
        QElapsedTimer t;
        const double cpuBefore = cpuMs();
        t.start();
        form.FindBtnClick();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        const double cpu = cpuMs() - cpuBefore;
        std::printf("search %s: %s on page %d of %d in %.0f ms (%.0f ms of processor time, %.0f pages/s)\n",
                    caseSensitive ? "with case" : "ignoring case", search.FoundFlag ? "found" : "NOT FOUND",
                    form.CurrentPage(), form.PageCount(), ms, cpu, form.PageCount() / (ms / 1000.0));
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    const EngineScope engine(argc, argv);
    qpInstallProgressForm();
    for (const int members : {10000, 100000})
        if (!searchList(members))
            return 1;
    qpFreeProgressForm();
    return 0;
}
