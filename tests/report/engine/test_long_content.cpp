// Content longer than the room it is met in: templates built here in code
// are formed by the report's own driver and written by the PDF filter, and
// the PDF is read back with pdftotext. Texts of n numbered lines, n over a
// sweep up to 400, stand in stretched and breakable bands at several
// heights, under page headers and above page footers, in band columns,
// beside a sub-report, and in bands taller than the page with and without
// "Breaked". Every line must print exactly once, in order, wholly on the
// sheet and inside the rectangle of the object that printed it, and no page
// may hold nothing but the headers every page repeats.

#include "platform_printers.h"
#include "report/engine/engine_globals.h"
#include "report/engine/prepared_pages.h"
#include "report/export/pdf_export.h"
#include "report/expr/expr_globals.h"
#include "report/model/memo_view.h"
#include "report/model/model_globals.h"
#include "report/model/report.h"
#include "report/model/subreport_view.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

namespace {

// How the text stands on its page.
struct Layout {
    int above = 0;             // height of a report title standing above the band on the first page
    bool header = false;       // page header on every page, the first too
    bool footer = false;       // page footer on every page
    bool stretched = true;     // the band grows with the text
    bool breakable = false;    // "Breaked"
    int bandHeight = 20;       // designed height of the band
    int columns = 1;           // band columns
    int subRecords = 0;        // rows of a sub-report beside the text (none: no sub-report)
    int records = 2;           // records of the data band, each printing the text
};

// One word of the PDF with its box in points and its page (from 0).
struct Word {
    QString text;
    QRectF box;
    int page;
};

// A line's number and the record that printed it: "R2L017".
const QRegularExpression kLineWord(QStringLiteral("^R(\\d+)L(\\d+)$"));
// A sub-report row: "S12".
const QRegularExpression kRowWord(QStringLiteral("^S(\\d+)$"));

// Numbers as the runs they make: "1-67 1-67 68-83".
QString runs(const QList<int> &numbers)
{
    QStringList out;
    for (qsizetype i = 0; i < numbers.size();) {
        qsizetype j = i;
        while (j + 1 < numbers.size() && numbers.at(j + 1) == numbers.at(j) + 1)
            ++j;
        out << (i == j ? QString::number(numbers.at(i)) : QStringLiteral("%1-%2").arg(numbers.at(i)).arg(numbers.at(j)));
        i = j + 1;
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

Q_DECLARE_METATYPE(Layout)

class TestLongContent : public QObject {
    Q_OBJECT

    TqpNoPrinters m_printers;
    QTemporaryDir m_dir;
    QString m_pdftotext;
    std::unique_ptr<QObject> m_form;
    TqpReport *m_report = nullptr;

    static TqpBandView *band(TqpPage *p, TqpBandType type, int top, int height, const QString &source = {})
    {
        auto *b = new TqpBandView;
        b->SetBandType(type);
        b->SetBounds(0, top, 700, height);
        b->Name = QStringLiteral("Band%1").arg(p->Items.size());
        b->FormatStr = source;
        b->OwnerPage = p;
        p->Items.append(b);
        return b;
    }
    static TqpMemoView *text(TqpPage *p, const TqpBandView *b, const QStringList &lines, int left = 0, int top = 0)
    {
        auto *m = new TqpMemoView;
        m->SetBounds(left, b->Top + top, 200, 18);
        m->Memo = lines;
        m->Name = QStringLiteral("Memo%1").arg(p->Items.size());
        m->OwnerPage = p;
        p->Items.append(m);
        return m;
    }
    TqpPage *page()
    {
        TqpPage *p = m_report->Pages.Add();
        p->ChangePaper(9, 2100, 2970, -1, poPortrait); // A4: 1071 units high
        p->Margins = {36, 36, 36, 36}; // 10 mm all round, as the shipped templates have
        return p;
    }

    // The template of one case: a data band of `records` records printing a
    // text of n numbered lines, with what the layout puts around it.
    void makeTemplate(const Layout &l, int n)
    {
        m_report->Pages.Clear();
        TqpPage *p = page();
        if (l.above > 0) {
            TqpBandView *title = band(p, btReportTitle, 0, l.above);
            text(p, title, {QStringLiteral("BASLIK")})->Flags &= ~flStretched;
        }
        if (l.header) {
            TqpBandView *header = band(p, btPageHeader, 1000, 30);
            header->Flags |= flOnFirstPage;
            text(p, header, {QStringLiteral("UST [PAGE#]")})->Flags &= ~flStretched;
        }
        if (l.footer) {
            TqpBandView *footer = band(p, btPageFooter, 1100, 30);
            footer->Flags |= flOnFirstPage | flOnLastPage;
            text(p, footer, {QStringLiteral("ALT [PAGE#]")})->Flags &= ~flStretched;
        }
        TqpBandView *data = band(p, btMasterData, 2000, l.bandHeight, QString::number(l.records));
        data->Flags = quint16((data->Flags & ~(int(flStretched) | int(flBreaked))) | (l.stretched ? int(flStretched) : 0) |
                              (l.breakable ? int(flBreaked) : 0));
        if (l.columns > 1) {
            data->Columns = l.columns;
            data->ColumnWidth = 300;
            data->ColumnGap = 20;
        }
        QStringList lines;
        for (int i = 1; i <= n; ++i)
            lines << QStringLiteral("R[LINE#]L%1").arg(i, 3, 10, QLatin1Char('0'));
        TqpMemoView *memo = text(p, data, lines, 0, 1);
        if (!l.stretched) {
            // A fixed text filling the band but for a last line at its bottom.
            memo->Height = l.bandHeight - 22;
            text(p, data, {QStringLiteral("R[LINE#]L%1").arg(n + 1, 3, 10, QLatin1Char('0'))}, 0, l.bandHeight - 19)
                ->Flags &= ~flStretched;
        }
        if (l.subRecords > 0) {
            auto *sub = new TqpSubReportView;
            sub->Name = QStringLiteral("Alt");
            sub->SetBounds(350, data->Top + 1, 250, 10);
            sub->SubPage = 1;
            sub->OwnerPage = p;
            p->Items.append(sub);
            TqpPage *rows = page();
            text(rows, band(rows, btMasterData, 0, 20, QString::number(l.subRecords)), {QStringLiteral("S[LINE#]")})
                ->Flags &= ~flStretched;
        }
    }

    // Builds the report and writes it as PDF; the PDF's words by pdftotext.
    QList<Word> buildToPdf(QList<QSizeF> &pageSizes)
    {
        CurReport = MasterReport = m_report;
        m_report->ConnectParserCallbacks();
        m_report->DoPrepareReport();
        DocMode = dmDesigning;
        if (ErrorFlag)
            return {};
        const QString pdf = QDir(m_dir.path()).filePath(QStringLiteral("case.pdf"));
        TqpPdfExport filter;
        filter.ShowDialog = false;
        m_report->ShowProgress = false;
        m_report->ExportTo(&filter, pdf);
        QProcess text;
        text.start(m_pdftotext, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        text.waitForFinished(60000);
        static const QRegularExpression item(
            QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">|"
                           "<word xMin=\"([-\\d.]+)\" yMin=\"([-\\d.]+)\" xMax=\"([-\\d.]+)\" yMax=\"([-\\d.]+)\">([^<]*)</word>"));
        QList<Word> words;
        const QString html = QString::fromUtf8(text.readAllStandardOutput());
        for (auto it = item.globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (!m.captured(1).isEmpty()) {
                pageSizes << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
                continue;
            }
            words << Word{m.captured(7),
                          QRectF(QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()),
                                 QPointF(m.captured(5).toDouble(), m.captured(6).toDouble())),
                          int(pageSizes.size()) - 1};
        }
        // In reading order down each page: pdftotext may take a column beside
        // another as a flow of its own and list it out of place.
        std::stable_sort(words.begin(), words.end(), [](const Word &a, const Word &b) {
            return a.page != b.page ? a.page < b.page : a.box.top() < b.box.top();
        });
        return words;
    }

    // The rectangle, in PDF points, of the prepared object on `page` that
    // printed `line`; empty when none did.
    QRectF printedRect(int page, const QString &line, const QSizeF &pageSize)
    {
        TqpEMFPages &pages = m_report->GetEMFPages();
        pages.ObjectsToPage(page);
        const TqpPageInfo &info = pages.GetPages(page);
        const double kx = pageSize.width() / info.PrnInfo.SheetWidth, ky = pageSize.height() / info.PrnInfo.SheetHeight;
        for (const TqpView *v : std::as_const(info.Page->Items))
            for (QString l : v->Memo)
                if (l.remove(QChar(1)) == line)
                    return QRectF(v->Left * kx, v->Top * ky, v->Width * kx, v->Height * ky);
        return {};
    }

private slots:
    void initTestCase()
    {
        m_pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        qpPrinterStartup(&m_printers);
        qpInitExpressionGlobals();
        qpInitModelGlobals();
        m_form = std::make_unique<QObject>();
        m_form->setObjectName(QStringLiteral("UyeKayitForm1"));
        m_report = new TqpReport(m_form.get());
        m_report->setObjectName(QStringLiteral("qpReport1"));
    }
    void cleanupTestCase()
    {
        // Nothing may point at the report once it is gone.
        CurReport = MasterReport = nullptr;
        CurPage = nullptr;
        CurView = nullptr;
        CurBand = nullptr;
        m_form.reset();
        qpDoneModelGlobals();
        qpDoneExpressionGlobals();
        qpPrinterShutdown();
    }

    void everyLinePrintsOnceInItsPlace_data()
    {
        QTest::addColumn<Layout>("layout");
        QTest::addColumn<QList<int>>("counts");
        // Around one page (the first page holds 66 lines at the top), two and
        // more pages, and the short texts.
        const QList<int> sweep{1, 2, 14, 40, 65, 66, 67, 68, 69, 100, 133, 134, 150, 201, 400};
        const QList<int> short_{1, 2, 14, 40, 60};
        const auto row = [](const char *name, const Layout &l, const QList<int> &counts) {
            QTest::newRow(name) << l << counts;
        };
        row("stretched, top of the page", {.stretched = true}, sweep);
        row("stretched, low on the page", {.above = 646, .stretched = true}, sweep);
        row("stretched, under a page header, above a footer", {.header = true, .footer = true}, sweep);
        row("stretched, low, with header and footer", {.above = 600, .header = true, .footer = true}, sweep);
        for (int above : {0, 300, 646, 900})
            row(qPrintable(QStringLiteral("breakable, from %1").arg(above)), {.above = above, .breakable = true}, sweep);
        row("breakable, with header and footer", {.above = 646, .header = true, .footer = true, .breakable = true},
            sweep);
        row("breakable, one record, 646 low", {.above = 646, .breakable = true, .records = 1}, {100, 150});
        row("band columns, short texts", {.header = true, .columns = 2, .records = 4}, short_);
        row("band columns, breakable", {.header = true, .breakable = true, .columns = 2, .records = 3},
            {14, 67, 150});
        // Beside a sub-report shorter and longer than the page, the text
        // running on over more pages than the sub-report and fewer.
        row("a sub-report beside", {.header = true, .subRecords = 30}, sweep);
        row("a long sub-report beside", {.header = true, .subRecords = 90}, sweep);
        row("a sub-report beside, low", {.above = 646, .subRecords = 30}, {1, 40, 67, 100, 150, 400});
        row("a sub-report beside, breakable, low",
            {.above = 646, .header = true, .footer = true, .breakable = true, .subRecords = 90}, sweep);
        row("a sub-report beside, breakable, top", {.breakable = true, .subRecords = 150, .records = 3},
            {14, 66, 133, 201});
        // A band of fixed height taller than the page; its text fills it.
        for (bool breakable : {false, true}) {
            const QString how = breakable ? QStringLiteral("breakable") : QStringLiteral("not breakable");
            row(qPrintable(QStringLiteral("taller than the page, %1, at the top").arg(how)),
                {.stretched = false, .breakable = breakable, .bandHeight = 1500, .records = 1}, {60, 98});
            row(qPrintable(QStringLiteral("taller than the page, %1, under a header").arg(how)),
                {.header = true, .footer = true, .stretched = false, .breakable = breakable, .bandHeight = 1500},
                {60, 98});
            row(qPrintable(QStringLiteral("taller than the page, %1, low").arg(how)),
                {.above = 400, .header = true, .stretched = false, .breakable = breakable, .bandHeight = 1500,
                 .records = 1},
                {98});
        }
    }
    void everyLinePrintsOnceInItsPlace()
    {
        if (m_pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed; make deps installs it");
        QFETCH(Layout, layout);
        QFETCH(QList<int>, counts);
        for (const int n : counts) {
            const QString where = QStringLiteral("%1 lines: ").arg(n);
            makeTemplate(layout, n);
            QList<QSizeF> pageSizes;
            const QList<Word> words = buildToPdf(pageSizes);
            QVERIFY2(!ErrorFlag, qPrintable(where + ErrorStr));
            QCOMPARE(pageSizes.size(), m_report->GetEMFPages().GetCount());

            QList<QList<int>> lines(layout.records + 1); // line numbers by record, as they come
            QList<int> rows, rowPages;
            QList<int> firstLinePage(layout.records + 1, -1);
            QList<bool> pageHasContent(pageSizes.size(), false);
            for (const Word &w : words) {
                const QSizeF sheet = pageSizes.at(w.page);
                QVERIFY2(QRectF(QPointF(0, 0), sheet).contains(w.box),
                         qPrintable(where + QStringLiteral("%1 off the sheet on page %2").arg(w.text).arg(w.page + 1)));
                if (const auto m = kLineWord.match(w.text); m.hasMatch()) {
                    const int record = m.captured(1).toInt();
                    QVERIFY2(record >= 1 && record <= layout.records, qPrintable(where + w.text));
                    lines[record] << m.captured(2).toInt();
                    if (lines[record].size() == 1)
                        firstLinePage[record] = w.page;
                    const QRectF object = printedRect(w.page, w.text, sheet);
                    QVERIFY2(object.adjusted(-0.2, -0.2, 0.2, 0.2).contains(w.box),
                             qPrintable(where + QStringLiteral("%1 on page %2 at (%3 %4 %5 %6) outside its text (%7 %8 %9 %10)")
                                                    .arg(w.text)
                                                    .arg(w.page + 1)
                                                    .arg(w.box.left())
                                                    .arg(w.box.top())
                                                    .arg(w.box.right())
                                                    .arg(w.box.bottom())
                                                    .arg(object.left())
                                                    .arg(object.top())
                                                    .arg(object.right())
                                                    .arg(object.bottom())));
                    pageHasContent[w.page] = true;
                } else if (const auto s = kRowWord.match(w.text); s.hasMatch()) {
                    rows << s.captured(1).toInt();
                    rowPages << w.page;
                    pageHasContent[w.page] = true;
                } else if (w.text == QLatin1String("BASLIK")) {
                    pageHasContent[w.page] = true;
                }
            }
            QList<int> wanted;
            for (int i = 1; i <= (layout.stretched ? n : n + 1); ++i)
                wanted << i;
            for (int record = 1; record <= layout.records; ++record)
                QVERIFY2(lines.at(record) == wanted,
                         qPrintable(where + QStringLiteral("record %1 printed %2").arg(record).arg(runs(lines.at(record)))));
            // The sub-report's rows, once for each record beside it.
            QList<int> wantedRows;
            for (int record = 1; record <= layout.records; ++record)
                for (int i = 1; i <= layout.subRecords; ++i)
                    wantedRows << i;
            QVERIFY2(rows == wantedRows, qPrintable(where + QStringLiteral("rows printed: %1").arg(runs(rows))));
            // Each record's sub-report starts beside its text.
            for (int record = 1; record <= layout.records && layout.subRecords > 0; ++record) {
                const int firstRow = (record - 1) * layout.subRecords;
                QVERIFY2(rowPages.at(firstRow) == firstLinePage.at(record),
                         qPrintable(where + QStringLiteral("record %1 starts on page %2, its sub-report on page %3")
                                                .arg(record)
                                                .arg(firstLinePage.at(record) + 1)
                                                .arg(rowPages.at(firstRow) + 1)));
            }
            for (int i = 0; i < pageHasContent.size(); ++i)
                QVERIFY2(pageHasContent.at(i), qPrintable(where + QStringLiteral("page %1 of %2 holds only headers")
                                                                    .arg(i + 1)
                                                                    .arg(pageHasContent.size())));
        }
    }
};

QTEST_MAIN(TestLongContent)
#include "test_long_content.moc"
