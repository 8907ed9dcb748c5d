// Moving a register between a folder and a server and back, the refusals
// that keep both sides whole, and a server register's backup and restore:
// against a private PostgreSQL the test starts itself.
#include "copy_register_window.h"
#include "db_error.h"
#include "program_fixtures.h"
#include "folder_side.h"
#include "member_store.h"
#include "pg_server.h"
#include "register_backup.h"
#include "register_copy.h"
#include "server/server_connection.h"
#include "server/server_side.h"
#include "table.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QMap>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A null QVariant of the given type, so a bound parameter writes NULL of that type.
QVariant blank(QMetaType::Type type) { return QVariant(QMetaType(type)); }

// Starts with a 4-byte header and fills to size with a pattern from seed. The same seed and size
// always give the same bytes, so a copy can be checked against a fresh call.
QByteArray photo(int seed, int size)
{
    QByteArray bytes("\xFF\xD8\xFF\xE0", 4);
    for (int b = 0; bytes.size() < size; ++b)
        bytes.append(char((seed * 31 + b * 17) & 0xFF));
    return bytes;
}

// A register with what a copy can get wrong: photos (and an empty one),
// memos with tabs, newlines and backslashes, quotes, Turkish letters,
// blanks, money with a float's noise, dues rows with gaps in their row
// numbers that receipts refer to, and templates with any bytes.
void fillRegister(const QString &folder, int members)
{
    QVERIFY(MemberStore::PrepareWorkingFolder(folder));
    const QDir dir(folder);
    QList<QPair<QString, QVariantList>> rows;
    // Per member i: the date is NULL when i%7 is 0, else 2024-02-DD with DD = 1 + i%28 (i = 30
    // gives 2024-02-03). Aidat is 0.1*i + 0.2, which carries binary float noise (i = 1 gives
    // 0.30000000000000004). Alinan is NULL when i%3 is 0. The memo is QString() when i%5 is 0.
    // Members with i%10 of 0 get a photo of 2000+i bytes, member 3 an empty byte array, and the
    // rest NULL.
    for (int i = 1; i <= members; ++i)
        rows.append({QStringLiteral("INSERT INTO Uye (KayitNo, Tarih, AdiSoyadi, EvAdresi, Aidat, Alinan, \"Not\", Resim) VALUES (?,?,?,?,?,?,?,?)"),
                     {double(i), i % 7 ? QVariant(QStringLiteral("2024-02-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'))) : blank(QMetaType::QString),
                      QStringLiteral("Işıl O'Çağlar \\ %1").arg(i), QStringLiteral("Atatürk Cad.\tNo: %1\nİzmir\r\\N").arg(i),
                      0.1 * i + 0.2, i % 3 ? QVariant(12.5) : blank(QMetaType::Double), i % 5 ? QVariant(QStringLiteral("not \"%1\"").arg(i)) : QVariant(QString()),
                      i % 10 == 0 ? QVariant(photo(i, 2000 + i)) : i == 3 ? QVariant(QByteArray("")) : blank(QMetaType::QByteArray)}});
    execOn(dir.filePath(QStringLiteral("Uye.db")), rows);
    rows.clear();
    // 40 dues rows for member 1 + i%members, year "20" followed by 10 + i%15 (so 2010 to 2024),
    // with 33.3*(i%4) paid and the rest still owed.
    for (int i = 1; i <= 40; ++i)
        rows.append({QStringLiteral("INSERT INTO Aidat (KayitNo, Yil, Aidat, Alinan, Kalan) VALUES (?,?,?,?,?)"),
                     {double(1 + i % members), QStringLiteral("20%1").arg(10 + i % 15), 100.0, 33.3 * (i % 4), 100.0 - 33.3 * (i % 4)}});
    // Deleting rowids 3, 4 and 17 leaves 37 rows with gaps. The payment below points at row 18, so
    // a copy must keep row numbers rather than renumber.
    rows.append({QStringLiteral("DELETE FROM Aidat WHERE rowid IN (3, 4, 17)"), {}});
    execOn(dir.filePath(QStringLiteral("Aidat.db")), rows);
    execOn(dir.filePath(QStringLiteral("Makbuz.db")),
           {{QStringLiteral("INSERT INTO Makbuz (Seri, MakbuzNo, Tarih, KayitNo, Tutar) VALUES ('A', 7, '2024-03-01', 2, 66.6)"), {}}});
    // The payment ties receipt A/7 to dues row 18.
    execOn(dir.filePath(QStringLiteral("Odeme.db")),
           {{QStringLiteral("INSERT INTO Odeme (Seri, MakbuzNo, AidatSatir, Tutar) VALUES ('A', 7, 18, 66.6)"), {}}});
    execOn(dir.filePath(QStringLiteral("Dernek.db")),
           {{QStringLiteral("INSERT INTO Dernek (DernekAdi, DernekAdresi) VALUES (?, ?)"), {QStringLiteral("Çınar Derneği"), QStringLiteral("Kızılay\nAnkara")}}});
    // One template holds a NUL byte, other non-text bytes and Turkish text; the other is 700 bytes
    // of the photo pattern.
    for (const auto &[name, bytes] : {qMakePair(QStringLiteral("UyeList.qpf"), QByteArray("QPF\0\x01\xFE\r\n şablon", 18)),
                                      qMakePair(QStringLiteral("Ozel.qpf"), photo(5, 700))}) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
}

// Rows and checksum of each table, and the templates, as the register's own reader sees them.
struct Picture {
    // Rows and checksum per table, as RegisterCopy::Checksums computes them over one side.
    QList<RegisterCopy::TableCheck> tables;
    QList<QPair<QString, QByteArray>> templates;
};
// SideOf picks the reader from the location string, either a folder path or a server URI, so the
// same picture can be taken of either kind of register.
Picture pictureOf(const QString &where)
{
    const auto side = RegisterCopy::SideOf(where);
    side->OpenForReading();
    return {RegisterCopy::Checksums(*side), side->ReadTemplates()};
}
// Tables are compared by index, so both sides must list them in the same order. Only the
// source-side rows and sum are used, since each picture reads a single register.
void compareRegisters(const QString &a, const QString &b)
{
    const Picture pa = pictureOf(a), pb = pictureOf(b);
    // The first register must report every table file the store knows.
    QCOMPARE(pa.tables.size(), MemberStore::TableFiles().size());
    for (int i = 0; i < pa.tables.size(); ++i) {
        QCOMPARE(pb.tables[i].file, pa.tables[i].file);
        QCOMPARE(pb.tables[i].sourceRows, pa.tables[i].sourceRows);
        QCOMPARE(pb.tables[i].sourceSum, pa.tables[i].sourceSum);
    }
    QCOMPARE(pb.templates, pa.templates);
}

// One value read with the server's own SQL.
QVariant serverValue(const QString &uri, const QString &sql)
{
    const QString name = QStringLiteral("test-server-value");
    QVariant v;
    {
        // The inner block ends the handle before Close drops the named connection.
        QSqlDatabase db = ServerConnection::Open(uri, name);
        QSqlQuery q(db);
        // On failure the SQL and the server's error are logged and an invalid QVariant comes back,
        // which callers read as 0 or as an empty string.
        if (q.exec(sql) && q.next())
            v = q.value(0);
        else
            qWarning() << sql << q.lastError().text();
    }
    ServerConnection::Close(name);
    return v;
}

// Runs f and returns the message of an EDatabaseError it throws, or an empty string when it
// returns normally; other exceptions pass through.
QString errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EDatabaseError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

class TestRegisterCopy : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Filled once in initTestCase and shared by every test. Tests copy out of it and several check
    // that it stays unchanged.
    QString m_source;
    // Created on first need by serverRunning and kept for the whole run.
    std::unique_ptr<TestPgServer> m_server;
    // Counter behind the database names kayit1, kayit2, …, one new name per call.
    int m_databases = 0;

    QString path(const QString &name) const { return QDir(m_dir.path()).filePath(name); }

    // A new empty database on the private server.
    QString newDatabase(QString *named = nullptr)
    {
        // The URI is returned even when creation failed; the warning explains the failures that
        // follow.
        const QString name = QStringLiteral("kayit%1").arg(++m_databases);
        if (!m_server->CreateDatabase(name))
            qWarning() << m_server->Error();
        if (named)
            *named = name;
        return m_server->Uri(name);
    }

    bool serverRunning()
    {
        if (!m_server) {
            m_server = std::make_unique<TestPgServer>();
            // Where the server's programs exist, a server that does not start is a failure, not a skip.
            if (TestPgServer::SkipReason().isEmpty() && !m_server->Start())
                qFatal("%s", qPrintable(m_server->Error()));
        }
        // True only when the server's programs were found; a failed start has already ended the
        // run through qFatal.
        return TestPgServer::SkipReason().isEmpty();
    }

private slots:
    // initTestCase runs once before all tests, unlike a per-test init, so the source register and
    // temporary folder are shared.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_source = path(QStringLiteral("kaynak"));
        // 60 members, the count the copy and restore checks expect.
        fillRegister(m_source, 60);
    }

    void folderToFolderKeepsEveryRowAndTemplate()
    {
        const auto before = contents(m_source);
        const QString target = path(QStringLiteral("hedef-klasor"));
        const RegisterCopy::Result r = RegisterCopy::Copy(m_source, target);
        QCOMPARE(r.schemaVersion, MemberStore::kSchemaVersion);
        for (const RegisterCopy::TableCheck &c : r.tables)
            QVERIFY2(c.Equal() && c.sourceRows == c.targetRows, qPrintable(c.file));
        // The first table in the result is expected to be the members table.
        QCOMPARE(r.tables.first().sourceRows, 60);
        // Template names are expected in sorted order.
        QCOMPARE(r.templates, (QStringList{QStringLiteral("Ozel.qpf"), QStringLiteral("UyeList.qpf")}));
        // The source must be unchanged to the byte.
        QCOMPARE(contents(m_source), before);
        compareRegisters(m_source, target);
        // Read by the storage engine itself: the dues rows keep their row
        // numbers (the payment refers to row 18), the photos their bytes,
        // the register its version, and nothing of the work is left.
        QCOMPARE(MemberStore::RegisterVersion(target), MemberStore::kSchemaVersion);
        QCOMPARE(contents(target).value(QStringLiteral("Ozel.qpf")), contents(m_source).value(QStringLiteral("Ozel.qpf")));
        // The ".zelvan-kopya" work folder must not remain in the target.
        QVERIFY(!QFileInfo::exists(QDir(target).filePath(QStringLiteral(".zelvan-kopya"))));
        {
            // Reads the target with SQLite directly rather than through the copy's own checksums.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("read-target"));
            db.setDatabaseName(QDir(target).filePath(QStringLiteral("Aidat.db")));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT group_concat(rowid) FROM (SELECT rowid FROM Aidat WHERE rowid < 20 ORDER BY rowid)")) && q.next());
            // Rowids below 20 after deleting 3, 4 and 17; 18, which the payment points at, is
            // still there.
            QCOMPARE(q.value(0).toString(), QStringLiteral("1,2,5,6,7,8,9,10,11,12,13,14,15,16,18,19"));
            // ATTACH lets the same connection read the target's Uye.db as schema u.
            QVERIFY(q.exec(QStringLiteral("ATTACH '%1' AS u").arg(QDir(target).filePath(QStringLiteral("Uye.db")))));
            QVERIFY(q.exec(QStringLiteral("SELECT Resim, EvAdresi FROM u.Uye WHERE KayitNo = 50")) && q.next());
            // Member 50's photo is seed 50 with 2000+50 bytes.
            QCOMPARE(q.value(0).toByteArray(), photo(50, 2050));
            QCOMPARE(q.value(1).toString(), QStringLiteral("Atatürk Cad.\tNo: 50\nİzmir\r\\N"));
            // Member 3 was given an empty byte array, which must stay a zero-length value and not
            // become NULL.
            QVERIFY(q.exec(QStringLiteral("SELECT Resim IS NULL, length(Resim) FROM u.Uye WHERE KayitNo = 3")) && q.next());
            QCOMPARE(q.value(0).toInt(), 0); // an empty photo is not a missing one
            QCOMPARE(q.value(1).toInt(), 0);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("read-target"));
    }

    void refusalsLeaveBothSidesAsTheyWere_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reason");
        // "dolu" is a prepared register, "yarim" a folder holding only Makbuz.db, and "kaynak" the
        // source folder itself.
        QTest::newRow("target holds a register") << QStringLiteral("dolu") << QStringLiteral("zaten bir kayıt defteri var");
        QTest::newRow("target holds part of one") << QStringLiteral("yarim") << QStringLiteral("zaten bir kayıt defteri var");
        QTest::newRow("same register") << QStringLiteral("kaynak") << QStringLiteral("aynı kayıt defteri");
    }
    void refusalsLeaveBothSidesAsTheyWere()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        const QString to = path(target);
        if (target == QLatin1String("dolu")) {
            QVERIFY(MemberStore::PrepareWorkingFolder(to));
        } else if (target == QLatin1String("yarim")) {
            QVERIFY(QDir().mkpath(to));
            MemberStore::CreateTable(to, QStringLiteral("Makbuz.db"));
        }
        // Both sides are snapshotted before the copy; a refusal must leave each of them as it was.
        const auto source = contents(m_source), before = contents(to);
        const QString error = errorOf([&] { RegisterCopy::Copy(m_source, to); });
        QVERIFY2(error.contains(reason), qPrintable(error));
        QCOMPARE(contents(m_source), source);
        QCOMPARE(contents(to), before);
    }

    void unreadableSourcesAreRefused()
    {
        // An empty folder is not a register and is refused before anything is written to the
        // target.
        const QString empty = path(QStringLiteral("bos"));
        QVERIFY(QDir().mkpath(empty));
        QVERIFY(errorOf([&] { RegisterCopy::Copy(empty, path(QStringLiteral("x1"))); }).contains(QStringLiteral("bir kayıt defteri değil")));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("x1/Uye.db"))));
        // An older register is upgraded by opening it, never by a copy that must leave it untouched.
        const QString old = path(QStringLiteral("eski"));
        fillRegister(old, 3);
        // Sets Uye.db's user version to 2, which the copy is expected to treat as an older
        // register it must refuse.
        TTable::SetUserVersion(QDir(old).filePath(QStringLiteral("Uye.db")), 2);
        QVERIFY(errorOf([&] { RegisterCopy::Copy(old, path(QStringLiteral("x2"))); }).contains(QStringLiteral("eski bir sürümde")));
        // No register may be left in the target after the refusal.
        QVERIFY(!FolderHolds(path(QStringLiteral("x2"))));
    }

    void stoppedCopyLeavesNoRegister()
    {
        const QString target = path(QStringLiteral("durdurulan"));
        QString last;
        const QString error = errorOf([&] {
            // The callback's return value decides whether the copy goes on; the first report at 40
            // percent or more returns false and stops it.
            RegisterCopy::Copy(m_source, target, [&](int percent, const QString &what) {
                last = what;
                return percent < 40; // "Vazgeç" halfway through the copy
            });
        });
        QVERIFY2(error.contains(QStringLiteral("durduruldu")), qPrintable(error));
        QVERIFY(!FolderHolds(target));
        QVERIFY(!QFileInfo::exists(QDir(target).filePath(QStringLiteral(".zelvan-kopya"))));
    }

    void folderToServerAndBackIsEqual()
    {
        if (!serverRunning())
            QSKIP(qPrintable(TestPgServer::SkipReason()));
        const QString uri = newDatabase();
        const auto source = contents(m_source);
        const RegisterCopy::Result r = RegisterCopy::Copy(m_source, uri);
        for (const RegisterCopy::TableCheck &c : r.tables)
            QVERIFY2(c.Equal(), qPrintable(c.file));
        QCOMPARE(contents(m_source), source);
        compareRegisters(m_source, uri);
        // The server's own numbering goes on after what was copied.
        QCOMPARE(serverValue(uri, QStringLiteral("SELECT nextval('\"UyeKayitNo\"')")).toLongLong(), 61);
        // The next dues rowid is 41 although only 37 rows remain: numbering continues after the
        // highest copied row, 40.
        QCOMPARE(serverValue(uri, QStringLiteral("INSERT INTO \"Aidat\" (\"KayitNo\") VALUES (1) RETURNING rowid")).toLongLong(), 41);
        // 66.6 reads back as "66.60", so the server column keeps two decimals.
        QCOMPARE(serverValue(uri, QStringLiteral("SELECT \"Tutar\"::text FROM \"Makbuz\"")).toString(), QStringLiteral("66.60"));
        QCOMPARE(serverValue(uri, QStringLiteral("SELECT count(*) FROM \"Sehir\"")).toInt(), 81);
        QCOMPARE(serverValue(uri, QStringLiteral("SELECT length(\"Resim\") FROM \"Uye\" WHERE \"KayitNo\" = 50")).toInt(), 2050);
        QCOMPARE(serverValue(uri, QStringLiteral("SELECT \"AdiSoyadi\" FROM \"Uye\" WHERE \"KayitNo\" = 9")).toString(),
                 QStringLiteral("Işıl O'Çağlar \\ 9"));
        // Both templates are stored as rows of Sablon.
        QCOMPARE(serverValue(uri, QStringLiteral("SELECT count(*) FROM \"Sablon\"")).toInt(), 2);
        // Removes the row just inserted, so the copy back to a folder still matches the source.
        serverValue(uri, QStringLiteral("DELETE FROM \"Aidat\" WHERE rowid = 41 RETURNING rowid"));

        const QString back = path(QStringLiteral("geri"));
        RegisterCopy::Copy(uri, back);
        compareRegisters(m_source, back);
        compareRegisters(uri, back);
    }

    void serverTargetRefusalsLeaveItAsItWas()
    {
        if (!serverRunning())
            QSKIP(qPrintable(TestPgServer::SkipReason()));
        const QString full = newDatabase();
        RegisterCopy::Copy(m_source, full);
        // Changes the server copy so it differs from the source. The refused second copy must not
        // have overwritten it, which the first table's checksum shows.
        serverValue(full, QStringLiteral("UPDATE \"Uye\" SET \"AdiSoyadi\" = 'değişti' WHERE \"KayitNo\" = 1 RETURNING 1"));
        const Picture before = pictureOf(full);
        QVERIFY(errorOf([&] { RegisterCopy::Copy(m_source, full); }).contains(QStringLiteral("zaten bir kayıt defteri var")));
        QCOMPARE(pictureOf(full).tables.first().sourceSum, before.tables.first().sourceSum);

        // A value the server cannot keep stops the copy with the place named, and the database stays empty.
        const QString odd = path(QStringLiteral("uzun-ad"));
        fillRegister(odd, 5);
        // A 60-character name for member 4, which the test expects the server to refuse.
        execOn(QDir(odd).filePath(QStringLiteral("Uye.db")),
               {{QStringLiteral("UPDATE Uye SET AdiSoyadi = ? WHERE KayitNo = 4"), {QString(60, QLatin1Char('x'))}}});
        const QString empty = newDatabase();
        const QString error = errorOf([&] { RegisterCopy::Copy(odd, empty); });
        QVERIFY2(error.contains(QStringLiteral("Uye.db")), qPrintable(error));
        // A failed copy must leave no table in the database's public schema.
        QCOMPARE(serverValue(empty, QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'")).toInt(), 0);
    }

    void serverBackupRestoresIntoAnEmptyDatabase()
    {
        if (!serverRunning())
            QSKIP(qPrintable(TestPgServer::SkipReason()));
        const QString uri = newDatabase();
        RegisterCopy::Copy(m_source, uri);
        const QString dest = path(QStringLiteral("sunucu-yedekleri"));
        const QString archive = RegisterBackup::Make(uri, dest);
        const RegisterBackup::Archive a = RegisterBackup::Read(archive);
        // The archive is marked as coming from a server register.
        QVERIFY(a.server);
        QCOMPARE(a.schemaVersion, MemberStore::kSchemaVersion);
        QCOMPARE(a.RowsOf(QStringLiteral("Uye.db")), 60);
        QCOMPARE(RegisterBackup::List(dest).size(), 1);

        const QString into = newDatabase();
        // An empty string is passed for the destination folder of a restore into a server
        // database.
        const RegisterBackup::Archive restored = RegisterBackup::Restore(archive, into, QString());
        // 37 dues rows: 40 made, minus the 3 deleted.
        QCOMPARE(restored.RowsOf(QStringLiteral("Aidat.db")), 37);
        compareRegisters(m_source, into);
        QCOMPARE(serverValue(into, QStringLiteral("SELECT nextval('\"UyeKayitNo\"')")).toLongLong(), 61);

        // Not over a register, nor into a folder; both left as they were.
        QVERIFY(errorOf([&] { RegisterBackup::Restore(archive, uri, QString()); }).contains(QStringLiteral("zaten bir kayıt defteri var")));
        const auto folder = contents(m_source);
        // A server archive is refused for a folder register, and the folder is left unchanged.
        QVERIFY(errorOf([&] { RegisterBackup::Restore(archive, m_source, dest); }).contains(QStringLiteral("sunucu kayıt defterinin")));
        QCOMPARE(contents(m_source), folder);

        // A folder's archive goes into an empty database as a copy would.
        const QString folderArchive = RegisterBackup::Make(m_source, path(QStringLiteral("klasor-yedekleri")));
        const QString fromFolder = newDatabase();
        RegisterBackup::Restore(folderArchive, fromFolder, QString());
        compareRegisters(m_source, fromFolder);
    }

    void rolesWithoutTheRightsAreToldWhichOneIsNeeded()
    {
        if (!serverRunning())
            QSKIP(qPrintable(TestPgServer::SkipReason()));
        QString name;
        const QString uri = newDatabase(&name);
        RegisterCopy::Copy(m_source, uri);
        // A role that may log in and read nothing of the register.
        QVERIFY2(m_server->Exec(QStringLiteral("postgres"), QStringLiteral("CREATE ROLE misafir LOGIN")), qPrintable(m_server->Error()));
        const QString dest = path(QStringLiteral("misafir-yedek"));
        // A URI built with a role name connects as that role.
        QString error = errorOf([&] { RegisterBackup::Make(m_server->Uri(name, QStringLiteral("misafir")), dest); });
        QVERIFY2(error.contains(QStringLiteral("'misafir' rolü")) && error.contains(QStringLiteral("okuyabilen bir rol")), qPrintable(error));
        // A refused backup leaves no archive in the destination.
        QVERIFY(RegisterBackup::List(dest).isEmpty());

        // Restoring needs a role that may create tables in the empty database.
        const QString archive = RegisterBackup::Make(uri, path(QStringLiteral("yedek-rol")));
        QString empty;
        newDatabase(&empty);
        // The error must name the role and mention the owner (sahibi) it lacks, and the empty
        // database must still hold no table.
        error = errorOf([&] { RegisterBackup::Restore(archive, m_server->Uri(empty, QStringLiteral("misafir")), QString()); });
        QVERIFY2(error.contains(QStringLiteral("'misafir' rolü")) && error.contains(QStringLiteral("sahibi")), qPrintable(error));
        QCOMPARE(serverValue(m_server->Uri(empty), QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'")).toInt(), 0);
    }

    void commandsWithoutWindows()
    {
        if (!serverRunning())
            QSKIP(qPrintable(TestPgServer::SkipReason()));
        const QString home = path(QStringLiteral("ev"));
        QVERIFY(QDir().mkpath(home));
        // Without a target, the copy command fails with a usage line on stderr.
        Command c = run({QStringLiteral("--copy-register"), m_source}, home);
        QCOMPARE(c.status, 1);
        QVERIFY2(c.err.contains(QStringLiteral("Kullanım")), qPrintable(c.err));

        const QString uri = newDatabase();
        c = run({QStringLiteral("--copy-register"), m_source, uri}, home);
        QVERIFY2(c.status == 0, qPrintable(c.err));
        QVERIFY2(c.out.contains(QStringLiteral("kopyalandı ve denetlendi")) && c.out.contains(QStringLiteral("(kaynakla aynı)")), qPrintable(c.out));
        // Progress lines, each "%NN step", from the start to the end.
        const QStringList progress = c.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts).filter(QRegularExpression(QStringLiteral("^%\\d+ ")));
        QVERIFY2(progress.size() > 5 && progress.first().startsWith(QStringLiteral("%0 ")) && progress.last() == QStringLiteral("%100 Kopyalandı"),
                 qPrintable(c.err));
        // Copying again into the same database is refused.
        c = run({QStringLiteral("--copy-register"), m_source, uri}, home);
        QCOMPARE(c.status, 1);
        QVERIFY2(c.err.contains(QStringLiteral("zaten bir kayıt defteri var")), qPrintable(c.err));

        const QString dest = path(QStringLiteral("komut-yedek"));
        c = run({QStringLiteral("--backup"), uri, dest}, home);
        QVERIFY2(c.status == 0, qPrintable(c.err));
        const QList<RegisterBackup::Archive> archives = RegisterBackup::List(dest);
        QCOMPARE(archives.size(), 1);
        const QString into = newDatabase();
        c = run({QStringLiteral("--restore"), archives.first().path, into}, home);
        QVERIFY2(c.status == 0, qPrintable(c.err));
        QVERIFY2(c.out.contains(QStringLiteral("60 üye")), qPrintable(c.out));
        compareRegisters(m_source, into);
        const QString back = path(QStringLiteral("komut-geri"));
        c = run({QStringLiteral("--copy-register"), into, back}, home);
        QVERIFY2(c.status == 0, qPrintable(c.err));
        compareRegisters(m_source, back);
    }

    void qpreportPreparesTheSameFromTheServer()
    {
        if (!serverRunning())
            QSKIP(qPrintable(TestPgServer::SkipReason()));
        const QString uri = newDatabase();
        RegisterCopy::Copy(m_source, uri);
        // Returns an empty string when the tool ends normally with code 0 within two minutes;
        // otherwise it returns a message naming the subcommand, Qt's process error and the tool's
        // stderr.
        const auto tool = [](const QStringList &arguments) {
            QProcess p;
            p.start(QStringLiteral(QPREPORT_BIN), arguments);
            const bool ended = p.waitForFinished(120000);
            return ended && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
                       ? QString()
                       : arguments.first() + QStringLiteral(": ") + p.errorString() + QLatin1Char(' ')
                             + QString::fromLocal8Bit(p.readAllStandardError()) + QStringLiteral(" ");
        };
        QMap<QString, QString> texts;
        // Each template is prepared once from the folder and once from the server, turned into a
        // PDF and then into layout text. The texts of each side are concatenated in the same
        // order, so they can be compared as a whole.
        for (const QString &data : {m_source, uri}) {
            const QString name = data == m_source ? QStringLiteral("klasor") : QStringLiteral("sunucu");
            for (const char *templ : {"UyeList.qpf", "UyeKayitDefteri.qpf"}) {
                const QString qpp = path(name + QLatin1String(templ) + QStringLiteral(".qpp")), pdf = qpp + QStringLiteral(".pdf");
                QString error = tool({QStringLiteral("prepare"), QStringLiteral(ZELVAN_TEMPLATES "/") + QLatin1String(templ),
                                      QStringLiteral("--data"), data, QStringLiteral("-o"), qpp});
                QVERIFY2(error.isEmpty(), qPrintable(error));
                error = tool({QStringLiteral("pdf"), qpp, QStringLiteral("-o"), pdf});
                QVERIFY2(error.isEmpty(), qPrintable(error));
                QProcess text;
                text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
                QVERIFY(text.waitForFinished(60000));
                texts[name] += QString::fromUtf8(text.readAllStandardOutput());
            }
        }
        QVERIFY(texts[QStringLiteral("klasor")].contains(QStringLiteral("Işıl O'Çağlar")));
        // Reports prepared from the server must read exactly like those from the folder.
        QCOMPARE(texts[QStringLiteral("sunucu")], texts[QStringLiteral("klasor")]);
    }

    void copyWindowCopiesAndItsStopLeavesNothing()
    {
        TKayitKopyalaForm1 window(m_source);
        window.show();
        // Widgets are found by object name; the test stops here if any of them is missing.
        auto *target = window.findChild<QLineEdit *>(QStringLiteral("Hedef"));
        auto *copy = window.findChild<QPushButton *>(QStringLiteral("Kopyala"));
        auto *cancel = window.findChild<QPushButton *>(QStringLiteral("Vazgec"));
        QVERIFY(target && copy && cancel);

        // "Vazgeç" pressed while the copy runs: it stops, the target holds nothing, the window stays.
        const QString stopped = path(QStringLiteral("pencere-durdurulan"));
        target->setText(stopped);
        auto *bar = window.findChild<QProgressBar *>(QStringLiteral("Ilerleme"));
        // Pressed once the target is made and a table is in it.
        const auto pressed = connect(bar, &QProgressBar::valueChanged, cancel, [cancel](int value) {
            if (value > 0 && value < 70)
                cancel->click();
        });
        copy->click();
        // Disconnected so the second copy runs without being cancelled.
        disconnect(pressed);
        QVERIFY(!window.Copying());
        QVERIFY(window.isVisible());
        QVERIFY(!FolderHolds(stopped));
        QVERIFY2(window.findChild<QPlainTextEdit *>(QStringLiteral("Sonuc"))->toPlainText().contains(QStringLiteral("durduruldu")),
                 qPrintable(window.findChild<QPlainTextEdit *>(QStringLiteral("Sonuc"))->toPlainText()));

        const QString made = path(QStringLiteral("pencere-hedef"));
        target->setText(made);
        copy->click();
        QCOMPARE(window.findChild<QProgressBar *>(QStringLiteral("Ilerleme"))->value(), 100);
        QVERIFY(window.findChild<QPlainTextEdit *>(QStringLiteral("Sonuc"))->toPlainText().contains(QStringLiteral("Uye.db")));
        QVERIFY(window.findChild<QLabel *>(QStringLiteral("Adim"))->text().contains(QStringLiteral("kopyalandı")));
        compareRegisters(m_source, made);
        // Closed when idle.
        cancel->click();
        QVERIFY(!window.isVisible());
    }

private:
    // Whether a folder holds a register, as the folder side itself judges it.
    static bool FolderHolds(const QString &folder) { return TFolderSide::HoldsRegister(folder); }
};

QTEST_MAIN(TestRegisterCopy)
#include "test_register_copy.moc"
