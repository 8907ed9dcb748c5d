/*
 * Turns register rows into lines of the server's COPY text format and back, and hashes those
 * lines. Values are first brought to one canonical text by Number, Money and Canonical.
 * AppendCopyLine writes the rowid and the columns with COPY escapes and pictures in hex, and
 * ParseCopyLine reverses it, canonicalising each value as it reads. TRowChecksum feeds each row's
 * line into SHA-256, so two registers whose rows print the same lines in the same order give the
 * same sum.
 */
#include "register_rows.h"

#include "dataset.h"
#include "db_error.h"
#include "member_store.h"
#include "server_schema.h"

#include <QDate>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// The escapes of the COPY text format, both ways.
void appendEscaped(QByteArray &out, const QByteArray &value)
{
    // Each run of ordinary bytes is copied in one append, then the escape of the byte that ended
    // the run is written: a tab inside "a<tab>b" becomes a backslash and t. The default case can
    // only be a carriage return, the fourth byte the inner loop stops at.
    const char *p = value.constData();
    const char *end = p + value.size();
    while (p < end) {
        const char *plain = p;
        while (p < end && *p != '\\' && *p != '\t' && *p != '\n' && *p != '\r')
            ++p;
        out.append(plain, p - plain);
        if (p == end)
            break;
        switch (*p) {
        case '\\': out.append("\\\\", 2); break;
        case '\t': out.append("\\t", 2); break;
        case '\n': out.append("\\n", 2); break;
        default: out.append("\\r", 2); break;
        }
        ++p;
    }
}

// A backslash as the last byte is kept as it is. The letters b, f, n, r, t and v give their
// control bytes, and up to three octal digits give one byte ("\12" is 10, a newline). Any other
// character stands for itself, so two backslashes give one.
QByteArray unescaped(const char *p, const char *end)
{
    QByteArray out;
    out.reserve(end - p);
    while (p < end) {
        if (*p != '\\' || p + 1 == end) {
            out.append(*p++);
            continue;
        }
        const char c = p[1];
        p += 2;
        switch (c) {
        case 'b': out.append('\b'); break;
        case 'f': out.append('\f'); break;
        case 'n': out.append('\n'); break;
        case 'r': out.append('\r'); break;
        case 't': out.append('\t'); break;
        case 'v': out.append('\v'); break;
        default:
            if (c >= '0' && c <= '7') {
                int v = c - '0';
                for (int i = 0; i < 2 && p < end && *p >= '0' && *p <= '7'; ++i)
                    v = v * 8 + (*p++ - '0');
                out.append(char(v));
            } else {
                out.append(c);
            }
        }
    }
    return out;
}

EDatabaseError badLine(const QString &why) { return EDatabaseError(QStringLiteral("Sunucudan okunan satır çözülemedi: %1").arg(why)); }

// The whole text must be a number: after trimming, strtod must use every byte, so "12,5" or
// "12abc" is refused, and so is an empty value.
std::optional<double> numberOf(const QByteArray &text)
{
    const QByteArray t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    char *end = nullptr;
    const double v = std::strtod(t.constData(), &end);
    if (end != t.constData() + t.size())
        return std::nullopt;
    return v;
}

} // namespace

namespace RegisterRows {

QByteArray ColumnList(const QString &file)
{
    // rowid comes first and unquoted, then each stored column quoted, in MemberStore's order,
    // which is also the order of TRegisterRow::values.
    QByteArray list = "rowid";
    for (const TColumnDef &c : MemberStore::Columns(file))
        list += ", " + ServerSchema::Quoted(c.name).toUtf8();
    return list;
}

QByteArray Table(const QString &file) { return ServerSchema::Quoted(ServerSchema::TableName(file)).toUtf8(); }

QByteArray Number(double value)
{
    // std::to_chars without a format gives the shortest text that reads back to the same double,
    // e.g. 0.1 as "0.1"; 32 bytes hold the longest such form.
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QByteArray(buffer, int(r.ptr - buffer));
}

QByteArray Money(double value)
{
    // The value is rounded to whole kuruş first: 12.5 is 1250 and prints "12.50", -0.05 is -5 and
    // prints "-0.05", and -0.004 rounds to 0 and prints "0.00" with no sign. The magnitude is
    // negated as unsigned, so the most negative count does not overflow.
    const long long cents = std::llround(value * 100.0);
    const unsigned long long magnitude = cents < 0 ? 0ULL - static_cast<unsigned long long>(cents) : cents;
    return QByteArray(cents < 0 ? "-" : "") + QByteArray::number(magnitude / 100) + '.'
           + QByteArray::number(magnitude % 100).rightJustified(2, '0');
}

std::optional<QByteArray> Canonical(TFieldType type, const QByteArray &text)
{
    switch (type) {
    case ftFloat:
    case ftCurrency: {
        const auto v = numberOf(text);
        if (!v)
            return std::nullopt;
        return type == ftFloat ? Number(*v) : Money(*v);
    }
    case ftDate: {
        // A date must read as ISO and is written back in ISO form; anything else is refused. Types
        // other than numbers, money and dates pass through unchanged.
        const QDate d = QDate::fromString(QString::fromLatin1(text.trimmed()), Qt::ISODate);
        if (!d.isValid())
            return std::nullopt;
        return d.toString(Qt::ISODate).toLatin1();
    }
    default: return text;
    }
}

void AppendCopyLine(QByteArray &out, const TRegisterRow &row, const QList<TColumnDef> &columns)
{
    out.append(QByteArray::number(row.rowid));
    for (int i = 0; i < columns.size(); ++i) {
        out.append('\t');
        // value(i) gives nullopt past the row's end, so a row with fewer values than columns
        // writes \N for each missing one.
        const std::optional<QByteArray> &v = row.values.value(i);
        if (!v) {
            out.append("\\N", 2);
        } else if (columns[i].type == ftGraphic) {
            // Two backslashes and x, which the COPY reader turns into \x, the server's hex form of
            // binary: bytes 01 and FF go out as \\x01ff.
            out.append("\\\\x", 3);
            out.append(v->toHex());
        } else {
            appendEscaped(out, *v);
        }
    }
    out.append('\n');
}

TRegisterRow ParseCopyLine(const QByteArray &line, const QList<TColumnDef> &columns)
{
    TRegisterRow row;
    row.values.reserve(columns.size());
    const char *p = line.constData();
    const char *end = p + line.size();
    // Field -1 is the rowid. Each pass takes the text up to the next raw tab, since tabs inside
    // values arrive escaped.
    int field = -1;
    while (true) {
        const char *start = p;
        while (p < end && *p != '\t')
            ++p;
        if (field == -1) {
            bool ok = false;
            row.rowid = QByteArray(start, int(p - start)).toLongLong(&ok);
            if (!ok)
                throw badLine(QStringLiteral("satır numarası yok"));
        } else {
            if (field >= columns.size())
                throw badLine(QStringLiteral("fazla alan"));
            // Only the bare two bytes \N mean blank; an escaped backslash followed by N unescapes
            // to text.
            if (p - start == 2 && start[0] == '\\' && start[1] == 'N') {
                row.values.append(std::nullopt);
            } else {
                QByteArray text = unescaped(start, p);
                const TColumnDef &c = columns[field];
                if (c.type == ftGraphic) {
                    // After unescaping, a picture reads \x followed by the digits: "\x01ff" leaves
                    // hex "01ff", four digits for two bytes.
                    const QByteArray hex = text.mid(2);
                    const QByteArray bytes = QByteArray::fromHex(hex);
                    // fromHex passes over what is not a digit: the sizes tell.
                    if (!text.startsWith("\\x") || bytes.size() * 2 != hex.size())
                        throw badLine(QStringLiteral("'%1' alanı onaltılık değil").arg(c.name));
                    row.values.append(bytes);
                } else {
                    const auto value = Canonical(c.type, text);
                    if (!value)
                        throw badLine(QStringLiteral("'%1' alanında '%2' okunamadı").arg(c.name, QString::fromUtf8(text)));
                    row.values.append(*value);
                }
            }
        }
        ++field;
        // A trailing tab yields one more, empty field. Too many fields raise above, too few raise
        // after the loop.
        if (p == end)
            break;
        ++p;
    }
    if (row.values.size() != columns.size())
        throw badLine(QStringLiteral("%1 alan bekleniyordu, %2 geldi").arg(columns.size()).arg(row.values.size()));
    return row;
}

} // namespace RegisterRows

TRowChecksum::TRowChecksum(const QList<TColumnDef> &columns) : m_columns(columns) {}

void TRowChecksum::Add(const TRegisterRow &row)
{
    // One line buffer is reused for every row and cleared first, so each hash input is exactly
    // that row's line, newline included.
    m_line.clear();
    RegisterRows::AppendCopyLine(m_line, row, m_columns);
    m_hash.addData(m_line);
    ++m_rows;
}

QByteArray TRowChecksum::Result() { return m_hash.result().toHex(); }
