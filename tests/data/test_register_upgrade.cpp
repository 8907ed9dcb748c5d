// A register written before the member table had its legal-register fields,
// brought up to this version: every value kept, the old files kept in a
// dated copy, one whole state whenever the run is killed, and a register of
// a newer version refused untouched.

#include "db_error.h"
#include "error_of.h"
#include "member_store.h"
#include "register_upgrade.h"
#include "table.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

namespace {

// The member table as the program wrote it before versions were kept.
const QList<TColumnDef> kFirstMemberLayout = {
    {"KayitNo", ftFloat}, {"Tarih", ftDate}, {"AdiSoyadi", ftString, 50}, {"BabaAdi", ftString, 30},
    {"AnaAdi", ftString, 30}, {"Uyrugu", ftString, 10}, {"Dyeri", ftString, 30}, {"Dyili", ftFloat},
    {"EvAdresi", ftMemo}, {"IsAdresi", ftMemo}, {"Gsm", ftString, 20}, {"EvTel", ftString, 20},
    {"IsTel", ftString, 20}, {"KanGrubu", ftString, 10}, {"KimlikNo", ftString, 13}, {"Vilayet", ftString, 30},
    {"Kazasi", ftString, 30}, {"Nahiyesi", ftString, 30}, {"Mahalle", ftString, 30}, {"Sokak", ftString, 30},
    {"EvNo", ftString, 10}, {"CiltNo", ftString, 10}, {"SayfaNo", ftString, 10}, {"MedeniHali", ftString, 10},
    {"Referans", ftString, 100}, {"Aidat", ftCurrency}, {"Alinan", ftCurrency}, {"AidatTar", ftDate},
    {"Not", ftString, 255}, {"Resim", ftGraphic}};

const QStringList kOldFiles = {"Uye.db", "Aidat.db", "Sehir.db", "Ilce.db", "Mahal.db"};

void sql(const QString &path, const QString &statement, const QVariantList &values = {})
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fixture"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        q.prepare(statement);
        for (const QVariant &v : values)
            q.addBindValue(v);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture"));
}

// Every row of the member table by rowid, the columns named, as stored.
QList<QVariantList> memberRows(const QString &folder, const QStringList &columns)
{
    QList<QVariantList> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
        db.setDatabaseName(QDir(folder).filePath(QStringLiteral("Uye.db")));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QStringList quoted;
            for (const QString &c : columns)
                quoted << QLatin1Char('"') + c + QLatin1Char('"');
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT rowid, %1 FROM Uye ORDER BY rowid").arg(quoted.join(QLatin1Char(','))));
            while (q.next()) {
                QVariantList row;
                for (int i = 0; i <= columns.size(); ++i)
                    row << q.value(i);
                rows << row;
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    return rows;
}

QStringList firstLayoutNames()
{
    QStringList names;
    for (const TColumnDef &c : kFirstMemberLayout)
        names << c.name;
    return names;
}

QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(&f);
    return h.result();
}

QMap<QString, QByteArray> digests(const QString &folder)
{
    QMap<QString, QByteArray> d;
    for (const QString &file : kOldFiles)
        d.insert(file, digest(QDir(folder).filePath(file)));
    return d;
}

// A register of the first layout: members with every kind of value, blanks,
// Turkish text, a photo, and dues.
void writeFirstRegister(const QString &folder, int extraMembers = 0, int photoBytes = 0)
{
    for (const QString &file : kOldFiles.mid(1))
        MemberStore::CreateTable(folder, file);
    const QString uye = QDir(folder).filePath(QStringLiteral("Uye.db"));
    TTable::CreateTable(uye, kFirstMemberLayout, 0);
    const QString insert = QStringLiteral("INSERT INTO Uye (KayitNo, Tarih, AdiSoyadi, AnaAdi, Uyrugu, Dyili, EvAdresi, "
                                          "KimlikNo, Aidat, Alinan, AidatTar, \"Not\", Resim) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
    QByteArray photo("\xFF\xD8\xFF\xE0", 4);
    photo += QByteArray("\0\1\2fotoğraf", 13).repeated(50);
    sql(uye, insert, {1.0, "2001-03-04", "Şule Çağlar", "Gülşen", "T.C.", 1970.0, "Atatürk Cad. 5\nTepebaşı",
                      "10000000146", 120.0, 20.0, "2024-01-15", "İlk üye; 'tırnaklı' not", photo});
    sql(uye, insert, {2.0, QVariant(QMetaType::fromType<QString>()), "Ömer Işık", QVariant(QMetaType::fromType<QString>()),
                      "Alman", QVariant(QMetaType::fromType<double>()), QVariant(QMetaType::fromType<QString>()),
                      "X1234567", QVariant(QMetaType::fromType<double>()), QVariant(QMetaType::fromType<double>()),
                      QVariant(QMetaType::fromType<QString>()), QVariant(QMetaType::fromType<QString>()),
                      QVariant(QMetaType::fromType<QByteArray>())});
    sql(uye, insert, {7.5, "1999-12-31", "İsmail Ünal", "Ayşe", "T.C.", 1955.0, "", "", 0.0, 0.0,
                      "1999-12-31", "", QVariant(QMetaType::fromType<QByteArray>())});
    if (extraMembers) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("many"));
        db.setDatabaseName(uye);
        QVERIFY(db.open());
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO Uye (KayitNo, Tarih, AdiSoyadi, Resim) VALUES (?, ?, ?, ?)"));
        const QByteArray bytes(photoBytes, 'x');
        for (int i = 0; i < extraMembers; ++i) {
            q.addBindValue(100.0 + i);
            q.addBindValue(QDate(2010, 1, 1).addDays(i % 3000).toString(Qt::ISODate));
            q.addBindValue(QStringLiteral("Üye %1").arg(i));
            q.addBindValue(bytes);
            QVERIFY(q.exec());
        }
        q.finish();
        db.commit();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("many"));
    }
    sql(QDir(folder).filePath(QStringLiteral("Aidat.db")),
        QStringLiteral("INSERT INTO Aidat (KayitNo, Yil, Aidat, Alinan, Kalan) VALUES (1, '2024', 120, 100, 20)"));
}

} // namespace

class TestRegisterUpgrade : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString dir() const { return m_dir->path(); }

    // The upgraded register holds every old value and its entry dates.
    void checkUpgraded(const QList<QVariantList> &before)
    {
        QCOMPARE(MemberStore::RegisterVersion(dir()), MemberStore::kSchemaVersion);
        QCOMPARE(memberRows(dir(), firstLayoutNames()), before);
        const QList<QVariantList> dates = memberRows(dir(), {QStringLiteral("Tarih"), QStringLiteral("GirisTarihi")});
        QCOMPARE(dates.size(), before.size());
        for (const QVariantList &row : dates)
            QCOMPARE(row[2], row[1]);
        TTable members;
        members.DatabaseName = dir();
        members.TableName = QStringLiteral("Uye.db");
        members.Open();
        QCOMPARE(members.FieldNames().mid(29),
                 QStringList({"Cinsiyeti", "GirisTarihi", "CikisTarihi", "CikisNedeni", "Meslegi", "Eposta", "Resim"}));
        TTable association;
        association.DatabaseName = dir();
        association.TableName = QStringLiteral("Dernek.db");
        association.Open();
        QVERIFY(association.FieldNames().contains(QStringLiteral("DernekKutukNo")));
        QVERIFY(!QFile::exists(QDir(dir()).filePath(QStringLiteral(".zelvan-yukseltme"))));
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        writeFirstRegister(dir());
    }

    void upgradeKeepsEveryValueAndTheOldFiles()
    {
        QCOMPARE(MemberStore::RegisterVersion(dir()), 1);
        const QList<QVariantList> before = memberRows(dir(), firstLayoutNames());
        QCOMPARE(before.size(), 3);
        const auto oldDigests = digests(dir());
        // The folder is a register as it stands; its new table is the upgrade's to make.
        QVERIFY(!MemberStore::PrepareWorkingFolder(dir()));

        QStringList steps;
        const RegisterUpgrade::Result r = RegisterUpgrade::Run(dir(), [&](const QString &s) { steps << s; });
        QCOMPARE(r.fromVersion, 1);
        checkUpgraded(before);
        QCOMPARE(QFileInfo(r.backupFolder).fileName(), QStringLiteral("Yedek-") + QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(digests(r.backupFolder), oldDigests);
        // The members to confirm, in number order, with the dates they got.
        QCOMPARE(r.filled.size(), 3);
        QCOMPARE(r.filled[0].name, QStringLiteral("Şule Çağlar"));
        QCOMPARE(r.filled[0].date, QDate(2001, 3, 4));
        QVERIFY(!r.filled[1].date.isValid());
        QCOMPARE(r.filled[2].kayitNo, 7.5);
        QFile list(r.listFile);
        QVERIFY(list.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(list.readAll()).contains(QStringLiteral("1\tŞule Çağlar\t04.03.2001")));
        QVERIFY(steps.contains(QStringLiteral("Sürüm")));

        // Once is enough: a second start has nothing to do.
        const auto upgraded = digest(QDir(dir()).filePath(QStringLiteral("Uye.db")));
        QCOMPARE(RegisterUpgrade::Run(dir()).fromVersion, 0);
        QCOMPARE(digest(QDir(dir()).filePath(QStringLiteral("Uye.db"))), upgraded);
        QCOMPARE(QDir(dir()).entryList({QStringLiteral("Yedek-*")}, QDir::Dirs).size(), 1);
    }

    void newerRegisterIsRefusedUntouched()
    {
        TTable::SetUserVersion(QDir(dir()).filePath(QStringLiteral("Uye.db")), MemberStore::kSchemaVersion + 1);
        const auto before = digests(dir());
        const QStringList entries = QDir(dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const QString error = errorOf([&] { RegisterUpgrade::Run(dir()); });
        QVERIFY2(error.contains(QStringLiteral("daha yeni bir sürümüyle")) && error.contains(QStringLiteral("dokunulmadı")),
                 qPrintable(error));
        QCOMPARE(digests(dir()), before);
        QCOMPARE(QDir(dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), entries);
    }

    // A table the first layout did not know would be lost: refused.
    void unknownOldColumnIsRefused()
    {
        sql(QDir(dir()).filePath(QStringLiteral("Uye.db")), QStringLiteral("ALTER TABLE Uye ADD COLUMN Fazla VARCHAR(5)"));
        const auto before = digests(dir());
        const QString error = errorOf([&] { RegisterUpgrade::Run(dir()); });
        QVERIFY2(error.contains(QStringLiteral("Fazla")), qPrintable(error));
        QCOMPARE(digests(dir()), before);
        QCOMPARE(MemberStore::RegisterVersion(dir()), 1);
        QVERIFY(QDir(dir()).entryList({QStringLiteral("Yedek-*")}, QDir::Dirs).isEmpty());
    }

    // Killed as each step begins: the next start finds the old register
    // whole or the new one whole, and finishes the upgrade.
    void killedAtEveryStepLeavesOneWholeState_data()
    {
        QTest::addColumn<int>("step");
        for (int s = 0; s < 10; ++s)
            QTest::addRow("step %d", s) << s;
    }
    void killedAtEveryStepLeavesOneWholeState()
    {
        QFETCH(int, step);
        const QList<QVariantList> before = memberRows(dir(), firstLayoutNames());
        const auto oldDigests = digests(dir());
        QProcess p;
        p.start(QStringLiteral(UPGRADE_AND_DIE), {dir(), QString::number(step)});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);
        afterTheKill(before, oldDigests);
    }

    // Killed while the member table is being rebuilt, at a few moments.
    void killedWhileRebuildingLeavesOneWholeState_data()
    {
        QTest::addColumn<int>("delayMs");
        for (int ms : {0, 15, 60})
            QTest::addRow("%d ms", ms) << ms;
    }
    void killedWhileRebuildingLeavesOneWholeState()
    {
        QFETCH(int, delayMs);
        m_dir = std::make_unique<QTemporaryDir>();
        writeFirstRegister(dir(), 20000, 2000);
        const QList<QVariantList> before = memberRows(dir(), firstLayoutNames());
        const auto oldDigests = digests(dir());
        QProcess p;
        p.start(QStringLiteral(UPGRADE_AND_DIE), {dir()});
        QVERIFY(p.waitForStarted());
        QByteArray out;
        while (!out.contains(QStringLiteral("Üye tablosu").toUtf8()) && p.state() == QProcess::Running) {
            p.waitForReadyRead(50);
            out += p.readAllStandardOutput();
        }
        QThread::msleep(ulong(delayMs));
        ::kill(pid_t(p.processId()), SIGKILL);
        QVERIFY(p.waitForFinished());
        afterTheKill(before, oldDigests);
    }

private:
    void afterTheKill(const QList<QVariantList> &before, const QMap<QString, QByteArray> &oldDigests)
    {
        const int version = MemberStore::RegisterVersion(dir());
        if (version == 1) {
            qInfo("killed before the commit: the old register");
            QCOMPARE(digests(dir()), oldDigests);
        } else {
            qInfo("killed after the commit: the upgraded register");
            checkUpgraded(before);
        }
        // Whatever the kill left, the next start ends upgraded.
        const RegisterUpgrade::Result r = RegisterUpgrade::Run(dir());
        checkUpgraded(before);
        if (version == 1)
            QCOMPARE(digests(r.backupFolder), oldDigests);
        // Every kept copy is a whole one.
        for (const QString &folder : QDir(dir()).entryList({QStringLiteral("Yedek-*")}, QDir::Dirs))
            QCOMPARE(digests(QDir(dir()).filePath(folder)), oldDigests);
    }
};

QTEST_GUILESS_MAIN(TestRegisterUpgrade)
#include "test_register_upgrade.moc"
