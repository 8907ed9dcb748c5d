// Backups of a folder register and their restore: consistency beside a
// concurrent post, rotation, refusal of damaged archives, a restore killed at
// every step, and the commands without windows.
#include "db_error.h"
#include "program_fixtures.h"
#include "member_store.h"
#include "register_backup.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs one query on a SQLite file through a connection of its own and returns the first column of
// the first row as a number. It returns -1 when the file does not open or the query yields no row.
// The inner block ends the QSqlDatabase handle before removeDatabase, which Qt needs in order to
// drop the connection without warning that it is still in use.
qint64 scalar(const QString &path, const QString &sql)
{
    // One fixed connection name serves every call; each call removes it before returning, so the
    // next call can add it again.
    const QString name = QStringLiteral("scalar");
    qint64 result = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                result = q.value(0).toLongLong();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

// Works like scalar, but returns the first line of SQLite's integrity check. That line is "ok" for
// a whole file; the result is an empty string when the file cannot be opened or queried.
QString integrity(const QString &path)
{
    const QString name = QStringLiteral("integrity");
    QString result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next())
                result = q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

// Adds members `from`..`to`, every tenth with a photo of `photoBytes`.
void addMembers(const QString &folder, int from, int to, int photoBytes = 3000)
{
    // Collects one parameterised INSERT per member and hands the whole list to execOn against the
    // folder's Uye.db.
    QList<QPair<QString, QVariantList>> rows;
    for (int i = from; i <= to; ++i) {
        QByteArray photo;
        // Every tenth number gets a photo: a 4-byte header, then a pattern from i and b until
        // photoBytes is reached. Members 1..300 therefore give 30 photos of 3000 bytes, which the
        // restore test counts with length(Resim).
        if (i % 10 == 0) {
            photo = QByteArray("\xFF\xD8\xFF\xE0", 4);
            for (int b = 0; photo.size() < photoBytes; ++b)
                photo.append(char((i * 31 + b * 17) & 0xFF));
        }
        // Members without a photo get a null QVariant typed as QByteArray, so Resim receives NULL
        // rather than an empty blob.
        rows.append({QStringLiteral("INSERT INTO Uye (KayitNo, AdiSoyadi, Resim) VALUES (?, ?, ?)"),
                     {double(i), QStringLiteral("Üye Şahin %1").arg(i), photo.isEmpty() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(photo)}});
    }
    execOn(QDir(folder).filePath(QStringLiteral("Uye.db")), rows);
}

// Number of Uye rows in the folder's Uye.db, or -1 when it cannot be read.
qint64 members(const QString &folder)
{
    return scalar(QDir(folder).filePath(QStringLiteral("Uye.db")), QStringLiteral("SELECT COUNT(*) FROM Uye"));
}

// Rewrites an archive with python's zipfile: `script` changes the dict
// `files` (name -> bytes) read from it.
void rewriteArchive(const QString &archive, const QString &script)
{
    // The script loads every entry into files and parses manifest.json into m. It runs the given
    // lines, writes m back and rewrites the whole archive with deflate. A damage script may
    // therefore change entries, the manifest or both, and may use hashlib to give a changed entry
    // a matching checksum.
    const QString program = QStringLiteral(
        "import sys, zipfile, json, hashlib\n"
        "src = sys.argv[1]\n"
        "files = {}\n"
        "with zipfile.ZipFile(src) as z:\n"
        "    for n in z.namelist(): files[n] = z.read(n)\n"
        "m = json.loads(files['manifest.json'])\n"
        "%1\n"
        "files['manifest.json'] = json.dumps(m).encode()\n"
        "with zipfile.ZipFile(src, 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    for n, b in files.items(): z.writestr(n, b)\n").arg(script);
    QProcess p;
    // The script is passed with -c and the archive path becomes sys.argv[1]; a failing script's
    // stderr becomes the test's failure message.
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), program, archive});
    // QVERIFY inside a helper returns only from the helper; the failure is still recorded for the
    // running test.
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
}

} // namespace

// Each test function gets a fresh register and destination, because init replaces the temporary
// folder before every one of them.
class TestBackup : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // m_register is the working folder under test and m_dest the folder archives are written to;
    // both live inside m_dir.
    QString m_register, m_dest;

private slots:
    void init()
    {
        // init runs before each test function, so replacing the pointer deletes the previous
        // test's temporary folder with all it held.
        m_dir = std::make_unique<QTemporaryDir>();
        m_register = QDir(m_dir->path()).filePath(QStringLiteral("kayit"));
        m_dest = QDir(m_dir->path()).filePath(QStringLiteral("usb"));
        QVERIFY(MemberStore::PrepareWorkingFolder(m_register));
        // A template with known bytes lets the restore test show that an overwritten template
        // comes back.
        QFile t(QDir(m_register).filePath(QStringLiteral("UyeList.qpf")));
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("şablon 1");
    }

    // The archive holds every table, photo and template, and its restore
    // brings back what was deleted; the register is backed up first.
    void restoreBringsBackDeletedMembers()
    {
        // 300 members, 30 of them with 3000-byte photos.
        addMembers(m_register, 1, 300);
        const QString archive = RegisterBackup::Make(m_register, m_dest);
        QVERIFY(QFileInfo(archive).fileName().startsWith(QStringLiteral("Zelvan-yedek-")));
        const RegisterBackup::Archive made = RegisterBackup::Read(archive);
        QCOMPARE(made.RowsOf(QStringLiteral("Uye.db")), 300);
        // addMembers writes no Sehir rows, so the 81 recorded here come from the freshly prepared
        // working folder.
        QCOMPARE(made.RowsOf(QStringLiteral("Sehir.db")), 81);
        // The archive records the register's schema version, read here from the register itself.
        QCOMPARE(made.schemaVersion, MemberStore::RegisterVersion(m_register));

        // A mistake: members deleted, the template overwritten.
        execOn(QDir(m_register).filePath(QStringLiteral("Uye.db")), {{QStringLiteral("DELETE FROM Uye WHERE KayitNo > 100"), {}}});
        QFile t(QDir(m_register).filePath(QStringLiteral("UyeList.qpf")));
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("bozuk");
        t.close();

        // Only 100 members are left at this point; the restore must bring back all 300, the 30
        // photos by their length, and the original template bytes.
        const RegisterBackup::Archive restored = RegisterBackup::Restore(archive, m_register, m_dest);
        QCOMPARE(restored.RowsOf(QStringLiteral("Uye.db")), 300);
        QCOMPARE(members(m_register), 300);
        QCOMPARE(scalar(QDir(m_register).filePath(QStringLiteral("Uye.db")),
                        QStringLiteral("SELECT COUNT(*) FROM Uye WHERE length(Resim) = 3000")), 30);
        QVERIFY(t.open(QIODevice::ReadOnly));
        QCOMPARE(t.readAll(), QByteArray("şablon 1"));
        // The state before the restore is an archive of its own.
        const QList<RegisterBackup::Archive> list = RegisterBackup::List(m_dest);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].RowsOf(QStringLiteral("Uye.db")), 100);
        // and rotation, at the day's next backup, keeps it.
        QVERIFY(list[0].path.endsWith(QStringLiteral("-geri-yukleme-oncesi.zip")));
        // A second backup on the same day rotates away that day's earlier ordinary archive but
        // must keep the pre-restore one, so the count stays at 2.
        RegisterBackup::Make(m_register, m_dest);
        QVERIFY(QFileInfo::exists(list[0].path));
        QVERIFY(!QFileInfo::exists(archive)); // the day's older one is rotated away
        QCOMPARE(RegisterBackup::List(m_dest).size(), 2);
        // No subfolder, hidden or not, may be left in the register after backup and restore.
        QCOMPARE(QDir(m_register).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    // A post made by another connection while the member table is being
    // copied: the archive holds one committed state, whole.
    void backupBesideAConcurrentEditIsConsistent()
    {
        // Member 3000 with 300 photos of 20000 bytes makes Uye.db large enough that the post lands
        // while it is being copied.
        addMembers(m_register, 1, 3000, 20000); // several steps of the copy
        bool posted = false;
        // The callback fires once, at the first report naming Uye.db. It adds members 3001..3500
        // and marks all 3000 earlier rows, both through execOn's own connection.
        const QString archive = RegisterBackup::Make(m_register, m_dest, [&](int percent, const QString &what) {
            Q_UNUSED(percent);
            if (!posted && what.contains(QStringLiteral("Uye.db"))) {
                posted = true;
                addMembers(m_register, 3001, 3500);
                execOn(QDir(m_register).filePath(QStringLiteral("Uye.db")),
                       {{QStringLiteral("UPDATE Uye SET \"Not\" = 'değişti' WHERE KayitNo <= 3000"), {}}});
            }
        });
        // Fails if no progress report ever named Uye.db.
        QVERIFY(posted);
        QTemporaryDir into;
        // Verify unpacks the archive into the given folder and checks it, so the unpacked Uye.db
        // can be read directly.
        const RegisterBackup::Archive a = RegisterBackup::Verify(archive, into.path());
        // 3500 rows and 3000 marked rows is the state after the post, with both changes present; a
        // mix of before and after would give other counts.
        QCOMPARE(a.RowsOf(QStringLiteral("Uye.db")), 3500);
        const QString copy = QDir(into.path()).filePath(QStringLiteral("Uye.db"));
        QCOMPARE(integrity(copy), QStringLiteral("ok"));
        QCOMPARE(scalar(copy, QStringLiteral("SELECT COUNT(*) FROM Uye WHERE \"Not\" = 'değişti'")), 3000);
    }

    // Backups every evening of a year, a second one on some days: the newest
    // of the last 7 days, 4 weeks and 12 months stay, nothing else.
    void rotationOverAYearKeeps7Weekly4Monthly12()
    {
        // A file in the destination that is not an archive; rotation must leave it alone.
        QFile other(QDir(m_dest).filePath(QStringLiteral("notlar.txt")));
        QVERIFY(QDir().mkpath(m_dest) && other.open(QIODevice::WriteOnly));
        other.close();
        // 365 days is 52 weeks and one day, so 2026 starts and ends on a Thursday.
        const QDate first(2026, 1, 1), last(2026, 12, 31);
        for (QDate d = first; d <= last; d = d.addDays(1)) {
            // Days 9, 18 and 27 of every month also get a 09:00 backup; only the 18:30 one may
            // survive, as the newest of its day.
            if (d.day() % 9 == 0)
                RegisterBackup::Make(m_register, m_dest, {}, QDateTime(d, QTime(9, 0)));
            RegisterBackup::Make(m_register, m_dest, {}, QDateTime(d, QTime(18, 30)));
        }
        QSet<QDate> expected;
        // The last 7 days, December 25 to 31.
        for (int i = 0; i < 7; ++i)
            expected.insert(last.addDays(-i));
        // The weekly keeps are December 31 and the three Sundays before it; December 31 and 27 are
        // already among the last 7 days.
        for (QDate sunday : {QDate(2026, 12, 27), QDate(2026, 12, 20), QDate(2026, 12, 13)}) // and this week's Thursday
            expected.insert(sunday);
        // The last day of each month is its first day plus a month minus a day, e.g. February 1 →
        // March 1 → February 28.
        for (int m = 1; m <= 12; ++m)
            expected.insert(QDate(2026, m, 1).addMonths(1).addDays(-1));
        QSet<QDate> kept;
        for (const QString &name : QDir(m_dest).entryList({QStringLiteral("*.zip")}, QDir::Files)) {
            QVERIFY2(name.endsWith(QStringLiteral("-183000.zip")), qPrintable(name));
            // The date starts at index 13, right after the 13 characters of "Zelvan-yedek-".
            kept.insert(QDate::fromString(name.mid(13, 10), QStringLiteral("yyyy-MM-dd")));
        }
        QCOMPARE(kept, expected);
        // 7 daily keeps, plus December 20 and 13 as weekly ones, plus 11 month ends (December 31
        // is already counted) makes 20 archives.
        QCOMPARE(kept.size(), 7 + 2 + 11);
        QVERIFY(other.exists());
    }

    // Damaged archives are refused before anything is touched.
    void damagedArchiveIsRefused_data()
    {
        // Each row is either a keyword handled in C++ ("truncate", "flip") or Python lines that
        // rewriteArchive runs against m and files.
        QTest::addColumn<QString>("damage");
        QTest::addRow("truncated") << QStringLiteral("truncate");
        QTest::addRow("flipped bytes") << QStringLiteral("flip");
        // Sets the second manifest entry's checksum to 64 zeros.
        QTest::addRow("wrong checksum") << QStringLiteral("m['dosyalar'][1]['sha256'] = '0' * 64");
        // Only the recorded row count of Uye.db changes; its bytes and checksum stay right.
        QTest::addRow("wrong row count") << QStringLiteral("[f for f in m['dosyalar'] if f['ad'] == 'Uye.db'][0]['satir'] = 5");
        // Removes the Aidat.db entry and its manifest record together, so the archive agrees with
        // itself yet lacks a table.
        QTest::addRow("table missing")
            << QStringLiteral("del files['Aidat.db']\nm['dosyalar'] = [f for f in m['dosyalar'] if f['ad'] != 'Aidat.db']");
        // An entry with no manifest record.
        QTest::addRow("unlisted file") << QStringLiteral("files['fazla.txt'] = b'x'");
        // A name leading outside the target, listed with its correct size and checksum, so only
        // the name itself can get it refused. The test later checks that no kayit2.qpf appears
        // beside the register.
        QTest::addRow("climbing name")
            << QStringLiteral("files['../kayit2.qpf'] = b'x'\nm['dosyalar'].append({'ad': '../kayit2.qpf', 'boyut': 1, "
                              "'sha256': hashlib.sha256(b'x').hexdigest()})");
        // A table damaged inside, its checksum made to match.
        QTest::addRow("table not whole")
            << QStringLiteral("b = bytearray(files['Uye.db'])\nb[4096:8192] = bytes(4096)\nfiles['Uye.db'] = bytes(b)\n"
                              "f = [f for f in m['dosyalar'] if f['ad'] == 'Uye.db'][0]\nf['sha256'] = hashlib.sha256(b).hexdigest()");
    }
    void damagedArchiveIsRefused()
    {
        QFETCH(QString, damage);
        addMembers(m_register, 1, 500);
        const QString archive = RegisterBackup::Make(m_register, m_dest);
        // Truncation halves the file; flipping inverts the 8 bytes that start one third of the way
        // in.
        if (damage == QLatin1String("truncate") || damage == QLatin1String("flip")) {
            QFile f(archive);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const qint64 size = f.size();
            if (damage == QLatin1String("truncate")) {
                QVERIFY(f.resize(size / 2));
            } else {
                for (qint64 at = size / 3; at < size / 3 + 8; ++at) {
                    // getChar moves the position forward, so the seek is repeated before the
                    // inverted byte is written back in place.
                    f.seek(at);
                    char c;
                    f.getChar(&c);
                    f.seek(at);
                    f.putChar(char(~c));
                }
            }
        } else {
            rewriteArchive(archive, damage);
        }
        // The register is changed after the archive is made, so any restore that went through
        // would show up in contents.
        execOn(QDir(m_register).filePath(QStringLiteral("Uye.db")), {{QStringLiteral("DELETE FROM Uye WHERE KayitNo > 10"), {}}});
        const auto before = contents(m_register);
        // Counted so that a pre-restore backup made despite the refusal would show as an extra
        // archive.
        const int archives = int(QDir(m_dest).entryList({QStringLiteral("*.zip")}).size());
        // Only EDatabaseError is caught; any other exception ends the test as an error.
        try {
            RegisterBackup::Restore(archive, m_register, m_dest);
            QFAIL("a damaged archive was restored");
        } catch (const EDatabaseError &e) {
            qInfo("%s", qPrintable(e.message()));
        }
        // The register must be unchanged to the byte, and no archive may have been added.
        QCOMPARE(contents(m_register), before);
        QCOMPARE(QDir(m_dest).entryList({QStringLiteral("*.zip")}).size(), archives);
        QVERIFY(!QFileInfo::exists(QDir(m_dir->path()).filePath(QStringLiteral("kayit2.qpf"))));
    }

    // A restore killed at each of its steps (in the check, in the backup of
    // the current register, before the commit, after each file moved): the
    // next start finds either the old register or the restored one, whole.
    void restoreKilledAtEveryStepLeavesOneWholeRegister()
    {
        addMembers(m_register, 1, 400);
        const QString archive = RegisterBackup::Make(m_register, m_dest);
        // After the archive, the register differs on two tables: 150 members and one dues row,
        // against 400 members and no dues in the archive. Each outcome is therefore recognisable
        // by the pair of counts.
        execOn(QDir(m_register).filePath(QStringLiteral("Uye.db")), {{QStringLiteral("DELETE FROM Uye WHERE KayitNo > 150"), {}}});
        execOn(QDir(m_register).filePath(QStringLiteral("Aidat.db")),
               {{QStringLiteral("INSERT INTO Aidat (KayitNo, Yil) VALUES (1, '2026')"), {}}});
        const auto old = contents(m_register);
        int oldSeen = 0, newSeen = 0;
        // A copy of the old files, used to put the register back before every attempt.
        const QString saved = QDir(m_dir->path()).filePath(QStringLiteral("saved"));
        QVERIFY(QDir().mkpath(saved));
        for (const QString &f : old.keys())
            QVERIFY(QFile::copy(QDir(m_register).filePath(f), QDir(saved).filePath(f)));
        // Attempt n kills the restore at its n-th callback. The loop ends once a restore finishes
        // without reaching n callbacks.
        for (int step = 1;; ++step) {
            // The old register back in place.
            QDir(m_register).removeRecursively();
            QVERIFY(QDir().mkpath(m_register));
            for (const QString &f : old.keys())
                QVERIFY(QFile::copy(QDir(saved).filePath(f), QDir(m_register).filePath(f)));
            int seen = 0;
            // The restore runs in a forked child so that SIGKILL ends it mid-work the way a crash
            // would, with no unwinding or cleanup.
            const pid_t child = fork();
            if (child == 0) {
                // Progress reports and the string-only callback count into one shared sequence.
                const auto count = [&] {
                    if (++seen == step)
                        ::raise(SIGKILL);
                };
                // _exit skips the exit handlers and destructors the child inherited from the test
                // process. Status 3 marks a thrown error, which the parent then rejects through
                // the exit status check.
                try {
                    RegisterBackup::Restore(archive, m_register, m_dest, [&](int, const QString &) { count(); },
                                            [&](const QString &) { count(); });
                } catch (...) {
                    ::_exit(3);
                }
                ::_exit(0);
            }
            int status = 0;
            QCOMPARE(::waitpid(child, &status, 0), child);
            // Run after every attempt, including one that finished, just as at the program's next
            // start.
            RegisterBackup::RecoverRestore(m_register); // as the next start does
            // Every table file must pass SQLite's integrity check, not only the two tables that
            // are counted.
            for (const QString &file : MemberStore::TableFiles())
                QCOMPARE(integrity(QDir(m_register).filePath(file)), QStringLiteral("ok"));
            const qint64 count = members(m_register);
            const qint64 dues = scalar(QDir(m_register).filePath(QStringLiteral("Aidat.db")), QStringLiteral("SELECT COUNT(*) FROM Aidat"));
            // Only the two whole states are allowed; any mix, such as restored members beside the
            // old dues row, fails with the step named.
            QVERIFY2((count == 150 && dues == 1) || (count == 400 && dues == 0),
                     qPrintable(QStringLiteral("step %1: %2 members, %3 dues").arg(step).arg(count).arg(dues)));
            (count == 150 ? oldSeen : newSeen)++;
            QCOMPARE(QDir(m_register).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
            // A normal exit means the step count passed the last callback; that restore must have
            // succeeded and left 400 members.
            if (WIFEXITED(status)) {
                QCOMPARE(WEXITSTATUS(status), 0);
                QCOMPARE(count, 400);
                break;
            }
            // Stops a restore that never runs out of callbacks from looping forever.
            QVERIFY(step < 500);
        }
        // More than three kills on each side of the switch, so steps both before and after the
        // commit were exercised.
        QVERIFY(oldSeen > 3);
        QVERIFY(newSeen > 3);
    }

    // The commands without windows: exit status 0 or 1, one line each.
    void commandsWithoutWindows()
    {
        // 50 members, the count the restore's output line must report.
        addMembers(m_register, 1, 50);
        const QString home = QDir(m_dir->path()).filePath(QStringLiteral("ev"));
        Command c = run({QStringLiteral("--backup"), m_register, m_dest}, home);
        QCOMPARE(c.status, 0);
        // Success prints exactly one line on stdout.
        QVERIFY2(c.out.startsWith(QStringLiteral("Yedek alındı: ")) && c.out.count(QLatin1Char('\n')) == 1, qPrintable(c.out));
        // "Yedek alındı: " is 14 characters long, so the rest of the line is the archive path.
        const QString archive = c.out.mid(14).trimmed();
        QVERIFY(QFileInfo::exists(archive));

        // Without a destination: "Yedekler" in the register.
        c = run({QStringLiteral("--backup"), m_register}, home);
        QCOMPARE(c.status, 0);
        // The output path must lie inside the register's Yedekler folder.
        QVERIFY(c.out.contains(QDir(m_register).filePath(QStringLiteral("Yedekler"))));

        // Emptying Uye makes the restore's effect visible: 0 members before it, 50 after.
        execOn(QDir(m_register).filePath(QStringLiteral("Uye.db")), {{QStringLiteral("DELETE FROM Uye"), {}}});
        c = run({QStringLiteral("--restore"), archive, m_register}, home);
        QCOMPARE(c.status, 0);
        QVERIFY2(c.out.startsWith(QStringLiteral("Geri yüklendi: ")) && c.out.contains(QStringLiteral("50 üye")), qPrintable(c.out));
        QCOMPARE(members(m_register), 50);

        // Each failure case pairs the arguments with the start of the single stderr line expected:
        // a missing argument, a register folder that does not exist, a destination under /proc
        // that cannot be written, and a table file given as an archive.
        const struct {
            QStringList arguments;
            const char *start;
        } failures[] = {
            {{QStringLiteral("--backup")}, "Kullanım: zelvan --backup"},
            {{QStringLiteral("--restore"), archive}, "Kullanım: zelvan --restore"},
            {{QStringLiteral("--backup"), QDir(m_dir->path()).filePath(QStringLiteral("yok"))}, "Yedek alınamadı: "},
            {{QStringLiteral("--backup"), m_register, QStringLiteral("/proc/yedek")}, "Yedek alınamadı: "},
            {{QStringLiteral("--restore"), QDir(m_register).filePath(QStringLiteral("Uye.db")), m_register}, "Geri yükleme yapılmadı: "},
        };
        // None of the failing commands may change the register.
        const auto before = contents(m_register);
        for (const auto &f : failures) {
            c = run(f.arguments, home);
            QCOMPARE(c.status, 1);
            QVERIFY2(c.err.startsWith(QString::fromUtf8(f.start)) && c.err.count(QLatin1Char('\n')) == 1, qPrintable(c.err));
            QVERIFY(c.out.isEmpty());
        }
        QCOMPARE(contents(m_register), before);
    }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "test_backup.moc"
