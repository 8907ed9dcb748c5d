#include "xls_sheet.h"

#include "db_error.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <freexl.h>

XlsSheet::XlsSheet(const QString &path)
{
    const int opened = freexl_open(QFile::encodeName(path).constData(), &m_handle);
    unsigned int count = 0;
    if (opened != FREEXL_OK || freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
        if (m_handle)
            freexl_close(m_handle);
        throw EDatabaseError(QStringLiteral("'%1' bir Excel 97-2003 (.xls) çalışma kitabı olarak okunamadı (hata %2).")
                                 .arg(QDir::toNativeSeparators(path))
                                 .arg(opened));
    }
    for (unsigned int i = 0; i < count; ++i) {
        const char *name = nullptr;
        freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(i), &name);
        m_names << QString::fromUtf8(name ? name : "");
    }
    QFile file(path);
    m_records = std::make_unique<BiffWorkbook>(file.open(QIODevice::ReadOnly) ? BiffWorkbook::WorkbookStream(file.readAll()) : QByteArray());
}

XlsSheet::~XlsSheet()
{
    freexl_close(m_handle);
}

void XlsSheet::ReadRows(int sheet, const RowSink &take)
{
    unsigned int rowCount = 0;
    unsigned short columnCount = 0;
    if (sheet < 0 || sheet >= m_names.size() || freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(sheet)) != FREEXL_OK
        || freexl_worksheet_dimensions(m_handle, &rowCount, &columnCount) != FREEXL_OK)
        throw EDatabaseError(QStringLiteral("Çalışma kitabında %1. sayfa okunamadı.").arg(sheet + 1));
    const BiffWorkbook::TSheet &extra = m_records->Sheet(m_names[sheet]);
    MergedCells merged;
    for (const auto &m : extra.merged)
        merged.Add(m[0], m[1], m[2], m[3]);
    const unsigned int rows = qMax(rowCount, unsigned(extra.lastRow + 1));
    const int columns = qMax(int(columnCount), extra.lastColumn + 1);
    for (unsigned int r = 0; r < rows; ++r) {
        QVariantList row;
        for (int c = 0; c < columns; ++c) {
            QVariant value = extra.formulas.value(quint32(r) << 16 | quint32(c));
            FreeXL_CellValue cell;
            if (!value.isValid() && r < rowCount && c < columnCount
                && freexl_get_cell_value(m_handle, r, static_cast<unsigned short>(c), &cell) == FREEXL_OK) {
                switch (cell.type) {
                case FREEXL_CELL_INT: value = double(cell.value.int_value); break;
                case FREEXL_CELL_DOUBLE: value = cell.value.double_value; break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT: value = QString::fromUtf8(cell.value.text_value); break;
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                    value = QDate::fromString(QString::fromLatin1(cell.value.text_value).left(10), Qt::ISODate);
                    break;
                case FREEXL_CELL_TIME: value = QString::fromLatin1(cell.value.text_value); break;
                default: break;
                }
            }
            row.append(value);
        }
        merged.Fill(int(r), row);
        TrimRow(row);
        if (!take(row))
            return;
    }
}
