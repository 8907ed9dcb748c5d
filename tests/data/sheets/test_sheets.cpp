// Spreadsheets written by other programs (Python's csv module, openpyxl,
// LibreOffice), read back as rows; the member mapping and checks; and the
// import into a folder register and a register on a private server.
#include "csv_sheet.h"
#include "db_error.h"
#include "member_columns.h"
#include "member_export.h"
#include "member_import.h"
#include "member_store.h"
#include "pg_server.h"
#include "server/server_connection.h"
#include "server/server_schema.h"
#include "sheet_values.h"
#include "table.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

namespace {

// Returns the LibreOffice executable found on the search path, or an empty string when there is
// none; every case that needs LibreOffice checks this first and skips.
QString soffice()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

// The member rows of a register (a folder or a server address) as text, to
// compare whole states.
QStringList memberRows(const QString &where)
{
    // One fixed connection name is added and removed on each call, so two calls must not overlap.
    const QString connection = QStringLiteral("test-read");
    // A register given as a `postgresql:` address is read through the server connection; anything
    // else is taken as a folder path.
    const bool server = where.startsWith(QLatin1String("postgresql:"));
    QStringList rows;
    {
        // The handle lives only inside this block, so it is gone before the connection is closed
        // and removed below; Qt expects no QSqlDatabase copies in use when a connection is
        // removed.
        QSqlDatabase db;
        if (server) {
            db = ServerConnection::Open(where, connection);
        } else {
            // A folder register is the SQLite file Uye.db inside that folder.
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(QDir(where).filePath(QStringLiteral("Uye.db")));
            db.open();
        }
        QSqlQuery q(db);
        // Ordering by KayitNo makes two registers with the same members give the same list, so
        // whole states can be compared with one QCOMPARE.
        q.exec(QStringLiteral(R"(SELECT "KayitNo", "AdiSoyadi", "KimlikNo", "Dyili", "Gsm", "KanGrubu", "Aidat", "GirisTarihi", "Uyrugu" )"
                              R"(FROM "Uye" ORDER BY "KayitNo")"));
        while (q.next()) {
            QStringList cells;
            // Nine matches the number of columns selected above.
            for (int i = 0; i < 9; ++i)
                cells << (q.isNull(i) ? QString() : q.value(i).toString());
            rows << cells.join(QLatin1Char('|'));
        }
    }
    // Each kind is closed the way it was opened: the server through ServerConnection, the folder
    // by closing and removing the SQLite connection.
    if (server) {
        ServerConnection::Close(connection);
    } else {
        // `false` fetches the existing connection without opening it again.
        QSqlDatabase::database(connection, false).close();
        QSqlDatabase::removeDatabase(connection);
    }
    return rows;
}

// The member table of a register, open as the windows open it.
std::unique_ptr<TTable> openMembers(const QString &where)
{
    // Unlike seedTwoMembers, the table is set up by MemberStore::ConfigureTable before it opens,
    // and is returned open for the caller to move through and edit.
    auto t = std::make_unique<TTable>();
    t->DatabaseName = where;
    t->TableName = QStringLiteral("Uye.db");
    MemberStore::ConfigureTable(*t);
    t->Open();
    return t;
}

// Two members into the register `where`: 7 with an identity number, 8
// with a picture, a note and dues.
void seedTwoMembers(const QString &where)
{
    // A bare table, opened without MemberStore's setup, writes the two members field by field.
    TTable t;
    t.DatabaseName = where;
    t.TableName = QStringLiteral("Uye.db");
    t.Open();
    t.Append();
    // Numbers are set by hand here, so a register holds 7 and 8 and the import tests expect new
    // members to start at 9.
    t.FieldByName(QStringLiteral("KayitNo"))->setAsFloat(7);
    t.FieldByName(QStringLiteral("AdiSoyadi"))->setAsString(QStringLiteral("Ayşe Yılmaz"));
    t.FieldByName(QStringLiteral("KimlikNo"))->setAsString(QStringLiteral("10000000146"));
    t.FieldByName(QStringLiteral("Uyrugu"))->setAsString(QStringLiteral("T.C."));
    t.FieldByName(QStringLiteral("Dyili"))->setAsFloat(1980);
    t.Post();
    t.Append();
    t.FieldByName(QStringLiteral("KayitNo"))->setAsFloat(8);
    t.FieldByName(QStringLiteral("AdiSoyadi"))->setAsString(QStringLiteral("Ali Veli"));
    t.FieldByName(QStringLiteral("Dyili"))->setAsFloat(1960);
    t.FieldByName(QStringLiteral("Gsm"))->setAsString(QStringLiteral("eski"));
    // Tarih is not among the columns memberRows reads; the export tests find it under the caption
    // "Kayıt Tarihi" as 2001-03-04.
    t.FieldByName(QStringLiteral("Tarih"))->setValue(QDate(2001, 3, 4));
    t.FieldByName(QStringLiteral("Aidat"))->setAsFloat(1234.5);
    // Only member 8 gets a picture, so the export's "Fotoğraf" column must read "Evet" for it and
    // "Hayır" for member 7.
    static_cast<TBlobField *>(t.FieldByName(QStringLiteral("Resim")))->setAsBytes(QByteArray("\xFF\xD8\xFF\xE0 photo"));
    // The note holds the CSV separator and double quotes, so the CSV export must quote and double
    // them for Python's reader to get it back whole.
    t.FieldByName(QStringLiteral("Not"))->setAsString(QStringLiteral("iki; \"alıntı\""));
    t.Post();
    t.Close();
}

// A CSV file of members with `lines` (the first the header), in UTF-8.
QString csvFile(const QString &folder, const QString &name, const QStringList &lines)
{
    // The file sits in `folder` under `name`, overwriting any earlier file of that name.
    const QString path = QDir(folder).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // Lines are joined with CRLF and the last line has no line break after it.
    f.write(lines.join(QStringLiteral("\r\n")).toUtf8());
    return path;
}

// An import of a whole sheet read from `path`, its header found and guessed.
std::unique_ptr<MemberImport> importOf(const QString &where, const QString &path)
{
    // Rows(0) reads every row of the first sheet; the file is read as a whole before the header is
    // looked for.
    const SheetRows rows = SheetReader::Open(path)->Rows(0);
    // The header row's index and the guessed field for each of its cells are handed to the import,
    // just as the helper program does.
    const int header = MemberColumns::HeaderRow(rows);
    return std::make_unique<MemberImport>(where, rows, header, MemberColumns::GuessAll(rows.value(header)));
}

// The test program's own database server, started once; null when it cannot
// run here (then the server cases are skipped, saying why).
TestPgServer *g_server = nullptr;
// Filled by TestPgServer::Started in main when no server could start, and shown as the skip reason
// by each server case.
QString g_serverMissing;

} // namespace

// Reading CSV files and workbooks as rows, guessing fields from headers, parsing dates and
// amounts, and exporting members; all cases share one temporary folder with fixtures made once in
// initTestCase.
class TestSheets : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The fixtures folder inside m_dir, filled by the Python script run in initTestCase.
    QString m_fixtures;

    // Fixtures are addressed by file name only; the path is built from m_fixtures.
    QString fixture(const QString &name) const { return QDir(m_fixtures).filePath(name); }

    // A LibreOffice conversion of a fixture, or empty when LibreOffice is missing.
    QString converted(const QString &source, const QString &filter, const QString &suffix)
    {
        // Without LibreOffice the caller gets an empty path and either skips or fails its
        // non-empty check.
        if (soffice().isEmpty())
            return QString();
        // Each target format gets its own output folder, named by suffix.
        const QString outDir = QDir(m_dir.path()).filePath(QStringLiteral("lo-") + suffix);
        QDir().mkpath(outDir);
        const QString target = QDir(outDir).filePath(QFileInfo(source).completeBaseName() + QLatin1Char('.') + suffix);
        // A conversion already made is reused, so several data rows and cases that need the same
        // file run LibreOffice once.
        if (QFileInfo::exists(target))
            return target;
        QProcess p;
        // A private user profile under the temporary folder keeps this run from using or locking
        // the user's own LibreOffice profile.
        p.start(soffice(), {QStringLiteral("-env:UserInstallation=file://") + QDir(m_dir.path()).filePath(QStringLiteral("lo-profile")),
                            QStringLiteral("--headless"), QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"), outDir, source});
        // Waits up to three minutes; success is judged only by whether the target file exists
        // afterwards, not by the exit code.
        p.waitForFinished(180000);
        return QFileInfo::exists(target) ? target : QString();
    }

    // A fixture as written, or as LibreOffice saves it with `filter`.
    QString fixtureAs(const QString &name, const QString &filter, const QString &suffix)
    {
        // An empty filter means the fixture exactly as the Python script wrote it, with no
        // conversion.
        return filter.isEmpty() ? fixture(name) : converted(fixture(name), filter, suffix);
    }

    // A register folder holding two members.
    QString seededFolder(const QString &name)
    {
        // Each caller passes its own name, so the export cases work on separate registers.
        const QString folder = QDir(m_dir.path()).filePath(name);
        QDir().mkpath(folder);
        // The folder is prepared as a working register before the two members are written into it.
        MemberStore::PrepareWorkingFolder(folder);
        seedTwoMembers(folder);
        return folder;
    }

    // What openpyxl reads in an exported workbook: the frozen cell, the
    // filter range, and every row with each cell's Python type and value.
    QJsonObject readWithOpenpyxl(const QString &path)
    {
        // Each cell comes out as a pair [Python type name, value]; datetimes are turned into
        // 'YYYY-MM-DD' text because JSON cannot hold them, and the widths of columns B and C are
        // read as well.
        const char *script = R"(
import json, sys, datetime, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
rows = [[[type(c.value).__name__, c.value.strftime('%Y-%m-%d') if isinstance(c.value, datetime.datetime) else c.value]
         for c in row] for row in ws.iter_rows()]
print(json.dumps({'freeze': ws.freeze_panes, 'filter': ws.auto_filter.ref, 'rows': rows,
                  'widthB': ws.column_dimensions['B'].width, 'widthC': ws.column_dimensions['C'].width}))
)";
        QProcess p;
        // The script is passed with -c and the workbook path becomes its sys.argv[1].
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
        p.waitForFinished(60000);
        // If Python fails or prints no JSON, the result is an empty object, so the comparisons
        // that follow fail instead of reading garbage.
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    }

private slots:
    void initTestCase()
    {
        // Runs once before the cases; every fixture is written by the script at FIXTURE_SCRIPT
        // into the fixtures folder, and its stderr becomes the failure message.
        QVERIFY(m_dir.isValid());
        m_fixtures = QDir(m_dir.path()).filePath(QStringLiteral("fixtures"));
        QDir().mkpath(m_fixtures);
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(FIXTURE_SCRIPT), m_fixtures});
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    }

    // Each row names a fixture with the encoding and separator CsvSheet is expected to detect on
    // its own.
    void csvAsExcelSavesIt_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<char>("separator");
        QTest::newRow("; Windows-1254") << "semicolon-1254.csv" << int(CsvSheet::Windows1254) << ';';
        QTest::newRow("; UTF-8 with BOM") << "semicolon-bom.csv" << int(CsvSheet::Utf8) << ';';
        QTest::newRow(", UTF-8") << "comma-utf8.csv" << int(CsvSheet::Utf8) << ',';
    }
    // The same three logical rows must come back whatever the file's encoding and separator.
    void csvAsExcelSavesIt()
    {
        QFETCH(QString, file);
        QFETCH(int, encoding);
        QFETCH(char, separator);
        CsvSheet sheet(fixture(file));
        QCOMPARE(int(sheet.DetectedEncoding()), encoding);
        QCOMPARE(sheet.Separator(), separator);
        const SheetRows rows = sheet.Rows(0);
        // A header and two members; the line break inside a quoted cell does not start a fourth
        // row.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0][0].toString(), QStringLiteral("Adı Soyadı"));
        QCOMPARE(rows[1][0].toString(), QStringLiteral("Şükrü Öğüt"));
        // A quoted cell with doubled quotes and a separator inside comes back as one cell with
        // plain quotes.
        QCOMPARE(rows[1][2].toString(), QStringLiteral("iki \"tırnak\"; bir ayraç"));
        QCOMPARE(rows[2][0].toString(), QStringLiteral("İlkay Çağlar"));
        // An empty cell reads as an invalid QVariant, not as an empty string.
        QVERIFY(!rows[2][1].isValid());
        QCOMPARE(rows[2][2].toString(), QStringLiteral("iki\nsatır"));
        // The preview reads only what it shows.
        QCOMPARE(sheet.Rows(0, 1).size(), 1);
        // A wrong guess is corrected by the operator: the other decoding.
        sheet.SetEncoding(encoding == CsvSheet::Utf8 ? CsvSheet::Windows1254 : CsvSheet::Utf8);
        // Decoding the bytes the other way must not give the same text, so SetEncoding really
        // changes how later Rows calls decode.
        QVERIFY(sheet.Rows(0)[1][0].toString() != QStringLiteral("Şükrü Öğüt"));
    }

    // The workbook as openpyxl wrote it (no saved formula results) and as
    // LibreOffice saves it in its formats (which carry them).
    void officeWorkbook_data()
    {
        // filter picks the source, formulaValues says whether saved formula results exist, and
        // mergedKnown whether merged cells are expected to be spread out.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("formulaValues");
        QTest::addColumn<bool>("mergedKnown");
        QTest::newRow("openpyxl xlsx") << QString() << "xlsx" << false << true;
        QTest::newRow("LibreOffice xlsx") << "xlsx:Calc MS Excel 2007 XML" << "xlsx" << true << true;
        QTest::newRow("LibreOffice ods") << "ods" << "ods" << true << true;
        QTest::newRow("LibreOffice xls") << "xls:MS Excel 97" << "xls" << true << true;
    }
    // All formats must give the same rows, with title, header, dates, numbers and the blank row in
    // place.
    void officeWorkbook()
    {
        QFETCH(QString, filter);
        QFETCH(QString, suffix);
        QFETCH(bool, formulaValues);
        QFETCH(bool, mergedKnown);
        // The openpyxl row has no filter and runs without LibreOffice.
        if (!filter.isEmpty() && soffice().isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        const QString path = fixtureAs(QStringLiteral("office.xlsx"), filter, suffix);
        QVERIFY(!path.isEmpty());
        const auto reader = SheetReader::Open(path);
        // Sheet names come back in workbook order, with Turkish letters intact.
        QCOMPARE(reader->SheetNames(), (QStringList{QStringLiteral("Üyeler"), QStringLiteral("Boş Sayfa")}));
        const SheetRows rows = reader->Rows(0);
        // Five rows: title, header, a member, a blank row and a second member.
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[0][0].toString(), QStringLiteral("DERNEK ÜYE LİSTESİ"));
        QCOMPARE(rows[1][1].toString(), QStringLiteral("ADI SOYADI"));
        QCOMPARE(rows[1][6].toString(), QStringLiteral("Telefonlar"));
        if (mergedKnown) {
            // A merged title repeats its value into each cell it covers, so row 0 is seven cells
            // wide and its last cell holds the title too.
            QCOMPARE(rows[0].size(), 7);
            QCOMPARE(rows[0][6].toString(), QStringLiteral("DERNEK ÜYE LİSTESİ"));
            // The header "Telefonlar" is merged over columns 6 and 7, so both read it.
            QCOMPARE(rows[1][7].toString(), QStringLiteral("Telefonlar"));
        }
        QCOMPARE(rows[2][1].toString(), QStringLiteral("Ayşe Yılmaz"));
        QCOMPARE(rows[2][2].toString(), QStringLiteral("10000000146"));
        // A date cell comes back as a QDate, including the leap day 29 February 1980.
        QCOMPARE(rows[2][3].toDate(), QDate(1980, 2, 29));
        QCOMPARE(rows[2][5].toDouble(), 1234.5);
        // A blank row stays in the list as an empty row, so indexes keep matching sheet rows.
        QVERIFY(rows[3].isEmpty());
        // An 11-digit number stored as a number keeps every digit as a double.
        QCOMPARE(rows[4][2].toDouble(), 12345678901.0);
        QCOMPARE(rows[4][3].toDate(), QDate(1975, 12, 31));
        // openpyxl saves no formula results, so this cell is checked only for LibreOffice's files.
        if (formulaValues)
            QCOMPARE(rows[4][5].toDouble(), 2469.0);
        // A count limits how many rows are returned.
        QCOMPARE(reader->Rows(0, 2).size(), 2);
        // The preview's first rows, read by a reader that has not seen the whole sheet.
        const SheetRows firstRows = SheetReader::Open(path)->Rows(0, 2);
        QCOMPARE(firstRows.size(), 2);
        QCOMPARE(firstRows[1], rows[1]);
        // The second sheet holds a single cell.
        QCOMPARE(reader->Rows(1).value(0).value(0).toString(), QStringLiteral("yalnız başlık"));
        // The title above the header is skipped: the header is found at index 1.
        QCOMPARE(MemberColumns::HeaderRow(rows), 1);
        // One guess per header cell, empty where no field matches; the expected list is trimmed to
        // the header's actual width.
        QCOMPARE(MemberColumns::GuessAll(rows[1]),
                 (QStringList{QString(), QStringLiteral("AdiSoyadi"), QStringLiteral("KimlikNo"), QStringLiteral("Dyili"),
                              QStringLiteral("Gsm"), QStringLiteral("Aidat"), QString(), QString()})
                     .mid(0, rows[1].size()));
    }

    // The results LibreOffice saves with formulas of every kind, in each of
    // its formats; a header merged over two columns.
    void formulaResults_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QVariant>("truth");
        // The xls and xlsx results of a comparison are read as this text, the ods result as a
        // number.
        const QVariant dogru(QStringLiteral("DOĞRU"));
        QTest::newRow("LibreOffice xls") << "xls:MS Excel 97" << "xls" << dogru;
        QTest::newRow("LibreOffice xlsx") << "xlsx:Calc MS Excel 2007 XML" << "xlsx" << dogru;
        // In its own format LibreOffice saves a comparison's result as the number 1.
        QTest::newRow("LibreOffice ods") << "ods" << "ods" << QVariant(1.0);
    }
    // Each formula's saved result is read as a value of the right type, not as the formula text.
    void formulaResults()
    {
        QFETCH(QString, filter);
        QFETCH(QString, suffix);
        QFETCH(QVariant, truth);
        if (soffice().isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        const QString path = fixtureAs(QStringLiteral("formulas.xlsx"), filter, suffix);
        QVERIFY(!path.isEmpty());
        const SheetRows rows = SheetReader::Open(path)->Rows(0);
        // A header merged over columns 8 and 9, and two rows of results.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].value(8).toString(), QStringLiteral("Hata"));
        QCOMPARE(rows[0].value(9).toString(), QStringLiteral("Hata"));
        const QVariantList &first = rows[1];
        QCOMPARE(first.value(0).toString(), QStringLiteral("Ayşe Yılmaz"));
        QCOMPARE(first.value(1), QVariant(QStringLiteral("Ayşe Yılmaz Hanım")));
        QCOMPARE(first.value(2), QVariant(QStringLiteral("abc-1")));
        QCOMPARE(first.value(4), QVariant(2469.0));
        QCOMPARE(first.value(5), QVariant(QDate(2020, 1, 31)));
        QCOMPARE(first.value(6), QVariant(QDate(2020, 2, 1)));
        QCOMPARE(first.value(7), truth);
        // An error result comes back as its error text.
        QCOMPARE(first.value(8), QVariant(QStringLiteral("#DIV/0!")));
        // A text result 5000 characters long is read in full.
        QCOMPARE(rows[2].value(1), QVariant(QString(5000, QChar(0x015F))));
    }

    // Every value of a long sheet, wherever the pieces it is read in end.
    void longWorkbook_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("openpyxl xlsx") << QString() << "xlsx";
        QTest::newRow("LibreOffice ods") << "ods" << "ods";
    }
    // The 6000 members must each come back in order, with no row lost or doubled wherever reading
    // is split.
    void longWorkbook()
    {
        QFETCH(QString, filter);
        QFETCH(QString, suffix);
        if (!filter.isEmpty() && soffice().isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        const QString path = fixtureAs(QStringLiteral("long.xlsx"), filter, suffix);
        QVERIFY(!path.isEmpty());
        const SheetRows rows = SheetReader::Open(path)->Rows(0);
        // 6001 rows: the header plus 6000 members.
        QCOMPARE(rows.size(), 6001);
        for (int i = 0; i < 6000; ++i) {
            // Names are numbered from zero and padded to five digits: i = 42 gives "Üye Adı Soyadı
            // 00042", and its second cell holds 43.
            QCOMPARE(rows[i + 1].value(0).toString(), QStringLiteral("Üye Adı Soyadı %1").arg(i, 5, 10, QLatin1Char('0')));
            QCOMPARE(rows[i + 1].value(1).toDouble(), double(i + 1));
        }
    }

    // LibreOffice's CSV in the Turkish code page (its encoding 36) with ';'.
    void libreOfficeCsv()
    {
        if (soffice().isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        // The filter options set separator, quote and encoding for LibreOffice's CSV export; the
        // checks below test what CsvSheet detects by itself.
        const QString path = converted(fixture(QStringLiteral("office.xlsx")), QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,36"),
                                       QStringLiteral("csv"));
        QVERIFY(!path.isEmpty());
        CsvSheet sheet(path);
        QCOMPARE(sheet.Separator(), ';');
        QCOMPARE(int(sheet.DetectedEncoding()), int(CsvSheet::Windows1254));
        const SheetRows rows = sheet.Rows(0);
        QCOMPARE(rows[1][1].toString(), QStringLiteral("ADI SOYADI"));
        QCOMPARE(rows[2][1].toString(), QStringLiteral("Ayşe Yılmaz"));
        // In a CSV the birth date is text, so it goes through SheetValues::ToDate to match the
        // workbook's date.
        QCOMPARE(SheetValues::ToDate(rows[2][3]), QDate(1980, 2, 29));
    }

    void damagedFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The file starts like a zip archive but holds nothing else.
        QTest::newRow("zip that is no workbook") << QByteArray("PK\3\4garbage");
        // The length is given explicitly because the bytes hold NULs, at which a plain C string
        // would end.
        QTest::newRow("compound document cut short") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10);
    }
    void damagedFilesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        const QString path = QDir(m_dir.path()).filePath(QStringLiteral("damaged"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        // Either opening or reading must end in EDatabaseError, not in a crash or empty rows.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, SheetReader::Open(path)->Rows(0));
    }

    // A LibreOffice .xls damaged in many places: each is read as far as it
    // goes or refused, and nothing is read from outside the file (the
    // sanitizer run would stop on it).
    void damagedXls()
    {
        // The .xls made by LibreOffice is the starting point for every damaged variant.
        if (soffice().isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        const QString path = converted(fixture(QStringLiteral("office.xlsx")), QStringLiteral("xls:MS Excel 97"), QStringLiteral("xls"));
        QFile source(path);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray good = source.readAll();
        const QString damaged = QDir(m_dir.path()).filePath(QStringLiteral("damaged.xls"));
        int read = 0, refused = 0;
        // 300 variants, each with one run of changed bytes.
        for (int i = 0; i < 300; ++i) {
            QByteArray bytes = good;
            // A run of changed bytes somewhere after the compound document's header.
            const qsizetype at = 512 + qsizetype(i) * 7919 % (bytes.size() - 520);
            // Run lengths cycle through 1 to 8 bytes: i % 8 + 1.
            for (int k = 0; k <= i % 8; ++k)
                bytes[at + k] = char(0xFF - 37 * k - i);
            QFile f(damaged);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
            f.close();
            try {
                const auto reader = SheetReader::Open(damaged);
                // Every sheet is read, so damage in any sheet's data is reached.
                for (int sheet = 0; sheet < reader->SheetNames().size(); ++sheet)
                    reader->Rows(sheet);
                ++read;
            } catch (const EDatabaseError &) {
                ++refused;
            }
        }
        // Every variant ends either read or refused with EDatabaseError; any other exception would
        // fail the case.
        QCOMPARE(read + refused, 300);
        // Some damage must still leave a readable file, so the reader does not refuse everything
        // it cannot fully check.
        QVERIFY(read > 0);
    }

    void datesAndAmounts()
    {
        // Serial 1 is 1 January 1900.
        QCOMPARE(SheetValues::SerialDate(1), QDate(1900, 1, 1));
        QCOMPARE(SheetValues::SerialDate(59), QDate(1900, 2, 28));
        // Serial 60 gives an invalid date, and serials after it are shifted by one: 61 is 1 March
        // 1900.
        QVERIFY(!SheetValues::SerialDate(60).isValid()); // Excel's 29 February 1900
        QCOMPARE(SheetValues::SerialDate(61), QDate(1900, 3, 1));
        QCOMPARE(SheetValues::SerialDate(45000), QDate(2023, 3, 15));
        // With the second argument true, serials count from 1 January 1904, so 0 is that day.
        QCOMPARE(SheetValues::SerialDate(0, true), QDate(1904, 1, 1));
        // Text dates are read day first: "05/06/2001" is 5 June, so "12/31/2000" has no month 31
        // and fails; a bare number is a serial; an impossible day such as 31.02 gives an invalid
        // date.
        const QList<QPair<QString, QDate>> dates{
            {"31.12.1975", QDate(1975, 12, 31)}, {"1.2.1980", QDate(1980, 2, 1)}, {"05/06/2001", QDate(2001, 6, 5)},
            {"2001-06-05", QDate(2001, 6, 5)},   {"45000", QDate(2023, 3, 15)},  {"31.02.2000", QDate()},
            {"12/31/2000", QDate()},             {"dün", QDate()}};
        for (const auto &[text, day] : dates)
            QVERIFY2(SheetValues::ToDate(text) == day, qPrintable(text));
        // Both decimal styles are read, and a dot before exactly three digits counts as grouping:
        // "1.500" is 1500 while "1234.50" is 1234.5; currency text around the number is ignored.
        const QList<QPair<QString, double>> amounts{{"1.234,50", 1234.5}, {"1234,5", 1234.5}, {"1234.50", 1234.5},
                                                    {"1,234.50", 1234.5}, {"1.500", 1500},     {"1.234.567", 1234567},
                                                    {"250 TL", 250},      {"₺ 99,90", 99.9},    {"-12,5", -12.5}};
        for (const auto &[text, value] : amounts) {
            bool ok = false;
            QCOMPARE(SheetValues::ToNumber(text, &ok), value);
            QVERIFY2(ok, qPrintable(text));
        }
        // Text that is not a single number must set ok to false.
        for (const char *bad : {"on lira", "1,2,3.4.5x", "12a"}) {
            bool ok = true;
            SheetValues::ToNumber(QString::fromUtf8(bad), &ok);
            QVERIFY2(!ok, bad);
        }
    }

    // Headers are matched ignoring case, dotted capitals and punctuation; a header with no field,
    // such as "Sıra", maps to an empty name.
    void headersNameFields()
    {
        const QList<QPair<QString, QString>> headers{
            {"Adı Soyadı", "AdiSoyadi"}, {"ADI SOYADI", "AdiSoyadi"}, {"ad soyad", "AdiSoyadi"}, {"TC", "KimlikNo"},
            {"T.C. Kimlik No", "KimlikNo"}, {"T.C. KİMLİK NO", "KimlikNo"}, {"Cep", "Gsm"}, {"Cep Tel.", "Gsm"},
            {"Kan Grubu", "KanGrubu"}, {"E-posta", "Eposta"}, {"İŞ TELEFONU", "IsTel"}, {"Üyelik Tarihi", "GirisTarihi"},
            {"Sıra", ""}, {"Doğum Tarihi", "Dyili"}, {"Baba Adı", "BabaAdi"}, {"Mesleği", "Meslegi"}};
        for (const auto &[header, field] : headers)
            QVERIFY2(MemberColumns::Guess(header) == field, qPrintable(header));
    }

    // The whole register and the list as filtered, read back by openpyxl;
    // the workbook read back by our import gives the same members.
    void exportToXlsx()
    {
        // A seeded register exported in full, then read back by openpyxl and by the import.
        const QString folder = seededFolder(QStringLiteral("export"));
        const auto members = openMembers(folder);
        TTable &t = *members;
        const QString path = QDir(m_dir.path()).filePath(QStringLiteral("uyeler.xlsx"));
        // The export writes from the table's current cursor, so the same table serves the full and
        // the filtered export below.
        MemberExport::Write(t, path, MemberExport::efXlsx);
        const QJsonObject book = readWithOpenpyxl(path);
        // The header row stays visible: panes are frozen at A2.
        QCOMPARE(book.value(QStringLiteral("freeze")).toString(), QStringLiteral("A2"));
        const QJsonArray rows = book.value(QStringLiteral("rows")).toArray();
        // A header and both members.
        QCOMPARE(rows.size(), 3);
        const QJsonArray header = rows[0].toArray();
        const int n = int(header.size()); // spreadsheet letters of the last column
        // Column letters from the header width: 30 columns give (29 / 26) − 1 = 0, 'A', then 29 %
        // 26 = 3, 'D', so "AD"; 26 columns give "Z". Only one or two letters are formed.
        const QString last = (n > 26 ? QString(QChar('A' + (n - 1) / 26 - 1)) : QString()) + QChar('A' + (n - 1) % 26);
        // The autofilter spans the header and both member rows.
        QCOMPARE(book.value(QStringLiteral("filter")).toString(), QStringLiteral("A1:%1%2").arg(last).arg(3));
        QStringList captions;
        for (const QJsonValue &cell : header)
            captions << cell.toArray()[1].toString();
        QCOMPARE(captions.first(), QStringLiteral("Kayıt No"));
        QCOMPARE(captions.last(), QStringLiteral("Fotoğraf"));
        // The picture blob is not exported as a column; "Fotoğraf" says only whether one is
        // stored.
        QVERIFY(!captions.contains(QStringLiteral("Resim")));
        // Cells are found by caption, so the test does not depend on column order.
        const auto cell = [&](int row, const QString &caption) { return rows[row].toArray()[int(captions.indexOf(caption))].toArray(); };
        QCOMPARE(cell(1, QStringLiteral("Adı Soyadı"))[1].toString(), QStringLiteral("Ayşe Yılmaz"));
        QCOMPARE(cell(1, QStringLiteral("Kimlik No"))[1].toString(), QStringLiteral("10000000146"));
        QCOMPARE(cell(1, QStringLiteral("Fotoğraf"))[1].toString(), QStringLiteral("Hayır"));
        QCOMPARE(cell(2, QStringLiteral("Fotoğraf"))[1].toString(), QStringLiteral("Evet"));
        // The date is written as a real spreadsheet date and the amount as a number, not as text.
        QCOMPARE(cell(2, QStringLiteral("Kayıt Tarihi"))[0].toString(), QStringLiteral("datetime"));
        QCOMPARE(cell(2, QStringLiteral("Kayıt Tarihi"))[1].toString(), QStringLiteral("2001-03-04"));
        QCOMPARE(cell(2, QStringLiteral("Aidat"))[0].toString(), QStringLiteral("float"));
        QCOMPARE(cell(2, QStringLiteral("Aidat"))[1].toDouble(), 1234.5);
        QCOMPARE(cell(2, QStringLiteral("Kalan"))[1].toDouble(), 1234.5);
        QCOMPARE(cell(2, QStringLiteral("Doğum Yılı"))[1].toInt(), 1960);
        // Widths follow the contents: the name column is wider than its caption alone needs.
        QVERIFY(book.value(QStringLiteral("widthC")).toDouble() > QStringLiteral("Adı Soyadı").size() + 3);

        // Read back into an empty register, the same members.
        const QString copy = QDir(m_dir.path()).filePath(QStringLiteral("export-copy"));
        // An empty register prepared the same way as the source.
        QDir().mkpath(copy);
        MemberStore::PrepareWorkingFolder(copy);
        const SheetRows sheet = SheetReader::Open(path)->Rows(0);
        // The exported header is row 0, and its captions must all be guessed back to fields.
        const MemberImport back(copy, sheet, 0, MemberColumns::GuessAll(sheet[0]));
        // No row may be skipped, or the comparison below could not match.
        QCOMPARE(back.Planned().skipped, 0);
        back.Apply();
        // The export and import together keep every column memberRows compares.
        QCOMPARE(memberRows(copy), memberRows(folder));

        // The list as shown: the filtered cursor.
        t.setFilter(QStringLiteral("[AdiSoyadi]='A*'"));
        // The filter is changed again while filtering is on, so the export must follow the current
        // filter, "Al*", not the first.
        t.setFiltered(true);
        t.setFilter(QStringLiteral("[AdiSoyadi]='Al*'"));
        MemberExport::Write(t, path, MemberExport::efXlsx);
        const QJsonArray shown = readWithOpenpyxl(path).value(QStringLiteral("rows")).toArray();
        // Only the header and Ali Veli.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[1].toArray()[int(captions.indexOf(QStringLiteral("Adı Soyadı")))].toArray()[1].toString(), QStringLiteral("Ali Veli"));
    }

    void exportToCsv()
    {
        const QString folder = seededFolder(QStringLiteral("export-csv"));
        const auto members = openMembers(folder);
        TTable &t = *members;
        const QString path = QDir(m_dir.path()).filePath(QStringLiteral("uyeler.csv"));
        // Each format overwrites the same file; only UTF-8 gets a byte order mark.
        for (const auto format : {MemberExport::efCsvUtf8, MemberExport::efCsvWindows1254}) {
            MemberExport::Write(t, path, format);
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            QCOMPARE(bytes.startsWith("\xEF\xBB\xBF"), format == MemberExport::efCsvUtf8);
            // Read by Python's csv module in the encoding written.
            QProcess p;
            // Python's csv module reads with ';' as separator; utf-8-sig drops the byte order
            // mark.
            p.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"),
                     QStringLiteral("import csv,sys,json; print(json.dumps(list(csv.reader(open(sys.argv[1], encoding=sys.argv[2], newline=''), delimiter=';'))))"),
                     path, format == MemberExport::efCsvUtf8 ? QStringLiteral("utf-8-sig") : QStringLiteral("cp1254")});
            QVERIFY(p.waitForFinished(60000));
            const QJsonArray rows = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
            QCOMPARE(rows.size(), 3);
            const QJsonArray header = rows[0].toArray();
            // Looks up a cell by header caption; a missing caption gives "?" so the comparison
            // fails with a readable value.
            const auto at = [&](int row, const char *caption) {
                for (int i = 0; i < header.size(); ++i)
                    if (header[i].toString() == QString::fromUtf8(caption))
                        return rows[row].toArray()[i].toString();
                return QStringLiteral("?");
            };
            QCOMPARE(at(1, "Adı Soyadı"), QStringLiteral("Ayşe Yılmaz"));
            QCOMPARE(at(2, "Not"), QStringLiteral("iki; \"alıntı\""));
            // Amounts are written with a decimal comma and two decimals, dates as day.month.year.
            QCOMPARE(at(2, "Aidat"), QStringLiteral("1234,50"));
            QCOMPARE(at(2, "Kayıt Tarihi"), QStringLiteral("04.03.2001"));
            QCOMPARE(at(2, "Fotoğraf"), QStringLiteral("Evet"));
        }
        // A character the Turkish code page lacks is not dropped silently.
        t.First();
        t.Edit();
        t.FieldByName(QStringLiteral("Meslegi"))->setAsString(QStringLiteral("Ѐ"));
        t.Post();
        // The Windows-1254 export must refuse with EDatabaseError rather than write a lossy file.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, MemberExport::Write(t, path, MemberExport::efCsvWindows1254));
    }
};


// The import into a register, run on a folder register and again on one on
// the private server.
class TestMemberImport : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Empty for a folder register; onServer() depends on it.
    QString m_database; // on a server
    // The folder path or the server address the case works on.
    QString m_where;
    QString where() const { return m_where; }
    bool onServer() const { return !m_database.isEmpty(); }

    // Two new members and an update of member 7, as a sheet from the office.
    QString officeSheet()
    {
        // Row 2 matches member 7 by its identity number; rows 3 and 4 are new members.
        return csvFile(m_dir->path(), QStringLiteral("office.csv"),
                       {QStringLiteral("Adı Soyadı;TC;Doğum Yılı;Cep"), QStringLiteral("Ayşe Yılmaz;10000000146;1980;0532"),
                        QStringLiteral("Yeni Bir;;1990;0541"), QStringLiteral("Yeni İki;;1991;0542")});
    }

private slots:
    // Global data: every case runs once on a folder register and once on the server.
    void initTestCase_data()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("folder") << false;
        QTest::newRow("server") << true;
    }

    // A register holding members 7 and 8, fresh for every case.
    void init()
    {
        // Runs before each case and each data row, so no case sees another's changes.
        QFETCH_GLOBAL(bool, server);
        // Replacing the pointer deletes the previous case's temporary folder.
        m_dir = std::make_unique<QTemporaryDir>();
        m_database.clear();
        if (server) {
            if (!g_server)
                QSKIP(qPrintable(g_serverMissing));
            // Each server case gets a database of its own, numbered in order of creation.
            static int count = 0;
            m_database = QStringLiteral("aktarim%1").arg(++count);
            QVERIFY2(g_server->CreateDatabase(m_database), qPrintable(g_server->Error()));
            m_where = g_server->Uri(m_database);
            {
                // The connection is used only to create the schema, inside this block so the
                // handle is gone before Close.
                QSqlDatabase db = ServerConnection::Open(m_where, QStringLiteral("test-setup"));
                ServerSchema::Create(db);
            }
            ServerConnection::Close(QStringLiteral("test-setup"));
        } else {
            m_where = m_dir->path();
            MemberStore::PrepareWorkingFolder(m_where);
        }
        // The same two members are written into either kind of register.
        seedTwoMembers(m_where);
    }

    void rowsAreCheckedAsTheFormChecksThem()
    {
        // Comments give sheet rows counting the header as row 1, as the import's sheetRow does.
        const QString path = csvFile(m_dir->path(), QStringLiteral("members.csv"), {
            QStringLiteral("Adı Soyadı;TC;Doğum Yılı;Cep;Kan Grubu;Aidat;Üyelik Tarihi;Cinsiyet"),
            QStringLiteral("Ayşe Yılmaz;10000000146;1980;0532;A Rh+;1.234,50;01.02.2020;K"),  // 2: update by number
            QStringLiteral("ali veli;;1960;0533;0 rh (-);;;E"),                               // 3: update by name and year
            QStringLiteral("Yeni Üye;;1990;;AB-;100;3.4.2021;Erkek"),                         // 4: new
            QStringLiteral(";;;;;;;"),                                                        // 5: empty, ignored
            QStringLiteral("Bozuk Kimlik;12345678901;1970;;;;;"),                             // 6: check digits
            QStringLiteral("%1;;1970;;;;;").arg(QString(51, QLatin1Char('x'))),               // 7: too long
            QStringLiteral("Kan Yanlış;;1970;;C+;;;"),                                        // 8: blood group
            QStringLiteral("Tarih Yanlış;;1970;;;;31.02.2020;"),                              // 9: no such day
            QStringLiteral("Tutar Yanlış;;1970;;;on lira;;"),                                 // 10: amount
            QStringLiteral("yeni üye;;1990;;;;;"),                                            // 11: same as row 4
            QStringLiteral(";;1970;0544;;;;"),                                                // 12: no name
            QStringLiteral("Genel Toplam:;;;;;1.334,50;;"),                                   // 13: the sum below
        });
        const auto reader = SheetReader::Open(path);
        const SheetRows rows = reader->Rows(0);
        const int header = MemberColumns::HeaderRow(rows);
        QCOMPARE(header, 0);
        // The same rows are imported with a fixed date passed as the last argument; the re-import
        // below passes none.
        MemberImport import(where(), rows, header, MemberColumns::GuessAll(rows[header]), QDate(2024, 5, 6));
        QHash<int, MemberImport::TRow> bySheetRow;
        // Rows keyed by sheet row; the empty row 5 has no entry at all.
        for (const auto &r : import.Rows())
            bySheetRow.insert(r.sheetRow, r);
        QVERIFY(!bySheetRow.contains(5));
        QCOMPARE(bySheetRow[2].action, MemberImport::raUpdate);
        QCOMPARE(bySheetRow[2].kayitNo, 7.0);
        // "ali veli" born 1960 matches member 8 by name and year even though the case differs.
        QCOMPARE(bySheetRow[3].action, MemberImport::raUpdate);
        QCOMPARE(bySheetRow[3].kayitNo, 8.0);
        QCOMPARE(bySheetRow[4].action, MemberImport::raAdd);
        // The new member takes 9, one past the highest existing number.
        QCOMPARE(bySheetRow[4].kayitNo, 9.0);
        const QList<QPair<int, QString>> problems{
            {6, "10. hanesi tutmuyor"}, {7, "en çok 50 karakter"}, {8, "kan grupları listesinde yok"},
            {9, "geçerli bir tarih değil"}, {10, "bir tutar değil"}, {11, "4. satırdaki üyeyle aynı"}, {12, "Adı Soyadı boş"},
            {13, "Toplam satırı"}};
        // Each listed row is skipped and its problem list contains the expected reason.
        for (const auto &[row, why] : problems) {
            QCOMPARE(bySheetRow[row].action, MemberImport::raSkip);
            QVERIFY2(bySheetRow[row].problems.join(QLatin1Char(';')).contains(why), qPrintable(bySheetRow[row].problems.join(QLatin1Char(';'))));
        }
        const QStringList before = memberRows(where());
        const auto summary = import.Apply();
        QCOMPARE(summary.added, 1);
        QCOMPARE(summary.updated, 2);
        // Eight skipped: rows 6 to 13; the empty row 5 is not counted.
        QCOMPARE(summary.skipped, 8);
        QVERIFY(summary.Text().contains(QStringLiteral("satır 8: Kan Grubu: \"C+\" kan grupları listesinde yok")));
        const QStringList after = memberRows(where());
        QCOMPARE(after.size(), before.size() + 1);
        // Blood group "A Rh+" is stored as "A rh (+)", "1.234,50" as 1234.5, "01.02.2020" as
        // 2020-02-01.
        QCOMPARE(after[0], QStringLiteral("7|Ayşe Yılmaz|10000000146|1980|0532|A rh (+)|1234.5|2020-02-01|T.C."));
        // Empty sheet cells leave stored values alone: member 8 keeps its Aidat while Gsm and the
        // name are replaced.
        QCOMPARE(after[1], QStringLiteral("8|ali veli||1960|0533|0 rh (-)|1234.5||"));
        QCOMPARE(after[2], QStringLiteral("9|Yeni Üye||1990||AB rh (-)|100|2021-04-03|T.C."));
        // Importing the same file again adds no one twice.
        MemberImport again(where(), rows, header, MemberColumns::GuessAll(rows[header]));
        QCOMPARE(again.Planned().added, 0);
        QCOMPARE(again.Planned().updated, 3);
    }

    // The import killed while it writes leaves the register as it was; run
    // again it completes.
    void killedImportLeavesTheRegister()
    {
        QStringList lines{QStringLiteral("Adı Soyadı;Doğum Yılı")};
        // 3000 rows make the kill at row 1500 land in the middle of the writing.
        for (int i = 0; i < 3000; ++i)
            lines << QStringLiteral("Üye %1;1970").arg(i);
        const QString path = csvFile(m_dir->path(), QStringLiteral("many.csv"), lines);
        const QStringList before = memberRows(where());
        QProcess p;
        // The helper writes into this register and kills itself after row 1500 is written.
        p.start(QStringLiteral(IMPORT_AND_DIE), {where(), path, QStringLiteral("1500")});
        QVERIFY(p.waitForFinished(60000));
        // SIGKILL ends the helper as a crash.
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);
        // The printed 1500 shows the kill came after that many rows were written.
        QVERIFY(p.readAllStandardOutput().contains("1500"));
        // None of those 1500 rows may be visible afterwards.
        QCOMPARE(memberRows(where()), before);
        // Without a count the helper runs to the end.
        p.start(QStringLiteral(IMPORT_AND_DIE), {where(), path});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(memberRows(where()).size(), before.size() + 3000);
    }

    // Another computer has taken a number for a new member it is still
    // typing, and after the preview stores it and adds one more: the preview
    // numbers past both the counter's and the members' numbers, the import
    // takes the numbers after the other members'; all are kept. The other
    // computer's open list sees the imported members.
    void anotherComputerAddsAMember()
    {
        // Only the server lets two programs write one register.
        if (!onServer())
            QSKIP("only one program writes a folder register");
        const auto other = openMembers(where());
        other->Append();
        // The other computer takes the next number, 9, and has not posted yet.
        other->FieldByName(QStringLiteral("KayitNo"))->setAsFloat(MemberStore::NextKayitNo(*other));
        QCOMPARE(other->FieldByName(QStringLiteral("KayitNo"))->AsFloat(), 9.0);
        const auto import = importOf(where(), officeSheet());
        QList<double> previewed;
        for (const MemberImport::TRow &row : import->Rows())
            previewed << row.kayitNo;
        // The preview numbers its new members 10 and 11, past the number taken but not stored.
        QCOMPARE(previewed, (QList<double>{7, 10, 11}));
        other->FieldByName(QStringLiteral("AdiSoyadi"))->setAsString(QStringLiteral("Başka Bilgisayar"));
        other->Post();
        other->Append();
        other->FieldByName(QStringLiteral("KayitNo"))->setAsFloat(MemberStore::NextKayitNo(*other));
        other->FieldByName(QStringLiteral("AdiSoyadi"))->setAsString(QStringLiteral("Başka İki"));
        other->Post();
        // The other computer posts 9, then takes and posts 10, so the previewed 10 is gone.
        QCOMPARE(other->FieldByName(QStringLiteral("KayitNo"))->AsFloat(), 10.0);
        const MemberImport::TSummary done = import->Apply();
        QCOMPARE(done.added, 2);
        QCOMPARE(done.updated, 1);
        // The import gives its two new members 11 and 12 instead and says so in its numbers text.
        QCOMPARE(done.numbers, QStringLiteral("Önizlemeden sonra başka üyeler eklendiği için yeni üyeler 10–11 yerine 11–12 "
                                              "Kayıt No'larını aldı."));
        QVERIFY(done.Text().contains(done.numbers));
        // Member 8 is not in the sheet and stays as seeded; the other computer's two members are
        // kept.
        QCOMPARE(memberRows(where()),
                 (QStringList{QStringLiteral("7|Ayşe Yılmaz|10000000146|1980|0532||||T.C."), QStringLiteral("8|Ali Veli||1960|eski||1234.5||"),
                              QStringLiteral("9|Başka Bilgisayar|||||||"), QStringLiteral("10|Başka İki|||||||"),
                              QStringLiteral("11|Yeni Bir||1990|0541||||T.C."),
                              QStringLiteral("12|Yeni İki||1991|0542||||T.C.")}));
        // Announced by the server, read again by the other computer's cursor.
        QTRY_COMPARE(other->RecordCount(), 6);
        other->Last();
        QCOMPARE(other->FieldByName(QStringLiteral("AdiSoyadi"))->AsString(), QStringLiteral("Yeni İki"));
        other->First();
        QCOMPARE(other->FieldByName(QStringLiteral("Gsm"))->AsString(), QStringLiteral("0532"));
        // The counter went on past them.
        other->Append();
        // The counter continues after the import's highest number, 12.
        QCOMPARE(MemberStore::NextKayitNo(*other), 13.0);
    }

    // What changed elsewhere between the preview and the writing is not
    // written over: the whole import is refused, saying which rows and why.
    void changedSincePreviewIsRefused_data()
    {
        // change picks what the other computer does, reason the expected refusal text, addedAgain
        // how many are added when the import is run again.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<int>("addedAgain");
        // For "change" and "delete" the first listed row, member 7, is the one reported.
        QTest::newRow("member changed") << "change" << "satır 2: Kayıt No 7 olan üye önizlemeden sonra zelvan" << 2;
        QTest::newRow("member deleted") << "delete" << "satır 2: Kayıt No 7 olan üye önizlemeden sonra zelvan" << 3;
        QTest::newRow("same new member added") << "add" << "satır 3: aynı üye önizlemeden sonra Kayıt No 20 ile eklendi" << 1;
    }
    void changedSincePreviewIsRefused()
    {
        QFETCH(QString, change);
        QFETCH(QString, reason);
        // A folder has no versions, and no one but its one program writes it.
        if (!onServer())
            QSKIP("only one program writes a folder register");
        // The preview is taken before the other computer's change, so Apply meets a register
        // different from the one previewed.
        const auto import = importOf(where(), officeSheet());
        {
            // The other cursor lives only in this block and is closed before the import writes.
            const auto other = openMembers(where());
            if (change == QLatin1String("add")) {
                other->Append();
                // A member with the same name, ignoring case, and birth year as the sheet's "Yeni
                // Bir", under number 20.
                other->FieldByName(QStringLiteral("KayitNo"))->setAsFloat(20);
                other->FieldByName(QStringLiteral("AdiSoyadi"))->setAsString(QStringLiteral("yeni bir"));
                other->FieldByName(QStringLiteral("Dyili"))->setAsFloat(1990);
                other->Post();
            } else {
                // The first record is member 7, the one the sheet updates.
                other->First();
                if (change == QLatin1String("delete")) {
                    other->Delete();
                } else {
                    other->Edit();
                    other->FieldByName(QStringLiteral("Gsm"))->setAsString(QStringLiteral("başkası yazdı"));
                    other->Post();
                }
            }
        }
        const QStringList before = memberRows(where());
        QString error;
        try {
            import->Apply();
        } catch (const EDatabaseError &e) {
            // Apply is expected to throw; its message is kept for the checks below.
            error = e.message();
        }
        QVERIFY2(error.startsWith(QStringLiteral("Önizlemeden sonra kayıt defterinde değişen üyeler yüzünden hiçbir üye yazılmadı")),
                 qPrintable(error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        if (change != QLatin1String("add"))
            QVERIFY2(error.contains(change == QLatin1String("delete") ? QStringLiteral("silindi") : QStringLiteral("değiştirildi")),
                     qPrintable(error));
        // Refused means nothing at all was written.
        QCOMPARE(memberRows(where()), before);
        // Looked at again, the import goes through over the other change:
        // the deleted member comes back as a new one, the one added
        // elsewhere is updated.
        QFETCH(int, addedAgain);
        // A new preview of the current register: after a change 7 is updated and two are added;
        // after a delete 7 returns as new, three added; after an add, 20 is updated and one added.
        const auto again = importOf(where(), officeSheet());
        QCOMPARE(again->Apply().added, addedAgain);
        QCOMPARE(memberRows(where()).size(), before.size() + addedAgain);
    }

    // A role that may only read is told so, and nothing is written.
    void readOnlyRoleIsRefused()
    {
        if (!onServer())
            QSKIP("roles are a server's");
        // The role is created once per process, however often this case runs.
        static bool made = false;
        if (!made)
            QVERIFY2(g_server->CreateRole(QStringLiteral("okur"), true), qPrintable(g_server->Error()));
        made = true;
        const QStringList before = memberRows(where());
        QString error;
        try {
            // The same database, reached under the read-only role.
            importOf(g_server->Uri(m_database, QStringLiteral("okur")), officeSheet())->Apply();
        } catch (const EDatabaseError &e) {
            error = e.message();
        }
        // The refusal is this exact message, and the register stays as it was.
        QCOMPARE(error, QStringLiteral("Veritabanı rolünüz yalnızca okuma izni veriyor; kayıt defterine hiçbir üye yazılmadı."));
        QCOMPARE(memberRows(where()), before);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Started returns null and fills g_serverMissing when no server runs here; the pointer keeps
    // the server alive through both test classes.
    const std::unique_ptr<TestPgServer> server = TestPgServer::Started(g_serverMissing);
    g_server = server.get();
    int failed = 0;
    {
        // Each class runs in its own block, so its temporary folders are removed before the next
        // class starts.
        TestSheets sheets;
        failed += QTest::qExec(&sheets, argc, argv);
    }
    {
        TestMemberImport import;
        failed += QTest::qExec(&import, argc, argv);
    }
    // The exit code is the total count of failures of both classes, zero when all passed.
    return failed;
}
#include "test_sheets.moc"
