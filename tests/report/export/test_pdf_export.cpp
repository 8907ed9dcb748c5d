// The PDF filter's own writer read back by poppler (pdftotext, pdffonts,
// pdfinfo, pdftoppm): Turkish text and PDF's special characters as text,
// font subsets, rotated and clipped text, pictures, pages of either
// orientation, an empty page, and every page looking as the preview draws it.

#include "export_fixtures.h"
#include "export_tests.h"
#include "pdf_export.h"
#include "report/model/picture_view.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <canvas.h>
#include <pdf_writer.h>

namespace {

// Report units to the points of a page rendered at 72 pixels per inch.
constexpr double kPointsPerUnit = 72.0 / 91.44;

QRect pointsOf(int left, int top, int width, int height)
{
    return QRectF(left * kPointsPerUnit, top * kPointsPerUnit, width * kPointsPerUnit, height * kPointsPerUnit)
        .toAlignedRect();
}

// Pixels darker than mid-grey inside the rectangle.
int darkPixels(const QImage &image, const QRect &area)
{
    int dark = 0;
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    return dark;
}

} // namespace

class TestPdfExport : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    TqpReport report;
    std::vector<std::unique_ptr<TqpView>> views;
    QString pdf;

    TqpMemoView *memo(int left, int top, int width, int height, const QString &text, const QString &font = {},
                      int size = 10)
    {
        auto view = memoAt(left, top, width, height, text);
        if (!font.isEmpty())
            view->Font.Name = font;
        view->Font.Size = size;
        views.push_back(std::move(view));
        return static_cast<TqpMemoView *>(views.back().get());
    }

    // Page `page` (1-based) rendered by poppler.
    QImage rendered(int page, int dpi = 72) const
    {
        const QString base = dir.filePath(QStringLiteral("sayfa%1_%2").arg(page).arg(dpi));
        const Run r = run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"),
                                                       QString::number(page), QStringLiteral("-l"), QString::number(page),
                                                       QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, base});
        return r.exitCode == 0 ? QImage(base + QStringLiteral(".png")) : QImage();
    }

    // Poppler's words of a page with their boxes.
    QString words(int page) const
    {
        return run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                 QString::number(page), QStringLiteral("-bbox"), pdf,
                                                 QStringLiteral("-")})
            .out;
    }

    // The text of a page's top left quarter, away from the rotated and the cut text.
    QString pageText(int page) const
    {
        return run(QStringLiteral("pdftotext"),
                   {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                    QStringLiteral("-x"), QStringLiteral("0"), QStringLiteral("-y"), QStringLiteral("0"),
                    QStringLiteral("-W"), QStringLiteral("420"), QStringLiteral("-H"), QStringLiteral("200"),
                    QStringLiteral("-layout"), pdf, QStringLiteral("-")})
            .out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // Page 1: three faces, two sizes of one, a glyph shown once, PDF's
        // delimiters, a rotated text, a text cut at its object's edge and a picture.
        TqpMemoView *turkish = memo(60, 60, 500, 20, QStringLiteral("Çağrı Öztürk İĞÜŞÖÇ ığüşöç"));
        TqpMemoView *special = memo(60, 100, 500, 30, QStringLiteral("Bölüm (1) \\ yol ) ("),
                                    QStringLiteral("Times New Roman"), 14);
        special->Font.Style = 1; // bold
        TqpMemoView *large = memo(60, 150, 500, 40, QStringLiteral("Büyük Arial"), QString(), 20);
        TqpMemoView *once = memo(60, 210, 100, 20, QStringLiteral("ş"), QStringLiteral("Courier New"));
        TqpMemoView *upright = memo(700, 60, 30, 300, QStringLiteral("Dikey yazı"), QString(), 12);
        upright->Alignment = qptaVertical;
        TqpMemoView *cut = memo(60, 260, 80, 20, QStringLiteral("KesilenUzunMetinBuradaBitmezDevamEder"));
        auto picture = std::make_unique<TqpPictureView>();
        QImage blue(8, 8, QImage::Format_RGB32);
        blue.fill(QColor(0, 0, 255));
        picture->Picture.SetBitmap(blue);
        picture->SetBounds(400, 400, 100, 100);
        addPage(report, {turkish, special, large, once, upright, cut, picture.get()});
        views.push_back(std::move(picture));
        // Page 2 landscape, page 3 empty, page 4 portrait again.
        addPage(report, {memo(900, 60, 200, 20, QStringLiteral("Yatay sayfa"))}, true);
        addPage(report, {});
        TqpMemoView *spaced = memo(60, 300, 600, 20, QStringLiteral("Aralıklı yazı"));
        spaced->CharSpacing = 3;
        addPage(report, {memo(60, 60, 200, 20, QStringLiteral("Son sayfa")), spaced});
        report.ShowProgress = false;

        TqpPdfExport filter;
        filter.ShowDialog = false;
        pdf = dir.filePath(QStringLiteral("deneme.pdf"));
        QVERIFY(report.ExportTo(&filter, pdf));
    }

    // The file is sound to poppler: nothing reported while reading it.
    void readsWithoutComplaint()
    {
        const Run info = run(QStringLiteral("pdfinfo"), {pdf});
        QCOMPARE(info.exitCode, 0);
        QVERIFY2(info.err.isEmpty(), qPrintable(info.err));
        const Run text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY2(text.err.isEmpty(), qPrintable(text.err));
        QVERIFY(info.out.contains(QRegularExpression(QStringLiteral("Pages:\\s+4\\n"))));
    }

    void textReadsBack_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("turkish, special, sizes, once")
            << 1
            << QStringList{"Çağrı Öztürk İĞÜŞÖÇ ığüşöç", "Bölüm (1) \\ yol ) (", "Büyük Arial", "ş"};
        QTest::newRow("landscape") << 2 << QStringList{};
        QTest::newRow("empty page") << 3 << QStringList{};
        QTest::newRow("last") << 4 << QStringList{"Son sayfa"};
    }

    void textReadsBack()
    {
        QFETCH(int, page);
        QFETCH(QStringList, lines);
        QStringList read;
        for (const QString &line : pageText(page).split(QLatin1Char('\n')))
            read << line.trimmed().remove(QLatin1Char('\f'));
        read.removeAll(QString());
        QCOMPARE(read, lines);
    }

    // One subset a face, whatever its sizes, each with its character map.
    void fontsAreEmbeddedSubsets()
    {
        const Run fonts = run(QStringLiteral("pdffonts"), {pdf});
        QCOMPARE(fonts.exitCode, 0);
        QStringList rows = fonts.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
        rows.sort();
        QCOMPARE(rows.size(), 3);
        static const QRegularExpression row(QStringLiteral(
            "^[A-Z]{6}\\+(\\S+)\\s+CID TrueType\\s+Identity-H\\s+yes yes yes\\s+\\d+\\s+0$"));
        QStringList faces;
        for (const QString &r : std::as_const(rows)) {
            const QRegularExpressionMatch m = row.match(r);
            QVERIFY2(m.hasMatch(), qPrintable(r));
            faces << m.captured(1);
        }
        faces.sort();
        QCOMPARE(faces, QStringList({"LiberationMono-Regular", "LiberationSans-Regular", "LiberationSerif-Bold"}));
    }

    // A landscape page's text where its sheet has it, on the far right.
    void pagesKeepTheirPaper()
    {
        const QString box = words(2);
        static const QRegularExpression word(QStringLiteral("<word xMin=\"([\\d.]+)\"[^>]*>Yatay</word>"));
        const QRegularExpressionMatch w = word.match(box);
        QVERIFY2(w.hasMatch(), qPrintable(box));
        QVERIFY2(std::abs(w.captured(1).toDouble() - (900 + 2) * kPointsPerUnit) < 3, qPrintable(w.captured(1)));

        const Run info = run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                        QStringLiteral("4"), pdf});
        static const QRegularExpression size(QStringLiteral("Page\\s+(\\d) size:\\s+(\\d+) x (\\d+) pts"));
        QStringList sizes;
        for (auto it = size.globalMatch(info.out); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            sizes << m.captured(2) + QLatin1Char('x') + m.captured(3);
        }
        QCOMPARE(sizes, QStringList({"595x842", "842x595", "595x842", "595x842"}));
    }

    // The rotated text runs upwards, the glyph shown once is drawn, the cut
    // text stops at its object's edge and the picture is there in its colour.
    void drawnWhereThePreviewHasIt()
    {
        const QImage page = rendered(1);
        QVERIFY(!page.isNull());
        const QString box = words(1);
        static const QRegularExpression word(QStringLiteral(
            "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">Dikey</word>"));
        const QRegularExpressionMatch m = word.match(box);
        QVERIFY2(m.hasMatch(), qPrintable(box));
        const QRectF upright(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                             QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
        QVERIFY2(upright.height() > 2 * upright.width(), qPrintable(m.captured(0)));
        QVERIFY(pointsOf(700, 60, 30, 300).contains(upright.center().toPoint()));
        QVERIFY(darkPixels(page, pointsOf(700, 60, 30, 300)) > 20);

        QVERIFY(darkPixels(page, pointsOf(60, 210, 20, 20)) > 3);

        // Its second line is cut through, the ones after it are not drawn.
        QVERIFY(darkPixels(page, pointsOf(60, 260, 80, 20)) > 20);
        QCOMPARE(darkPixels(page, pointsOf(50, 283, 400, 60)), 0);

        const QRgb middle = page.pixel(pointsOf(400, 400, 100, 100).center());
        QCOMPARE(QColor(middle), QColor(0, 0, 255));
    }

    // Letters stand where the canvas measured them, spacing included, not
    // where the font's own advances would put them.
    void glyphsWhereMeasured()
    {
        const QRect sheet = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF())
                                .fullRectPixels(TPdfWriter::Resolution);
        // As large as the PDF's page, so that no object lies outside it.
        QImage probe(sheet.size(), QImage::Format_Mono);
        probe.setDotsPerMeterX(qRound(TPdfWriter::Resolution / 0.0254));
        probe.setDotsPerMeterY(qRound(TPdfWriter::Resolution / 0.0254));
        TCanvas canvas(&probe);
        canvas.setRecording(true, false);
        TqpEMFPages &pages = report.GetEMFPages();
        pages.GetPages(3).OnScreen = true;
        pages.Draw(3, &canvas, TRect{0, 0, sheet.width(), sheet.height()});
        // The spacing follows every letter, the last one too.
        const int extra = qRound(3.0 * sheet.width() / pages.GetPages(3).PrnInfo.SheetWidth);
        double measured = -1;
        for (const TCanvas::TextRecord &t : canvas.texts())
            if (t.text == QStringLiteral("Aralıklı yazı"))
                measured = (t.pos.x() + t.width - extra) * 72.0 / TPdfWriter::Resolution;
        QVERIFY(measured > 0);

        const QString box = words(4);
        static const QRegularExpression word(QStringLiteral("xMax=\"([\\d.]+)\"[^>]*>yazı</word>"));
        const QRegularExpressionMatch m = word.match(box);
        QVERIFY2(m.hasMatch(), qPrintable(box));
        QVERIFY2(std::abs(m.captured(1).toDouble() - measured) < 0.3,
                 qPrintable(QStringLiteral("%1 against %2").arg(m.captured(1)).arg(measured)));
    }

    // Every page looks as the preview draws it: pixels of the same page
    // drawn by the canvas onto an image, compared in small blocks, as
    // anti-aliasing of the glyphs differs in single pixels.
    void pagesLookAsThePreview()
    {
        TqpEMFPages &pages = report.GetEMFPages();
        for (int i = 0; i < pages.GetCount(); ++i) {
            const QImage pdfPage = rendered(i + 1, 100).convertToFormat(QImage::Format_Grayscale8);
            QVERIFY(!pdfPage.isNull());
            QImage preview(pdfPage.size(), QImage::Format_RGB32);
            preview.fill(Qt::white);
            preview.setDotsPerMeterX(3937);
            preview.setDotsPerMeterY(3937);
            {
                TCanvas canvas(&preview);
                TqpPageInfo &info = pages.GetPages(i);
                info.OnScreen = true;
                pages.Draw(i, &canvas, TRect{0, 0, preview.width(), preview.height()});
            }
            const QImage drawn = preview.convertToFormat(QImage::Format_Grayscale8);
            int worst = 0;
            constexpr int kBlock = 8;
            for (int by = 0; by + kBlock <= drawn.height(); by += kBlock)
                for (int bx = 0; bx + kBlock <= drawn.width(); bx += kBlock) {
                    int a = 0, b = 0;
                    for (int y = by; y < by + kBlock; ++y)
                        for (int x = bx; x < bx + kBlock; ++x) {
                            a += drawn.constScanLine(y)[x];
                            b += pdfPage.constScanLine(y)[x];
                        }
                    worst = std::max(worst, std::abs(a - b) / (kBlock * kBlock));
                }
            QVERIFY2(worst < 48, qPrintable(QStringLiteral("page %1: a block differs by %2").arg(i + 1).arg(worst)));
        }
    }
};

EXPORT_TEST(TestPdfExport)
#include "test_pdf_export.moc"
