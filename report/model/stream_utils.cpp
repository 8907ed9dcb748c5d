/*
 * Reads and writes the primitive fields of the binary template stream: little-endian bytes, words
 * and 32-bit integers, code-page text with a 16-bit length and a trailing byte, memos of such
 * strings joined by byte 13 and ended by 0, fonts, and a 32-bit end position written as a
 * placeholder and patched after its block. A short read raises EReadError and a failed write
 * raises EWriteError. Text with a character outside the code page is refused, unless
 * qpReplaceUnmappedText marked the stream; then that character is written as '?'. Templates older
 * than version 23 use zero-terminated text instead.
 */
#include "report/model/stream_utils.h"

#include "report/core/code_page.h"
#include "report/core/string_table.h"
#include "report/model/model_errors.h"
#include "report/model/model_globals.h"

#include <QBuffer>
#include <QtEndian>
#include <cstring>
#include <limits>

namespace {

void readExactly(QIODevice &s, char *to, qint64 n)
{
    // A count of zero or less reads nothing, so an empty counted string leaves the stream where it
    // is.
    if (n <= 0)
        return;
    // Prepared pages are read from memory a field at a time: copied straight
    // out of the buffer's bytes, without a device read's bookkeeping for
    // every few bytes.
    if (auto *memory = qobject_cast<QBuffer *>(&s); memory && (memory->openMode() & QIODevice::Unbuffered)) {
        const qint64 at = memory->pos();
        const QByteArray &bytes = memory->data();
        // Reading past the end of the buffer's bytes counts as a short read, the same as a device
        // read that returns fewer bytes.
        if (at + n > bytes.size())
            throw EReadError(qpLoadStr(qpMsgStreamRead));
        std::memcpy(to, bytes.constData() + at, size_t(n));
        // The buffer's position has to be moved by hand because the bytes were not read through
        // the device.
        memory->seek(at + n);
        return;
    }
    if (s.read(to, n) != n)
        throw EReadError(qpLoadStr(qpMsgStreamRead));
}

void writeBytes(QIODevice &s, const char *from, qint64 n)
{
    if (n > 0 && s.write(from, n) != n)
        throw EWriteError(s.errorString());
}

template<typename T>
void writeLE(QIODevice &s, T v)
{
    char b[sizeof(T)];
    // The bytes are written least significant first whatever the host's byte order; for example,
    // the word 0x1234 goes out as 34 12.
    qToLittleEndian(v, b);
    writeBytes(s, b, sizeof(T));
}

template<typename T>
T readLE(QIODevice &s)
{
    char b[sizeof(T)];
    readExactly(s, b, sizeof(T));
    return qFromLittleEndian<T>(b);
}

void writeCounted(QIODevice &s, const QByteArray &bytes)
{
    // The length travels in a single word, so a counted string holds at most 65535 bytes; longer
    // text raises an error and is not cut.
    if (bytes.size() > 0xFFFF)
        throw EWriteError(qpLoadStr(qpMsgStringTooLong).arg(bytes.size()));
    qpWriteWord(s, quint16(bytes.size()));
    writeBytes(s, bytes.constData(), bytes.size());
}

QByteArray readCounted(QIODevice &s)
{
    // A count of 0 gives an empty array, and readExactly then reads nothing.
    QByteArray bytes(qpReadWord(s), Qt::Uninitialized);
    readExactly(s, bytes.data(), bytes.size());
    return bytes;
}

const char *const kReplaceUnmapped = "qpReplaceUnmappedText";

QByteArray encode(const QIODevice &s, const QString &text)
{
    // The stream's mark is looked up only for the rare text that needs it.
    try {
        // The refusing conversion is tried first, and the stream's mark is consulted only when a
        // character is missing; the second pass then writes '?' for it.
        return qpToAnsi(text);
    } catch (const EWriteError &) {
        if (!s.property(kReplaceUnmapped).toBool())
            throw;
        return qpToAnsi(text, utReplace);
    }
}

// Bytes up to a 0 byte (consumed), for the old string forms.
QByteArray readUpToZero(QIODevice &s)
{
    QByteArray bytes;
    for (char c; (c = char(qpReadByte(s))) != 0;)
        bytes.append(c);
    return bytes;
}

} // namespace

// Swaps the two lowest bits and keeps the rest: 1 becomes 2, 2 becomes 1, 3 stays 3 and 5 becomes
// 6. Applying it twice gives back the input, which is why reading uses the same mapping.
int qpGetFontStyle(int styleSet) { return (styleSet & ~3) | ((styleSet & 1) << 1) | ((styleSet & 2) >> 1); }
int qpSetFontStyle(int code) { return qpGetFontStyle(code); }

QByteArray qpToAnsi(const QString &text, TqpUnmappedText unmapped)
{
    // At most one byte per UTF-16 unit; a surrogate pair writes a single '?', so the array is cut
    // to n at the end.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = qpCharToAnsi(text.at(i));
        if (b >= 0) {
            bytes[n++] = char(b);
            continue;
        }
        // A surrogate pair is one character.
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        if (unmapped == utRefuse)
            throw EWriteError(qpLoadStr(qpMsgNotInCodePage).arg(text.mid(i, pair ? 2 : 1), text.left(200)));
        bytes[n++] = '?';
        if (pair)
            ++i;
    }
    bytes.truncate(n);
    return bytes;
}

QString qpFromAnsi(const QByteArray &bytes)
{
    // Each byte gives exactly one character, so the text has the same length as the bytes.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = qpAnsiToChar(uchar(bytes.at(i)));
    return text;
}

// Marks the device with a dynamic Qt property that encode reads; the mark lasts as long as the
// device object.
void qpReplaceUnmappedText(QIODevice &s) { s.setProperty(kReplaceUnmapped, true); }

void qpWriteByte(QIODevice &s, quint8 v) { writeLE(s, v); }
void qpWriteWord(QIODevice &s, quint16 v) { writeLE(s, v); }
void qpWriteInteger(QIODevice &s, qint32 v) { writeLE(s, v); }
void qpWriteBoolean(QIODevice &s, bool v) { qpWriteByte(s, v ? 1 : 0); }
quint8 qpReadByte(QIODevice &s) { return readLE<quint8>(s); }
quint16 qpReadWord(QIODevice &s) { return readLE<quint16>(s); }
qint32 qpReadInteger(QIODevice &s) { return readLE<qint32>(s); }
bool qpReadBoolean(QIODevice &s) { return qpReadByte(s) != 0; }

void qpWriteString(QIODevice &s, const QString &text)
{
    writeCounted(s, encode(s, text));
    // Each string is followed by a zero byte; the reader skips that byte whatever it holds.
    qpWriteByte(s, 0);
}

QString qpReadString(QIODevice &s)
{
    const QByteArray bytes = readCounted(s);
    qpReadByte(s); // the terminating byte, whatever it holds
    return qpFromAnsi(bytes);
}

void qpWriteMemo(QIODevice &s, const QStringList &lines)
{
    // The reader counts lines by their separators, not by this word; a count
    // beyond 65535 is capped so that it never wraps to 0 ("no lines").
    qpWriteWord(s, quint16(std::min<qsizetype>(lines.size(), 0xFFFF)));
    // A memo with no lines is stored as the word 0 followed by one 0 byte.
    if (lines.isEmpty()) {
        qpWriteByte(s, 0);
        return;
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        writeCounted(s, encode(s, lines.at(i)));
        // For example, {"a","b"} writes the count 2, then length 1, 'a', 13, then length 1, 'b',
        // 0.
        qpWriteByte(s, i + 1 < lines.size() ? 13 : 0);
    }
}

void qpReadMemo(QIODevice &s, QStringList &lines)
{
    lines.clear();
    // Only a count of 0 is acted on; otherwise lines are read until a separator byte of 0,
    // whatever the count says.
    if (qpReadWord(s) == 0) {
        qpReadByte(s);
        return;
    }
    quint8 separator;
    do {
        lines.append(qpFromAnsi(readCounted(s)));
        separator = qpReadByte(s);
    } while (separator != 0);
}

QString qpReadString22(QIODevice &s) { return qpFromAnsi(readUpToZero(s)); }

void qpReadMemo22(QIODevice &s, QStringList &lines)
{
    lines.clear();
    const QByteArray bytes = readUpToZero(s);
    // Splits at byte 13. A trailing 13 adds no empty line, but two 13s in a row give one, so "a",
    // 13, 13, "b" gives "a", "" and "b"; empty input gives no lines.
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes.at(i) == 13) {
            lines.append(qpFromAnsi(bytes.mid(start, i - start)));
            start = i + 1;
        }
    if (start < bytes.size())
        lines.append(qpFromAnsi(bytes.mid(start)));
}

// qpVersion is the version of the template being read; below 23, strings carry no length word.
QString qpReadVersionString(QIODevice &s) { return qpVersion < 23 ? qpReadString22(s) : qpReadString(s); }

void qpReadVersionMemo(QIODevice &s, QStringList &lines)
{
    if (qpVersion < 23)
        qpReadMemo22(s, lines);
    else
        qpReadMemo(s, lines);
}

qint64 qpWriteEndPlaceholder(QIODevice &s)
{
    // Reserves four bytes for the end position; the caller keeps the returned offset and passes it
    // to qpPatchEndPosition once the block is written.
    const qint64 at = s.pos();
    qpWriteInteger(s, 0);
    return at;
}

void qpPatchEndPosition(QIODevice &s, qint64 placeholder)
{
    const qint64 end = s.pos();
    // The position is stored as a signed 32-bit value, so a block ending beyond that range cannot
    // be patched.
    if (end > std::numeric_limits<qint32>::max())
        throw EWriteError(qpLoadStr(qpMsgStreamTooLong));
    if (!s.seek(placeholder))
        throw EWriteError(s.errorString());
    qpWriteInteger(s, qint32(end));
    // Returns to the end so that writing continues after the block.
    if (!s.seek(end))
        throw EWriteError(s.errorString());
}

qint64 qpReadEndPosition(QIODevice &s)
{
    const qint64 end = qpReadInteger(s);
    // An end before the current position or beyond the stream's size means a damaged stream, so a
    // reader that skips to it never moves backwards or past the data.
    if (end < s.pos() || end > s.size())
        throw EReadError(qpLoadStr(qpMsgStreamRead));
    return end;
}

void qpWriteFont(QIODevice &s, const TqpFont &font)
{
    qpWriteString(s, font.Name);
    qpWriteInteger(s, font.Size);
    qpWriteWord(s, quint16(qpGetFontStyle(font.Style)));
    qpWriteInteger(s, qint32(font.Color));
    // Only the charset's low byte is kept, although it is stored in a word.
    qpWriteWord(s, quint16(font.Charset & 0xFF));
}

void qpReadFont(QIODevice &s, TqpFont &font)
{
    font.Name = qpReadString(s);
    font.Size = qpReadInteger(s);
    font.Style = qpSetFontStyle(qpReadWord(s));
    font.Color = quint32(qpReadInteger(s));
    font.Charset = qpReadWord(s) & 0xFF;
}
