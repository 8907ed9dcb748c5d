#include "register_lock.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

const char *const TRegisterLock::kFileName = "Zelvan.lock";

namespace {

// The lock covers one byte far past the text, never the text itself: a file
// server that enforces byte-range locks would otherwise refuse the next
// program the read that tells it who holds the folder.
constexpr off_t kLockedByte = off_t(1) << 30;

// Open-file-description locks: the system drops them when the program ends
// however it ends; unlike classic record locks they conflict between two
// opens inside one process as well, and closing some other descriptor of
// the file does not drop them.
bool lockFd(int fd)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kLockedByte;
    lock.l_len = 1;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

QString userName()
{
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(geteuid());
}

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

TRegisterLock::~TRegisterLock() { Unlock(); }

TRegisterLock::Result TRegisterLock::TryLock(const QString &folder)
{
    Unlock();
    m_holder = {};
    m_error.clear();
    m_readOnly = false;
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QLatin1String(kFileName)));
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        m_readOnly = error == EACCES || error == EROFS || error == EPERM;
        // A folder nobody may write is not held by anyone; its holder, if
        // any, can still be named from the file.
        if (const int readOnly = ::open(path.constData(), O_RDONLY | O_CLOEXEC); readOnly >= 0) {
            readHolder(readOnly);
            ::close(readOnly);
        }
        m_error = QStringLiteral("Kilit dosyası oluşturulamadı (%1): %2")
                      .arg(QDir::toNativeSeparators(QFile::decodeName(path)), systemReason(error));
        return NotPossible;
    }
    if (!lockFd(fd)) {
        const int error = errno;
        if (error == EAGAIN || error == EACCES) {
            readHolder(fd);
            ::close(fd);
            return HeldElsewhere;
        }
        ::close(fd);
        m_error = QStringLiteral("Klasör kilitlenemedi (%1): %2")
                      .arg(QDir::toNativeSeparators(QFile::decodeName(path)), systemReason(error));
        return NotPossible;
    }
    // The holder before may have removed the file after this program opened
    // it: a lock on a file no longer in the folder keeps nobody out.
    struct stat opened {}, named {};
    if (::fstat(fd, &opened) != 0 || ::stat(path.constData(), &named) != 0 || opened.st_dev != named.st_dev
        || opened.st_ino != named.st_ino) {
        ::close(fd);
        return TryLock(folder);
    }
    m_fd = fd;
    m_folder = folder;
    m_path = path;
    writeHolder();
    return Locked;
}

void TRegisterLock::Unlock()
{
    if (m_fd < 0)
        return;
    // Removed while still held, so the folder is left as it was found; a
    // program that opened the file a moment ago sees that it is gone once
    // it has the lock, and starts again. After a crash the file stays,
    // unlocked, and the next program takes it over.
    ::unlink(m_path.constData());
    ::close(m_fd);
    m_fd = -1;
    m_folder.clear();
}

void TRegisterLock::writeHolder()
{
    const QByteArray text = QStringLiteral("host=%1\nuser=%2\npid=%3\nsince=%4\n")
                                .arg(QSysInfo::machineHostName(), userName())
                                .arg(qint64(::getpid()))
                                .arg(QDateTime::currentDateTime().toString(Qt::ISODate))
                                .toUtf8();
    // Best effort: the lock itself is what keeps others out; the text only
    // names the holder in their message.
    if (::ftruncate(m_fd, 0) == 0 && ::pwrite(m_fd, text.constData(), size_t(text.size()), 0) == text.size())
        ::fsync(m_fd);
}

void TRegisterLock::readHolder(int fd)
{
    char buffer[1024];
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
    if (n <= 0)
        return;
    for (const QString &line : QString::fromUtf8(buffer, int(n)).split(QLatin1Char('\n'))) {
        const QString key = line.section(QLatin1Char('='), 0, 0);
        const QString value = line.section(QLatin1Char('='), 1);
        if (key == QLatin1String("host"))
            m_holder.host = value;
        else if (key == QLatin1String("user"))
            m_holder.user = value;
        else if (key == QLatin1String("pid"))
            m_holder.pid = value.toLongLong();
        else if (key == QLatin1String("since"))
            m_holder.since = QDateTime::fromString(value, Qt::ISODate);
    }
}

QString TRegisterLock::Describe(const Holder &holder)
{
    const QString unknown = QStringLiteral("bilinmiyor");
    return QStringLiteral("Bilgisayar: %1\nKullanıcı: %2\nAçıldığı zaman: %3")
        .arg(holder.host.isEmpty() ? unknown : holder.host, holder.user.isEmpty() ? unknown : holder.user,
             holder.since.isValid() ? holder.since.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : unknown);
}
