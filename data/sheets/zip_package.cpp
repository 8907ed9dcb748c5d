/*
 * Wraps a libzip archive opened read-only. Read streams one entry's bytes in 64 KiB pieces to a
 * callback. Parse builds on Read by feeding each piece into a QXmlStreamReader as it arrives, so a
 * part is tokenized while it is decompressed. Failures to open, find, read or parse an entry raise
 * EDatabaseError naming the file and the entry.
 */
#include "zip_package.h"

#include "db_error.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <zip.h>

ZipPackage::ZipPackage(const QString &path) : m_path(path)
{
    int code = 0;
    // On failure, code receives libzip's error code, which is turned into text below.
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
    // zip_discard closes the archive without writing anything back.
    zip_discard(m_zip);
}

bool ZipPackage::Has(const QString &entry) const
{
    return zip_name_locate(m_zip, entry.toUtf8().constData(), 0) >= 0;
}

void ZipPackage::Read(const QString &entry, const std::function<bool(const QByteArray &)> &chunk) const
{
    zip_file_t *file = zip_fopen(m_zip, entry.toUtf8().constData(), 0);
    if (!file)
        throw EDatabaseError(QStringLiteral("'%1' içinde '%2' bölümü yok.").arg(QDir::toNativeSeparators(m_path), entry));
    // The guard closes the entry on every exit, including an exception thrown from chunk.
    const auto closeFile = qScopeGuard([file] { zip_fclose(file); });
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0)
            throw EDatabaseError(QStringLiteral("'%1' dosyasının '%2' bölümü okunamadı: %3")
                                     .arg(QDir::toNativeSeparators(m_path), entry, QString::fromLocal8Bit(zip_file_strerror(file))));
        // A read of zero bytes marks the end of the entry.
        if (n == 0 || !chunk(QByteArray(buffer.constData(), qsizetype(n))))
            return;
    }
}

void ZipPackage::Parse(const QString &entry, const std::function<bool(QXmlStreamReader &)> &token,
                       const std::function<bool(const QByteArray &)> &after) const
{
    QXmlStreamReader xml;
    bool wanted = true;
    const auto parsed = [&]() {
        for (;;) {
            const QXmlStreamReader::TokenType type = xml.readNext();
            if (type == QXmlStreamReader::Invalid) {
                // PrematureEndOfDocumentError only means all data added so far has been consumed,
                // so control returns to get the next piece; any other error is malformed XML.
                if (xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                    throw EDatabaseError(QStringLiteral("'%1' dosyasının '%2' bölümü okunamadı: %3")
                                             .arg(QDir::toNativeSeparators(m_path), entry, xml.errorString()));
                return; // wants the next piece
            }
            if (type == QXmlStreamReader::EndDocument || !token(xml)) {
                wanted = false;
                return;
            }
        }
    };
    bool ended = false; // the document, not just the parse
    Read(entry, [&](const QByteArray &piece) {
        // This line is reached only when after is set, because without after the previous piece
        // returned false and stopped Read.
        if (!wanted)
            return after(piece);
        xml.addData(piece);
        parsed();
        ended = xml.tokenType() == QXmlStreamReader::EndDocument;
        // When parsing stops inside this piece, after receives the whole piece, including bytes
        // already parsed. If the document ended, or no after was given, reading stops here.
        return wanted || (after && !ended && after(piece));
    });
    // If wanted is still true, the bytes ran out before the document ended.
    if (wanted)
        throw EDatabaseError(QStringLiteral("'%1' dosyasının '%2' bölümü okunamadı: %3")
                                 .arg(QDir::toNativeSeparators(m_path), entry, QStringLiteral("bölüm yarıda bitiyor")));
}
