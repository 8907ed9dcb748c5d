#pragma once
// A save or delete of a row that another computer changed or deleted since
// this one read it, settled with the operator in the conflict window,
// whichever command stored the row: the member form's "Kaydet", a move in a
// grid, a navigator's button. The window says who and when; "Yenile" puts
// the server's row beside this one; the operator keeps theirs (saved over
// the other change, or deleted all the same), takes the server's, or
// decides later (the command stops, the typing stays).

#include <QList>
#include <QString>
#include <functional>

class TField;
class TTable;
struct TColumn;

namespace RowConflict {

// How the operator knows a field: the caption of its control or column.
using Captions = std::function<QString(const TField *field)>;

// From now on the refusals of `table`'s saves, and of its deletes unless
// `deletes` is false (the command then settles them itself), because of
// another computer's change are settled with the operator; other refusals
// are raised as they were.
void Attach(TTable &table, Captions captions, bool deletes = true);

// The titles a grid's columns give their fields; other fields by name.
Captions ColumnTitles(const QList<TColumn> &columns);

} // namespace RowConflict
