#include "export_file.h"

#include "report/core/string_table.h"
#include "report/core/system_error.h"
#include "report/model/model_errors.h"
#include "report/model/report.h"

#include <sys/stat.h>

// Without Commit, QSaveFile removes the temporary file when it goes, so
// an export that stops on an error leaves nothing behind.

namespace {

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
    if (!device.open(QIODevice::WriteOnly))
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
