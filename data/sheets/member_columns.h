#pragma once
// Which member field a spreadsheet column fills, guessed from its header as
// offices write it: Turkish or plain-ASCII spelling, any letter case, with
// or without dots and spaces ("Adı Soyadı", "ADI SOYADI", "ad soyad",
// "T.C. Kimlik No", "TC", "Cep").

#include "sheet_reader.h"

namespace MemberColumns {

struct TField {
    QString name;    // the member table's field
    QString caption; // as the operator knows it
};

// The member fields a column can fill, in the member table's order: every
// stored field but the photo.
const QList<TField> &Importable();
QString CaptionOf(const QString &field);

// The field a header names; empty when none.
QString Guess(const QString &header);

// The field of each column of `header` (empty: ignored); a field is given
// to its first column only.
QStringList GuessAll(const QVariantList &header);

// How many of a sheet's first rows the header is looked for in.
constexpr int kHeaderSearchRows = 20;

// The header row among the first rows of a sheet: the one whose cells name
// the most fields (a title row above it names none); -1 when no row names any.
int HeaderRow(const SheetRows &rows);

} // namespace MemberColumns
