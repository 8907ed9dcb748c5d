/*
 * Spells numbers in Turkish as one word of lower-case parts. The number is split into groups of
 * three digits from the lowest; each non-zero group is spelled by belowThousand and gets its group
 * word prepended. qpAmountInWords applies this separately to the lira and kuruş parts and
 * capitalises each one's first letter.
 */
#include "report/expr/amount_in_words.h"

#include "data/turkish_text.h"

namespace {

const char *const kOnes[] = {"", "bir", "iki", "üç", "dört", "beş", "altı", "yedi", "sekiz", "dokuz"};
const char *const kTens[] = {"", "on", "yirmi", "otuz", "kırk", "elli", "altmış", "yetmiş", "seksen", "doksan"};
// Groups of three digits from the lowest; the largest a qint64 of kuruş holds.
const char *const kGroups[] = {"", "bin", "milyon", "milyar", "trilyon", "katrilyon"};

// Example: 250 gives hundreds 2, so "iki" + "yüz", then kTens[5] "elli" and kOnes[0] "", giving
// "ikiyüzelli". When hundreds is 1, only "yüz" is written.
QString belowThousand(int n)
{
    QString s;
    const int hundreds = n / 100;
    if (hundreds > 1)
        s += QString::fromUtf8(kOnes[hundreds]);
    if (hundreds > 0)
        s += QString::fromUtf8("yüz");
    s += QString::fromUtf8(kTens[n / 10 % 10]);
    s += QString::fromUtf8(kOnes[n % 10]);
    return s;
}

QString capitalised(const QString &s)
{
    return s.isEmpty() ? s : turkishUpper(s.at(0)) + s.mid(1);
}

} // namespace

QString qpNumberInWords(qint64 number)
{
    if (number == 0)
        return QString::fromUtf8("sıfır");
    QString words;
    for (int group = 0; number > 0; ++group, number /= 1000) {
        const int part = int(number % 1000);
        // Zero groups add nothing, so 1000000 gives just "birmilyon".
        if (part == 0)
            continue;
        // One thousand is "bin" alone; one million is "birmilyon".
        const QString head = (group == 1 && part == 1) ? QString() : belowThousand(part);
        words.prepend(head + QString::fromUtf8(kGroups[group]));
    }
    return words;
}

QString qpAmountInWords(qint64 kurus)
{
    QString out;
    if (kurus < 0) {
        out = QStringLiteral("Eksi ");
        kurus = -kurus;
    }
    // Example: 125050 kuruş gives 1250 lira, spelled "Binikiyüzelli Türk Lirası", and then 50,
    // spelled " Elli Kuruş". A remainder of 0 kuruş adds no kuruş part.
    out += capitalised(qpNumberInWords(kurus / 100)) + QString::fromUtf8(" Türk Lirası");
    if (kurus % 100 != 0)
        out += QLatin1Char(' ') + capitalised(qpNumberInWords(kurus % 100)) + QString::fromUtf8(" Kuruş");
    return out;
}
