// The drawing surface: font mapping and metrics (Liberation Sans stands in
// for Arial, so the widths below hold on every machine with the program's
// fonts), text placed by its cell's top-left corner, spacing and
// justification, rotation, clipping, edge rules of shapes, recording, and
// the colours each print job starts from, and the PDF writer drawing what a
// painter draws.

#include "canvas.h"
#include "pdf_writer.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainterPath>
#include <QTextDocument>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

QImage whitePage(int w = 200, int h = 120)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// The bounding box of the pixels that are not white.
QRect inkBox(const QImage &img)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != qRgb(255, 255, 255))
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

class TestCanvas : public QObject {
    Q_OBJECT
private slots:
    void windowsFontNamesAreMapped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("family");
        QTest::newRow("Arial") << "Arial" << "Liberation Sans";
        QTest::newRow("any case") << "times new roman" << "Liberation Serif";
        QTest::newRow("Courier New") << "Courier New" << "Liberation Mono";
        QTest::newRow("Tahoma") << "Tahoma" << "DejaVu Sans";
        QTest::newRow("MS Sans Serif") << "MS Sans Serif" << "DejaVu Sans";
        QTest::newRow("other names pass") << "DejaVu Serif" << "DejaVu Serif";
    }
    // The names templates carry are drawn in their installed (metric) twins,
    // by the canvas of every output alike: screen, preview, printer and PDF.
    void windowsFontNamesAreMapped()
    {
        QFETCH(QString, name);
        QFETCH(QString, family);
        QCOMPARE(mappedFontFamily(name), family);
        QCOMPARE(drawnFontFamily(name), family);
        QVERIFY(fontInstalled(name));
        const auto draw = [](const QString &fontName) {
            QImage img = whitePage();
            TCanvas c(&img);
            c.OpaqueBackground = false;
            c.Font.Name = fontName;
            c.Font.Height = -16;
            c.TextOut(4, 4, QStringLiteral("Ev Telefonu Gsm"));
            return img;
        };
        QCOMPARE(draw(name), draw(family));
        // ...and not as it draws some other face, so the comparison above means something.
        const QString other = family == QLatin1String("Liberation Sans") ? QStringLiteral("Liberation Serif")
                                                                         : QStringLiteral("Liberation Sans");
        QVERIFY(draw(name) != draw(other));
    }

    void unknownFontIsNotInstalled()
    {
        QVERIFY(!fontInstalled(QStringLiteral("Zelvan No Such Face")));
    }

    // A clip set on the painter by whoever owns it (the area a cached layer
    // is repainted in) bounds clipped text too, so nothing outside it is
    // drawn over again.
    void clippedTextStaysInsideThePaintersClip()
    {
        QImage img = whitePage();
        {
            TCanvas c(&img);
            c.OpaqueBackground = false;
            c.Font.Height = -13;
            c.Painter().setClipRect(QRect(0, 0, 30, 120));
            c.TextRect(QRect(10, 10, 150, 20), 10, 10, QStringLiteral("WWWWWWWW"));
        }
        const QRect ink = inkBox(img);
        QVERIFY(!ink.isEmpty());
        QVERIFY2(ink.right() < 30, qPrintable(QString::number(ink.right())));
    }

    void metricsOfArialTen()
    {
        QImage img = whitePage();
        TCanvas c(&img);
        c.Font.Height = -13; // Arial 10 at 96 pixels per inch
        QCOMPARE(c.Ascent(), 12);
        QCOMPARE(c.TextHeight(), 15);
        const int abc = c.TextWidth(QStringLiteral("abc"));
        QCOMPARE(abc, c.TextWidth(QStringLiteral("a")) + c.TextWidth(QStringLiteral("b")) + c.TextWidth(QStringLiteral("c")));
        QVERIFY(abc >= 18 && abc <= 22);
        c.CharacterExtra = 2;
        QCOMPARE(c.TextWidth(QStringLiteral("abc")), abc + 6);
        c.CharacterExtra = 0;
        // 7 extra pixels over 3 blanks: 3, 2, 2.
        const int plain = c.TextWidth(QStringLiteral("a b c d"));
        c.SetTextJustification(7, 3);
        QCOMPARE(c.TextWidth(QStringLiteral("a b c d")), plain + 7);
        QCOMPARE(c.TextWidth(QStringLiteral("a b")) - c.TextWidth(QStringLiteral("ab")), c.TextWidth(QStringLiteral(" ")));
        c.SetTextJustification(0, 0);
        QCOMPARE(c.TextWidth(QStringLiteral("a b c d")), plain);
        // A positive height is the cell height.
        c.Font.Height = 30;
        QVERIFY(qAbs(c.TextHeight() - 30) <= 1);
        QCOMPARE(c.MultiLineExtent(QStringLiteral("ab\r\nabcd\n")).height(), 3 * c.TextHeight());
    }

    void unusualSizesStaySane()
    {
        QImage img = whitePage();
        TCanvas c(&img);
        for (int h : {0, -1, -2000, 2000, -20000}) {
            c.Font.Height = h;
            QVERIFY(c.TextHeight() > 0);
            QVERIFY(c.TextWidth(QStringLiteral("abc")) >= 0);
            c.TextOut(0, 0, QStringLiteral("abc"));
        }
        c.TextOut(0, 0, QString());
        QCOMPARE(c.TextWidth(QString()), 0);
    }

    void textSitsBelowAndRightOfItsPoint()
    {
        QImage img = whitePage();
        {
            TCanvas c(&img);
            c.OpaqueBackground = false;
            c.Font.Height = -13;
            c.TextOut(40, 30, QStringLiteral("HÇ"));
        }
        const QRect ink = inkBox(img);
        QVERIFY2(ink.left() >= 40 && ink.left() <= 43, qPrintable(QString::number(ink.left())));
        QVERIFY(ink.top() >= 30 && ink.top() <= 33);   // capitals start a little below the cell top
        QVERIFY(ink.bottom() <= 30 + 15);              // the cedilla stays inside the cell
    }

    void opaqueTextFillsItsCell()
    {
        QImage img = whitePage();
        {
            TCanvas c(&img);
            c.Font.Height = -13;
            c.Brush.Color = 0x0000FF; // red, as 0x00BBGGRR
            c.TextOut(10, 10, QStringLiteral("ab"));
            QCOMPARE(QColor(img.pixel(10, 10)), QColor(Qt::red));
            const int w = c.TextWidth(QStringLiteral("ab"));
            QCOMPARE(QColor(img.pixel(10 + w, 10)), QColor(Qt::white));
            QCOMPARE(QColor(img.pixel(10, 10 + 15)), QColor(Qt::white));
        }
    }

    void rotatedTextRunsUpwards()
    {
        QImage img = whitePage(120, 200);
        {
            TCanvas c(&img);
            c.OpaqueBackground = false;
            c.Font.Height = -13;
            c.Font.Orientation = 900;
            c.TextOut(50, 150, QStringLiteral("Zelvan"));
        }
        const QRect ink = inkBox(img);
        QVERIFY(ink.left() >= 50 && ink.right() <= 50 + 15);
        QVERIFY(ink.bottom() <= 150 && ink.top() < 150 - 25);
    }

    void clippingAndShapeEdges()
    {
        QImage img = whitePage();
        {
            TCanvas c(&img);
            c.OpaqueBackground = false;
            c.Font.Height = -13;
            c.TextRect(QRect(10, 10, 8, 20), 10, 10, QStringLiteral("WWWW"));
        }
        QVERIFY(inkBox(img).right() < 18);

        img = whitePage();
        {
            TCanvas c(&img);
            c.Rectangle(10, 10, 20, 20);
            c.MoveTo(30, 5);
            c.LineTo(40, 5);
        }
        QCOMPARE(QColor(img.pixel(19, 19)), QColor(Qt::black));
        QCOMPARE(QColor(img.pixel(20, 20)), QColor(Qt::white));
        QCOMPARE(QColor(img.pixel(15, 15)), QColor(Qt::white)); // white brush inside
        QCOMPARE(QColor(img.pixel(39, 5)), QColor(Qt::black));
        QCOMPARE(QColor(img.pixel(40, 5)), QColor(Qt::white));
    }

    void recordingLogsWhatWasDrawn()
    {
        QImage img = whitePage();
        TCanvas c(&img);
        c.setRecording(true);
        c.Font.Name = QStringLiteral("Times New Roman");
        c.Font.Height = -16;
        c.TextRect(QRect(0, 0, 50, 20), 5, 6, QStringLiteral("Üye"));
        c.Pen.Style = psDash;
        c.MoveTo(1, 2);
        c.LineTo(30, 2);
        QCOMPARE(c.texts().size(), 1);
        QCOMPARE(c.texts()[0].text, QStringLiteral("Üye"));
        QCOMPARE(c.texts()[0].pos, QPoint(5, 6));
        QCOMPARE(c.texts()[0].font.Name, QStringLiteral("Times New Roman"));
        QCOMPARE(c.texts()[0].clip, QRect(0, 0, 50, 20));
        QCOMPARE(c.texts()[0].width, c.TextWidth(QStringLiteral("Üye")));
        QCOMPARE(c.shapes().size(), 1);
        QCOMPARE(c.shapes()[0].pen.Style, psDash);
        QCOMPARE(c.shapes()[0].geometry.topLeft(), QPoint(1, 2));
        c.clearRecords();
        QVERIFY(c.texts().isEmpty());
    }

    void recordingWithoutDrawing()
    {
        // The log is the same, the surface stays as it was; switching the
        // recording off draws again.
        QImage img = whitePage();
        const QImage blank = img.copy();
        {
            TCanvas c(&img);
            c.setRecording(true, false);
            c.Font.Height = -16;
            c.TextOut(5, 6, QStringLiteral("Üye"));
            c.MoveTo(1, 40);
            c.LineTo(30, 40);
            c.Rectangle(2, 50, 20, 60);
            c.Brush.Color = 0;
            c.FillRect(QRect(30, 50, 10, 10));
            QCOMPARE(c.texts().size(), 1);
            QCOMPARE(c.texts()[0].width, c.TextWidth(QStringLiteral("Üye")));
            QCOMPARE(c.shapes().size(), 3);
        }
        QCOMPARE(img, blank);
        {
            TCanvas c(&img);
            c.setRecording(true, false);
            c.setRecording(false);
            c.Brush.Color = 0;
            c.FillRect(QRect(30, 50, 10, 10));
        }
        QCOMPARE(img.pixelColor(35, 55), QColor(Qt::black));
    }

    void colourReferences()
    {
        QCOMPARE(colorFromRef(0x00FF8040), QColor(0x40, 0x80, 0xFF));
        QCOMPARE(colorFromRef(clNone).alpha(), 0);
        QCOMPARE(colorFromRef(0x80000008), QColor(Qt::black));
        QCOMPARE(colorFromRef(0x80000005), QColor(Qt::white));
    }

    // One printer prints many jobs: each job's canvas starts from its own
    // colours, not from the pen and brush the job before left in the print
    // engine. Read back by rendering the PDFs with pdftoppm.
    void printJobsStartFromTheirOwnColours()
    {
        const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        if (pdftoppm.isEmpty())
            QSKIP("pdftoppm (poppler-utils) is not installed; make deps installs it");
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const auto job = [&](const QString &name) {
            printer.setOutputFileName(dir.filePath(name + QStringLiteral(".pdf")));
            TCanvas c(&printer);
            c.OpaqueBackground = false;
            c.Font.Height = -300;
            c.TextOut(100, 100, QStringLiteral("HHH"));
            // The job ends with a grey rule and grey text, as a list's row frames do.
            c.Pen.Color = 0xB0B0B0;
            c.MoveTo(100, 600);
            c.LineTo(1500, 600);
            c.Font.Color = 0xB0B0B0;
            c.TextOut(100, 700, QStringLiteral("HHH"));
        };
        const auto firstText = [&](const QString &name) {
            QProcess render;
            render.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-gray"),
                                    QStringLiteral("-singlefile"), QStringLiteral("-png"), dir.filePath(name + QStringLiteral(".pdf")),
                                    dir.filePath(name)});
            if (!render.waitForFinished(60000) || render.exitCode() != 0)
                return -1;
            const QImage page(dir.filePath(name + QStringLiteral(".png")));
            // The darkest pixel of the first text, which is black.
            int darkest = 255;
            for (int y = 0; y < page.height() / 6; ++y)
                for (int x = 0; x < page.width(); ++x)
                    darkest = std::min(darkest, qGray(page.pixel(x, y)));
            return darkest;
        };
        job(QStringLiteral("first"));
        job(QStringLiteral("second"));
        QCOMPARE(firstText(QStringLiteral("first")), 0);
        QCOMPARE(firstText(QStringLiteral("second")), 0);
    }

    // What other layers paint through the painter (rich text, paths,
    // gradients, translucent fills, pictures with transparency, dashes,
    // a curved clip, turned text) comes out of the PDF writer as it comes
    // out on an image, and its text can be read back.
    void pdfWriterDrawsWhatThePainterDraws()
    {
        QTemporaryDir dir;
        const QPageLayout paper(QPageSize(QSizeF(60, 40), QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF());
        const auto scene = [](QPainter &p) {
            QTextDocument doc;
            QFont serif(QStringLiteral("Liberation Serif"));
            serif.setPixelSize(70);
            doc.setDefaultFont(serif);
            doc.setHtml(QStringLiteral("<b>Kalın</b> ve <i>eğik</i> yazı ğüşİ"));
            p.save();
            p.translate(40, 20);
            doc.drawContents(&p);
            p.restore();
            p.setPen(QPen(Qt::black, 8));
            p.setBrush(Qt::red);
            p.drawEllipse(QRect(60, 200, 300, 200));
            QLinearGradient fade(400, 0, 700, 0);
            fade.setColorAt(0, Qt::blue);
            fade.setColorAt(1, Qt::yellow);
            p.fillRect(QRect(400, 200, 300, 200), fade);
            p.fillRect(QRect(600, 300, 300, 200), QColor(0, 160, 0, 120));
            QImage dot(40, 40, QImage::Format_ARGB32);
            dot.fill(Qt::transparent);
            {
                QPainter d(&dot);
                d.setBrush(Qt::darkMagenta);
                d.setPen(Qt::NoPen);
                d.drawEllipse(dot.rect());
            }
            p.drawImage(QRect(950, 200, 200, 200), dot);
            p.setPen(QPen(Qt::darkBlue, 10, Qt::DashLine));
            p.drawLine(60, 560, 1300, 560);
            p.save();
            QPainterPath round;
            round.addEllipse(QRect(60, 620, 400, 280));
            p.setClipPath(round);
            p.fillRect(QRect(0, 600, 600, 400), Qt::darkGreen);
            p.restore();
            p.save();
            p.translate(1300, 900);
            p.rotate(-90);
            p.setFont(serif);
            p.setPen(Qt::black);
            p.drawText(0, 0, QStringLiteral("Döndürülmüş"));
            p.restore();
        };

        const QString pdf = dir.filePath(QStringLiteral("sahne.pdf"));
        {
            QFile file(pdf);
            QVERIFY(file.open(QIODevice::WriteOnly));
            TPdfWriter writer(&file);
            writer.setPageLayout(paper);
            QPainter p(&writer);
            scene(p);
            p.end();
            QVERIFY(writer.ok());
        }
        QImage drawn(paper.fullRectPixels(TPdfWriter::Resolution).size(), QImage::Format_RGB32);
        drawn.fill(Qt::white);
        drawn.setDotsPerMeterX(qRound(TPdfWriter::Resolution / 0.0254));
        drawn.setDotsPerMeterY(qRound(TPdfWriter::Resolution / 0.0254));
        {
            QPainter p(&drawn);
            scene(p);
        }

        QProcess render;
        render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(TPdfWriter::Resolution),
                                                  QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf,
                                                  dir.filePath(QStringLiteral("sahne"))});
        QVERIFY(render.waitForFinished(60000) && render.exitCode() == 0);
        const QImage page(dir.filePath(QStringLiteral("sahne.png")));
        QCOMPARE(page.size(), drawn.size());
        // Compared in blocks, each colour channel on its own: glyph edges
        // and anti-aliasing differ in single pixels between the renderers.
        constexpr int kBlock = 16;
        int worst = 0;
        QPoint where;
        for (int by = 0; by + kBlock <= page.height(); by += kBlock)
            for (int bx = 0; bx + kBlock <= page.width(); bx += kBlock) {
                int diff[3] = {};
                for (int y = by; y < by + kBlock; ++y)
                    for (int x = bx; x < bx + kBlock; ++x) {
                        const QRgb a = page.pixel(x, y), b = drawn.pixel(x, y);
                        diff[0] += qRed(a) - qRed(b);
                        diff[1] += qGreen(a) - qGreen(b);
                        diff[2] += qBlue(a) - qBlue(b);
                    }
                for (const int d : diff)
                    if (std::abs(d) / (kBlock * kBlock) > worst) {
                        worst = std::abs(d) / (kBlock * kBlock);
                        where = QPoint(bx, by);
                    }
            }
        QVERIFY2(worst < 40, qPrintable(QStringLiteral("block at %1,%2 differs by %3")
                                            .arg(where.x()).arg(where.y()).arg(worst)));

        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(60000));
        const QString read = QString::fromUtf8(text.readAllStandardOutput()).simplified();
        QVERIFY2(read.contains(QStringLiteral("Kalın ve eğik yazı ğüşİ")), qPrintable(read));
        QVERIFY2(read.contains(QStringLiteral("Döndürülmüş")), qPrintable(read));
    }
};

QTEST_MAIN(TestCanvas)
#include "test_canvas.moc"
