#pragma once
// A spreadsheet or CSV file as rows of cell values, whatever program wrote
// it. A cell is a QString (text), a double (a number, kept as the file has
// it) or a QDate (a cell the file marks as a date); an empty cell is an
// invalid QVariant. Row i of the result is the sheet's row i + 1, empty rows
// included, so row numbers can be quoted to the operator as the sheet shows
// them (a CSV file's blank lines are no records, as its readers take them);
// trailing empty cells of a row are left out.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

using SheetRows = QList<QVariantList>;

class SheetReader {
public:
    virtual ~SheetReader() = default;

    // The reader for `path`, chosen by the file's content (a zip package is
    // an .xlsx or an .ods, a compound document an .xls, anything else CSV).
    // Raises EDatabaseError with a Turkish reason when the file cannot be read.
    static std::unique_ptr<SheetReader> Open(const QString &path);

    // The sheets of a workbook by name; a CSV file has one, unnamed.
    virtual QStringList SheetNames() const = 0;
    // The rows of sheet `sheet`, at most `limit` of them when it is not
    // negative (the preview reads only what it shows).
    virtual SheetRows Rows(int sheet, int limit = -1) = 0;

protected:
    // Drops trailing empty cells, so a row without values is empty.
    static void TrimRow(QVariantList &row);
    // Fills the cells of the merged range (first row, first column, last
    // row, last column, from 0) with its top-left value, as the sheet shows it.
    static void FillMerged(SheetRows &rows, int row0, int col0, int row1, int col1);
};
