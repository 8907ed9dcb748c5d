/*
 * Holds one register open for the whole run, in file-scope state: `g_lock` for a folder register,
 * the connection named by `kConnection` for a server register, and `g_where`, `g_readOnly` and
 * `g_reason` for the outcome. `Open` normalises the address and returns at once when that register
 * is already decided. Otherwise it calls `Close`, then either connects to the server or tries the
 * folder lock. When writing is not possible, `offerReadOnly` lets the operator pick read-only or
 * quit. `Configure` and `DisableEditing` copy the outcome onto tables and commands, so they must
 * run after `Open`.
 */
#include "register_access.h"

#include "db_error.h"
#include "modal_seam.h"
#include "register_location.h"
#include "register_lock.h"
#include "server/server_connection.h"
#include "server/server_schema.h"
#include "sunucu_giris.h"
#include "table.h"
#include "template_store.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QWidget>

namespace {

// The only folder lock the program takes; `Open` and `HoldForCommand` acquire it and `Close`
// releases it.
TRegisterLock g_lock;
// For a folder this is the cleaned absolute path and for a server the address as given, matching
// what `Open` compares against.
QString g_where; // the register decided on, held, connected or read-only
// Set to true only in `offerReadOnly` on a Yes answer; reset by `Close`.
bool g_readOnly = false;
QString g_reason;
// One connection name shared by `openServer`, `Close` and `ServerDatabase`, so all three address
// the same named `QSqlDatabase` connection.
const char *const kConnection = "zelvan-program";

QString holderLine(const TRegisterLock::Holder &holder)
{
    // The holder's description may span several lines; joining them with ", " lets it sit inside
    // parentheses in a one-line reason or error.
    return TRegisterLock::Describe(holder).replace(QLatin1Char('\n'), QStringLiteral(", "));
}

QString titleFor(const QString &where)
{
    return QStringLiteral("%1 - %2").arg(QApplication::applicationName(),
                                         RegisterLocation::IsServer(where) ? RegisterLocation::Display(where)
                                                                           : QDir::toNativeSeparators(where));
}

// Writing is not possible for the reason `situation` says (g_reason holds
// the short form): the operator opens the register read-only or quits.
bool offerReadOnly(const QString &where, const QString &situation)
{
    // The caller has already filled `g_reason` with the short form, so on Yes it survives as
    // `ReadOnlyReason()`.
    const auto answer = UiSeam::MessageBox(
        nullptr, QMessageBox::Warning, titleFor(where),
        situation + QStringLiteral("\n\nKayıtlar salt okunur açılsın mı? Kayıtlara bakabilir, arayabilir, "
                                   "yazdırabilir ve dışa aktarabilirsiniz; değişiklik yapılamaz.\n\n"
                                   "Hayır: program kapanır."),
        QMessageBox::Yes | QMessageBox::No);
    // Any answer but Yes clears the reason and leaves `g_where` empty, so nothing counts as opened
    // and a later `Open` asks again.
    if (answer != QMessageBox::Yes) {
        g_reason.clear();
        return false;
    }
    // Recording the register here makes a repeated `Open` of the same one return true without
    // asking a second time.
    g_where = where;
    g_readOnly = true;
    return true;
}

bool openServer(const QString &where)
{
    // The prompt is installed before every connect, so `Open` may show the login window when the
    // server wants a password.
    ServerConnection::SetPasswordPrompt(AskServerPassword);
    QSqlDatabase db = ServerConnection::Open(where, QLatin1String(kConnection));
    if (ServerSchema::IsEmpty(db)) {
        // A wrong database must not silently become a register.
        if (UiSeam::MessageBox(nullptr, QMessageBox::Question, titleFor(where),
                               QStringLiteral("Bu veritabanında kayıt defteri yok. Kurulsun mu?\n\nÜye tabloları, "
                                              "81 il ve yazdırma şablonları sunucuda oluşturulur."),
                               QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes) {
            // On a refusal the connection is closed before returning false, leaving no register
            // open and `g_where` empty.
            ServerConnection::Close(QLatin1String(kConnection));
            return false;
        }
        // Schema first, then the shipped templates, both written through the same connection `db`.
        ServerSchema::Create(db);
        TemplateStore::StoreShipped(db);
    } else {
        ServerSchema::CheckNotNewer(db);
    }
    // On a writable role `g_readOnly` stays false, because the `Close` at the start of `Open`
    // reset it.
    if (ServerConnection::CanWrite(db)) {
        g_where = where;
        return true;
    }
    g_reason = QStringLiteral("Veritabanı rolünüz yalnızca okuma izni veriyor.");
    return offerReadOnly(where, QStringLiteral("Sunucudaki bu kayıt defterinde kayıtları değiştirme izniniz yok: "
                                               "veritabanı rolünüz yalnızca okuma izni veriyor."));
}

} // namespace

namespace RegisterAccess {

// Cleans the path the same way `Open` does but never offers read-only, since there is no window to
// ask in; only `Locked` returns normally. It does not set `g_where`.
void HoldForCommand(const QString &folder)
{
    switch (g_lock.TryLock(QDir::cleanPath(QDir(folder).absolutePath()))) {
    case TRegisterLock::Locked:
        return;
    case TRegisterLock::HeldElsewhere:
        throw EDatabaseError(QStringLiteral("Kayıt defteri başka bir programda açık (%1); önce o programı kapatın.")
                                 .arg(holderLine(g_lock.holder())));
    case TRegisterLock::NotPossible:
        throw EDatabaseError(g_lock.error());
    }
}

bool Open(const QString &where)
{
    const bool server = RegisterLocation::IsServer(where);
    // A folder is made absolute and cleaned, so "a/../b" and "b" compare equal with `g_where`; a
    // server address is compared as given.
    const QString path = server ? where : QDir::cleanPath(QDir(where).absolutePath());
    // This also matches a register earlier opened read-only, so the operator is not asked twice.
    if (path == g_where)
        return true;
    // Releases any earlier lock or connection and clears the read-only state before the new
    // attempt, so switching registers never keeps the old hold.
    Close();
    if (server)
        return openServer(where);
    QString situation;
    switch (g_lock.TryLock(path)) {
    case TRegisterLock::Locked:
        g_where = path;
        return true;
    case TRegisterLock::HeldElsewhere:
        situation = QStringLiteral("Bu kayıt defteri şu anda başka bir programda açık:\n\n%1\n\nAynı kayıtları iki "
                                   "program birden değiştiremez.")
                        .arg(TRegisterLock::Describe(g_lock.holder()));
        g_reason = QStringLiteral("Kayıt defteri başka bir programda açık (%1); bu program kayıtları yalnızca "
                                  "okuyabilir.")
                       .arg(holderLine(g_lock.holder()));
        break;
    case TRegisterLock::NotPossible:
        // Separates a folder that cannot be written at all from a lock that failed for another
        // reason; both end read-only-or-quit, with different wording.
        if (g_lock.FolderReadOnly()) {
            situation = QStringLiteral("Kayıt defteri klasörüne yazılamıyor: klasör salt okunur ya da yazma izni "
                                       "yok.\n%1")
                            .arg(g_lock.error());
            g_reason = QStringLiteral("Kayıt defteri klasörü salt okunur; kayıtlar yalnızca okunabilir.");
        } else {
            situation = QStringLiteral("Kayıt defteri klasörü kilitlenemedi, başka bir programın aynı anda "
                                       "yazmadığından emin olunamıyor.\n%1")
                            .arg(g_lock.error());
            g_reason = QStringLiteral("Kayıt defteri klasörü kilitlenemedi; kayıtlar yalnızca okunabilir.");
        }
        break;
    }
    // Reached by both failure cases, with `situation` and `g_reason` already filled.
    return offerReadOnly(path, situation);
}

void Close()
{
    g_lock.Unlock();
    ServerConnection::Close(QLatin1String(kConnection));
    g_where.clear();
    g_readOnly = false;
    g_reason.clear();
}

QSqlDatabase ServerDatabase()
{
    // Opened through `RegisterLocation::Current()` under the shared connection name, not through
    // `g_where`.
    return ServerConnection::Open(RegisterLocation::Current(), QLatin1String(kConnection));
}

bool ReadOnly() { return g_readOnly; }

QString ReadOnlyReason() { return g_reason; }

// The values are copied at the time of the call, so a table configured before a later `Open` keeps
// the old access.
void Configure(TTable &table)
{
    table.ReadOnly = g_readOnly;
    table.ReadOnlyReason = g_reason;
}

void DisableEditing(const QList<QWidget *> &widgets, const QList<QAction *> &actions)
{
    // A writable register leaves every widget and action untouched, so callers can call this
    // unconditionally.
    if (!g_readOnly)
        return;
    for (QWidget *w : widgets) {
        w->setEnabled(false);
        w->setToolTip(g_reason);
    }
    for (QAction *a : actions) {
        a->setEnabled(false);
        a->setToolTip(g_reason);
        a->setStatusTip(g_reason);
    }
}

} // namespace RegisterAccess
