#pragma once
// An old Excel workbook (.xls, BIFF in a compound document): the sheets and
// their cells as numbers, texts and dates through libfreexl, with the values
// saved with the formulas and the merged ranges, which the library leaves
// out, read from the workbook's records.

#include "biff_workbook.h"
#include "sheet_reader.h"

class XlsSheet : public SheetReader {
public:
    explicit XlsSheet(const QString &path);
    ~XlsSheet() override;

    QStringList SheetNames() const override { return m_names; }
    void ReadRows(int sheet, const RowSink &take) override;

private:
    const void *m_handle = nullptr;
    QStringList m_names;
    std::unique_ptr<BiffWorkbook> m_records;
};
