#pragma once
// An old Excel workbook (.xls, Excel 97 to 2003 as Excel and LibreOffice
// save it): its worksheets and their cells, read from the workbook's records.

#include "biff_workbook.h"
#include "sheet_reader.h"

class XlsSheet : public SheetReader {
public:
    explicit XlsSheet(const QString &path);

    QStringList SheetNames() const override { return m_names; }
    void ReadRows(int sheet, const RowSink &take) override;

private:
    std::unique_ptr<BiffWorkbook> m_workbook;
    QStringList m_names;
};
