/*
 * Adds the "Yedek" menu to the main window: back up now, restore a chosen archive, choose the
 * backup folder, and copy the register. A backup runs on a worker thread made by start. It posts
 * progress to a status-bar bar through queued calls and emits Finished back on the window's
 * thread, where the caller's callback runs. m_running keeps a second backup or restore from
 * starting while one is under way. A folder restore closes every active table of every window,
 * restores on a thread while a local event loop waits, brings the layout up to date, and reopens
 * those tables. ExitAfterBackup runs the day's first backup of a folder register before the exit
 * callback.
 */
#include "backup_menu.h"

#include "application.h"
#include "backup_commands.h"
#include "copy_register_window.h"
#include "db_error.h"
#include "liste_form.h"
#include "modal_seam.h"
#include "register_access.h"
#include "register_backup.h"
#include "register_location.h"
#include "register_upgrade.h"
#include "table.h"
#include "uyekayit.h"
#include "forms.h"

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTableWidget>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QSettings settings() { return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zelvan"), QStringLiteral("Zelvan")); }

// The key under which the day of the last exit backup is kept, one per register, apart from the
// backup-folder keys.
QString lastBackupDayKey(const QString &folder)
{
    // A server's address is kept without its password.
    const QString name = RegisterLocation::IsServer(folder) ? RegisterLocation::Display(folder) : QDir::cleanPath(folder);
    return QStringLiteral("SonYedekGunu/") + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

// The open tables of every window, closed around a restore.
QList<TTable *> openTables()
{
    // Only active tables are collected, so reopening after the restore opens exactly the ones that
    // were open before.
    QList<TTable *> tables;
    for (QWidget *window : QApplication::topLevelWidgets())
        for (TTable *t : window->findChildren<TTable *>())
            if (t->Active())
                tables << t;
    return tables;
}

// The archive chosen from `archives`, or -1.
int chooseArchive(const QList<RegisterBackup::Archive> &archives, const QString &dest)
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Yedekten geri yükle"));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Yedek klasörü: %1\nGeri yüklenecek yedeği seçin. Şimdiki kayıtlar önce yedeklenir.")
                                     .arg(QDir::toNativeSeparators(dest))));
    auto *list = new QTableWidget(int(archives.size()), 4);
    list->setObjectName(QStringLiteral("archives"));
    list->setHorizontalHeaderLabels({QStringLiteral("Tarih"), QStringLiteral("Üye"), QStringLiteral("Aidat kaydı"), QStringLiteral("Dosya")});
    for (int row = 0; row < archives.size(); ++row) {
        const RegisterBackup::Archive &a = archives[row];
        // Dates are shown with Turkish month and day names; the member and dues counts come from
        // the archive.
        const QStringList cells{QLocale(QLocale::Turkish).toString(a.made, QStringLiteral("d MMMM yyyy dddd HH:mm")),
                                QString::number(a.RowsOf(QStringLiteral("Uye.db"))),
                                QString::number(a.RowsOf(QStringLiteral("Aidat.db"))), QFileInfo(a.path).fileName()};
        for (int column = 0; column < cells.size(); ++column)
            list->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->verticalHeader()->hide();
    list->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list->horizontalHeader()->setStretchLastSection(true);
    // The first row is preselected, so pressing "Geri yükle" at once restores it.
    if (!archives.isEmpty())
        list->selectRow(0);
    layout->addWidget(list);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("Geri yükle"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("restore"));
    buttons->addButton(QStringLiteral("Vazgeç"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(640, 360);
    // Cancelling, or accepting with no row selected, both give -1.
    if (UiSeam::ShowModal(&dialog) != QDialog::Accepted || list->currentRow() < 0)
        return -1;
    return list->currentRow();
}

} // namespace

TBackupMenu::TBackupMenu(QMainWindow *window, const QString &folder)
    : QObject(window), m_window(window), m_folder(folder), m_bar(new QProgressBar)
{
    QMenu *menu = new QMenu(QStringLiteral("Yedek"), window);
    menu->setObjectName(QStringLiteral("YedekMenu"));
    const auto item = [&](const QString &text, const char *name, void (TBackupMenu::*handler)()) {
        QAction *action = menu->addAction(text);
        action->setObjectName(QLatin1String(name));
        // Every menu action calls its handler through Guarded.
        connect(action, &QAction::triggered, this, [this, handler] { Guarded([&] { (this->*handler)(); }); });
    };
    item(QStringLiteral("Yedekle"), "Yedekle", &TBackupMenu::BackupNow);
    item(QStringLiteral("Yedekten geri yükle..."), "GeriYukle", &TBackupMenu::RestoreChosen);
    item(QStringLiteral("Yedek klasörü..."), "YedekKlasoru", &TBackupMenu::ChooseFolder);
    menu->addSeparator();
    item(QStringLiteral("Kayıt defterini kopyala..."), "KayitKopyala", &TBackupMenu::CopyRegister);
    RegisterAccess::DisableEditing({}, {menu->findChild<QAction *>(QStringLiteral("GeriYukle"))});
    // After the definitions, before the help menu and the exit.
    const QList<QAction *> menus = window->menuBar()->actions();
    // The menu goes before the second-to-last menu: with four menus it becomes the third, ahead of
    // the last two. With fewer than two, nullptr appends it at the end.
    window->menuBar()->insertMenu(menus.size() >= 2 ? menus[menus.size() - 2] : nullptr, menu);
    m_bar->setRange(0, 100);
    m_bar->setMinimumWidth(280);
    m_bar->setMaximumWidth(360);
    window->statusBar()->addPermanentWidget(m_bar);
    m_bar->hide();
}

TBackupMenu::~TBackupMenu()
{
    // The worker thread's lambda captures this and posts calls to it, so destruction waits for a
    // running thread.
    if (m_thread)
        m_thread->wait();
}

void TBackupMenu::showProgress(int percent, const QString &what)
{
    // QProgressBar replaces %p with the current percentage.
    m_bar->setFormat(what + QStringLiteral(" %p%"));
    m_bar->setValue(percent);
}

void TBackupMenu::start(const std::function<void(const QString &, const QString &)> &done)
{
    m_running = true;
    m_bar->show();
    showProgress(0, QStringLiteral("Yedek alınıyor"));
    const QString folder = m_folder;
    const QString dest = BackupFolderOf(m_folder);
    // folder and dest are captured by value, so the worker does not read members while the
    // window's thread may change them.
    QThread *thread = QThread::create([this, folder, dest] {
        QString archive, error;
        int shown = -1;
        try {
            archive = RegisterBackup::Make(folder, dest, [&](int percent, const QString &what) {
                // Repeated percentages are dropped so the event queue is not flooded with
                // identical updates.
                if (percent == shown)
                    return;
                shown = percent;
                QMetaObject::invokeMethod(this, [this, percent, what] { showProgress(percent, what); }, Qt::QueuedConnection);
            });
        } catch (const EDatabaseError &e) {
            error = e.message();
        } catch (const std::exception &e) {
            error = QString::fromLocal8Bit(e.what());
        }
        // Queued to this object, so Finished is emitted on the window's thread rather than the
        // worker's.
        QMetaObject::invokeMethod(this, [this, archive, error] { emit Finished(archive, error); }, Qt::QueuedConnection);
    });
    m_thread = thread;
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(this, &TBackupMenu::Finished, this, [this, done, connection](const QString &archive, const QString &error) {
        disconnect(*connection);
        m_running = false;
            m_bar->hide();
        if (error.isEmpty())
            m_window->statusBar()->showMessage(QStringLiteral("Yedek alındı: %1").arg(QDir::toNativeSeparators(archive)), 10000);
        done(archive, error);
    });
    thread->start();
}

void TBackupMenu::BackupNow()
{
    if (m_running)
        return;
    start([this](const QString &, const QString &error) {
        if (!error.isEmpty())
            UiSeam::MessageBox(m_window, QMessageBox::Warning, QApplication::applicationName(),
                               QStringLiteral("Yedek alınamadı: %1\n\nKayıtlarınız yerinde; bu sorun giderilince yeniden deneyin.").arg(error),
                               QMessageBox::Ok);
    });
}

void TBackupMenu::ExitAfterBackup(const std::function<void()> &exit)
{
    // A server register is dumped when someone asks for it: every computer
    // dumping the whole shared register at its first exit of the day would
    // only fill their disks with the same copy.
    if (RegisterLocation::IsServer(m_folder)) {
        exit();
        return;
    }
    // The same one-shot pattern as in start: exit runs once, when the current backup emits
    // Finished, whatever its outcome.
    if (m_running) {
        // The exit waits for the backup running now.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(this, &TBackupMenu::Finished, this, [exit, connection] {
            disconnect(*connection);
            exit();
        });
        return;
    }
    // An ISO yyyy-MM-dd string, compared as text with the stored day.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    QSettings s = settings();
    if (s.value(lastBackupDayKey(m_folder)).toString() == today) {
        exit();
        return;
    }
    // Tried once a day: a missing stick is told once, not at every exit.
    s.setValue(lastBackupDayKey(m_folder), today);
    // Written to disk now, before the backup starts.
    s.sync();
    // The window is not enabled again here; it stays disabled until exit runs.
    m_window->setEnabled(false);
    start([this, exit](const QString &, const QString &error) {
        if (!error.isEmpty())
            UiSeam::MessageBox(m_window, QMessageBox::Warning, QApplication::applicationName(),
                               QStringLiteral("Günlük yedek alınamadı: %1\n\nKayıtlarınız yerinde. Yedeği bir dahaki sefere "
                                              "\"Yedek > Yedekle\" ile alabilirsiniz.")
                                   .arg(error),
                               QMessageBox::Ok);
        exit();
    });
}

void TBackupMenu::ChooseFolder()
{
    // The dialog returns an empty string when cancelled, and then the stored folder is kept.
    const QString dest = QFileDialog::getExistingDirectory(m_window, QStringLiteral("Yedek klasörü"), BackupFolderOf(m_folder));
    if (!dest.isEmpty())
        SetBackupFolderOf(m_folder, dest);
}

void TBackupMenu::RestoreChosen()
{
    if (m_running)
        return;
    const QString dest = BackupFolderOf(m_folder);
    const QList<RegisterBackup::Archive> archives = RegisterBackup::List(dest);
    if (archives.isEmpty()) {
        UiSeam::MessageBox(m_window, QMessageBox::Information, QApplication::applicationName(),
                           QStringLiteral("%1 içinde yedek yok.").arg(QDir::toNativeSeparators(dest)), QMessageBox::Ok);
        return;
    }
    const int chosen = chooseArchive(archives, dest);
    // A server restore goes to another database, so the member row is not settled and no table is
    // closed.
    if (chosen >= 0 && RegisterLocation::IsServer(m_folder)) {
        restoreIntoServer(archives[chosen].path);
        return;
    }
    // If a changed member row cannot be settled, the restore stops before any table is closed.
    if (chosen < 0 || !UyeKayitForm1->SettleChanges())
        return;
    const QList<TTable *> tables = openTables();
    // Tables are closed so the restore can replace the register's files.
    for (TTable *t : tables)
        t->Close();
    m_running = true;
    m_bar->show();
    QString error;
    RegisterBackup::Archive restored;
    // The lambda captures locals by reference; they live until the event loop below ends, which
    // happens only after the thread has finished.
    QThread *thread = QThread::create([&] {
        try {
            restored = RegisterBackup::Restore(archives[chosen].path, m_folder, dest, [this](int percent, const QString &what) {
                QMetaObject::invokeMethod(this, [this, percent, what] { showProgress(percent, what); }, Qt::QueuedConnection);
            });
        } catch (const EDatabaseError &e) {
            error = e.message();
        } catch (const std::exception &e) {
            error = QString::fromLocal8Bit(e.what());
        }
    });
    // The windows wait for the tables; they are painted meanwhile.
    m_window->setEnabled(false);
    // The loop keeps the windows painted and delivers the queued progress updates while the worker
    // runs.
    QEventLoop loop;
    connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    // This thread is deleted here, not through deleteLater, and m_thread is left unset.
    delete thread;
    // Progress calls still queued for this object are delivered now, before the bar is hidden,
    // rather than arriving afterwards.
    QCoreApplication::sendPostedEvents(this);
    m_window->setEnabled(true);
    m_running = false;
    m_bar->hide();
    // An archive of an older layout is brought up to date as opening it would.
    RegisterUpgrade::Result upgrade;
    // The upgrade runs only after a successful restore, and its error is reported in the same
    // message box.
    if (error.isEmpty()) {
        try {
            upgrade = RegisterUpgrade::Run(m_folder);
        } catch (const EDatabaseError &e) {
            error = e.message();
        }
    }
    // The tables are reopened whether or not the restore succeeded.
    for (TTable *t : tables)
        t->Open();
    if (upgrade.fromVersion)
        ShowRegisterUpgrade(upgrade);
    if (error.isEmpty())
        UiSeam::MessageBox(m_window, QMessageBox::Information, QApplication::applicationName(),
                           QStringLiteral("Yedek geri yüklendi: %1 (%2 üye).\nŞimdiki kayıtlar önce yedeklendi.")
                               .arg(QLocale(QLocale::Turkish).toString(restored.made, QStringLiteral("d MMMM yyyy HH:mm")))
                               .arg(restored.RowsOf(QStringLiteral("Uye.db"))),
                           QMessageBox::Ok);
    else
        UiSeam::MessageBox(m_window, QMessageBox::Warning, QApplication::applicationName(),
                           QStringLiteral("Geri yükleme yapılmadı: %1").arg(error), QMessageBox::Ok);
}

void TBackupMenu::restoreIntoServer(const QString &archive)
{
    // The register in use stays as it is: a server's backup goes into an
    // empty database, which the operator then opens.
    QDialog dialog(m_window);
    dialog.setWindowTitle(QStringLiteral("Sunucuya geri yükle"));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("Yedek, boş bir PostgreSQL veritabanına geri yüklenir. Veritabanının adresi:")));
    auto *address = new QLineEdit(QStringLiteral("postgresql://"));
    address->setObjectName(QStringLiteral("Adres"));
    layout->addWidget(address);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("Geri yükle"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("restore"));
    buttons->addButton(QStringLiteral("Vazgeç"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(520, 120);
    if (UiSeam::ShowModal(&dialog) != QDialog::Accepted)
        return;
    // The address is trimmed. A text that is not a server address is turned into an
    // EDatabaseError, caught below like a failed restore.
    const QString target = address->text().trimmed();
    m_bar->show();
    QString error;
    RegisterBackup::Archive restored;
    try {
        if (!RegisterLocation::IsServer(target))
            throw EDatabaseError(QStringLiteral("'%1' bir veritabanı adresi değil (postgresql://kullanıcı@sunucu/veritabanı).").arg(target));
        // An empty backup folder is passed. The restore runs on this thread, so each progress step
        // repaints with processEvents while user input stays excluded.
        restored = RegisterBackup::Restore(archive, target, QString(), [this](int percent, const QString &what) {
            showProgress(percent, what);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const std::exception &e) {
        // The message is decoded as UTF-8 here, unlike the local 8-bit decoding in RestoreChosen.
        error = QString::fromUtf8(e.what());
    }
    // m_running is not set during a server restore; only the bar is shown and hidden.
    m_bar->hide();
    if (error.isEmpty())
        UiSeam::MessageBox(m_window, QMessageBox::Information, QApplication::applicationName(),
                           QStringLiteral("Yedek %1 veritabanına geri yüklendi (%2 üye). O kayıt defteriyle çalışmak için "
                                          "onu açın.")
                               .arg(RegisterLocation::Display(target))
                               .arg(restored.RowsOf(QStringLiteral("Uye.db"))),
                           QMessageBox::Ok);
    else
        UiSeam::MessageBox(m_window, QMessageBox::Warning, QApplication::applicationName(),
                           QStringLiteral("Geri yükleme yapılmadı: %1").arg(error), QMessageBox::Ok);
}

void TBackupMenu::CopyRegister()
{
    // The copy reads what is saved: a row being typed is settled first.
    if (m_running || !UyeKayitForm1->SettleChanges())
        return;
    // The copy window lives on the stack and is shown modally, so this returns only after it has
    // closed.
    TKayitKopyalaForm1 window(m_folder, m_window);
    UiSeam::ShowModal(&window);
}
