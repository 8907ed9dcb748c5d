#include "ods_sheet.h"

#include "db_error.h"

#include <QDate>


OdsSheet::OdsSheet(std::unique_ptr<ZipPackage> package) : m_package(std::move(package))
{
    m_package->Parse(QStringLiteral("content.xml"), [&](QXmlStreamReader &xml) {
        if (xml.isStartElement() && xml.name() == QLatin1String("table") && xml.namespaceUri().endsWith(QLatin1String(":table:1.0")))
            m_names << xml.attributes().value(QLatin1String("table:name")).toString();
        return true;
    });
    if (m_names.isEmpty())
        throw EDatabaseError(QStringLiteral("Çalışma kitabında sayfa yok."));
}

SheetRows OdsSheet::Rows(int sheet, int limit)
{
    if (sheet < 0 || sheet >= m_names.size())
        throw EDatabaseError(QStringLiteral("Çalışma kitabında %1. sayfa yok.").arg(sheet + 1));
    SheetRows rows;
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
    int cellRepeat = 1, cellSpan = 1, rowIndex = 0;
    QList<std::array<int, 4>> merged;
    m_package->Parse(QStringLiteral("content.xml"), [&](QXmlStreamReader &xml) {
        const auto n = xml.name();
        if (xml.isStartElement()) {
            if (n == QLatin1String("table") && xml.namespaceUri().endsWith(QLatin1String(":table:1.0"))) {
                inTable = ++table == sheet;
            } else if (!inTable) {
                return true;
            } else if (n == QLatin1String("table-row")) {
                row.clear();
                pendingCells = 0;
                rowRepeat = qMax(1, xml.attributes().value(QLatin1String("table:number-rows-repeated")).toInt());
            } else if (n == QLatin1String("table-cell") || n == QLatin1String("covered-table-cell")) {
                const auto a = xml.attributes();
                cellRepeat = qMax(1, a.value(QLatin1String("table:number-columns-repeated")).toInt());
                cellSpan = qMax(1, a.value(QLatin1String("table:number-columns-spanned")).toInt());
                const int rowSpan = qMax(1, a.value(QLatin1String("table:number-rows-spanned")).toInt());
                if (cellSpan > 1 || rowSpan > 1) {
                    const int r = rowIndex + pendingRows, c = int(row.size()) + pendingCells;
                    merged.append({r, c, r + rowSpan - 1, c + cellSpan - 1});
                }
                const auto type = a.value(QLatin1String("office:value-type"));
                cellText.clear();
                if (type == QLatin1String("float") || type == QLatin1String("currency") || type == QLatin1String("percentage"))
                    cell = a.value(QLatin1String("office:value")).toDouble();
                else if (type == QLatin1String("date"))
                    cell = QDate::fromString(a.value(QLatin1String("office:date-value")).left(10).toString(), Qt::ISODate);
                else
                    cell = QVariant();
            } else if (n == QLatin1String("p")) {
                // A cell's paragraphs are its lines.
                if (!cellText.isEmpty())
                    cellText += QLatin1Char('\n');
                inParagraph = true;
            } else if (inParagraph && n == QLatin1String("s")) {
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
                if (!cell.isValid() && !cellText.isEmpty())
                    cell = cellText;
                if (!cell.isValid()) {
                    pendingCells += cellRepeat;
                } else {
                    for (int i = 0; i < pendingCells; ++i)
                        row.append(QVariant());
                    pendingCells = 0;
                    for (int i = 0; i < cellRepeat; ++i)
                        row.append(cell);
                }
            } else if (n == QLatin1String("table-row")) {
                if (row.isEmpty()) {
                    pendingRows += rowRepeat;
                } else {
                    for (; pendingRows > 0 && (limit < 0 || rows.size() < limit); --pendingRows, ++rowIndex)
                        rows.append(QVariantList());
                    for (int i = 0; i < rowRepeat && (limit < 0 || rows.size() < limit); ++i, ++rowIndex)
                        rows.append(row);
                }
                if (limit >= 0 && rows.size() >= limit)
                    return false;
            } else if (n == QLatin1String("table")) {
                return false;
            }
        }
        return true;
    });
    for (const auto &m : merged)
        FillMerged(rows, m[0], m[1], m[2], m[3]);
    for (QVariantList &r : rows)
        TrimRow(r);
    return rows;
}
