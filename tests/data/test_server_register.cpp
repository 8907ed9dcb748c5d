// The register on a PostgreSQL server: the private server the tests run on,
// addresses, logging in and why a login fails (in Turkish, never showing the
// password), the tables a new register gets, the row versions, authors,
// deletions and change notices its triggers keep, templates, and what a role
// that may only read can do.

#include "error_of.h"
#include "member_store.h"
#include "pg_server.h"
#include "register_location.h"
#include "server_connection.h"
#include "server_schema.h"

#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <libpq-fe.h>

namespace {

const QString kPassword = QStringLiteral("gizli şifre'\\1");

// The first value of a query's first row, or the server's error.
QVariant scalar(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        return QStringLiteral("HATA: ") + q.lastError().text();
    return q.next() ? q.value(0) : QVariant();
}

} // namespace

class TestServerRegister : public QObject {
    Q_OBJECT

    TestPgServer m_server;
    QString m_db; // a new database for each test
    int m_databases = 0;
    QStringList m_connections;

    QString uri(const QString &role = QString(), const QString &params = QString()) const
    {
        return m_server.Uri(m_db, role) + params;
    }

    // A connection through the program's own path, closed after the test.
    QSqlDatabase open(const QString &role = QString(), const QString &params = QString())
    {
        const QString name = QStringLiteral("test%1").arg(m_connections.size());
        m_connections << name;
        return ServerConnection::Open(uri(role, params), name);
    }

    QSqlDatabase created()
    {
        QSqlDatabase db = open();
        ServerSchema::Create(db);
        return db;
    }

private slots:
    void initTestCase()
    {
        if (!TestPgServer::SkipReason().isEmpty())
            QSKIP(qPrintable(TestPgServer::SkipReason()));
        QVERIFY2(m_server.Start(), qPrintable(m_server.Error()));
        QVERIFY2(m_server.CreateRole(QStringLiteral("yazar"), false), qPrintable(m_server.Error()));
        QVERIFY2(m_server.CreateRole(QStringLiteral("okur"), true), qPrintable(m_server.Error()));
        QVERIFY2(m_server.CreateRole(QStringLiteral("parolali"), false, kPassword), qPrintable(m_server.Error()));
    }

    void init()
    {
        m_db = QStringLiteral("kayit%1").arg(++m_databases);
        QVERIFY2(m_server.CreateDatabase(m_db), qPrintable(m_server.Error()));
        ServerConnection::SetPasswordPrompt(nullptr);
    }

    void cleanup()
    {
        for (const QString &name : std::as_const(m_connections))
            ServerConnection::Close(name);
        m_connections.clear();
        ServerConnection::SetPasswordPrompt(nullptr);
    }

    // Socket only, in its own folder; a second server beside it is another
    // cluster; stopping removes everything.
    void harnessRunsPrivately()
    {
        QSqlDatabase db = open();
        QCOMPARE(scalar(db, QStringLiteral("SHOW listen_addresses")).toString(), QString());
        QCOMPARE(scalar(db, QStringLiteral("SHOW unix_socket_directories")).toString(), m_server.Folder());
        QVERIFY(QFileInfo::exists(m_server.Folder() + QStringLiteral("/.s.PGSQL.5432")));

        TestPgServer other;
        QVERIFY2(other.Start(), qPrintable(other.Error()));
        QVERIFY(other.Folder() != m_server.Folder());
        QVERIFY2(other.CreateDatabase(QStringLiteral("yalniz")), qPrintable(other.Error()));
        QVERIFY(ServerConnection::Open(other.Uri(QStringLiteral("yalniz")), QStringLiteral("diger")).isOpen());
        ServerConnection::Close(QStringLiteral("diger"));
        QVERIFY(errorOf([&] { ServerConnection::Open(m_server.Uri(QStringLiteral("yalniz")), QStringLiteral("diger")); })
                    .contains(QStringLiteral("\"yalniz\" adlı veritabanı yok")));

        const QString folder = other.Folder();
        const QString address = other.Uri(QStringLiteral("yalniz"));
        other.Stop();
        QVERIFY(!QFileInfo::exists(folder));
        QVERIFY(errorOf([&] { ServerConnection::Open(address, QStringLiteral("diger")); }).contains(QStringLiteral("ulaşılamadı")));
        // The first server is untouched.
        QCOMPARE(scalar(db, QStringLiteral("SELECT 1")).toInt(), 1);
    }

    // A program that dies with its server running leaves neither the server
    // nor its folder behind.
    void harnessCleansUpAfterCrash()
    {
        QProcess helper;
        helper.start(QStringLiteral(PG_SERVER_CRASH), QStringList());
        QVERIFY(helper.waitForReadyRead(120000));
        const QString folder = QString::fromLocal8Bit(helper.readLine()).trimmed();
        QVERIFY2(QFileInfo::exists(folder), qPrintable(folder));
        QFile pidFile(folder + QStringLiteral("/data/postmaster.pid"));
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const pid_t pid = QString::fromLatin1(pidFile.readLine()).trimmed().toInt();
        QVERIFY(pid > 0);
        QCOMPARE(kill(pid, 0), 0);
        helper.write("\n");
        QVERIFY(helper.waitForFinished(30000));
        QCOMPARE(helper.exitStatus(), QProcess::CrashExit);
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(folder), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(kill(pid, 0) != 0, 30000);
    }

    void displayHidesPassword_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("shown");
        QTest::newRow("folder") << "/home/dernek/Zelvan" << false << "/home/dernek/Zelvan";
        QTest::newRow("folder named like a scheme") << "postgresql" << false << "postgresql";
        QTest::newRow("user, host, port") << "postgresql://ali@sunucu:5433/dernek" << true
                                          << "postgresql://ali@sunucu:5433/dernek";
        QTest::newRow("password in user information")
            << "postgresql://ali:gizli@sunucu:5433/dernek?sslmode=require" << true
            << "postgresql://ali@sunucu:5433/dernek?sslmode=require";
        QTest::newRow("short scheme, upper case") << "POSTGRES://ali:gizli@sunucu/dernek" << true
                                                  << "POSTGRES://ali@sunucu/dernek";
        QTest::newRow("IPv6 host") << "postgresql://ali:gizli@[::1]:5432/dernek" << true
                                   << "postgresql://ali@[::1]:5432/dernek";
        QTest::newRow("socket folder and password parameters")
            << "postgresql://ali@/dernek?host=/run/postgresql&password=gizli&sslmode=disable" << true
            << "postgresql://ali@/dernek?host=/run/postgresql&sslmode=disable";
        QTest::newRow("percent-encoded password keyword") << "postgresql:///dernek?pass%77ord=gizli" << true
                                                          << "postgresql:///dernek";
        QTest::newRow("no database, only the password parameter") << "postgresql://sunucu?password=gizli" << true
                                                                   << "postgresql://sunucu";
        QTest::newRow("colon in the database name is not a password") << "postgresql://sunucu/a:b" << true
                                                                      << "postgresql://sunucu/a:b";
    }

    void displayHidesPassword()
    {
        QFETCH(QString, where);
        QFETCH(bool, server);
        QFETCH(QString, shown);
        QCOMPARE(RegisterLocation::IsServer(where), server);
        QCOMPARE(RegisterLocation::Display(where), shown);
        RegisterLocation::SetCurrent(where);
        QCOMPARE(RegisterLocation::Current(), where);
        RegisterLocation::SetCurrent(QString());
    }

    // What the address says reaches the server: role, database, socket
    // folder, the program's name, libpq parameters.
    void connectsAsAddressSays_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("application");
        const QString program = QStringLiteral("Zelvan (%1)").arg(QSysInfo::machineHostName());
        QTest::newRow("superuser") << "" << "" << program;
        QTest::newRow("writer, TLS off") << "yazar" << "&sslmode=disable" << program;
        QTest::newRow("reader, TLS if offered") << "okur" << "&sslmode=prefer&connect_timeout=5" << program;
        QTest::newRow("program name given") << "yazar" << "&application_name=Zelvan%20(masa%202)" << "Zelvan (masa 2)";
    }

    void connectsAsAddressSays()
    {
        QFETCH(QString, role);
        QFETCH(QString, params);
        QFETCH(QString, application);
        {
            QSqlDatabase db = open(role, params);
            QCOMPARE(scalar(db, QStringLiteral("SELECT current_user")).toString(),
                     role.isEmpty() ? QLatin1String(TestPgServer::kSuperuser) : role);
            QCOMPARE(scalar(db, QStringLiteral("SELECT current_database()")).toString(), m_db);
            QCOMPARE(scalar(db, QStringLiteral("SELECT current_setting('application_name')")).toString(), application);
            QCOMPARE(scalar(db, QStringLiteral("SELECT 'ğüşıöçİ'")).toString(), QStringLiteral("ğüşıöçİ"));

            // Asked again by name, the open connection is handed back, not a new one.
            const int backend = scalar(db, QStringLiteral("SELECT pg_backend_pid()")).toInt();
            QSqlDatabase again = ServerConnection::Open(uri(role, params), m_connections.last());
            QCOMPARE(scalar(again, QStringLiteral("SELECT pg_backend_pid()")).toInt(), backend);
            PGconn *handle = ServerConnection::Handle(again);
            QVERIFY(handle);
            QCOMPARE(PQstatus(handle), CONNECTION_OK);
            QCOMPARE(PQbackendPID(handle), backend);
            QCOMPARE(QString::fromUtf8(PQdb(handle)), m_db);
        }
        ServerConnection::Close(m_connections.last());
        QVERIFY(!QSqlDatabase::contains(m_connections.last()));
        QVERIFY(!ServerConnection::Handle(QSqlDatabase()));
    }

    // Each failure says what went wrong in Turkish, shows no password and
    // leaves no connection behind.
    void refusalsSayWhy_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected");
        const QString host = QStringLiteral("?host=") + m_server.Folder();
        QTest::newRow("no server at the socket folder") << "postgresql://zelvan@/x?host=/nonexistent/zelvan-pg" << "sunucusuna ulaşılamadı";
        QTest::newRow("no server at the port") << "postgresql://zelvan@/x" + host + "&port=5999" << "sunucusuna ulaşılamadı";
        QTest::newRow("unknown database") << "postgresql://zelvan@/yok_boyle" + host << "Sunucuda \"yok_boyle\" adlı veritabanı yok";
        QTest::newRow("unknown role") << "postgresql://kimse@/postgres" + host << "kullanıcı tanınmıyor";
        // libpq never asks for TLS over a Unix socket, so here it is a port with nothing behind it.
        QTest::newRow("TLS required, nothing there") << "postgresql://zelvan@127.0.0.1:1/postgres?sslmode=require"
                                                     << "sunucusuna ulaşılamadı";
        QTest::newRow("unknown parameter") << "postgresql://zelvan@/postgres" + host + "&renk=mavi" << "adresi anlaşılamadı";
        QTest::newRow("bad percent-encoding beside a password") << "postgresql://ali:gi%zzli@/postgres" + host
                                                                << "adresi anlaşılamadı: postgresql://ali@/postgres";
        QTest::newRow("password needed, nobody to ask") << "postgresql://parolali@/postgres" + host << "parola istiyor";
        QTest::newRow("wrong password in the address") << "postgresql://parolali:gizli@/postgres" + host
                                                       << "kullanıcı adı ya da parola yanlış";
    }

    void refusalsSayWhy()
    {
        QFETCH(QString, address);
        QFETCH(QString, expected);
        const QString message = errorOf([&] { ServerConnection::Open(address, QStringLiteral("reddedilen")); });
        ServerConnection::Close(QStringLiteral("reddedilen"));
        QVERIFY2(message.contains(expected), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("gizli")) && !message.contains(QStringLiteral("gi%zzli")), qPrintable(message));
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("reddedilen")));
    }

    // The password is asked only when the server wants it, once for the
    // process; a wrong one is asked again, a cancel refuses the login.
    void passwordIsAskedOnce()
    {
        QStringList asked;
        QList<std::optional<QString>> answers;
        ServerConnection::SetPasswordPrompt([&](const QString &display, const QString &reason) {
            asked << display + QStringLiteral(" | ") + reason;
            return answers.isEmpty() ? std::optional<QString>() : answers.takeFirst();
        });

        // Nobody asked for a role the server trusts.
        open(QStringLiteral("yazar"));
        QVERIFY(asked.isEmpty());

        answers = {kPassword};
        QSqlDatabase db = open(QStringLiteral("parolali"));
        QCOMPARE(scalar(db, QStringLiteral("SELECT current_user")).toString(), QStringLiteral("parolali"));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0], uri(QStringLiteral("parolali")) + QStringLiteral(" | Sunucu bu kullanıcı için parola istiyor."));
        // Known now for this address: another connection does not ask.
        open(QStringLiteral("parolali"));
        QCOMPARE(asked.size(), 1);

        // A wrong answer is asked again, saying so.
        asked.clear();
        answers = {QStringLiteral("yanlış"), kPassword};
        open(QStringLiteral("parolali"), QStringLiteral("&sslmode=disable"));
        QCOMPARE(asked.size(), 2);
        QVERIFY(asked[1].endsWith(QStringLiteral("Parola yanlış; yeniden girin.")));

        // Cancelled: refused, no connection.
        asked.clear();
        answers.clear();
        QString message = errorOf([&] { open(QStringLiteral("parolali"), QStringLiteral("&connect_timeout=10")); });
        QVERIFY2(message.startsWith(QStringLiteral("Sunucuya giriş iptal edildi")), qPrintable(message));
        QCOMPARE(asked.size(), 1);
        QVERIFY(!QSqlDatabase::contains(m_connections.last()));

        // Wrong every time: refused after three tries.
        asked.clear();
        answers = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
        message = errorOf([&] { open(QStringLiteral("parolali"), QStringLiteral("&connect_timeout=11")); });
        QVERIFY2(message.contains(QStringLiteral("parola yanlış")), qPrintable(message));
        QCOMPARE(asked.size(), 3);
    }

    // Writers may change rows, readers only read: the server enforces it and
    // CanWrite says so beforehand.
    void canWriteFollowsTheRole_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("beforeSetUp"); // may it set an empty database up
        QTest::addColumn<bool>("writes");
        QTest::newRow("owner") << "" << true << true;
        QTest::newRow("writer") << "yazar" << false << true;
        QTest::newRow("reader") << "okur" << false << false;
    }

    void canWriteFollowsTheRole()
    {
        QFETCH(QString, role);
        QFETCH(bool, beforeSetUp);
        QFETCH(bool, writes);
        QSqlDatabase db = open(role);
        QCOMPARE(ServerConnection::CanWrite(db), beforeSetUp);
        created();
        QCOMPARE(ServerConnection::CanWrite(db), writes);
        QSqlQuery q(db);
        QCOMPARE(q.exec(QStringLiteral("INSERT INTO \"Uye\" (\"KayitNo\", \"AdiSoyadi\") VALUES (1, 'Ayşe')")), writes);
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM \"Sehir\"")).toInt(), 81);
    }

    void createSetsUpAnEmptyDatabase()
    {
        QSqlDatabase db = open();
        QVERIFY(ServerSchema::IsEmpty(db));
        QCOMPARE(ServerSchema::Version(db), 0);
        ServerSchema::Create(db);
        QVERIFY(!ServerSchema::IsEmpty(db));
        QCOMPARE(ServerSchema::Version(db), MemberStore::kSchemaVersion);
        QCOMPARE(ServerSchema::Version(db), 3);

        QSet<QString> tables;
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = 'public'")));
        while (q.next())
            tables << q.value(0).toString();
        QCOMPARE(tables, (QSet<QString>{"Uye", "Aidat", "Sehir", "Ilce", "Mahal", "Dernek", "Makbuz", "Odeme", "Tahakkuk",
                                        "Silinen", "Kayitdefteri", "Sablon"}));

        // Every field of every table under its exact name, with the server's four columns.
        for (const QString &file : MemberStore::TableFiles()) {
            QStringList expected;
            for (const TColumnDef &c : MemberStore::Columns(file))
                expected << c.name;
            expected << "rowid" << "surum" << "degistiren" << "degisme";
            QStringList columns;
            QVERIFY(q.exec(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE table_name = '%1' "
                                          "ORDER BY ordinal_position").arg(ServerSchema::TableName(file))));
            while (q.next())
                columns << q.value(0).toString();
            QCOMPARE(columns, expected);
        }

        // The provinces, by plate code.
        QVERIFY(q.exec(QStringLiteral("SELECT \"Plaka\", \"Sehir\" FROM \"Sehir\" ORDER BY \"Plaka\"")));
        QList<QPair<QString, QString>> provinces;
        while (q.next())
            provinces.append({q.value(0).toString(), q.value(1).toString()});
        QCOMPARE(provinces.size(), 81);
        QCOMPARE(provinces, MemberStore::Provinces());
        QCOMPARE(provinces[33], (QPair<QString, QString>{"34", "İstanbul"}));
        QCOMPARE(provinces[80], (QPair<QString, QString>{"81", "Düzce"}));

        // Member numbers from the sequence, never the same twice across connections.
        QSqlDatabase other = open(QStringLiteral("yazar"));
        QCOMPARE(scalar(db, QStringLiteral("SELECT nextval('\"UyeKayitNo\"')")).toInt(), 1);
        QCOMPARE(scalar(other, QStringLiteral("SELECT nextval('\"UyeKayitNo\"')")).toInt(), 2);
    }

    void columnTypes_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("type"); // format_type, with NOT NULL when so
        QTest::newRow("key number") << "Uye" << "KayitNo" << "double precision NOT NULL";
        QTest::newRow("text") << "Uye" << "AdiSoyadi" << "character varying(50)";
        QTest::newRow("keyword as name") << "Uye" << "Not" << "character varying(255)";
        QTest::newRow("money") << "Uye" << "Aidat" << "numeric(15,2)";
        QTest::newRow("date") << "Uye" << "Tarih" << "date";
        QTest::newRow("memo") << "Uye" << "EvAdresi" << "text";
        QTest::newRow("picture") << "Uye" << "Resim" << "bytea";
        QTest::newRow("plain number") << "Aidat" << "Oran" << "double precision";
        QTest::newRow("text key") << "Sehir" << "Plaka" << "character varying(2) NOT NULL";
        QTest::newRow("row identity") << "Aidat" << "rowid" << "bigint NOT NULL";
        QTest::newRow("row version") << "Makbuz" << "surum" << "integer NOT NULL";
        QTest::newRow("changed by") << "Odeme" << "degistiren" << "text";
        QTest::newRow("changed at") << "Tahakkuk" << "degisme" << "timestamp with time zone";
        QTest::newRow("template name") << "Sablon" << "ad" << "text NOT NULL";
        QTest::newRow("template bytes") << "Sablon" << "icerik" << "bytea NOT NULL";
        QTest::newRow("deleted row") << "Silinen" << "satir" << "bigint NOT NULL";
    }

    void columnTypes()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, type);
        QSqlDatabase db = created();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT format_type(atttypid, atttypmod) || CASE WHEN attnotnull THEN ' NOT NULL' ELSE '' END "
                                 "FROM pg_attribute WHERE attrelid = quote_ident(?)::regclass AND attname = ?"));
        q.addBindValue(table);
        q.addBindValue(column);
        QVERIFY2(q.exec() && q.next(), qPrintable(q.lastError().text()));
        QCOMPARE(q.value(0).toString(), type);
    }

    // Keys and receipt numbers are unique; quoted names are the only names.
    void constraintsHold_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("second member 1") << R"(INSERT INTO "Uye" ("KayitNo", "Not") VALUES (1, 'iki'))" << false;
        QTest::newRow("member without number") << R"(INSERT INTO "Uye" ("AdiSoyadi") VALUES ('Numarasız'))" << false;
        QTest::newRow("member 2") << R"(INSERT INTO "Uye" ("KayitNo", "Not") VALUES (2, 'not'))" << true;
        QTest::newRow("second plate 34") << R"(INSERT INTO "Sehir" ("Plaka", "Sehir") VALUES ('34', 'Yine'))" << false;
        QTest::newRow("second receipt A/1") << R"(INSERT INTO "Makbuz" ("Seri", "MakbuzNo") VALUES ('A', 1))" << false;
        QTest::newRow("receipt B/1") << R"(INSERT INTO "Makbuz" ("Seri", "MakbuzNo") VALUES ('B', 1))" << true;
        QTest::newRow("unquoted names") << R"(INSERT INTO Uye (KayitNo) VALUES (3))" << false;
        QTest::newRow("two dues rows of a member") << R"(INSERT INTO "Aidat" ("KayitNo", "Yil") VALUES (1, '2025'), (1, '2025'))" << true;
    }

    void constraintsHold()
    {
        QFETCH(QString, sql);
        QFETCH(bool, accepted);
        QSqlDatabase db = created();
        QSqlQuery q(db);
        QVERIFY(q.exec(R"(INSERT INTO "Uye" ("KayitNo", "Not") VALUES (1, 'bir'))"));
        QVERIFY(q.exec(R"(INSERT INTO "Makbuz" ("Seri", "MakbuzNo") VALUES ('A', 1))"));
        QCOMPARE(q.exec(sql), accepted);
    }

    // A database with a register (or part of one) is never set up again; a
    // set-up that fails leaves the database as it was.
    void createRefusesOrLeavesNothing()
    {
        QSqlDatabase db = created();
        QSqlQuery q(db);
        QVERIFY(q.exec(R"(INSERT INTO "Uye" ("KayitNo", "AdiSoyadi") VALUES (7, 'Kalan'))"));
        QString message = errorOf([&] { ServerSchema::Create(db); });
        QVERIFY2(message.contains(QStringLiteral("zaten bir kayıt defteri var")), qPrintable(message));
        QCOMPARE(scalar(db, QStringLiteral("SELECT \"AdiSoyadi\" FROM \"Uye\"")).toString(), QStringLiteral("Kalan"));
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM \"Sehir\"")).toInt(), 81);

        // Only the templates table left over is still a register's.
        QVERIFY(m_server.CreateDatabase(m_db + QStringLiteral("b")));
        QSqlDatabase partial = ServerConnection::Open(m_server.Uri(m_db + QStringLiteral("b")), QStringLiteral("parca"));
        m_connections << QStringLiteral("parca");
        QVERIFY(QSqlQuery(partial).exec(QStringLiteral("CREATE TABLE \"Sablon\" (ad text)")));
        QVERIFY(!ServerSchema::IsEmpty(partial));
        message = errorOf([&] { ServerSchema::Version(partial); });
        QVERIFY2(message.contains(QStringLiteral("sürümü okunamadı")), qPrintable(message));

        // Someone else's tables do not count; a clash half-way rolls back.
        QVERIFY(m_server.CreateDatabase(m_db + QStringLiteral("c")));
        QSqlDatabase other = ServerConnection::Open(m_server.Uri(m_db + QStringLiteral("c")), QStringLiteral("baska"));
        m_connections << QStringLiteral("baska");
        QVERIFY(QSqlQuery(other).exec(QStringLiteral("CREATE TABLE baska (x int)")));
        QVERIFY(QSqlQuery(other).exec(QStringLiteral("CREATE FUNCTION zelvan_bildir() RETURNS int LANGUAGE sql AS 'SELECT 1'")));
        QVERIFY(ServerSchema::IsEmpty(other));
        message = errorOf([&] { ServerSchema::Create(other); });
        QVERIFY2(message.startsWith(QStringLiteral("Kayıt defteri sunucuda kurulamadı")), qPrintable(message));
        QVERIFY(ServerSchema::IsEmpty(other));
        QVERIFY(scalar(other, QStringLiteral("SELECT to_regproc('zelvan_kim')")).isNull());
        QCOMPARE(scalar(other, QStringLiteral("SELECT count(*) FROM baska")).toInt(), 0);
    }

    void newerRegisterIsRefusedUntouched()
    {
        QSqlDatabase db = created();
        ServerSchema::CheckNotNewer(db);
        QSqlQuery q(db);
        QVERIFY(q.exec(R"(INSERT INTO "Uye" ("KayitNo") VALUES (1))"));
        QVERIFY(q.exec(R"(UPDATE "Kayitdefteri" SET deger = '4' WHERE anahtar = 'surum')"));
        const QString message = errorOf([&] { ServerSchema::CheckNotNewer(db); });
        QVERIFY2(message.contains(QStringLiteral("daha yeni bir sürümüyle")) && message.contains(QStringLiteral("sürüm 4"))
                     && message.contains(QStringLiteral("Kayıt defterine dokunulmadı")),
                 qPrintable(message));
        QCOMPARE(ServerSchema::Version(db), 4);
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM \"Uye\"")).toInt(), 1);
        QCOMPARE(scalar(db, QStringLiteral("SELECT surum FROM \"Uye\"")).toInt(), 1);
    }

    // Every table's rows carry their version and last author; deletions are
    // noted with who did them.
    void triggersKeepVersionsAndAuthors_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("insert");
        QTest::newRow("Uye") << "Uye" << R"(INSERT INTO "Uye" ("KayitNo", "Not") VALUES (5, 'n') RETURNING rowid)";
        QTest::newRow("Sehir") << "Sehir" << R"(INSERT INTO "Sehir" ("Plaka") VALUES ('99') RETURNING rowid)";
        for (const char *table : {"Aidat", "Ilce", "Mahal", "Dernek", "Makbuz", "Odeme", "Tahakkuk"})
            QTest::newRow(table) << table << QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES RETURNING rowid").arg(QLatin1String(table));
        QTest::newRow("Sablon") << "Sablon" << R"(INSERT INTO "Sablon" (ad, icerik) VALUES ('a.qpf', 'x') RETURNING rowid)";
    }

    void triggersKeepVersionsAndAuthors()
    {
        QFETCH(QString, table);
        QFETCH(QString, insert);
        created();
        QSqlDatabase writer = open(QStringLiteral("yazar"), QStringLiteral("&application_name=Zelvan%20(masa2)"));
        QSqlDatabase owner = open();
        const QString row = QStringLiteral("FROM \"%1\" WHERE rowid = %2").arg(table);
        const qint64 rowid = scalar(writer, insert).toLongLong();
        QVERIFY(rowid > 0);
        const auto stamp = [&](QSqlDatabase db) {
            return scalar(db, QStringLiteral("SELECT surum || ' ' || degistiren || ' ' || (degisme IS NOT NULL) ") + row.arg(rowid))
                .toString();
        };
        QCOMPARE(stamp(writer), QStringLiteral("1 yazar (Zelvan (masa2)) true"));
        QSqlQuery q(owner);
        // The version is the server's to keep, whatever an UPDATE asks.
        QVERIFY(q.exec(QStringLiteral("UPDATE \"%1\" SET surum = 100, degistiren = 'ben' WHERE rowid = %2").arg(table).arg(rowid)));
        QCOMPARE(stamp(owner), QStringLiteral("2 zelvan (Zelvan (%1)) true").arg(QSysInfo::machineHostName()));
        QVERIFY(QSqlQuery(writer).exec(QStringLiteral("UPDATE \"%1\" SET rowid = rowid WHERE rowid = %2").arg(table).arg(rowid)));
        QCOMPARE(stamp(writer), QStringLiteral("3 yazar (Zelvan (masa2)) true"));

        QVERIFY(QSqlQuery(writer).exec(QStringLiteral("DELETE ") + row.arg(rowid)));
        QVERIFY(q.exec(QStringLiteral("SELECT tablo, satir, silen, zaman IS NOT NULL FROM \"Silinen\"")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), table);
        QCOMPARE(q.value(1).toLongLong(), rowid);
        QCOMPARE(q.value(2).toString(), QStringLiteral("yazar (Zelvan (masa2))"));
        QVERIFY(q.value(3).toBool());
        QVERIFY(!q.next());
    }

    // Another connection hears of every committed change as "<Tablo>:<rowid>".
    void changesAreAnnounced()
    {
        QSqlDatabase writer = created();
        QSqlDatabase listener = open(QStringLiteral("okur"));
        QVERIFY(listener.driver()->subscribeToNotification(QLatin1String(ServerSchema::kNotifyChannel)));
        QStringList heard;
        connect(listener.driver(), &QSqlDriver::notification, this,
                [&](const QString &channel, QSqlDriver::NotificationSource, const QVariant &payload) {
                    heard << channel + QLatin1Char(' ') + payload.toString();
                });

        QSqlQuery q(writer);
        // Nothing is heard of a change taken back.
        QVERIFY(writer.transaction());
        QVERIFY(q.exec(R"(INSERT INTO "Uye" ("KayitNo") VALUES (99))"));
        QVERIFY(writer.rollback());
        const qint64 member = scalar(writer, R"(INSERT INTO "Uye" ("KayitNo") VALUES (1) RETURNING rowid)").toLongLong();
        QVERIFY(q.exec(R"(UPDATE "Uye" SET "AdiSoyadi" = 'Ayşe')"));
        const qint64 city = scalar(writer, R"(SELECT rowid FROM "Sehir" WHERE "Plaka" = '06')").toLongLong();
        QVERIFY(q.exec(R"(DELETE FROM "Sehir" WHERE "Plaka" = '06')"));
        QVERIFY(q.exec(R"(DELETE FROM "Uye")"));
        const QStringList expected{QStringLiteral("zelvan_degisiklik Uye:%1").arg(member),
                                   QStringLiteral("zelvan_degisiklik Uye:%1").arg(member),
                                   QStringLiteral("zelvan_degisiklik Sehir:%1").arg(city),
                                   QStringLiteral("zelvan_degisiklik Uye:%1").arg(member)};
        QTRY_COMPARE_WITH_TIMEOUT(heard.size(), expected.size(), 10000);
        QCOMPARE(heard, expected);
        listener.driver()->disconnect(this);
    }

    void templatesRoundTrip()
    {
        QSqlDatabase db = created();
        QByteArray bytes;
        for (int i = 0; i < 3 * 256; ++i)
            bytes.append(char(i % 256));
        bytes.append("'\\\"; DROP TABLE \"Uye\"; --");
        QVERIFY(ServerSchema::TemplateNames(db).isEmpty());
        QVERIFY(ServerSchema::LoadTemplate(db, QStringLiteral("UyeList.qpf")).isEmpty());
        ServerSchema::StoreTemplate(db, QStringLiteral("UyeList.qpf"), bytes);
        ServerSchema::StoreTemplate(db, QStringLiteral("UyeForm.qpf"), QByteArray("form"));
        QCOMPARE(ServerSchema::LoadTemplate(db, QStringLiteral("UyeList.qpf")), bytes);
        // Saved again: replaced, one row, a new version.
        ServerSchema::StoreTemplate(db, QStringLiteral("UyeForm.qpf"), QByteArray("form 2"));
        QCOMPARE(ServerSchema::LoadTemplate(db, QStringLiteral("UyeForm.qpf")), QByteArray("form 2"));
        QCOMPARE(ServerSchema::TemplateNames(db), (QStringList{"UyeForm.qpf", "UyeList.qpf"}));
        QCOMPARE(scalar(db, QStringLiteral("SELECT surum FROM \"Sablon\" WHERE ad = 'UyeForm.qpf'")).toInt(), 2);
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM \"Uye\"")).toInt(), 0);

        // Seen from another computer; a reader may load but not save.
        QSqlDatabase reader = open(QStringLiteral("okur"));
        QCOMPARE(ServerSchema::LoadTemplate(reader, QStringLiteral("UyeList.qpf")), bytes);
        const QString message = errorOf([&] { ServerSchema::StoreTemplate(reader, QStringLiteral("UyeList.qpf"), "x"); });
        QVERIFY2(message.startsWith(QStringLiteral("'UyeList.qpf' şablonu sunucuya kaydedilemedi")), qPrintable(message));
        QCOMPARE(ServerSchema::LoadTemplate(db, QStringLiteral("UyeList.qpf")), bytes);
    }
};

QTEST_GUILESS_MAIN(TestServerRegister)
#include "test_server_register.moc"
