/*
 * Checks Turkish identity numbers one at a time and across a member list, returning the reasons as
 * text rather than throwing.
 */
#include "identity_number.h"

#include <QHash>

namespace IdentityNumber {

QString Problem(const QString &number)
{
    if (number.size() != 11)
        return QStringLiteral("11 haneli olmalı (%1 hane yazılmış)").arg(number.size());
    int d[11];
    for (int i = 0; i < 11; ++i) {
        const QChar c = number[i];
        // Only ASCII digits pass, so full-width or other script digits are refused.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QStringLiteral("yalnız rakamlardan oluşmalı");
        d[i] = c.unicode() - '0';
    }
    if (d[0] == 0)
        return QStringLiteral("0 ile başlayamaz");
    // Example: digits 1 to 9 give odd 25 and even 20; 25*7-20 = 155, so the 10th digit must be 5,
    // and the sum of the first ten, 45+5 = 50, makes the 11th 0.
    const int odd = d[0] + d[2] + d[4] + d[6] + d[8];
    const int even = d[1] + d[3] + d[5] + d[7];
    // The difference may be negative; the check digit is its non-negative remainder.
    if (((odd * 7 - even) % 10 + 10) % 10 != d[9])
        return QStringLiteral("10. hanesi tutmuyor");
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += d[i];
    if (sum % 10 != d[10])
        return QStringLiteral("11. hanesi tutmuyor");
    return QString();
}

bool IsTurkish(const QString &nationality)
{
    // 't.c.', 'T C' and 'TC' all reduce to 'TC'; an empty or any other nationality is not Turkish.
    QString n = nationality.trimmed().toUpper();
    n.remove(QLatin1Char('.'));
    n.remove(QLatin1Char(' '));
    return n == QLatin1String("TC");
}

QList<QStringList> Problems(const QList<QVariantList> &members)
{
    // Filled in a first pass so the second can flag a duplicate on every holder, including
    // non-Turkish members whose number is otherwise unchecked.
    QHash<QString, QStringList> holders; // number -> the names that have it
    for (const QVariantList &m : members)
        if (const QString number = m.value(3).toString().trimmed(); !number.isEmpty())
            holders[number] << m.value(1).toString();
    QList<QStringList> rows;
    for (const QVariantList &m : members) {
        const QString number = m.value(3).toString().trimmed();
        QStringList wrong;
        if (IsTurkish(m.value(2).toString())) {
            if (number.isEmpty())
                wrong << QStringLiteral("yazılmamış");
            else if (const QString problem = Problem(number); !problem.isEmpty())
                wrong << QStringLiteral("geçersiz: %1").arg(problem);
        }
        if (!number.isEmpty() && holders.value(number).size() > 1)
            wrong << QStringLiteral("%1 üyede aynı").arg(holders.value(number).size());
        if (!wrong.isEmpty())
            rows << QStringList{QString::number(m.value(0).toDouble(), 'g', 15), m.value(1).toString(), number,
                                wrong.join(QStringLiteral("; "))};
    }
    return rows;
}

} // namespace IdentityNumber
