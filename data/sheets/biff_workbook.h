#pragma once
// An old Excel workbook (.xls): the BIFF8 records of the "Workbook" stream
// of a compound document (read through libgsf), as Excel 97 to 2003 and
// LibreOffice write them. It gives the worksheets by name and their cells:
// numbers (dates by their cell's number format), texts from the shared
// string table or the cell, truth values, errors, the values saved with
// formulas, and the merged ranges. Every record is bounds checked: a
// damaged file gives what can be read, never more.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>

class BiffWorkbook {
public:
    enum TState { bsOk, bsNoWorkbook, bsOtherVersion, bsEncrypted };

    // The workbook in the compound document `file` (its bytes).
    explicit BiffWorkbook(const QByteArray &file);

    // bsOk when the file holds a BIFF8 workbook that is not encrypted.
    TState State() const { return m_state; }
    QStringList SheetNames() const;

    // Gives the cells of sheet `sheet` in the order they are stored (row,
    // column, from 0; value) until `cell` returns false.
    using CellSink = std::function<bool(int row, int col, const QVariant &value)>;
    void Cells(int sheet, const CellSink &cell) const;

    // What a first look at a sheet's records tells.
    struct TSurvey {
        QList<std::array<int, 4>> merged; // first row, first column, last row, last column
        bool ordered = true;              // cells stored row after row, as Excel writes them
    };
    TSurvey Survey(int sheet) const;

private:
    void readStrings(QList<QByteArrayView> pieces);
    QVariant number(double value, int xf) const;

    TState m_state = bsNoWorkbook;
    QByteArray m_stream;
    QList<QPair<QString, qsizetype>> m_sheets; // name, offset of the sheet's records
    QStringList m_strings;                     // the shared string table
    QList<int> m_xfFormats;                    // number format of each cell style
    QHash<int, QString> m_formats;             // number format codes the workbook defines
    bool m_date1904 = false;
};
