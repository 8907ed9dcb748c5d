/*
 * Reads an Excel 97-2003 workbook through BiffWorkbook. The constructor loads the whole file and
 * turns each state the workbook reports into an error the operator can act on. ReadRows first
 * surveys the sheet for its merged ranges and whether its cells come row by row, then streams
 * cells into rows. Rows are handed over in index order with empty rows in the gaps, so row numbers
 * match the sheet's.
 */
#include "xls_sheet.h"

#include "db_error.h"

#include <QDir>
#include <QFile>
#include <QMap>

XlsSheet::XlsSheet(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("'%1' açılamadı: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    m_workbook = std::make_unique<BiffWorkbook>(file.readAll());
    const QString shown = QDir::toNativeSeparators(path);
    switch (m_workbook->State()) {
    case BiffWorkbook::bsOk: break;
    case BiffWorkbook::bsNoWorkbook:
        throw EDatabaseError(QStringLiteral("'%1' bir Excel 97-2003 (.xls) çalışma kitabı olarak okunamadı.").arg(shown));
    case BiffWorkbook::bsOtherVersion:
        throw EDatabaseError(QStringLiteral("'%1' Excel 97'den eski bir biçimde; Excel ya da LibreOffice ile .xlsx olarak kaydedip "
                                            "onu seçin.")
                                 .arg(shown));
    case BiffWorkbook::bsEncrypted:
        throw EDatabaseError(QStringLiteral("'%1' parolayla korunuyor; parolayı kaldırıp yeniden kaydedin.").arg(shown));
    }
    m_names = m_workbook->SheetNames();
    if (m_names.isEmpty())
        throw EDatabaseError(QStringLiteral("Çalışma kitabında sayfa yok."));
}

void XlsSheet::ReadRows(int sheet, const RowSink &take)
{
    if (sheet < 0 || sheet >= m_names.size())
        throw EDatabaseError(QStringLiteral("Çalışma kitabında %1. sayfa yok.").arg(sheet + 1));
    // The survey comes before any cell, so every merged range is known before its first row
    // passes, as MergedCells requires.
    const BiffWorkbook::TSurvey survey = m_workbook->Survey(sheet);
    MergedCells merged;
    for (const auto &m : survey.merged)
        merged.Add(m[0], m[1], m[2], m[3]);
    int next = 0; // the index of the next row handed over
    const auto pass = [&](QVariantList &row) {
        merged.Fill(next++, row);
        TrimRow(row);
        return take(row);
    };
    const auto put = [](QVariantList &row, int col, const QVariant &value) {
        if (row.size() <= col)
            row.resize(col + 1);
        row[col] = value;
    };
    if (!survey.ordered) {
        // Rows stored out of order are gathered first.
        QMap<int, QVariantList> rows;
        m_workbook->Cells(sheet, [&](int row, int col, const QVariant &value) {
            put(rows[row], col, value);
            return true;
        });
        // Gaps are passed as empty rows. With rows gathered at 0 and 3, the loop passes row 0,
        // empty rows 1 and 2, then row 3.
        for (auto it = rows.begin(); it != rows.end(); ++it)
            for (QVariantList empty; next <= it.key(); empty.clear())
                if (!pass(next == it.key() ? it.value() : empty))
                    return;
        return;
    }
    QVariantList current;
    bool wanted = true;
    m_workbook->Cells(sheet, [&](int row, int col, const QVariant &value) {
        // A cell from a later row closes the current one. The current row and any skipped rows are
        // passed, and current is cleared after each so the gaps go out empty.
        while (next < row)
            if (!(wanted = pass(current)))
                return false;
            else
                current.clear();
        put(current, col, value);
        return true;
    });
    // `wanted` keeps the last row from going out after the sink has already said stop.
    if (wanted && !current.isEmpty())
        pass(current);
}
