#pragma once
// Amounts of money in Turkish words, as receipts and invoices spell them:
// the lira part as one word with only its first letter capitalised
// ("Binikiyüzelli Türk Lirası"), then the kuruş part likewise
// ("Elli Kuruş"). Receipts write "Bin", never "Birbin", and "Yüz", never
// "Biryüz". Nothing is "Sıfır Türk Lirası"; no kuruş part when the kuruş are 0;
// a negative amount begins with "Eksi".

#include <QString>

// The number 0..999 999 999 999 999 in lower-case words run together
// ("binikiyüzelli"); 0 is "sıfır".
QString qpNumberInWords(qint64 number);

// The amount given in kuruş (hundredths of a lira).
QString qpAmountInWords(qint64 kurus);
