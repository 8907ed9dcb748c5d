/*
 * Turns a row of QVariants into one byte string, each value a one-byte tag followed by its
 * payload, and reads values back out of it. Writer appends values column by column into one buffer
 * and take() copies that buffer out as a row. pack() picks the Writer call from each QVariant's
 * type. The row has no column index: value() walks from the start with skip(), so reading column n
 * steps over n values first, while unpack() reads every column in a single pass.
 */
#include "packed_row.h"

#include <QDate>
#include <cstring>

namespace {
// Each stored value begins with one of these as a byte. tNull and tBlobPresent carry nothing after
// the tag, tDouble and tDate a fixed-size payload, tText and tBytes a length and then that many
// bytes.
enum Tag : char { tNull, tDouble, tDate, tText, tBytes, tBlobPresent };

// Writes a variable-length unsigned integer, seven bits per byte with the lowest bits first and
// the high bit set on every byte but the last. For example, 300 writes 0xAC (the low bits 0x2C
// with the continuation bit) and then 0x02.
void putLength(QByteArray &out, quint32 n)
{
    while (n >= 0x80) {
        out.append(char((n & 0x7f) | 0x80));
        n >>= 7;
    }
    out.append(char(n));
}

// Reverses putLength and leaves `p` just past the last length byte, so the caller reads the
// payload from there.
quint32 getLength(const char *&p)
{
    quint32 n = 0;
    int shift = 0;
    for (;;) {
        const auto b = quint8(*p++);
        n |= quint32(b & 0x7f) << shift;
        if (!(b & 0x80))
            return n;
        shift += 7;
    }
}

// Steps over one value and returns where the next begins.
const char *skip(const char *p)
{
    // The default case covers tNull and tBlobPresent, which have nothing after the tag.
    switch (*p++) {
    case tDouble: return p + sizeof(double);
    case tDate: return p + sizeof(qint32);
    case tText:
    case tBytes: { const quint32 n = getLength(p); return p + n; }
    default: return p;
    }
}

QVariant read(const char *p)
{
    switch (*p++) {
    // memcpy is used because the payload may sit at any byte offset in the row.
    case tDouble: { double d; std::memcpy(&d, p, sizeof d); return d; }
    case tDate: { qint32 j; std::memcpy(&j, p, sizeof j); return QDate::fromJulianDay(j); }
    case tText: { const quint32 n = getLength(p); return QString::fromUtf8(p, n); }
    case tBytes: { const quint32 n = getLength(p); return QByteArray(p, n); }
    // Only the presence of a blob is stored. It reads back as Bool true, which pack() maps to
    // blobPresent again.
    case tBlobPresent: return true;
    default: return QVariant();
    }
}
} // namespace

void PackedRow::Writer::null() { m_out.append(tNull); }

void PackedRow::Writer::number(double d)
{
    m_out.append(tDouble);
    m_out.append(reinterpret_cast<const char *>(&d), sizeof d);
}

void PackedRow::Writer::date(qint32 julianDay)
{
    m_out.append(tDate);
    m_out.append(reinterpret_cast<const char *>(&julianDay), sizeof julianDay);
}

void PackedRow::Writer::isoDate(const char *s, int n)
{
    // Only exactly ten characters with dashes at offsets 4 and 7 are parsed; any other text stores
    // no value.
    if (n != 10 || s[4] != '-' || s[7] != '-') {
        null();
        return;
    }
    // Returns -1 on any non-digit, and that makes the QDate invalid. For example, "1999-1x-05" is
    // stored as no value.
    auto digits = [s](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return -1;
            v = v * 10 + (s[i] - '0');
        }
        return v;
    };
    const QDate d(digits(0, 4), digits(5, 2), digits(8, 2));
    // Dates that parse but do not exist, such as month 13, are stored as no value too.
    d.isValid() ? date(qint32(d.toJulianDay())) : null();
}

void PackedRow::Writer::sized(char tag, const char *data, int size)
{
    m_out.append(tag);
    putLength(m_out, quint32(size));
    m_out.append(data, size);
}

void PackedRow::Writer::text(const char *utf8, int size) { sized(tText, utf8, size); }

void PackedRow::Writer::bytes(const QByteArray &b) { sized(tBytes, b.constData(), int(b.size())); }

void PackedRow::Writer::blobPresent() { m_out.append(tBlobPresent); }

PackedRow PackedRow::Writer::take()
{
    PackedRow row;
    row.m_bytes = QByteArray(m_out.constData(), m_out.size()); // exact size; the writer keeps its buffer
    m_out.resize(0);
    return row;
}

PackedRow PackedRow::pack(const QVector<QVariant> &values)
{
    Writer w;
    for (const QVariant &v : values) {
        switch (v.typeId()) {
        case QMetaType::UnknownType: w.null(); break;
        case QMetaType::Bool: w.blobPresent(); break;
        case QMetaType::QDate: w.date(qint32(v.toDate().toJulianDay())); break;
        case QMetaType::QString: {
            const QByteArray u = v.toString().toUtf8();
            w.text(u.constData(), int(u.size()));
            break;
        }
        case QMetaType::QByteArray: w.bytes(v.toByteArray()); break;
        default: w.number(v.toDouble());
        }
    }
    return w.take();
}

QVariant PackedRow::value(int column) const
{
    const char *p = m_bytes.constData();
    for (int i = 0; i < column; ++i)
        p = skip(p);
    return read(p);
}

QVector<QVariant> PackedRow::unpack(int columns) const
{
    QVector<QVariant> values;
    values.reserve(columns);
    const char *p = m_bytes.constData();
    for (int i = 0; i < columns; ++i) {
        // read() runs before skip() because both start at the same tag byte.
        values.append(read(p));
        p = skip(p);
    }
    return values;
}
