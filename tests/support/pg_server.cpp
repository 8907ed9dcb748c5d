/*
 * Runs a throwaway PostgreSQL 15 cluster for tests. Start() makes a private temporary folder, runs
 * initdb into its data subfolder, and rewrites the authentication and server settings. It then
 * starts the server with only a Unix socket in that folder and creates the password group role.
 * Exec() opens a fresh superuser connection for each statement, and CreateDatabase and CreateRole
 * build their SQL on top of it. As root, every server tool runs through runuser as the postgres
 * user; a detached shell watchdog removes the server and folder if this process dies, and Stop(),
 * also called by the destructor, does the same teardown directly.
 */
#include "pg_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// All server tools are looked up in this one folder, and SkipReason reports a skip when initdb,
// pg_ctl or postgres is not executable there.
const QString kBin = QStringLiteral("/usr/lib/postgresql/15/bin");
// initdb refuses root; as root the cluster belongs to the user Debian's package makes.
const char *const kServerUser = "postgres";
const QString kRunuser = QStringLiteral("/usr/sbin/runuser");

// Uses the effective user id, the one that decides who owns what this process creates.
bool isRoot() { return geteuid() == 0; }

QString binary(const char *name) { return kBin + QLatin1Char('/') + QLatin1String(name); }

// Double-quotes an SQL identifier and doubles any inner quotes, so my"db becomes "my""db" and is
// taken literally.
QString quoted(const QString &identifier)
{
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Single-quotes an SQL string and doubles any inner quotes, so it's becomes 'it''s'.
QString literal(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// A Unix socket's path holds at most 107 bytes; the folder's name has to
// leave room for ".s.PGSQL.5432" and stay reachable by the server's user.
QString baseFolder()
{
    const QString temp = QDir::tempPath();
    // At 60 characters the socket path is 60 + 17 for "/zelvan-pg-XXXXXX" + 14 for
    // "/.s.PGSQL.5432" = 91, which leaves room under the byte limit.
    if (isRoot() || temp.size() > 60)
        return QStringLiteral("/tmp");
    return temp;
}

// A value of a libpq connection string.
QString connValue(const QString &text)
{
    // Backslashes are escaped before quotes so the backslash added for a quote is not doubled
    // again: a'b becomes 'a\'b' and a\b becomes 'a\\b'.
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"))
           + QLatin1Char('\'');
}

} // namespace

// durable turns fsync and full_page_writes on in postgresql.conf; otherwise both are off.
TestPgServer::TestPgServer(bool durable) : m_durable(durable) {}

// Stop undoes whatever Start reached, so a half-finished start leaves no server or folder behind.
TestPgServer::~TestPgServer() { Stop(); }

// Checks the tools, then the driver, then root's needs, and returns the first problem or an empty
// string; Start relies on this root check before its own getpwnam.
QString TestPgServer::SkipReason()
{
    for (const char *tool : {"initdb", "pg_ctl", "postgres"})
        if (!QFileInfo(binary(tool)).isExecutable())
            return QStringLiteral("PostgreSQL 15 is not installed (%1 missing; `make deps` installs it)").arg(binary(tool));
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        return QStringLiteral("Qt's QPSQL driver is not installed (`make deps` installs libqt6sql6-psql)");
    if (isRoot() && (!getpwnam(kServerUser) || !QFileInfo(kRunuser).isExecutable()))
        return QStringLiteral("running as root needs the '%1' user and runuser").arg(QLatin1String(kServerUser));
    return QString();
}

// Uses the default constructor arguments; on failure why gets Error(), and on success it is
// cleared.
std::unique_ptr<TestPgServer> TestPgServer::Started(QString &why)
{
    auto server = std::make_unique<TestPgServer>();
    if (!server->Start()) {
        why = server->Error();
        return nullptr;
    }
    why.clear();
    return server;
}

// As root the list becomes runuser -u postgres -- program args, so each tool runs as the owner of
// the cluster.
QStringList TestPgServer::asServerUser(const QString &program, const QStringList &args) const
{
    if (!isRoot())
        return QStringList{program} + args;
    return QStringList{kRunuser, QStringLiteral("-u"), QLatin1String(kServerUser), QStringLiteral("--"), program} + args;
}

// Success needs a normal exit with code 0 within two minutes; a program that cannot start also
// fails, because waitForFinished then returns false.
bool TestPgServer::run(const QString &program, const QStringList &args)
{
    const QStringList command = asServerUser(program, args);
    QProcess p;
    p.setWorkingDirectory(m_folder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(command.first(), command.mid(1));
    const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok) {
        // The error holds the command, its merged output and the last 2000 bytes of server.log,
        // where pg_ctl sends the server's output.
        m_error = QStringLiteral("%1 failed: %2").arg(command.join(QLatin1Char(' ')),
                                                      QString::fromLocal8Bit(p.readAll()).trimmed());
        QFile log(m_folder + QStringLiteral("/server.log"));
        if (log.open(QIODevice::ReadOnly))
            m_error += QStringLiteral("\nserver log:\n") + QString::fromLocal8Bit(log.readAll().right(2000));
    }
    return ok;
}

bool TestPgServer::Start()
{
    m_error = SkipReason();
    if (!m_error.isEmpty())
        return false;
    // mkdtemp replaces the X's in place and creates the folder with mode 0700, so it needs this
    // writable byte copy.
    QByteArray folder = (baseFolder() + QStringLiteral("/zelvan-pg-XXXXXX")).toLocal8Bit();
    if (!mkdtemp(folder.data())) {
        m_error = QStringLiteral("cannot make a folder in %1").arg(baseFolder());
        return false;
    }
    m_folder = QString::fromLocal8Bit(folder);
    // A folder made by root with mode 0700 is closed to the server user until it is handed over
    // here.
    if (isRoot()) {
        const passwd *user = getpwnam(kServerUser);
        if (chown(folder.constData(), user->pw_uid, user->pw_gid) != 0) {
            m_error = QStringLiteral("cannot give %1 to the %2 user").arg(m_folder, QLatin1String(kServerUser));
            Stop();
            return false;
        }
    }
    // From here on a crash of this process must not leave the server behind.
    startWatchdog();

    const QString data = m_folder + QStringLiteral("/data");
    if (!run(binary("initdb"), {QStringLiteral("-D"), data, QStringLiteral("-U"), QLatin1String(kSuperuser),
                                QStringLiteral("-A"), QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                                QStringLiteral("--no-locale"), QStringLiteral("--no-sync")})) {
        Stop();
        return false;
    }
    // Files written as root into the cluster keep the server user's ownership
    // because they already exist and are only rewritten.
    QFile hba(data + QStringLiteral("/pg_hba.conf"));
    QFile conf(data + QStringLiteral("/postgresql.conf"));
    // Each step runs only if the one before it succeeded. In pg_hba.conf the first matching line
    // wins, so members of the password group must give a SCRAM password and every other role
    // connects without one. Settings appended to postgresql.conf override earlier ones, and the
    // empty listen_addresses leaves only the socket in the folder.
    const bool written =
        hba.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && hba.write(QStringLiteral("local all +%1 scram-sha-256\nlocal all all trust\n").arg(QLatin1String(kPasswordGroup)).toUtf8()) > 0
        && conf.open(QIODevice::Append)
        && conf.write(QStringLiteral("\nlisten_addresses = ''\nunix_socket_directories = '%1'\nfsync = %2\n"
                                     "full_page_writes = %2\nmax_connections = 50\nshared_buffers = 64MB\n")
                          .arg(m_folder, QLatin1String(m_durable ? "on" : "off"))
                          .toUtf8()) > 0;
    hba.close();
    conf.close();
    if (!written) {
        m_error = QStringLiteral("cannot write the configuration of %1").arg(data);
        Stop();
        return false;
    }
    // -w waits up to 60 seconds until the server accepts connections, so Exec can connect straight
    // after.
    if (!run(binary("pg_ctl"), {QStringLiteral("-D"), data, QStringLiteral("-l"), m_folder + QStringLiteral("/server.log"),
                                QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("start")})) {
        Stop();
        return false;
    }
    // Set before Exec, which refuses to run otherwise, and so that Stop after a failed CREATE ROLE
    // also stops the server.
    m_running = true;
    // CreateRole adds roles that have passwords to this group, which the +group line in
    // pg_hba.conf matches.
    if (!Exec(QStringLiteral("postgres"), QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(quoted(QLatin1String(kPasswordGroup))))) {
        Stop();
        return false;
    }
    return true;
}

void TestPgServer::startWatchdog()
{
    // Waits for this process to end, however it ends, then stops the server
    // and removes the folder; Stop() ends it first when all goes well.
    const QString stop = (isRoot() ? kRunuser + QStringLiteral(" -u %1 -- ").arg(QLatin1String(kServerUser)) : QString())
                         + binary("pg_ctl") + QStringLiteral(" -D \"$2/data\" -m immediate stop");
    // $1 is this process's pid and $2 the folder; kill -0 only tests that the pid still exists,
    // once a second.
    const QString script = QStringLiteral("while kill -0 \"$1\" 2>/dev/null; do sleep 1; done; "
                                          "%1 >/dev/null 2>&1; rm -rf \"$2\"")
                               .arg(stop);
    // "sh" fills $0 so the pid and folder become $1 and $2, and m_watchdog receives the shell's
    // pid for Stop.
    QProcess::startDetached(QStringLiteral("/bin/sh"),
                            {QStringLiteral("-c"), script, QStringLiteral("sh"),
                             QString::number(QCoreApplication::applicationPid()), m_folder},
                            QString(), &m_watchdog);
}

void TestPgServer::Stop()
{
    // Immediate mode skips the shutdown checkpoint; the data is deleted right after anyway.
    if (m_running)
        run(binary("pg_ctl"), {QStringLiteral("-D"), m_folder + QStringLiteral("/data"), QStringLiteral("-m"),
                               QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
    m_running = false;
    // Ending the watchdog first keeps it from running pg_ctl and rm on this path again once this
    // process exits.
    if (m_watchdog > 0)
        kill(pid_t(m_watchdog), SIGTERM);
    m_watchdog = 0;
    if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
    m_folder.clear();
}

QString TestPgServer::Uri(const QString &db, const QString &role) const
{
    const QString user = role.isEmpty() ? QLatin1String(kSuperuser) : role;
    return QStringLiteral("postgresql://%1@/%2?host=%3")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(user)), QString::fromLatin1(QUrl::toPercentEncoding(db)),
             QString::fromLatin1(QUrl::toPercentEncoding(m_folder, "/")));
}

bool TestPgServer::Exec(const QString &db, const QString &sql)
{
    if (!m_running) {
        m_error = QStringLiteral("the server is not running");
        return false;
    }
    // One connection a call: tests make many databases, and connections held
    // to each would use up the server's.
    const QString name = QStringLiteral("TestPgServer:") + m_folder;
    bool ok = false;
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        c.setConnectOptions(QStringLiteral("host=%1 dbname=%2 user=%3")
                                .arg(connValue(m_folder), connValue(db), connValue(QLatin1String(kSuperuser))));
        if (!c.open()) {
            m_error = QStringLiteral("cannot connect to %1: %2").arg(db, c.lastError().text());
        } else {
            QSqlQuery q(c);
            ok = q.exec(sql);
            if (!ok)
                m_error = QStringLiteral("%1: %2").arg(sql, q.lastError().text());
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool TestPgServer::CreateDatabase(const QString &name)
{
    // The name is quoted, so its case and any special characters are kept.
    return Exec(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1").arg(quoted(name)));
}

bool TestPgServer::CreateRole(const QString &name, bool readOnly, const QString &password)
{
    // Every role can read all data, only writable roles get pg_write_all_data, and a role with a
    // password also joins the password group; a writable role r with a password gets CREATE ROLE
    // "r" LOGIN IN ROLE pg_read_all_data, pg_write_all_data, then the quoted group, then PASSWORD
    // and the quoted password.
    QStringList groups{QStringLiteral("pg_read_all_data")};
    if (!readOnly)
        groups << QStringLiteral("pg_write_all_data");
    if (!password.isEmpty())
        groups << quoted(QLatin1String(kPasswordGroup));
    QString sql = QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE %2").arg(quoted(name), groups.join(QStringLiteral(", ")));
    if (!password.isEmpty())
        sql += QStringLiteral(" PASSWORD ") + literal(password);
    return Exec(QStringLiteral("postgres"), sql);
}
