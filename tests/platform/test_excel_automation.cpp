// The spreadsheet facade: what it saves is read back with openpyxl.
#include "excel_automation.h"
#include "scripted_ui.h"
#include "xlsx_reader.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace {

// Writes the workbook to a real file and reads it back through the xlsx reader. Any failure,
// whether opening, saving or reading, ends in an empty object, so each test only has to check
// `book.isEmpty()`.
QJsonObject saveAndRead(TQpExcel &excel, const QString &fileName)
{
    QString error;
    QFile file(fileName);
    // The `||` skips `Save` when the file cannot be opened, so `error` may then be empty in the
    // warning.
    if (!file.open(QIODevice::WriteOnly) || !excel.Save(file, &error)) {
        qWarning() << "SaveAs failed:" << error;
        return {};
    }
    // The file is closed before it is read, so every written byte is on disk for the reader.
    file.close();
    QString readError;
    const QJsonObject book = qpReadXlsx(fileName, &readError);
    if (book.isEmpty())
        qWarning() << "openpyxl:" << readError;
    return book;
}

// Whether saving fails with a reason and writes nothing.
bool saveRefused(TQpExcel &excel)
{
    // Saves into an in-memory buffer. The result is true only when `Save` fails, gives a reason,
    // and leaves the buffer empty, so a partial write still counts as a failure.
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    QString error;
    return !excel.Save(out, &error) && !error.isEmpty() && bytes.isEmpty();
}

// Turns a JSON array into strings so lists can be compared whatever their kind. `QString::number`
// writes 4.0 as "4" and 0.125 as "0.125".
QStringList strings(const QJsonValue &array)
{
    QStringList out;
    for (const QJsonValue &v : array.toArray())
        out << (v.isDouble() ? QString::number(v.toDouble()) : v.toString());
    return out;
}

} // namespace

class TestExcelAutomation : public QObject {
    Q_OBJECT

private slots:
    // The rows sit on the edges of the letters, which count from 1 with no zero digit. 26 is Z and
    // 27 rolls over to AA. 53 = 2×26+1 gives B then A. 702 = 26×26+26 gives ZZ, and 703 rolls over
    // to AAA.
    void columnLetters_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("letters");
        QTest::newRow("first") << 1 << "A";
        QTest::newRow("last single") << 26 << "Z";
        QTest::newRow("first double") << 27 << "AA";
        QTest::newRow("AZ") << 52 << "AZ";
        QTest::newRow("BA") << 53 << "BA";
        QTest::newRow("last double") << 702 << "ZZ";
        QTest::newRow("first triple") << 703 << "AAA";
        QTest::newRow("sheet's last") << TQpExcel::MaxColumns << "XFD";
    }
    void columnLetters()
    {
        QFETCH(int, column);
        QFETCH(QString, letters);
        QCOMPARE(TQpExcel::Pos2Str(column), letters);
        // `IntToCoord` takes the column first and puts the row number after the same letters.
        QCOMPARE(TQpExcel::IntToCoord(column, 7), letters + QStringLiteral("7"));
    }

    // Numbers and dates keep their kind, so the sheet can compute with them.
    void valuesKeepTheirKind()
    {
        QTemporaryDir dir;
        TQpExcel excel;
        excel.OpenExcel();
        excel.SetCell(1, 1, QStringLiteral("Ayşe Çelik"));
        excel.SetCell(2, 1, 125.5);
        // Formats apply to the current range, not to the last cell set, so B1 is selected before
        // its number format is set.
        excel.SetRange(2, 1, 1, 1);
        excel.SetCellNumberFormat(QStringLiteral("#,##0.00\" TL\""));
        excel.SetCell(3, 1, QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
        excel.SetRange(3, 1, 1, 1);
        excel.SetCellNumberFormat(QStringLiteral("dd.mm.yyyy"));
        // 40000 characters is more than a sheet cell holds. The text is expected to be cut to
        // 32767 characters rather than refused.
        excel.SetCell(4, 1, QString(40000, QLatin1Char('x')));
        excel.SetCell(1, 2, QStringLiteral("satır 1\nsatır 2"));

        const QJsonObject book = saveAndRead(excel, dir.filePath(QStringLiteral("kinds.xlsx")));
        QVERIFY(!book.isEmpty());
        // The reader reports the kind: "s" for text, "n" for number, "d" for date.
        QCOMPARE(qpXlsxCell(book, "A1")["t"].toString(), QStringLiteral("s"));
        QCOMPARE(qpXlsxCell(book, "A1")["v"].toString(), QStringLiteral("Ayşe Çelik"));
        QCOMPARE(qpXlsxCell(book, "B1")["t"].toString(), QStringLiteral("n"));
        QCOMPARE(qpXlsxCell(book, "B1")["v"].toDouble(), 125.5);
        QCOMPARE(qpXlsxCell(book, "B1")["nf"].toString(), QStringLiteral("#,##0.00\" TL\""));
        QCOMPARE(qpXlsxCell(book, "C1")["t"].toString(), QStringLiteral("d"));
        // A date at midnight comes back in ISO form with its zero time.
        QCOMPARE(qpXlsxCell(book, "C1")["v"].toString(), QStringLiteral("2024-03-05T00:00:00"));
        // The sheet's longest text, not a refused workbook.
        QCOMPARE(qpXlsxCell(book, "D1")["v"].toString().size(), 32767);
        QCOMPARE(qpXlsxCell(book, "A2")["v"].toString(), QStringLiteral("satır 1\nsatır 2"));
        // Every cell wraps its text.
        QVERIFY(qpXlsxCell(book, "A1")["wrap"].toBool());
    }

    void rangeFormats()
    {
        QTemporaryDir dir;
        TQpExcel excel;
        excel.OpenExcel();
        // `SetRange` takes column, row, column count and row count, so (2,2,2,2) is B2:C3.
        excel.SetRange(2, 2, 2, 2); // B2:C3
        excel.SetCellFontName(QStringLiteral("Liberation Serif"));
        excel.SetCellFontName(QString()); // changes nothing
        excel.SetCellFontSize(14);
        excel.SetCellFontColor(0x0000FF); // red, stored blue-green-red
        // Bits 1 and 4 come back as bold and single underline, with italic left off.
        excel.SetCellFontStyle(1 | 4);
        excel.SetCellHAlign(xlHAlignRight);
        excel.SetCellVAlign(xlVAlignTop);
        // Colours are passed with the byte order reversed, so 0xEEE4D9 reads back as D9E4EE.
        excel.SetCellFillColor(0xEEE4D9);
        excel.SetCellFrame(xlFrameLeft | xlFrameTop | xlFrameRight | xlFrameBottom);
        // A range with zero columns is ignored, so the rotation lands on B2:C3. E5 stays
        // untouched, as the check below confirms.
        excel.SetRange(5, 5, 0, 3); // no columns: the range stays B2:C3
        excel.SetCellOrientation(90);
        excel.SetRange(1, 5, 1, 1);
        excel.SetCellHAlign(xlHAlignJustify);
        excel.SetCellVAlign(xlVAlignCenter);
        excel.SetCellWrap(false);

        const QJsonObject book = saveAndRead(excel, dir.filePath(QStringLiteral("formats.xlsx")));
        QVERIFY(!book.isEmpty());
        const QJsonObject b2 = qpXlsxCell(book, "B2");
        QCOMPARE(b2["font"]["name"].toString(), QStringLiteral("Liberation Serif"));
        QCOMPARE(b2["font"]["size"].toDouble(), 14.0);
        QCOMPARE(b2["font"]["color"].toString(), QStringLiteral("FF0000"));
        QVERIFY(b2["font"]["b"].toBool());
        QVERIFY(!b2["font"]["i"].toBool());
        QCOMPARE(b2["font"]["u"].toString(), QStringLiteral("single"));
        QCOMPARE(b2["h"].toString(), QStringLiteral("right"));
        QCOMPARE(b2["v_align"].toString(), QStringLiteral("top"));
        QCOMPARE(b2["fill"].toString(), QStringLiteral("D9E4EE"));
        QCOMPARE(b2["rot"].toInt(), 90);
        QCOMPARE(qpXlsxCell(book, "C3")["rot"].toInt(), 90);
        QVERIFY(qpXlsxCell(book, "E5").isEmpty());
        // The frame goes round the range, not round each cell.
        const QList<QPair<const char *, const char *>> borders = {
            {"B2", "lt"}, {"C2", "rt"}, {"B3", "lb"}, {"C3", "rb"}};
        // Each corner cell gets only its two outer edges: B2 gets left and top, C3 gets right and
        // bottom.
        for (const auto &[coordinate, lines] : borders)
            QCOMPARE(qpXlsxCell(book, coordinate)["border"].toString(), QString::fromLatin1(lines));
        const QJsonObject a5 = qpXlsxCell(book, "A5");
        QCOMPARE(a5["h"].toString(), QStringLiteral("justify"));
        QCOMPARE(a5["v_align"].toString(), QStringLiteral("center"));
        QVERIFY(!a5["wrap"].toBool());
    }

    void mergesNeverOverlap()
    {
        QTemporaryDir dir;
        TQpExcel excel;
        excel.OpenExcel();
        excel.SetCell(1, 1, QStringLiteral("başlık"));
        // A1:C1, three columns wide in row 1.
        excel.SetRange(1, 1, 3, 1);
        QVERIFY(excel.MergeCells());
        excel.SetRange(3, 1, 2, 2); // touches C1
        // C1:D2 shares C1 with the first merge, so it is refused.
        QVERIFY(!excel.MergeCells());
        excel.SetRange(1, 2, 2, 2);
        // A2:B3 only borders A1:C1, so it is accepted.
        QVERIFY(excel.MergeCells());
        excel.SetRange(4, 4, 1, 1); // one cell: nothing to merge
        // A single cell reports success but adds no merge, so the saved list holds just two.
        QVERIFY(excel.MergeCells());

        const QJsonObject book = saveAndRead(excel, dir.filePath(QStringLiteral("merged.xlsx")));
        QVERIFY(!book.isEmpty());
        QCOMPARE(strings(book["merged"]), QStringList({"A1:C1", "A2:B3"}));
        QCOMPARE(qpXlsxCell(book, "A1")["v"].toString(), QStringLiteral("başlık"));
    }

    void sheetGeometryAndPageSetup()
    {
        QTemporaryDir dir;
        TQpExcel excel;
        excel.OpenExcel();
        excel.SetColSize(1, 12.5);
        excel.SetColSize(3, 30);
        excel.SetRowSize(1, 20 / 1.3);
        // The stored height is capped at 409, as checked below.
        excel.SetRowSize(2, 1000); // higher than the sheet allows
        excel.SetPageBreak(5);
        excel.SetPageBreak(9);
        // The repeated break at row 5 is stored once.
        excel.SetPageBreak(5);
        // Margins are given in points and come back in inches at 72 per inch: 72→1, 36→0.5,
        // 18→0.25, 9→0.125.
        excel.SetPageMargin(72, 36, 18, 9, xlLandscape);
        excel.SetPaperSize(9);
        QImage image(30, 15, QImage::Format_RGB32);
        image.fill(Qt::red);
        excel.SetRange(2, 3, 1, 1);
        // The picture is sized by the points given, not by the image's own 30 by 15 pixels.
        excel.InsertPicture(image, 60, 15);

        const QJsonObject book = saveAndRead(excel, dir.filePath(QStringLiteral("geometry.xlsx")));
        QVERIFY(!book.isEmpty());
        // The file stores a width with the cell padding of 5 pixels (a
        // character being 7): what the sheet shows is the width set.
        QVERIFY(qAbs(book["cols"]["A"].toDouble() - 5.0 / 7 - 12.5) < 0.1);
        QVERIFY(qAbs(book["cols"]["C"].toDouble() - 5.0 / 7 - 30) < 0.1);
        QVERIFY(qAbs(book["rows"]["1"].toDouble() - 20 / 1.3) < 0.01);
        QCOMPARE(book["rows"]["2"].toDouble(), 409.0);
        // A break above row 5 is stored after row 4.
        QCOMPARE(strings(book["breaks"]), QStringList({"4", "8"}));
        QCOMPARE(strings(book["margins"]), QStringList({"1", "0.5", "0.25", "0.125"}));
        QCOMPARE(book["orientation"].toString(), QStringLiteral("landscape"));
        QCOMPARE(book["paper"].toInt(), 9);
        const QJsonArray pictures = book["pictures"].toArray();
        QCOMPARE(pictures.size(), 1);
        QCOMPARE(pictures[0]["col"].toInt(), 2);
        QCOMPARE(pictures[0]["row"].toInt(), 3);
        // 60 by 15 points are 80 by 20 pixels at 96 per inch.
        QCOMPARE(pictures[0]["w"].toInt(), 80);
        QCOMPARE(pictures[0]["h"].toInt(), 20);
    }

    // Finished rows go to the workbook as they are; the rows after them
    // still take values, formats, heights and merges, and a change to a
    // finished row is refused when saving rather than lost unseen.
    void finishedRows()
    {
        QTemporaryDir dir;
        TQpExcel excel;
        excel.OpenExcel();
        excel.SetCell(2, 1, QStringLiteral("birinci"));
        excel.SetRowSize(1, 20);
        excel.SetRange(1, 2, 2, 1);
        excel.SetCellFillColor(0xEEE4D9);
        excel.SetRowSize(3, 30);
        // Finishes rows 1 and 2. Row 3, whose height was set before, still takes changes.
        excel.FinishRowsAbove(3);
        excel.SetCell(1, 3, QStringLiteral("üçüncü"));
        excel.SetRange(1, 3, 2, 2);
        // A3:B4 lies wholly in unfinished rows.
        QVERIFY(excel.MergeCells());
        excel.SetRange(1, 2, 1, 2); // reaches a finished row
        // A2:A3 includes the finished row 2, so the merge is refused at once.
        QVERIFY(!excel.MergeCells());
        excel.FinishRowsAbove(2); // already finished: nothing happens
        const QJsonObject book = saveAndRead(excel, dir.filePath(QStringLiteral("rows.xlsx")));
        QVERIFY(!book.isEmpty());
        QCOMPARE(qpXlsxCell(book, "B1")["v"].toString(), QStringLiteral("birinci"));
        QCOMPARE(qpXlsxCell(book, "B2")["fill"].toString(), QStringLiteral("D9E4EE"));
        QCOMPARE(qpXlsxCell(book, "A3")["v"].toString(), QStringLiteral("üçüncü"));
        QCOMPARE(book["rows"]["1"].toDouble(), 20.0);
        QCOMPARE(book["rows"]["3"].toDouble(), 30.0);
        QCOMPARE(strings(book["merged"]), QStringList({"A3:B4"}));

        // Each change starts on a freshly opened workbook with rows 1 and 2 finished. Each one
        // touches a finished row: a value in A1, row 2's height, or A1's font. Saving must then
        // refuse and write nothing.
        for (const auto &change : std::initializer_list<std::function<void(TQpExcel &)>>{
                 [](TQpExcel &e) { e.SetCell(1, 1, QStringLiteral("geç")); },
                 [](TQpExcel &e) { e.SetRowSize(2, 40); },
                 [](TQpExcel &e) {
                     e.SetRange(1, 1, 1, 1);
                     e.SetCellFontSize(14);
                 }}) {
            excel.OpenExcel();
            excel.SetCell(1, 1, QStringLiteral("ilk"));
            excel.FinishRowsAbove(3);
            change(excel);
            QVERIFY(saveRefused(excel));
        }
    }

    // A workbook the library refuses writes nothing and says why.
    void failedSaveWritesNothing()
    {
        TQpExcel excel;
        excel.OpenExcel();
        // The row just past `MaxRows` lies below the sheet. The cell is accepted here and only the
        // save is refused.
        excel.SetCell(1, TQpExcel::MaxRows + 1, QStringLiteral("below the sheet"));
        QVERIFY(saveRefused(excel));
        // The same sheet without the stray cell is a workbook.
        excel.OpenExcel();
        // `MaxRows` itself is the sheet's last usable row.
        excel.SetCell(1, TQpExcel::MaxRows, QStringLiteral("last row"));
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        QString error;
        QVERIFY(excel.Save(out, &error));
        // An xlsx file is a zip archive, which starts with "PK".
        QVERIFY(bytes.startsWith("PK"));
    }

    // A visible workbook goes to the desktop's program for it.
    void visibleShowsTheSavedFile()
    {
        // While the scripted UI exists, `OpenUrl` calls are recorded in `urls` instead of reaching
        // the desktop.
        TScriptedUi ui;
        TQpExcel excel;
        // Visibility cannot be set before `OpenExcel`.
        excel.SetVisible(true); // not open yet: nothing to show
        QVERIFY(!excel.Visible());
        excel.OpenExcel();
        // While the workbook is not visible, `Show` hands nothing to the desktop.
        excel.Show(QStringLiteral("/tmp/hidden.xlsx"));
        QVERIFY(ui.urls.isEmpty());
        excel.SetVisible(true);
        excel.Show(QStringLiteral("/tmp/shown.xlsx"));
        QCOMPARE(ui.urls, QList<QUrl>({QUrl::fromLocalFile(QStringLiteral("/tmp/shown.xlsx"))}));
        // `Quit` drops visibility along with the workbook.
        excel.Quit();
        QVERIFY(!excel.Visible());
    }
};

// Builds the application object and runs each private slot, once per data row where there is a
// `_data` slot.
QTEST_MAIN(TestExcelAutomation)
#include "test_excel_automation.moc"
