#pragma once
// Connections to a register on a PostgreSQL server, through Qt's QPSQL
// driver; libpq reads the address and tells why a login failed.

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

struct pg_conn;

class ServerConnection {
public:
    // Opens (or returns the already open) connection `connectionName` to the
    // register at `uri` (see RegisterLocation). Raises EDatabaseError with the
    // reason in Turkish: the address, the server unreachable or refusing TLS,
    // the login refused, the database missing. The server sees the program as
    // application_name "Zelvan (<host name>)" unless the address names one.
    static QSqlDatabase Open(const QString &uri, const QString &connectionName);
    static void Close(const QString &connectionName);

    // Asked when the server wants a password that libpq found nowhere
    // (~/.pgpass, PGPASSWORD, service files) or that it refused; nullopt when
    // the operator cancels. An accepted answer is kept in memory for this
    // process only, so later connections to the same address do not ask again.
    using PasswordPrompt = std::function<std::optional<QString>(const QString &display, const QString &reason)>;
    static void SetPasswordPrompt(PasswordPrompt prompt);

    // Whether the connected role may change the register's rows (INSERT,
    // UPDATE and DELETE on "Uye"; in an empty database, create its tables).
    static bool CanWrite(const QSqlDatabase &db);

    // The libpq connection under an open QPSQL connection (nullptr otherwise),
    // for bulk reads and copies.
    static pg_conn *Handle(const QSqlDatabase &db);
};
