#include "register_access.h"

#include "db_error.h"
#include "modal_seam.h"
#include "register_lock.h"
#include "table.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QWidget>

namespace {

TRegisterLock g_lock;
QString g_folder; // the folder decided on, locked or read-only
bool g_readOnly = false;
QString g_reason;

QString holderLine(const TRegisterLock::Holder &holder)
{
    return TRegisterLock::Describe(holder).replace(QLatin1Char('\n'), QStringLiteral(", "));
}

} // namespace

namespace RegisterAccess {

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

bool Open(const QString &folder)
{
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    if (path == g_folder)
        return true;
    Close();
    QString situation;
    switch (g_lock.TryLock(path)) {
    case TRegisterLock::Locked:
        g_folder = path;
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
    const auto answer = UiSeam::MessageBox(
        nullptr, QMessageBox::Warning,
        QStringLiteral("%1 - %2").arg(QApplication::applicationName(), QDir::toNativeSeparators(path)),
        situation + QStringLiteral("\n\nKayıtlar salt okunur açılsın mı? Kayıtlara bakabilir, arayabilir, "
                                   "yazdırabilir ve dışa aktarabilirsiniz; değişiklik yapılamaz.\n\n"
                                   "Hayır: program kapanır."),
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes) {
        g_reason.clear();
        return false;
    }
    g_folder = path;
    g_readOnly = true;
    return true;
}

void Close()
{
    g_lock.Unlock();
    g_folder.clear();
    g_readOnly = false;
    g_reason.clear();
}

bool ReadOnly() { return g_readOnly; }

QString ReadOnlyReason() { return g_reason; }

void Configure(TTable &table)
{
    table.ReadOnly = g_readOnly;
    table.ReadOnlyReason = g_reason;
}

void DisableEditing(const QList<QWidget *> &widgets, const QList<QAction *> &actions)
{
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
