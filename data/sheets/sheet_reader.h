#pragma once
// A spreadsheet or CSV file as rows of cell values, whatever program wrote
// it. A cell is a QString (text), a double (a number, kept as the file has
// it) or a QDate (a cell the file marks as a date); an empty cell is an
// invalid QVariant. Row i of the result is the sheet's row i + 1, empty rows
// included, so row numbers can be quoted to the operator as the sheet shows
// them (a CSV file's blank lines are no records, as its readers take them);
// trailing empty cells of a row are left out. Rows are handed over one at a
// time, so a sheet of a hundred thousand rows need not be held whole.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

using SheetRows = QList<QVariantList>;

class SheetReader {
public:
    // Takes the sheet's rows in order, the first row first; returns false
    // to stop reading.
    using RowSink = std::function<bool(QVariantList &row)>;

    virtual ~SheetReader() = default;

    // The reader for `path`, chosen by the file's content (a zip package is
    // an .xlsx or an .ods, a compound document an .xls, anything else CSV).
    // Raises EDatabaseError with a Turkish reason when the file cannot be read.
    static std::unique_ptr<SheetReader> Open(const QString &path);

    // The sheets of a workbook by name; a CSV file has one, unnamed.
    virtual QStringList SheetNames() const = 0;
    // Gives the rows of sheet `sheet` to `take`, merged cells filled.
    virtual void ReadRows(int sheet, const RowSink &take) = 0;
    // The rows of sheet `sheet`, at most `limit` of them when it is not
    // negative (the preview reads only what it shows).
    virtual SheetRows Rows(int sheet, int limit = -1);

protected:
    // Drops trailing empty cells, so a row without values is empty.
    static void TrimRow(QVariantList &row);

    // The merged ranges of a sheet, filled with their top-left value as the
    // sheet shows it, while the rows pass by in order. A range must be known
    // before its first row passes.
    class MergedCells {
    public:
        // First row, first column, last row, last column, from 0.
        void Add(int row0, int col0, int row1, int col1);
        // Fills row `index`; rows come in order, from 0.
        void Fill(int index, QVariantList &row);

    private:
        struct Range {
            int row0, col0, row1, col1;
            QVariant value;
        };
        QList<Range> m_waiting; // by first row, not yet reached
        QList<Range> m_open;    // reached, not yet passed
        bool m_sorted = true;
    };
};
