// Printing prepared pages: the page list, the print run as a printer
// receives it (jobs, titles, copies, pages), the print dialog and the
// progress window driven through the modal seam, the report's switch to
// another printer, and a round trip through a private CUPS server into a PDF,
// with the printer's trays as paper sources and its driver's options chosen
// in "Özellikler".

#include "cups_fixture.h"
#include "fake_printers.h"
#include "page_list.h"
#include "passw_form.h"
#include "print_form.h"
#include "printer_properties_form.h"
#include "report/printer/printer.h"
#include "progress_form.h"
#include "report/core/exceptions.h"
#include "report/core/rounding.h"
#include "report/engine/prepared_pages.h"
#include "report/model/memo_view.h"
#include "report/model/model_globals.h"
#include "report/model/report.h"
#include "scripted_ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

using Pages = QList<int>;
Q_DECLARE_METATYPE(TqpPrintPages)

namespace {

// Appends a prepared page with one text object per entry of `texts`,
// written into the page's stream the way page formation writes objects.
void addPreparedPage(TqpReport &report, const QStringList &texts, TPrinterOrientation orientation = poPortrait,
                     bool useMargins = true, int left = 40, int bin = -1)
{
    // Page formation adds pages while the report is the one being built.
    CurReport = &report;
    // Page formation reads both globals, so each must point at this report before a page is added;
    // cleanup() sets them back to null after every test.
    MasterReport = &report;
    // Paper code 9 is the A4 entry of the paper list, and a bin of -1 leaves the tray to the
    // printer's default.
    TqpPage page(9, 0, 0, bin, orientation);
    page.UseMargins = useMargins;
    page.Margins = {20, 20, 20, 20};
    // GetEMFPages() gives the report's prepared page list, which is where both printing and the
    // tests read pages from.
    TqpEMFPages &pages = report.GetEMFPages();
    // The page's settings go in first, so that the objects written below land in this page's
    // stream.
    pages.Add(&page);
    int top = 40;
    for (const QString &text : texts) {
        TqpMemoView memo;
        // Every object is 400 units wide and 30 tall, starting at x `left`, so a test can move a
        // page's text sideways and measure where it lands on paper.
        memo.SetBounds(left, top, 400, 30);
        memo.Memo = QStringList{text};
        memo.ExpandedMemo = memo.Memo;
        // The objects are saved in the same prepared-page form that page formation uses, so the
        // print run reads them as it would read a real report.
        memo.SaveMode = smQPP;
        // Objects go into the stream of the page added last, so texts always join the newest page.
        memo.WriteEntry(pages.CurrentStream());
        // A 30-unit object plus a 10-unit gap: with two texts the tops are 40 and 80.
        top += 40;
    }
}

// A report of `count` pages, page n saying "Sayfa n".
void fillReport(TqpReport &report, int count)
{
    // Page numbers start at 1 to match the page numbers that TqpPageList parses, so "2-3" picks
    // the pages that read "Sayfa 2" and "Sayfa 3".
    for (int n = 1; n <= count; ++n)
        addPreparedPage(report, {QStringLiteral("Sayfa %1").arg(n)});
}

// The page numbers each job received, read back from the texts drawn.
QList<Pages> printedPages(const FakePrinters &printer)
{
    // The pattern is anchored at both ends, so only a text that is exactly "Sayfa n" counts. Other
    // texts, such as the CUPS tests' names, add nothing to the result.
    static const QRegularExpression pageText(QStringLiteral("^Sayfa (\\d+)$"));
    QList<Pages> jobs;
    // Each fake job becomes one list, so a run split into jobs shows up as several lists. For
    // example, portrait then landscape gives {{1}, {2}}.
    for (const FakePrinters::Job &job : printer.jobs) {
        Pages pages;
        // Sheets are read in the order the printer got them, so collated copies show up as repeats
        // such as {1, 2, 3, 1, 2, 3}.
        for (int i = 0; i < job.pages.size(); ++i)
            for (const QString &text : job.texts(i))
                if (const auto m = pageText.match(text); m.hasMatch())
                    pages << m.captured(1).toInt();
        // A job that drew no page text still adds an empty list, so the job count stays visible in
        // the comparison.
        jobs << pages;
    }
    return jobs;
}

} // namespace

class TestPrinting : public QObject {
    Q_OBJECT
    CupsFixture m_cups;
    // Set once in initTestCase; every CUPS test skips when it is false and gives the reason the
    // fixture reports.
    bool m_cupsRunning = false;
    // Owned here; the printer layer only gets a raw pointer to it. init() replaces it only after
    // cleanup() has already shut the printer layer down, so the layer never holds a pointer to a
    // freed object.
    std::unique_ptr<FakePrinters> m_printer;

private slots:
    void initTestCase()
    {
        // First of all: libcups keeps the server it finds first.
        m_cupsRunning = m_cups.start();
        // The report model's globals are set up once, before any report is built.
        qpInitModelGlobals();
    }
    void init()
    {
        // Each test starts from a new scripted printer: the same two printers, no jobs, and no
        // failure flags from a test that ran earlier.
        m_printer = std::make_unique<FakePrinters>();
        // On this fake the startup selects "Depo" at index 1, with "Ofis" at 0 and the virtual
        // printer last. The later tests rely on this.
        qpPrinterStartup(m_printer.get());
    }
    void cleanup()
    {
        // The reports of a test are gone; nothing may point at them.
        CurReport = nullptr;
        MasterReport = nullptr;
        // Frees the progress window that some tests install, so a later test does not find it
        // still installed.
        qpFreeProgressForm();
        // Puts back the default report UI hooks, undoing qpInstallReportUi() from changePrinter.
        qpReportUi = TqpReportUi();
        // Shutting down here releases the pointer to m_printer before the next init() destroys it.
        qpPrinterShutdown();
    }

    void pageList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("all");
        QTest::addColumn<Pages>("pages");
        // An empty list means "all pages": All is set and Pages stays empty. The test checks that
        // Contains() still answers true for every page.
        QTest::newRow("empty") << "" << 20 << true << Pages{};
        QTest::newRow("blanks only") << "   " << 20 << true << Pages{};
        // Single numbers and ranges can be mixed; "5-12" expands to every page from 5 through 12
        // inclusive.
        QTest::newRow("numbers and a range") << "1,3,5-12" << 20 << false << Pages{1, 3, 5, 6, 7, 8, 9, 10, 11, 12};
        // A range with no end runs to the last page of the report: "5-" on 20 pages gives 5 to 20.
        QTest::newRow("open range") << "5-" << 20 << false
                                    << Pages{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
        // A range whose start is past its end chooses nothing, and it is not an error either.
        QTest::newRow("reversed range") << "12-5" << 20 << false << Pages{};
        QTest::newRow("blanks around parts") << " 2 , 4 " << 20 << false << Pages{2, 4};
        // The result is sorted and has no repeats, whatever order the text lists pages in: "3,1,3"
        // gives {1, 3}.
        QTest::newRow("order and repeats") << "3,1,3" << 5 << false << Pages{1, 3};
        // Numbers outside 1..count are dropped, not refused: 0 and 21 go, and 19-2000000000 is cut
        // down to 19 and 20.
        QTest::newRow("beyond the report") << "0,21,19-2000000000" << 20 << false << Pages{19, 20};
        // An open range that starts past the last page chooses nothing.
        QTest::newRow("open range past the end") << "5-" << 3 << false << Pages{};
    }
    void pageList()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(bool, all);
        QFETCH(Pages, pages);
        const TqpPageList list = TqpPageList::Parse(text, count);
        QCOMPARE(list.All, all);
        QCOMPARE(list.Pages, pages);
        // Contains() must agree with All and Pages for every page of the report.
        for (int n = 1; n <= count; ++n)
            QCOMPARE(list.Contains(n), all || pages.contains(n));
    }

    void pageListErrors_data()
    {
        QTest::addColumn<QString>("text");
        // Each of these rows must throw EConvertError: an empty part between commas, a dash with
        // no start, letters, or a number too large for an int.
        QTest::newRow("empty part") << "1,,3";
        QTest::newRow("leading dash") << "-3";
        QTest::newRow("letters") << "1,a";
        QTest::newRow("range to letters") << "2-x";
        // Eleven digits exceeds the int range, so this is a parse error rather than a page past
        // the end.
        QTest::newRow("too large") << "99999999999";
    }
    void pageListErrors()
    {
        QFETCH(QString, text);
        // The error is thrown by Parse itself; it does not come back as an empty list.
        QVERIFY_THROWS_EXCEPTION(EConvertError, TqpPageList::Parse(text, 20));
    }

    void printRun_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("pageNumbers");
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("collate");
        QTest::addColumn<TqpPrintPages>("printPages");
        QTest::addColumn<QList<Pages>>("jobs");
        QTest::addColumn<int>("printerCopies");
        // Collated copies are sent as repeated pages in one job, and the printer is asked for one
        // copy.
        QTest::newRow("collated copies") << 3 << "" << 2 << true << qpAll << QList<Pages>{{1, 2, 3, 1, 2, 3}} << 1;
        // Uncollated copies send each page once and leave the copy count to the printer: printer
        // copies 2.
        QTest::newRow("uncollated copies") << 3 << "" << 2 << false << qpAll << QList<Pages>{{1, 2, 3}} << 2;
        // The even filter works on the chosen list: "1-5" of 6 pages gives 1 to 5, and of those
        // only 2 and 4.
        QTest::newRow("even of a range") << 6 << "1-5" << 1 << true << qpEven << QList<Pages>{{2, 4}} << 1;
        QTest::newRow("odd pages") << 5 << "" << 1 << true << qpOdd << QList<Pages>{{1, 3, 5}} << 1;
        // Pages go out in report order, not in the order typed: "3,1" prints 1 and then 3.
        QTest::newRow("prepared order") << 5 << "3,1" << 1 << true << qpAll << QList<Pages>{{1, 3}} << 1;
        // A copy count of 0 is treated as 1.
        QTest::newRow("no copies count as one") << 2 << "" << 0 << false << qpAll << QList<Pages>{{1, 2}} << 1;
        // An empty choice starts no job at all. The last column is never checked here, because the
        // job loop below runs zero times.
        QTest::newRow("nothing chosen") << 20 << "12-5" << 1 << true << qpAll << QList<Pages>{} << 0;
    }
    void printRun()
    {
        QFETCH(int, count);
        QFETCH(QString, pageNumbers);
        QFETCH(int, copies);
        QFETCH(bool, collate);
        QFETCH(TqpPrintPages, printPages);
        QFETCH(QList<Pages>, jobs);
        QFETCH(int, printerCopies);
        TqpReport report;
        fillReport(report, count);
        // PrintPreparedReport returns true after a completed run; the jobs are then read back from
        // the fake printer.
        QVERIFY(report.PrintPreparedReport(pageNumbers, copies, collate, printPages));
        QCOMPARE(printedPages(*m_printer), jobs);
        for (const FakePrinters::Job &job : m_printer->jobs) {
            QCOMPARE(job.copies, printerCopies);
            QVERIFY(job.ended);
            QVERIFY(!job.aborted);
            // The jobs go to the printer selected at startup, "Depo".
            QCOMPARE(job.printer, QStringLiteral("Depo"));
            // Every sheet carries exactly one page.
            for (int i = 0; i < job.pages.size(); ++i)
                QCOMPARE(job.texts(i).size(), 1);
        }
    }

    void jobTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("jobName");
        // A report with no title sends its job as "İsimsiz".
        QTest::newRow("untitled") << "" << "İsimsiz";
        QTest::newRow("titled") << "Üye Formu" << "Üye Formu";
    }
    void jobTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, jobName);
        TqpReport report;
        report.Title = title;
        fillReport(report, 2);
        int jobsBeforeEvent = -1;
        // The handler records how many jobs existed when OnPrintReport fired.
        report.OnPrintReport = [&] { jobsBeforeEvent = int(m_printer->jobs.size()); };
        QVERIFY(report.PrintPreparedReport(QString(), 1, true, qpAll));
        // Zero means OnPrintReport fires before the print job is opened.
        QCOMPARE(jobsBeforeEvent, 0);
        QCOMPARE(m_printer->jobs.size(), 1);
        QCOMPARE(m_printer->jobs.first().title, jobName);
    }

    void paperChangeStartsNewJob_data()
    {
        QTest::addColumn<QList<int>>("orientations");
        QTest::addColumn<QList<Pages>>("jobs");
        // Every change of orientation closes the job and opens a new one, so alternating pages
        // give one job per page.
        QTest::newRow("alternating") << QList<int>{poPortrait, poLandscape, poPortrait, poLandscape}
                                     << QList<Pages>{{1}, {2}, {3}, {4}};
        // Pages of the same orientation in a row share one job, giving two jobs of two pages each.
        QTest::newRow("two runs") << QList<int>{poPortrait, poPortrait, poLandscape, poLandscape}
                                  << QList<Pages>{{1, 2}, {3, 4}};
        // The first job takes the first page's orientation, even when that is landscape.
        QTest::newRow("landscape first") << QList<int>{poLandscape, poPortrait} << QList<Pages>{{1}, {2}};
    }
    void paperChangeStartsNewJob()
    {
        QFETCH(QList<int>, orientations);
        QFETCH(QList<Pages>, jobs);
        TqpReport report;
        report.Title = QStringLiteral("Üye Formu");
        for (int i = 0; i < orientations.size(); ++i)
            addPreparedPage(report, {QStringLiteral("Sayfa %1").arg(i + 1)}, TPrinterOrientation(orientations.at(i)));
        QVERIFY(report.PrintPreparedReport(QString(), 1, true, qpAll));
        QCOMPARE(printedPages(*m_printer), jobs);
        for (const FakePrinters::Job &job : m_printer->jobs) {
            // Every split-off job keeps the report's title.
            QCOMPARE(job.title, QStringLiteral("Üye Formu"));
            QVERIFY(job.ended);
        }
        // Each job on the paper of its pages (2 = landscape in the settings block).
        for (int j = 0; j < jobs.size(); ++j) {
            // Pages are numbered from 1, so the first page of job j is looked up at index page - 1
            // in `orientations`.
            const bool landscape = orientations.at(jobs.at(j).first() - 1) == poLandscape;
            QCOMPARE(m_printer->jobs.at(j).paper.orientation, landscape ? 2 : 1);
        }
    }

    void uncollatedCopiesSurvivePaperChange()
    {
        TqpReport report;
        addPreparedPage(report, {QStringLiteral("Sayfa 1")}, poPortrait);
        addPreparedPage(report, {QStringLiteral("Sayfa 2")}, poLandscape);
        // Three uncollated copies, on two pages of different orientation.
        QVERIFY(report.PrintPreparedReport(QString(), 3, false, qpAll));
        QCOMPARE(printedPages(*m_printer), (QList<Pages>{{1}, {2}}));
        // The paper change splits the run into two jobs. Each new job asks the printer for the 3
        // copies again, instead of printing 3 copies only once.
        QCOMPARE(m_printer->jobs.at(0).copies, 3);
        QCOMPARE(m_printer->jobs.at(1).copies, 3);
    }

    void pagePlacement_data()
    {
        // The fake printer: 600 dpi, A4 of 4961 x 7016 pixels, the printable
        // area 100 pixels in from the left (758 x 1071 units, printable 727 wide).
        QTest::addColumn<bool>("useMargins");
        // On a margined page report x 0 is the sheet's left edge. That edge is 100 pixels left of
        // the printable area, so it lands at -100 on the canvas.
        QTest::addColumn<int>("sheetLeft"); // where report x = 0 lands, in canvas pixels
        // On a margined page the full 4961-pixel sheet spans 758 units, about 6.545 pixels per
        // unit. Inside the margins, 4761 - 262 = 4499 pixels span 758 units, about 5.935.
        QTest::addColumn<double>("scale");  // canvas pixels per report unit
        QTest::newRow("margins in use: the whole sheet") << true << -100 << 4961.0 / 758;
        // Margins of 20 units: nearest(20 * 4761 / 727) = 131 on each side.
        QTest::newRow("stretched inside the margins") << false << 131 << (4761.0 - 2 * 131) / 758;
    }
    void pagePlacement()
    {
        QFETCH(bool, useMargins);
        QFETCH(int, sheetLeft);
        QFETCH(double, scale);
        TqpReport report;
        // UseMargins is passed through to the page as given. The first page's object starts at x 0
        // and the second at x 300, so the gap between them gives the scale.
        addPreparedPage(report, {QStringLiteral("Sayfa 1")}, poPortrait, useMargins, 0);
        addPreparedPage(report, {QStringLiteral("Sayfa 2")}, poPortrait, useMargins, 300);
        QVERIFY(report.PrintPreparedReport(QString(), 1, true, qpAll));
        const FakePrinters::Job &job = m_printer->jobs.first();
        // The x of each page's first drawn text, in canvas pixels.
        const int x1 = job.pages.at(0).first().pos.x(), x2 = job.pages.at(1).first().pos.x();
        // The text sits a few units inside its object.
        QVERIFY2(x1 >= sheetLeft && x1 < sheetLeft + 10 * scale, qPrintable(QString::number(x1)));
        // 300 units at 6.545 pixels per unit is about 1963.6 pixels. Rounding may move each
        // position by a pixel, so a difference of 2 is allowed.
        QVERIFY2(std::abs(x2 - x1 - 300 * scale) <= 2, qPrintable(QString::number(x2 - x1)));
    }

    void emptyPreparedReport()
    {
        TScriptedUi ui;
        TqpReport report;
        // Creates the prepared page list but adds no pages, so the report has nothing to print.
        report.GetEMFPages();
        // Both print calls return false on an empty report, and neither shows anything.
        QVERIFY(!report.DoPrintReport(QString(), 1, true, qpAll));
        QVERIFY(!report.PrintPreparedReport(QString(), 1, true, qpAll));
        // Only the dialog entry point tells the user: one message box, and no print dialog opened.
        report.PrintPreparedReportDlg();
        QVERIFY(ui.modalShown.isEmpty());
        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(ui.boxes.first().text, QStringLiteral("Raporda yazdırılacak sayfa yok."));
        QVERIFY(m_printer->jobs.isEmpty());
    }

    void badPageListPrintsNothing()
    {
        TScriptedUi ui;
        // With the progress window installed, PrintPreparedReport shows it modally while the pages
        // go out.
        qpInstallProgressForm();
        TqpReport report;
        fillReport(report, 3);
        // Called directly, DoPrintReport passes the parse error straight through.
        QVERIFY_THROWS_EXCEPTION(EConvertError, report.DoPrintReport(QStringLiteral("1,,3"), 1, true, qpAll));
        // Inside the progress window the error closes it and reaches the caller.
        QVERIFY_THROWS_EXCEPTION(EConvertError, report.PrintPreparedReport(QStringLiteral("-2"), 1, true, qpAll));
        // The window was shown once, then closed by the error before any job began.
        QCOMPARE(ui.modalShown.size(), 1);
        QVERIFY(!qpProgressForm->isVisible());
        QVERIFY(m_printer->jobs.isEmpty());
    }

    void refusedJob()
    {
        // The fake refuses to begin a job, so DoPrintReport has to turn that into an EqpError that
        // names the printer.
        m_printer->refuseJobs = true;
        TqpReport report;
        fillReport(report, 2);
        try {
            report.DoPrintReport(QString(), 1, true, qpAll);
            // Reached only when DoPrintReport returns normally.
            QFAIL("a refused job must be reported");
        } catch (const EqpError &e) {
            QCOMPARE(e.message(), QStringLiteral("\"Depo\" yazıcısı yazdırma işini başlatmadı."));
        }
    }

    void printDialog()
    {
        TScriptedUi ui;
        TqpReport report;
        fillReport(report, 5);
        bool currentPageOffered = true;
        int printerWhileOpen = -1;
        // Each entry in modalActions runs against the next modal dialog opened, in order. The test
        // code runs while the dialog is open, and the last click closes it.
        ui.modalActions << [&](QDialog *dialog) {
            auto *form = qobject_cast<TqpPrintForm *>(dialog);
            QVERIFY(form);
            QCOMPARE(form->windowTitle(), QStringLiteral("Yaz"));
            QCOMPARE(form->CB1->count(), 2); // the virtual printer is not offered
            // The dialog opens on the current printer, "Depo", with CB2 on its first choice and
            // RB1 checked.
            QCOMPARE(form->CB1->currentIndex(), 1);
            QCOMPARE(form->CB2->currentIndex(), 0);
            QVERIFY(form->RB1->isChecked());
            // The current-page choice is recorded, and must be disabled, when printing without a
            // preview.
            currentPageOffered = form->RB2->isEnabled();
            form->CB1->setCurrentIndex(0);
            // setCurrentIndex alone does not emit activated(), so it is emitted here to make the
            // dialog switch printers as a user's choice would.
            emit form->CB1->activated(0);
            // Read while the dialog is still open: activating a printer in CB1 switches Prn at
            // once, not only on OK.
            printerWhileOpen = Prn->PrinterIndex;
            QTest::mouseClick(form->E2, Qt::LeftButton); // entering the list selects it
            QVERIFY(form->RB3->isChecked());
            form->E2->setText(QStringLiteral("2-4"));
            // Two steps up and one down from 1 leave 2 copies.
            QTest::mouseClick(form->qpSpeedButton1, Qt::LeftButton);
            QTest::mouseClick(form->qpSpeedButton1, Qt::LeftButton);
            QTest::mouseClick(form->qpSpeedButton2, Qt::LeftButton);
            QCOMPARE(form->E1->text(), QStringLiteral("2"));
            // A click on the label toggles the collate box, turning off the collation that was on
            // when the dialog opened.
            QTest::mouseClick(form->Label3, Qt::LeftButton);
            QVERIFY(!form->CollateCB->isChecked());
            // OK prints pages 2-4 on "Ofis" as one uncollated job with the printer asked for 2
            // copies.
            QTest::mouseClick(form->Button1, Qt::LeftButton);
        };
        report.PrintPreparedReportDlg();
        QCOMPARE(ui.modalShown.size(), 1);
        QVERIFY(!currentPageOffered);
        QCOMPARE(printerWhileOpen, 0);
        // After OK the printer chosen in the dialog stays selected.
        QCOMPARE(Prn->PrinterIndex, 0);
        QCOMPARE(printedPages(*m_printer), (QList<Pages>{{2, 3, 4}}));
        QCOMPARE(m_printer->jobs.first().printer, QStringLiteral("Ofis"));
        QCOMPARE(m_printer->jobs.first().copies, 2);
    }

    void printDialogDefaults_data()
    {
        QTest::addColumn<bool>("showDialog");
        QTest::addColumn<int>("printPages"); // chosen in CB2 when the dialog is shown
        QTest::addColumn<QList<Pages>>("jobs");
        // Without the dialog the report's defaults apply directly: 2 collated copies of all 3
        // pages.
        QTest::newRow("without the dialog") << false << 0 << QList<Pages>{{1, 2, 3, 1, 2, 3}};
        // With the dialog, CB2 index 2 picks even pages. Two collated copies of page 2 give {2,
        // 2}.
        QTest::newRow("even pages from the dialog") << true << 2 << QList<Pages>{{2, 2}};
    }
    void printDialogDefaults()
    {
        QFETCH(bool, showDialog);
        QFETCH(int, printPages);
        QFETCH(QList<Pages>, jobs);
        TScriptedUi ui;
        TqpReport report;
        report.ShowPrintDialog = showDialog;
        report.DefaultCopies = 2;
        report.DefaultCollate = true;
        fillReport(report, 3);
        ui.modalActions << [&](QDialog *dialog) {
            auto *form = static_cast<TqpPrintForm *>(dialog);
            // The dialog opens filled from DefaultCopies and DefaultCollate.
            QCOMPARE(form->E1->text(), QStringLiteral("2"));
            QVERIFY(form->CollateCB->isChecked());
            form->CB2->setCurrentIndex(printPages);
            form->Button1->click();
        };
        report.PrintPreparedReportDlg();
        // ShowPrintDialog alone decides whether the dialog opens.
        QCOMPARE(ui.modalShown.size(), showDialog ? 1 : 0);
        QCOMPARE(printedPages(*m_printer), jobs);
    }

    void printDialogCancelRestoresPrinter()
    {
        TScriptedUi ui;
        TqpReport report;
        fillReport(report, 2);
        ui.modalActions << [](QDialog *dialog) {
            auto *form = static_cast<TqpPrintForm *>(dialog);
            // Switches Prn to "Ofis" while the dialog is open, then leaves with Escape.
            form->CB1->setCurrentIndex(0);
            emit form->CB1->activated(0);
            QCOMPARE(Prn->PrinterIndex, 0);
            QTest::keyClick(form, Qt::Key_Escape);
        };
        report.PrintPreparedReportDlg();
        // Cancelling puts back the printer that was current before the dialog, in Prn and in the
        // fake printer both, and prints nothing.
        QCOMPARE(Prn->PrinterIndex, 1);
        QCOMPARE(m_printer->current, 1);
        QVERIFY(m_printer->jobs.isEmpty());
    }

    void copiesDownStopsAtOne()
    {
        TqpPrintForm form;
        form.E1->setText(QStringLiteral("1"));
        // The down button never goes below 1; the up button still counts from there.
        form.qpSpeedButton2->click();
        QCOMPARE(form.E1->text(), QStringLiteral("1"));
        form.qpSpeedButton1->click();
        QCOMPARE(form.E1->text(), QStringLiteral("2"));
    }

    // The page range hint shows every line it wraps into, whatever the
    // desktop's font, inside its box and above the row of buttons.
    void rangeHintIsWhole()
    {
        TqpPrintForm form;
        // Label2 shows the example page list "1,3,5-12".
        QVERIFY(form.Label2->text().contains(QLatin1String("1,3,5-12")));
        // heightForWidth gives the height the wrapped text needs at the label's width. A shorter
        // label would cut off lines.
        QVERIFY2(form.Label2->height() >= form.Label2->heightForWidth(form.Label2->width()),
                 qPrintable(QStringLiteral("%1 < %2").arg(form.Label2->height()).arg(form.Label2->heightForWidth(form.Label2->width()))));
        QVERIFY(form.GroupBox2->contentsRect().contains(form.Label2->geometry()));
        // Neither group box may reach the copies-mode combo or the OK button, and both of those
        // must lie inside the form.
        for (const QWidget *below : {static_cast<QWidget *>(form.CB2), static_cast<QWidget *>(form.Button1)}) {
            QVERIFY(form.GroupBox2->geometry().bottom() < below->geometry().top());
            QVERIFY(form.GroupBox3->geometry().bottom() < below->geometry().top());
            QVERIFY(form.rect().contains(below->geometry()));
        }
    }

    // A typo in the copies must not send thousands of sheets.
    void copiesCappedAt999()
    {
        TqpPrintForm form;
        form.E1->clear();
        // The field takes at most three digits, so the fourth keystroke is refused and "5000"
        // typed shows as "500".
        QTest::keyClicks(form.E1, QStringLiteral("5000"));
        QCOMPARE(form.E1->text(), QStringLiteral("500"));
        form.E1->setText(QStringLiteral("999"));
        // Up from 999 stays at 999.
        form.qpSpeedButton1->click();
        QCOMPARE(form.E1->text(), QStringLiteral("999"));

        // A report asking for more gets the most the dialog allows.
        TScriptedUi ui;
        TqpReport report;
        report.ShowPrintDialog = false;
        report.ShowProgress = false;
        // A default above the limit is lowered to 999 even though the dialog is never shown.
        report.DefaultCopies = 5000;
        report.DefaultCollate = false;
        fillReport(report, 1);
        report.PrintPreparedReportDlg();
        QCOMPARE(m_printer->jobs.size(), 1);
        // The run is uncollated, so the whole count goes to the printer as the job's copies.
        QCOMPARE(m_printer->jobs.first().copies, 999);
    }

    void collatePicture()
    {
        TqpPrintForm form;
        // Any pixel that differs from the button face colour counts as drawn.
        const QColor face = form.palette().color(QPalette::Button);
        const auto blankRows = [&](const QImage &image, int rows) {
            for (int y = 0; y < rows; ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixelColor(x, y) != face)
                        return false;
            return true;
        };
        const auto blankColumns = [&](const QImage &image, int columns) {
            for (int x = 0; x < columns; ++x)
                for (int y = 0; y < image.height(); ++y)
                    if (image.pixelColor(x, y) != face)
                        return false;
            return true;
        };
        form.CollateCB->setChecked(true);
        const QImage collated = form.PB1->grab().toImage();
        // PB1 is 92 by 53 pixels.
        QCOMPARE(collated.size(), QSize(92, 53));
        // In the collated picture the first 8 columns are empty but the top rows are drawn on. The
        // uncollated picture below is the other way round.
        QVERIFY(blankColumns(collated, 8)); // the collated sheets start at x 8
        QVERIFY(!blankRows(collated, 8));
        // A double click on the label toggles the box too, here from checked to unchecked.
        QTest::mouseDClick(form.Label3, Qt::LeftButton); // a double click toggles as well
        QVERIFY(!form.CollateCB->isChecked());
        const QImage uncollated = form.PB1->grab().toImage();
        QVERIFY(blankRows(uncollated, 8)); // the uncollated ones start at y 8
        QVERIFY(!blankColumns(uncollated, 8));
    }

    void progressWindow_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("caption");
        // The window caption is "Rapor hazırlanıyor", with " - " and the title added when the
        // report has one.
        QTest::newRow("untitled") << "" << "Rapor hazırlanıyor";
        QTest::newRow("titled") << "Üye Formu" << "Rapor hazırlanıyor - Üye Formu";
    }
    void progressWindow()
    {
        QFETCH(QString, title);
        QFETCH(QString, caption);
        TScriptedUi ui;
        qpInstallProgressForm();
        TqpReport report;
        report.Title = title;
        fillReport(report, 3);
        QStringList labels;
        // Captures the progress label as it is when the run starts, before any page has gone out.
        report.OnPrintReport = [&] { labels << qpProgressForm->Label1->text(); };
        m_printer->onBeginJob = [&] {
            QVERIFY(qpProgressForm->isVisible());
            QCOMPARE(qpProgressForm->windowTitle(), caption);
            QCOMPARE(qpProgressForm->Button1->text(), QStringLiteral("Vazgeç"));
        };
        // Installs a hover handler so the test can later check that it is still set after
        // printing.
        report.OnMouseOverObject = [](TqpView *, int &) {};
        QVERIFY(report.PrintPreparedReport(QString(), 1, true, qpAll));
        labels << qpProgressForm->Label1->text();
        // The count is empty at the start and shows 3 after the last page, the count padded after
        // the colon.
        QCOMPARE(labels, (QStringList{"Yazılan sayfa :", "Yazılan sayfa :  3"}));
        QCOMPARE(ui.modalShown.size(), 1);
        QVERIFY(!qpProgressForm->isVisible());
        // A completed run leaves the window with result 1, QDialog::Accepted.
        QCOMPARE(qpProgressForm->result(), 1);
        QCOMPARE(printedPages(*m_printer), (QList<Pages>{{1, 2, 3}}));
        // The hover handler is still installed after printing.
        QVERIFY(report.OnMouseOverObject);
    }

    void progressWindowCancel_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("button") << false;
        QTest::newRow("escape key") << true;
    }
    void progressWindowCancel()
    {
        QFETCH(bool, escape);
        TScriptedUi ui;
        qpInstallProgressForm();
        TqpReport report;
        fillReport(report, 3);
        // The operator cancels while the first page is going out.
        m_printer->onBeginJob = [&] {
            // Escape and the Vazgeç button must cancel in the same way.
            if (escape)
                QTest::keyClick(qpProgressForm, Qt::Key_Escape);
            else
                QTest::mouseClick(qpProgressForm->Button1, Qt::LeftButton);
        };
        // A cancelled run returns false and sets Terminated.
        QVERIFY(!report.PrintPreparedReport(QString(), 2, true, qpAll));
        QVERIFY(report.Terminated);
        QCOMPARE(qpProgressForm->result(), 2);
        QVERIFY(!qpProgressForm->isVisible());
        // Only page 1 reached the printer. The job was aborted, not ended, so the second copy and
        // the other pages never went out.
        QCOMPARE(printedPages(*m_printer), (QList<Pages>{{1}}));
        QVERIFY(m_printer->jobs.first().aborted);
        QVERIFY(!m_printer->jobs.first().ended);
    }

    void withoutProgressWindow()
    {
        // An OnProgress handler, or ShowProgress off, prints without the window.
        TScriptedUi ui;
        qpInstallProgressForm();
        TqpReport report;
        fillReport(report, 3);
        QList<int> progress;
        bool hoverDetached = true;
        report.OnMouseOverObject = [](TqpView *, int &) {};
        // With OnProgress set, each printed page's number is passed to the handler and no window
        // opens.
        report.OnProgress = [&](int n) {
            progress << n;
            // Stays true only if the hover handler was null at every progress call, that is,
            // detached for the whole run.
            hoverDetached = hoverDetached && !report.OnMouseOverObject;
        };
        QVERIFY(report.PrintPreparedReport(QStringLiteral("2-3"), 1, true, qpAll));
        // The handler gets report page numbers, here 2 and 3 from "2-3", not a running count.
        QCOMPARE(progress, (QList<int>{2, 3}));
        QVERIFY(hoverDetached);
        // After the run the hover handler is back in place.
        QVERIFY(report.OnMouseOverObject);
        report.OnProgress = nullptr;
        report.ShowProgress = false;
        QVERIFY(report.PrintPreparedReport(QString(), 1, true, qpAll));
        QVERIFY(ui.modalShown.isEmpty());
        // Two runs, two jobs: the OnProgress run with pages 2-3, then the ShowProgress-off run
        // with all pages, neither showing a window.
        QCOMPARE(printedPages(*m_printer), (QList<Pages>{{2, 3}, {1, 2, 3}}));
    }

    void changePrinter()
    {
        TScriptedUi ui;
        // With the report UI installed, a refused printer change shows a message box that
        // TScriptedUi records.
        qpInstallReportUi();
        TqpReport report;
        TqpPage *page = report.Pages.Add();
        report.PrinterName = QStringLiteral("Depo");

        // ChangePrinter takes the old index and the new one; on success it updates Prn, the fake's
        // current printer, and the report's PrinterName.
        QVERIFY(report.ChangePrinter(1, 0));
        QCOMPARE(Prn->PrinterIndex, 0);
        QCOMPARE(m_printer->current, 0);
        QCOMPARE(report.PrinterName, QStringLiteral("Ofis"));
        // The report's pages are fitted again to the new printer, so their device sheet width is
        // the fake's 4961 pixels.
        QCOMPARE(page->PrnInfo.DevSheetWidth, 4961); // re-fitted on the new printer

        // Switching to the virtual printer, index 2, is allowed, and the report then names it.
        QVERIFY(report.ChangePrinter(0, 2));
        QCOMPARE(report.PrinterName, QStringLiteral("Hayali yazıcı"));
        QVERIFY(Prn->IsVirtual());

        // A printer that cannot be read is refused and the old one stays.
        m_printer->unreadable = {1};
        QVERIFY(ui.boxes.isEmpty());
        // Refused: ChangePrinter returns false, shows one critical "Hata" box, and leaves both the
        // printer and the report's name as they were.
        QVERIFY(!report.ChangePrinter(2, 1));
        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(ui.boxes.first().text, QStringLiteral("Seçilen yazıcı geçersiz"));
        QCOMPARE(ui.boxes.first().title, QStringLiteral("Hata"));
        QCOMPARE(ui.boxes.first().icon, QMessageBox::Critical);
        QCOMPARE(Prn->PrinterIndex, 2);
        QCOMPARE(report.PrinterName, QStringLiteral("Hayali yazıcı"));
    }

    void cupsRoundTrip()
    {
        // The test needs the private server that initTestCase started.
        if (!m_cupsRunning)
            QSKIP(qPrintable(QStringLiteral("no private CUPS server: ") + m_cups.whyNot()));
        qpPrinterShutdown();
        // The startup used here takes no fake, so it reads the system's printers.
        qpPrinterStartup(); // the system's printers: the private server's PDF queue
        QVERIFY2(Prn->PrinterNames.contains(m_cups.queue()), qPrintable(Prn->PrinterNames.join(", ")));
        // Selects the queue by its position in PrinterNames.
        Prn->SetPrinterIndex(int(Prn->PrinterNames.indexOf(m_cups.queue())));
        QVERIFY(!Prn->IsVirtual());

        TqpReport report;
        report.Title = QStringLiteral("Üye Formu");
        addPreparedPage(report, {QStringLiteral("Zelvan üye listesi"), QStringLiteral("Ahmet Yılmaz")});
        addPreparedPage(report, {QStringLiteral("İkinci sayfa"), QStringLiteral("Şule Güneş")});
        // A landscape third page, so the run must split into two jobs.
        addPreparedPage(report, {QStringLiteral("Enine sayfa")}, poLandscape);
        QVERIFY(report.PrintPreparedReport(QString(), 1, true, qpAll));

        // The landscape page went out as a job of its own.
        const QStringList pdfs = m_cups.finishedPdfs(120);
        // Two finished PDFs: one with the two portrait pages, one with the landscape page.
        QCOMPARE(pdfs.size(), 2);
        const QStringList sent = m_cups.spooledDocuments();
        QCOMPARE(sent.size(), 2);
        // What the print system received holds every text as drawn, a form
        // feed ending each page.
        const QString portrait = CupsFixture::pdfText(sent.at(0)), landscape = CupsFixture::pdfText(sent.at(1));
        // Each printed page ends in a form feed, so the counts give the pages per job: 2 and 1.
        QCOMPARE(portrait.count(QLatin1Char('\f')), 2);
        QCOMPARE(landscape.count(QLatin1Char('\f')), 1);
        for (const char *expected : {"Zelvan üye listesi", "Ahmet Yılmaz", "İkinci sayfa", "Şule Güneş"})
            QVERIFY2(portrait.contains(QString::fromUtf8(expected)), qPrintable(portrait));
        QVERIFY2(landscape.contains(QLatin1String("Enine sayfa")), qPrintable(landscape));
        // The PDF printer's own files, named after the job's title. Its
        // PostScript step keeps the text of Latin letters extractable only.
        const QString printed = CupsFixture::pdfText(pdfs.at(0)) + CupsFixture::pdfText(pdfs.at(1));
        QCOMPARE(printed.count(QLatin1Char('\f')), 3);
        // Only ASCII words are checked in the output PDFs, because the comment above says other
        // letters may not stay extractable there.
        for (const char *expected : {"Zelvan", "Ahmet", "Enine sayfa"})
            QVERIFY2(printed.contains(QLatin1String(expected)), qPrintable(printed));
        // "ye_Formu" is the part of the title after its first letter, with the space as an
        // underscore.
        for (const QString &pdf : pdfs)
            QVERIFY2(QFileInfo(pdf).fileName().contains(QLatin1String("ye_Formu")), qPrintable(pdf));
    }

    // Two jobs in a row on one printer: the second starts from its own
    // colours, not from the grey the first ended with (the frame and text
    // of a list's rows), so both come out alike, pixel for pixel.
    void cupsJobsStartClean()
    {
        if (!m_cupsRunning)
            QSKIP(qPrintable(QStringLiteral("no private CUPS server: ") + m_cups.whyNot()));
        // Both spooled documents are rendered to pictures with pdftoppm, so the test skips without
        // it.
        const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        if (pdftoppm.isEmpty())
            QSKIP("pdftoppm (poppler-utils) is not installed; make deps installs it");
        qpPrinterShutdown();
        qpPrinterStartup();
        Prn->SetPrinterIndex(int(Prn->PrinterNames.indexOf(m_cups.queue())));
        QVERIFY(!Prn->IsVirtual());

        TqpReport report;
        report.Title = QStringLiteral("Renk");
        addPreparedPage(report, {QStringLiteral("ÜYE LİSTESİ"), QStringLiteral("Ahmet Yılmaz")});
        {
            // The row: grey frame, grey text, drawn last.
            TqpEMFPages &pages = report.GetEMFPages();
            TqpMemoView row;
            row.SetBounds(40, 200, 400, 30);
            row.Memo = QStringList{QStringLiteral("Satır")};
            // The row's text colour and frame colour are set to the same grey. The row is written
            // last on the page, so the first job ends with grey.
            row.Font.Color = 0xB0B0B0;
            row.FrameTyp = 15;
            row.FrameColor = 0xB0B0B0;
            row.ExpandedMemo = row.Memo;
            row.SaveMode = smQPP;
            row.WriteEntry(pages.CurrentStream());
        }
        // Documents from earlier tests stay spooled, so only the ones added after this count are
        // compared.
        const qsizetype before = m_cups.spooledDocuments().size();
        QVERIFY(report.PrintPreparedReport(QString(), 1, true, qpAll));
        QVERIFY(report.PrintPreparedReport(QString(), 1, true, qpAll));
        // Waits for the two jobs to finish before listing the spooled documents.
        m_cups.finishedPdfs(120);
        const QStringList sent = m_cups.spooledDocuments();
        QCOMPARE(sent.size(), before + 2);
        QTemporaryDir dir;
        QList<QImage> pictures;
        for (const QString &document : sent.mid(before)) {
            const QString stem = dir.filePath(QString::number(pictures.size()));
            QProcess render;
            // A 60 dpi PNG of each document's single page is written to a temporary directory,
            // numbered by its order.
            render.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-singlefile"),
                                    QStringLiteral("-png"), document, stem});
            QVERIFY(render.waitForFinished(60000) && render.exitCode() == 0);
            pictures << QImage(stem + QStringLiteral(".png"));
            QVERIFY(!pictures.last().isNull());
        }
        // The second job must render pixel for pixel like the first, so no colour carries over
        // from one job into the next.
        QCOMPARE(pictures.at(1), pictures.at(0));
    }

    // Lines on paper fall where measuring put them: the text's measured
    // height holds its lines on a 600 dpi printer too, each line as far
    // below the first as measuring placed it, the last one inside.
    void linesOnPaperFallWhereMeasuringPutThem()
    {
        TqpReport report;
        CurReport = MasterReport = &report;
        TqpPage page(9, 0, 0, -1, poPortrait);
        TqpEMFPages &pages = report.GetEMFPages();
        pages.Add(&page);
        TqpMemoView memo;
        // flTextOnly, with 30 lines, leaves the measured height at the line heights plus the two
        // gaps.
        memo.Flags |= flTextOnly;
        memo.SetBounds(40, 40, 400, 18);
        for (int i = 1; i <= 30; ++i)
            memo.Memo << QStringLiteral("Satır %1").arg(i);
        const int height = memo.CalcHeight();
        // Each line is 15 units tall, so the height is 450 plus 2 * GapY.
        QCOMPARE(height, 30 * 15 + 2 * memo.GapY);
        memo.Height = height;
        memo.ExpandedMemo = memo.Memo;
        memo.SaveMode = smQPP;
        memo.WriteEntry(pages.CurrentStream());
        QVERIFY(report.PrintPreparedReport(QString(), 1, true, qpAll));
        QCOMPARE(m_printer->jobs.size(), 1);
        const QList<TCanvas::TextRecord> lines = m_printer->jobs.first().pages.first();
        QCOMPARE(lines.size(), 30);
        const TqpPrnInfo &prn = pages.GetPages(0).PrnInfo;
        // Device pixels per report unit, vertically: the page's device sheet height divided by its
        // sheet height in units.
        const double scale = double(prn.DevSheetHeight) / prn.SheetHeight;
        for (int i = 1; i < lines.size(); ++i)
            QVERIFY2(std::abs(lines.at(i).pos.y() - lines.at(0).pos.y() - i * 15 * scale) <= 1,
                     qPrintable(QStringLiteral("line %1 at %2, the first at %3").arg(i + 1).arg(lines.at(i).pos.y()).arg(lines.at(0).pos.y())));
        QImage surface(8, 8, QImage::Format_RGB32);
        // A small scratch surface, used only to measure the text height of the last line's font.
        TCanvas measure(&surface);
        measure.Font = lines.last().font;
        // The object's bottom edge is at 40 + height units, converted to pixels. The device's top
        // offset is subtracted because canvas y starts at the printable area.
        const int bottom = qpRound((40.0 + height) * scale) - prn.DevOffsetY;
        QVERIFY2(lines.last().pos.y() + measure.TextHeight() <= bottom,
                 qPrintable(QStringLiteral("last line %1 + %2, bottom %3").arg(lines.last().pos.y()).arg(measure.TextHeight()).arg(bottom)));
    }

    // The queue's trays are the paper sources; "Özellikler" lists the
    // driver's options, and what is chosen there goes with the job, as does
    // the tray a page asks for.
    void cupsSourcesAndProperties()
    {
        if (!m_cupsRunning)
            QSKIP(qPrintable(QStringLiteral("no private CUPS server: ") + m_cups.whyNot()));
        qpPrinterShutdown();
        qpPrinterStartup();
        Prn->SetPrinterIndex(int(Prn->PrinterNames.indexOf(m_cups.queue())));
        QVERIFY(!Prn->IsVirtual());
        // Each tray of the queue becomes a paper source after "Varsayılan". BinCodes matches
        // BinTitles by position: -1 for the default, then 256, 257, 258.
        QCOMPARE(Prn->BinTitles, (QStringList{QStringLiteral("Varsayılan"), QStringLiteral("Tray 1"),
                                              QStringLiteral("Tray 2"), QStringLiteral("Manual Feed")}));
        QCOMPARE(Prn->BinCodes, (QVector<int>{-1, 256, 257, 258}));
        QCOMPARE(Prn->BinCount, 4);

        // Jobs of earlier tests stay in the server's history.
        const qsizetype pdfsBefore = m_cups.finishedPdfs(120).size();
        // Both counts are taken before printing, so the later checks compare only what this run
        // adds.
        const qsizetype jobsBefore = m_cups.jobAttributes().size();
        TScriptedUi ui;
        TqpReport report;
        report.ShowProgress = false;
        addPreparedPage(report, {QStringLiteral("Elle beslenen sayfa")});
        // The second page asks for bin 257, "Tray 2", so it has to go out in a job of its own.
        addPreparedPage(report, {QStringLiteral("İkinci kasetten")}, poPortrait, true, 40, 257);
        QStringList captions, pdfVersions;
        // The first action handles the print dialog. Clicking PropButton opens the properties
        // dialog as a nested modal, which the second action handles, and then OK prints.
        ui.modalActions << [&](QDialog *dialog) {
            auto *form = qobject_cast<TqpPrintForm *>(dialog);
            QVERIFY(form);
            form->PropButton->click();
            form->Button1->click();
        };
        ui.modalActions << [&](QDialog *dialog) {
            auto *form = qobject_cast<TqpPrinterPropertiesForm *>(dialog);
            QVERIFY(form);
            QVERIFY(form->windowTitle().endsWith(m_cups.queue()));
            for (const QLabel *label : form->findChildren<QLabel *>())
                captions << label->text();
            QComboBox *source = form->Choices(QStringLiteral("InputSlot"));
            QComboBox *pdf = form->Choices(QStringLiteral("PDFVer"));
            QVERIFY(source && pdf && form->Choices(QStringLiteral("Duplex")) &&
                    form->Choices(QStringLiteral("Resolution")) && form->Choices(QStringLiteral("PageSize")));
            // The driver's PageRegion option is not offered as a choice.
            QVERIFY(!form->Choices(QStringLiteral("PageRegion")));
            // The tray the last page asked for as it was laid out.
            QCOMPARE(source->currentText(), QStringLiteral("Tray 2"));
            QCOMPARE(form->Choices(QStringLiteral("PageSize"))->currentData().toString(), QStringLiteral("A4"));
            for (int i = 0; i < pdf->count(); ++i)
                pdfVersions << pdf->itemData(i).toString();
            // Chooses manual feed and PDF version 1.4. These apply to the job, but a page that
            // asks for its own tray keeps that tray.
            source->setCurrentIndex(source->findData(QStringLiteral("Manual")));
            pdf->setCurrentIndex(pdf->findData(QStringLiteral("1.4")));
            form->Button1->click();
        };
        report.PrintPreparedReportDlg();
        QCOMPARE(ui.modalShown.size(), 2);
        for (const char *caption : {"Kağıt:", "Kağıt kaynağı:", "Çift taraflı:", "Çözünürlük:"})
            QVERIFY2(captions.contains(QString::fromUtf8(caption)), qPrintable(captions.join(", ")));
        QVERIFY2(pdfVersions.contains(QStringLiteral("1.4")), qPrintable(pdfVersions.join(", ")));

        // The second page's tray differs: a job of its own.
        QCOMPARE(m_cups.finishedPdfs(120).size(), pdfsBefore + 2);
        // Only the jobs this run added.
        const QList<QByteArray> jobs = m_cups.jobAttributes().mid(jobsBefore);
        QCOMPARE(jobs.size(), 2);
        for (const QByteArray &job : jobs) {
            QVERIFY(job.contains("InputSlot"));
            QVERIFY(job.contains("PDFVer"));
        }
        // The first page's job takes the tray chosen in the dialog, and the second keeps Tray2
        // from its page. Both jobs carry the PDFVer choice.
        QVERIFY2(jobs.at(0).contains("Manual") && !jobs.at(0).contains("Tray2"), jobs.at(0).constData());
        QVERIFY(jobs.at(1).contains("Tray2") && !jobs.at(1).contains("Manual"));
        // Cancelled, the dialog changes nothing.
        Prn->Update();
        // After the run, the printer's paper bin reads back as 257.
        QCOMPARE(Prn->PaperBin, 257);
        // Button2 cancels the properties dialog, so the bin stays 257.
        ui.modalActions << [](QDialog *dialog) { static_cast<TqpPrinterPropertiesForm *>(dialog)->Button2->click(); };
        Prn->PropertiesDlg();
        Prn->Update();
        QCOMPARE(Prn->PaperBin, 257);
    }
};

QTEST_MAIN(TestPrinting)
#include "test_printing.moc"
