#include "biff_workbook.h"

#include "sheet_values.h"

#include <QtEndian>

#include <cstring>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>

namespace {

enum : quint16 {
    rtFormula = 0x0006,
    rtEof = 0x000A,
    rtDateMode = 0x0022,
    rtFilePass = 0x002F,
    rtContinue = 0x003C,
    rtBoundSheet = 0x0085,
    rtXf = 0x00E0,
    rtMergedCells = 0x00E5,
    rtString = 0x0207,
    rtArray = 0x0221,
    rtTable = 0x0236,
    rtFormat = 0x041E,
    rtShrFmla = 0x04BC,
    rtBof = 0x0809,
};

constexpr quint16 kBiff8 = 0x0600;

// One record of the stream: its type and its data, bounds checked.
struct Record {
    quint16 type = 0;
    QByteArrayView data;

    quint16 u16(qsizetype at) const { return at + 2 <= data.size() ? qFromLittleEndian<quint16>(data.data() + at) : 0; }
    quint32 u32(qsizetype at) const { return at + 4 <= data.size() ? qFromLittleEndian<quint32>(data.data() + at) : 0; }
    quint8 u8(qsizetype at) const { return at < data.size() ? quint8(data[at]) : 0; }
};

// Walks the records of the stream from `at`.
struct Records {
    QByteArrayView stream;
    qsizetype at;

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

// `count` characters from `at` in `data`, two bytes each when `wide`, else
// one (the low byte of the character); fewer when the data ends first.
QString characters(QByteArrayView data, qsizetype at, int count, bool wide, int *taken)
{
    QString text;
    const qsizetype width = wide ? 2 : 1;
    const qsizetype available = at < data.size() ? (data.size() - at) / width : 0;
    *taken = int(qMin<qsizetype>(count, available));
    text.reserve(*taken);
    for (int i = 0; i < *taken; ++i)
        text += wide ? QChar(qFromLittleEndian<quint16>(data.data() + at + 2 * i)) : QChar(quint8(data[at + i]));
    return text;
}

// An error value as the spreadsheet shows it.
QString errorText(quint8 code)
{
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

} // namespace

QByteArray BiffWorkbook::WorkbookStream(const QByteArray &file)
{
    QByteArray stream;
    GsfInput *input = gsf_input_memory_new(reinterpret_cast<const guint8 *>(file.constData()), file.size(), FALSE);
    if (!input)
        return stream;
    if (GsfInfile *ole = gsf_infile_msole_new(input, nullptr)) {
        if (GsfInput *workbook = gsf_infile_child_by_name(ole, "Workbook")) {
            const gsf_off_t size = gsf_input_size(workbook);
            // The stream cannot be larger than the file holding it.
            if (size > 0 && size <= file.size()) {
                stream.resize(qsizetype(size));
                if (!gsf_input_read(workbook, size_t(size), reinterpret_cast<guint8 *>(stream.data())))
                    stream.clear();
            }
            g_object_unref(workbook);
        }
        g_object_unref(ole);
    }
    g_object_unref(input);
    return stream;
}

BiffWorkbook::BiffWorkbook(const QByteArray &stream)
{
    Records records{stream, 0};
    Record r;
    if (!records.Next(r) || r.type != rtBof || r.u16(0) != kBiff8)
        return;
    QList<QPair<QString, qsizetype>> sheets;
    while (records.Next(r) && r.type != rtEof) {
        switch (r.type) {
        case rtFilePass:
            return; // encrypted: nothing readable
        case rtDateMode:
            m_date1904 = r.u16(0) == 1;
            break;
        case rtFormat: {
            const int count = r.u16(2);
            int taken = 0;
            m_formats.insert(r.u16(0), characters(r.data, 5, count, r.u8(4) & 1, &taken));
            break;
        }
        case rtXf:
            m_xfFormats.append(r.u16(2));
            break;
        case rtBoundSheet:
            if (r.u8(5) == 0) { // a worksheet, not a chart or macro sheet
                int taken = 0;
                sheets.append({characters(r.data, 8, r.u8(6), r.u8(7) & 1, &taken), qsizetype(r.u32(0))});
            }
            break;
        default: break;
        }
    }
    for (const auto &[name, offset] : sheets)
        if (!m_sheets.contains(name))
            readSheet(stream, offset, m_sheets[name]);
}

const BiffWorkbook::TSheet &BiffWorkbook::Sheet(const QString &name) const
{
    static const TSheet none;
    const auto it = m_sheets.constFind(name);
    return it == m_sheets.constEnd() ? none : *it;
}

QVariant BiffWorkbook::formulaNumber(double value, int xf) const
{
    const int format = m_xfFormats.value(xf, 0);
    if (SheetValues::IsDateFormat(format, m_formats.value(format)))
        return SheetValues::SerialDate(value, m_date1904);
    return value;
}

void BiffWorkbook::readSheet(QByteArrayView stream, qsizetype offset, TSheet &sheet) const
{
    Records records{stream, offset};
    Record r;
    if (!records.Next(r) || r.type != rtBof)
        return;
    while (records.Next(r) && r.type != rtEof) {
        if (r.type == rtMergedCells) {
            const int count = r.u16(0);
            for (int i = 0; i < count && 2 + 8 * (i + 1) <= r.data.size(); ++i) {
                const qsizetype at = 2 + 8 * i;
                sheet.merged.append({r.u16(at), r.u16(at + 4), r.u16(at + 2), r.u16(at + 6)});
            }
            continue;
        }
        if (r.type != rtFormula || r.data.size() < 16)
            continue;
        const int row = r.u16(0), col = r.u16(2);
        QVariant value;
        if (r.u16(12) != 0xFFFF) {
            const quint64 bits = qFromLittleEndian<quint64>(r.data.data() + 6);
            double number;
            std::memcpy(&number, &bits, sizeof number);
            value = formulaNumber(number, r.u16(4));
        } else if (r.u8(6) == 1) {
            value = SheetValues::BooleanText(r.u8(8) != 0);
        } else if (r.u8(6) == 2) {
            value = errorText(r.u8(8));
        } else if (r.u8(6) == 0) {
            // A text result follows in a STRING record, after the records
            // that share or spread the formula; a long one goes on in
            // CONTINUE records, each starting with its own width flag.
            while (records.PeekType() == rtShrFmla || records.PeekType() == rtArray || records.PeekType() == rtTable)
                records.Next(r);
            if (records.PeekType() != rtString || !records.Next(r))
                continue;
            int remaining = r.u16(0), taken = 0;
            QString text = characters(r.data, 3, remaining, r.u8(2) & 1, &taken);
            remaining -= taken;
            while (remaining > 0 && records.PeekType() == rtContinue && records.Next(r)) {
                text += characters(r.data, 1, remaining, r.u8(0) & 1, &taken);
                if (taken == 0)
                    break;
                remaining -= taken;
            }
            value = text;
        }
        if (!value.isValid() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
            continue;
        sheet.formulas.insert(quint32(row) << 16 | quint32(col), value);
        sheet.lastRow = qMax(sheet.lastRow, row);
        sheet.lastColumn = qMax(sheet.lastColumn, col);
    }
}
