/*
 * Opens QPSQL connections to a register server and reuses one already open under the same name.
 * libpq parses the address into a Params list, which feeds both the driver (an option string plus
 * a separate password) and libpq's own connect and ping calls. When the driver fails, diagnose
 * retries through libpq to classify the refusal, and refusalText turns that into a Turkish
 * message. A missing or wrong password loops through the prompt set by SetPasswordPrompt, and
 * typed passwords live in a process-wide table keyed by the address's display form.
 */
#include "server_connection.h"

#include "db_error.h"
#include "register_location.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QVariant>

#include <libpq-fe.h>
#include <memory>
#include <vector>

namespace {

// Empty until SetPasswordPrompt is called; while it is empty, Open never asks and throws on the
// first refusal.
ServerConnection::PasswordPrompt &passwordPrompt()
{
    static ServerConnection::PasswordPrompt prompt;
    return prompt;
}

// Passwords the operator typed, by the address without password; never written anywhere.
QHash<QString, QString> &typedPasswords()
{
    // Open stores an entry only after a typed password has let the driver in, and removes it
    // before asking again, so a refused password is not offered to the next Open.
    static QHash<QString, QString> passwords;
    return passwords;
}

// A wrong password is asked again this many times before the login is refused.
constexpr int kPasswordTries = 3;

// Connection parameters as libpq reads them from an address.
class Params {
public:
    // The error text is shown only when Display leaves the address unchanged, so an address that
    // Display rewrites is never echoed through libpq's message.
    explicit Params(const QString &uri)
    {
        char *error = nullptr;
        PQconninfoOption *options = PQconninfoParse(uri.toUtf8().constData(), &error);
        if (!options) {
            // libpq quotes the part it could not read, which may be the password.
            const QString detail = error && RegisterLocation::Display(uri) == uri ? QString::fromUtf8(error).trimmed() : QString();
            PQfreemem(error);
            throw EDatabaseError(QStringLiteral("Kayıt defterinin sunucu adresi anlaşılamadı: %1%2")
                                     .arg(RegisterLocation::Display(uri),
                                          detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detail)));
        }
        // Only keywords with a value are kept, so value() returns empty both for unset keys and
        // for empty values.
        for (const PQconninfoOption *o = options; o->keyword; ++o)
            if (o->val)
                set(o->keyword, QString::fromUtf8(o->val));
        PQconninfoFree(options);
        if (value("application_name").isEmpty())
            set("application_name", QStringLiteral("Zelvan (%1)").arg(QSysInfo::machineHostName()));
    }

    // Linear search over the parallel arrays; the key list is short.
    QString value(const char *key) const
    {
        for (size_t i = 0; i < m_keys.size(); ++i)
            if (m_keys[i] == key)
                return QString::fromUtf8(m_values[i]);
        return QString();
    }

    // Replaces an existing key in place, keeping its position; a new key is appended, so libpq
    // receives keys in first-set order.
    void set(const char *key, const QString &value)
    {
        for (size_t i = 0; i < m_keys.size(); ++i)
            if (m_keys[i] == key) {
                m_values[i] = value.toUtf8();
                return;
            }
        m_keys.emplace_back(key);
        m_values.push_back(value.toUtf8());
    }

    // libpq's connection, null-terminated keyword and value arrays.
    std::unique_ptr<PGconn, void (*)(PGconn *)> connect() const
    {
        // These arrays point into m_keys and m_values, so they stay valid only while this Params
        // is unchanged, which holds for the length of the call.
        std::vector<const char *> keys, values;
        arrays(keys, values);
        // expand_dbname is 0, so a dbname value is taken as a name and never as a second
        // connection string.
        return {PQconnectdbParams(keys.data(), values.data(), 0), PQfinish};
    }

    PGPing ping() const
    {
        std::vector<const char *> keys, values;
        arrays(keys, values);
        return PQpingParams(keys.data(), values.data(), 0);
    }

    // QPSQL hands its options to libpq as one connection string, with ";"
    // turned into spaces; the password goes through the driver's own quoting.
    QString driverOptions() const
    {
        // The password is left out here because openDriver passes it separately through
        // setPassword.
        QStringList options;
        for (size_t i = 0; i < m_keys.size(); ++i) {
            if (m_keys[i] == "password")
                continue;
            QString value = QString::fromUtf8(m_values[i]);
            if (value.contains(QLatin1Char(';')))
                throw EDatabaseError(QStringLiteral("Kayıt defterinin sunucu adresindeki '%1' değerinde \";\" kullanılamaz.")
                                         .arg(QString::fromLatin1(m_keys[i])));
            // Backslashes are doubled before quotes are escaped, so the escaping backslash is not
            // itself doubled: the user O'Brien becomes user='O\'Brien'.
            value.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
            options << QStringLiteral("%1='%2'").arg(QString::fromLatin1(m_keys[i]), value);
        }
        return options.join(QLatin1Char(';'));
    }

private:
    // Both arrays end with a null entry, as PQconnectdbParams and PQpingParams require.
    void arrays(std::vector<const char *> &keys, std::vector<const char *> &values) const
    {
        for (size_t i = 0; i < m_keys.size(); ++i) {
            keys.push_back(m_keys[i].constData());
            values.push_back(m_values[i].constData());
        }
        keys.push_back(nullptr);
        values.push_back(nullptr);
    }

    std::vector<QByteArray> m_keys, m_values;
};

// Unknown covers a retry that unexpectedly succeeds, a ping libpq never attempted, and any case
// that diagnose cannot narrow down.
enum class Refusal { Unknown, NeedsPassword, BadPassword, BadLogin, Unreachable, TlsRefused, NotAccepting, NoDatabase, NoConnectRight };

// Only these modes fail without TLS; prefer, allow, disable or an unset mode all give false.
bool requiresTls(const Params &params)
{
    const QString mode = params.value("sslmode");
    return mode == QLatin1String("require") || mode == QLatin1String("verify-ca") || mode == QLatin1String("verify-full");
}

// Whether a database of that name exists, asked through another database the
// same login may enter; nullopt when none lets it in.
std::optional<bool> databaseExists(Params params, const QString &name)
{
    // params is a copy, so the caller's dbname is untouched; postgres serves only as a database
    // this login might enter.
    params.set("dbname", QStringLiteral("postgres"));
    const auto c = params.connect();
    if (PQstatus(c.get()) != CONNECTION_OK)
        return std::nullopt;
    const QByteArray n = name.toUtf8();
    // The name goes in as a bound parameter, so quotes in it cannot change the query.
    const char *values[] = {n.constData()};
    std::unique_ptr<PGresult, void (*)(PGresult *)> r(
        PQexecParams(c.get(), "SELECT 1 FROM pg_database WHERE datname = $1", 1, nullptr, values, nullptr, nullptr, 0), PQclear);
    if (PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        return std::nullopt;
    return PQntuples(r.get()) > 0;
}

// Why the server could not be entered with these parameters, found by
// trying again with libpq, which says what QPSQL's message only describes.
Refusal diagnose(const Params &params, QString &detail)
{
    // The driver's message stays in detail when this retry succeeds; it is replaced by libpq's own
    // message otherwise.
    const auto c = params.connect();
    if (PQstatus(c.get()) == CONNECTION_OK)
        return Refusal::Unknown;
    detail = QString::fromUtf8(PQerrorMessage(c.get())).trimmed();
    // Checked before pinging: libpq reports this when the server asked for a password and none was
    // supplied.
    if (PQconnectionNeedsPassword(c.get()))
        return Refusal::NeedsPassword;
    // The ping separates an absent server, one that is refusing connections, and one that answers
    // but refused this login.
    switch (params.ping()) {
    case PQPING_NO_RESPONSE: {
        if (!requiresTls(params))
            return Refusal::Unreachable;
        // Is the server there without TLS? Asked with made-up names and no
        // password, so nothing of the operator's crosses unencrypted.
        Params plain = params;
        plain.set("sslmode", QStringLiteral("disable"));
        plain.set("user", QStringLiteral("zelvan"));
        plain.set("dbname", QStringLiteral("zelvan"));
        plain.set("password", QString());
        return plain.ping() == PQPING_NO_RESPONSE ? Refusal::Unreachable : Refusal::TlsRefused;
    }
    case PQPING_REJECT:
        return Refusal::NotAccepting;
    case PQPING_NO_ATTEMPT:
        return Refusal::Unknown;
    case PQPING_OK:
        break;
    }
    // With no dbname, the user name is the database name that was tried, matching libpq's default.
    QString database = params.value("dbname");
    if (database.isEmpty())
        database = params.value("user");
    // The database existing means the login works elsewhere but may not enter it; a lookup that
    // fails leaves only a password or login fault.
    if (const std::optional<bool> exists = databaseExists(params, database))
        return *exists ? Refusal::NoConnectRight : Refusal::NoDatabase;
    return PQconnectionUsedPassword(c.get()) ? Refusal::BadPassword : Refusal::BadLogin;
}

// NeedsPassword, BadPassword, NotAccepting, NoDatabase and NoConnectRight return without the
// detail; the other cases append the libpq or driver message below the text.
QString refusalText(Refusal refusal, const QString &display, const Params &params, const QString &detail)
{
    QString text;
    switch (refusal) {
    case Refusal::NeedsPassword:
        return QStringLiteral("Sunucu bu kullanıcı için parola istiyor (%1).").arg(display);
    case Refusal::BadPassword:
        return QStringLiteral("Sunucu girişi reddetti (%1): kullanıcı adı ya da parola yanlış.").arg(display);
    case Refusal::BadLogin:
        text = QStringLiteral("Sunucu girişi reddetti (%1): kullanıcı tanınmıyor ya da bu bilgisayardan girişine izin verilmiyor.");
        break;
    case Refusal::Unreachable:
        text = QStringLiteral("Veritabanı sunucusuna ulaşılamadı (%1). Sunucunun çalıştığını ve adresin doğru olduğunu denetleyin.");
        break;
    case Refusal::TlsRefused:
        text = QStringLiteral("Sunucu şifreli bağlantıyı (TLS) kabul etmedi (%1). Adresteki sslmode ayarını ya da sunucunun TLS "
                              "ayarlarını denetleyin.");
        break;
    case Refusal::NotAccepting:
        return QStringLiteral("Veritabanı sunucusu şu anda bağlantı kabul etmiyor (%1); açılıyor ya da kapanıyor olabilir. "
                              "Biraz sonra yeniden deneyin.").arg(display);
    case Refusal::NoDatabase:
        return QStringLiteral("Sunucuda \"%2\" adlı veritabanı yok (%1).").arg(display, params.value("dbname"));
    case Refusal::NoConnectRight:
        return QStringLiteral("\"%2\" veritabanına bağlanma izniniz yok (%1).").arg(display, params.value("dbname"));
    case Refusal::Unknown:
        text = QStringLiteral("Veritabanı sunucusuna bağlanılamadı (%1).");
        break;
    }
    // Fills the %1 of whichever case fell through to here.
    text = text.arg(display);
    if (!detail.isEmpty())
        text += QStringLiteral("\nAyrıntı: ") + detail;
    return text;
}

// Opens the driver's connection; the driver's message when it fails.
QString openDriver(const QString &name, const Params &params)
{
    // On failure the name is removed again, so the next try in Open's loop can add it afresh.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setConnectOptions(params.driverOptions());
    db.setPassword(params.value("password"));
    if (db.open())
        return QString();
    const QString error = db.lastError().text();
    // The handle is dropped before removeDatabase, which otherwise warns that the connection is
    // still in use.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
    // Never empty on failure, because Open reads an empty string as success.
    return error.isEmpty() ? QStringLiteral("?") : error;
}

} // namespace

// A closed connection left under this name is removed, so addDatabase in openDriver does not clash
// with it.
QSqlDatabase ServerConnection::Open(const QString &uri, const QString &connectionName)
{
    if (QSqlDatabase::contains(connectionName)) {
        if (QSqlDatabase db = QSqlDatabase::database(connectionName, false); db.isOpen())
            return db;
        QSqlDatabase::removeDatabase(connectionName);
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        throw EDatabaseError(QStringLiteral("PostgreSQL sürücüsü bulunamadı; libqt6sql6-psql paketi kurulu olmalı."));
    Params params(uri);
    const QString display = RegisterLocation::Display(uri);
    bool typed = false;
    // A remembered password is used only when the address carries none, and is stored again only
    // if it still works.
    if (params.value("password").isEmpty() && typedPasswords().contains(display)) {
        params.set("password", typedPasswords().value(display));
        typed = true;
    }
    for (int tries = 0;; ++tries) {
        const QString failure = openDriver(connectionName, params);
        if (failure.isEmpty()) {
            if (typed)
                typedPasswords().insert(display, params.value("password"));
            return QSqlDatabase::database(connectionName, false);
        }
        QString detail = failure;
        const Refusal refusal = diagnose(params, detail);
        const bool askAgain = refusal == Refusal::NeedsPassword || refusal == Refusal::BadPassword;
        // tries counts prompts already shown: with kPasswordTries at 3 the operator is asked at
        // most three times, and the fourth refusal throws. Any refusal other than a password fault
        // throws at once.
        if (!askAgain || !passwordPrompt() || tries >= kPasswordTries)
            throw EDatabaseError(refusalText(refusal, display, params, detail));
        // Dropped first, so a cancelled prompt leaves no refused password to be offered next time.
        typedPasswords().remove(display);
        const std::optional<QString> answer = passwordPrompt()(
            display, refusal == Refusal::NeedsPassword ? QStringLiteral("Sunucu bu kullanıcı için parola istiyor.")
                                                       : QStringLiteral("Parola yanlış; yeniden girin."));
        if (!answer)
            throw EDatabaseError(QStringLiteral("Sunucuya giriş iptal edildi (%1).").arg(display));
        // typed is set so that a password accepted on the next pass is remembered under this
        // display.
        params.set("password", *answer);
        typed = true;
    }
}

// Does nothing for a name never opened.
void ServerConnection::Close(const QString &connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        return;
    QSqlDatabase::database(connectionName, false).close();
    QSqlDatabase::removeDatabase(connectionName);
}

void ServerConnection::SetPasswordPrompt(PasswordPrompt prompt) { passwordPrompt() = std::move(prompt); }

// A failed query also counts as no write access. Without a "Uye" table, the check is whether the
// role can create tables in the current schema.
bool ServerConnection::CanWrite(const QSqlDatabase &db)
{
    // A standby server or a read-only default transaction refuses every write
    // whatever the grants say.
    QSqlQuery q(db);
    return q.exec(QStringLiteral(
               "SELECT NOT pg_is_in_recovery() AND current_setting('transaction_read_only') = 'off' AND "
               "CASE WHEN to_regclass('\"Uye\"') IS NULL THEN has_schema_privilege(current_schema(), 'CREATE') "
               "ELSE has_table_privilege('\"Uye\"', 'INSERT') AND has_table_privilege('\"Uye\"', 'UPDATE') "
               "AND has_table_privilege('\"Uye\"', 'DELETE') END"))
           && q.next() && q.value(0).toBool();
}

// Returns nullptr when the driver is not one whose handle is a libpq connection, as the type-name
// check shows.
pg_conn *ServerConnection::Handle(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // Qt names the type by the structure behind libpq's typedef.
    if (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0)
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}
