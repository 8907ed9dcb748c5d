/*
 * Reads an .xlsx workbook through a ZipPackage. The constructor parses the workbook's
 * relationships and sheet list, then the shared strings and cell styles; readCells later uses
 * these to turn each cell's stored text into a string, number, date or boolean. readCells streams
 * a sheet part's rows in order and inserts empty rows for gaps. ReadRows first finds the sheet's
 * merged ranges with a separate byte scan, caches them in m_merged, then spreads them over each
 * row and trims it. Rows, for a preview, looks for merged ranges only in the bytes after the rows
 * it stopped at, and does not cache them.
 */
#include "xlsx_sheet.h"

#include "db_error.h"
#include "sheet_values.h"

#include <QHash>
#include <QDate>
#include <QRegularExpression>

namespace {

// Column and row (from 0) of a cell reference such as "AB12"; -1 when bad
// or past the largest sheet Excel makes.
QPair<int, int> cellPosition(QStringView ref)
{
    // Letters build a base-26 column where A is 1 and Z is 26, then digits build the row; for
    // "AB12", A gives 1 and B gives 1*26+2 = 28, so the result is column 27 and row 11, both
    // counted from 0.
    int col = 0, row = 0, i = 0;
    // The bound in the loop condition stops accumulating once a value passes the sheet limit, so a
    // long run of letters or digits cannot grow without end; the check below then rejects it.
    for (; i < ref.size() && ref[i].isLetter() && col <= 16384; ++i)
        col = col * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
    for (; i < ref.size() && ref[i].isDigit() && row <= 1048576; ++i)
        row = row * 10 + (ref[i].unicode() - '0');
    // This rejects a reference with no letters, no digits, row 0, values out of range, or any
    // character left over (i != size). For example, "$A$1" fails because its first character is
    // not a letter.
    if (col <= 0 || col > 16384 || row == 0 || row > 1048576 || i != ref.size())
        return {-1, -1};
    return {col - 1, row - 1};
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
    // The relationships part is read first because a sheet element in workbook.xml names its part
    // only by relationship id.
    QHash<QString, QString> targets; // relationship id -> part
    m_package->Parse(QStringLiteral("xl/_rels/workbook.xml.rels"), [&](QXmlStreamReader &xml) {
        if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")) {
            QString target = xml.attributes().value(QLatin1String("Target")).toString();
            // A Target starting with "/" is taken from the package root; any other target is
            // resolved under "xl/", so "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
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
            // This flag is passed to SerialDate with every number whose style is a date style.
            m_date1904 = v == QLatin1String("1") || v == QLatin1String("true");
        } else if (xml.name() == QLatin1String("sheet")) {
            QString id;
            // The id attribute is matched by local name, whatever prefix it carries, because
            // attributes().value("id") would only find an unprefixed one.
            for (const QXmlStreamAttribute &a : xml.attributes())
                if (a.name() == QLatin1String("id"))
                    id = a.value().toString();
            // Names and parts are appended together, so index i in each list describes the same
            // sheet; an id with no relationship gives an empty part name.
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
    // Without this part m_shared stays empty, and every "s" cell's lookup gives an empty string.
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
            // Each si starts a fresh string, and every t run inside it is concatenated;
            // "<si><r><t>ab</t></r><r><t>c</t></r></si>" gives "abc".
            if (xml.name() == QLatin1String("si"))
                current.clear();
            else if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t"))
                inText = true;
        } else if (xml.isEndElement()) {
            // Appending at the end of each si makes a string's position in m_shared equal to the
            // index that cells store.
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
    // Maps custom number-format ids to their codes; built-in ids have no entry, so IsDateFormat
    // gets an empty code for them. Only formats seen before an xf are consulted.
    QHash<int, QString> codes;
    // This flag keeps xf elements outside cellXfs, such as those under cellStyleXfs, from being
    // counted.
    bool inCellXfs = false;
    // Position of the current xf within cellXfs, which is the style index a cell's s attribute
    // refers to.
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
                if (SheetValues::IsDateFormat(id, codes.value(id)))
                    m_dateStyles.insert(xf);
                ++xf;
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
        return true;
    });
}

namespace {

// Collects the merged ranges named in a part's bytes, given piece by piece;
// `tail` keeps the end of the last piece, for a tag cut in two.
void scanMerges(const QByteArray &piece, QByteArray &tail, QList<std::array<int, 4>> &ranges)
{
    // Matches a mergeCell tag, with or without a namespace prefix, whose first attribute is ref,
    // and captures both corners of a ref such as "A1:C3".
    static const QRegularExpression mergeRef(QStringLiteral("<(?:\\w+:)?mergeCell\\s+ref=\"([A-Z]+[0-9]+):([A-Z]+[0-9]+)\""));
    // Prepending the previous tail lets a tag cut between two pieces match. Because the tail is
    // scanned again, a range can be found twice; the contains check drops the duplicate.
    const QByteArray bytes = tail + piece;
    // This byte check avoids decoding pieces that hold no merge tag.
    if (bytes.contains("mergeCell")) {
        const QString text = QString::fromUtf8(bytes);
        for (auto it = mergeRef.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const auto from = cellPosition(m.capturedView(1));
            const auto to = cellPosition(m.capturedView(2));
            // Stored as {first row, first column, last row, last column}; "B2:D4" gives {1, 1, 3,
            // 3}.
            const std::array<int, 4> range{from.second, from.first, to.second, to.first};
            if (from.first >= 0 && to.first >= 0 && !ranges.contains(range))
                ranges.append(range);
        }
    }
    // The tail holds only the last 64 bytes of this piece, enough for the start of a tag that was
    // cut.
    tail = piece.right(64);
}

} // namespace

const XlsxSheet::Ranges &XlsxSheet::mergedRanges(int sheet)
{
    const auto known = m_merged.constFind(sheet);
    if (known != m_merged.constEnd())
        return *known;
    // The returned reference points into m_merged, so later calls for the same sheet return the
    // cached list without reading again.
    Ranges &ranges = m_merged[sheet];
    QByteArray tail;
    // The part is scanned as raw bytes rather than parsed, because the merge tags come after all
    // the cells.
    m_package->Read(m_parts[sheet], [&](const QByteArray &piece) {
        scanMerges(piece, tail, ranges);
        return true;
    });
    return ranges;
}

SheetRows XlsxSheet::Rows(int sheet, int limit)
{
    // When no limit is given, or this sheet's ranges are already cached, the base class's full
    // read is used.
    if (limit <= 0 || m_merged.contains(sheet))
        return SheetReader::Rows(sheet, limit);
    SheetRows rows;
    Ranges ranges;
    QByteArray tail;
    qint64 scanned = 0;
    // 16 << 20 bytes, that is 16 MiB, of the part after the last row taken.
    constexpr qint64 kMergeScanLimit = 16 << 20;
    readCells(
        sheet,
        [&](QVariantList &row) {
            rows.append(std::move(row));
            // Returning false once the limit is reached stops readCells; Parse then passes the
            // remaining bytes to the scan below.
            return rows.size() < limit;
        },
        [&](const QByteArray &piece) {
            scanMerges(piece, tail, ranges);
            scanned += piece.size();
            // Ranges found here are not stored in m_merged, so a later ReadRows scans the whole
            // part again.
            return scanned <= kMergeScanLimit;
        });
    MergedCells merged;
    for (const auto &m : std::as_const(ranges))
        merged.Add(m[0], m[1], m[2], m[3]);
    // Row i here is sheet row i counted from 0, because readCells hands over empty rows for gaps.
    for (int i = 0; i < rows.size(); ++i) {
        merged.Fill(i, rows[i]);
        TrimRow(rows[i]);
    }
    return rows;
}

void XlsxSheet::ReadRows(int sheet, const RowSink &take)
{
    // Checked here as well as in readCells because mergedRanges indexes m_parts first.
    if (sheet < 0 || sheet >= m_parts.size())
        throw EDatabaseError(QStringLiteral("Çalışma kitabında %1. sayfa yok.").arg(sheet + 1));
    MergedCells merged;
    for (const auto &m : mergedRanges(sheet))
        merged.Add(m[0], m[1], m[2], m[3]);
    // Counts every row handed over, gap rows included, so it is the sheet row that Fill matches
    // against the ranges.
    int index = 0;
    readCells(sheet, [&](QVariantList &row) {
        merged.Fill(index++, row);
        TrimRow(row);
        return take(row);
    });
}

void XlsxSheet::readCells(int sheet, const RowSink &take, const std::function<bool(const QByteArray &)> &rest)
{
    if (sheet < 0 || sheet >= m_parts.size())
        throw EDatabaseError(QStringLiteral("Çalışma kitabında %1. sayfa yok.").arg(sheet + 1));
    // Compared with each row's r attribute to find how many empty rows are missing before it.
    int next = 0; // the index of the next row handed over
    bool inRow = false;
    QVariantList row;
    const auto pass = [&](QVariantList &r) {
        ++next;
        return take(r);
    };
    int col = -1;
    QString type;
    int style = 0;
    QVariant value;
    bool collecting = false; // inside a value or an inline string's text
    QString text;
    // Becomes false once the sink or the end of sheetData stops parsing, so the final hand-over
    // after Parse is skipped.
    bool wanted = true;
    m_package->Parse(m_parts[sheet], [&](QXmlStreamReader &xml) {
        if (xml.isStartElement()) {
            const auto n = xml.name();
            if (n == QLatin1String("row")) {
                // A row is handed over only when the next row starts or sheetData ends; the end of
                // a row element is not acted on. Returning false both stops Parse and records the
                // stop in wanted.
                if (inRow && !pass(row))
                    return wanted = false;
                const int r = xml.attributes().value(QLatin1String("r")).toInt();
                // For a row with r counted from 1, empty rows are passed until next reaches r-1.
                // For example, with next = 2, r = 5 first passes two empty rows. A missing or
                // out-of-range r adds no gap rows.
                for (QVariantList empty; r > 0 && r <= 1048576 && next < r - 1; empty.clear())
                    if (!pass(empty))
                        return wanted = false;
                row.clear();
                inRow = true;
                col = -1;
            } else if (n == QLatin1String("c")) {
                const auto a = xml.attributes();
                const auto pos = cellPosition(a.value(QLatin1String("r")));
                // A cell without a usable r takes the column after the previous cell, capped at
                // 16383; the first such cell in a row gets column 0 because col was reset to -1.
                col = pos.first >= 0 ? pos.first : qMin(col + 1, 16383);
                type = a.value(QLatin1String("t")).toString();
                style = a.value(QLatin1String("s")).toInt();
                // The reset means a cell with no v or inline text, such as a styled empty cell,
                // adds nothing to the row.
                value = QVariant();
            } else if (n == QLatin1String("v") || (n == QLatin1String("t") && type == QLatin1String("inlineStr"))) {
                collecting = true;
                text.clear();
            }
        } else if (xml.isCharacters()) {
            if (collecting)
                text += xml.text();
        } else if (xml.isEndElement() && collecting) {
            collecting = false;
            if (xml.name() == QLatin1String("t")) {
                // value starts out invalid and turns into an empty string here, so several t runs
                // of one inline string add up in order.
                value = value.toString() + text;
            } else {
                const QString &v = text;
                if (type == QLatin1String("s")) {
                    value = m_shared.value(v.toInt());
                } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
                    value = v;
                } else if (type == QLatin1String("d")) {
                    // Only the first 10 characters, the date part, are kept; any time after them
                    // is dropped.
                    value = QDate::fromString(v.left(10), Qt::ISODate);
                } else if (type == QLatin1String("b")) {
                    value = SheetValues::BooleanText(v == QLatin1String("1"));
                } else if (!v.isEmpty()) {
                    const double d = v.toDouble();
                    value = m_dateStyles.contains(style) ? QVariant(SheetValues::SerialDate(d, m_date1904)) : QVariant(d);
                }
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("c") && inRow && col >= 0 && value.isValid()) {
            // The row grows to col+1, leaving invalid entries for skipped columns.
            if (row.size() <= col)
                row.resize(col + 1);
            row[col] = value;
        } else if (xml.isEndElement() && xml.name() == QLatin1String("sheetData")) {
            // The end of sheetData hands over the last open row and stops parsing; the bytes that
            // follow go to rest when it is given.
            if (inRow)
                pass(row);
            inRow = false;
            return wanted = false;
        }
        return true;
    }, rest);
    // This hands over a row still open when parsing ended without reaching sheetData's closing
    // tag.
    if (wanted && inRow)
        pass(row);
}
