#include "canvas.h"

#include "pdf_writer.h"

#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QScopeGuard>
#include <algorithm>
#include <numeric>
#include <cmath>

QColor colorFromRef(quint32 ref)
{
    if (ref == clNone)
        return Qt::transparent;
    if (ref & 0x80000000u) {
        // The classic system colours the engine names, fixed so that every
        // machine draws a page the same.
        switch (ref & 0xFF) {
        case 5: case 14: case 20: return QColor(0xFF, 0xFF, 0xFF); // window, highlight text, button highlight
        case 13: return QColor(0x00, 0x00, 0x80);                  // highlight
        case 15: case 4: return QColor(0xF0, 0xF0, 0xF0);          // button face, menu
        case 16: return QColor(0xA0, 0xA0, 0xA0);                  // button shadow
        default: return QColor(0, 0, 0);                           // window text and the rest
        }
    }
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}

QString mappedFontFamily(const QString &name)
{
    static const QHash<QString, QString> map{
        {QStringLiteral("ARIAL"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("TIMES NEW ROMAN"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("COURIER NEW"), QStringLiteral("Liberation Mono")},
        {QStringLiteral("TAHOMA"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("MS SANS SERIF"), QStringLiteral("DejaVu Sans")},
    };
    return map.value(name.trimmed().toUpper(), name);
}

namespace {

// The face a font name is drawn in, before its style and size.
QFont canvasFace(const QString &name)
{
    QFont f(mappedFontFamily(name));
    f.setKerning(false);
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

} // namespace

QString drawnFontFamily(const QString &name)
{
    QFont f = canvasFace(name);
    f.setPixelSize(12);
    return QRawFont::fromFont(f).familyName();
}

bool fontInstalled(const QString &name)
{
    const QString drawn = drawnFontFamily(name);
    return drawn.compare(name.trimmed(), Qt::CaseInsensitive) == 0 ||
           drawn.compare(mappedFontFamily(name), Qt::CaseInsensitive) == 0;
}

// A font met on this canvas, with the glyph and whole-pixel advance of every
// character met so far in it.
struct TCanvas::FontCache {
    struct Glyph {
        quint32 index;
        int advance;
    };
    TFont key;
    QFont font;
    QRawFont raw;
    int ascent = 0, descent = 0;
    QHash<char32_t, Glyph> glyphs;

    // The glyph of the character at `i`, `i` moved onto the low half of a
    // surrogate pair.
    const Glyph &glyphAt(const QString &text, qsizetype &i);
};

TCanvas::TCanvas(QPaintDevice *device) : m_device(device) {}

TCanvas::~TCanvas()
{
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

int TCanvas::PixelsPerInchX() const { return m_device->logicalDpiX(); }
int TCanvas::PixelsPerInchY() const { return m_device->logicalDpiY(); }

QPainter &TCanvas::painter()
{
    if (!m_painter) {
        m_painter = std::make_unique<QPainter>(m_device);
        m_painter->setRenderHint(QPainter::TextAntialiasing);
        // A print engine outlives its jobs (one printer, many jobs) and keeps
        // the pen and brush the last job left; a painter that begins with
        // its own defaults would not hand them over until they change, so
        // the first black text of a job printed in the last job's colour.
        if (QPaintEngine *engine = m_painter->paintEngine(); engine && m_painter->isActive())
            engine->setDirty(QPaintEngine::AllDirty);
    }
    return *m_painter;
}

TCanvas::FontCache &TCanvas::fontCache()
{
    if (m_font && m_font->key == Font)
        return *m_font;
    // A page switches among a few fonts (caption, rows, footer) for every
    // object; each is set up once.
    for (const std::unique_ptr<FontCache> &known : m_fonts)
        if (known->key == Font)
            return *(m_font = known.get());
    if (m_fonts.size() >= kKeptFonts)
        m_fonts.erase(m_fonts.begin());
    FontCache &c = *m_fonts.emplace_back(std::make_unique<FontCache>());
    m_font = &c;
    c.key = Font;
    QFont f = canvasFace(Font.Name);
    f.setBold(Font.Style & fsBold);
    f.setItalic(Font.Style & fsItalic);
    f.setUnderline(Font.Style & fsUnderline);
    f.setStrikeOut(Font.Style & fsStrikeOut);
    int pixels;
    if (Font.Height < 0) {
        pixels = -Font.Height;
    } else if (Font.Height > 0) {
        // A cell height: find the character height whose cell it is.
        f.setPixelSize(1000);
        const QRawFont probe = QRawFont::fromFont(f);
        const qreal cell = probe.ascent() + probe.descent();
        pixels = cell > 0 ? int(std::lround(Font.Height * 1000.0 / cell)) : Font.Height;
    } else {
        pixels = 12; // no height asks for the default size
    }
    f.setPixelSize(std::clamp(pixels, 1, 4000)); // beyond this no device shows more
    c.font = f;
    c.raw = QRawFont::fromFont(f);
    c.ascent = std::max(1, int(std::lround(c.raw.ascent())));
    c.descent = int(std::lround(c.raw.descent()));
    return c;
}

const TCanvas::FontCache::Glyph &TCanvas::FontCache::glyphAt(const QString &text, qsizetype &i)
{
    char32_t code = text.at(i).unicode();
    qsizetype len = 1;
    if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        code = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
        len = 2;
    }
    auto it = glyphs.find(code);
    if (it == glyphs.end()) {
        const QList<quint32> index = raw.glyphIndexesForString(text.mid(i, len));
        const QList<QPointF> adv = index.isEmpty() ? QList<QPointF>() : raw.advancesForGlyphIndexes(index);
        it = glyphs.insert(code, {index.isEmpty() ? 0u : index.first(),
                                adv.isEmpty() ? 0 : int(std::lround(adv.first().x()))});
    }
    i += len - 1;
    return *it;
}

QList<int> TCanvas::advances(const QString &text, QList<quint32> *glyphs)
{
    FontCache &c = fontCache();
    QList<int> result;
    result.reserve(text.size());
    if (glyphs)
        glyphs->reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype first = i;
        const FontCache::Glyph &glyph = c.glyphAt(text, i);
        result.append(glyph.advance + CharacterExtra);
        if (glyphs)
            glyphs->append(glyph.index);
        if (i > first)
            result.append(0);
    }
    // The blanks of a justified line share the extra, the first ones taking the remainder.
    if (m_justifyCount > 0 && m_justifyExtra != 0) {
        int blank = 0;
        for (qsizetype i = 0; i < text.size(); ++i)
            if (text.at(i) == QLatin1Char(' ') || text.at(i).unicode() == 160) {
                if (blank >= m_justifyCount)
                    break;
                result[i] += m_justifyExtra / m_justifyCount + (blank < m_justifyExtra % m_justifyCount ? 1 : 0);
                ++blank;
            }
    }
    return result;
}

void TCanvas::SetTextJustification(int extra, int breakCount)
{
    m_justifyExtra = breakCount > 0 ? extra : 0;
    m_justifyCount = std::max(breakCount, 0);
}

int TCanvas::TextWidth(const QString &text)
{
    if (m_justifyCount > 0 && m_justifyExtra != 0) {
        const QList<int> adv = advances(text);
        return std::accumulate(adv.cbegin(), adv.cend(), 0);
    }
    // Layout measures every line before drawing it: summed without a list.
    FontCache &c = fontCache();
    int w = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        w += c.glyphAt(text, i).advance + CharacterExtra;
    return w;
}

int TCanvas::TextHeight()
{
    const FontCache &c = fontCache();
    return c.ascent + c.descent;
}

int TCanvas::Ascent() { return fontCache().ascent; }

QSize TCanvas::MultiLineExtent(const QString &text)
{
    QString t = text;
    t.remove(QLatin1Char('\r'));
    const QStringList lines = t.split(QLatin1Char('\n'));
    int w = 0;
    for (const QString &line : lines)
        w = std::max(w, TextWidth(line));
    return QSize(w, int(lines.size()) * TextHeight());
}

void TCanvas::TextOut(int x, int y, const QString &text) { TextRect(QRect(), x, y, text); }

void TCanvas::TextRect(const QRect &clip, int x, int y, const QString &text, bool rtl)
{
    // Measured once for the log, the clip and the glyphs' positions.
    QList<quint32> glyphs;
    const QList<int> adv = advances(text, m_drawing ? &glyphs : nullptr);
    const int width = std::accumulate(adv.cbegin(), adv.cend(), 0);
    if (m_recording)
        m_texts.append({text, QPoint(x, y), Font, clip, width});
    if (!m_drawing)
        return;
    QPainter &p = painter();
    // A text wholly inside its clip, as most are, is drawn without saving,
    // clipping and restoring the painter, which a PDF writes out as state
    // for every text.
    if (clip.isEmpty() ||
        (Font.Orientation == 0 && clip.contains(QRect(x, y, std::max(width, 1), TextHeight())))) {
        drawRun(x, y, text, adv, glyphs, rtl);
        return;
    }
    p.save();
    // Within the clip already in force, whoever set it: a layer repainted
    // only where it changed clips to that area, and text drawn again over
    // its own untouched pixels would thicken.
    p.setClipRect(clip, p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    drawRun(x, y, text, adv, glyphs, rtl);
    p.restore();
}

void TCanvas::drawRun(int x, int y, const QString &text, const QList<int> &adv, const QList<quint32> &glyphs,
                      bool rtl)
{
    const FontCache &c = fontCache();
    const int total = std::accumulate(adv.cbegin(), adv.cend(), 0);
    QPainter &p = painter();
    // Only turned text needs its own coordinates.
    const bool turned = Font.Orientation != 0;
    QPoint origin(x, y);
    if (turned) {
        p.save();
        p.translate(x, y);
        p.rotate(-Font.Orientation / 10.0);
        origin = QPoint(0, 0);
    }
    const auto untransform = qScopeGuard([&p, turned] {
        if (turned)
            p.restore();
    });
    if (OpaqueBackground && Brush.Style == bsSolid)
        p.fillRect(QRect(origin, QSize(total, c.ascent + c.descent)), colorFromRef(Brush.Color));

    // Nothing to draw; Qt's underline of an empty glyph run reads before its
    // positions and crashes (an underlined text with an empty line).
    if (glyphs.isEmpty())
        return;
    QList<QPointF> positions;
    positions.reserve(glyphs.size());
    // One glyph a character, a surrogate pair's being its first half's.
    int pen = 0;
    for (qsizetype i = 0; i < adv.size(); ++i) {
        const bool pair = i + 1 < adv.size() && text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate();
        const int advance = adv[i] + (pair ? adv[i + 1] : 0);
        positions.append(QPointF(rtl ? total - pen - advance : pen, c.ascent));
        pen += advance;
        i += pair ? 1 : 0;
    }
    // A PDF takes the run as measured, one string for all its glyphs.
    if (auto *pdf = dynamic_cast<TPdfWriter *>(m_device)) {
        pdf->drawGlyphs(p.combinedTransform(), origin, c.raw, glyphs, positions, text, colorFromRef(Font.Color),
                        Font.Style & fsUnderline, Font.Style & fsStrikeOut);
        return;
    }
    QGlyphRun run;
    run.setRawFont(c.raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    run.setUnderline(Font.Style & fsUnderline);
    run.setStrikeOut(Font.Style & fsStrikeOut);
    p.setPen(colorFromRef(Font.Color));
    p.drawGlyphRun(origin, run);
}

void TCanvas::applyPen()
{
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                          Qt::DashDotDotLine, Qt::NoPen};
    QPen pen(colorFromRef(Pen.Color), std::max(Pen.Width, 1), styles[Pen.Style], Qt::FlatCap, Qt::MiterJoin);
    painter().setPen(pen);
}

void TCanvas::LineTo(int x, int y)
{
    const QPoint from = m_penPos;
    m_penPos = QPoint(x, y);
    if (m_recording)
        m_shapes.append({ShapeRecord::Line, QRect(from, QPoint(x, y)), Pen, Brush.Color});
    if (!m_drawing || Pen.Style == psClear || from == m_penPos)
        return;
    applyPen();
    // A flat cap stops the line short of its end point.
    painter().drawLine(from, QPoint(x, y));
}

void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    if (m_recording)
        m_shapes.append({ShapeRecord::Rect, QRect(QPoint(left, top), QPoint(right, bottom)), Pen, Brush.Color});
    if (!m_drawing || right <= left || bottom <= top)
        return;
    QPainter &p = painter();
    if (Brush.Style == bsSolid)
        p.fillRect(QRect(left, top, right - left, bottom - top), colorFromRef(Brush.Color));
    if (Pen.Style == psClear)
        return;
    applyPen();
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
}

void TCanvas::FillRect(const QRect &r)
{
    if (m_recording)
        m_shapes.append({ShapeRecord::Fill, r, Pen, Brush.Color});
    if (m_drawing && Brush.Style == bsSolid && r.isValid())
        painter().fillRect(r, colorFromRef(Brush.Color));
}

void TCanvas::DrawImage(const QRect &target, const QImage &image)
{
    if (m_drawing && target.isValid() && !image.isNull())
        painter().drawImage(target, image);
}

void TCanvas::SetClipRect(const QRect &r)
{
    if (r.isEmpty())
        painter().setClipping(false);
    else
        painter().setClipRect(r);
}

void TCanvas::clearRecords()
{
    m_texts.clear();
    m_shapes.clear();
}
