#include "xlsx_sheet.h"

#include "db_error.h"
#include "sheet_values.h"

#include <QHash>
#include <QDate>
#include <QRegularExpression>

namespace {

// Column and row (from 0) of a cell reference such as "AB12"; -1 when bad.
QPair<int, int> cellPosition(QStringView ref)
{
    int col = 0, row = 0, i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i)
        col = col * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
    for (; i < ref.size() && ref[i].isDigit(); ++i)
        row = row * 10 + (ref[i].unicode() - '0');
    if (col == 0 || row == 0 || i != ref.size())
        return {-1, -1};
    return {col - 1, row - 1};
}

// Whether an Excel number format shows a date: built-in formats 14 to 22
// and 45 to 47, or a format code with day, month or year letters outside
// quoted text and brackets.
bool isDateFormat(int id, const QString &code)
{
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47))
        return true;
    bool quoted = false, bracket = false;
    for (const QChar c : code) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('['))
            bracket = true;
        else if (!quoted && c == QLatin1Char(']'))
            bracket = false;
        else if (!quoted && !bracket && QStringLiteral("dDmMyY").contains(c))
            return true;
    }
    return false;
}

} // namespace

XlsxSheet::XlsxSheet(std::unique_ptr<ZipPackage> package) : m_package(std::move(package))
{
    readWorkbook();
    readSharedStrings();
    readStyles();
}

void XlsxSheet::readWorkbook()
{
    QHash<QString, QString> targets; // relationship id -> part
    m_package->Parse(QStringLiteral("xl/_rels/workbook.xml.rels"), [&](QXmlStreamReader &xml) {
        if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")) {
            QString target = xml.attributes().value(QLatin1String("Target")).toString();
            target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
            targets.insert(xml.attributes().value(QLatin1String("Id")).toString(), target);
        }
        return true;
    });
    m_package->Parse(QStringLiteral("xl/workbook.xml"), [&](QXmlStreamReader &xml) {
        if (!xml.isStartElement())
            return true;
        if (xml.name() == QLatin1String("workbookPr")) {
            const auto v = xml.attributes().value(QLatin1String("date1904"));
            m_date1904 = v == QLatin1String("1") || v == QLatin1String("true");
        } else if (xml.name() == QLatin1String("sheet")) {
            QString id;
            for (const QXmlStreamAttribute &a : xml.attributes())
                if (a.name() == QLatin1String("id"))
                    id = a.value().toString();
            m_names << xml.attributes().value(QLatin1String("name")).toString();
            m_parts << targets.value(id);
        }
        return true;
    });
    if (m_names.isEmpty())
        throw EDatabaseError(QStringLiteral("Çalışma kitabında sayfa yok."));
}

void XlsxSheet::readSharedStrings()
{
    if (!m_package->Has(QStringLiteral("xl/sharedStrings.xml")))
        return;
    QString current;
    int phonetic = 0; // inside a reading aid (rPh), whose text is not the cell's
    bool inText = false;
    m_package->Parse(QStringLiteral("xl/sharedStrings.xml"), [&](QXmlStreamReader &xml) {
        if (xml.isCharacters()) {
            if (inText && !phonetic)
                current += xml.text();
        } else if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("si"))
                current.clear();
            else if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t"))
                inText = true;
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("si"))
                m_shared << current;
            else if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == QLatin1String("t"))
                inText = false;
        }
        return true;
    });
}

void XlsxSheet::readStyles()
{
    if (!m_package->Has(QStringLiteral("xl/styles.xml")))
        return;
    QHash<int, QString> codes;
    bool inCellXfs = false;
    int xf = 0;
    m_package->Parse(QStringLiteral("xl/styles.xml"), [&](QXmlStreamReader &xml) {
        if (xml.isStartElement()) {
            const auto a = xml.attributes();
            if (xml.name() == QLatin1String("numFmt"))
                codes.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
            else if (xml.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (inCellXfs && xml.name() == QLatin1String("xf")) {
                const int id = a.value(QLatin1String("numFmtId")).toInt();
                if (isDateFormat(id, codes.value(id)))
                    m_dateStyles.insert(xf);
                ++xf;
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
        return true;
    });
}

SheetRows XlsxSheet::Rows(int sheet, int limit)
{
    if (sheet < 0 || sheet >= m_parts.size())
        throw EDatabaseError(QStringLiteral("Çalışma kitabında %1. sayfa yok.").arg(sheet + 1));
    SheetRows rows;
    int rowIndex = -1, col = -1;
    QString type;
    int style = 0;
    QVariant value;
    QByteArray tail; // the end of the previous chunk, for a tag cut in two
    bool collecting = false; // inside a value or an inline string's text
    QString text;
    qint64 scanned = 0;
    constexpr qint64 kMergeScanLimit = 16 << 20;
    QList<std::array<int, 4>> merged;
    const auto addMerge = [&](QStringView ref) {
        const qsizetype colon = ref.indexOf(QLatin1Char(':'));
        if (colon < 0)
            return;
        const auto from = cellPosition(ref.left(colon));
        const auto to = cellPosition(ref.mid(colon + 1));
        if (from.first >= 0 && to.first >= 0)
            merged.append({from.second, from.first, to.second, to.first});
    };
    m_package->Parse(
        m_parts[sheet],
        [&](QXmlStreamReader &xml) {
            if (xml.isStartElement()) {
                const auto n = xml.name();
                if (n == QLatin1String("row")) {
                    const int r = xml.attributes().value(QLatin1String("r")).toInt();
                    rowIndex = r > 0 ? r - 1 : rowIndex + 1;
                    if (limit >= 0 && rowIndex >= limit)
                        return false;
                    while (rows.size() <= rowIndex)
                        rows.append(QVariantList());
                    col = -1;
                } else if (n == QLatin1String("c")) {
                    const auto a = xml.attributes();
                    const auto pos = cellPosition(a.value(QLatin1String("r")));
                    col = pos.first >= 0 ? pos.first : col + 1;
                    type = a.value(QLatin1String("t")).toString();
                    style = a.value(QLatin1String("s")).toInt();
                    value = QVariant();
                } else if (n == QLatin1String("v") || (n == QLatin1String("t") && type == QLatin1String("inlineStr"))) {
                    collecting = true;
                    text.clear();
                } else if (n == QLatin1String("mergeCell")) {
                    addMerge(xml.attributes().value(QLatin1String("ref")));
                }
            } else if (xml.isCharacters()) {
                if (collecting)
                    text += xml.text();
            } else if (xml.isEndElement() && collecting) {
                collecting = false;
                if (xml.name() == QLatin1String("t")) {
                    value = value.toString() + text;
                } else {
                    const QString &v = text;
                    if (type == QLatin1String("s")) {
                        value = m_shared.value(v.toInt());
                    } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
                        value = v;
                    } else if (type == QLatin1String("d")) {
                        value = QDate::fromString(v.left(10), Qt::ISODate);
                    } else if (type == QLatin1String("b")) {
                        value = v == QLatin1String("1") ? QStringLiteral("DOĞRU") : QStringLiteral("YANLIŞ");
                    } else if (!v.isEmpty()) {
                        const double d = v.toDouble();
                        value = m_dateStyles.contains(style) ? QVariant(SheetValues::SerialDate(d, m_date1904)) : QVariant(d);
                    }
                }
            } else if (xml.isEndElement() && xml.name() == QLatin1String("c") && rowIndex >= 0 && col >= 0 && value.isValid()) {
                QVariantList &row = rows[rowIndex];
                while (row.size() <= col)
                    row.append(QVariant());
                row[col] = value;
            }
            return true;
        },
        [&](const QByteArray &rest) {
            // The preview stopped early; the merged ranges come after the
            // cells, so they are looked for in the rest of the part, up to
            // a limit that keeps the preview quick (a header merged in a
            // sheet larger than that spreads when the whole sheet is read).
            scanned += rest.size();
            if (scanned > kMergeScanLimit)
                return false;
            static const QRegularExpression mergeRef(QStringLiteral("<(?:\\w+:)?mergeCell\\s+ref=\"([A-Z]+[0-9]+:[A-Z]+[0-9]+)\""));
            const QByteArray bytes = tail + rest;
            if (bytes.contains("mergeCell")) {
                const QString text = QString::fromUtf8(bytes);
                for (auto it = mergeRef.globalMatch(text); it.hasNext();)
                    addMerge(it.next().capturedView(1));
            }
            tail = rest.right(64);
            return true;
        });
    for (const auto &m : merged)
        FillMerged(rows, m[0], m[1], m[2], m[3]);
    if (limit >= 0 && rows.size() > limit)
        rows.resize(limit);
    for (QVariantList &row : rows)
        TrimRow(row);
    return rows;
}
