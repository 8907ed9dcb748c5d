#pragma once
// A private PostgreSQL server for one test or benchmark program: a cluster
// made by initdb in a temporary folder, reached only through a Unix socket in
// that folder (no TCP), stopped and removed when the object goes. Several may
// run at once, in one program or in many.

#include <QString>
#include <QStringList>

#include <memory>

class TestPgServer {
public:
    // The superuser the cluster is made with; Uri() logs in as it by default.
    static constexpr const char *kSuperuser = "zelvan";
    // Roles made with a password must give it: they are members of this group,
    // which the cluster's pg_hba.conf asks a password of. Everyone else is trusted.
    static constexpr const char *kPasswordGroup = "zelvan_parolali";

    // `durable`: keep fsync on, for benchmarks whose figures include commits.
    explicit TestPgServer(bool durable = false);
    ~TestPgServer();
    TestPgServer(const TestPgServer &) = delete;
    TestPgServer &operator=(const TestPgServer &) = delete;

    // Why no server can be started here (its programs are missing); empty when one can.
    static QString SkipReason();
    // A started server for a test program's server cases; null, with `why`
    // saying why, when none starts here.
    static std::unique_ptr<TestPgServer> Started(QString &why);

    // Makes the cluster and starts it; false with Error() saying why.
    bool Start();
    // Stops the server and removes its folder (the destructor does it too).
    void Stop();
    bool Running() const { return m_running; }
    QString Error() const { return m_error; }

    // The folder holding the cluster and the server's socket.
    QString Folder() const { return m_folder; }
    // postgresql://<role>@/<db>?host=<folder>
    QString Uri(const QString &db, const QString &role = QString()) const;

    // A database owned by the superuser; false with Error() when refused.
    bool CreateDatabase(const QString &name);
    // A login role that may read every table (and, unless `readOnly`, change
    // their rows and take sequence numbers), now and in databases made later.
    // With a password it must log in with it.
    bool CreateRole(const QString &name, bool readOnly, const QString &password = QString());
    // Runs SQL as the superuser on `db`; false with Error() when it fails.
    bool Exec(const QString &db, const QString &sql);

private:
    bool run(const QString &program, const QStringList &args);
    QStringList asServerUser(const QString &program, const QStringList &args) const;
    void startWatchdog();

    bool m_durable;
    bool m_running = false;
    QString m_folder;
    QString m_error;
    qint64 m_watchdog = 0;
};
