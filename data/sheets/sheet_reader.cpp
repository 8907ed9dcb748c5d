#include "sheet_reader.h"

#include "csv_sheet.h"
#include "db_error.h"
#include "ods_sheet.h"
#include "xls_sheet.h"
#include "xlsx_sheet.h"
#include "zip_package.h"

#include <QDir>
#include <QFile>

std::unique_ptr<SheetReader> SheetReader::Open(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("'%1' açılamadı: %2").arg(QDir::toNativeSeparators(path), f.errorString()));
    const QByteArray head = f.read(8);
    f.close();
    if (head.startsWith("PK\3\4")) {
        auto package = std::make_unique<ZipPackage>(path);
        if (package->Has(QStringLiteral("xl/workbook.xml")))
            return std::make_unique<XlsxSheet>(std::move(package));
        if (package->Has(QStringLiteral("content.xml")))
            return std::make_unique<OdsSheet>(std::move(package));
        throw EDatabaseError(QStringLiteral("'%1' bir Excel (.xlsx) ya da LibreOffice (.ods) çalışma kitabı değil.")
                                 .arg(QDir::toNativeSeparators(path)));
    }
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return std::make_unique<XlsSheet>(path);
    return std::make_unique<CsvSheet>(path);
}

void SheetReader::TrimRow(QVariantList &row)
{
    while (!row.isEmpty()) {
        const QVariant &last = row.constLast();
        if (last.isValid() && !(last.typeId() == QMetaType::QString && last.toString().trimmed().isEmpty()))
            break;
        row.removeLast();
    }
}

void SheetReader::FillMerged(SheetRows &rows, int row0, int col0, int row1, int col1)
{
    if (row0 < 0 || row0 >= rows.size() || col0 < 0 || col0 >= rows[row0].size())
        return;
    const QVariant value = rows[row0][col0];
    for (int r = row0; r <= row1 && r < rows.size(); ++r)
        for (int c = col0; c <= col1 && c < 1024; ++c) {
            if (r == row0 && c == col0)
                continue;
            while (rows[r].size() <= c)
                rows[r].append(QVariant());
            rows[r][c] = value;
        }
}
