// The RTF filter: the exact control words of the table rows that lay each
// page out, of text, rich-text and picture cells, frames for what overlaps,
// the font and colour tables, page breaks and ranges, scales, escaping, and
// the documents read back by unrtf and laid out by LibreOffice.

#include "export_fixtures.h"
#include "export_tests.h"
#include "report/core/code_page.h"
#include "report/model/line_view.h"
#include "report/model/rich_view.h"
#include "rtf_export.h"

#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

const QByteArray kHeader = "{\\rtf1\\ansi\\ansicpg1254\r\n"
                           "\\paperw11906\\paperh16838\\margl0\\margr0\\margt0\\margb0\r\n";
// The start of every table row, before its height.
const QByteArray kRow = "\\trowd\\trgaph0\\trleft0\\trpaddl0\\trpaddr0\\trpaddfl3\\trpaddfr3\\trrh-";

// The "Total" text of a bold Arial 10 at (20, 40), 100 by 18 units.
std::unique_ptr<TqpMemoView> total()
{
    auto memo = memoAt(20, 40, 100, 18, QStringLiteral("Total"));
    memo->Font.Style = fsBold;
    return memo;
}

} // namespace

// All tests share one temporary directory, and exports that use the default name overwrite the
// same x.rtf. Tests that read a file back afterwards therefore rely on the export just before
// them.
class TestRtfExport : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Exports the report with the filter's options as set; the file's bytes.
    QByteArray exported(TqpReport &report, TqpRtfAdvExport &filter, const QString &name = QStringLiteral("x.rtf"))
    {
        // The dialog and the progress display are switched off so that ExportTo runs without
        // waiting on any window.
        filter.ShowDialog = false;
        report.ShowProgress = false;
        const QString path = dir.filePath(name);
        // On failure the returned text, not a document, shows up in the failing QCOMPARE output.
        if (!report.ExportTo(&filter, path))
            return "not exported";
        return fileBytes(path);
    }

    // Builds a single-page report from the given views and exports it. The views stay owned by the
    // caller and must outlive the call.
    QByteArray onePage(const std::vector<TqpView *> &objects, TqpRtfAdvExport &filter)
    {
        TqpReport report;
        addPage(report, objects);
        return exported(report, filter);
    }

private slots:
    // Every later export writes into this directory, so its creation is checked once before any
    // test runs.
    void initTestCase() { QVERIFY(dir.isValid()); }

    void textRowDocument()
    {
        // An empty row as wide as the content down to the text's top, then the text's row: an
        // empty cell to its left edge and the text's cell to its right edge.
        auto memo = total();
        TqpRtfAdvExport filter;
        // A report unit is 5/18 mm, about 15.748 twips, and each position is rounded to whole
        // twips. Here the top of 40 units gives 630, the height of 18 gives 283 (from 283.46), the
        // left edge of 20 gives 315 and the right edge of 120 gives 1890.
        QCOMPARE(onePage({memo.get()}, filter),
                 kHeader + "{\\fonttbl{\\f0\\fcharset162 Arial;}}\r\n"
                           "{\\colortbl;\\red0\\green0\\blue0;}\r\n" +
                     kRow + "630\\cellx1890\\pard\\intbl\\cell\\row\r\n" + kRow +
                     "283\\cellx315\\clvertalt\\cellx1890\\pard\\intbl\\cell"
                     "\\pard\\intbl\\li31\\ri31\\ql\\plain\\f0\\fs20\\b\\cf1 Total\\cell\\row\r\n"
                     "\\pard\\par}");
    }

    void rowVariants_data()
    {
        // Each row sets one property of the standard memo and gives the expected cell prefix,
        // paragraph text and colour table. Alignment 1 gives \qr, 3 gives \qj, 10 gives \qc with
        // \clvertalc, and 16 gives \clvertalb.
        QTest::addColumn<int>("style");
        QTest::addColumn<quint32>("fontColor");
        QTest::addColumn<quint32>("fill");
        QTest::addColumn<int>("frame");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QByteArray>("cell");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("colors");
        const QByteArray black = "\\red0\\green0\\blue0;";
        const QByteArray top = "\\clvertalt";
        QTest::newRow("bold italic has no style") << int(fsBold | fsItalic) << 0u << 0x1FFFFFFFu << 0 << 0 << top
                                                  << QByteArray("\\li31\\ri31\\ql\\plain\\f0\\fs20\\cf1 Total") << black;
        QTest::newRow("italic") << int(fsItalic) << 0u << 0x1FFFFFFFu << 0 << 0 << top
                                << QByteArray("\\li31\\ri31\\ql\\plain\\f0\\fs20\\i\\cf1 Total") << black;
        QTest::newRow("underline") << int(fsUnderline) << 0u << 0x1FFFFFFFu << 0 << 0 << top
                                   << QByteArray("\\li31\\ri31\\ql\\plain\\f0\\fs20\\ul\\cf1 Total") << black;
        // A white font colour is still written as colour 1, black, in the table.
        QTest::newRow("white text as black") << 0 << 0xFFFFFFu << 0x1FFFFFFFu << 0 << 0 << top
                                             << QByteArray("\\li31\\ri31\\ql\\plain\\f0\\fs20\\cf1 Total") << black;
        // Colours are stored with red in the low byte: font colour 0xFF appears as
        // \red255\green0\blue0. The white fill adds no entry and no \clcbpat.
        QTest::newRow("white fill gives no shading") << 0 << 0xFFu << 0xFFFFFFu << 0 << 0 << top
                                                     << QByteArray("\\li31\\ri31\\ql\\plain\\f0\\fs20\\cf1 Total")
                                                     << QByteArray("\\red255\\green0\\blue0;");
        // The font colour takes index 1 and the fill comes after it, so the fill green 0x00FF00
        // becomes \clcbpat2.
        QTest::newRow("fill after the font colour")
            << 0 << 0xFF0000u << 0x00FF00u << 0 << 0 << QByteArray("\\clcbpat2\\clvertalt")
            << QByteArray("\\li31\\ri31\\ql\\plain\\f0\\fs20\\cf1 Total")
            << QByteArray("\\red0\\green0\\blue255;\\red0\\green255\\blue0;");
        // Frame value 15 gives all four borders, always written left, right, top, bottom, each 15
        // twips wide and single.
        QTest::newRow("borders left right top bottom")
            << 0 << 0u << 0x1FFFFFFFu << 15 << 0
            << QByteArray("\\clbrdrl\\brdrw15\\brdrs\\clbrdrr\\brdrw15\\brdrs\\clbrdrt\\brdrw15\\brdrs"
                          "\\clbrdrb\\brdrw15\\brdrs\\clvertalt")
            << QByteArray("\\li31\\ri31\\ql\\plain\\f0\\fs20\\cf1 Total") << black;
        QTest::newRow("right") << 0 << 0u << 0x1FFFFFFFu << 0 << 1 << top
                               << QByteArray("\\li31\\ri31\\qr\\plain\\f0\\fs20\\cf1 Total") << black;
        QTest::newRow("justified") << 0 << 0u << 0x1FFFFFFFu << 0 << 3 << top
                                   << QByteArray("\\li31\\ri31\\qj\\plain\\f0\\fs20\\cf1 Total") << black;
        QTest::newRow("centre, middle") << 0 << 0u << 0x1FFFFFFFu << 0 << 10 << QByteArray("\\clvertalc")
                                        << QByteArray("\\li31\\ri31\\qc\\plain\\f0\\fs20\\cf1 Total") << black;
        QTest::newRow("bottom") << 0 << 0u << 0x1FFFFFFFu << 0 << 16 << QByteArray("\\clvertalb")
                                << QByteArray("\\li31\\ri31\\ql\\plain\\f0\\fs20\\cf1 Total") << black;
    }

    void rowVariants()
    {
        QFETCH(int, style);
        QFETCH(quint32, fontColor);
        QFETCH(quint32, fill);
        QFETCH(int, frame);
        QFETCH(int, alignment);
        QFETCH(QByteArray, cell);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, colors);
        auto memo = total();
        memo->Font.Style = style;
        memo->Font.Color = fontColor;
        memo->FillColor = fill;
        memo->FrameTyp = quint16(frame);
        memo->Alignment = alignment;
        TqpRtfAdvExport filter;
        const QByteArray doc = onePage({memo.get()}, filter);
        // The cell prefix sits between the empty left cell ending at 315 and the text cell ending
        // at 1890, so a change in the order of cell control words fails here.
        QVERIFY2(doc.contains(kRow + "283\\cellx315" + cell + "\\cellx1890\\pard\\intbl\\cell\\pard\\intbl" + text +
                              "\\cell\\row"),
                 doc.constData());
        // The colour table is matched as a whole, so an extra or reordered colour also fails.
        QVERIFY2(doc.contains("{\\colortbl;" + colors + "}\r\n"), doc.constData());
    }

    void emptyTexts()
    {
        auto empty = memoAt(20, 40, 100, 18, QString());
        TqpRtfAdvExport filter;
        // A memo with no text and no frame produces no cell at all: nothing ends at the memo's
        // right edge of 1890.
        QVERIFY(!onePage({empty.get()}, filter).contains("\\cellx1890"));
        // With a bottom frame the same empty memo gets a cell after all. It is written with its
        // border and an empty run after \cf1.
        empty->FrameTyp = qpftBottom;
        QVERIFY(onePage({empty.get()}, filter)
                    .contains("\\clbrdrb\\brdrw15\\brdrs\\clvertalt\\cellx1890\\pard\\intbl\\cell\\pard\\intbl"
                              "\\li31\\ri31\\ql\\plain\\f0\\fs20\\cf1 \\cell"));
    }

    // A text beside a taller one shares its row, set down by space above
    // it to where its box is; beside two texts one above the other the
    // rows follow every edge, the taller text's cell merged down over them
    // with its frame's top on its first piece and its bottom on its last.
    void tallerNeighbour()
    {
        // The tall memo spans 0 to 40 units, which is 630 twips and the whole row. The memo beside
        // it starts 20 units lower.
        auto tall = memoAt(0, 0, 100, 40, QStringLiteral("uzun"));
        tall->FrameTyp = 15;
        auto beside = memoAt(200, 20, 100, 20, QStringLiteral("yan"));
        TqpRtfAdvExport filter;
        QByteArray doc = onePage({tall.get(), beside.get()}, filter);
        // The cells end at 100, 200 and 300 units (1575, 3150 and 4724). The lower text gets
        // \sb315, 20 units of space before, in place of a row of its own.
        QVERIFY2(doc.contains(kRow + "630\\clbrdrl\\brdrw15\\brdrs\\clbrdrr\\brdrw15\\brdrs\\clbrdrt\\brdrw15\\brdrs"
                                     "\\clbrdrb\\brdrw15\\brdrs\\clvertalt\\cellx1575\\cellx3150\\clvertalt\\cellx4724"
                                     "\\pard\\intbl\\li31\\ri31\\ql\\plain\\f0\\fs20\\cf1 uzun\\cell\\pard\\intbl\\cell"
                                     "\\pard\\intbl\\li31\\ri31\\sb315\\ql\\plain\\f0\\fs20\\cf1 yan\\cell\\row"),
                 doc.constData());

        // Adding a memo at 0 to 20 beside the tall one splits the span at 20 units into two rows
        // of 315. The tall cell starts the merge with \clvmgf and continues it with \clvmrg.
        auto above = memoAt(200, 0, 100, 20, QStringLiteral("üst"));
        doc = onePage({tall.get(), above.get(), beside.get()}, filter);
        // Each row is on its own line, so splitting from the first row start lists the rows in
        // order.
        const QList<QByteArray> rows = doc.mid(doc.indexOf(kRow)).split('\n');
        QVERIFY2(rows.at(0).startsWith(kRow + "315\\clvmgf\\clbrdrl\\brdrw15\\brdrs\\clbrdrr\\brdrw15\\brdrs"
                                              "\\clbrdrt\\brdrw15\\brdrs\\clvertalt\\cellx1575\\cellx3150"),
                 rows.at(0).constData());
        QVERIFY2(rows.at(0).contains("uzun\\cell"), rows.at(0).constData());
        QVERIFY2(rows.at(1).startsWith(kRow + "315\\clvmrg\\clbrdrl\\brdrw15\\brdrs\\clbrdrr\\brdrw15\\brdrs"
                                              "\\clbrdrb\\brdrw15\\brdrs\\clvertalt\\cellx1575\\cellx3150\\clvertalt"
                                              "\\cellx4724\\pard\\intbl\\cell\\pard\\intbl\\cell\\pard\\intbl"),
                 rows.at(1).constData());
        QVERIFY2(rows.at(1).contains("yan\\cell\\row"), rows.at(1).constData());
    }

    // Texts on top of each other cannot share cells: the later one is a
    // frame at its place, and no text is lost.
    void overlappingTextsAsFrames()
    {
        // The second memo starts inside the first, 50 units right and 5 units down, so the two
        // cannot sit in one table.
        auto first = memoAt(10, 20, 100, 18, QStringLiteral("birinci"));
        auto second = memoAt(60, 25, 100, 18, QStringLiteral("ikinci"));
        TqpRtfAdvExport filter;
        const QByteArray doc = onePage({first.get(), second.get()}, filter);
        QVERIFY2(doc.contains("\\cf1 birinci\\cell"), doc.constData());
        // The frame is positioned on the page. 60 units gives \posx945 and 25 units gives
        // \posy394. Its width of 100 units gives \absw1575, and its exact height (negative \absh)
        // of 18 units gives 283.
        QVERIFY2(doc.contains("\\pard\\phpg\\pvpg\\posx945\\posy394\\absw1575\\absh-283\\li31\\ri31\\ql\\plain\\f0"
                              "\\fs20\\cf1 ikinci\\par"),
                 doc.constData());
    }

    void rowsInPageOrder()
    {
        // Rows from the top, cells from the left; the longer of two texts
        // at one place is a frame after the page's rows.
        auto c = memoAt(10, 50, 100, 18, QStringLiteral("c"));
        // The views are handed over out of page order. The same order comes out however they are
        // given.
        auto b = memoAt(140, 20, 100, 18, QStringLiteral("b"));
        auto longer = memoAt(10, 20, 100, 18, QStringLiteral("a-long"));
        auto a = memoAt(10, 20, 100, 18, QStringLiteral("a"));
        TqpRtfAdvExport filter;
        const QByteArray doc = onePage({c.get(), b.get(), longer.get(), a.get()}, filter);
        // Collects each text that follows \cf1 up to the next \cell or \par, in document order, so
        // row cells and trailing frames are both caught.
        QList<QByteArray> texts;
        for (const auto &m :
             QRegularExpression(QStringLiteral("\\\\cf1 ([^\\\\]*)\\\\(?:cell|par)")).globalMatch(QString::fromLatin1(doc)))
            texts << m.captured(1).toLatin1();
        QCOMPARE(texts, (QList<QByteArray>{"a", "b", "c", "a-long"}));
    }

    void scales()
    {
        // ScaleX 0.5 and ScaleY 2 apply to the text: its left edge of 20 units becomes 157 twips,
        // its right edge of 120 becomes 945, its height becomes 567 and its 2-unit side gaps
        // become \li16\ri16.
        auto memo = total();
        // The line runs horizontally from x 100 to 400 with zero height.
        auto line = std::make_unique<TqpLineView>();
        line->SetBounds(100, 200, 300, 0);
        TqpRtfAdvExport filter;
        filter.ScaleX = 0.5;
        filter.ScaleY = 2;
        // The line's cell starts at its scaled left edge, 50 units or 787 twips. The picture keeps
        // its unscaled width of 300 units (4724 twips, \picw8333 in hundredths of a millimetre),
        // so the row reaches 787 + 4724 = 5511, and the text's row stretches to that width too.
        const QByteArray doc = onePage({memo.get(), line.get()}, filter);
        // Texts scale in both directions; pictures move with ScaleX only.
        QVERIFY2(doc.contains(kRow + "567\\cellx157\\clvertalt\\cellx945\\cellx5511\\pard\\intbl\\cell\\pard\\intbl"
                                     "\\li16\\ri16"),
                 doc.constData());
        // A line is a row of its own, as thin as rows may be (two units).
        QVERIFY2(doc.contains(kRow + "32\\cellx787\\cellx5511\\pard\\intbl\\cell\\pard\\intbl\\plain\\fs2 "
                                     "{\\pict\\wmetafile8\\picw8333\\pich0\\picwgoal4724\\pichgoal16 \\picbmp\\picbpp4\r\n"),
                 doc.constData());
    }

    void pictureRecord()
    {
        auto line = std::make_unique<TqpLineView>();
        // A 40-unit line at x 10: its cell runs from 157 to 787 twips. The picture is 630 twips
        // wide, or 1111 hundredths of a millimetre.
        line->SetBounds(10, 20, 40, 0);
        line->FrameWidth = 1;
        TqpRtfAdvExport filter;
        const QByteArray doc = onePage({line.get()}, filter);
        const qsizetype start = doc.indexOf("{\\pict");
        QVERIFY(start > 0);
        QVERIFY(doc.contains("\\cellx157\\cellx787\\pard\\intbl\\cell\\pard\\intbl\\plain\\fs2 "
                             "{\\pict\\wmetafile8\\picw1111\\pich0\\picwgoal630\\pichgoal16 \\picbmp\\picbpp4\r\n"));
        const QList<QByteArray> lines = doc.mid(start).split('\n');
        // The metafile wraps a bitmap of 41 by 1 pixels.
        const QByteArray wmf = lines.at(1).trimmed();
        QVERIFY2(wmf.startsWith("010009000003"), wmf.constData());
        QByteArray hex;
        int i = 2;
        // The bitmap's hex is gathered line by line, each line at most 128 characters, until the
        // line holding the metafile's closing record before \cell. Only the part of that line
        // before the marker is kept.
        for (; !lines.at(i).contains("030000000000}\\cell"); ++i) {
            QVERIFY(lines.at(i).trimmed().size() <= 128);
            hex += lines.at(i).trimmed();
        }
        hex += lines.at(i).left(lines.at(i).indexOf("030000000000}\\cell"));
        const QByteArray dib = QByteArray::fromHex(hex);
        // This value is derived from the bitmap's byte length. The expected header below carries
        // it twice, and carries it plus 36 once, so any change in the bitmap's size must change
        // the header with it.
        const quint32 n = quint32(dib.size() + 14) / 2 + 7;
        // Formats v as the given number of bytes, low byte first, each as two uppercase hex
        // digits. For example, 41 with 2 bytes gives "2900".
        auto le = [](quint32 v, int bytes) {
            QByteArray out;
            for (int k = 0; k < bytes; ++k)
                out += QByteArray::number((v >> (8 * k)) & 0xFF, 16).rightJustified(2, '0').toUpper();
            return out;
        };
        // The header is compared with the bitmap's height of 1 and width of 41 in three places.
        QCOMPARE(wmf, "010009000003" + le(n + 36, 4) + "0000" + le(n, 4) +
                          "0000050000000b0200000000050000000c02" + le(1, 2) + le(41, 2) +
                          "05000000090200000000050000000102ffffff000400000007010300" + le(n, 4) +
                          "430f2000cc000000" + le(1, 2) + le(41, 2) + "00000000" + le(1, 2) + le(41, 2) +
                          "00000000");
        // The bytes are the bitmap, with the rule drawn in it.
        QByteArray file = "BM" + QByteArray(12, '\0') + dib;
        // A 14-byte BMP file header is put in front of the bitmap so that QImage can read it. The
        // file's total size goes at offset 2, and the data offset goes at offset 10, worked out as
        // the bitmap header size read from the bitmap's first four bytes plus 14.
        qToLittleEndian<quint32>(quint32(file.size()), file.data() + 2);
        qToLittleEndian<quint32>(qFromLittleEndian<quint32>(dib.constData()) + 14, file.data() + 10);
        const QImage image = QImage::fromData(file, "BMP");
        QCOMPARE(image.size(), QSize(41, 1));
        // Pixel 20 is the middle of the 41, where the drawn rule must be black.
        QCOMPARE(qGray(image.pixel(20, 0)), 0);

        // With pictures turned off, the line leaves no \pict at all.
        filter.ExportPictures = false;
        QVERIFY(!onePage({line.get()}, filter).contains("\\pict"));
    }

    void richTextRow()
    {
        // The rich view support is set up before the rich view is created.
        qpInitRichView();
        auto rich = std::make_unique<TqpRichView>();
        // A height of 36 units gives the row height of 567.
        rich->SetBounds(20, 40, 100, 36);
        rich->FrameTyp = qpftTop;
        // The loaded text has bold runs and a paragraph break. The cell keeps only the plain
        // characters: the escaped bytes pass through, the control word's delimiter space is
        // dropped and \par becomes \line.
        rich->RichEdit.LoadFromBytes("{\\rtf1\\ansi\\ansicpg1254{\\fonttbl{\\f0 Arial;}}\\f0\\b Kal\\'fdn\\b0  sat\\'fdr\\par ikinci}");
        TqpRtfAdvExport filter;
        const QByteArray doc = onePage({rich.get()}, filter);
        QVERIFY2(doc.contains(kRow + "567\\cellx315\\clbrdrt\\brdrw15\\brdrs\\clvertalt\\cellx1890\\pard\\intbl\\cell"
                                     "\\pard\\intbl\\li31\\ri31\\ql\\plain Kal\\'fdn sat\\'fdr\\line ikinci\\cell\\row"),
                 doc.constData());
    }

    void pageBreaksAndRange()
    {
        auto report = numberedReport(2);
        TqpRtfAdvExport filter;
        QByteArray doc = exported(*report, filter);
        // Two pages give exactly one \page, between the two page texts, and none after the last
        // page.
        QCOMPARE(doc.count("\\page"), 1);
        QVERIFY(doc.indexOf("Sayfa 1") < doc.indexOf("\\page") && doc.indexOf("\\page") < doc.indexOf("Sayfa 2"));
        // With the range "2" only the second page is written, so no break is needed before it.
        filter.PageRange = QStringLiteral("2");
        doc = exported(*report, filter);
        QCOMPARE(doc.count("\\page"), 0);
        QVERIFY(!doc.contains("Sayfa 1"));
        QVERIFY(doc.contains("Sayfa 2"));
        // The range is cleared before turning breaks off, so the last check covers both pages.
        filter.PageRange.clear();
        filter.PageBreaks = false;
        QCOMPARE(exported(*report, filter).count("\\page"), 0);
    }

    // Without page breaks the pages follow one another down the document:
    // nothing is placed on a sheet by position, and the second page's text
    // comes as far below the first page's as its own page puts it.
    void pagesFollowWithoutBreaks()
    {
        auto report = numberedReport(2);
        TqpRtfAdvExport filter;
        filter.PageBreaks = false;
        const QByteArray doc = exported(*report, filter);
        // Neither a page break nor a frame positioned on the sheet (\pvpg) may appear.
        QVERIFY(!doc.contains("\\pvpg"));
        QVERIFY(!doc.contains("\\page"));
        // Rows of "Sayfa n" (60 to 80 units) after an empty row from the
        // sheet's top: 945 and 315 twips, twice.
        int above = 0;
        // Adds up the height of every row before the row holding "Sayfa 2". The height is the
        // digits between \trrh- and the next backslash: an empty row of 60 units (945), "Sayfa 1"
        // at 20 units (315), then the second page's empty row (945).
        for (const QByteArray &row : doc.split('\n')) {
            if (row.contains("Sayfa 2"))
                break;
            if (row.startsWith(kRow))
                above += row.mid(kRow.size(), row.indexOf('\\', kRow.size()) - kRow.size()).toInt();
        }
        QCOMPARE(above, 945 + 315 + 945);
        // Reads back the x.rtf written by the export just above.
        const QString back = unrtf(dir.filePath(QStringLiteral("x.rtf")));
        QVERIFY2(back.indexOf(QStringLiteral("Sayfa 1")) < back.indexOf(QStringLiteral("Sayfa 2")), qPrintable(back));
    }

    void landscapePages()
    {
        TqpReport report;
        auto memo = total();
        addPage(report, {memo.get()}, true);
        TqpRtfAdvExport filter;
        // The landscape section flag ends its line, and the first row starts directly on the next
        // line.
        QVERIFY(exported(report, filter).contains("\\lndscpsxn \r\n" + kRow));
    }

    void fontTableLines()
    {
        // Entries of 59 characters: four fit a line of 254 with "{\\fonttbl".
        std::vector<std::unique_ptr<TqpMemoView>> memos;
        std::vector<TqpView *> objects;
        for (int i = 0; i < 8; ++i) {
            memos.push_back(memoAt(10, 20 * i, 100, 18, QStringLiteral("x")));
            memos.back()->Font.Name = QStringLiteral("Font%1").arg(i).leftJustified(40, QLatin1Char('n'));
            objects.push_back(memos.back().get());
        }
        memos.push_back(memoAt(10, 500, 100, 18, QStringLiteral("x")));
        // A name of 300 characters cannot share a line, so it gets one of its own.
        memos.back()->Font.Name = QString(300, QLatin1Char('L'));
        objects.push_back(memos.back().get());
        TqpRtfAdvExport filter;
        const QByteArray doc = onePage(objects, filter);
        // Takes the font table from its start up to the colour table, so the last split piece
        // after the final line feed is empty.
        const QByteArray table = doc.mid(doc.indexOf("{\\fonttbl"), doc.indexOf("{\\colortbl") - doc.indexOf("{\\fonttbl"));
        const QList<QByteArray> lines = table.split('\n');
        // Two lines of four entries, the long entry alone with the table's end.
        QCOMPARE(lines.size(), 4);
        // The +1 is the carriage return left before each line feed.
        QCOMPARE(lines.at(0).size(), 9 + 4 * 59 + 1);
        QVERIFY(lines.at(0).startsWith("{\\fonttbl{\\f0\\fcharset162 Font0"));
        QCOMPARE(lines.at(1).size(), 4 * 59 + 1);
        QVERIFY(lines.at(1).startsWith("{\\f4\\fcharset162 Font4"));
        QVERIFY(lines.at(2).startsWith("{\\f8\\fcharset162 LLL"));
        QVERIFY(lines.at(2).endsWith(";}}\r"));
        QVERIFY(lines.at(3).isEmpty());
    }

    void escapingReadBack()
    {
        // Every character of Windows-1254 from the space on, and the three
        // RTF must escape; unrtf reads back the same text.
        QString all;
        // Skips 127 and the bytes from 0x80 to 0x9F whose Windows-1254 character is a C1 control.
        // Every other byte's character is kept.
        for (int b = 32; b < 256; ++b)
            if (b != 127 && (b < 0x80 || b > 0x9F || qpAnsiToChar((unsigned char)b).unicode() > 0x9F))
                all += qpAnsiToChar((unsigned char)b);
        const QString text = QStringLiteral("a\\b{c}d ") + all;
        QCOMPARE(TqpRtfAdvExport::EscapeText(QStringLiteral("\\{}ş\u0259\r\nx")),
                 QByteArray("\\\\\\{\\}\\'fe\\u601?\\line x"));
        auto memo = memoAt(20, 40, 700, 18, text);
        TqpReport report;
        addPage(report, {memo.get()});
        TqpRtfAdvExport filter;
        exported(report, filter, QStringLiteral("all.rtf"));
        const QString back = unrtf(dir.filePath(QStringLiteral("all.rtf")));
        // The text is compared after collapsing whitespace runs, so only line wrapping in the
        // read-back text may differ.
        QVERIFY2(back.contains(text.simplified()), qPrintable(back));
    }

    void namesInPageOrderByUnrtf()
    {
        const QStringList names{"Ayşe Yılmaz", "Çağrı Öztürk", "İsmail Güneş", "Şule Ağaoğlu", "Ümit Işık", "Gülşen Çelik"};
        TqpReport report;
        std::vector<std::unique_ptr<TqpMemoView>> memos;
        for (int page = 0; page < 3; ++page) {
            std::vector<TqpView *> objects;
            // Written bottom up: the document puts them in page order.
            for (int row = 1; row >= 0; --row) {
                // Two framed memos per page, 20 units apart. Names 0 and 1 go on the first page, 2
                // and 3 on the second, and so on.
                memos.push_back(memoAt(40, 60 + 20 * row, 300, 18, names.at(page * 2 + row)));
                memos.back()->FrameTyp = 15;
                objects.push_back(memos.back().get());
            }
            addPage(report, objects);
        }
        TqpRtfAdvExport filter;
        exported(report, filter, QStringLiteral("names.rtf"));
        const QString back = unrtf(dir.filePath(QStringLiteral("names.rtf")));
        // Each name is searched for only after the end of the previous one, so a name out of
        // order, or one missing (-1), fails.
        qsizetype at = 0;
        for (const QString &name : names) {
            const qsizetype found = back.indexOf(name, at);
            QVERIFY2(found >= at, qPrintable(name + QStringLiteral(" in ") + back));
            at = found + name.size();
        }
    }

    // Every row ends where the widest does: a word processor stretches a
    // narrower row's cells to the table's width, under whatever stands
    // beside them.
    void rowsAsWideAsTheWidest()
    {
        // The widest memo ends at 620 units, which is 9764 twips. Every row's last \cellx must
        // equal that.
        auto wide = memoAt(20, 40, 600, 18, QStringLiteral("geniş"));
        auto narrow = memoAt(20, 60, 300, 18, QStringLiteral("dar"));
        auto beside = memoAt(20, 80, 200, 18, QStringLiteral("yanında"));
        TqpRtfAdvExport filter;
        const QByteArray doc = onePage({wide.get(), narrow.get(), beside.get()}, filter);
        // Matches the last \cellx of a line: a negative lookahead ensures no further \cellx
        // follows.
        const QRegularExpression lastCell(QStringLiteral("\\\\cellx(\\d+)(?!.*\\\\cellx)"));
        int rows = 0;
        for (const QByteArray &line : doc.split('\n')) {
            if (!line.startsWith(kRow))
                continue;
            ++rows;
            QCOMPARE(lastCell.match(QString::fromLatin1(line)).captured(1), QStringLiteral("9764"));
        }
        // At least one row per memo is expected, so the loop cannot pass by finding no rows.
        QVERIFY(rows >= 3);
    }

    // LibreOffice lays the document out page for page as prepared: each
    // page on a sheet of its own, however full, and a right-aligned text
    // beside a picture ends where its own cell does.
    void pagesInAWordProcessor()
    {
        // Needs LibreOffice in PATH. Without it the test is skipped, not failed.
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            QSKIP("LibreOffice is not installed");
        constexpr int kPages = 4;
        TqpReport report;
        std::vector<std::unique_ptr<TqpView>> objects;
        for (int page = 1; page <= kPages; ++page) {
            std::vector<TqpView *> views;
            // Rows down to the sheet's foot, the page number last.
            for (int row = 0; row < 40; ++row) {
                // Forty rows 24 units apart: the last ends at 996 units. The page number at 1010
                // to 1030 ends 286 mm down the sheet.
                objects.push_back(memoAt(40, 40 + 24 * row, 300, 20, QStringLiteral("satır %1.%2").arg(page).arg(row)));
                views.push_back(objects.back().get());
            }
            objects.push_back(memoAt(40, 1010, 600, 20, QStringLiteral("Sayfa %1").arg(page)));
            views.push_back(objects.back().get());
            if (page == 1) {
                auto picture = std::make_unique<TqpLineView>();
                // A vertical line of 200 units at x 500. The right-aligned text at 350 to 450
                // stands beside it.
                picture->SetBounds(500, 40, 0, 200);
                views.push_back(picture.get());
                objects.push_back(std::move(picture));
                auto right = memoAt(350, 40, 100, 20, QStringLiteral("sağda"));
                right->Alignment = qptaRight;
                views.push_back(right.get());
                objects.push_back(std::move(right));
            }
            addPage(report, views);
        }
        TqpRtfAdvExport filter;
        exported(report, filter, QStringLiteral("pages.rtf"));
        QProcess convert;
        // A LibreOffice profile inside the temporary directory is used, and the RTF is converted
        // headless to pages.pdf in the same directory.
        convert.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("lo")),
                                QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                                QStringLiteral("--outdir"), dir.path(), dir.filePath(QStringLiteral("pages.rtf"))});
        QVERIFY(convert.waitForFinished(180000));
        const QString pdf = dir.filePath(QStringLiteral("pages.pdf"));
        QVERIFY2(QFileInfo::exists(pdf), convert.readAllStandardError().constData());
        // Asks pdftotext for one page more than the report has. That page must be missing
        // (non-zero exit) or hold no words.
        for (int page = 1; page <= kPages + 1; ++page) {
            QProcess text;
            text.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                      QString::number(page), QStringLiteral("-bbox"), pdf,
                                                      QStringLiteral("-")});
            QVERIFY(text.waitForFinished(30000));
            const QString words = QString::fromUtf8(text.readAllStandardOutput());
            if (page > kPages) {
                QVERIFY2(text.exitCode() != 0 || !words.contains(QStringLiteral("<word")), "a page too many");
                break;
            }
            QVERIFY2(words.contains(QStringLiteral(">satır</word>")), qPrintable(QStringLiteral("page %1").arg(page)));
            // pdftotext splits "satır 1.0" into words, so the first and the last row's number show
            // that each page carries all forty of its rows.
            QVERIFY2(words.contains(QStringLiteral(">%1.0</word>").arg(page)) &&
                         words.contains(QStringLiteral(">%1.39</word>").arg(page)),
                     qPrintable(QStringLiteral("page %1: %2").arg(page).arg(words.left(2000))));
            // Exactly one "Sayfa" per sheet shows that no report page spilled onto another sheet.
            QVERIFY2(words.contains(QStringLiteral(">%1</word>").arg(page)) && words.count(QStringLiteral(">Sayfa<")) == 1,
                     qPrintable(QStringLiteral("page %1").arg(page)));
            if (page == 1) {
                // At the cell's right edge, 450 units less the text's gap, in points (5/18 mm a unit).
                const QRegularExpression right(QStringLiteral("xMax=\"([0-9.]+)\"[^>]*>sağda<"));
                const double xMax = right.match(words).captured(1).toDouble();
                // 448 units × 5/18 mm × 72/25.4 is about 352.8 points. A tolerance of 3 points is
                // allowed.
                QVERIFY2(qAbs(xMax - 448 * 72 / 25.4 * 5 / 18) < 3, qPrintable(QString::number(xMax)));
            }
        }
    }
};

EXPORT_TEST(TestRtfExport)
#include "test_rtf_export.moc"
