/*
 * Turns a Qt raw font face into the objects of an embedded PDF Type0 font. The constructor reads
 * units per em and each glyph's advance from the face's head, hhea and hmtx tables, scaled to
 * thousandths of the size. use and note then collect every shown glyph once, with the characters
 * it first stood for. When the document ends, write emits the Type0 font under the number the
 * pages already name, its CIDFontType2 descendant with a widths array, a descriptor, the HarfBuzz
 * subset cut from a font file rebuilt out of the face's tables, and a ToUnicode map.
 */
#include "pdf_font.h"

#include "pdf_file.h"

#include <QList>
#include <algorithm>
#include <cmath>
#include <hb-subset.h>
#include <memory>

namespace {

// Big-endian fields of a font table; a short table reads as zeros.
int u16(const QByteArray &t, int at)
{
    // Two bytes read high byte first; for the bytes 0x01 0xF4 it gives 500, and an offset whose
    // two bytes do not fit, as in an empty table, gives 0.
    return at + 2 <= t.size() ? (quint8(t[at]) << 8) | quint8(t[at + 1]) : 0;
}
// The same two bytes read as signed, so 0xFFFF gives -1; the descender, bounding box and italic
// angle need the sign.
int s16(const QByteArray &t, int at) { return qint16(quint16(u16(t, at))); }

// The face as a font file of the tables a subset can carry over: Qt hands
// out a face's tables, not the file it came from.
QByteArray fontFile(const QRawFont &face)
{
    static const char *const tags[] = {"CFF ", "GDEF", "GPOS", "GSUB", "OS/2", "cmap", "cvt ", "fpgm", "gasp",
                                       "glyf", "head", "hhea", "hmtx", "kern", "loca", "maxp", "name", "post",
                                       "prep"}; // in the order of their tags, as the directory wants them
    QList<std::pair<const char *, QByteArray>> tables;
    // A table the face lacks comes back empty and is left out of the directory, so the count below
    // covers only the tables present.
    for (const char *tag : tags)
        if (QByteArray t = face.fontTable(tag); !t.isEmpty())
            tables.append({tag, t});
    // Writes 16 bits high byte first; the char casts drop anything above them.
    const auto put16 = [](QByteArray &out, uint v) {
        out += char(v >> 8);
        out += char(v);
    };
    const auto put32 = [&put16](QByteArray &out, quint32 v) {
        put16(out, v >> 16);
        put16(out, v & 0xFFFF);
    };
    QByteArray out;
    const uint count = uint(tables.size());
    // searchRange, entrySelector and rangeShift come from the largest power of two not above the
    // table count: with 13 tables power ends at 8 and log at 3, giving 128, 3 and 80.
    uint power = 1, log = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log;
    }
    // The sfnt version names CFF outlines when the face has a CFF table, TrueType outlines
    // otherwise.
    put32(out, face.fontTable("CFF ").isEmpty() ? 0x00010000u : 0x4F54544Fu);
    put16(out, count);
    put16(out, power * 16);
    put16(out, log);
    put16(out, count * 16 - power * 16);
    // Table data starts after the 12-byte header and one 16-byte record per table; each offset
    // then advances by its table's length rounded up to four, matching the padding written below.
    quint32 offset = 12 + 16 * count;
    for (const auto &[tag, data] : tables) {
        // The checksum sums the table as big-endian 32-bit words, the last word padded with zeros,
        // wrapping at 2^32.
        quint32 sum = 0;
        for (qsizetype i = 0; i < data.size(); i += 4) {
            quint32 word = 0;
            for (qsizetype k = 0; k < 4; ++k)
                word = (word << 8) | (i + k < data.size() ? quint8(data[i + k]) : 0);
            sum += word;
        }
        out.append(tag, 4);
        put32(out, sum);
        put32(out, offset);
        put32(out, quint32(data.size()));
        offset += quint32((data.size() + 3) & ~3);
    }
    // Tables follow in directory order, each padded with zeros to a multiple of four bytes: a
    // 6-byte table gets 2, an 8-byte one none.
    for (const auto &[tag, data] : tables) {
        out += data;
        out.append(QByteArray((4 - data.size() % 4) % 4, '\0'));
    }
    return out;
}

// The name readers show, in the letters a PDF name may hold plainly.
QByteArray postScriptName(const QRawFont &face)
{
    QByteArray name;
    // Family and style joined by a hyphen, keeping printable ASCII except space and the
    // delimiters: family "Times New Roman" with style "Italic" gives "TimesNewRoman-Italic".
    const QString full = face.familyName() + QLatin1Char('-') + face.styleName();
    for (const QChar c : full)
        if (c.unicode() > 32 && c.unicode() < 127 && !QByteArrayView("()<>[]{}/%#").contains(char(c.unicode())))
            name += char(c.unicode());
    return name;
}

// Four uppercase hex digits in angle brackets, a glyph's two-byte code under Identity-H: glyph 65
// gives <0041>; bits above 16 are dropped.
void appendHex4(QByteArray &out, uint value)
{
    static const char digits[] = "0123456789ABCDEF";
    out += '<';
    for (int shift = 12; shift >= 0; shift -= 4)
        out += digits[(value >> shift) & 15];
    out += '>';
}

} // namespace

TPdfFont::TPdfFont(const QRawFont &face, int number) : m_face(face), m_number(number)
{
    const QByteArray head = m_face.fontTable("head");
    const QByteArray hhea = m_face.fontTable("hhea");
    const QByteArray hmtx = m_face.fontTable("hmtx");
    // At least 16, so a missing head table, read as 0, cannot make the scaling below divide by
    // zero.
    m_unitsPerEm = std::max(16, u16(head, 18));
    // The last long metric's advance holds for every glyph after it.
    const int metrics = std::min(u16(hhea, 34), int(hmtx.size() / 4));
    m_widths.reserve(size_t(metrics));
    // Each advance in thousandths: 1229 units at 2048 per em gives lround(600.09) = 600.
    for (int i = 0; i < metrics; ++i)
        m_widths.push_back(int(std::lround(u16(hmtx, 4 * i) * 1000.0 / m_unitsPerEm)));
    // Sized to the larger of the glyph count in maxp and the metric entries; glyphs beyond it skip
    // use's quick check and go through the hash.
    m_seen.resize(size_t(std::max(metrics, u16(m_face.fontTable("maxp"), 4))));
}

void TPdfFont::note(quint32 glyph, QStringView chars)
{
    if (glyph < m_seen.size())
        m_seen[glyph] = true;
    // The first characters noted for a glyph stay; a later run mapping the same glyph to other
    // text changes nothing.
    if (!m_used.contains(glyph))
        m_used.insert(glyph, chars.toString());
}

QByteArray TPdfFont::subset() const
{
    const QByteArray file = fontFile(m_face);
    // The blob points into `file` without copying; `file` is declared first, so it outlives the
    // faces built from it, and the face holds its own reference, so the local one is released at
    // once.
    hb_blob_t *source = hb_blob_create(file.constData(), uint(file.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    std::unique_ptr<hb_face_t, decltype(&hb_face_destroy)> face(hb_face_create(source, 0), hb_face_destroy);
    hb_blob_destroy(source);
    std::unique_ptr<hb_subset_input_t, decltype(&hb_subset_input_destroy)> input(hb_subset_input_create_or_fail(),
                                                                                  hb_subset_input_destroy);
    // A failing HarfBuzz step yields an empty array, which write turns into false.
    if (!input)
        return {};
    // Glyphs keep their numbers, so pages written before the subset was
    // known still name the right ones; hinting is for screens, not paper.
    hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
    hb_set_t *glyphs = hb_subset_input_glyph_set(input.get());
    // Glyph 0, the missing-glyph outline, goes into every subset alongside the used glyphs.
    hb_set_add(glyphs, 0);
    for (auto it = m_used.cbegin(); it != m_used.cend(); ++it)
        hb_set_add(glyphs, it.key());
    std::unique_ptr<hb_face_t, decltype(&hb_face_destroy)> result(hb_subset_or_fail(face.get(), input.get()),
                                                                   hb_face_destroy);
    if (!result)
        return {};
    // The subset face is serialised into one blob, whose bytes are copied out before the blob is
    // released.
    hb_blob_t *blob = hb_face_reference_blob(result.get());
    unsigned length = 0;
    const char *data = hb_blob_get_data(blob, &length);
    QByteArray bytes(data, qsizetype(length));
    hb_blob_destroy(blob);
    return bytes;
}

QByteArray TPdfFont::toUnicode() const
{
    // Ascending glyph order makes the map's content depend only on the glyph set.
    QList<quint32> glyphs = m_used.keys();
    std::sort(glyphs.begin(), glyphs.end());
    QByteArray out = "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
                     "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000><FFFF>\nendcodespacerange\n";
    // A block holds at most a hundred entries.
    for (qsizetype from = 0; from < glyphs.size(); from += 100) {
        // With 250 glyphs the blocks hold 100, 100 and 50 entries.
        const qsizetype count = std::min<qsizetype>(100, glyphs.size() - from);
        TPdfFile::appendInt(out, count);
        out += " beginbfchar\n";
        for (qsizetype i = from; i < from + count; ++i) {
            // Each entry maps a glyph's code to the UTF-16 units noted for it, so a surrogate pair
            // gives eight hex digits and a glyph noted with no characters gives <>.
            appendHex4(out, glyphs[i]);
            out += '<';
            for (const QChar c : m_used.value(glyphs[i]))
                out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
            out += ">\n";
        }
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
    return out;
}

bool TPdfFont::write(TPdfFile &file) const
{
    QList<quint32> glyphs = m_used.keys();
    std::sort(glyphs.begin(), glyphs.end());
    // A subset is named with six capitals of its own, different for another glyph set.
    size_t hash = qHash(m_face.familyName() + m_face.styleName());
    // Every glyph number is folded into the names' hash in ascending order; dividing by 26 six
    // times turns it into six letters from A to Z.
    for (const quint32 g : glyphs)
        hash = hash * 31 + g;
    QByteArray name;
    for (int i = 0; i < 6; ++i, hash /= 26)
        name += char('A' + hash % 26);
    name += '+' + postScriptName(m_face);

    // The descendant, descriptor, program and map are numbered first, so the Type0 object can
    // refer to them before they are written.
    const int cid = file.reserve(), descriptor = file.reserve(), program = file.reserve(), cmap = file.reserve();
    const auto ref = [](int n) {
        QByteArray r;
        TPdfFile::appendInt(r, n);
        return r + " 0 R";
    };
    file.beginObject(m_number);
    file.write("<</Type/Font/Subtype/Type0/BaseFont/" + name + "/Encoding/Identity-H/DescendantFonts[" + ref(cid) +
               "]/ToUnicode " + ref(cmap) + ">>\n");
    file.endObject();

    // Widths of runs of neighbouring glyphs share one array.
    QByteArray widths = "[";
    // Consecutive glyph numbers share one bracket: glyphs 3, 4, 5 and 9 give 3[w3 w4 w5]9[w9].
    // With DW 0 below, a glyph left out of this array advances by nothing.
    for (qsizetype i = 0; i < glyphs.size();) {
        TPdfFile::appendInt(widths, glyphs[i]);
        widths += '[';
        qsizetype j = i;
        do {
            if (j > i)
                widths += ' ';
            TPdfFile::appendInt(widths, width(glyphs[j]));
            ++j;
        } while (j < glyphs.size() && glyphs[j] == glyphs[j - 1] + 1);
        widths += ']';
        i = j;
    }
    widths += ']';
    file.beginObject(cid);
    file.write("<</Type/Font/Subtype/CIDFontType2/BaseFont/" + name +
               "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor " +
               ref(descriptor) + "/CIDToGIDMap/Identity/DW 0/W" + widths + ">>\n");
    file.endObject();

    const QByteArray head = m_face.fontTable("head"), hhea = m_face.fontTable("hhea"),
                     post = m_face.fontTable("post"), os2 = m_face.fontTable("OS/2");
    const auto scaled = [this](int units) {
        QByteArray r;
        TPdfFile::appendInt(r, std::lround(units * 1000.0 / m_unitsPerEm));
        return r;
    };
    // OS/2 tables before version 2 have no cap height, so the ascent stands in for it; all metrics
    // are scaled to thousandths like the widths.
    const int ascent = s16(hhea, 4);
    const int capHeight = u16(os2, 0) >= 2 ? s16(os2, 88) : ascent;
    QByteArray italic;
    // The post table's italic angle is a 16.16 fixed number: a signed whole part -12 with fraction
    // 32768 gives -11.5.
    TPdfFile::appendNumber(italic, s16(post, 4) + u16(post, 6) / 65536.0);
    file.beginObject(descriptor);
    // Flags 32 marks a non-symbolic font; 96 adds the italic bit for any style other than normal.
    file.write("<</Type/FontDescriptor/FontName/" + name + "/Flags " +
               QByteArray(m_face.style() == QFont::StyleNormal ? "32" : "96") + "/FontBBox[" + scaled(s16(head, 36)) +
               ' ' + scaled(s16(head, 38)) + ' ' + scaled(s16(head, 40)) + ' ' + scaled(s16(head, 42)) +
               "]/ItalicAngle " + italic + "/Ascent " + scaled(ascent) + "/Descent " + scaled(s16(hhea, 6)) +
               "/CapHeight " + scaled(capHeight) + "/StemV 80/FontFile2 " + ref(program) + ">>\n");
    file.endObject();
    // The subset is cut after the three dictionaries are written; on failure the program and map
    // numbers stay reserved but unwritten, which the cross-reference table lists as free.
    const QByteArray font = subset();
    if (font.isEmpty())
        return false;
    // Length1 is the font program's size before deflating, which writeStream then applies.
    QByteArray length1 = "/Length1 ";
    TPdfFile::appendInt(length1, font.size());
    file.writeStream(program, length1, font);
    file.writeStream(cmap, QByteArray(), toUnicode());
    return true;
}
