#include "zip_package.h"

#include "db_error.h"

#include <QDir>
#include <QFile>
#include <zip.h>

ZipPackage::ZipPackage(const QString &path) : m_path(path)
{
    int code = 0;
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!m_zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString reason = QString::fromLocal8Bit(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw EDatabaseError(QStringLiteral("'%1' açılamadı: %2").arg(QDir::toNativeSeparators(path), reason));
    }
}

ZipPackage::~ZipPackage()
{
    zip_discard(m_zip);
}

bool ZipPackage::Has(const QString &entry) const
{
    return zip_name_locate(m_zip, entry.toUtf8().constData(), 0) >= 0;
}

void ZipPackage::Parse(const QString &entry, const std::function<bool(QXmlStreamReader &)> &token,
                       const std::function<bool(const QByteArray &)> &after) const
{
    zip_file_t *file = zip_fopen(m_zip, entry.toUtf8().constData(), 0);
    if (!file)
        throw EDatabaseError(QStringLiteral("'%1' içinde '%2' bölümü yok.").arg(QDir::toNativeSeparators(m_path), entry));
    const auto closeFile = qScopeGuard([file] { zip_fclose(file); });
    const auto broken = [&](const QString &why) {
        return EDatabaseError(QStringLiteral("'%1' dosyasının '%2' bölümü okunamadı: %3")
                                  .arg(QDir::toNativeSeparators(m_path), entry, why));
    };
    QXmlStreamReader xml;
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    QByteArray last; // what the reader was given last: its unparsed rest lies in it
    bool more = true;
    bool wanted = true;
    while (wanted) {
        const QXmlStreamReader::TokenType type = xml.readNext();
        if (type == QXmlStreamReader::Invalid) {
            if (xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                throw broken(xml.errorString());
            if (!more)
                throw broken(xml.errorString());
            const zip_int64_t n = zip_fread(file, chunk.data(), zip_uint64_t(chunk.size()));
            if (n < 0)
                throw broken(QString::fromLocal8Bit(zip_strerror(m_zip)));
            more = n > 0;
            last = QByteArray(chunk.constData(), qsizetype(n));
            xml.addData(last);
            continue;
        }
        if (type == QXmlStreamReader::EndDocument)
            return;
        wanted = token(xml);
    }
    if (!after || !after(last))
        return;
    for (;;) {
        const zip_int64_t n = zip_fread(file, chunk.data(), zip_uint64_t(chunk.size()));
        if (n <= 0 || !after(QByteArray(chunk.constData(), qsizetype(n))))
            return;
    }
}
