/*
 * Turns cell values into the dates and amounts member fields take, and tells date formats from
 * number formats. ToDate and ToNumber use a typed cell from a reader as it is, and parse text only
 * when the cell is not one.
 */
#include "sheet_values.h"

#include <QRegularExpression>
#include <cmath>

namespace SheetValues {

QDate SerialDate(double serial, bool from1904)
{
    if (!std::isfinite(serial) || serial < (from1904 ? 0 : 1) || serial > 2958465)
        return QDate();
    // floor drops the time of day, so 45000.75 is the same day as 45000.
    const qint64 day = qint64(std::floor(serial));
    if (from1904)
        return QDate(1904, 1, 1).addDays(day);
    if (day == 60)
        return QDate();
    // Day 1 is 31 Dec 1899 plus 1, which is 1 Jan 1900. Day 61 is 30 Dec 1899 plus 61, which is 1
    // Mar 1900, skipping the phantom 60.
    return QDate(1899, 12, day < 60 ? 31 : 30).addDays(day);
}

QDate ToDate(const QVariant &cell)
{
    if (cell.typeId() == QMetaType::QDate)
        return cell.toDate();
    if (cell.typeId() == QMetaType::Double)
        return SerialDate(cell.toDouble());
    const QString text = cell.toString().trimmed();
    static const QRegularExpression dmy(QStringLiteral("^(\\d{1,2})[./-](\\d{1,2})[./-](\\d{4})$"));
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    // A four-digit year last marks d.M.yyyy, so "5/3/2024" is 5 March 2024. An impossible day such
    // as "31.02.2024" gives an invalid QDate.
    if (const auto m = dmy.match(text); m.hasMatch())
        return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (const auto m = iso.match(text); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // A serial number written as text, as a CSV of a date column may hold it.
    bool number = false;
    const double serial = text.toDouble(&number);
    return number ? SerialDate(serial) : QDate();
}

double ToNumber(const QVariant &cell, bool *ok)
{
    *ok = false;
    if (cell.typeId() == QMetaType::Double) {
        *ok = true;
        return cell.toDouble();
    }
    QString t = cell.toString().trimmed();
    // A ₺, TL or TRY at either end is removed, in any letter case.
    static const QRegularExpression currency(QStringLiteral("(?i)^(₺|tl|try)\\s*|\\s*(₺|tl|try)$"));
    t.remove(currency);
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    if (t.isEmpty())
        return 0;
    const qsizetype dot = t.lastIndexOf(QLatin1Char('.')), comma = t.lastIndexOf(QLatin1Char(','));
    QChar decimal;
    // For "1.234,50" the comma is last, so it is decimal: the dots are removed and the comma
    // becomes a dot, giving 1234.50. For "1.500" the lone dot sits before three digits, so there
    // is no decimal and the dot is removed, giving 1500.
    if (dot >= 0 && comma >= 0)
        decimal = dot > comma ? QLatin1Char('.') : QLatin1Char(',');
    else if (comma >= 0)
        decimal = t.count(QLatin1Char(',')) == 1 ? QLatin1Char(',') : QChar();
    else if (dot >= 0)
        decimal = t.count(QLatin1Char('.')) == 1 && t.size() - dot - 1 != 3 ? QLatin1Char('.') : QChar();
    const QChar grouping = decimal == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
    const QChar other = decimal.isNull() ? (comma >= 0 ? QLatin1Char(',') : QLatin1Char('.')) : grouping;
    t.remove(other);
    if (!decimal.isNull())
        t.replace(decimal, QLatin1Char('.'));
    static const QRegularExpression plain(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    // Anything other than a plain signed number after this, such as "12a", returns 0 with ok
    // false.
    if (!plain.match(t).hasMatch())
        return 0;
    return t.toDouble(ok);
}

bool IsDateFormat(int id, const QString &code)
{
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47))
        return true;
    // Letters inside quoted text or brackets do not count, so the code 0.00 "days" is not a date.
    bool quoted = false, bracket = false;
    for (const QChar c : code) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('['))
            bracket = true;
        else if (!quoted && c == QLatin1Char(']'))
            bracket = false;
        else if (!quoted && !bracket && QStringLiteral("dDmMyY").contains(c))
            return true;
    }
    return false;
}

QString BooleanText(bool value)
{
    return value ? QStringLiteral("DOĞRU") : QStringLiteral("YANLIŞ");
}

} // namespace SheetValues
