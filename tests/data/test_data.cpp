// The member data store: the cursor's states and settling, the row filter
// with Turkish letter case, numbering, blobs and master-detail, each over a
// folder register and over a register on a server (the test's own private
// server); what only table files have (durability, locks, bad files); and two
// users of one server register at once.

#include "data_source.h"
#include "db_error.h"
#include "error_of.h"
#include "identity_number.h"
#include "member_store.h"
#include "pg_server.h"
#include "register_location.h"
#include "register_lock.h"
#include "server/server_connection.h"
#include "server/server_schema.h"
#include "table.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include <csignal>

namespace {

// Name field of the member table, used by the helpers below and by most cases; filter expressions
// name it in brackets as [AdiSoyadi].
const QString kName = QStringLiteral("AdiSoyadi");

// Opens `file` in `dir`, which is a folder path or a server URI, with MemberStore::ConfigureTable
// applied before Open, so whatever that call sets up is in place once the cursor is active. Open's
// errors are thrown to the caller, which missingTableIsNotRecreated relies on. Cases that build a
// TTable by hand get the table without that setup. The two-second lock wait is lowered where a
// case waits on a held lock.
std::unique_ptr<TTable> openTable(const QString &dir, const QString &file, int lockTimeoutMs = 2000)
{
    auto t = std::make_unique<TTable>();
    t->DatabaseName = dir;
    t->TableName = file;
    t->LockTimeoutMs = lockTimeoutMs;
    MemberStore::ConfigureTable(*t);
    t->Open();
    return t;
}

// The dues table following the members shown through `members`.
std::unique_ptr<TTable> openDues(const QString &dir, TDataSource &members)
{
    // The dues cursor keeps only the rows whose KayitNo equals the current member's KayitNo,
    // ordered by KayitNo. Both callers keep `members` in the scope that uses the returned cursor.
    auto dues = openTable(dir, QStringLiteral("Aidat.db"));
    dues->MasterFields = QStringLiteral("KayitNo");
    dues->IndexFieldNames = QStringLiteral("KayitNo");
    dues->setMasterSource(&members);
    return dues;
}

// Appends and posts one member in a single step. A null QString skips the name, so the field is
// never written; an empty but non-null name, as in filterFindsRows, is written as an empty value.
// A refusal from Post is thrown out of here with the cursor still in insert.
void addMember(TTable &t, double no, const QString &name)
{
    t.Append();
    t.FieldByName(QStringLiteral("KayitNo"))->setAsFloat(no);
    if (!name.isNull())
        t.FieldByName(kName)->setAsString(name);
    t.Post();
}

// Walks the cursor from First to Eof, so the list follows any filter or master link in force, and
// the cursor is left past the last row; a caller that reads a field afterwards repositions first.
QStringList visibleNames(TTable &t)
{
    QStringList names;
    for (t.First(); !t.Eof(); t.Next())
        names << t.FieldByName(kName)->AsString();
    return names;
}

// A missing or unreadable file gives an empty array, the same as an empty file, so the byte
// comparisons below cannot tell those apart.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The test program's own database server, started once; null when it cannot
// run here (then the server cases are skipped, saying why).
TestPgServer *g_server = nullptr;
// Filled by TestPgServer::Started when no server could be started, and shown as the skip reason by
// every server-only case.
QString g_serverMissing;

// A new register on the server, set up as the program sets one up; its
// database name. The first is set up so, the others copied from it.
QString newServerRegister()
{
    // Counts the registers made in this process across all three test classes, so numbering
    // continues from one class to the next. The first call sets up kayit0 once with
    // ServerSchema::Create. Every call, the first included, then copies it, so the first call
    // returns kayit1 and the next kayit2, and no case sees another's rows.
    static int count = 0;
    const QString first = QStringLiteral("kayit0");
    if (count == 0) {
        // Without the template no server case could run, so the whole run stops here.
        if (!g_server->CreateDatabase(first))
            qFatal("%s", qPrintable(g_server->Error()));
        {
            // Opened in an inner block so this QSqlDatabase handle is gone before the named
            // connection is closed below.
            QSqlDatabase db = ServerConnection::Open(g_server->Uri(first), QStringLiteral("test-setup"));
            ServerSchema::Create(db);
        }
        ServerConnection::Close(QStringLiteral("test-setup"));
    }
    const QString name = QStringLiteral("kayit%1").arg(++count);
    // PostgreSQL copies a template only while no other session is connected to it, which is why
    // the set-up connection is closed first. The command is sent through the postgres database,
    // not through the register being copied.
    if (!g_server->Exec(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, first)))
        qFatal("%s", qPrintable(g_server->Error()));
    return name;
}

} // namespace

// What only a folder register's table files have.
class TestFolderRegister : public QObject {
    Q_OBJECT

private:
    // Replaced by init before each test function; replacing it destroys the previous
    // QTemporaryDir, which removes that folder and everything the case left in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString dir() const { return m_dir->path(); }
    QString path(const QString &file) const { return m_dir->filePath(file); }

private slots:
    // Every case starts from a freshly prepared folder register, created from nothing by
    // PrepareWorkingFolder.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        MemberStore::PrepareWorkingFolder(dir());
    }

    // Every file MemberStore::TableFiles lists must exist after a first start, and the stored
    // version must equal kSchemaVersion. The province table must hold 81 rows.
    void firstStartCreatesTheFiles()
    {
        for (const QString &file : MemberStore::TableFiles())
            QVERIFY2(QFile::exists(path(file)), qPrintable(file));
        QCOMPARE(MemberStore::RegisterVersion(dir()), MemberStore::kSchemaVersion);
        QCOMPARE(openTable(dir(), QStringLiteral("Sehir.db"))->RecordCount(), 81);

        // A second start finds everything in place and changes nothing.
        const QByteArray before = fileBytes(path(QStringLiteral("Sehir.db")));
        // A second PrepareWorkingFolder runs on the complete folder. The province file is then
        // compared byte for byte, so even a rewrite with the same rows would fail the check.
        MemberStore::PrepareWorkingFolder(dir());
        QCOMPARE(fileBytes(path(QStringLiteral("Sehir.db"))), before);
    }

    // The identity number rule: valid numbers (one whose 10th-digit sum goes
    // below zero among them) and each way of being wrong.
    void identityNumberRule_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("problem");
        // An empty problem means the number is accepted. Otherwise it is the exact message
        // IdentityNumber::Problem must return, compared as whole text.
        QTest::newRow("valid") << "10000000146" << "";
        QTest::newRow("valid, negative difference") << "19090909018" << "";
        QTest::newRow("valid 2") << "12345678950" << "";
        QTest::newRow("valid 3") << "99999999990" << "";
        QTest::newRow("10th digit") << "10000000156" << "10. hanesi tutmuyor";
        QTest::newRow("10th digit, negative difference") << "19090909098" << "10. hanesi tutmuyor";
        QTest::newRow("11th digit") << "10000000147" << "11. hanesi tutmuyor";
        QTest::newRow("starts with 0") << "01234567890" << "0 ile başlayamaz";
        // The length message carries the count of digits typed: 10 for this row and 12 for the
        // next.
        QTest::newRow("too short") << "1000000014" << "11 haneli olmalı (10 hane yazılmış)";
        QTest::newRow("too long") << "100000001460" << "11 haneli olmalı (12 hane yazılmış)";
        QTest::newRow("letter") << "1000000014A" << "yalnız rakamlardan oluşmalı";
        // These are Unicode digits outside 0–9. The row expects them refused like a letter, so the
        // rule counts only the ASCII digits as digits.
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("١٠٠٠٠٠٠٠١٤٦") << "yalnız rakamlardan oluşmalı";
    }
    // The number is passed exactly as written in the row, with no trimming, so the lengths above
    // are the lengths Problem sees.
    void identityNumberRule()
    {
        QFETCH(QString, number);
        QFETCH(QString, problem);
        QCOMPARE(IdentityNumber::Problem(number), problem);
    }

    // The list of numbers to correct: a Turkish member's invalid or missing
    // number, any number two members share; a foreign member's own number
    // is not held to the Turkish rule.
    void identityNumberProblems()
    {
        // Each row is KayitNo, name, nationality and number. Only members whose nationality is
        // T.C. are held to the rule, in any letter case as row 4 shows, so the foreign rows 2 and
        // 7 never appear for an invalid or missing number. The shared-number check spans every
        // member and compares trimmed numbers: row 6 is foreign and padded with spaces, yet it is
        // listed beside row 5.
        const QList<QVariantList> members = {
            {1.0, "Ayşe", "T.C.", "10000000146"},     // valid
            {2.0, "Hans", "Alman", "X1234567"},       // foreign: its own kind of number
            {3.0, "Ömer", "T.C.", "10000000147"},     // 11th digit wrong
            {4.0, "Şule", "t.c.", ""},                // missing
            {5.0, "Ali", "T.C.", "12345678950"},      // valid but shared with the next
            {6.0, "Veli", "Alman", " 12345678950 "},  // the same number
            {7.0, "Can", "İngiliz", ""},              // a foreign member without a number
        };
        // Each result row holds the KayitNo as text, the name, the trimmed number and the problem.
        // Rows come in input order, and a shared number is reported once for each member that has
        // it, with the count of members sharing it.
        const QList<QStringList> rows = IdentityNumber::Problems(members);
        QCOMPARE(rows, (QList<QStringList>{{"3", "Ömer", "10000000147", "geçersiz: 11. hanesi tutmuyor"},
                                           {"4", "Şule", "", "yazılmamış"},
                                           {"5", "Ali", "12345678950", "2 üyede aynı"},
                                           {"6", "Veli", "12345678950", "2 üyede aynı"}}));
    }

    // The yearly member counts: a register whose members join and leave
    // across years, counted for two of them.
    void yearCounts_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QStringList>("expected"); // group: Kadin Erkek Belirsiz Toplam
        // The later year's row, traced. Bas counts the members who are in before the year and not
        // yet out: the first woman, the man who resigns during it and the member with no gender,
        // giving 1 1 1 3. Giren counts those who join in it, one woman and two men. Ayrilan counts
        // the three men who leave in it. These are split by reason, with "Taşındı" falling under
        // Diger. The member with no entry date is never counted.
        QTest::newRow("2023") << 2023
                              << QStringList{"Bas 1 1 1 3",     "Son 2 0 1 3",    "Giren 1 2 0 3", "Ayrilan 0 3 0 3",
                                             "Istifa 0 1 0 1", "Ihrac 0 1 0 1",  "Vefat 0 0 0 0", "Diger 0 1 0 1"};
        QTest::newRow("2022") << 2022
                              << QStringList{"Bas 1 2 0 3",     "Son 1 1 1 3",    "Giren 0 0 1 1", "Ayrilan 0 1 0 1",
                                             "Istifa 0 0 0 0", "Ihrac 0 0 0 0",  "Vefat 0 1 0 1", "Diger 0 0 0 0"};
    }
    void yearCounts()
    {
        QFETCH(int, year);
        QFETCH(QStringList, expected);
        // A null QVariant marks a date or reason that was never filled in.
        const QVariant none;
        const QList<QVariantList> members = {
            {"Kadın", QDate(2020, 3, 1), none, none},
            {"Erkek", QDate(2021, 5, 10), QDate(2023, 6, 30), "İstifa"},
            {"Kadın", QDate(2023, 2, 1), none, none},
            {"Erkek", QDate(2019, 1, 1), QDate(2022, 8, 15), "Vefat"},
            {"Erkek", QDate(2023, 3, 3), QDate(2023, 11, 11), "İhraç"},
            {"", QDate(2022, 1, 1), none, none},
            {"Kadın", none, none, none}, // applied, never accepted
            {"Erkek", QDate(2023, 1, 1), QDate(2023, 12, 31), "Taşındı"},
        };
        // There are 33 pairs: eight groups of four counts (woman, man, unknown and total, in that
        // order), then one pair naming the counted year.
        const QList<QPair<QString, int>> counts = MemberStore::YearCounts(members, year);
        QCOMPARE(counts.size(), 33);
        QStringList got;
        for (int g = 0; g < 8; ++g) {
            // Group g's counts sit at g*4 to g*4+3. Its first key ends in the five letters
            // "Kadin", so chopping five leaves the group name; for example, "BasKadin" gives
            // "Bas".
            QString line = counts[g * 4].first.chopped(5); // the group, without "Kadin"
            for (int s = 0; s < 4; ++s)
                line += QLatin1Char(' ') + QString::number(counts[g * 4 + s].second);
            got << line;
        }
        QCOMPARE(got, expected);
        QCOMPARE(counts.last(), qMakePair(QStringLiteral("SayimYili"), year));
    }

    // The register is left as it is when a table file is gone. PrepareWorkingFolder throws, naming
    // the file, instead of creating it. A later Open throws too, with the name and "bulunamadı".
    void missingTableIsNotRecreated()
    {
        QVERIFY(QFile::remove(path(QStringLiteral("Aidat.db"))));
        // errorOf runs the call and gives back the message of what it threw, or an empty text when
        // the call returned normally, as its isEmpty uses in this file show.
        const QString error = errorOf([&] { MemberStore::PrepareWorkingFolder(dir()); });
        QVERIFY2(error.contains(QStringLiteral("Aidat.db")), qPrintable(error));
        QVERIFY(!QFile::exists(path(QStringLiteral("Aidat.db"))));

        const QString openError = errorOf([&] { openTable(dir(), QStringLiteral("Aidat.db")); });
        QVERIFY2(openError.contains(QStringLiteral("Aidat.db")) && openError.contains(QStringLiteral("bulunamadı")),
                 qPrintable(openError));
    }

    // Each row writes `content` over Uye.db. The word "truncate" is a marker, replaced in the test
    // by the head of a real table file.
    void badTableFilesAreRefusedUntouched_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        QTest::newRow("paradox file") << QByteArray("\x1a\x00\x00\x08PARADOX table of old", 24) << QStringLiteral("başka bir biçimde");
        QTest::newRow("empty file") << QByteArray() << QStringLiteral("başka bir biçimde");
        QTest::newRow("truncated database") << QByteArray("truncate") << QStringLiteral("bozuk");
    }

    void badTableFilesAreRefusedUntouched()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        const QString file = path(QStringLiteral("Uye.db"));
        // For the marker row, a real table is filled with 300 members with long names. Then only
        // its first 3000 bytes are kept, giving a file that starts like a table but ends early.
        if (content == "truncate") {
            {
                // The inner block destroys the cursor before the file is read and overwritten.
                auto members = openTable(dir(), QStringLiteral("Uye.db"));
                for (int i = 1; i <= 300; ++i)
                    addMember(*members, i, QStringLiteral("Üye %1 ").arg(i).repeated(3));
            }
            content = fileBytes(file).left(3000);
        }
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(content);
        }
        // Opened bare, without MemberStore::ConfigureTable, so the refusal comes from Open itself.
        TTable t;
        t.DatabaseName = dir();
        t.TableName = QStringLiteral("Uye.db");
        const QString error = errorOf([&] { t.Open(); });
        QVERIFY2(error.contains(expected) && error.contains(QStringLiteral("Uye.db")), qPrintable(error));
        QVERIFY(!t.Active());
        // The refused file must be byte for byte what was written, so Open neither repairs nor
        // replaces a file it rejects.
        QCOMPARE(fileBytes(file), content);
    }

    void readOnlyAndLockedTables()
    {
        auto writer = openTable(dir(), QStringLiteral("Uye.db"));
        addMember(*writer, 1, QStringLiteral("Ali"));

        // A second cursor on the same file while `writer` stays open. ReadOnlyReason is the text
        // every refusal must carry.
        TTable reader;
        reader.DatabaseName = dir();
        reader.TableName = QStringLiteral("Uye.db");
        reader.ReadOnly = true;
        reader.ReadOnlyReason = QStringLiteral("Başka bir programda açık.");
        reader.Open();
        // Refused before anything is typed, saying why.
        QVERIFY(!reader.CanModify());
        // Edit, Append, Insert and Delete must each throw before changing state, with "salt
        // okunur" and the reason in the message. The cursor stays in browse and the row count
        // stays at 1 afterwards.
        for (const auto &change : std::initializer_list<std::function<void()>>{
                 [&] { reader.Edit(); }, [&] { reader.Append(); }, [&] { reader.Insert(); }, [&] { reader.Delete(); }}) {
            const QString error = errorOf(change);
            QVERIFY2(error.contains(QStringLiteral("salt okunur")) && error.contains(reader.ReadOnlyReason),
                     qPrintable(error));
            QCOMPARE(reader.State(), dsBrowse);
        }
        QCOMPARE(reader.RecordCount(), 1);

        // Another program holds the file locked for writing.
        {
            // The table files open as SQLite databases, so a plain QSQLITE connection under its
            // own name can lock the file as another program would.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
            other.setDatabaseName(path(QStringLiteral("Uye.db")));
            QVERIFY(other.open());
            QSqlQuery lock(other);
            // BEGIN EXCLUSIVE keeps the lock until the COMMIT, so the cursor's own access to the
            // file is refused in between.
            QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            // Lowered from the two seconds openTable set, so the refused Open and Post below give
            // up after 50 ms.
            writer->LockTimeoutMs = 50;
            // Closed and opened again so that Open itself meets the lock.
            writer->Close();
            const QString openError = errorOf([&] { writer->Open(); });
            QVERIFY2(openError.contains(QStringLiteral("kilitli")), qPrintable(openError));
            QVERIFY(lock.exec(QStringLiteral("COMMIT")));
            writer->Open();
            // Locked again after a successful Open, so this time the refusal comes at Post. Post
            // must keep the new row in insert with its KayitNo typed, and then succeed once the
            // lock is released.
            QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            writer->Append();
            writer->FieldByName(QStringLiteral("KayitNo"))->setAsFloat(2);
            QVERIFY(errorOf([&] { writer->Post(); }).contains(QStringLiteral("kilitli")));
            QCOMPARE(writer->State(), dsInsert);
            QVERIFY(lock.exec(QStringLiteral("COMMIT")));
            writer->Post();
            // The connection is closed and the query goes out of scope with the block, so neither
            // is in use when removeDatabase runs below; Qt warns otherwise.
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("locker"));
        // A fresh cursor sees both members: the one added before the lock and the one posted after
        // it.
        QCOMPARE(openTable(dir(), QStringLiteral("Uye.db"))->RecordCount(), 2);
    }

    // One holder at a time; the second is told who holds the folder; a file
    // left by a holder that crashed is taken over; letting go leaves the
    // folder as it was.
    void registerLock()
    {
        // The lock file lives in the register folder under the fixed name
        // TRegisterLock::kFileName.
        const QString lockFile = path(QLatin1String(TRegisterLock::kFileName));
        {
            // The leftover is written before anyone holds the folder. `first` must still get
            // Locked, so TryLock takes over a file like this one rather than refusing.
            QFile stale(lockFile); // a crashed holder's leftover
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write("host=eski\nuser=kimse\npid=1\nsince=2020-01-01T10:00:00\n");
        }
        TRegisterLock first;
        QCOMPARE(first.TryLock(dir()), TRegisterLock::Locked);
        QVERIFY(first.IsLocked());
        // Within the same process the second holder is still refused. The holder details it reads
        // back name this process, this machine and a start time within the hour, so `first`
        // replaced the leftover's contents.
        TRegisterLock second;
        QCOMPARE(second.TryLock(dir()), TRegisterLock::HeldElsewhere);
        QCOMPARE(second.holder().pid, QCoreApplication::applicationPid());
        QCOMPARE(second.holder().host, QSysInfo::machineHostName());
        QVERIFY(second.holder().since.secsTo(QDateTime::currentDateTime()) < 3600);
        // Describe gives the text shown to the refused user. It must name the host and carry the
        // "Açıldığı zaman" label.
        const QString told = TRegisterLock::Describe(second.holder());
        QVERIFY2(told.contains(QSysInfo::machineHostName()) && told.contains(QStringLiteral("Açıldığı zaman")),
                 qPrintable(told));
        // Unlock deletes the lock file, and the refused holder can then take the folder.
        first.Unlock();
        QVERIFY(!QFile::exists(lockFile));
        QCOMPARE(second.TryLock(dir()), TRegisterLock::Locked);
    }

    // POST_AND_WAIT names a helper program. It gets the folder and a name, posts that member,
    // prints "posted" and waits, so SIGKILL lands after Post returned and before any orderly exit.
    // The member read back afterwards, with KayitNo 1, shows that Post alone made it durable.
    void postedMemberSurvivesAKill()
    {
        QProcess child;
        child.start(QStringLiteral(POST_AND_WAIT), {dir(), QStringLiteral("Kalıcı Üye")});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(20000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("posted"));
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished());
        // CrashExit confirms the kill ended the child, not a normal return.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        auto t = openTable(dir(), QStringLiteral("Uye.db"));
        QCOMPARE(visibleNames(*t), QStringList{"Kalıcı Üye"});
        QCOMPARE(t->FieldByName(QStringLiteral("KayitNo"))->AsFloat(), 1.0);
    }
};

// The cursor over either kind of register: every case runs on a folder and
// on a server.
class TestData : public QObject {
    Q_OBJECT

private:
    // On server runs this still holds scratch files such as the photo in photoIsStoredAndCleared.
    std::unique_ptr<QTemporaryDir> m_dir; // scratch files, and the folder register
    // A folder path on folder runs and a server URI on server runs. Each case passes it where a
    // folder would go, since DatabaseName takes either.
    QString m_where;
    QString m_database; // on the server
    // The kind of register is told from where() alone.
    bool server() const { return m_where.startsWith(QLatin1String("postgresql:")); }
    QString where() const { return m_where; }
    QString path(const QString &file) const { return m_dir->filePath(file); }

    // A table of the test's own beside the register's, empty.
    void createTable(const QString &file, const QList<TColumnDef> &columns)
    {
        // On a folder, the test table is made through TTable::CreateTable as a file in the scratch
        // folder, which is the register folder itself.
        if (!server()) {
            TTable::CreateTable(path(file), columns, -1);
            return;
        }
        // On a server, the table is made by hand. It starts with an identity rowid key and a surum
        // integer defaulting to 1, followed by the test's own columns.
        QStringList defs{QStringLiteral("rowid bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"),
                         QStringLiteral("surum integer NOT NULL DEFAULT 1")};
        for (const TColumnDef &c : columns) {
            // Only strings and dates get their own SQL type; ftFloat and every other type become
            // double precision. A string takes its size as the varchar length, 20 or 5 here.
            const QString type = c.type == ftString ? QStringLiteral("varchar(%1)").arg(c.size)
                                 : c.type == ftDate ? QStringLiteral("date")
                                                    : QStringLiteral("double precision");
            defs << QStringLiteral("\"%1\" %2").arg(c.name, type);
        }
        // The SQL table is named after the file up to its first dot, so "Ana.db" becomes "Ana";
        // quoted names keep their letter case. A failure here returns from this helper only, so
        // the calling case goes on and fails at its own next check.
        QVERIFY2(g_server->Exec(m_database, QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(file.section(QLatin1Char('.'), 0, 0), defs.join(QStringLiteral(", ")))),
                 qPrintable(g_server->Error()));
    }

private slots:
    // Global data: every TestData case runs twice, once per row, and the row name appears in each
    // result line.
    void initTestCase_data()
    {
        QTest::addColumn<bool>("onServer");
        QTest::newRow("folder") << false;
        QTest::newRow("server") << true;
    }

    // Runs before every case and row. On a server run with no server, the case is skipped with the
    // startup reason; otherwise it gets its own copied register. The scratch folder is made either
    // way.
    void init()
    {
        QFETCH_GLOBAL(bool, onServer);
        m_dir = std::make_unique<QTemporaryDir>();
        if (!onServer) {
            MemberStore::PrepareWorkingFolder(m_dir->path());
            m_where = m_dir->path();
            return;
        }
        if (!g_server)
            QSKIP(qPrintable(g_serverMissing));
        m_database = newServerRegister();
        m_where = g_server->Uri(m_database);
    }

    // The register's tables as a new register has them, the provinces filled in.
    void registerTablesAndProvinces()
    {
        // The field order is compared in full, so adding, removing or moving a column breaks this
        // check.
        auto members = openTable(where(), QStringLiteral("Uye.db"));
        QCOMPARE(members->FieldNames(),
                 QStringList({"KayitNo", "Tarih", "AdiSoyadi", "BabaAdi", "AnaAdi", "Uyrugu", "Dyeri", "Dyili",
                              "EvAdresi", "IsAdresi", "Gsm", "EvTel", "IsTel", "KanGrubu", "KimlikNo", "Vilayet",
                              "Kazasi", "Nahiyesi", "Mahalle", "Sokak", "EvNo", "CiltNo", "SayfaNo", "MedeniHali",
                              "Referans", "Aidat", "Alinan", "Kalan", "AidatTar", "Not", "Cinsiyeti", "GirisTarihi",
                              "CikisTarihi", "CikisNedeni", "Meslegi", "Eposta", "Resim"}));
        QCOMPARE(members->FieldByName(QStringLiteral("Eposta"))->Size(), 60);
        QCOMPARE(members->FieldByName(QStringLiteral("GirisTarihi"))->DataType(), ftDate);
        QCOMPARE(members->FieldByName(QStringLiteral("CikisTarihi"))->EditMask, QStringLiteral("!99/99/0000;1;_"));
        QCOMPARE(members->FieldByName(kName)->Size(), 50);
        QCOMPARE(members->FieldByName(QStringLiteral("Referans"))->Size(), 100);
        QCOMPARE(members->FieldByName(QStringLiteral("Tarih"))->EditMask, QStringLiteral("!99/99/0000;1;_"));
        QCOMPARE(members->FieldByName(QStringLiteral("Aidat"))->DataType(), ftCurrency);
        QCOMPARE(members->FieldByName(QStringLiteral("Resim"))->DataType(), ftGraphic);
        // Kalan is computed rather than stored; fieldValuesAndRemainder traces its value.
        QVERIFY(members->FieldByName(QStringLiteral("Kalan"))->Calculated());
        QVERIFY(members->IsEmpty());

        auto provinces = openTable(where(), QStringLiteral("Sehir.db"));
        // The 81 provinces come in plate order. Row 1 is plate "01", RecNo counts from 1 so
        // setRecNo(34) lands on plate 34, and the last row is plate "81".
        QCOMPARE(provinces->RecordCount(), 81);
        provinces->First();
        QCOMPARE(provinces->FieldByName(QStringLiteral("Plaka"))->AsString(), QStringLiteral("01"));
        QCOMPARE(provinces->FieldByName(QStringLiteral("Sehir"))->AsString(), QStringLiteral("Adana"));
        provinces->setRecNo(34);
        QCOMPARE(provinces->FieldByName(QStringLiteral("Sehir"))->AsString(), QStringLiteral("İstanbul"));
        provinces->Last();
        QCOMPARE(provinces->FieldByName(QStringLiteral("Plaka"))->AsString(), QStringLiteral("81"));
    }

    void cursorStatesAndSettling()
    {
        auto t = openTable(where(), QStringLiteral("Uye.db"));
        QCOMPARE(t->State(), dsBrowse);

        // An untouched new record is dropped by moving.
        t->Append();
        // Append enters insert. Moving with Last before anything is typed discards the new row, so
        // the table stays empty.
        QCOMPARE(t->State(), dsInsert);
        t->Last();
        QCOMPARE(t->State(), dsBrowse);
        QCOMPARE(t->RecordCount(), 0);

        // A modified one is posted by moving.
        t->Append();
        // This time two fields are typed, so the same Last posts the row instead of discarding it.
        t->FieldByName(QStringLiteral("KayitNo"))->setAsFloat(1);
        t->FieldByName(kName)->setAsString(QStringLiteral("Ayşe Yılmaz"));
        t->Last();
        QCOMPARE(t->State(), dsBrowse);
        QCOMPARE(t->RecordCount(), 1);

        // Writing while browsing is refused and changes nothing.
        const QString error = errorOf([&] { t->FieldByName(kName)->setAsString(QStringLiteral("x")); });
        // The refused assignment must mention "düzenleme". Clearing the picture while browsing is
        // refused as well, and the name keeps its stored value.
        QVERIFY2(error.contains(QStringLiteral("düzenleme")), qPrintable(error));
        QVERIFY(!errorOf([&] { t->FieldByName(QStringLiteral("Resim"))->Clear(); }).isEmpty());
        QCOMPARE(t->FieldByName(kName)->AsString(), QStringLiteral("Ayşe Yılmaz"));

        // Edit then Cancel restores; Edit twice is harmless.
        t->Edit();
        // A second Edit while already editing must neither throw nor reset the typing. Cancel then
        // brings back the value held before the first Edit.
        t->Edit();
        t->FieldByName(kName)->setAsString(QStringLiteral("Başka"));
        t->Cancel();
        QCOMPARE(t->FieldByName(kName)->AsString(), QStringLiteral("Ayşe Yılmaz"));

        // A value longer than the field is cut to its size.
        t->Edit();
        // 60 characters go into a 50-character field; the stored value, read through a second
        // cursor, is the first 50.
        t->FieldByName(kName)->setAsString(QString(60, QLatin1Char('x')));
        t->Post();
        auto again = openTable(where(), QStringLiteral("Uye.db"));
        QCOMPARE(again->FieldByName(kName)->AsString(), QString(50, QLatin1Char('x')));

        // Edit on an empty view starts a new record.
        t->setFilter(QStringLiteral("[AdiSoyadi]='zzz*'"));
        // The filter matches no member, so the view is empty. Edit there starts insert instead,
        // and Cancel ends it without storing anything.
        t->setFiltered(true);
        t->Edit();
        QCOMPARE(t->State(), dsInsert);
        t->Cancel();
    }

    void fieldValuesAndRemainder()
    {
        auto t = openTable(where(), QStringLiteral("Uye.db"));
        t->Append();
        t->FieldByName(QStringLiteral("KayitNo"))->setAsFloat(1);
        t->FieldByName(QStringLiteral("Aidat"))->setAsFloat(100);
        // Kalan is Aidat minus Alinan, and an empty Alinan counts as 0. So 100 − 0 = 100, while
        // Alinan still reports IsNull.
        QCOMPARE(t->FieldByName(QStringLiteral("Kalan"))->AsFloat(), 100.0);
        QVERIFY(t->FieldByName(QStringLiteral("Alinan"))->IsNull());
        QCOMPARE(t->FieldByName(QStringLiteral("Alinan"))->AsFloat(), 0.0);
        QCOMPARE(t->FieldByName(QStringLiteral("Dyili"))->AsFloat(), 0.0);
        // Numbers are typed with a decimal comma: "12,5" is 12.5, leaving 100 − 12.5 = 87.5, shown
        // with two decimals and " TL".
        t->FieldByName(QStringLiteral("Alinan"))->setAsString(QStringLiteral("12,5"));
        QCOMPARE(t->FieldByName(QStringLiteral("Kalan"))->DisplayText(), QStringLiteral("87,50 TL"));
        t->FieldByName(QStringLiteral("Tarih"))->setAsString(QStringLiteral("05.03.2024"));
        // A date typed as the mask's blank placeholders reads back as null, not as an error.
        t->FieldByName(QStringLiteral("AidatTar"))->setAsString(QStringLiteral("  .  .    "));
        QVERIFY(t->FieldByName(QStringLiteral("AidatTar"))->IsNull());
        // A refused conversion leaves the old value.
        QVERIFY(errorOf([&] { t->FieldByName(QStringLiteral("Tarih"))->setAsString(QStringLiteral("31.02.2024")); })
                    .contains(QStringLiteral("tarih")));
        // Each refused conversion must leave the earlier value, which the reread confirms: Tarih
        // keeps the day typed first and Aidat keeps 100.
        QVERIFY(!errorOf([&] { t->FieldByName(QStringLiteral("Aidat"))->setAsString(QStringLiteral("yüz")); }).isEmpty());
        t->Post();

        // Read through a new cursor, so the checks see the stored row. Alinan comes back in the
        // same comma form it was typed in.
        auto again = openTable(where(), QStringLiteral("Uye.db"));
        QCOMPARE(again->FieldByName(QStringLiteral("Tarih"))->AsString(), QStringLiteral("05.03.2024"));
        QCOMPARE(again->FieldByName(QStringLiteral("Tarih"))->AsDateTime().date(), QDate(2024, 3, 5));
        QCOMPARE(again->FieldByName(QStringLiteral("Aidat"))->DisplayText(), QStringLiteral("100,00 TL"));
        QCOMPARE(again->FieldByName(QStringLiteral("Kalan"))->AsFloat(), 87.5);
        QCOMPARE(again->FieldByName(QStringLiteral("Alinan"))->AsString(), QStringLiteral("12,5"));
    }

    void filterFindsRows_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<QStringList>("expected");
        // Case-insensitive matching folds Turkish letters: "I" pairs with dotless "ı", and "İ"
        // with dotted "i". So 'I*' finds Işık and ılgaz but neither İnci nor irem, and the next
        // row does the reverse.
        QTest::newRow("dotless I") << "[AdiSoyadi]='I*'" << true << QStringList{"Işık", "ılgaz"};
        QTest::newRow("dotted İ") << "[AdiSoyadi]='İ*'" << true << QStringList{"İnci", "irem"};
        QTest::newRow("Ş") << "[AdiSoyadi]='Ş*'" << true << QStringList{"Şule", "şahin"};
        QTest::newRow("Ç") << "[AdiSoyadi]='Ç*'" << true << QStringList{"Çelik", "çağla"};
        QTest::newRow("A any case") << "[AdiSoyadi]='A*'" << true << QStringList{"Ahmet", "ahu", "Ahmetcan"};
        // Without foCaseInsensitive, 'a*' finds only the lowercase ahu.
        QTest::newRow("a exact case") << "[AdiSoyadi]='a*'" << false << QStringList{"ahu"};
        // Without a star the whole value must match, so Ahmetcan is left out.
        QTest::newRow("whole value") << "[AdiSoyadi]='ahmet'" << true << QStringList{"Ahmet"};
        QTest::newRow("doubled quote") << "[AdiSoyadi]='O''Br*'" << true << QStringList{"O'Brien"};
        // =NULL finds the one member stored with an empty name, which visibleNames lists as an
        // empty string.
        QTest::newRow("blank names") << "[AdiSoyadi]=NULL" << true << QStringList{""};
        // "or" joins comparisons; '3*' matches no one, so two rows come back.
        QTest::newRow("digits with or") << "[AdiSoyadi]='1*' or [AdiSoyadi]='2*' or [AdiSoyadi]='3*'" << true
                                        << QStringList{"1.Kişi", "2Ali"};
        // A lone star lets through every non-empty name: 14 of the 15, with the blank one
        // excluded.
        QTest::newRow("star alone") << "[AdiSoyadi]='*'" << true
                                    << QStringList{"Işık", "ılgaz", "İnci", "irem", "Şule", "şahin", "Çelik", "çağla",
                                                   "Ahmet", "ahu", "Ahmetcan", "O'Brien", "1.Kişi", "2Ali"};
        QTest::newRow("and, not equal") << "[AdiSoyadi]='A*' and [AdiSoyadi]<>'ahu'" << true
                                        << QStringList{"Ahmet", "Ahmetcan"};
    }

    void filterFindsRows()
    {
        QFETCH(QString, filter);
        QFETCH(bool, caseInsensitive);
        QFETCH(QStringList, expected);
        auto t = openTable(where(), QStringLiteral("Uye.db"));
        // Members are numbered 1 to 15 in list order, and the cursor runs by KayitNo, so each
        // expected list keeps this order.
        const QStringList names{"Işık", "ılgaz", "İnci", "irem", "Şule", "şahin", "Çelik", "çağla", "Ahmet",
                                "ahu", "Ahmetcan", "O'Brien", "", "1.Kişi", "2Ali"};
        for (int i = 0; i < names.size(); ++i)
            addMember(*t, i + 1, names[i]);
        // 0 clears the options, giving exact letter case.
        t->setFilterOptions(caseInsensitive ? foCaseInsensitive : 0);
        t->setFilter(filter);
        t->setFiltered(true);
        QCOMPARE(visibleNames(*t), expected);
        t->setFiltered(false);
        // Switching the filter off shows all 15 again but keeps its text, so switching it back on
        // needs no new setFilter.
        QCOMPARE(t->RecordCount(), names.size());
        QCOMPARE(t->Filter(), filter);
    }

    void refusedFilterKeepsThePreviousOne_data()
    {
        // Each expected text is part of the message the parser must give for that kind of bad
        // expression.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unknown field") << "[Telefon]='5*'" << "'Telefon' alanı bulunamadı";
        QTest::newRow("unterminated quote") << "[AdiSoyadi]='Ah*" << "kapanmamış";
        QTest::newRow("unclosed bracket") << "[AdiSoyadi='Ah*'" << "]";
        QTest::newRow("no value") << "[AdiSoyadi]=" << "değer";
        QTest::newRow("dangling or") << "[AdiSoyadi]='A*' or" << "alan";
        QTest::newRow("garbage after") << "[AdiSoyadi]='A*' xyz" << "beklenmeyen";
    }

    void refusedFilterKeepsThePreviousOne()
    {
        QFETCH(QString, filter);
        QFETCH(QString, expected);
        auto t = openTable(where(), QStringLiteral("Uye.db"));
        addMember(*t, 1, QStringLiteral("Ahmet"));
        addMember(*t, 2, QStringLiteral("Büşra"));
        t->setFilterOptions(foCaseInsensitive);
        // A working filter is in force before the bad one is tried. It must stay the filter, stay
        // switched on and keep showing Büşra.
        t->setFilter(QStringLiteral("[AdiSoyadi]='B*'"));
        t->setFiltered(true);
        const QString error = errorOf([&] { t->setFilter(filter); });
        QVERIFY2(error.contains(expected), qPrintable(error));
        QCOMPARE(t->Filter(), QStringLiteral("[AdiSoyadi]='B*'"));
        QVERIFY(t->Filtered());
        QCOMPARE(visibleNames(*t), QStringList{"Büşra"});
    }

    void filterSettlesAndRepositions()
    {
        auto t = openTable(where(), QStringLiteral("Uye.db"));
        t->setFilterOptions(foCaseInsensitive);
        for (const auto &[no, name] : {std::pair{1, "Ali"}, {2, "Ayla"}, {3, "Berk"}, {4, "Aras"}})
            addMember(*t, no, QString::fromUtf8(name));
        // 'A*' shows Ali, Ayla and Aras in KayitNo order, so Last stands on Aras.
        t->setFilter(QStringLiteral("[AdiSoyadi]='A*'"));
        t->setFiltered(true);
        t->Last();
        QCOMPARE(t->FieldByName(kName)->AsString(), QStringLiteral("Aras"));
        // Switching on again, though already on, goes back to the first row.
        t->setFiltered(true);
        QCOMPARE(t->FieldByName(kName)->AsString(), QStringLiteral("Ali"));

        // A pending edit is posted before the new expression applies.
        t->Edit();
        // Ali becomes Bora while editing. setFilter must post that first, leaving browse; the 'B*'
        // view then shows Bora (number 1) ahead of Berk (number 3).
        t->FieldByName(kName)->setAsString(QStringLiteral("Bora"));
        t->setFilter(QStringLiteral("[AdiSoyadi]='B*'"));
        QCOMPARE(t->State(), dsBrowse);
        QCOMPARE(visibleNames(*t), (QStringList{"Bora", "Berk"}));

        // A new member the filter does not let through is saved but not shown.
        t->Append();
        // NextKayitNo gives 5, one past the highest of 1 to 4 in the whole table. Zeki is stored,
        // but the 'B*' view keeps showing two; only with the filter off are all five counted.
        t->FieldByName(QStringLiteral("KayitNo"))->setAsFloat(MemberStore::NextKayitNo(*t));
        t->FieldByName(kName)->setAsString(QStringLiteral("Zeki"));
        t->Post();
        QCOMPARE(visibleNames(*t), (QStringList{"Bora", "Berk"}));
        t->setFiltered(false);
        QCOMPARE(t->RecordCount(), 5);
    }

    void numberingUsesTheWholeTable()
    {
        auto t = openTable(where(), QStringLiteral("Uye.db"));
        // An empty table starts numbering at 1.
        QCOMPARE(MemberStore::NextKayitNo(*t), 1.0);
        addMember(*t, 1, QStringLiteral("Ali"));
        addMember(*t, 5, QStringLiteral("Zafer"));
        addMember(*t, 2, QStringLiteral("Ayşe"));
        t->setFilterOptions(foCaseInsensitive);
        t->setFilter(QStringLiteral("[AdiSoyadi]='A*'"));
        t->setFiltered(true);
        // The filter hides Zafer, yet the next number is 6, one past Zafer's 5, so numbering reads
        // all rows, not just the view.
        QCOMPARE(MemberStore::NextKayitNo(*t), 6.0);
        // The cursor runs in registration-number order.
        t->setFiltered(false);
        QStringList order;
        for (t->First(); !t->Eof(); t->Next())
            order << t->FieldByName(QStringLiteral("KayitNo"))->AsString();
        // Members were added as 1, 5, 2 but come back as 1, 2, 5.
        QCOMPARE(order, (QStringList{"1", "2", "5"}));
    }

    void duplicateNumberIsRefused()
    {
        auto t = openTable(where(), QStringLiteral("Uye.db"));
        addMember(*t, 7, QStringLiteral("Asıl"));
        t->Append();
        t->FieldByName(QStringLiteral("KayitNo"))->setAsFloat(7);
        t->FieldByName(kName)->setAsString(QStringLiteral("Kopya"));
        // Posting a second 7 must be refused with "Anahtar ihlali". The row never reaches storage,
        // as the fresh cursor below shows only Asıl.
        const QString error = errorOf([&] { t->Post(); });
        QVERIFY2(error.contains(QStringLiteral("Anahtar ihlali")), qPrintable(error));
        QCOMPARE(t->State(), dsInsert); // the operator's typing is not lost
        t->Cancel();
        auto again = openTable(where(), QStringLiteral("Uye.db"));
        QCOMPARE(visibleNames(*again), QStringList{"Asıl"});

        // A new row with no KayitNo at all is refused, naming the field; the cursor is still in
        // insert when the case ends.
        t->Append();
        t->FieldByName(kName)->setAsString(QStringLiteral("Numarasız"));
        QVERIFY(errorOf([&] { t->Post(); }).contains(QStringLiteral("KayitNo")));
    }

    void deleteAndBookmarks()
    {
        auto t = openTable(where(), QStringLiteral("Uye.db"));
        // Delete on an empty table is refused with a message containing "Boş".
        QVERIFY(errorOf([&] { t->Delete(); }).contains(QStringLiteral("Boş")));
        for (int i = 1; i <= 4; ++i)
            addMember(*t, i, QStringLiteral("Üye %1").arg(i));
        t->setRecNo(2);
        const TBookmark second = t->GetBookmark();
        t->setRecNo(3);
        const TBookmark third = t->GetBookmark();
        // Bookmarks compare by position: the earlier record gives −1 against the later one.
        QCOMPARE(t->CompareBookmarks(second, third), -1);
        // Deleting record 3 moves the cursor onto the next one, Üye 4. The deleted row's bookmark
        // is then invalid and going to it throws, while the bookmark of record 2 still works.
        t->Delete();
        QCOMPARE(t->FieldByName(kName)->AsString(), QStringLiteral("Üye 4"));
        QVERIFY(!t->BookmarkValid(third));
        QVERIFY(!errorOf([&] { t->GotoBookmark(third); }).isEmpty());
        t->GotoBookmark(second);
        QCOMPARE(t->FieldByName(kName)->AsString(), QStringLiteral("Üye 2"));
        // A filter that hides record 2 makes its bookmark invalid too, though the record is still
        // stored, as the count of 3 shows.
        t->setFilter(QStringLiteral("[AdiSoyadi]='Üye 4'"));
        t->setFiltered(true);
        QVERIFY(!t->BookmarkValid(second));
        auto again = openTable(where(), QStringLiteral("Uye.db"));
        QCOMPARE(again->RecordCount(), 3);
    }

    void photoIsStoredAndCleared()
    {
        // A 24-byte pattern repeated 1000 times makes 24000 bytes, written to a scratch file for
        // LoadFromFile.
        const QByteArray photo = QByteArray("\xff\xd8\xff\xe0 not really a jpeg", 24).repeated(1000);
        const QString photoFile = path(QStringLiteral("foto.jpg"));
        {
            QFile f(photoFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(photo);
        }
        auto t = openTable(where(), QStringLiteral("Uye.db"));
        addMember(*t, 1, QStringLiteral("Fotoğraflı"));
        t->Edit();
        // Resim is a graphic field, reached as a TBlobField for LoadFromFile. The picture is
        // loaded while editing and stored by Post.
        static_cast<TBlobField *>(t->FieldByName(QStringLiteral("Resim")))->LoadFromFile(photoFile);
        t->Post();
        auto again = openTable(where(), QStringLiteral("Uye.db"));
        auto *resim = static_cast<TBlobField *>(again->FieldByName(QStringLiteral("Resim")));
        // A picture field's display text is the marker "(GRAPHIC)", not its bytes; the bytes come
        // back whole through AsBytes.
        QCOMPARE(resim->DisplayText(), QStringLiteral("(GRAPHIC)"));
        QCOMPARE(resim->AsBytes(), photo);
        // Editing another field leaves the picture alone.
        again->Edit();
        again->FieldByName(kName)->setAsString(QStringLiteral("Yine"));
        again->Post();
        // Read through yet another cursor, so this compares what storage holds after the name-only
        // save.
        QCOMPARE(openTable(where(), QStringLiteral("Uye.db"))->FieldByName(QStringLiteral("Resim"))->Value().toByteArray(), photo);
        again->Edit();
        // `resim` still belongs to `again`. Cleared during an edit and posted, the field reads
        // null from storage.
        resim->Clear();
        again->Post();
        QVERIFY(openTable(where(), QStringLiteral("Uye.db"))->FieldByName(QStringLiteral("Resim"))->IsNull());
        // Loading a file that is not there must throw; the test asks only for some message.
        QVERIFY(!errorOf([&] { resim->LoadFromFile(path(QStringLiteral("yok.jpg"))); }).isEmpty());
    }

    // A report walks the members with their controls disabled; the dues of
    // each member must follow all the same.
    void duesHistoryFollowsTheMember_data()
    {
        QTest::addColumn<bool>("controlsDisabled");
        QTest::newRow("controls enabled") << false;
        QTest::newRow("controls disabled") << true;
    }
    void duesHistoryFollowsTheMember()
    {
        QFETCH(bool, controlsDisabled);
        auto members = openTable(where(), QStringLiteral("Uye.db"));
        addMember(*members, 1, QStringLiteral("Ali"));
        addMember(*members, 2, QStringLiteral("Veli"));
        // The data source gives the dues cursor its master. Both years are appended while
        // `members` stands on member 2, the last added, so both rows get KayitNo 2 from the link.
        TDataSource source;
        source.setDataSet(members.get());
        auto dues = openDues(where(), source);
        QCOMPARE(dues->RecordCount(), 0);
        for (const char *year : {"2023", "2024"}) {
            dues->Append(); // the link field comes from the master
            dues->FieldByName(QStringLiteral("Yil"))->setAsString(QString::fromLatin1(year));
            dues->Post();
        }
        // Counts dataChanged from here on, so the appends above are not counted.
        QSignalSpy heard(&source, &TDataSource::dataChanged);
        if (controlsDisabled)
            members->DisableControls();
        // With controls disabled no dataChanged is sent, yet the dues still follow: 0 rows for
        // member 1 and 2 rows for member 2. The detail does not depend on the signal.
        members->First();
        QCOMPARE(dues->RecordCount(), 0);
        members->Last();
        QCOMPARE(dues->RecordCount(), 2);
        QCOMPARE(dues->FieldByName(QStringLiteral("KayitNo"))->AsFloat(), 2.0);
        if (controlsDisabled) {
            QCOMPARE(heard.count(), 0);
            members->EnableControls();
            // EnableControls sends exactly one dataChanged for the moves made while disabled.
            QCOMPARE(heard.count(), 1);
        }
    }

    // The detail must show exactly the rows of the master's record, in the
    // order they arrived, after every kind of change to the detail rows.
    void duesFollowTheMemberThroughChanges()
    {
        auto members = openTable(where(), QStringLiteral("Uye.db"));
        for (int no : {1, 2, 3})
            addMember(*members, no, QStringLiteral("Üye %1").arg(no));
        TDataSource source;
        source.setDataSet(members.get());
        auto dues = openDues(where(), source);
        // Looked up once and used by the lambdas below; findFields runs again after each reopen.
        TField *year = nullptr, *key = nullptr;
        auto findFields = [&] { // a reopened cursor has new fields
            year = dues->FieldByName(QStringLiteral("Yil"));
            key = dues->FieldByName(QStringLiteral("KayitNo"));
        };
        findFields();
        // Posts a year while the master stands on `member`; `owner` moves it elsewhere.
        auto post = [&](int member, const QString &y, double owner = 0) {
            // Positions the master first, so without `owner` the new row takes that member's
            // KayitNo from the link. With `owner`, the typed key replaces it and the row belongs
            // to another member.
            members->setRecNo(member);
            dues->Append();
            if (owner)
                key->setAsFloat(owner);
            year->setAsString(y);
            dues->Post();
        };
        auto atYear = [&](int member, const QString &y) {
            members->setRecNo(member);
            // Walks the current member's dues to the given year. A QCOMPARE failure here only
            // leaves this lambda, and the step's own check then fails too.
            for (dues->First(); !dues->Eof() && year->AsString() != y; dues->Next()) {}
            QCOMPARE(year->AsString(), y);
        };
        // Walks the members the way a report does and lists each one's dues.
        auto byMember = [&] {
            // Each line reads "KayitNo:years", for example "2:2021,2022"; a member without dues
            // gives "3:".
            QStringList out;
            for (members->First(); !members->Eof(); members->Next()) {
                QStringList years;
                for (dues->First(); !dues->Eof(); dues->Next())
                    years << year->AsString();
                out << members->FieldByName(QStringLiteral("KayitNo"))->AsString() + QLatin1Char(':') + years.join(QLatin1Char(','));
            }
            return out;
        };
        // The steps share both cursors and run in order, each expecting the result of all earlier
        // ones.
        const QList<std::tuple<const char *, std::function<void()>, QStringList>> steps{
            {"posted for the current member",
             [&] { post(1, "2020"); post(2, "2021"); post(1, "2022"); },
             {"1:2020,2022", "2:2021", "3:"}},
            {"posted for another member", [&] { post(1, "2023", 3); }, {"1:2020,2022", "2:2021", "3:2023"}},
            {"key edited to another member",
             [&] {
                 // The 2022 row is moved from member 1 to member 2 by editing its key; after Post,
                 // member 1's view has only 2020 left.
                 atYear(1, "2022");
                 dues->Edit();
                 key->setAsFloat(2);
                 dues->Post();
                 QCOMPARE(dues->RecordCount(), 1);
             },
             {"1:2020", "2:2021,2022", "3:2023"}},
            {"other field edited", [&] { atYear(2, "2021"); dues->Edit(); dues->FieldByName(QStringLiteral("Odeyen"))->setAsString(QStringLiteral("Şükrü")); dues->Post(); },
             {"1:2020", "2:2021,2022", "3:2023"}},
            {"deleted", [&] { atYear(1, "2020"); dues->Delete(); QVERIFY(dues->IsEmpty()); }, {"1:", "2:2021,2022", "3:2023"}},
            {"filter on top of the link",
             [&] {
                 // The filter applies inside the link, hiding 2021 from member 2 only. The next
                 // step posts another 2021, which is stored but hidden until the filter is off;
                 // then member 2 shows all four rows in arrival order, 2021 twice.
                 dues->setFilter(QStringLiteral("[Yil]<>'2021'"));
                 dues->setFiltered(true);
             },
             {"1:", "2:2022", "3:2023"}},
            {"posted while filtered", [&] { post(2, "2024"); post(2, "2021"); }, {"1:", "2:2022,2024", "3:2023"}},
            {"filter off", [&] { dues->setFiltered(false); }, {"1:", "2:2021,2022,2024,2021", "3:2023"}},
            {"table re-read after another program wrote",
             [&] {
                 dues->Close();
                 // A second cursor with no link or filter sees every dues row in arrival order.
                 // After 2020's deletion these are 2021, 2022, 2023, 2024 and 2021, so RecNo 3 is
                 // member 3's 2023. It deletes that row and adds 2025 for member 1 while `dues` is
                 // closed.
                 auto other = openTable(where(), QStringLiteral("Aidat.db"));
                 other->setRecNo(3);
                 QCOMPARE(other->FieldByName(QStringLiteral("Yil"))->AsString(), QStringLiteral("2023"));
                 other->Delete();
                 other->Append();
                 other->FieldByName(QStringLiteral("KayitNo"))->setAsFloat(1);
                 other->FieldByName(QStringLiteral("Yil"))->setAsString(QStringLiteral("2025"));
                 other->Post();
                 // Reopened, `dues` must read the table as it now is, keep its link and show the
                 // other cursor's changes.
                 dues->Open();
                 findFields();
             },
             {"1:2025", "2:2021,2022,2024,2021", "3:"}},
            {"another cursor on the file",
             [&] {
                 // Assigning a new cursor destroys the old one; the fresh link must give the same
                 // picture.
                 dues = openDues(where(), source);
                 findFields();
             },
             {"1:2025", "2:2021,2022,2024,2021", "3:"}},
        };
        for (const auto &[name, step, expected] : steps) {
            step();
            const QStringList seen = byMember();
            // On failure, the message names the step and lists what each member showed.
            QVERIFY2(seen == expected, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(name), seen.join(QLatin1String(" | ")))));
        }
    }

    // The link compares keys as stored values: texts letter for letter (no
    // Turkish case folding), numbers by value, and a text against a number
    // as it always has.
    void linkComparesKeys_data()
    {
        QTest::addColumn<int>("masterType");
        QTest::addColumn<int>("detailType");
        QTest::addColumn<QVariantList>("masterKeys");
        QTest::addColumn<QVariantList>("detailKeys");
        QTest::addColumn<QStringList>("expected"); // detail rows (by position) per master row
        const QVariant none;
        // Expected entries are 1-based detail positions per master row. Text keys match letter for
        // letter: master "Işık" takes detail rows 3 and 6 only, not "ışık", "IŞIK" or "IsIk", and
        // "Izmir" (row 8) matches no master.
        QTest::newRow("Turkish letters")
            << int(ftString) << int(ftString) << QVariantList{"Işık", "IŞIK", "ışık", "İzmir", "izmir"}
            << QVariantList{"ışık", "İzmir", "Işık", "izmir", "IŞIK", "Işık", "IsIk", "Izmir"}
            << QStringList{"3,6", "5", "1", "2", "4"};
        // Numbers match by value: 1.0 takes rows 2 and 4, and 0.0 takes row 5 but not the null at
        // row 6. 100.0 has no master.
        QTest::newRow("numbers") << int(ftFloat) << int(ftFloat) << QVariantList{1.0, 2.5, 0.0, 10.0}
                                 << QVariantList{2.5, 1.0, 10.0, 1.0, 0.0, none, 100.0}
                                 << QStringList{"2,4", "1", "5", "3"};
        // A null master key takes the null detail rows, 1 and 3.
        QTest::newRow("no key") << int(ftFloat) << int(ftFloat) << QVariantList{none, 7.0}
                                << QVariantList{none, 7.0, none} << QStringList{"1,3", "2"};
        // Against number masters, the text "x" (row 3) is taken by both 1 and 2. "1" and "2" go to
        // their numbers, and the null master takes only the null row.
        QTest::newRow("number master, text detail")
            << int(ftFloat) << int(ftString) << QVariantList{1.0, 2.0, none} << QVariantList{"1", "2", "x", none}
            << QStringList{"1,3", "2,3", "4"};
        // Reversed: the text master "x" takes both number rows, "1" takes 1.0, and the null master
        // takes the null row.
        QTest::newRow("text master, number detail")
            << int(ftString) << int(ftFloat) << QVariantList{"1", "x", none} << QVariantList{1.0, 2.0, none}
            << QStringList{"1", "1,2", "3"};
        // Dates match by day: row 2 goes to the first master, and rows 1 and 3 to the second.
        QTest::newRow("dates") << int(ftDate) << int(ftDate)
                               << QVariantList{QDate(2024, 2, 29), QDate(2023, 1, 1)}
                               << QVariantList{QDate(2023, 1, 1), QDate(2024, 2, 29), QDate(2023, 1, 1)}
                               << QStringList{"2", "1,3"};
    }
    void linkComparesKeys()
    {
        QFETCH(int, masterType);
        QFETCH(int, detailType);
        QFETCH(QVariantList, masterKeys);
        QFETCH(QVariantList, detailKeys);
        QFETCH(QStringList, expected);
        // Both tables key on Kod with the row's types; Sira records each detail row's 1-based
        // position.
        createTable(QStringLiteral("Ana.db"), {{"Kod", TFieldType(masterType), 20}});
        createTable(QStringLiteral("Alt.db"), {{"Kod", TFieldType(detailType), 20}, {"Sira", ftString, 5}});
        // Opened bare, without MemberStore::ConfigureTable. The detail gets MasterFields but no
        // IndexFieldNames, and the expected lists keep its rows in arrival order.
        auto open = [&](const char *file) {
            auto t = std::make_unique<TTable>();
            t->DatabaseName = where();
            t->TableName = QString::fromLatin1(file);
            t->Open();
            return t;
        };
        auto master = open("Ana.db");
        for (const QVariant &k : masterKeys) {
            master->Append();
            master->FieldByName(QStringLiteral("Kod"))->setValue(k);
            master->Post();
        }
        TDataSource source;
        source.setDataSet(master.get());
        auto detail = open("Alt.db");
        detail->MasterFields = QStringLiteral("Kod");
        detail->setMasterSource(&source);
        // Each detail key is set explicitly, so the row is stored under that key whatever master
        // record is current.
        for (int i = 0; i < detailKeys.size(); ++i) {
            detail->Append();
            detail->FieldByName(QStringLiteral("Kod"))->setValue(detailKeys[i]);
            detail->FieldByName(QStringLiteral("Sira"))->setAsString(QString::number(i + 1));
            detail->Post();
        }
        // The second pass reads after Close and Open, so the link must match rows loaded from
        // storage the same way as rows just posted.
        for (int pass = 0; pass < 2; ++pass) { // as posted, then as read back
            QStringList seen;
            for (master->First(); !master->Eof(); master->Next()) {
                QStringList rows;
                for (detail->First(); !detail->Eof(); detail->Next())
                    rows << detail->FieldByName(QStringLiteral("Sira"))->AsString();
                seen << rows.join(QLatin1Char(','));
            }
            QVERIFY2(seen == expected, qPrintable(seen.join(QLatin1String(" | "))));
            detail->Close();
            detail->Open();
        }
    }

    // What a view needs to tell a move from a change of the records.
    void recordsVersionTellsMovesFromChanges()
    {
        // Three members give the cursor room to move. The steps run in order on one cursor, and
        // Cancel undoes the Append before it.
        auto t = openTable(where(), QStringLiteral("Uye.db"));
        addMember(*t, 1, QStringLiteral("Ali"));
        addMember(*t, 2, QStringLiteral("Can"));
        addMember(*t, 3, QStringLiteral("Cem"));
        const QList<std::pair<const char *, std::function<void()>>> steps{
            {"First", [&] { t->First(); }},
            {"Next", [&] { t->Next(); }},
            {"Last", [&] { t->Last(); }},
            {"RecNo", [&] { t->setRecNo(2); }},
            {"Edit", [&] { t->Edit(); }},
            {"assign", [&] { t->FieldByName(kName)->setAsString(QStringLiteral("Cenk")); }},
            {"Post", [&] { t->Post(); }},
            {"Append", [&] { t->Append(); }},
            {"Cancel", [&] { t->Cancel(); }},
            {"filter on",
             [&] {
                 t->setFilter(QStringLiteral("[AdiSoyadi]='C*'"));
                 t->setFiltered(true);
             }},
            {"Delete", [&] { t->Delete(); }},
        };
        // Moves, and Edit, which only starts editing, must keep RecordsVersion. Every other step
        // must change it, including typing a value and cancelling an untouched new row.
        const QStringList moves{"First", "Next", "Last", "RecNo", "Edit"};
        for (const auto &[name, step] : steps) {
            const quint64 before = t->RecordsVersion();
            step();
            // The check works both ways: a move that bumps the version fails, and so does a change
            // that leaves it.
            QVERIFY2((t->RecordsVersion() == before) == moves.contains(QLatin1String(name)), name);
        }
    }

    void dataSourceRelaysChanges()
    {
        auto t = openTable(where(), QStringLiteral("Uye.db"));
        addMember(*t, 1, QStringLiteral("Ali"));
        addMember(*t, 2, QStringLiteral("Can"));
        TDataSource source;
        source.setDataSet(t.get());
        QSignalSpy moved(&source, &TDataSource::dataChanged);
        QSignalSpy field(&source, &TDataSource::fieldChanged);
        QSignalSpy state(&source, &TDataSource::stateChanged);
        // One move sends one dataChanged; Edit sends one stateChanged.
        t->First();
        QCOMPARE(moved.count(), 1);
        t->Edit();
        QCOMPARE(state.count(), 1);
        t->FieldByName(kName)->setAsString(QStringLiteral("Alp"));
        // The assigned field, then the calculated remainder that follows it.
        QCOMPARE(field.count(), 2);
        // Assigning the name also recomputes Kalan, so two fieldChanged arrive, the name's field
        // object first.
        QCOMPARE(field.at(0).at(0).value<TField *>(), t->FieldByName(kName));
        QCOMPARE(field.at(1).at(0).value<TField *>(), t->FieldByName(QStringLiteral("Kalan")));
        // While controls are disabled, Next sends no dataChanged; EnableControls then sends one.
        t->DisableControls();
        t->Next();
        QCOMPARE(moved.count(), 1);
        t->EnableControls();
        QCOMPARE(moved.count(), 2);
    }

    // A write that finds its record gone is refused; the record stays
    // being edited with what was typed.
    void writesToARecordGoneUnderneath()
    {
        // Two cursors on one register, as two windows would have. `mine` is editing member 2 when
        // `other` deletes it.
        auto mine = openTable(where(), QStringLiteral("Uye.db"));
        addMember(*mine, 1, QStringLiteral("Ali"));
        addMember(*mine, 2, QStringLiteral("Veli"));
        mine->Last();
        mine->Edit();
        mine->FieldByName(kName)->setAsString(QStringLiteral("Veli Can"));
        auto other = openTable(where(), QStringLiteral("Uye.db"));
        other->Last();
        other->Delete();
        // A server also says who deleted it.
        const QString deleted = server() ? QStringLiteral("%1 (Zelvan (%2)) tarafından").arg(QLatin1String(TestPgServer::kSuperuser), QSysInfo::machineHostName())
                                         : QStringLiteral("başka bir program tarafından silinmiş");
        // On a server the message names the deleting database user and host in the form built
        // above; on a folder it only says another program did it. Either way it contains "silin".
        QString error = errorOf([&] { mine->Post(); });
        QVERIFY2(error.contains(deleted) && error.contains(QStringLiteral("silin")), qPrintable(error));
        // The refused Post keeps edit state and the typed name.
        QCOMPARE(mine->State(), dsEdit);
        QCOMPARE(mine->FieldByName(kName)->AsString(), QStringLiteral("Veli Can"));
        mine->Cancel();
        // Deleting the vanished row after Cancel is refused the same way, and storage keeps only
        // Ali.
        error = errorOf([&] { mine->Delete(); });
        QVERIFY2(error.contains(deleted) && error.contains(QStringLiteral("silin")), qPrintable(error));
        QCOMPARE(openTable(where(), QStringLiteral("Uye.db"))->RecordCount(), 1);
    }

    // Records changed by another writer are read again: a browsed record
    // whole, a record being edited in what the operator left alone, others
    // as they are now; the cursor stays where it is.
    void recordsReadAgainFromStorage()
    {
        auto mine = openTable(where(), QStringLiteral("Uye.db"));
        addMember(*mine, 1, QStringLiteral("Ali"));
        addMember(*mine, 2, QStringLiteral("Veli"));
        // `other` sets each member's Aidat to 100 times their KayitNo and adds " Bey" to the name.
        // Member 1 gets 100 and "Ali Bey"; member 2 gets 200 and "Veli Bey".
        auto other = openTable(where(), QStringLiteral("Uye.db"));
        for (other->First(); !other->Eof(); other->Next()) {
            other->Edit();
            other->FieldByName(QStringLiteral("Aidat"))->setAsFloat(100 * other->FieldByName(QStringLiteral("KayitNo"))->AsFloat());
            other->FieldByName(kName)->setAsString(other->FieldByName(kName)->AsString() + QStringLiteral(" Bey"));
            other->Post();
        }
        // `mine` starts editing member 2's name before any refresh reaches it.
        mine->Last();
        mine->Edit();
        mine->FieldByName(kName)->setAsString(QStringLiteral("Veli Can"));
        // notifyField must fire as refreshed values reach fields. notifyDetails must not, since
        // the cursor stays on the same record.
        QSignalSpy aidat(mine.get(), &TDataSet::notifyField);
        QSignalSpy details(mine.get(), &TDataSet::notifyDetails);
        for (double no : {1.0, 2.0, 3.0})
            mine->RefreshRecords(QStringLiteral("KayitNo"), no);
        // The refresh of KayitNo 3, which exists nowhere, is part of the loop; the checks below
        // still see the cursor unmoved and in edit.
        QVERIFY(details.isEmpty());
        QCOMPARE(mine->State(), dsEdit);
        QCOMPARE(mine->RecNo(), 2);
        // Untouched fields of the edited record take the stored values, Aidat 200 and with it
        // Kalan 200, while the typed name stays "Veli Can".
        QCOMPARE(mine->FieldByName(QStringLiteral("Aidat"))->AsFloat(), 200.0);
        QCOMPARE(mine->FieldByName(QStringLiteral("Kalan"))->AsFloat(), 200.0);
        QCOMPARE(mine->FieldByName(kName)->AsString(), QStringLiteral("Veli Can"));
        QVERIFY(!aidat.isEmpty());
        // Row 0, which is not being edited, is read again whole and now holds "Ali Bey".
        QCOMPARE(mine->RecordValues(0).value(mine->FieldByName(kName)->Index()).toString(), QStringLiteral("Ali Bey"));
        // Posting writes the typed name over "Veli Bey"; the refreshed Aidat of 200 goes with it.
        mine->Post();
        QCOMPARE(visibleNames(*openTable(where(), QStringLiteral("Uye.db"))), QStringList({"Ali Bey", "Veli Can"}));
        mine->First();
        QCOMPARE(mine->FieldByName(QStringLiteral("Aidat"))->AsFloat(), 100.0);
    }

    // A table named without a folder is the current register's: the server
    // when the program runs on one, else the working folder.
    void tableWithoutAFolderIsTheCurrentRegisters()
    {
        addMember(*openTable(where(), QStringLiteral("Uye.db")), 1, QStringLiteral("Ali"));
        // Both the working folder and the current register location are process-wide, so they are
        // saved here and set back below.
        const QString workingFolder = QDir::currentPath();
        RegisterLocation::SetCurrent(where());
        QTemporaryDir elsewhere; // a working folder without the register, on a server
        // On a server the working folder is one without the register, so only the location can
        // lead the table to it. On a folder, the working folder is the register folder itself.
        QVERIFY(QDir::setCurrent(server() ? elsewhere.path() : where()));
        QString names, error;
        {
            // No DatabaseName is set; Open must find Uye.db through the current register. Errors
            // are caught, so the restore below always runs.
            TTable t;
            t.TableName = QStringLiteral("Uye.db");
            error = errorOf([&] { t.Open(); });
            if (error.isEmpty())
                names = visibleNames(t).join(QLatin1Char(','));
        }
        // Restored before the checks, because a failed QVERIFY returns from the case and would
        // leave later cases in the wrong folder and register.
        QDir::setCurrent(workingFolder);
        RegisterLocation::SetCurrent(QString());
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(names, QStringLiteral("Ali"));
    }

    // Whatever a value holds reaches storage as it is and comes back so:
    // quotes, backslashes, SQL of its own, Turkish letters, every byte of a
    // picture.
    void valuesRoundTrip()
    {
        // Quotes, a backslash, an SQL statement and Turkish letters make 46 characters, within the
        // field's 50, so nothing is cut.
        const QString name = QStringLiteral("O'Brien \"Işıl\" \\ Ğüşçö'); DROP TABLE \"Uye\"; --");
        // The address holds a real newline, a literal backslash-n, quotes, and the texts "$1" and
        // "?".
        const QString address = QStringLiteral("Çarşı Cad. No: 5\nİç kapı \\n 'B' $1 ?");
        // Every byte value from 0 to 255, repeated 40 times, makes 10240 bytes.
        QByteArray photo;
        for (int i = 0; i < 256; ++i)
            photo += char(i);
        photo = photo.repeated(40);
        {
            // Scoped, so the writing cursor is gone before the reread.
            auto t = openTable(where(), QStringLiteral("Uye.db"));
            t->Append();
            t->FieldByName(QStringLiteral("KayitNo"))->setAsFloat(1);
            t->FieldByName(kName)->setAsString(name);
            t->FieldByName(QStringLiteral("EvAdresi"))->setAsString(address);
            t->FieldByName(QStringLiteral("Resim"))->setValue(photo);
            t->FieldByName(QStringLiteral("Aidat"))->setAsFloat(1234.56);
            t->FieldByName(QStringLiteral("Tarih"))->setValue(QDate(1999, 12, 31));
            t->Post();
            // Filtered by the cursor's own parser, the quote doubled.
            t->setFilter(QStringLiteral("[AdiSoyadi]='O''Brien*'"));
            // The filter finds the row by the name's start.
            t->setFiltered(true);
            QCOMPARE(t->RecordCount(), 1);
        }
        auto again = openTable(where(), QStringLiteral("Uye.db"));
        QCOMPARE(again->RecordCount(), 1);
        QCOMPARE(again->FieldByName(kName)->AsString(), name);
        QCOMPARE(again->FieldByName(QStringLiteral("EvAdresi"))->AsString(), address);
        QCOMPARE(again->FieldByName(QStringLiteral("Resim"))->Value().toByteArray(), photo);
        // QCOMPARE on doubles is a fuzzy comparison, so the amount is checked to relative
        // precision rather than to the last bit.
        QCOMPARE(again->FieldByName(QStringLiteral("Aidat"))->AsFloat(), 1234.56);
        QCOMPARE(again->FieldByName(QStringLiteral("Tarih"))->AsDateTime().date(), QDate(1999, 12, 31));
    }
};

// Two users of one server register at once, each with a connection of their
// own as two computers have.
class TestTwoUsers : public QObject {
    Q_OBJECT

private:
    // The register created by init for the current case.
    QString m_database;

    // The URI carries the database role, so each call opens a separate connection as that user;
    // `file` defaults to the member table.
    std::unique_ptr<TTable> open(const char *role, const char *file = "Uye.db")
    {
        return openTable(g_server->Uri(m_database, QLatin1String(role)), QLatin1String(file));
    }
    // The members as the server holds them now, "KayitNo:AdiSoyadi:Gsm".
    QStringList onServer()
    {
        // A fresh cursor on the URI without a role each time, so it shows stored rows and not any
        // user's cursor. Rows come in KayitNo order, and an empty Gsm leaves a trailing colon, as
        // in "2:Veli:".
        auto t = openTable(g_server->Uri(m_database), QStringLiteral("Uye.db"));
        QStringList rows;
        for (t->First(); !t->Eof(); t->Next())
            rows << t->FieldByName(QStringLiteral("KayitNo"))->AsString() + QLatin1Char(':') + t->FieldByName(kName)->AsString()
                        + QLatin1Char(':') + t->FieldByName(QStringLiteral("Gsm"))->AsString();
        return rows;
    }
    // Moves to the record, edits one field and posts; a conflict is thrown to the caller.
    static void change(TTable &t, int recNo, const char *field, const QString &value)
    {
        t.setRecNo(recNo);
        t.Edit();
        t.FieldByName(QLatin1String(field))->setAsString(value);
        t.Post();
    }
    // What a cursor shows, read without moving it.
    static QStringList shown(TTable &t, const char *field = "AdiSoyadi")
    {
        QStringList values;
        // Reads row buffers by index, from 0 up to RecordCount − 1, so neither the position nor
        // the edit state changes while a QTRY loop polls.
        const int column = t.FieldByName(QLatin1String(field))->Index();
        for (int row = 0; row < t.RecordCount(); ++row)
            values << t.RecordValues(row).value(column).toString();
        return values;
    }
    // Returns the caught conflict. When the call throws nothing, it returns one with an empty
    // `who`, an invalid time and `deleted` false; the `who.isEmpty()` checks read that as no
    // refusal. Other exceptions pass through.
    static ERowConflict conflictOf(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const ERowConflict &e) {
            return e;
        }
        return ERowConflict(QString(), QString(), QDateTime(), false);
    }

private slots:
    // Skipping in initTestCase skips every case of the class. The roles ayse and mehmet may write;
    // okur may only read.
    void initTestCase()
    {
        if (!g_server)
            QSKIP(qPrintable(g_serverMissing));
        for (const auto &[role, readOnly] : {std::pair{"ayse", false}, {"mehmet", false}, {"okur", true}})
            QVERIFY2(g_server->CreateRole(QLatin1String(role), readOnly), qPrintable(g_server->Error()));
    }

    // Each case gets a fresh copy of the template, numbered after the registers TestData used.
    void init() { m_database = newServerRegister(); }

    // The second save of one member is refused naming the first user and
    // when; what was typed stays, nothing on the server is lost, and once
    // the other change is seen the second user's decision is saved.
    void changeAfterChange()
    {
        auto ayse = open("ayse");
        addMember(*ayse, 1, QStringLiteral("Ali"));
        // mehmet's cursor opens before ayse changes Gsm, so it still holds the record as it was.
        auto mehmet = open("mehmet");
        change(*ayse, 1, "Gsm", QStringLiteral("0555"));
        mehmet->Edit();
        mehmet->FieldByName(kName)->setAsString(QStringLiteral("Ali Veli"));
        // mehmet changed only the name, yet the save is refused because the record changed after
        // his cursor read it.
        const ERowConflict refused = conflictOf([&] { mehmet->Post(); });
        // `who` starts with the role name, followed by host details in parentheses.
        QVERIFY2(refused.who.startsWith(QLatin1String("ayse (Zelvan (")), qPrintable(refused.message()));
        QVERIFY(!refused.deleted);
        QVERIFY(qAbs(refused.when.secsTo(QDateTime::currentDateTime())) < 3600);
        // The message gives the change time in local time, to the minute; the test formats `when`
        // the same way to look for it.
        const QString at = refused.when.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
        QVERIFY2(refused.message().contains(QStringLiteral("ayse (Zelvan (")) && refused.message().contains(at)
                     && refused.message().contains(QStringLiteral("değiştirildi")) && refused.message().contains(QStringLiteral("Yenile")),
                 qPrintable(refused.message()));
        QCOMPARE(mehmet->State(), dsEdit);
        QCOMPARE(mehmet->FieldByName(kName)->AsString(), QStringLiteral("Ali Veli"));
        // Storage holds ayse's change only.
        QCOMPARE(onServer(), QStringList{"1:Ali:0555"});
        // Until the other change is seen, saving again is refused again.
        QVERIFY(!conflictOf([&] { mehmet->Post(); }).who.isEmpty());
        mehmet->Cancel();
        // After Cancel, ayse's change reaches mehmet's cursor within a second, through the events
        // QTRY_COMPARE processes while waiting.
        QTRY_COMPARE_WITH_TIMEOUT(mehmet->FieldByName(QStringLiteral("Gsm"))->AsString(), QStringLiteral("0555"), 1000);
        // Saved again after seeing the change, mehmet's name goes through and ayse's Gsm stays.
        change(*mehmet, 1, "AdiSoyadi", QStringLiteral("Ali Veli"));
        QCOMPARE(onServer(), QStringList{"1:Ali Veli:0555"});
    }

    // A member one user deleted is not brought back by another's save.
    void changeAfterDelete()
    {
        auto ayse = open("ayse");
        addMember(*ayse, 1, QStringLiteral("Ali"));
        addMember(*ayse, 2, QStringLiteral("Veli"));
        auto mehmet = open("mehmet");
        // ayse deletes member 1, the record mehmet's cursor stands on.
        ayse->First();
        ayse->Delete();
        mehmet->Edit();
        mehmet->FieldByName(kName)->setAsString(QStringLiteral("Ali Can"));
        // The refusal has `deleted` true and names ayse with a valid time. The message contains
        // "silindi", and storage still has only member 2.
        const ERowConflict refused = conflictOf([&] { mehmet->Post(); });
        QVERIFY2(refused.deleted && refused.who.startsWith(QLatin1String("ayse (")) && refused.when.isValid()
                     && refused.message().contains(QStringLiteral("silindi")),
                 qPrintable(refused.message()));
        QCOMPARE(mehmet->State(), dsEdit);
        QCOMPARE(mehmet->FieldByName(kName)->AsString(), QStringLiteral("Ali Can"));
        QCOMPARE(onServer(), QStringList{"2:Veli:"});
        mehmet->Cancel();
        // After Cancel, the deleted member drops out of mehmet's view within a second.
        QTRY_COMPARE_WITH_TIMEOUT(shown(*mehmet), QStringList{"Veli"}, 1000);
    }

    // A member one user changed is not deleted by another who has not seen
    // the change.
    void deleteAfterChange()
    {
        auto ayse = open("ayse");
        addMember(*ayse, 1, QStringLiteral("Ali"));
        auto mehmet = open("mehmet");
        change(*ayse, 1, "AdiSoyadi", QStringLiteral("Ali Can"));
        // mehmet has not yet seen "Ali Can", so his Delete is refused with `deleted` false and
        // "silinmedi"; storage keeps the changed member.
        const ERowConflict refused = conflictOf([&] { mehmet->Delete(); });
        QVERIFY2(!refused.deleted && refused.who.startsWith(QLatin1String("ayse (")) && refused.message().contains(QStringLiteral("silinmedi")),
                 qPrintable(refused.message()));
        QCOMPARE(onServer(), QStringList{"1:Ali Can:"});
        QTRY_COMPARE_WITH_TIMEOUT(mehmet->FieldByName(kName)->AsString(), QStringLiteral("Ali Can"), 1000);
        // Once the change has reached mehmet's cursor, the same Delete succeeds.
        mehmet->Delete();
        QCOMPARE(onServer(), QStringList{});
    }

    // Two users adding a member at once get different numbers, both are
    // kept, and a number handed out is never handed out again.
    void twoNewMembers()
    {
        auto ayse = open("ayse");
        addMember(*ayse, 1, QStringLiteral("Ali"));
        auto mehmet = open("mehmet");
        // Both users are in insert before either asks for a number, so both numbers are handed out
        // while neither row is stored.
        ayse->Append();
        mehmet->Append();
        const double a = MemberStore::NextKayitNo(*ayse), m = MemberStore::NextKayitNo(*mehmet);
        QVERIFY2(a != m && a > 1 && m > 1, qPrintable(QStringLiteral("%1 %2").arg(a).arg(m)));
        ayse->FieldByName(QStringLiteral("KayitNo"))->setAsFloat(a);
        ayse->FieldByName(kName)->setAsString(QStringLiteral("Ayşe"));
        mehmet->FieldByName(QStringLiteral("KayitNo"))->setAsFloat(m);
        mehmet->FieldByName(kName)->setAsString(QStringLiteral("Mehmet"));
        ayse->Post();
        mehmet->Post();
        // Rows come back in KayitNo order, so the two new ones swap places when mehmet's number is
        // lower.
        QStringList expected{"1:Ali:", QStringLiteral("%1:Ayşe:").arg(a), QStringLiteral("%1:Mehmet:").arg(m)};
        if (m < a)
            expected.swapItemsAt(1, 2);
        QCOMPARE(onServer(), expected);
        // The counter has moved past both numbers.
        QVERIFY(MemberStore::NextKayitNo(*mehmet) > std::max(a, m));
        // A number typed by hand beyond the counter is passed over.
        addMember(*ayse, 50, QStringLiteral("Elli"));
        // A number typed beyond the counter moves it: after 50, the next is 51.
        QCOMPARE(MemberStore::NextKayitNo(*mehmet), 51.0);
    }

    // The number of a new member dropped unstored, or stored under another
    // number, is given back while it is the counter's last, so the next new
    // member takes it; once another user took a later one it stays used,
    // and no number is handed out twice.
    void numberOfADroppedNewMember()
    {
        auto ayse = open("ayse");
        addMember(*ayse, 5, QStringLiteral("Ali"));
        auto mehmet = open("mehmet");
        // ayse takes 6 and cancels while 6 is the counter's last, so it is given back and mehmet
        // gets 6 as well; ayse then takes 7.
        ayse->Append();
        QCOMPARE(MemberStore::NextKayitNo(*ayse), 6.0);
        ayse->Cancel();
        mehmet->Append();
        QCOMPARE(MemberStore::NextKayitNo(*mehmet), 6.0);
        ayse->Append();
        QCOMPARE(MemberStore::NextKayitNo(*ayse), 7.0);
        mehmet->Cancel(); // 7 was taken since: 6 stays used
        // ayse cancels 7 while it is still the last, so 7 is given back and mehmet gets it next.
        ayse->Cancel();
        mehmet->Append();
        QCOMPARE(MemberStore::NextKayitNo(*mehmet), 7.0);
        // mehmet stores under 3 instead of 7, which gives 7 back, so ayse gets 7 and stores it.
        // mehmet then takes 8 and cancels.
        mehmet->FieldByName(QStringLiteral("KayitNo"))->setAsFloat(3); // typed over
        mehmet->FieldByName(kName)->setAsString(QStringLiteral("Mehmet"));
        mehmet->Post();
        ayse->Append();
        QCOMPARE(MemberStore::NextKayitNo(*ayse), 7.0);
        ayse->FieldByName(QStringLiteral("KayitNo"))->setAsFloat(7);
        ayse->FieldByName(kName)->setAsString(QStringLiteral("Ayşe"));
        ayse->Post();
        mehmet->Append();
        QCOMPARE(MemberStore::NextKayitNo(*mehmet), 8.0);
        mehmet->Cancel();
        // Only the stored members remain: 3, typed by hand, plus 5 and 7.
        QCOMPARE(onServer(), (QStringList{"3:Mehmet:", "5:Ali:", "7:Ayşe:"}));
    }

    // Another user's new, changed and deleted members show in an open
    // cursor, its filter and its detail within a second, and the cursor
    // stays on its member.
    void othersChangesAppear()
    {
        auto ayse = open("ayse");
        for (int no : {1, 2, 3})
            addMember(*ayse, no, QStringList{"Ali", "Veli", "Can"}[no - 1]);
        auto mehmet = open("mehmet");
        // mehmet stands on Veli, number 2, and each step checks the cursor stays there in browse.
        mehmet->setRecNo(2);
        TDataSource source;
        source.setDataSet(mehmet.get());
        // mehmet's dues follow mehmet's member cursor; ayse writes dues through her own cursor.
        auto dues = open("mehmet", "Aidat.db");
        dues->MasterFields = QStringLiteral("KayitNo");
        dues->IndexFieldNames = QStringLiteral("KayitNo");
        dues->setMasterSource(&source);
        auto ayseDues = open("ayse", "Aidat.db");
        auto addDues = [&](double no, const char *year) {
            ayseDues->Append();
            ayseDues->FieldByName(QStringLiteral("KayitNo"))->setAsFloat(no);
            ayseDues->FieldByName(QStringLiteral("Yil"))->setAsString(QLatin1String(year));
            ayseDues->Post();
        };
        // After Ali's deletion Veli is row 1. After Aras, numbered 0.5, arrives ahead of him, Veli
        // is row 2. RecNo is checked against Veli's position plus one.
        const QList<std::tuple<const char *, std::function<void()>, QStringList>> steps{
            {"added", [&] { addMember(*ayse, 4, QStringLiteral("Deniz")); }, {"Ali", "Veli", "Can", "Deniz"}},
            {"changed", [&] { change(*ayse, 3, "AdiSoyadi", QStringLiteral("Cem")); }, {"Ali", "Veli", "Cem", "Deniz"}},
            {"deleted", [&] { ayse->setRecNo(1); ayse->Delete(); }, {"Veli", "Cem", "Deniz"}},
            {"numbered before", [&] { addMember(*ayse, 0.5, QStringLiteral("Aras")); }, {"Aras", "Veli", "Cem", "Deniz"}},
        };
        for (const auto &[name, step, expected] : steps) {
            step();
            // Within a second of each step, mehmet's view must show the new list, read with
            // `shown` so the polling does not move the cursor.
            QTRY_COMPARE_WITH_TIMEOUT(shown(*mehmet), expected, 1000);
            QVERIFY2(mehmet->FieldByName(kName)->AsString() == QStringLiteral("Veli") && mehmet->State() == dsBrowse, name);
            QCOMPARE(mehmet->RecNo(), expected.indexOf(QStringLiteral("Veli")) + 1);
        }
        // The current member changed elsewhere shows the change where it stands.
        change(*ayse, 2, "Gsm", QStringLiteral("0555"));
        // The new Gsm shows on the record mehmet stands on, and the cursor stays there.
        QTRY_COMPARE_WITH_TIMEOUT(mehmet->FieldByName(QStringLiteral("Gsm"))->AsString(), QStringLiteral("0555"), 1000);
        QCOMPARE(mehmet->FieldByName(kName)->AsString(), QStringLiteral("Veli"));
        // The detail takes its master's new rows only.
        addDues(3, "2023");
        addDues(2, "2024");
        // The row for member 3 is not shown; the row for member 2, mehmet's current member, is.
        QTRY_COMPARE_WITH_TIMEOUT(shown(*dues, "Yil"), QStringList{"2024"}, 1000);
        // The filter lets through only what it matches.
        mehmet->setFilter(QStringLiteral("[AdiSoyadi]='V*' or [AdiSoyadi]='C*'"));
        mehmet->setFiltered(true);
        // Zeki does not match the filter and stays hidden; Vural matches and appears.
        addMember(*ayse, 10, QStringLiteral("Zeki"));
        addMember(*ayse, 11, QStringLiteral("Vural"));
        QTRY_COMPARE_WITH_TIMEOUT(shown(*mehmet), (QStringList{"Veli", "Cem", "Vural"}), 1000);
        mehmet->setFiltered(false);
        // Unfiltered: Aras, Veli, Cem, Deniz, Zeki and Vural, 6 rows.
        QCOMPARE(mehmet->RecordCount(), 6);
    }

    // Others' changes arriving during an edit or an insert leave the typing
    // as it is; the edited member's own change waits until it is settled.
    void editInProgressKeepsTyping()
    {
        auto ayse = open("ayse");
        addMember(*ayse, 1, QStringLiteral("Ali"));
        addMember(*ayse, 2, QStringLiteral("Veli"));
        auto mehmet = open("mehmet");
        mehmet->setRecNo(2);
        mehmet->Edit();
        mehmet->FieldByName(kName)->setAsString(QStringLiteral("Veli Can"));
        // While mehmet edits member 2's name, ayse changes that member's Gsm and adds member 3.
        change(*ayse, 2, "Gsm", QStringLiteral("0555"));
        addMember(*ayse, 3, QStringLiteral("Can"));
        // The new member arrives, but the edited record keeps row 2, the typed name and its old,
        // empty Gsm.
        QTRY_COMPARE_WITH_TIMEOUT(mehmet->RecordCount(), 3, 1000);
        QCOMPARE(mehmet->State(), dsEdit);
        QCOMPARE(mehmet->RecNo(), 2);
        QCOMPARE(mehmet->FieldByName(kName)->AsString(), QStringLiteral("Veli Can"));
        QVERIFY(mehmet->FieldByName(QStringLiteral("Gsm"))->AsString().isEmpty());
        // The held-back change makes the save a conflict.
        QVERIFY(!conflictOf([&] { mehmet->Post(); }).who.isEmpty());
        mehmet->Cancel();
        // Cancel shows ayse's Gsm at once, without waiting.
        QCOMPARE(mehmet->FieldByName(QStringLiteral("Gsm"))->AsString(), QStringLiteral("0555"));
        QCOMPARE(mehmet->FieldByName(kName)->AsString(), QStringLiteral("Veli"));

        // This time mehmet is inserting when ayse adds Dora. The count reaches 4, and the new row
        // keeps its typing and position 4.
        mehmet->Append();
        mehmet->FieldByName(QStringLiteral("KayitNo"))->setAsFloat(10);
        mehmet->FieldByName(kName)->setAsString(QStringLiteral("Yeni"));
        addMember(*ayse, 4, QStringLiteral("Dora"));
        QTRY_COMPARE_WITH_TIMEOUT(mehmet->RecordCount(), 4, 1000);
        QCOMPARE(mehmet->State(), dsInsert);
        QCOMPARE(mehmet->InsertPosition(), 4);
        QCOMPARE(mehmet->FieldByName(kName)->AsString(), QStringLiteral("Yeni"));
        mehmet->Post();
        // Post stores the new row, and storage has all five in KayitNo order.
        QCOMPARE(onServer(), (QStringList{"1:Ali:", "2:Veli:0555", "3:Can:", "4:Dora:", "10:Yeni:"}));
    }

    // A connection the server dropped is told in Turkish; what was typed stays.
    void lostConnectionIsTold()
    {
        auto mehmet = open("mehmet");
        addMember(*mehmet, 1, QStringLiteral("Ali"));
        mehmet->Edit();
        mehmet->FieldByName(kName)->setAsString(QStringLiteral("Ali Can"));
        // pg_terminate_backend ends every server session opened as mehmet, including the cursor's.
        QVERIFY2(g_server->Exec(m_database, QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = 'mehmet'")),
                 qPrintable(g_server->Error()));
        // The 100 ms wait lets the ended session be noticed before Post.
        QTest::qWait(100); // the connection hears it is gone
        // Post must fail with "bağlantı koptu" and say the typing is still in the form; state,
        // typing and storage stay as they were.
        const QString error = errorOf([&] { mehmet->Post(); });
        QVERIFY2(error.contains(QStringLiteral("bağlantı koptu")) && error.contains(QStringLiteral("girdikleriniz formda duruyor")),
                 qPrintable(error));
        QCOMPARE(mehmet->State(), dsEdit);
        QCOMPARE(mehmet->FieldByName(kName)->AsString(), QStringLiteral("Ali Can"));
        QCOMPARE(onServer(), QStringList{"1:Ali:"});
    }

    // A role that may only read opens the register read-only, saying why.
    void readOnlyRole()
    {
        addMember(*open("ayse"), 1, QStringLiteral("Ali"));
        auto reader = open("okur");
        // The read-only role sets ReadOnly and its reason on Open, without the test setting
        // either.
        QVERIFY(reader->ReadOnly);
        QCOMPARE(reader->ReadOnlyReason, QStringLiteral("Veritabanı rolünüz yalnızca okuma izni veriyor."));
        QCOMPARE(shown(*reader), QStringList{"Ali"});
        // Each change is refused with the reason, and the cursor stays in browse.
        for (const auto &refused : std::initializer_list<std::function<void()>>{
                 [&] { reader->Edit(); }, [&] { reader->Append(); }, [&] { reader->Delete(); }}) {
            const QString error = errorOf(refused);
            QVERIFY2(error.contains(reader->ReadOnlyReason), qPrintable(error));
            QCOMPARE(reader->State(), dsBrowse);
        }
        // ayse's cursor on the same register stays writable.
        QVERIFY(!open("ayse")->ReadOnly);
    }
};

int main(int argc, char **argv)
{
    // The signal spies and the QTRY waits need an application object for their events.
    QCoreApplication app(argc, argv);
    // Started once for all three classes. On failure the pointer is null and g_serverMissing holds
    // the reason.
    const std::unique_ptr<TestPgServer> server = TestPgServer::Started(g_serverMissing);
    // `server` owns the server for the rest of main, keeping the raw g_server valid through all
    // three runs.
    g_server = server.get();
    int failed = 0;
    {
        // Each class runs in its own scope, so its object and scratch folder are destroyed before
        // the next class starts.
        TestFolderRegister folder;
        failed += QTest::qExec(&folder, argc, argv);
    }
    {
        TestData kinds;
        failed += QTest::qExec(&kinds, argc, argv);
    }
    {
        TestTwoUsers users;
        failed += QTest::qExec(&users, argc, argv);
    }
    // The sum of failed cases across the three classes, zero only when all pass.
    return failed;
}

#include "test_data.moc"
