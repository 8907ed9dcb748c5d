// `qpreport export` and `qpreport pdf` on a prepared report saved here: each
// format read back by its own reader (pdftotext, unrtf, openpyxl), page lists, and the
// one-line failures that leave an earlier file alone.

#include "export_fixtures.h"
#include "export_tests.h"
#include "xlsx_reader.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

namespace {

// Runs the built qpreport binary (its path is fixed when the tests are compiled) through the
// fixture's run, which returns exitCode, out and err.
Run qpreport(const QStringList &args) { return run(QStringLiteral(QPREPORT_BIN), args); }

// The texts in order, each after the one before.
bool inOrder(const QString &text, const QStringList &parts)
{
    // Each search starts where the previous match ended, so the parts must appear in order and
    // without overlap: in "ab", the parts {"b", "a"} fail. An empty list of parts is true.
    qsizetype at = 0;
    for (const QString &part : parts) {
        at = text.indexOf(part, at);
        if (at < 0)
            return false;
        at += part.size();
    }
    return true;
}

} // namespace

class TestExportCommand : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // The three-page report saved in initTestCase, shared by every test as input.
    QString qpp;
    // A good first page and a second whose object lies far off any sheet.
    QString farQpp;

    QString path(const QString &name) const { return dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // Three pages, each with a Turkish name and its page number.
        TqpReport report;
        // memos owns the views whose raw pointers go to addPage, and it stays alive until the
        // report is saved.
        std::vector<std::unique_ptr<TqpMemoView>> memos;
        const QStringList names{"Ayşe Yılmaz", "Çağrı Öztürk", "İsmail Güneş"};
        for (int i = 0; i < 3; ++i) {
            // Each page gets a name at y 60 and its "Sayfa n" label at y 1000, so the name comes
            // first in reading order.
            memos.push_back(memoAt(60, 60, 300, 20, names.at(i)));
            memos.push_back(memoAt(60, 1000, 300, 20, QStringLiteral("Sayfa %1").arg(i + 1)));
            addPage(report, {memos.at(memos.size() - 2).get(), memos.back().get()});
        }
        qpp = path(QStringLiteral("liste.qpp"));
        report.SavePreparedReport(qpp);

        TqpReport far;
        const auto first = memoAt(60, 60, 300, 20, QStringLiteral("Sayfa 1"));
        // x 100000 puts the object far off any sheet; the Name "Uzak" is what the failure message
        // quotes.
        const auto away = memoAt(100000, 60, 300, 20, QStringLiteral("Uzakta"));
        away->Name = QStringLiteral("Uzak");
        addPage(far, {first.get()});
        addPage(far, {away.get()});
        farQpp = path(QStringLiteral("uzak.qpp"));
        far.SavePreparedReport(farQpp);
    }

    void formatsReadBack()
    {
        Run r = qpreport({QStringLiteral("export"), qpp, QStringLiteral("--format"), QStringLiteral("pdf"),
                          QStringLiteral("-o"), path(QStringLiteral("liste.pdf"))});
        // Success means exit code 0 and nothing on stderr.
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.err.isEmpty());
        Run text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path(QStringLiteral("liste.pdf")),
                                                     QStringLiteral("-")});
        QCOMPARE(text.exitCode, 0);
        // pdftotext ends each page with a form feed.
        QCOMPARE(text.out.count(QLatin1Char('\f')), 3);
        QVERIFY2(inOrder(text.out, {"Ayşe Yılmaz", "Sayfa 1", "Çağrı Öztürk", "Sayfa 2", "İsmail Güneş", "Sayfa 3"}),
                 qPrintable(text.out));

        r = qpreport({QStringLiteral("export"), qpp, QStringLiteral("--format"), QStringLiteral("rtf"),
                      QStringLiteral("-o"), path(QStringLiteral("liste.rtf"))});
        QCOMPARE(r.exitCode, 0);
        const QString rtf = unrtf(path(QStringLiteral("liste.rtf")));
        QVERIFY2(inOrder(rtf, {"Ayşe Yılmaz", "Sayfa 1", "Çağrı Öztürk", "Sayfa 2", "İsmail Güneş", "Sayfa 3"}),
                 qPrintable(rtf));

        r = qpreport({QStringLiteral("export"), qpp, QStringLiteral("--format"), QStringLiteral("txt"),
                      QStringLiteral("--pages"), QStringLiteral("2-3"), QStringLiteral("-o"),
                      path(QStringLiteral("liste.txt"))});
        QCOMPARE(r.exitCode, 0);
        const QByteArray txt = fileBytes(path(QStringLiteral("liste.txt")));
        // "--pages 2-3" leaves two pages, so there are two form feeds and no "Sayfa 1".
        QCOMPARE(txt.count('\f'), 2);
        QVERIFY(!txt.contains("Sayfa 1"));
        QVERIFY(txt.contains("Çağrı Öztürk")); // UTF-8

        r = qpreport({QStringLiteral("export"), qpp, QStringLiteral("--format"), QStringLiteral("xlsx"),
                      QStringLiteral("--pages"), QStringLiteral("2-3"), QStringLiteral("-o"),
                      path(QStringLiteral("liste.xlsx"))});
        QCOMPARE(r.exitCode, 0);
        // The reader gives max_row and the cells. Column A is read row by row and empty cells are
        // dropped, leaving only the object texts in page order.
        const QJsonObject book = qpReadXlsx(path(QStringLiteral("liste.xlsx")));
        QStringList cells;
        for (int row = 1; row <= book[QStringLiteral("max_row")].toInt(); ++row)
            cells << qpXlsxCell(book, QStringLiteral("A%1").arg(row))[QStringLiteral("v")].toString();
        cells.removeAll(QString());
        QCOMPARE(cells, QStringList({"Çağrı Öztürk", "Sayfa 2", "İsmail Güneş", "Sayfa 3"}));
    }

    void pdfCommandAndPages()
    {
        // The pdf command exports every page by default: three form feeds.
        Run r = qpreport({QStringLiteral("pdf"), qpp, QStringLiteral("-o"), path(QStringLiteral("hepsi.pdf"))});
        QCOMPARE(r.exitCode, 0);
        Run text = run(QStringLiteral("pdftotext"), {path(QStringLiteral("hepsi.pdf")), QStringLiteral("-")});
        QCOMPARE(text.out.count(QLatin1Char('\f')), 3);
        // The list "3,1" still comes out in ascending page order: "Sayfa 1" before "Sayfa 3", and
        // no page 2.
        r = qpreport({QStringLiteral("export"), qpp, QStringLiteral("--format"), QStringLiteral("pdf"),
                      QStringLiteral("--pages"), QStringLiteral("3,1"), QStringLiteral("-o"),
                      path(QStringLiteral("iki.pdf"))});
        QCOMPARE(r.exitCode, 0);
        text = run(QStringLiteral("pdftotext"), {path(QStringLiteral("iki.pdf")), QStringLiteral("-")});
        QCOMPARE(text.out.count(QLatin1Char('\f')), 2);
        QVERIFY(inOrder(text.out, {"Sayfa 1", "Sayfa 3"}));
        QVERIFY(!text.out.contains(QLatin1String("Sayfa 2")));
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QString out = path(QStringLiteral("eski.txt"));
        // Each row pairs arguments with the start of the expected stderr. Where only "qpreport: "
        // is given, the rest of the message is not fixed by the test.
        QTest::newRow("unknown format") << QStringList{"export", qpp, "--format", "doc", "-o", out}
                                        << QStringLiteral("qpreport: bilinmeyen biçim doc; biçimler: txt, rtf, pdf, xlsx");
        // On the command line, a range that selects none of the 3 pages is an error, unlike the
        // export frame, where an empty selection still succeeds.
        QTest::newRow("pages outside") << QStringList{"export", qpp, "--format", "txt", "--pages", "4-9", "-o", out}
                                       << QStringLiteral("qpreport: --pages 4-9, 3 sayfanın hiçbirini seçmiyor");
        QTest::newRow("pages not a list")
            << QStringList{"export", qpp, "--format", "txt", "--pages", "1,x", "-o", out} << QStringLiteral("qpreport: ");
        QTest::newRow("folder not there")
            << QStringList{"export", qpp, "--format", "rtf", "-o", path(QStringLiteral("yok/eski.rtf"))}
            << QStringLiteral("qpreport: %1 kaydedilemedi: Böyle bir dosya ya da klasör yok").arg(path(QStringLiteral("yok/eski.rtf")));
        // Without -o the command prints its usage instead of exporting.
        QTest::newRow("missing output") << QStringList{"export", qpp, "--format", "txt"}
                                        << QStringLiteral("qpreport: usage: qpreport export");
        // Every format refuses the page the same way; the PDF filter used to
        // crash painting into the discarded file.
        const QString far = QStringLiteral("qpreport: Hazır sayfadaki \"Uzak\" nesnesinin ölçüleri sayfanın çok dışında");
        // One row per format plus the pdf command, and every one expects the same message.
        for (const char *format : {"txt", "rtf", "xlsx", "pdf"})
            QTest::addRow("far object, %s", format) << QStringList{"export", farQpp, "--format", format, "-o", out} << far;
        QTest::newRow("far object, pdf command") << QStringList{"pdf", farQpp, "-o", out} << far;
        QTest::newRow("input not there")
            << QStringList{"export", path(QStringLiteral("yok.qpp")), "--format", "txt", "-o", out}
            << QStringLiteral("qpreport: ");
    }

    // Before each row, out is filled with "eski". Every failure must exit with 1, write exactly
    // one line to stderr and leave out unchanged, even when the row targets another path.
    void failures()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        const QString out = path(QStringLiteral("eski.txt"));
        {
            QFile f(out);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("eski");
        }
        const Run r = qpreport(args);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.startsWith(message), qPrintable(r.err));
        QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
        QCOMPARE(fileBytes(out), QByteArray("eski"));
    }

    // A landscape page is a landscape PDF page with its objects where the
    // sheet has them, not shrunk onto a portrait page.
    void landscapePdf()
    {
        TqpReport report;
        const auto wide = memoAt(900, 60, 100, 20, QStringLiteral("Sağda"));
        // The true argument gives the landscape page that the heading describes.
        addPage(report, {wide.get()}, true);
        const QString qpp = path(QStringLiteral("yatay.qpp"));
        report.SavePreparedReport(qpp);
        const QString pdf = path(QStringLiteral("yatay.pdf"));
        QCOMPARE(qpreport({QStringLiteral("pdf"), qpp, QStringLiteral("-o"), pdf}).exitCode, 0);
        const Run box = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        // The -bbox output lists each page's size and each word's box in points.
        static const QRegularExpression page(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"));
        static const QRegularExpression word(QStringLiteral("<word xMin=\"([\\d.]+)\"[^>]*>Sağda</word>"));
        const QRegularExpressionMatch p = page.match(box.out), w = word.match(box.out);
        QVERIFY2(p.hasMatch() && w.hasMatch(), qPrintable(box.out));
        // 842 by 595 points is an A4 sheet on its side.
        QCOMPARE(qRound(p.captured(1).toDouble()), 842);
        QCOMPARE(qRound(p.captured(2).toDouble()), 595);
        // 900 units of 5/18 mm are 708.7 points; the text starts GapX (2) further.
        QVERIFY2(qAbs(w.captured(1).toDouble() - 710) < 4, qPrintable(w.captured(1)));
    }

    // A pipe or a device named as the output is written into, never
    // replaced by a file: a named pipe with a reader at the other end, and
    // the standard output through a link to it (as /dev/stdout is).
    void specialFileTargets()
    {
        const QString fifo = path(QStringLiteral("boru"));
        // The named pipe is opened for reading by cat before the export starts, so opening it for
        // writing can go ahead.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QProcess reader;
        reader.start(QStringLiteral("cat"), {fifo});
        QVERIFY(reader.waitForStarted());
        Run r = qpreport({QStringLiteral("export"), qpp, QStringLiteral("--format"), QStringLiteral("txt"),
                          QStringLiteral("-o"), fifo});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        // If qpreport had replaced the pipe with a file, cat would wait forever; after 10 s it is
        // killed and the check on its output fails.
        if (!reader.waitForFinished(10000))
            reader.kill(); // the pipe was replaced: nobody writes into it
        QVERIFY(QString::fromUtf8(reader.readAllStandardOutput()).contains(QStringLiteral("Çağrı Öztürk")));
        // The pipe is still there and is not a regular file.
        QVERIFY(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());

        const QString stdoutLink = path(QStringLiteral("stdout"));
        // /proc/self is resolved in the process that opens it, so through this link qpreport
        // writes to its own stdout, and the text shows up in r.out.
        QVERIFY(QFile::link(QStringLiteral("/proc/self/fd/1"), stdoutLink));
        r = qpreport({QStringLiteral("export"), qpp, QStringLiteral("--format"), QStringLiteral("txt"),
                      QStringLiteral("-o"), stdoutLink});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QVERIFY(r.out.contains(QStringLiteral("İsmail Güneş")));
        // The link stays a link and was not replaced by a file.
        QVERIFY(QFileInfo(stdoutLink).isSymLink());
    }

    // A failed export leaves no file where there was none.
    void failureLeavesNoFile()
    {
        const QString out = path(QStringLiteral("yeni.pdf"));
        // The far object makes the export fail with exit code 1: no yeni.pdf appears and no other
        // file with that stem is left behind.
        const Run r = qpreport({QStringLiteral("pdf"), farQpp, QStringLiteral("-o"), out});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(!QFile::exists(out));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral("yeni")), QStringList());
    }
};

EXPORT_TEST(TestExportCommand)
#include "test_export_command.moc"
