#pragma once
// An old Excel workbook (.xls, BIFF in a compound document) read through
// libfreexl: sheets by name, cells as numbers, texts and dates. The library
// gives no merged ranges, so a merged header shows in its first cell only,
// and no formula results: a formula cell reads empty.

#include "sheet_reader.h"

class XlsSheet : public SheetReader {
public:
    explicit XlsSheet(const QString &path);
    ~XlsSheet() override;

    QStringList SheetNames() const override { return m_names; }
    SheetRows Rows(int sheet, int limit = -1) override;

private:
    QString m_path;
    const void *m_handle = nullptr;
    QStringList m_names;
};
