// Import of the old program's Paradox tables: fixtures are written with
// pxlib's writer, imported by the production code (in process and through
// the program's command line) and read back through our own tables.
#include "../error_of.h"
#include "anamenu.h"
#include "application.h"
#include "member_store.h"
#include "old_tables.h"
#include "paradox_import.h"
#include "paradox_writer.h"
#include "scripted_ui.h"
#include "table.h"
#include "db_error.h"
#include "forms.h"

#include <QBuffer>
#include <QDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QImage>
#include <QPainter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <csignal>
#include <memory>

extern "C" {
#include <paradox.h>
}

namespace {

// A picture as a file holds it.
QByteArray pictureFile(const char *format, int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x + y * 53) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

const QString kName1 = QStringLiteral("Şükrü Çağlar Işık");
const QString kLongAddress = QStringLiteral("Atatürk Cad. Gül Sok. No:5 Kat:3 Çankaya Ankara");
const QString kReference = QStringLiteral("İğneci Öztürk ailesinden Ümit Şahin önerdi");

struct Fixture {
    QByteArray png = pictureFile("PNG", 6);    // a few hundred bytes: shares a block
    QByteArray jpeg = pictureFile("JPEG", 90); // several kilobytes: a block of its own
};

// The five tables of an old installation in `folder`.
void writeOldTables(const QString &folder, int codePage, int moneyType, const Fixture &fx)
{
    const QDir dir(folder);
    {
        ParadoxWriter t(dir.filePath(QStringLiteral("Sehir.db")), OldTables::Sehir(), codePage);
        t.text("Plaka", QStringLiteral("34"));
        t.text("Sehir", QStringLiteral("İstanbul"));
        t.text("Ilce", QStringLiteral("Kadıköy"));
        t.post();
        t.text("Plaka", QStringLiteral("06"));
        t.text("Sehir", QStringLiteral("Ankara"));
        t.post();
    }
    {
        ParadoxWriter t(dir.filePath(QStringLiteral("Ilce.db")), OldTables::Ilce(), codePage);
        t.text("Ilce", QStringLiteral("Kadıköy"));
        t.text("Ilce1", QStringLiteral("Kadıköy"));
        t.text("Sehir", QStringLiteral("İstanbul"));
        t.number("Plaka", 34);
        t.post();
    }
    {
        ParadoxWriter t(dir.filePath(QStringLiteral("Mahal.db")), OldTables::Mahal(), codePage);
        t.text("Ilce", QStringLiteral("Kadıköy"));
        t.text("Mahalle", QStringLiteral("Göztepe Mahallesi"));
        t.number("Plaka", 34);
        t.text("Sehir", QStringLiteral("İstanbul"));
        t.post();
    }
    {
        ParadoxWriter t(dir.filePath(QStringLiteral("Aidat.db")), OldTables::Aidat(moneyType), codePage);
        t.number("KayitNo", 1);
        t.text("Yil", QStringLiteral("2023"));
        t.date("OdemeTarihi", QDate(2023, 6, 30));
        t.number("Aidat", 100.5);
        t.number("Alinan", 50.25);
        t.number("Kalan", 50.25);
        t.text("Odeyen", QStringLiteral("Ayşe Öztürk"));
        t.number("Oran", 0.5);
        t.post();
        t.number("KayitNo", 1); // a year not yet paid: blank date and amounts
        t.text("Yil", QStringLiteral("2024"));
        t.post();
    }
    ParadoxWriter t(dir.filePath(QStringLiteral("Uye.db")), OldTables::Uye(moneyType), codePage);
    t.number("KayitNo", 1);
    t.date("Tarih", QDate(2001, 3, 15));
    t.text("AdiSoyadi", kName1);
    t.text("BabaAdi", QStringLiteral("İsmail"));
    t.text("AnaAdi", QStringLiteral("Gülşen"));
    t.text("Uyrugu", QStringLiteral("T.C."));
    t.text("Dyeri", QStringLiteral("Iğdır"));
    t.number("Dyili", 1975);
    t.blob("EvAdresi", ParadoxWriter::encode(QStringLiteral("Ev: Şişli"), codePage)); // fits in the row
    t.blob("IsAdresi", ParadoxWriter::encode(kLongAddress, codePage));             // in the blob file
    t.text("Gsm", QStringLiteral("0532 111 22 33"));
    t.text("KanGrubu", QStringLiteral("0 rh (+)"));
    t.text("KimlikNo", QStringLiteral("12345678901"));
    t.text("Vilayet", QStringLiteral("İstanbul"));
    t.text("Kazasi", QStringLiteral("Kadıköy"));
    t.text("Mahalle", QStringLiteral("Göztepe Mahallesi"));
    t.text("MedeniHali", QStringLiteral("Evli"));
    t.text("Referans", kReference);
    t.number("Aidat", 120);
    t.number("Alinan", 20.5);
    t.date("AidatTar", QDate(2024, 1, 31));
    t.text("Not", QStringLiteral("Öğrenci üye; ÇĞİÖŞÜ çğıöşü"));
    t.blob("Resim", fx.png);
    t.post();
    t.number("KayitNo", 2); // blank dates and amounts, a photo with the old 8-byte header
    t.text("AdiSoyadi", QStringLiteral("Ömer Ünal"));
    t.blob("Resim", QByteArray("\x02\0\0\0", 4) + QByteArray::number(fx.jpeg.size()).leftJustified(4, '\0', true) + fx.jpeg);
    t.post();
    t.number("KayitNo", 3);
    t.text("AdiSoyadi", QStringLiteral("Zeynep Kaya"));
    t.post();
}

QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        files.insert(QDir(folder).relativeFilePath(path), QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1));
    }
    return files;
}

// The new register's table `file` in `folder`, opened by our data layer.
std::unique_ptr<TTable> openTable(const QString &folder, const char *file)
{
    auto t = std::make_unique<TTable>();
    t->DatabaseName = folder;
    t->TableName = QString::fromLatin1(file);
    MemberStore::ConfigureTable(*t);
    t->Open();
    return t;
}

QVariant value(TDataSet &t, const char *field) { return t.FieldByName(QLatin1String(field))->Value(); }

QStringList importLines;
QStringList import(const QString &oldFolder, const QString &folder, const ParadoxImport::CodePageChoice &choose = {})
{
    importLines.clear();
    return ParadoxImport::Run(oldFolder, folder, [](const QString &line) { importLines << line; }, {}, choose);
}

const QString kQuestion = QStringLiteral("Eski biçimde kayıtlar bulundu. Aktarılsın mı?\n\nEski tabloların içeriği değiştirilmez; "
                                         "aktarım tamamlanınca bu klasörün içindeki \"Eski\" klasörüne taşınırlar.");

// Writes `value` little-endian, `size` bytes of it, at `at` in the file.
void patch(const QString &path, qint64 at, quint32 value, int size)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    uchar bytes[4];
    qToLittleEndian(value, bytes);
    QVERIFY(f.seek(at));
    QCOMPARE(f.write(reinterpret_cast<const char *>(bytes), size), qint64(size));
}

// Header facts of a table file: its size, blocks in the file, block size.
struct TableGeometry {
    int headerSize, fileBlocks, blockSize;
    explicit TableGeometry(const QString &path)
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        const QByteArray head = f.read(0x10);
        headerSize = qFromLittleEndian<quint16>(head.constData() + 2);
        blockSize = uchar(head[5]) * 1024;
        fileBlocks = qFromLittleEndian<quint16>(head.constData() + 0x0C);
    }
    qint64 block(int n) const { return headerSize + qint64(n - 1) * blockSize; }
};

// Where the header keeps the record count and the code page.
constexpr int kRecordCountAt = 0x06;
constexpr int kCodePageAt = 0x6A;

struct CommandResult {
    int status;
    QString out, err;
};
// The program's command-line import, given 60 s: a hang fails rather than
// stopping the suite.
CommandResult runCommand(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral(ZELVAN_PROGRAM), QStringList{QStringLiteral("--import-paradox")} + arguments);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {-1, QString(), QStringLiteral("did not end within 60 s")};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2, QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

} // namespace

class TestParadox : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_old, m_new;
    Fixture m_fx;
    std::unique_ptr<QTemporaryDir> m_many; // written once, copied for each test that needs it

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_old = m_dir->filePath(QStringLiteral("eski"));
        m_new = m_dir->filePath(QStringLiteral("yeni"));
        QVERIFY(QDir().mkpath(m_old));
    }
    void cleanup() { m_dir.reset(); }

    void everyFieldOfTheFiveTables_data()
    {
        QTest::addColumn<int>("codePage");
        QTest::addColumn<int>("moneyType");
        QTest::newRow("1254, money") << 1254 << int(pxfCurrency);
        QTest::newRow("857, money") << 857 << int(pxfCurrency);
        QTest::newRow("1254, number") << 1254 << int(pxfNumber);
        QTest::newRow("857, number") << 857 << int(pxfNumber);
    }
    void everyFieldOfTheFiveTables()
    {
        QFETCH(int, codePage);
        QFETCH(int, moneyType);
        writeOldTables(m_old, codePage, moneyType, m_fx);
        const auto before = snapshot(m_old);
        QCOMPARE(import(m_old, m_new), QStringList());
        QCOMPARE(importLines,
                 QStringList({QStringLiteral("Sehir.db: 2 kayıt aktarıldı"), QStringLiteral("Ilce.db: 1 kayıt aktarıldı"),
                              QStringLiteral("Mahal.db: 1 kayıt aktarıldı"), QStringLiteral("Aidat.db: 2 kayıt aktarıldı"),
                              QStringLiteral("Uye.db: 3 kayıt aktarıldı")}));
        QCOMPARE(snapshot(m_old), before); // the old files are read, never changed
        QVERIFY(!QFileInfo::exists(QDir(m_new).filePath(QLatin1String(ParadoxImport::kErrorFile))));
        QCOMPARE(QDir(m_new).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"Aidat.db", "Dernek.db", "Ilce.db", "Mahal.db", "Makbuz.db", "Odeme.db", "Sehir.db", "Tahakkuk.db", "Uye.db"}));

        auto uye = openTable(m_new, "Uye.db");
        QCOMPARE(uye->RecordCount(), 3);
        uye->First();
        QCOMPARE(value(*uye, "KayitNo").toDouble(), 1.0);
        QCOMPARE(value(*uye, "Tarih").toDate(), QDate(2001, 3, 15));
        QCOMPARE(value(*uye, "AdiSoyadi").toString(), kName1);
        QCOMPARE(value(*uye, "BabaAdi").toString(), QStringLiteral("İsmail"));
        QCOMPARE(value(*uye, "AnaAdi").toString(), QStringLiteral("Gülşen"));
        QCOMPARE(value(*uye, "Dyeri").toString(), QStringLiteral("Iğdır"));
        QCOMPARE(value(*uye, "Dyili").toDouble(), 1975.0);
        QCOMPARE(value(*uye, "EvAdresi").toString(), QStringLiteral("Ev: Şişli"));
        QCOMPARE(value(*uye, "IsAdresi").toString(), kLongAddress);
        QCOMPARE(value(*uye, "KanGrubu").toString(), QStringLiteral("0 rh (+)"));
        QCOMPARE(value(*uye, "KimlikNo").toString(), QStringLiteral("12345678901"));
        QCOMPARE(value(*uye, "Mahalle").toString(), QStringLiteral("Göztepe Mahallesi"));
        QCOMPARE(value(*uye, "Referans").toString(), kReference);
        QCOMPARE(value(*uye, "Aidat").toDouble(), 120.0);
        QCOMPARE(value(*uye, "Alinan").toDouble(), 20.5);
        QCOMPARE(value(*uye, "Kalan").toDouble(), 99.5);
        QCOMPARE(value(*uye, "AidatTar").toDate(), QDate(2024, 1, 31));
        QCOMPARE(value(*uye, "Not").toString(), QStringLiteral("Öğrenci üye; ÇĞİÖŞÜ çğıöşü"));
        QCOMPARE(value(*uye, "Resim").toByteArray(), m_fx.png);
        QVERIFY(value(*uye, "Sokak").isNull());
        // The old table has no entry date: the application date stands in;
        // the other fields it never had stay blank.
        QCOMPARE(value(*uye, "GirisTarihi").toDate(), QDate(2001, 3, 15));
        QVERIFY(value(*uye, "Cinsiyeti").isNull());
        QVERIFY(value(*uye, "CikisTarihi").isNull());
        uye->Next();
        QCOMPARE(value(*uye, "AdiSoyadi").toString(), QStringLiteral("Ömer Ünal"));
        QVERIFY(value(*uye, "Tarih").isNull());
        QVERIFY(value(*uye, "AidatTar").isNull());
        {
            // Stored blank, not as some day of year 0 that only reads back blank.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
            db.setDatabaseName(QDir(m_new).filePath(QStringLiteral("Uye.db")));
            QVERIFY(db.open());
            QSqlQuery q(QStringLiteral("SELECT typeof(Tarih), typeof(AidatTar), typeof(Aidat) FROM Uye WHERE KayitNo = 2"), db);
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString() + q.value(1).toString() + q.value(2).toString(), QStringLiteral("nullnullnull"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        QVERIFY(value(*uye, "Aidat").isNull());
        QVERIFY(value(*uye, "EvAdresi").isNull());
        QCOMPARE(value(*uye, "Resim").toByteArray(), m_fx.jpeg); // the picture alone, without the old header
        QVERIFY(!QImage::fromData(value(*uye, "Resim").toByteArray()).isNull());
        uye->Next();
        QVERIFY(value(*uye, "Resim").isNull());
        QVERIFY(value(*uye, "IsAdresi").isNull());

        auto aidat = openTable(m_new, "Aidat.db");
        QCOMPARE(aidat->RecordCount(), 2);
        aidat->First();
        QCOMPARE(value(*aidat, "Yil").toString(), QStringLiteral("2023"));
        QCOMPARE(value(*aidat, "OdemeTarihi").toDate(), QDate(2023, 6, 30));
        QCOMPARE(value(*aidat, "Aidat").toDouble(), 100.5);
        QCOMPARE(value(*aidat, "Kalan").toDouble(), 50.25);
        QCOMPARE(value(*aidat, "Odeyen").toString(), QStringLiteral("Ayşe Öztürk"));
        QCOMPARE(value(*aidat, "Oran").toDouble(), 0.5);
        aidat->Next();
        QVERIFY(value(*aidat, "OdemeTarihi").isNull());
        QVERIFY(value(*aidat, "Aidat").isNull());

        auto sehir = openTable(m_new, "Sehir.db");
        QCOMPARE(sehir->RecordCount(), 2);
        sehir->First(); // ordered by plate
        QCOMPARE(value(*sehir, "Plaka").toString(), QStringLiteral("06"));
        QVERIFY(value(*sehir, "Ilce").isNull());
        sehir->Next();
        QCOMPARE(value(*sehir, "Sehir").toString(), QStringLiteral("İstanbul"));
        QCOMPARE(value(*sehir, "Ilce").toString(), QStringLiteral("Kadıköy"));
        auto ilce = openTable(m_new, "Ilce.db");
        ilce->First();
        QCOMPARE(value(*ilce, "Ilce1").toString(), QStringLiteral("Kadıköy"));
        QCOMPARE(value(*ilce, "Plaka").toDouble(), 34.0);
        auto mahal = openTable(m_new, "Mahal.db");
        mahal->First();
        QCOMPARE(value(*mahal, "Mahalle").toString(), QStringLiteral("Göztepe Mahallesi"));
        QCOMPARE(value(*mahal, "Sehir").toString(), QStringLiteral("İstanbul"));
    }

    // Old tables in the register folder itself: after the import they are in
    // Eski/, byte for byte, and the folder holds the new register.
    void inPlaceMovesTheOldTablesAside()
    {
        writeOldTables(m_old, 1254, pxfCurrency, m_fx);
        QFile lock(QDir(m_old).filePath(QStringLiteral("PDOXUSRS.LCK")));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.close();
        const auto before = snapshot(m_old);
        QVERIFY(ParadoxImport::HoldsOldTables(m_old));
        QCOMPARE(import(m_old, m_old), QStringList());
        QVERIFY(!ParadoxImport::HoldsOldTables(m_old));
        QMap<QString, QByteArray> moved;
        for (auto it = before.begin(); it != before.end(); ++it)
            moved.insert(it.key() == QLatin1String("PDOXUSRS.LCK") ? it.key() : QStringLiteral("Eski/") + it.key(), it.value());
        const auto after = snapshot(m_old);
        for (auto it = moved.begin(); it != moved.end(); ++it)
            QCOMPARE(after.value(it.key()), it.value());
        QCOMPARE(QDir(m_old).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"Aidat.db", "Dernek.db", "Ilce.db", "Mahal.db", "Makbuz.db", "Odeme.db", "PDOXUSRS.LCK", "Sehir.db", "Tahakkuk.db", "Uye.db"}));
        QCOMPARE(openTable(m_old, "Uye.db")->RecordCount(), 3);
        // Run again, the folder now holds a register and is refused.
        const auto done = snapshot(m_old);
        QVERIFY(errorOf([&] { import(QDir(m_old).filePath(QStringLiteral("Eski")), m_old); }).contains(QStringLiteral("zaten bir kayıt defteri")));
        QCOMPARE(snapshot(m_old), done);
    }

    // Rows the new layout refuses go to the error file, named and counted.
    void duplicateAndMissingNumbersAreListed()
    {
        {
            ParadoxWriter t(QDir(m_old).filePath(QStringLiteral("Uye.db")), OldTables::Uye(pxfCurrency), 1254);
            for (double no : {5.0, 7.0, 5.0, 0.0, 9.0}) {
                if (no)
                    t.number("KayitNo", no);
                t.text("AdiSoyadi", QStringLiteral("Üye %1").arg(no));
                t.post();
            }
        }
        Fixture none;
        QTemporaryDir places;
        writeOldTables(places.path(), 1254, pxfCurrency, none);
        for (const char *file : {"Sehir.db", "Ilce.db", "Mahal.db", "Aidat.db"})
            QVERIFY(QFile::copy(QDir(places.path()).filePath(QLatin1String(file)), QDir(m_old).filePath(QLatin1String(file))));
        QCOMPARE(import(m_old, m_new),
                 QStringList{QStringLiteral("2 kayıt aktarılamadı (bkz. %1)").arg(QDir(m_new).filePath(QLatin1String(ParadoxImport::kErrorFile)))});
        QCOMPARE(importLines.size(), 6);
        QCOMPARE(importLines[4], QStringLiteral("Uye.db: 3 kayıt aktarıldı, 2 kayıt aktarılamadı (aktarim-hatalari.txt)"));
        QCOMPARE(importLines[5], QStringLiteral("Aidat.db: 2 aidat kaydının üyesi aktarılan üyeler arasında yok (KayitNo 1)"));
        QFile errors(QDir(m_new).filePath(QLatin1String(ParadoxImport::kErrorFile)));
        QVERIFY(errors.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(errors.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith(QStringLiteral("Uye.db, kayıt 3: KayitNo 5 daha önceki bir kayıtta da var")), qPrintable(lines[0]));
        QVERIFY2(lines[0].contains(QStringLiteral("AdiSoyadi=Üye 5")), qPrintable(lines[0]));
        QVERIFY2(lines[1].startsWith(QStringLiteral("Uye.db, kayıt 4: KayitNo boş")), qPrintable(lines[1]));
        auto uye = openTable(m_new, "Uye.db");
        QCOMPARE(uye->RecordCount(), 3);
        uye->First();
        QCOMPARE(value(*uye, "AdiSoyadi").toString(), QStringLiteral("Üye 5")); // the first of the two stays
    }

    // Broken input: a clear error naming the table, the old files as they
    // were, and no new table left behind.
    void brokenOldTablesLeaveNothingBehind_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<QString>("message");
        QTest::newRow("truncated Uye.db") << "truncate Uye.db" << false << "'Uye.db' eksik ya da bozuk";
        QTest::newRow("truncated Uye.db, in place") << "truncate Uye.db" << true << "'Uye.db' eksik ya da bozuk";
        QTest::newRow("missing Uye.mb") << "remove Uye.mb" << false << "'Uye.mb' bulunamadı";
        QTest::newRow("missing Uye.mb, in place") << "remove Uye.mb" << true << "'Uye.mb' bulunamadı";
        QTest::newRow("truncated Uye.mb") << "truncate Uye.mb" << true << "Uye.db, kayıt 2: blob dosyası eksik";
        QTest::newRow("missing Mahal.db") << "remove Mahal.db" << true << "'Mahal.db' eski klasörde bulunamadı";
    }
    void brokenOldTablesLeaveNothingBehind()
    {
        QFETCH(QString, damage);
        QFETCH(bool, inPlace);
        QFETCH(QString, message);
        writeOldTables(m_old, 857, pxfNumber, m_fx);
        const QString target = QDir(m_old).filePath(damage.section(QLatin1Char(' '), 1));
        if (damage.startsWith(QLatin1String("remove"))) {
            QVERIFY(QFile::remove(target));
        } else {
            QFile f(target);
            QVERIFY(f.resize(f.size() - 3000));
        }
        const QString folder = inPlace ? m_old : m_new;
        const auto before = snapshot(m_old);
        const QString error = errorOf([&] { import(m_old, folder); });
        QVERIFY2(error.contains(message), qPrintable(error));
        QCOMPARE(snapshot(m_old), before);
        if (!inPlace)
            QVERIFY(QDir(m_new).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    // A corrupt blob pointer or block is an error naming the row, never a
    // wrong picture.
    void corruptBlobPointersAreRefused_data()
    {
        QTest::addColumn<int>("byte");   // within the photo's blob block or its pointer
        QTest::addColumn<QString>("message");
        QTest::newRow("modification number of the pointer") << -2 << "Uye.db, kayıt 2: blob dosyası bozuk";
        QTest::newRow("length of the block") << 3 << "Uye.db, kayıt 2: blob dosyası bozuk";
        QTest::newRow("type of the block") << 0 << "Uye.db, kayıt 2: blob dosyası bozuk";
    }
    void corruptBlobPointersAreRefused()
    {
        QFETCH(int, byte);
        QFETCH(QString, message);
        writeOldTables(m_old, 1254, pxfCurrency, m_fx);
        // The second member's photo has a block of its own; its pointer ends the record.
        QFile db(QDir(m_old).filePath(QStringLiteral("Uye.db")));
        QVERIFY(db.open(QIODevice::ReadWrite));
        const QByteArray all = db.readAll();
        const int recordSize = uchar(all[0]) | uchar(all[1]) << 8;
        const int headerSize = uchar(all[2]) | uchar(all[3]) << 8;
        const int pointer = headerSize + 6 + 2 * recordSize - 10;
        const quint32 offset = qFromLittleEndian<quint32>(all.constData() + pointer);
        QCOMPARE(offset & 0xff, 0xffu);
        if (byte < 0) {
            db.seek(pointer + 10 + byte);
            db.write(QByteArray(1, char(all[pointer + 10 + byte] + 1)));
        } else {
            QFile mb(QDir(m_old).filePath(QStringLiteral("Uye.mb")));
            QVERIFY(mb.open(QIODevice::ReadWrite));
            mb.seek((offset & ~0xffu) + byte);
            mb.write("\x07");
        }
        db.close();
        const QString error = errorOf([&] { import(m_old, m_new); });
        QVERIFY2(error.startsWith(message), qPrintable(error));
        QVERIFY(QDir(m_new).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    // The header's record count is not trusted: the rows are what the data
    // blocks hold. More in the blocks: all imported, the summary says so.
    // Fewer: what there is is imported, and the import is not complete; in
    // the old tables' own folder it is not made at all.
    void headerAndBlocksDisagree_data()
    {
        QTest::addColumn<quint32>("headerCount");
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<QString>("lacking");
        QTest::newRow("1 counted, 3 held") << 1u << false << "";
        QTest::newRow("0 counted, 3 held, in place") << 0u << true << "";
        QTest::newRow("5 counted, 3 held") << 5u << false << "Uye.db: başlık 5 kayıt sayıyor, veri bloklarında yalnızca 3 kayıt var";
        QTest::newRow("0xFFFFFFFF counted, 3 held")
            << 0xFFFFFFFFu << false << "Uye.db: başlık 4294967295 kayıt sayıyor, veri bloklarında yalnızca 3 kayıt var";
        QTest::newRow("5 counted, 3 held, in place")
            << 5u << true << "Uye.db: başlık 5 kayıt sayıyor, veri bloklarında yalnızca 3 kayıt var";
    }
    void headerAndBlocksDisagree()
    {
        QFETCH(quint32, headerCount);
        QFETCH(bool, inPlace);
        QFETCH(QString, lacking);
        writeOldTables(m_old, 1254, pxfCurrency, m_fx);
        patch(QDir(m_old).filePath(QStringLiteral("Uye.db")), kRecordCountAt, headerCount, 4);
        const auto before = snapshot(m_old);
        const QString folder = inPlace ? m_old : m_new;
        if (inPlace && !lacking.isEmpty()) {
            const QString error = errorOf([&] { import(m_old, folder); });
            QVERIFY2(error.startsWith(lacking + QStringLiteral(". Eski tablolar ancak bütün kayıtları aktarılınca")), qPrintable(error));
            QVERIFY2(error.contains(QStringLiteral("yerlerinde, değiştirilmeden bırakıldılar")), qPrintable(error));
            QCOMPARE(snapshot(m_old), before);
            return;
        }
        QCOMPARE(import(m_old, folder), lacking.isEmpty() ? QStringList() : QStringList{lacking});
        QCOMPARE(importLines.size(), 5); // no dues without their member
        QCOMPARE(importLines.last(),
                 QStringLiteral("Uye.db: 3 kayıt aktarıldı; başlık %1 kayıt sayıyor, veri bloklarında 3 kayıt var").arg(headerCount));
        auto uye = openTable(folder, "Uye.db");
        QCOMPARE(uye->RecordCount(), 3);
        uye->Last();
        QCOMPARE(value(*uye, "AdiSoyadi").toString(), QStringLiteral("Zeynep Kaya"));
        QCOMPARE(QFileInfo::exists(QDir(m_old).filePath(QStringLiteral("Eski/Uye.db"))), inPlace);
    }

    // Dues rows whose member is not in the new register are named by number.
    void duesWithoutTheirMemberAreNamed()
    {
        writeOldTables(m_old, 1254, pxfCurrency, m_fx);
        {
            ParadoxWriter t(QDir(m_old).filePath(QStringLiteral("Aidat.db")), OldTables::Aidat(pxfCurrency), 1254);
            for (double no : {1.0, 7.0, 3.0, 7.0, 9.0, 0.0}) {
                if (no)
                    t.number("KayitNo", no);
                t.text("Yil", QStringLiteral("2024"));
                t.post();
            }
        }
        QCOMPARE(import(m_old, m_new), QStringList());
        QCOMPARE(importLines.size(), 6);
        QCOMPARE(importLines[3], QStringLiteral("Aidat.db: 6 kayıt aktarıldı"));
        QCOMPARE(importLines[5], QStringLiteral("Aidat.db: 4 aidat kaydının üyesi aktarılan üyeler arasında yok (KayitNo 7, 9, boş)"));
        QCOMPARE(openTable(m_new, "Aidat.db")->RecordCount(), 6);
    }

    // Rows refused in the old tables' own folder: no register, the old
    // tables where they were, the refused rows listed beside them.
    void refusedRowsKeepTheOldTablesInPlace()
    {
        writeOldTables(m_old, 1254, pxfCurrency, m_fx);
        {
            ParadoxWriter t(QDir(m_old).filePath(QStringLiteral("Uye.db")), OldTables::Uye(pxfCurrency), 1254);
            for (double no : {5.0, 5.0}) {
                t.number("KayitNo", no);
                t.post();
            }
        }
        const auto before = snapshot(m_old);
        const QString errorFile = QDir(m_old).filePath(QLatin1String(ParadoxImport::kErrorFile));
        const QString error = errorOf([&] { import(m_old, m_old); });
        QVERIFY2(error.startsWith(QStringLiteral("1 kayıt aktarılamadı (bkz. %1). Eski tablolar ancak").arg(errorFile)), qPrintable(error));
        QFile errors(errorFile);
        QVERIFY(errors.open(QIODevice::ReadOnly));
        QVERIFY(errors.readAll().startsWith("Uye.db, kayıt 2: KayitNo 5 daha önceki bir kayıtta da var"));
        errors.close();
        QVERIFY(errors.remove());
        QCOMPARE(snapshot(m_old), before);
        QVERIFY(ParadoxImport::HoldsOldTables(m_old));
    }

    // A broken block chain or header is refused before pxlib reads the
    // file (a link back made it loop for ever), with the table and block
    // named in Turkish; pxlib's own words come only as a detail line.
    void brokenChainsAndHeadersAreNamed_data()
    {
        QTest::addColumn<int>("block"); // 0: the header; -1: the last block
        QTest::addColumn<int>("at");
        QTest::addColumn<quint32>("value");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("message");
        QTest::newRow("a block linking to itself")
            << 1 << 0 << 1u << 2 << "'Uye.db' bozuk: 1. veri bloğu sonraki blok olarak daha önce okunan 1. bloğu gösteriyor; blok zinciri kendi üstüne dönüyor.";
        QTest::newRow("the last block linking back to the first")
            << -1 << 0 << 1u << 2 << "sonraki blok olarak daha önce okunan 1. bloğu gösteriyor; blok zinciri kendi üstüne dönüyor.";
        QTest::newRow("a link out of the file") << 1 << 0 << 999u << 2 << "'Uye.db' bozuk: 1. veri bloğu sonraki blok olarak 999. bloğu gösteriyor, dosyada";
        QTest::newRow("a first block out of the file") << 0 << 0x0E << 40000u << 2 << "'Uye.db' bozuk: başlık ilk veri bloğu olarak 40000. bloğu gösteriyor";
        QTest::newRow("a block holding more than fits") << 1 << 4 << 0x7FF0u << 2 << "'Uye.db' bozuk: 1. veri bloğunun kayıt sayısı geçersiz";
        QTest::newRow("encrypted") << 0 << 0x5C << 0x12345678u << 4 << "'Uye.db' parolayla şifrelenmiş";
        QTest::newRow("a version pxlib does not know")
            << 0 << 0x39 << 2u << 1 << "'Uye.db' okunamadı: başlığı bozuk ya da bilinmeyen bir Paradox sürümünden.\nAyrıntı (pxlib): ";
    }
    void brokenChainsAndHeadersAreNamed()
    {
        QFETCH(int, block);
        QFETCH(int, at);
        QFETCH(quint32, value);
        QFETCH(int, size);
        QFETCH(QString, message);
        writeOldTables(m_old, 1254, pxfCurrency, m_fx);
        writeMembers(m_old, 40); // several blocks
        const QString uye = QDir(m_old).filePath(QStringLiteral("Uye.db"));
        const TableGeometry geometry(uye);
        QVERIFY(geometry.fileBlocks > 2);
        patch(uye, (block ? geometry.block(block < 0 ? geometry.fileBlocks : block) : 0) + at, value, size);
        const auto before = snapshot(m_old);
        const CommandResult r = runCommand({m_old, m_new});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.startsWith(QStringLiteral("Aktarım yapılamadı: ")) && r.err.contains(message), qPrintable(r.err));
        // pxlib's English only after the detail line's label.
        static const QRegularExpression english(QStringLiteral("\\b(could|unable|file|header|record|blocks?)\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
        QVERIFY2(!r.err.section(QStringLiteral("Ayrıntı (pxlib): "), 0, 0).contains(english), qPrintable(r.err));
        QCOMPARE(snapshot(m_old), before);
        QVERIFY(!QFileInfo::exists(m_new));
    }

    // A header naming no code page we know: refused, or read as the
    // operator chooses after seeing the names both ways.
    void unknownCodePage()
    {
        writeOldTables(m_old, 857, pxfCurrency, m_fx);
        for (const char *file : {"Uye.db", "Aidat.db", "Sehir.db", "Ilce.db", "Mahal.db"})
            patch(QDir(m_old).filePath(QLatin1String(file)), kCodePageAt, 0xFFFF, 2);
        const QString refused = errorOf([&] { import(m_old, m_new); });
        QVERIFY2(refused.startsWith(QStringLiteral("Uye.db (65535), Aidat.db (65535)")) && refused.contains(QStringLiteral("kod sayfası bilinmiyor")),
                 qPrintable(refused));
        QVERIFY(!QFileInfo::exists(m_new));
        QVERIFY(errorOf([&] { import(m_old, m_new, [](const ParadoxImport::CodePageQuestion &) { return 0; }); }).contains(QStringLiteral("kod sayfası bilinmiyor")));

        ParadoxImport::CodePageQuestion asked;
        QCOMPARE(import(m_old, m_new, [&](const ParadoxImport::CodePageQuestion &q) { asked = q; return 857; }), QStringList());
        QCOMPARE(asked.asDos.mid(0, 3), QStringList({kName1, QStringLiteral("Ömer Ünal"), QStringLiteral("Ayşe Öztürk")}));
        QCOMPARE(asked.asWindows.size(), asked.asDos.size());
        QVERIFY(asked.asWindows[0] != kName1);
        auto uye = openTable(m_new, "Uye.db");
        uye->First();
        QCOMPARE(value(*uye, "AdiSoyadi").toString(), kName1);
        QCOMPARE(value(*uye, "IsAdresi").toString(), kLongAddress);
    }

    // The command line: a header that undercounts leaves nothing on
    // standard error and ends complete; refused rows end with status 2 and
    // never "complete"; an unknown code page shows the names both ways and
    // is imported with the code page named on the next run.
    void commandLineSaysWhatIsMissing()
    {
        writeOldTables(m_old, 857, pxfCurrency, m_fx);
        patch(QDir(m_old).filePath(QStringLiteral("Uye.db")), kRecordCountAt, 1, 4);
        CommandResult r = runCommand({m_old, m_new});
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
        QVERIFY2(r.out.contains(QStringLiteral("Uye.db: 3 kayıt aktarıldı; başlık 1 kayıt sayıyor, veri bloklarında 3 kayıt var\nAktarım tamamlandı")),
                 qPrintable(r.out));

        QVERIFY(QDir(m_new).removeRecursively());
        patch(QDir(m_old).filePath(QStringLiteral("Uye.db")), kRecordCountAt, 4, 4);
        r = runCommand({m_old, m_new});
        QCOMPARE(r.status, 2);
        QVERIFY2(r.out.endsWith(QStringLiteral("Aktarım eksik kaldı: %1 (Uye.db: başlık 4 kayıt sayıyor, veri bloklarında yalnızca 3 kayıt var)\n")
                                    .arg(m_new)),
                 qPrintable(r.out));
        QVERIFY(!r.out.contains(QStringLiteral("tamamlandı")));

        QVERIFY(QDir(m_new).removeRecursively());
        patch(QDir(m_old).filePath(QStringLiteral("Uye.db")), kRecordCountAt, 3, 4);
        patch(QDir(m_old).filePath(QStringLiteral("Uye.db")), kCodePageAt, 0xFFFF, 2);
        r = runCommand({m_old, m_new});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("  %1 | ").arg(kName1)) && r.err.contains(QStringLiteral("--kod-sayfasi=857")), qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(m_new));
        r = runCommand({QStringLiteral("--kod-sayfasi=857"), m_old, m_new});
        QCOMPARE(r.status, 0);
        auto uye = openTable(m_new, "Uye.db");
        uye->First();
        QCOMPARE(value(*uye, "AdiSoyadi").toString(), kName1);
        QCOMPARE(runCommand({QStringLiteral("--kod-sayfasi=1252"), m_old, m_new}).status, 1);
    }

    // The command line: a line per table and status 0, or status 1 with one line.
    void commandLine()
    {
        writeOldTables(m_old, 1254, pxfCurrency, m_fx);
        QProcess p;
        p.start(QStringLiteral(ZELVAN_PROGRAM), {QStringLiteral("--import-paradox"), m_old, m_new});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        const QStringList out = QString::fromLocal8Bit(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(out.size(), 6);
        QCOMPARE(out[4], QStringLiteral("Uye.db: 3 kayıt aktarıldı"));
        QVERIFY(out[5].startsWith(QStringLiteral("Aktarım tamamlandı")));
        QVERIFY(QFileInfo::exists(QDir(m_new).filePath(QStringLiteral("UyeList.qpf")))); // ready to print
        QCOMPARE(p.readAllStandardError(), QByteArray());

        p.start(QStringLiteral(ZELVAN_PROGRAM), {QStringLiteral("--import-paradox"), m_old, m_new});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QCOMPARE(err.count(QLatin1Char('\n')), 1);
        QVERIFY2(err.startsWith(QStringLiteral("Aktarım yapılamadı: ")) && err.contains(QStringLiteral("zaten bir kayıt defteri")), qPrintable(err));
    }

    // Killed half way: the old files untouched, no new table, and the import
    // runs again to the end.
    void killedHalfWayCanRunAgain()
    {
        writeManyMembers();
        const auto before = snapshot(m_old);
        killImportAfter("Aidat.db");

        // What the next start finds: the old tables as they were.
        QCOMPARE(TScriptedUiAnswer(QMessageBox::No), 0);
        QVERIFY(ParadoxImport::HoldsOldTables(m_old));
        QVERIFY(!QFileInfo::exists(QDir(m_old).filePath(QStringLiteral("Eski"))));
        QCOMPARE(snapshot(m_old), before); // the unfinished work is gone too

        QProcess p;
        p.start(QStringLiteral(ZELVAN_PROGRAM), {QStringLiteral("--import-paradox"), m_old, m_old});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(openTable(m_old, "Uye.db")->RecordCount(), 15000);
    }

    // Killed once every table is written, around the commit (at a few
    // moments after the last table's line): what the next start finds is
    // either the old state or the whole new register with every old file in
    // Eski/, never a mixture.
    void killedAtTheCommitLeavesOneWholeState_data()
    {
        QTest::addColumn<int>("delayMs");
        for (int ms : {0, 10, 40})
            QTest::addRow("%d ms", ms) << ms;
    }
    void killedAtTheCommitLeavesOneWholeState()
    {
        QFETCH(int, delayMs);
        writeManyMembers();
        const auto before = snapshot(m_old);
        killImportAfter("Uye.db", delayMs);
        ParadoxImport::Recover(m_old);
        const auto after = snapshot(m_old);
        if (after == before) {
            qInfo("killed before the commit: the old state");
            return;
        }
        qInfo("killed after the commit: finished by the next start");
        for (auto it = before.begin(); it != before.end(); ++it)
            QCOMPARE(after.value(QStringLiteral("Eski/") + it.key()), it.value());
        QCOMPARE(QDir(m_old).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList({"Aidat.db", "AlindiBelgesi.qpf", "BorcHatirlatma.qpf", "BorcluUyeler.qpf", "Dernek.db", "Eski", "Ilce.db", "Mahal.db", "Makbuz.db", "Odeme.db", "Sehir.db", "Tahakkuk.db", "Uye.db", "UyeForm.qpf",
                              "UyeKayitDefteri.qpf", "UyeList.qpf", "UyeSayilari.qpf"}));
        QCOMPARE(openTable(m_old, "Uye.db")->RecordCount(), 15000);
        QCOMPARE(openTable(m_old, "Aidat.db")->RecordCount(), 2);
    }

private:
    // Replaces the member table of `folder` with `count` members.
    static void writeMembers(const QString &folder, int count)
    {
        ParadoxWriter t(QDir(folder).filePath(QStringLiteral("Uye.db")), OldTables::Uye(pxfCurrency), 1254);
        for (int i = 1; i <= count; ++i) {
            t.number("KayitNo", i);
            t.text("AdiSoyadi", QStringLiteral("Üye %1").arg(i));
            t.post();
        }
    }

    // Enough members, with addresses and some photos, that the last table
    // takes a while to import.
    void writeManyMembers()
    {
        if (!m_many) {
            m_many = std::make_unique<QTemporaryDir>();
            const QString folder = m_many->path();
            writeOldTables(folder, 1254, pxfCurrency, m_fx);
            QFile::remove(QDir(folder).filePath(QStringLiteral("Uye.db")));
            QFile::remove(QDir(folder).filePath(QStringLiteral("Uye.mb")));
            ParadoxWriter t(QDir(folder).filePath(QStringLiteral("Uye.db")), OldTables::Uye(pxfCurrency), 857);
            for (int i = 1; i <= 15000; ++i) {
                t.number("KayitNo", i);
                t.text("AdiSoyadi", QStringLiteral("Üye Şahin %1").arg(i));
                t.blob("IsAdresi", ParadoxWriter::encode(kLongAddress, 857));
                if (i % 50 == 0)
                    t.blob("Resim", m_fx.jpeg);
                t.post();
            }
        }
        for (const QString &file : QDir(m_many->path()).entryList(QDir::Files))
            QVERIFY(QFile::copy(QDir(m_many->path()).filePath(file), QDir(m_old).filePath(file)));
    }

    // Runs the program's in-place import and kills it `delayMs` after it
    // reports the table `file` (unless it has ended by then).
    void killImportAfter(const char *file, int delayMs = 0)
    {
        QProcess p;
        p.start(QStringLiteral(ZELVAN_PROGRAM), {QStringLiteral("--import-paradox"), m_old, m_old});
        QVERIFY(p.waitForStarted());
        QByteArray out;
        while (!out.contains(file) && p.state() == QProcess::Running) {
            p.waitForReadyRead(100);
            out += p.readAllStandardOutput();
        }
        QVERIFY2(out.contains(file) && !out.contains("Aktarım tamamlandı"), out.constData());
        if (delayMs)
            QThread::msleep(ulong(delayMs));
        QVERIFY(p.processId() > 0);
        ::kill(pid_t(p.processId()), SIGKILL);
        QVERIFY(p.waitForFinished());
        // After a delay the run may have ended on its own before the signal
        // arrived, which is one of the states the test accepts.
        if (delayMs && p.exitStatus() == QProcess::NormalExit) {
            QCOMPARE(p.exitCode(), 0);
            return;
        }
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);
    }

    // Starts the program in the old folder as the operator would, answering
    // the import question with `answer`; returns how the start ended.
    int TScriptedUiAnswer(QMessageBox::StandardButton answer)
    {
        TScriptedUi ui;
        ui.answers << answer;
        const int status = RunZelvan(*TApplication::instance(), {QStringLiteral("zelvan"), m_old});
        if (ui.boxes.isEmpty() || ui.boxes[0].text != kQuestion)
            return -1;
        return status;
    }

private slots:
    // The question at start: declined, nothing changes; accepted, the
    // register is made there and the program starts on it.
    void startOffersTheImport()
    {
        writeOldTables(m_old, 1254, pxfCurrency, m_fx);
        const auto before = snapshot(m_old);
        QCOMPARE(TScriptedUiAnswer(QMessageBox::No), 0);
        QCOMPARE(snapshot(m_old), before);

        TScriptedUi ui;
        ui.answers << QMessageBox::Yes;
        QCOMPARE(startUntilMainWindow(), 0);
        QCOMPARE(ui.boxes.size(), 2);
        QCOMPARE(ui.boxes[0].text, kQuestion);
        QVERIFY2(ui.boxes[1].text.startsWith(QStringLiteral("Aktarım tamamlandı")), qPrintable(ui.boxes[1].text));
        QVERIFY(QFileInfo::exists(QDir(m_old).filePath(QStringLiteral("Eski/Uye.mb"))));
        QCOMPARE(openTable(m_old, "Uye.db")->RecordCount(), 3);
        QVERIFY(QFileInfo::exists(QDir(m_old).filePath(QStringLiteral("UyeForm.qpf"))));
    }

    // At start, a header naming no code page leaves the choice to the
    // operator, who sees the names read both ways.
    void startAsksForTheCodePage()
    {
        writeOldTables(m_old, 857, pxfCurrency, m_fx);
        for (const char *file : {"Uye.db", "Aidat.db", "Sehir.db", "Ilce.db", "Mahal.db"})
            patch(QDir(m_old).filePath(QLatin1String(file)), kCodePageAt, 0xFFFF, 2);
        TScriptedUi ui;
        ui.answers << QMessageBox::Yes;
        QStringList shown;
        ui.modalActions << [&](QDialog *dialog) {
            const auto *samples = dialog->findChild<QTableWidget *>(QStringLiteral("samples"));
            QVERIFY(samples && samples->rowCount() > 0);
            shown << samples->item(0, 0)->text() << samples->item(0, 1)->text();
            for (QPushButton *b : dialog->findChildren<QPushButton *>())
                if (b->text() == QStringLiteral("DOS Türkçe (857)"))
                    b->click();
        };
        QCOMPARE(startUntilMainWindow(), 0);
        QCOMPARE(ui.modalShown.size(), 1);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0], kName1);
        QVERIFY(shown[1] != kName1);
        auto uye = openTable(m_old, "Uye.db");
        uye->First();
        QCOMPARE(value(*uye, "AdiSoyadi").toString(), kName1);
    }

private:
    // Starts the program in the old folder; the import's progress runs
    // events before the loop, so the loop is ended once the main window is up.
    int startUntilMainWindow()
    {
        QTimer quit;
        connect(&quit, &QTimer::timeout, [] {
            if (AnaMenu1 && AnaMenu1->isVisible())
                QCoreApplication::exit(0);
        });
        quit.start(10);
        return RunZelvan(*TApplication::instance(), {QStringLiteral("zelvan"), m_old});
    }
};

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    TestParadox test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_paradox.moc"
