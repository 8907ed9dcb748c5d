#pragma once
// The lock that lets one program at a time write a register folder. It is a
// lock of the operating system on the file "Zelvan.lock" in the folder, held
// for as long as the program has the register open: the system lets it go
// when the program ends, also when it crashes or is killed, so a lock is
// never left behind (a crashed holder's file stays, and the next program
// takes it over). The file itself says who holds it (computer, user,
// process, since when), for the message the next program shows.

#include <QDateTime>
#include <QString>

class TRegisterLock {
public:
    static const char *const kFileName;

    // Who holds the lock, as the holder wrote it down.
    struct Holder {
        QString host;
        QString user;
        qint64 pid = 0;
        QDateTime since;
    };

    enum Result {
        Locked,       // this program holds the folder now
        HeldElsewhere, // another program holds it: see holder()
        NotPossible,  // the lock could not be taken at all: see error()
    };

    TRegisterLock() = default;
    ~TRegisterLock();
    TRegisterLock(const TRegisterLock &) = delete;
    TRegisterLock &operator=(const TRegisterLock &) = delete;

    // Tries to take the lock of `folder` without waiting; a lock held before
    // (of any folder) is let go first.
    Result TryLock(const QString &folder);
    void Unlock();
    bool IsLocked() const { return m_fd >= 0; }
    const QString &Folder() const { return m_folder; }

    // After HeldElsewhere: what the holder wrote (fields left empty when it
    // had not written yet).
    const Holder &holder() const { return m_holder; }
    // After NotPossible: why, in Turkish, with the system's own reason.
    const QString &error() const { return m_error; }
    // After NotPossible: the folder (or the lock file) cannot be written.
    bool FolderReadOnly() const { return m_readOnly; }

    // "bilgisayar X, kullanıcı Y, 13.12.2026 14:05'ten beri" for messages.
    static QString Describe(const Holder &holder);

private:
    void readHolder(int fd);
    void writeHolder();

    int m_fd = -1;
    QString m_folder;
    QByteArray m_path;
    Holder m_holder;
    QString m_error;
    bool m_readOnly = false;
};
