#include "export_file.h"

#include "report/core/string_table.h"
#include "report/core/system_error.h"
#include "report/model/model_errors.h"
#include "report/model/report.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <sys/stat.h>

// Without Commit, QSaveFile removes the temporary file when it goes, so
// an export that stops on an error leaves nothing behind.

namespace {

// The descriptor a name stands for when it is one of this process's own
// open files (/dev/stdout is a link to /proc/self/fd/1): written through
// the descriptor, which needs no permission to open the file again.
int ownDescriptor(const QString &fileName)
{
    static const QRegularExpression own(QStringLiteral("^/(?:proc/self|dev)/fd/(\\d+)$"));
    QString name = fileName;
    for (int hops = 0; hops < 8; ++hops) {
        if (const QRegularExpressionMatch m = own.match(name); m.hasMatch())
            return m.captured(1).toInt();
        const QFileInfo info(name);
        if (!info.isSymLink())
            break;
        name = info.symLinkTarget();
    }
    return -1;
}

bool isSpecialFile(const QString &fileName)
{
    struct stat st {};
    return ::stat(QFile::encodeName(fileName).constData(), &st) == 0 && !S_ISREG(st.st_mode) &&
           !S_ISDIR(st.st_mode);
}

} // namespace

TqpExportFile::TqpExportFile(const QString &fileName)
    : m_direct(isSpecialFile(fileName)), m_file(fileName), m_special(fileName)
{
    QFileDevice &device = m_direct ? static_cast<QFileDevice &>(m_special) : m_file;
    const int descriptor = m_direct ? ownDescriptor(fileName) : -1;
    const bool opened = descriptor >= 0 ? m_special.open(descriptor, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)
                                        : device.open(QIODevice::WriteOnly);
    if (!opened)
        fail(device);
}

void TqpExportFile::Commit()
{
    // A write that failed on the way (a full disk) shows here as well.
    if (m_direct) {
        if (!m_special.flush() || m_special.error() != QFileDevice::NoError)
            fail(m_special);
        m_special.close();
    } else if (!m_file.commit()) {
        fail(m_file);
    }
}

void TqpExportFile::fail(const QFileDevice &device)
{
    QString reason = qpSystemErrorText(device.errorString());
    reason.replace(QLatin1Char('\n'), QLatin1Char(' '));
    throw EWriteError(qpLoadStr(qpMsgFileNotSaved).arg(m_file.fileName(), reason));
}
