#pragma once
// The main window's "Yedek" menu: a backup on demand, the restore of an
// archive, the choice of the backup folder; and the day's backup at the
// first exit. Backups run on a thread of their own, with their progress in
// the status bar, so the windows stay usable.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QMainWindow;
class QProgressBar;
class QThread;

class TBackupMenu : public QObject {
    Q_OBJECT
public:
    // Adds the menu to `window`'s menu bar, for the register in `folder` (or
    // on a server: its backups are the server's dumps, restored into an
    // empty database).
    TBackupMenu(QMainWindow *window, const QString &folder);
    // Waits for a backup still running: its archive is finished, not cut.
    ~TBackupMenu() override;

    // "Yedekle": a backup now.
    void BackupNow();
    // "Yedekten geri yükle": the archives of the backup folder to choose from.
    void RestoreChosen();
    // "Yedek klasörü": where this register's backups go.
    void ChooseFolder();
    // "Kayıt defterini kopyala": this register into an empty folder or database.
    void CopyRegister();

    // Calls `exit` once the day's first exit has its backup (made now,
    // beside the windows) or right away when it has one already; a failed
    // backup is told once and does not hold the exit up.
    void ExitAfterBackup(const std::function<void()> &exit);

    // True while a backup runs.
    bool Busy() const { return m_running; }

signals:
    // A backup has ended: the archive made, or empty with the reason.
    void Finished(const QString &archive, const QString &error);

private:
    void start(const std::function<void(const QString &, const QString &)> &done);
    void showProgress(int percent, const QString &what);
    void restoreIntoServer(const QString &archive);

    QMainWindow *m_window;
    QString m_folder;
    QProgressBar *m_bar;
    bool m_running = false;
    QPointer<QThread> m_thread;
};
