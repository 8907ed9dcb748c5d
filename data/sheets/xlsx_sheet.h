#pragma once
// An Excel workbook (.xlsx, Office Open XML) read from its package parts:
// the workbook's sheet list, the shared strings, the cell styles (to know
// which numbers are dates), and a sheet's cells with their merged ranges.
// A formula cell gives the value its writer saved with it.

#include "sheet_reader.h"
#include "zip_package.h"

#include <QSet>

class XlsxSheet : public SheetReader {
public:
    explicit XlsxSheet(std::unique_ptr<ZipPackage> package);

    QStringList SheetNames() const override { return m_names; }
    SheetRows Rows(int sheet, int limit = -1) override;

private:
    void readWorkbook();
    void readSharedStrings();
    void readStyles();

    std::unique_ptr<ZipPackage> m_package;
    QStringList m_names;
    QStringList m_parts; // the part of each sheet
    QStringList m_shared;
    QSet<int> m_dateStyles; // cell style indexes whose number format shows a date
    bool m_date1904 = false;
};
