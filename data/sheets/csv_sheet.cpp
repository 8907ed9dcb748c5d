/*
 * Loads a whole CSV file into memory, guesses its encoding and separator from the bytes, and, in
 * ReadRows, splits it with libcsv in fixed chunks. The parser's callbacks collect the fields of
 * each record into a row, then hand the trimmed row to the caller's sink until the sink answers
 * false.
 */
#include "csv_sheet.h"

#include "db_error.h"
#include "rtf_code_page.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>

extern "C" {
#include <csv.h>
}

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// The separator of the first record: the candidate seen most often outside quotes.
char findSeparator(const QByteArray &bytes)
{
    // Ties go to the earlier candidate, and with no candidate seen ';' is chosen; "a,b;c,d" gives
    // ','.
    int counts[3] = {0, 0, 0};
    const char candidates[3] = {';', ',', '\t'};
    bool quoted = false;
    for (qsizetype i = 0; i < bytes.size() && i < 65536; ++i) {
        const char c = bytes[i];
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r'))
            break;
        else if (!quoted)
            for (int k = 0; k < 3; ++k)
                counts[k] += c == candidates[k];
    }
    int best = 0;
    for (int k = 1; k < 3; ++k)
        if (counts[k] > counts[best])
            best = k;
    return candidates[best];
}

struct Collector {
    // The caller's sink, called only while `wanted` holds.
    const SheetReader::RowSink *take;
    QVariantList row;
    bool wanted = true;
};

void onField(void *data, size_t length, void *collector)
{
    auto *c = static_cast<Collector *>(collector);
    const QString text = QString::fromUtf8(static_cast<const char *>(data), qsizetype(length));
    // An empty field becomes a null value, not an empty text.
    c->row.append(text.isEmpty() ? QVariant() : QVariant(text));
}

void onRecord(int, void *collector)
{
    auto *c = static_cast<Collector *>(collector);
    // Once the sink answers false it is not called again, although the current chunk is still
    // parsed.
    if (c->wanted)
        c->wanted = (*c->take)(c->row);
    c->row = QVariantList();
}

} // namespace

CsvSheet::CsvSheet(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("'%1' açılamadı: %2").arg(QDir::toNativeSeparators(path), f.errorString()));
    m_bytes = f.readAll();
    // Detection runs before the byte order mark is stripped, since that mark alone decides UTF-8.
    m_detected = m_encoding = Detect(m_bytes);
    if (m_bytes.startsWith(kUtf8Bom))
        m_bytes.remove(0, kUtf8Bom.size());
    m_separator = findSeparator(m_bytes);
}

CsvSheet::Encoding CsvSheet::Detect(const QByteArray &bytes)
{
    if (bytes.startsWith(kUtf8Bom))
        return Utf8;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(utf8.decode(bytes));
    // The stateless decoder reports any invalid sequence in the whole of the bytes.
    return utf8.hasError() ? Windows1254 : Utf8;
}

void CsvSheet::ReadRows(int, const RowSink &take)
{
    // The separators and quotes are ASCII in both encodings, so the bytes
    // are split as UTF-8 once the Turkish code page has been converted.
    const QByteArray text = m_encoding == Utf8 ? m_bytes : rtfDecode(m_bytes, 1254).toUtf8();
    csv_parser parser;
    if (csv_init(&parser, CSV_APPEND_NULL) != 0)
        throw EDatabaseError(QStringLiteral("CSV okuyucusu başlatılamadı."));
    const auto freeParser = qScopeGuard([&parser] { csv_free(&parser); });
    csv_set_delim(&parser, static_cast<unsigned char>(m_separator));
    const RowSink trimmed = [&take](QVariantList &row) {
        TrimRow(row);
        return take(row);
    };
    Collector collector{&trimmed, {}};
    constexpr qsizetype kChunk = 1 << 16;
    // Parsing stops between chunks once the sink has declined.
    for (qsizetype at = 0; at < text.size() && collector.wanted; at += kChunk) {
        const qsizetype n = std::min(kChunk, text.size() - at);
        if (csv_parse(&parser, text.constData() + at, size_t(n), onField, onRecord, &collector) != size_t(n))
            throw EDatabaseError(QStringLiteral("CSV dosyası okunamadı: %1").arg(QString::fromUtf8(csv_strerror(csv_error(&parser)))));
    }
    // Flushes a last record that has no line break after it.
    if (collector.wanted)
        csv_fini(&parser, onField, onRecord, &collector);
}
