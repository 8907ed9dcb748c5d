/*
 * Reads an old Excel workbook held in memory. libgsf opens the compound document, and the
 * constructor copies its workbook stream and walks the global records once, collecting the date
 * mode, number formats, cell style formats, worksheet names with their offsets, and the shared
 * string table. Cells and Survey then walk one sheet's records from its stored offset, check that
 * they open with a BOF record, and turn cell records into values through the shared strings and
 * the style formats. Record, Records and Pieces do all the reading, and each returns zeros or
 * stops rather than read past the bytes it holds.
 */
#include "biff_workbook.h"

#include "sheet_values.h"

#include <QtEndian>

#include <cstring>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>

namespace {

// Type codes of the records handled here; the walks below pass over every other type.
enum : quint16 {
    rtFormula = 0x0006,
    rtEof = 0x000A,
    rtDateMode = 0x0022,
    rtFilePass = 0x002F,
    rtContinue = 0x003C,
    rtBoundSheet = 0x0085,
    rtMulRk = 0x00BD,
    rtXf = 0x00E0,
    rtMergedCells = 0x00E5,
    rtSst = 0x00FC,
    rtLabelSst = 0x00FD,
    rtNumber = 0x0203,
    rtLabel = 0x0204,
    rtBoolErr = 0x0205,
    rtString = 0x0207,
    rtArray = 0x0221,
    rtTable = 0x0236,
    rtRk = 0x027E,
    rtFormat = 0x041E,
    rtShrFmla = 0x04BC,
    rtBof = 0x0809,
};

// The version the first BOF record must carry; any other makes the constructor report
// bsOtherVersion.
constexpr quint16 kBiff8 = 0x0600;

// One record of the stream: its type and its data, bounds checked.
struct Record {
    quint16 type = 0;
    QByteArrayView data;

    // Each reader returns 0 rather than read past the record, so a short or damaged record yields
    // zeros instead of a read outside it.
    quint16 u16(qsizetype at) const { return at >= 0 && at + 2 <= data.size() ? qFromLittleEndian<quint16>(data.data() + at) : 0; }
    quint32 u32(qsizetype at) const { return at >= 0 && at + 4 <= data.size() ? qFromLittleEndian<quint32>(data.data() + at) : 0; }
    quint8 u8(qsizetype at) const { return at >= 0 && at < data.size() ? quint8(data[at]) : 0; }
    double f64(qsizetype at) const
    {
        // An out-of-range read gives all-zero bits, which is 0.0; memcpy reinterprets the bits
        // without breaking aliasing rules.
        const quint64 bits = at >= 0 && at + 8 <= data.size() ? qFromLittleEndian<quint64>(data.data() + at) : 0;
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
};

// Walks the records of the stream from `at`.
struct Records {
    QByteArrayView stream;
    qsizetype at;

    // A record is a 4-byte header (type, then data size) followed by its data; from at = 0 with a
    // size of 10 the data is bytes 4 to 13 and at becomes 14. A header or data that would run past
    // the stream ends the walk.
    bool Next(Record &r)
    {
        if (at < 0 || at + 4 > stream.size())
            return false;
        r.type = qFromLittleEndian<quint16>(stream.data() + at);
        const quint16 size = qFromLittleEndian<quint16>(stream.data() + at + 2);
        if (at + 4 + size > stream.size())
            return false;
        r.data = stream.sliced(at + 4, size);
        at += 4 + size;
        return true;
    }
    // The type of the record that Next would give, or 0 at the end.
    quint16 PeekType() const { return at >= 0 && at + 2 <= stream.size() ? qFromLittleEndian<quint16>(stream.data() + at) : 0; }
};

// Reads across a record and the CONTINUE records after it, as the shared
// string table and long texts are stored: the characters of a text cut by
// a record's end go on after a byte giving their width anew.
class Pieces {
public:
    // The first view is the record itself, and each later one is a CONTINUE record's data.
    explicit Pieces(QList<QByteArrayView> pieces) : m_pieces(std::move(pieces)) {}

    bool AtEnd() const { return m_piece >= m_pieces.size(); }
    quint8 U8()
    {
        // Moving past exhausted pieces first lets a read go straight on into the next piece;
        // unlike Characters, this does not take a width byte at the start of the new piece.
        settle();
        return AtEnd() ? 0 : quint8(m_pieces[m_piece][m_at++]);
    }
    quint16 U16() { return quint16(U8() | U8() << 8); }
    quint32 U32() { return quint32(U16()) | quint32(U16()) << 16; }
    void Skip(quint32 count)
    {
        // Skipping may cross pieces, and it ends early when the pieces run out.
        while (count > 0 && (settle(), !AtEnd())) {
            const qsizetype step = qMin<qsizetype>(count, m_pieces[m_piece].size() - m_at);
            m_at += step;
            count -= quint32(step);
        }
    }
    // On entering a new piece the first byte's low bit gives the width for the rest of the text;
    // an empty piece is passed over with no width byte. When the pieces run out, the text is
    // shorter than `count`.
    QString Characters(int count, bool wide)
    {
        QString text;
        while (count > 0 && !AtEnd()) {
            if (m_at >= m_pieces[m_piece].size()) {
                ++m_piece;
                m_at = 0;
                if (AtEnd() || m_pieces[m_piece].isEmpty())
                    continue;
                wide = quint8(m_pieces[m_piece][m_at++]) & 1;
                continue;
            }
            const QByteArrayView p = m_pieces[m_piece];
            if (wide) {
                if (m_at + 2 > p.size()) {
                    m_at = p.size(); // half a character: damaged
                    continue;
                }
                text += QChar(qFromLittleEndian<quint16>(p.data() + m_at));
                m_at += 2;
            } else {
                text += QChar(quint8(p[m_at++]));
            }
            --count;
        }
        return text;
    }

private:
    void settle()
    {
        // Empty pieces are also passed over here.
        while (!AtEnd() && m_at >= m_pieces[m_piece].size()) {
            ++m_piece;
            m_at = 0;
        }
    }

    QList<QByteArrayView> m_pieces;
    qsizetype m_piece = 0, m_at = 0;
};

// `count` characters from `at` in one record, two bytes each when `wide`.
QString characters(QByteArrayView data, qsizetype at, int count, bool wide)
{
    // A start beyond the data gives an empty view and so an empty text.
    return Pieces({at >= 0 && at <= data.size() ? data.sliced(at) : QByteArrayView()}).Characters(count, wide);
}

// An error value as the spreadsheet shows it.
QString errorText(quint8 code)
{
    // Any code not listed shows as #N/A.
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    default: return QStringLiteral("#N/A");
    }
}

// A number stored in 30 bits: an integer or the top of a double, divided by
// a hundred when its lowest bit says so.
double rkNumber(quint32 rk)
{
    // Bit 1 set means a signed 30-bit integer, and bit 0 set means divide by 100. For example, rk
    // = 15 is 3 shifted left by two plus both flag bits, which gives 0.03.
    double value;
    if (rk & 2) {
        value = double(qint32(rk) >> 2);
    } else {
        // Otherwise the 30 bits become the top bits of a double whose low 32 bits are zero.
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return rk & 1 ? value / 100 : value;
}

} // namespace

BiffWorkbook::BiffWorkbook(const QByteArray &file)
{
    GsfInput *input = gsf_input_memory_new(reinterpret_cast<const guint8 *>(file.constData()), file.size(), FALSE);
    if (!input)
        return;
    if (GsfInfile *ole = gsf_infile_msole_new(input, nullptr)) {
        GsfInput *workbook = gsf_infile_child_by_name(ole, "Workbook");
        // Only a "Book" stream, with no "Workbook" one, marks an older version; with neither, the
        // state stays bsNoWorkbook.
        if (!workbook && (workbook = gsf_infile_child_by_name(ole, "Book")))
            m_state = bsOtherVersion; // Excel 5 and 95
        else if (workbook) {
            const gsf_off_t size = gsf_input_size(workbook);
            // The stream cannot be larger than the file holding it.
            if (size > 0 && size <= file.size()) {
                m_stream.resize(qsizetype(size));
                // A failed read leaves the stream empty, so the constructor stops below.
                if (!gsf_input_read(workbook, size_t(size), reinterpret_cast<guint8 *>(m_stream.data())))
                    m_stream.clear();
            }
        }
        if (workbook)
            g_object_unref(workbook);
        g_object_unref(ole);
    }
    g_object_unref(input);
    // The state stays bsNoWorkbook, or bsOtherVersion when only a "Book" stream was found.
    if (m_stream.isEmpty())
        return;

    Records records{m_stream, 0};
    Record r;
    if (!records.Next(r) || r.type != rtBof || r.u16(0) != kBiff8) {
        m_state = bsOtherVersion;
        return;
    }
    m_state = bsOk;
    // Only the global records up to their EOF are read here; the sheets' records are read later
    // from their offsets.
    while (records.Next(r) && r.type != rtEof) {
        switch (r.type) {
        case rtFilePass:
            // The walk stops at once, so names and formats read before this record are kept but
            // the state marks the file as unreadable.
            m_state = bsEncrypted;
            return;
        case rtDateMode:
            m_date1904 = r.u16(0) == 1;
            break;
        case rtFormat:
            // Layout: format index at 0, character count at 2, width flag at 4, characters from 5.
            m_formats.insert(r.u16(0), characters(r.data, 5, r.u16(2), r.u8(4) & 1));
            break;
        case rtXf:
            // Styles are appended in stream order, so a cell's style index is its position in this
            // list.
            m_xfFormats.append(r.u16(2));
            break;
        // Layout: offset of the sheet's BOF in the stream at 0, sheet kind at 5, name length at 6,
        // width flag at 7, name from 8.
        case rtBoundSheet:
            if (r.u8(5) == 0) // a worksheet, not a chart or macro sheet
                m_sheets.append({characters(r.data, 8, r.u8(6), r.u8(7) & 1), qsizetype(r.u32(0))});
            break;
        case rtSst: {
            // The shared string table may go on in CONTINUE records, and strings can be cut at any
            // of their boundaries.
            QList<QByteArrayView> pieces{r.data};
            while (records.PeekType() == rtContinue && records.Next(r))
                pieces << r.data;
            readStrings(pieces);
            break;
        }
        default: break;
        }
    }
}

void BiffWorkbook::readStrings(QList<QByteArrayView> pieces)
{
    Pieces in(std::move(pieces));
    in.U32(); // references in the workbook
    // The number of strings stored; reading stops early if the pieces run out first.
    const quint32 count = in.U32();
    for (quint32 i = 0; i < count && !in.AtEnd(); ++i) {
        const int length = in.U16();
        const quint8 flags = in.U8();
        // Flag bit 3 announces a count of 4-byte formatting runs, and bit 2 the byte size of a
        // reading-aid block; both follow the characters and are skipped.
        const quint16 runs = flags & 0x08 ? in.U16() : 0;
        const quint32 phonetic = flags & 0x04 ? in.U32() : 0;
        m_strings << in.Characters(length, flags & 1);
        in.Skip(4u * runs); // formatting runs
        in.Skip(phonetic);  // reading aids
    }
}

QStringList BiffWorkbook::SheetNames() const
{
    QStringList names;
    for (const auto &sheet : m_sheets)
        names << sheet.first;
    return names;
}

QVariant BiffWorkbook::number(double value, int xf) const
{
    // A style outside the list falls back to format 0; dates come back as dates, in the workbook's
    // 1904 or 1900 mode.
    const int format = m_xfFormats.value(xf, 0);
    if (SheetValues::IsDateFormat(format, m_formats.value(format)))
        return SheetValues::SerialDate(value, m_date1904);
    return value;
}

BiffWorkbook::TSurvey BiffWorkbook::Survey(int sheet) const
{
    // The first full walk over the cells only checks that rows never go back; any cell on an
    // earlier row than the one before it clears `ordered`.
    TSurvey survey;
    int lastRow = 0;
    Cells(sheet, [&](int row, int, const QVariant &) {
        survey.ordered = survey.ordered && row >= lastRow;
        lastRow = row;
        return true;
    });
    Records records{m_stream, m_sheets.value(sheet).second};
    Record r;
    if (!records.Next(r) || r.type != rtBof)
        return survey;
    while (records.Next(r) && r.type != rtEof) {
        if (r.type != rtMergedCells)
            continue;
        // A count at 0 is followed by 8-byte ranges: first row, last row, first column, last
        // column. A count larger than the record allows is cut to what fits.
        const int count = r.u16(0);
        for (int i = 0; i < count && 2 + 8 * (i + 1) <= r.data.size(); ++i) {
            const qsizetype at = 2 + 8 * i;
            // The fields are reordered to match TSurvey's first row, first column, last row, last
            // column.
            survey.merged.append({r.u16(at), r.u16(at + 4), r.u16(at + 2), r.u16(at + 6)});
        }
    }
    return survey;
}

void BiffWorkbook::Cells(int sheet, const CellSink &cell) const
{
    if (sheet < 0 || sheet >= m_sheets.size())
        return;
    Records records{m_stream, m_sheets[sheet].second};
    Record r;
    if (!records.Next(r) || r.type != rtBof)
        return;
    while (records.Next(r) && r.type != rtEof) {
        // Every cell record starts with row, column and style index; for other record types these
        // reads are meaningless and unused.
        const int row = r.u16(0), col = r.u16(2), xf = r.u16(4);
        QVariant value;
        switch (r.type) {
        case rtNumber:
            // A double at 6 needs 14 bytes of data.
            if (r.data.size() >= 14)
                value = number(r.f64(6), xf);
            break;
        case rtRk:
            if (r.data.size() >= 10)
                value = number(rkNumber(r.u32(6)), xf);
            break;
        // Each 6-byte entry from offset 4 holds a style index and an RK number for the next
        // column, and the 2 bytes left at the end are not read as an entry. With 18 bytes of data,
        // entries at 4 and 10 give two cells.
        case rtMulRk:
            // Several numbers side by side in one row.
            for (qsizetype at = 4; at + 6 + 2 <= r.data.size(); at += 6)
                if (!cell(row, col + int(at - 4) / 6, number(rkNumber(r.u32(at + 2)), r.u16(at))))
                    return;
            // The cells were already handed over, so the common hand-over below is skipped.
            continue;
        case rtLabelSst:
            // The string index at 6 picks from the shared table; an index out of range gives an
            // empty text, which is dropped below.
            if (r.data.size() >= 10)
                value = m_strings.value(qsizetype(r.u32(6)));
            break;
        case rtLabel:
            // Character count at 6, width flag at 8, characters from 9.
            value = characters(r.data, 9, r.u16(6), r.u8(8) & 1);
            break;
        case rtBoolErr:
            // Byte 7 set means byte 6 is an error code; otherwise byte 6 is a truth value.
            if (r.data.size() >= 8)
                value = r.u8(7) ? QVariant(errorText(r.u8(6))) : QVariant(SheetValues::BooleanText(r.u8(6) != 0));
            break;
        case rtFormula:
            if (r.data.size() < 16)
                break;
            // The 8-byte result at 6 is a double unless its bytes at 12 hold 0xFFFF; then byte 6
            // gives its kind and byte 8 its value. Any other kind yields no value.
            if (r.u16(12) != 0xFFFF) {
                value = number(r.f64(6), xf);
            } else if (r.u8(6) == 1) {
                value = SheetValues::BooleanText(r.u8(8) != 0);
            } else if (r.u8(6) == 2) {
                value = errorText(r.u8(8));
            } else if (r.u8(6) == 0) {
                // A text result follows in a STRING record, after the
                // records that share or spread the formula; a long one goes
                // on in CONTINUE records.
                while (records.PeekType() == rtShrFmla || records.PeekType() == rtArray || records.PeekType() == rtTable)
                    records.Next(r);
                // With no STRING record next, the formula yields no value.
                if (records.PeekType() != rtString || !records.Next(r))
                    break;
                // The STRING record holds its length at 0, a width flag at 2 and characters from
                // 3.
                QList<QByteArrayView> pieces{r.data.size() >= 3 ? r.data.sliced(3) : QByteArrayView()};
                const int length = r.u16(0);
                const bool wide = r.u8(2) & 1;
                while (records.PeekType() == rtContinue && records.Next(r))
                    pieces << r.data;
                value = Pieces(pieces).Characters(length, wide);
            }
            break;
        // Records that are not cells are passed over.
        default:
            continue;
        }
        // Invalid values and empty texts are not handed over; a false answer from the sink ends
        // the walk.
        if (value.isValid() && !(value.typeId() == QMetaType::QString && value.toString().isEmpty()) && !cell(row, col, value))
            return;
    }
}
