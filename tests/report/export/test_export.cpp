// The export frame over prepared pages built in code: the filter table, the
// order in which a filter is driven, what it receives of the objects, the
// page range, calling an export off, and writing the file safely.

#include "export_filter.h"
#include "export_fixtures.h"
#include "report/core/exceptions.h"
#include "export_tests.h"
#include "report/model/report.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A filter that writes one line per call into the output, so the tests see
// the order of the calls and what each received.
class TraceFilter : public TqpExportFilter {
    Q_OBJECT
public:
    // Every instance registers under the .trc mask, but registrationOncePerClassInOrder shows that
    // only the first live instance of a class enters qpFilters, so a second TraceFilter adds no
    // entry.
    explicit TraceFilter(QObject *owner = nullptr) : TqpExportFilter(owner)
    {
        qpRegisterExportFilter(this, QStringLiteral("Trace (*.trc)"), QStringLiteral("*.trc"));
    }
    // Holds every callback in call order, ShowModal included; ShowModal is never written to the
    // stream, so the output file equals calls without its first entry, as replayOrderAndContent
    // checks.
    QStringList calls;
    // Returned by ShowModal; with mrCancel, ExportTo returns false right after the dialog, before
    // any document callback and without creating the file.
    int modalResult = mrOk;
    // Raised on the end of this page (1-based), to stand for an error in
    // the middle of an export.
    int failOnPage = 0;
    // When false, ReplaysObjects reports false and the frame delivers only page begins and ends,
    // with no Data or Text calls (wholePagesWithoutReplay).
    bool replays = true;
    bool ReplaysObjects() const override { return replays; }

    // ShowModal comes before the output is opened: an unopenable target still leaves "ShowModal"
    // in calls. So it records into calls only and never touches Stream.
    int ShowModal() override
    {
        calls << QStringLiteral("ShowModal");
        return modalResult;
    }
    void OnBeginDoc() override { trace(QStringLiteral("BeginDoc")); }
    void OnEndDoc() override { trace(QStringLiteral("EndDoc")); }
    // PageIndex counts from 0; adding 1 gives the page numbers that failOnPage and the expected
    // strings use.
    void OnBeginPage() override { trace(QStringLiteral("BeginPage %1").arg(PageIndex + 1)); }
    void OnEndPage() override
    {
        // The throw comes after this page's BeginPage and objects were traced, so part of the
        // output has already been written when the error leaves ExportTo.
        if (PageIndex + 1 == failOnPage)
            throw EqpError(QStringLiteral("broken page"));
        trace(QStringLiteral("EndPage %1").arg(PageIndex + 1));
    }
    // x and y arrive as the object was placed: a memo made at 20, 40 traces "Data 20 40".
    void OnData(int x, int y, TqpView *view) override { trace(QStringLiteral("Data %1 %2").arg(x).arg(y)); }
    // Called once per text line with its own frame value: a two-line memo with FrameTyp 0x0F gives
    // 13 for its first line and 7 for its second, while a one-line memo keeps 15.
    void OnText(const TRect &r, int x, int y, const QString &text, int frameTyp, TqpView *view) override
    {
        trace(QStringLiteral("Text %1 frame %2").arg(text).arg(frameTyp));
    }

private:
    // Writes to both calls and Stream. Stream is null outside an export (replayOrderAndContent
    // checks this afterwards), so trace may only run from callbacks made during an export.
    void trace(const QString &line)
    {
        calls << line;
        Stream->write(line.toUtf8() + '\n');
    }
};

// A second class with its own mask, so the filter table has one entry per class and lookup by
// extension can tell the two classes apart.
class OtherFilter : public TqpExportFilter {
    Q_OBJECT
public:
    OtherFilter() { qpRegisterExportFilter(this, QStringLiteral("Other (*.oth)"), QStringLiteral("*.oth")); }
};

} // namespace

class TestExport : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Every output goes inside the temporary directory, which is removed with the test object.
    QString path(const QString &name) const { return dir.filePath(name); }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void registrationOncePerClassInOrder()
    {
        int changes = 0;
        // Counts each change to the table: two entries give two notifications, and destroying the
        // first filter gives the third.
        qpFiltersChanged = [&changes] { ++changes; };
        {
            auto first = std::make_unique<TraceFilter>();
            TraceFilter second;
            OtherFilter other;
            // Three filters are alive but there are only two entries, because the second
            // TraceFilter got no entry of its own.
            QCOMPARE(qpFilters.size(), 2);
            QCOMPARE(qpFilters[0].Filter, first.get());
            QCOMPARE(qpFilters[0].Description, QStringLiteral("Trace (*.trc)"));
            QCOMPARE(qpFilters[1].Mask, QStringLiteral("*.oth"));
            // Lookup takes the extension without its dot and ignores case: "OTH" finds the *.oth
            // entry, while an unknown extension gives nullptr.
            QCOMPARE(qpFindExportFilter(QStringLiteral("OTH")), &other);
            QCOMPARE(qpFindExportFilter(QStringLiteral("txt")), nullptr);
            QCOMPARE(changes, 2);
            // The unregistered twin going leaves the format with the first.
            TqpExportFilter *twin = &second;
            // Unregistering the twin through a base pointer changes nothing and sends no
            // notification, since the twin was never in the table.
            qpUnRegisterExportFilter(twin);
            QCOMPARE(qpFilters.size(), 2);
            // Destroying the registered filter removes its entry and notifies once, so the .trc
            // format is not passed on to the surviving twin.
            first.reset();
            QCOMPARE(qpFilters.size(), 1);
            QCOMPARE(qpFilters[0].Filter, &other);
            QCOMPARE(changes, 3);
        }
        // When the scope closes, other's destructor empties the table. The hook is cleared next
        // because its lambda refers to the local changes, which no longer exists after this test.
        QVERIFY(qpFilters.isEmpty());
        qpFiltersChanged = nullptr;
    }

    void lineTableChainsFreed()
    {
        TraceFilter filter;
        // A table of three slots. Slot 1 gets a chain of TqpTextRec records linked through Next.
        filter.Lines.resize(3);
        // A long chain goes without deep recursion.
        for (int i = 0; i < 200000; ++i) {
            auto rec = std::make_unique<TqpTextRec>();
            // Each new node takes the old head as its Next, so the chain grows at the front.
            rec->Next = std::move(filter.Lines[1]);
            filter.Lines[1] = std::move(rec);
        }
        filter.ClearLines();
        // ClearLines also empties the table itself, not only the chains in it.
        QVERIFY(filter.Lines.empty());
    }

    void replayOrderAndContent()
    {
        // With progress off, no window stands between the export and the filter, yet OnProgress
        // still fires once per page with its 1-based number.
        auto report = std::make_unique<TqpReport>();
        report->ShowProgress = false;
        auto one = memoAt(20, 40, 100, 40, QStringLiteral("üst\nalt"));
        one->FrameTyp = 0x0F;
        addPage(*report, {one.get()});
        auto two = memoAt(70, 90, 100, 20, QStringLiteral("tek"));
        two->FrameTyp = 0x0F;
        addPage(*report, {two.get()});
        QList<int> progress;
        report->OnProgress = [&progress](int n) { progress << n; };

        TraceFilter filter;
        QVERIFY(report->ExportTo(&filter, path(QStringLiteral("trace.trc"))));
        // Order: ShowModal, BeginDoc, then for each page BeginPage, each object's Data followed by
        // one Text per line, EndPage, and finally EndDoc.
        QCOMPARE(filter.calls,
                 (QStringList{"ShowModal", "BeginDoc", "BeginPage 1", "Data 20 40", "Text üst frame 13",
                              "Text alt frame 7", "EndPage 1", "BeginPage 2", "Data 70 90", "Text tek frame 15",
                              "EndPage 2", "EndDoc"}));
        QCOMPARE(progress, (QList<int>{1, 2}));
        // The file holds every traced line except ShowModal, each ending in a newline, which shows
        // that Stream is the target file.
        QCOMPARE(QString::fromUtf8(fileBytes(path(QStringLiteral("trace.trc")))),
                 filter.calls.mid(1).join(QLatin1Char('\n')) + QLatin1Char('\n'));
        // Nothing of the export stays on the report or the filter.
        QCOMPARE(report->ExportFilter, nullptr);
        QCOMPARE(filter.Stream, nullptr);
        QCOMPARE(filter.Report, nullptr);
    }

    void wholePagesWithoutReplay()
    {
        auto report = numberedReport(2);
        TraceFilter filter;
        filter.replays = false;
        QVERIFY(report->ExportTo(&filter, path(QStringLiteral("pages.trc"))));
        QCOMPARE(filter.calls,
                 (QStringList{"ShowModal", "BeginDoc", "BeginPage 1", "EndPage 1", "BeginPage 2", "EndPage 2", "EndDoc"}));
    }

    void progressWindowAndItsCancel()
    {
        // The progress window's part is played here: it runs the work at
        // once and keeps the labels; its cancel button acts on page 2.
        QStringList labels;
        QList<int> closed;
        TqpReport *running = nullptr;
        int cancelOn = 0;
        // Puts back the saved progress UI on every exit from this test, a failed check included,
        // so later tests do not run against these fakes.
        const auto restore = qScopeGuard([saved = qpProgressUi] { qpProgressUi = saved; });
        // The fake records the caption and the first label, runs the work at once on this thread,
        // and returns the last value given to Close, or 0 if Close never came.
        qpProgressUi.ShowModal = [&](TqpReport *report, const QString &caption, const QString &, const QString &label,
                                     const std::function<void()> &work) {
            labels << caption << label;
            running = report;
            work();
            return closed.isEmpty() ? 0 : closed.last();
        };
        // The caption and the first label come before any SetLabel, so labels.size() - 2 counts
        // SetLabel calls. With cancelOn 2, the second call ("2 / 3") sets Terminated, and page 3
        // never begins.
        qpProgressUi.SetLabel = [&](const QString &, const QString &label) {
            labels << label;
            if (labels.size() - 2 == cancelOn)
                running->Terminated = true;
        };
        // What the fake ShowModal later returns: mrOk after a full export, mrCancel after a
        // terminated one.
        qpProgressUi.Close = [&](int result) { closed << result; };

        auto report = numberedReport(3);
        report->ShowProgress = true;
        report->Title = QStringLiteral("Üye Listesi");
        TraceFilter filter;
        const QString name = path(QStringLiteral("progress.trc"));
        QVERIFY(report->ExportTo(&filter, name));
        // The caption carries the report title. The first label names page 1 without a total, then
        // each page gets a label with the total.
        QCOMPARE(labels, (QStringList{"Rapor hazırlanıyor - Üye Listesi", "İşlem gören sayfa :  1",
                                      "İşlem gören sayfa :  1 / 3", "İşlem gören sayfa :  2 / 3",
                                      "İşlem gören sayfa :  3 / 3"}));
        QCOMPARE(closed, QList<int>{mrOk});

        // Cancelled on page 2: no end of the document, and the file of the
        // first export stays as it was.
        const QByteArray first = fileBytes(name);
        labels.clear();
        closed.clear();
        cancelOn = 2;
        filter.calls.clear();
        // A terminated export returns false, closes with mrCancel, and leaves the target with
        // exactly the bytes of the first export.
        QVERIFY(!report->ExportTo(&filter, name));
        QCOMPARE(closed, QList<int>{mrCancel});
        QVERIFY(!filter.calls.contains(QStringLiteral("EndDoc")));
        QVERIFY(!filter.calls.contains(QStringLiteral("BeginPage 3")));
        QCOMPARE(fileBytes(name), first);
    }

    void pageRange_data()
    {
        QTest::addColumn<QString>("range");
        QTest::addColumn<QStringList>("pages");
        // The rows show how the range is read. An empty or blank range means every page. A
        // descending range, or one wholly past page 8, selects nothing yet still exports
        // successfully. "7-12" is cut at the last page and "6-" runs to it. Duplicates appear
        // once, and pages always come in ascending order: "2,2,1-2" gives 1, 2.
        QTest::newRow("every page") << QString() << QStringList{"1", "2", "3", "4", "5", "6", "7", "8"};
        QTest::newRow("blanks only") << QStringLiteral("  ") << QStringList{"1", "2", "3", "4", "5", "6", "7", "8"};
        QTest::newRow("list and range") << QStringLiteral("1,3,5-7") << QStringList{"1", "3", "5", "6", "7"};
        QTest::newRow("blanks inside") << QStringLiteral(" 2 , 4 - 5") << QStringList{"2", "4", "5"};
        QTest::newRow("descending") << QStringLiteral("7-5") << QStringList{};
        QTest::newRow("out of range") << QStringLiteral("9,12-20") << QStringList{};
        QTest::newRow("partly out") << QStringLiteral("7-12") << QStringList{"7", "8"};
        QTest::newRow("open end") << QStringLiteral("6-") << QStringList{"6", "7", "8"};
        QTest::newRow("duplicates") << QStringLiteral("2,2,1-2") << QStringList{"1", "2"};
    }

    void pageRange()
    {
        QFETCH(QString, range);
        QFETCH(QStringList, pages);
        auto report = numberedReport(8);
        TraceFilter filter;
        filter.PageRange = range;
        QVERIFY(report->ExportTo(&filter, path(QStringLiteral("range.trc"))));
        // The text after the 10 characters of "BeginPage " is the page number, so begun lists the
        // exported pages in order.
        QStringList begun;
        for (const QString &c : std::as_const(filter.calls))
            if (c.startsWith(QLatin1String("BeginPage ")))
                begun << c.mid(10);
        QCOMPARE(begun, pages);
    }

    void pageRangeNotAListWritesNothing_data()
    {
        QTest::addColumn<QString>("range");
        // Each row is malformed as a list: a letter, an empty item between commas, a range without
        // a start.
        QTest::newRow("letters") << QStringLiteral("1,a");
        QTest::newRow("two commas") << QStringLiteral("1,,3");
        QTest::newRow("no start") << QStringLiteral("-3");
    }

    void pageRangeNotAListWritesNothing()
    {
        QFETCH(QString, range);
        auto report = numberedReport(3);
        TraceFilter filter;
        filter.PageRange = range;
        const QString name = path(QStringLiteral("bad-range.trc"));
        // The EConvertError comes after ShowModal but before the target is created or BeginDoc is
        // sent, and ExportFilter is reset even though ExportTo threw.
        QVERIFY_THROWS_EXCEPTION(EConvertError, report->ExportTo(&filter, name));
        QVERIFY(!QFile::exists(name));
        QCOMPARE(filter.calls, QStringList{"ShowModal"});
        QCOMPARE(report->ExportFilter, nullptr);
    }

    void calledOffBeforeTheFile()
    {
        auto report = numberedReport(2);
        const QString name = path(QStringLiteral("off.trc"));
        {
            TraceFilter filter;
            QString seen;
            // The hook receives the target name by reference and a go flag. Clearing go stops the
            // export before ShowModal: calls stays empty and OnAfterExport never fires.
            filter.OnBeforeExport = [&seen](QString &fileName, bool &go) {
                seen = fileName;
                go = false;
            };
            bool after = false;
            filter.OnAfterExport = [&after](const QString &) { after = true; };
            QVERIFY(!report->ExportTo(&filter, name));
            QCOMPARE(seen, name);
            QVERIFY(filter.calls.isEmpty());
            QVERIFY(!after);
        }
        {
            TraceFilter filter;
            // Cancelling the dialog stops the export after ShowModal and before any document
            // callback.
            filter.modalResult = mrCancel;
            QVERIFY(!report->ExportTo(&filter, name));
            QCOMPARE(filter.calls, QStringList{"ShowModal"});
        }
        QVERIFY(!QFile::exists(name));
        // Neither way of calling off creates the file, and no off* file, hidden ones included, is
        // left in the folder.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("off*")}, QDir::Files | QDir::Hidden), QStringList{});
    }

    void renamedByBeforeExport()
    {
        // The name given to the call is written; OnAfterExport hears the new one.
        auto report = numberedReport(1);
        TraceFilter filter;
        filter.OnBeforeExport = [](QString &fileName, bool &) { fileName += QStringLiteral(".other"); };
        QString after;
        filter.OnAfterExport = [&after](const QString &fileName) { after = fileName; };
        const QString name = path(QStringLiteral("named.trc"));
        QVERIFY(report->ExportTo(&filter, name));
        QCOMPARE(after, name + QStringLiteral(".other"));
        QVERIFY(QFile::exists(name));
        QVERIFY(!QFile::exists(after));
    }

    void unwritableTargetKeepsNothingBroken()
    {
        // A folder that cannot take a file: its parent is a plain file.
        const QString blocker = path(QStringLiteral("blocker"));
        {
            QFile f(blocker);
            // blocker is a plain file, so blocker/out.trc can never be opened.
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        auto report = numberedReport(1);
        TraceFilter filter;
        const QString name = blocker + QStringLiteral("/out.trc");
        // A try/catch is used instead of QVERIFY_THROWS_EXCEPTION so the message can be checked:
        // it names the target, then " kaydedilemedi: " and a reason, all on one line.
        try {
            report->ExportTo(&filter, name);
            QFAIL("the export did not fail");
        } catch (const EqpError &e) {
            QVERIFY2(e.message().startsWith(name + QStringLiteral(" kaydedilemedi: ")), qPrintable(e.message()));
            QVERIFY(!e.message().contains(QLatin1Char('\n')));
        }
        // The open fails after ShowModal and before BeginDoc, and ExportFilter is reset anyway.
        QCOMPARE(filter.calls, QStringList{"ShowModal"});
        QCOMPARE(report->ExportFilter, nullptr);
    }

    void errorMidwayKeepsTheEarlierFile()
    {
        // The target is filled beforehand so the test can tell whether a failed export replaces
        // it.
        const QString name = path(QStringLiteral("kept.trc"));
        {
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("earlier export\n");
        }
        auto report = numberedReport(3);
        TraceFilter filter;
        // Page 1 is fully written, then the end of page 2 throws.
        filter.failOnPage = 2;
        // The filter's EqpError leaves ExportTo as an EqpError.
        QVERIFY_THROWS_EXCEPTION(EqpError, report->ExportTo(&filter, name));
        QCOMPARE(fileBytes(name), QByteArray("earlier export\n"));
        // No temporary file is left beside it.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("kept*")}, QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("kept.trc")});
        QCOMPARE(report->ExportFilter, nullptr);
        // The next export replaces it.
        filter.failOnPage = 0;
        // The same filter runs again after the failure, which shows that nothing left from the
        // failed run blocks it.
        QVERIFY(report->ExportTo(&filter, name));
        QVERIFY(fileBytes(name).startsWith("BeginDoc\nBeginPage 1\n"));
    }
};

EXPORT_TEST(TestExport)
#include "test_export.moc"
