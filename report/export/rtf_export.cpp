#include "rtf_export.h"

#include "report/core/code_page.h"
#include "report/core/rounding.h"
#include "report/core/string_table.h"
#include "report/engine/prepared_pages.h"
#include "report/model/memo_view.h"
#include "report/model/model_globals.h"
#include "report/model/rich_view.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>
#include <algorithm>
#include <canvas.h>

namespace {

enum : int { kMsgDescription = 54870 };
// Twips per report unit (5/18 mm) and per tenth of a millimetre of paper:
// both from the same millimetre, so objects sit on the sheet where the
// preview shows them.
constexpr double kTwipsPerUnit = 1440.0 * 5 / 18 / 25.4;
constexpr double kTwipsPerPaperUnit = 1440.0 / 254;
// Hundredths of a millimetre per bitmap pixel (one report unit), for the
// picture's size.
constexpr double kPictureUnit = 500.0 / 18;
constexpr int kBmpFileHeader = 14;
constexpr int kTableLineLimit = 254;
const QByteArray kCrLf("\r\n");

QByteArray num(qint64 v) { return QByteArray::number(v); }

QByteArray twips(double v) { return num(qpRound(v * kTwipsPerUnit)); }

// v as little-endian bytes in upper-case hexadecimal.
QByteArray le(quint32 v, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out += QByteArray::number((v >> (8 * i)) & 0xFF, 16).rightJustified(2, '0').toUpper();
    return out;
}

QString memoText(const QStringList &lines)
{
    QString text = lines.join(QStringLiteral("\r\n"));
    text.remove(QChar(1));
    return text;
}

} // namespace

TqpRtfAdvExport::TqpRtfAdvExport(QObject *owner) : TqpExportFilter(owner)
{
    ShowDialog = true;
    qpRegisterExportFilter(this, qpLoadStr(kMsgDescription), QStringLiteral("*.rtf"));
}

int TqpRtfAdvExport::ShowModal() { return ShowDialog ? RunOptionDialog() : int(mrOk); }

QByteArray TqpRtfAdvExport::EscapeText(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        if (u == '\r' && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            continue;
        if (u == '\n' || u == '\r' || u == 0x2029) {
            out += "\\line ";
        } else if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (const int b = qpCharToAnsi(c); b >= 0x80) {
            out += "\\'" + QByteArray::number(b, 16).rightJustified(2, '0');
        } else if (u >= 0x80) {
            // Beyond the code page: the Unicode escape, "?" for readers without it.
            out += "\\u" + num(qint16(u)) + '?';
        }
    }
    return out;
}

int TqpRtfAdvExport::fontIndex(const QString &name)
{
    qsizetype i = m_fonts.indexOf(name);
    if (i < 0) {
        m_fonts.append(name);
        i = m_fonts.size() - 1;
    }
    return int(i);
}

int TqpRtfAdvExport::colorIndex(quint32 color)
{
    qsizetype i = m_colors.indexOf(color);
    if (i < 0) {
        m_colors.append(color);
        i = m_colors.size() - 1;
    }
    return int(i) + 1;
}

void TqpRtfAdvExport::OnBeginDoc()
{
    m_fonts.clear();
    m_colors.clear();
    m_body.clear();
    m_rows.clear();
    m_pictures.clear();
    m_pageWritten = false;
    m_firstPage = -1;
}

void TqpRtfAdvExport::OnData(int x, int y, TqpView *view)
{
    if (auto *memo = dynamic_cast<TqpMemoView *>(view)) {
        // An empty text without frame leaves no trace.
        if (memo->Memo.isEmpty() && memo->FrameTyp == 0)
            return;
        m_rows.push_back({false, memo->Left, memo->Top, memo->Width, memo->Height, memoText(memo->Memo),
                          memo->Font.Name, memo->Font.Size, memo->Font.Style, memo->Font.Color, memo->FillColor,
                          memo->FrameTyp, memo->Alignment, memo->GapX});
        return;
    }
    if (auto *rich = dynamic_cast<TqpRichView *>(view)) {
        Row row;
        row.rich = true;
        row.left = rich->Left;
        row.top = rich->Top;
        row.width = rich->Width;
        row.height = rich->Height;
        row.text = rich->RichEdit.Text();
        row.frameTyp = rich->FrameTyp;
        row.gapX = rich->GapX;
        m_rows.push_back(row);
        return;
    }
    if (!ExportPictures || view->Width < 0 || view->Height < 0)
        return;
    QImage image(view->Width + 1, view->Height + 1, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TCanvas canvas(&image);
        const int left = view->Left, top = view->Top;
        view->Left = 0;
        view->Top = 0;
        view->Draw(&canvas);
        view->Left = left;
        view->Top = top;
    }
    QBuffer bmp;
    bmp.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB888).save(&bmp, "BMP");
    m_pictures.push_back({x, y, view->Width, view->Height, image.width(), image.height(), bmp.data()});
}

void TqpRtfAdvExport::OnEndPage()
{
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const Row &a, const Row &b) {
        return qpPlacedBefore(a.top, a.left, a.text.size(), b.top, b.left, b.text.size());
    });
    if (m_pageWritten && PageBreaks) {
        // A paragraph of almost no height carries the break, so the next
        // page's rows start at its top. It ends before them: left open,
        // the break falls into the first cell, where word processors
        // lose it now and then.
        m_body += "\\pard\\plain\\sl-15\\slmult0{\\fs2\\page}\\par" + kCrLf;
    }
    if (m_firstPage < 0)
        m_firstPage = PageIndex;
    const TqpPageInfo &page = Report->GetEMFPages().GetPages(PageIndex);
    if (page.Orientation == poLandscape)
        m_body += "\\lndscpsxn " + kCrLf;
    const int paperWidth = page.Orientation == poLandscape ? page.PaperHeight : page.PaperWidth;
    writeRows(qpRound(paperWidth * kTwipsPerPaperUnit));
    m_pageWritten = true;
    m_pictures.clear();
    m_rows.clear();
}

QByteArray TqpRtfAdvExport::pictureGroup(const Picture &p) const
{
    // Shown at the object's size, a line at least one unit high.
    QByteArray b = "{\\pict\\wmetafile8\\picw" + num(qpRound(p.width * kPictureUnit)) + "\\pich" +
                   num(qpRound(p.height * kPictureUnit)) + "\\picwgoal" + twips(std::max(p.width, 1)) +
                   "\\pichgoal" + twips(std::max(p.height, 1)) + " \\picbmp\\picbpp4" + kCrLf;
    // A Windows metafile of one stretch record wrapping the bitmap.
    const quint32 fileSize = p.bmp.size() >= 6 ? qFromLittleEndian<quint32>(p.bmp.constData() + 2) : 0;
    const quint32 n = fileSize / 2 + 7;
    const quint32 w = quint32(p.pixelWidth), h = quint32(p.pixelHeight);
    b += "010009000003" + le(n + 36, 4) + "0000" + le(n, 4) + "0000050000000b0200000000050000000c02" + le(h, 2) +
         le(w, 2) + "05000000090200000000050000000102ffffff000400000007010300" + le(n, 4) + "430f2000cc000000" +
         le(h, 2) + le(w, 2) + "00000000" + le(h, 2) + le(w, 2) + "00000000" + kCrLf;
    const QByteArray dib = p.bmp.mid(kBmpFileHeader).toHex().toUpper();
    constexpr int kLine = 128; // 64 bytes
    for (qsizetype i = 0; i < dib.size(); i += kLine) {
        b += dib.mid(i, kLine);
        if (i + kLine <= dib.size())
            b += kCrLf;
    }
    return b + "030000000000}";
}

// The page as table rows one below the other, from the sheet's top: every
// top and bottom edge of an object starts a row of exactly the height to
// the next edge, and an object is the cell between its left and right
// edges in the rows it covers (merged downwards when it covers several).
// Word processors lay such rows out quickly and where they are told, and
// pages without breaks simply follow one another. An object that overlaps
// one already given those cells (texts go first, pictures then) cannot be
// a cell and is written as a frame at its place on the sheet.
void TqpRtfAdvExport::writeRows(int pageWidth)
{
    struct Placed {
        int left, right, top, bottom;
        const Row *row = nullptr;
        const Picture *picture = nullptr;
        // The row of the table it was a cell of last, to merge with.
        int lastRow = -1;
        // Space above and below its text within a taller row, in twips.
        int before = 0, after = 0;
    };
    std::vector<Placed> placed;
    placed.reserve(m_rows.size() + m_pictures.size());
    // An object without height (a line) still needs a row to show in.
    const int minimum = qpRound(kTwipsPerUnit);
    for (const Row &r : m_rows) {
        const int top = qpRound(r.top * ScaleY * kTwipsPerUnit);
        const int left = qpRound(r.left * ScaleX * kTwipsPerUnit);
        placed.push_back({left, std::max(qpRound((r.left + r.width) * ScaleX * kTwipsPerUnit), left + 1), top,
                          std::max(qpRound((r.top + r.height) * ScaleY * kTwipsPerUnit), top + minimum), &r});
    }
    // Pictures move with ScaleX only and keep their size.
    for (const Picture &p : m_pictures) {
        const int top = qpRound(p.top * kTwipsPerUnit);
        const int left = qpRound(p.left * ScaleX * kTwipsPerUnit);
        placed.push_back({left, left + std::max(qpRound(p.width * kTwipsPerUnit), 1), top,
                          top + std::max(qpRound(p.height * kTwipsPerUnit), minimum), nullptr, &p});
    }
    // Objects side by side whose heights overlap (a title and the date
    // beside it) share one row as tall as all of them, each text set in it
    // where its own box puts it: word processors show a merged cell's text
    // in its first row only. Where objects also lie above one another the
    // rows follow every edge.
    // Neighbours that overlap by a few units (a date box reaching into the
    // title's) still stand side by side; the later one starts where the
    // earlier ends.
    const int slack = qpRound(6 * kTwipsPerUnit);
    const auto overlap = [slack](const Placed &a, const Placed &b) {
        return a.right > b.left + slack && b.right > a.left + slack;
    };
    std::vector<Placed *> byTop;
    for (Placed &p : placed)
        byTop.push_back(&p);
    std::stable_sort(byTop.begin(), byTop.end(), [](const Placed *a, const Placed *b) { return a->top < b->top; });
    for (size_t i = 0; i < byTop.size();) {
        size_t j = i;
        int bottom = byTop[i]->bottom;
        while (j + 1 < byTop.size() && byTop[j + 1]->top < bottom)
            bottom = std::max(bottom, byTop[++j]->bottom);
        bool beside = true;
        for (size_t a = i; a <= j && beside; ++a)
            for (size_t b = a + 1; b <= j && beside; ++b)
                beside = !overlap(*byTop[a], *byTop[b]);
        const int top = byTop[i]->top;
        for (size_t k = i; beside && j > i && k <= j; ++k) {
            Placed &p = *byTop[k];
            const int alignment = p.row && !p.row->rich ? p.row->alignment : 0;
            if (alignment & qptaMiddle) {
                const int shift = (p.top + p.bottom) - (top + bottom); // twice the centres' distance
                (shift > 0 ? p.before : p.after) = std::abs(shift);
            } else if (alignment & qptaDown) {
                p.after = bottom - p.bottom;
            } else {
                p.before = p.top - top;
            }
            p.top = top;
            p.bottom = bottom;
        }
        i = j + 1;
    }

    // Edges a unit or two apart (an object overlapping the next row by a
    // hair) are one edge: a row that thin would only split the others.
    const int snap = qpRound(2 * kTwipsPerUnit);
    std::vector<int> raw{0};
    for (Placed &p : placed) {
        p.top = std::max(p.top, 0);
        p.bottom = std::max(p.bottom, p.top + 1);
        raw.push_back(p.top);
        raw.push_back(p.bottom);
    }
    std::sort(raw.begin(), raw.end());
    std::vector<int> edges;
    for (const int e : raw)
        if (edges.empty() || e - edges.back() > snap)
            edges.push_back(e);
    const auto rowOf = [&edges, snap](int y) {
        return int(std::upper_bound(edges.begin(), edges.end(), y + snap) - edges.begin()) - 1;
    };
    // Every object covers at least one row, one at the lowest edge too.
    const int last = int(edges.size()) - 1;
    if (std::any_of(placed.begin(), placed.end(), [&rowOf, last](const Placed &p) { return rowOf(p.top) == last; }))
        edges.push_back(edges.back() + snap + 1);
    for (Placed &p : placed) {
        const int first = rowOf(p.top);
        p.top = edges[size_t(first)];
        p.bottom = edges[size_t(std::max(rowOf(p.bottom), first + 1))];
    }

    // Which objects are cells: in page order, each whose rows are free
    // between its left and right edges.
    std::vector<std::vector<std::pair<int, int>>> taken(edges.size());
    std::vector<Placed *> cells, frames;
    for (Placed &p : placed) {
        const int first = rowOf(p.top), last = rowOf(p.bottom);
        // A picture over several rows would show in its first row only.
        bool free = !p.picture || last - first == 1;
        for (int k = first; k < last && free; ++k)
            for (const auto &[l, r] : taken[size_t(k)])
                free = free && (p.right <= l + slack || p.left >= r - slack);
        (free ? cells : frames).push_back(&p);
        if (free)
            for (int k = first; k < last; ++k)
                taken[size_t(k)].emplace_back(p.left, p.right);
    }
    std::stable_sort(cells.begin(), cells.end(), [](const Placed *a, const Placed *b) { return a->left < b->left; });
    // Rows as wide as the page's content: a wider one makes word
    // processors stretch the whole table.
    int widest = 0;
    for (const Placed *p : cells)
        widest = std::max(widest, p->right);
    if (widest == 0)
        widest = pageWidth;

    for (size_t k = 0; k + 1 < edges.size(); ++k) {
        const int a = edges[k], b = edges[k + 1];
        QByteArray row = "\\trowd\\trgaph0\\trleft0\\trpaddl0\\trpaddr0\\trpaddfl3\\trpaddfr3\\trrh-" + num(b - a);
        QByteArray content;
        int x = 0;
        for (Placed *p : cells) {
            if (p->top >= b || p->bottom <= a)
                continue;
            if (p->right <= x)
                continue; // within the slack of the one before
            if (p->left > x) {
                row += "\\cellx" + num(p->left);
                content += "\\pard\\intbl\\cell";
            }
            const bool first = p->top == a;
            // The text first: its font and colour take their places in
            // the tables before the cell's fill.
            content += "\\pard\\intbl";
            if (first && p->row)
                content += rowText(*p->row, p->before, p->after);
            else if (first && p->picture)
                content += "\\plain\\fs2 " + pictureGroup(*p->picture); // no line taller than the picture
            content += "\\cell";
            if (!first && p->lastRow == int(k) - 1)
                row += "\\clvmrg";
            else if (p->bottom > b)
                row += "\\clvmgf";
            if (p->row)
                row += cellFormat(*p->row, first, p->bottom == b);
            row += "\\cellx" + num(p->right);
            p->lastRow = int(k);
            x = p->right;
        }
        // Every row as wide as the widest: word processors stretch a
        // narrower one's cells to the table's width (under a picture
        // beside them, say).
        if (x < widest) {
            row += "\\cellx" + num(widest);
            content += "\\pard\\intbl\\cell";
        }
        m_body += row + content + "\\row" + kCrLf;
    }
    for (const Placed *p : frames)
        writeFrame(p->left, p->top, p->right - p->left, p->bottom - p->top,
                   p->row ? rowText(*p->row, 0, 0) : "\\plain\\fs2 " + pictureGroup(*p->picture));
    if (!frames.empty())
        m_body += "\\pard" + kCrLf;
}

void TqpRtfAdvExport::writeFrame(int left, int top, int width, int height, const QByteArray &content)
{
    m_body += "\\pard\\phpg\\pvpg\\posx" + num(left) + "\\posy" + num(top) + "\\absw" + num(width) + "\\absh-" +
              num(height) + content + "\\par" + kCrLf;
}

QByteArray TqpRtfAdvExport::cellFormat(const Row &r, bool top, bool bottom)
{
    QByteArray f;
    if (!r.rich && qint32(r.fillColor) % 0x1000000 != 0xFFFFFF)
        f += "\\clcbpat" + num(colorIndex(r.fillColor));
    if (r.frameTyp & qpftLeft)
        f += "\\clbrdrl\\brdrw15\\brdrs";
    if (r.frameTyp & qpftRight)
        f += "\\clbrdrr\\brdrw15\\brdrs";
    if (top && (r.frameTyp & qpftTop))
        f += "\\clbrdrt\\brdrw15\\brdrs";
    if (bottom && (r.frameTyp & qpftBottom))
        f += "\\clbrdrb\\brdrw15\\brdrs";
    if (!r.rich && (r.alignment & qptaMiddle))
        f += "\\clvertalc";
    else if (!r.rich && (r.alignment & qptaDown))
        f += "\\clvertalb";
    else
        f += "\\clvertalt";
    return f;
}

QByteArray TqpRtfAdvExport::rowText(const Row &r, int before, int after)
{
    QByteArray font;
    if (!r.rich) {
        const quint32 color = r.fontColor == 0xFFFFFF ? 0 : r.fontColor;
        const int f = fontIndex(r.fontName);
        const int c = colorIndex(color);
        font = "\\f" + num(f) + "\\fs" + num(r.fontSize * 2);
        if (r.fontStyle == fsItalic)
            font += "\\i";
        else if (r.fontStyle == fsBold)
            font += "\\b";
        else if (r.fontStyle == fsUnderline)
            font += "\\ul";
        font += "\\cf" + num(c);
    }
    // The object's gap between its edges and the text.
    const QByteArray gap = num(qpRound(r.gapX * ScaleX * kTwipsPerUnit));
    QByteArray p = "\\li" + gap + "\\ri" + gap;
    if (before > 0)
        p += "\\sb" + num(before);
    if (after > 0)
        p += "\\sa" + num(after);
    switch (r.rich ? 0 : r.alignment & qptaJustify) {
    case qptaRight:
        p += "\\qr";
        break;
    case qptaCenter:
        p += "\\qc";
        break;
    case qptaJustify:
        p += "\\qj";
        break;
    default:
        p += "\\ql";
    }
    // The paragraph's own mark takes the font too, so no line is taller
    // than the text's.
    return p + "\\plain" + font + ' ' + EscapeText(r.text);
}

void TqpRtfAdvExport::writeTable(const QByteArray &start, const QList<QByteArray> &entries)
{
    // Lines of at most 254 characters before their line end; an entry
    // longer than that stands alone.
    QByteArray line = start;
    for (const QByteArray &entry : entries) {
        if (line.size() + entry.size() > kTableLineLimit) {
            Stream->write(line + kCrLf);
            line.clear();
        }
        line += entry;
    }
    Stream->write(line + '}' + kCrLf);
}

void TqpRtfAdvExport::OnEndDoc()
{
    m_body += "\\pard\\par}";
    // The document's paper is that of its first page.
    const TqpEMFPages &pages = Report->GetEMFPages();
    int paperWidth = 2100, paperHeight = 2970;
    if (pages.GetCount() > 0) {
        const TqpPageInfo &first = pages.GetPages(std::max(m_firstPage, 0));
        paperWidth = first.PaperWidth;
        paperHeight = first.PaperHeight;
    }
    Stream->write("{\\rtf1\\ansi\\ansicpg1254" + kCrLf + "\\paperw" + num(qpRound(paperWidth * kTwipsPerPaperUnit)) +
                  "\\paperh" + num(qpRound(paperHeight * kTwipsPerPaperUnit)) + "\\margl0\\margr0\\margt0\\margb0" +
                  kCrLf);
    QList<QByteArray> fonts;
    for (int i = 0; i < m_fonts.size(); ++i)
        fonts << "{\\f" + num(i) + "\\fcharset162 " + EscapeText(m_fonts.at(i)) + ";}";
    writeTable("{\\fonttbl", fonts);
    QList<QByteArray> colors;
    for (const quint32 c : std::as_const(m_colors))
        colors << "\\red" + num(c & 0xFF) + "\\green" + num((c >> 8) & 0xFF) + "\\blue" + num((c >> 16) & 0xFF) + ';';
    writeTable("{\\colortbl;", colors);
    Stream->write(m_body);
    m_body.clear();
    m_fonts.clear();
    m_colors.clear();
}
