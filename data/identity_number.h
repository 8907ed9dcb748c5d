#pragma once
// The Turkish identity number (T.C. Kimlik No): 11 digits, the first not 0,
// the 10th = ((d1+d3+d5+d7+d9)*7 - (d2+d4+d6+d8)) mod 10 and the
// 11th = (d1+...+d10) mod 10.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace IdentityNumber {

// Why `number` is not a Turkish identity number, in Turkish; empty when it is one.
QString Problem(const QString &number);

// Whether a member of this nationality carries a Turkish identity number.
bool IsTurkish(const QString &nationality);

// The members whose number is to be corrected, from rows of (KayitNo,
// AdiSoyadi, Uyrugu, KimlikNo): a Turkish member's number that is missing or
// not valid, and any number that more than one member has. Each result row
// is the number, the name, the identity number and what is wrong, in the
// order of the rows given.
QList<QStringList> Problems(const QList<QVariantList> &members);

} // namespace IdentityNumber
