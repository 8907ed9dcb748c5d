#pragma once
// An OpenDocument spreadsheet (.ods, LibreOffice's own format) read from its
// content part: each table is a sheet; cells carry their typed value
// (number, date, text) beside the text shown, repeated cells and rows are
// written once with a count, and a merged cell spans the cells it covers.

#include "sheet_reader.h"
#include "zip_package.h"

class OdsSheet : public SheetReader {
public:
    explicit OdsSheet(std::unique_ptr<ZipPackage> package);

    QStringList SheetNames() const override { return m_names; }
    void ReadRows(int sheet, const RowSink &take) override;

private:
    std::unique_ptr<ZipPackage> m_package;
    QStringList m_names;
};
