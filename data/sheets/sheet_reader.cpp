/*
 * Chooses a reader from the file's first eight bytes, and holds the pieces all readers share:
 * collecting rows up to a limit, trimming trailing blanks, and filling merged ranges as rows
 * stream past. MergedCells keeps its waiting ranges sorted with the earliest first row at the
 * back. It opens each range when its first row passes, keeping that row's top-left value, and
 * writes that value into the range's other cells on each row until the range's last row has gone
 * by.
 */
#include "sheet_reader.h"

#include "csv_sheet.h"
#include "db_error.h"
#include "ods_sheet.h"
#include "xls_sheet.h"
#include "xlsx_sheet.h"
#include "zip_package.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

// A merge over a whole row is not spread past the columns a member list uses.
constexpr int kMaxFilledColumn = 1023;

} // namespace

std::unique_ptr<SheetReader> SheetReader::Open(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("'%1' açılamadı: %2").arg(QDir::toNativeSeparators(path), f.errorString()));
    const QByteArray head = f.read(8);
    f.close();
    // A zip package is either format; the workbook part decides for .xlsx before content.xml is
    // tried for .ods.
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
    // Content that is neither a zip nor a compound document is read as CSV without further checks.
    return std::make_unique<CsvSheet>(path);
}

SheetRows SheetReader::Rows(int sheet, int limit)
{
    SheetRows rows;
    if (limit == 0)
        return rows;
    ReadRows(sheet, [&](QVariantList &row) {
        rows.append(std::move(row));
        // Returning false stops the reader once the limit is met; with limit 20, reading stops
        // right after the 20th row is appended.
        return limit < 0 || rows.size() < limit;
    });
    return rows;
}

void SheetReader::TrimRow(QVariantList &row)
{
    while (!row.isEmpty()) {
        const QVariant &last = row.constLast();
        // Text of only spaces counts as empty; numbers and dates always end the trimming.
        if (last.isValid() && !(last.typeId() == QMetaType::QString && last.toString().trimmed().isEmpty()))
            break;
        row.removeLast();
    }
}

void SheetReader::MergedCells::Add(int row0, int col0, int row1, int col1)
{
    // Single-cell ranges and ranges starting past column 1023 are dropped. A merge reaching column
    // 16383 is cut to fill at most 1024 columns.
    if (row0 < 0 || col0 < 0 || row1 < row0 || col1 < col0 || col0 > kMaxFilledColumn || (row0 == row1 && col0 == col1))
        return;
    m_waiting.append({row0, col0, row1, qMin(col1, kMaxFilledColumn), QVariant()});
    m_sorted = false;
}

void SheetReader::MergedCells::Fill(int index, QVariantList &row)
{
    // Sorting happens again only after an Add, with the highest first row in front, so takeLast
    // yields the earliest.
    if (!m_sorted) {
        // Taken from the back, so sorted last row first.
        std::sort(m_waiting.begin(), m_waiting.end(), [](const Range &a, const Range &b) { return a.row0 > b.row0; });
        m_sorted = true;
    }
    // A range whose first row has already passed is taken off the list but never opened.
    while (!m_waiting.isEmpty() && m_waiting.constLast().row0 <= index) {
        Range range = m_waiting.takeLast();
        if (range.row0 == index) {
            // When the row has no cell at col0, the value is invalid and the range fills nothing.
            range.value = row.value(range.col0);
            m_open.append(range);
        }
    }
    m_open.removeIf([index](const Range &r) { return r.row1 < index; });
    for (const Range &r : std::as_const(m_open)) {
        if (!r.value.isValid())
            continue;
        if (row.size() <= r.col1)
            row.resize(r.col1 + 1);
        for (int c = r.col0; c <= r.col1; ++c)
            if (index != r.row0 || c != r.col0)
                row[c] = r.value;
    }
}
