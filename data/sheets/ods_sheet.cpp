/*
 * Reads an OpenDocument spreadsheet's content part by walking its XML twice: once in the
 * constructor to collect the table names, then once in ReadRows down to the chosen table. Each
 * cell's value comes from its value-type attribute, or from its paragraph text when it has no
 * typed value. Runs of empty cells and rows are only counted, and become real entries when a value
 * follows them, so the blank repeated rows a sheet ends with cost nothing. Merged ranges go to
 * MergedCells as their first cell is met, and each finished row is filled, trimmed and handed to
 * the sink until the sink returns false.
 */
#include "ods_sheet.h"

#include "db_error.h"
#include "sheet_values.h"

#include <QDate>

namespace {

// The largest sheet the spreadsheet programs make.
constexpr int kMaxColumns = 16384;
constexpr int kMaxRows = 1048576;

} // namespace

OdsSheet::OdsSheet(std::unique_ptr<ZipPackage> package) : m_package(std::move(package))
{
    m_package->Parse(QStringLiteral("content.xml"), [&](QXmlStreamReader &xml) {
        // Tables are matched by local name and by a namespace ending in ":table:1.0", so the
        // prefix the file uses does not matter. Their order here sets the sheet indexes that
        // ReadRows counts again.
        if (xml.isStartElement() && xml.name() == QLatin1String("table") && xml.namespaceUri().endsWith(QLatin1String(":table:1.0")))
            m_names << xml.attributes().value(QLatin1String("table:name")).toString();
        return true;
    });
    if (m_names.isEmpty())
        throw EDatabaseError(QStringLiteral("Çalışma kitabında sayfa yok."));
}

void OdsSheet::ReadRows(int sheet, const RowSink &take)
{
    if (sheet < 0 || sheet >= m_names.size())
        throw EDatabaseError(QStringLiteral("Çalışma kitabında %1. sayfa yok.").arg(sheet + 1));
    int table = -1;
    bool inTable = false;
    // Empty rows and cells are counted, not stored, until something follows
    // them: a sheet ends in a million repeated empty rows.
    int pendingRows = 0;
    QVariantList row;
    int rowRepeat = 1;
    int pendingCells = 0;
    QVariant cell;
    QString cellText;
    bool inParagraph = false;
    int cellRepeat = 1, cellSpan = 1;
    int rowIndex = 0; // the index of the next row handed over
    MergedCells merged;
    const auto pass = [&](QVariantList r) {
        merged.Fill(rowIndex++, r);
        TrimRow(r);
        return take(r);
    };
    m_package->Parse(QStringLiteral("content.xml"), [&](QXmlStreamReader &xml) {
        const auto n = xml.name();
        if (xml.isStartElement()) {
            if (n == QLatin1String("table") && xml.namespaceUri().endsWith(QLatin1String(":table:1.0"))) {
                // Every table start advances the counter, so only the table whose position equals
                // `sheet` turns reading on.
                inTable = ++table == sheet;
            } else if (!inTable) {
                return true;
            } else if (n == QLatin1String("table-row")) {
                row.clear();
                pendingCells = 0;
                // A missing attribute reads as 0 and qBound lifts it to 1; very large counts are
                // held to the sheet's row limit.
                rowRepeat = qBound(1, xml.attributes().value(QLatin1String("table:number-rows-repeated")).toInt(), kMaxRows);
            } else if (n == QLatin1String("table-cell") || n == QLatin1String("covered-table-cell")) {
                const auto a = xml.attributes();
                cellRepeat = qBound(1, a.value(QLatin1String("table:number-columns-repeated")).toInt(), kMaxColumns);
                cellSpan = qBound(1, a.value(QLatin1String("table:number-columns-spanned")).toInt(), kMaxColumns);
                const int rowSpan = qBound(1, a.value(QLatin1String("table:number-rows-spanned")).toInt(), kMaxRows);
                if (cellSpan > 1 || rowSpan > 1) {
                    // r is the index this row will get once the pending empty rows before it are
                    // passed. For example, with rowIndex 5 and 3 pending rows the span starts at
                    // row 8. c likewise counts the empty cells still pending in this row.
                    const int r = rowIndex + pendingRows, c = int(row.size()) + pendingCells;
                    merged.Add(r, c, r + rowSpan - 1, c + cellSpan - 1);
                }
                const auto type = a.value(QLatin1String("office:value-type"));
                cellText.clear();
                // Text cells leave `cell` invalid here, so their paragraph text decides the value
                // at the cell's end. For a date, left(10) keeps the yyyy-MM-dd part of a date-time
                // value.
                if (type == QLatin1String("float") || type == QLatin1String("currency") || type == QLatin1String("percentage"))
                    cell = a.value(QLatin1String("office:value")).toDouble();
                else if (type == QLatin1String("date"))
                    cell = QDate::fromString(a.value(QLatin1String("office:date-value")).left(10).toString(), Qt::ISODate);
                else if (type == QLatin1String("boolean"))
                    cell = SheetValues::BooleanText(a.value(QLatin1String("office:boolean-value")) == QLatin1String("true"));
                else
                    cell = QVariant();
            } else if (n == QLatin1String("p")) {
                // A cell's paragraphs are its lines.
                if (!cellText.isEmpty())
                    cellText += QLatin1Char('\n');
                inParagraph = true;
            } else if (inParagraph && n == QLatin1String("s")) {
                // text:s stands for c spaces, one when c is missing.
                cellText += QString(qMax(1, xml.attributes().value(QLatin1String("text:c")).toInt()), QLatin1Char(' '));
            } else if (inParagraph && n == QLatin1String("tab")) {
                cellText += QLatin1Char('\t');
            } else if (inParagraph && n == QLatin1String("line-break")) {
                cellText += QLatin1Char('\n');
            }
        } else if (xml.isCharacters()) {
            if (inTable && inParagraph)
                cellText += xml.text();
        } else if (xml.isEndElement() && inTable) {
            if (n == QLatin1String("p"))
                inParagraph = false;
            if (n == QLatin1String("table-cell") || n == QLatin1String("covered-table-cell")) {
                // A typed number or date keeps its value even when the text shown differs.
                if (!cell.isValid() && !cellText.isEmpty())
                    cell = cellText;
                if (!cell.isValid()) {
                    // An empty cell is only counted. If no value follows it in the row, it is
                    // never appended, so the row stays trimmed.
                    pendingCells = qMin(kMaxColumns, pendingCells + cellRepeat);
                } else {
                    // No sheet is wider than Excel's 16 384 columns.
                    row.resize(qMin(qsizetype(kMaxColumns), row.size() + pendingCells));
                    pendingCells = 0;
                    for (int i = 0; i < cellRepeat && row.size() < kMaxColumns; ++i)
                        row.append(cell);
                }
            } else if (n == QLatin1String("table-row")) {
                // A row without values only adds to the count. Empty rows still counted when the
                // table ends are never passed, so trailing blank rows vanish.
                if (row.isEmpty()) {
                    pendingRows = qMin(kMaxRows, pendingRows + rowRepeat);
                } else {
                    // Pending empty rows go out first as empty lists, which keeps each row's index
                    // at its sheet row number minus one.
                    for (; pendingRows > 0; --pendingRows)
                        if (rowIndex >= kMaxRows || !pass(QVariantList()))
                            return false;
                    for (int i = 0; i < rowRepeat; ++i)
                        if (rowIndex >= kMaxRows || !pass(row))
                            return false;
                }
            } else if (n == QLatin1String("table")) {
                // The end of the chosen table stops the walk; later tables are never read.
                return false;
            }
        }
        return true;
    });
}
