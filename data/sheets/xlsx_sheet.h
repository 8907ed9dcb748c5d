#pragma once
// An Excel workbook (.xlsx, Office Open XML) read from its package parts:
// the workbook's sheet list, the shared strings, the cell styles (to know
// which numbers are dates), and a sheet's cells with their merged ranges.
// A formula cell gives the value its writer saved with it.

#include "sheet_reader.h"
#include "zip_package.h"

#include <QHash>
#include <QSet>

#include <array>

class XlsxSheet : public SheetReader {
public:
    explicit XlsxSheet(std::unique_ptr<ZipPackage> package);

    QStringList SheetNames() const override { return m_names; }
    void ReadRows(int sheet, const RowSink &take) override;
    // The first rows without reading the whole part first for its merged
    // ranges: they are looked for in the bytes after the rows, up to a limit
    // that keeps the preview quick (a range found only past it is spread
    // when the whole sheet is read).
    SheetRows Rows(int sheet, int limit = -1) override;

private:
    void readWorkbook();
    void readSharedStrings();
    void readStyles();
    using Ranges = QList<std::array<int, 4>>;
    // The merged ranges of a sheet; they follow its cells in the part.
    const Ranges &mergedRanges(int sheet);
    // Gives the rows of a sheet as they are stored, neither filled nor
    // trimmed, to `take`; `rest` gets the part's bytes after the row that
    // stopped the reading.
    void readCells(int sheet, const RowSink &take, const std::function<bool(const QByteArray &)> &rest = {});

    std::unique_ptr<ZipPackage> m_package;
    QStringList m_names;
    QStringList m_parts; // the part of each sheet
    QStringList m_shared;
    QSet<int> m_dateStyles; // cell style indexes whose number format shows a date
    bool m_date1904 = false;
    QHash<int, Ranges> m_merged; // by sheet, once looked for
};
