/*
 * Implements a QPaintEngine that turns QPainter calls into PDF page content. begin opens a
 * TPdfFile and reserves the page tree and one resources dictionary shared by all pages. Each page
 * collects its operators in one string, written as a deflated stream with its page object when the
 * page finishes. end writes the fonts, images and opacities gathered over every page into that
 * dictionary, then the page tree, catalogue, information and cross-reference table. Drawing keeps
 * the painter's state and the content's graphics state side by side, so an operator is written
 * only when its value changes, and clips and transforms are wrapped in saved states.
 */
#include "pdf_writer.h"

#include "pdf_file.h"
#include "pdf_font.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>
#include <cmath>
#include <string>
#include <vector>

namespace {

// What the content last set; a page or a clip's end returns to these.
struct GState {
    // These defaults match PDF's initial graphics state: black, width 1, butt caps, miter joins,
    // limit 10, solid dash; font -1 means none chosen yet.
    QRgb fill = qRgb(0, 0, 0), stroke = qRgb(0, 0, 0);
    int fillAlpha = 255, strokeAlpha = 255;
    double lineWidth = 1;
    double cap = 0, join = 0; // the operators' numbers
    double miter = 10;
    QByteArray dash = "[]0";
    int font = -1;
    double fontSize = 0;
};

// A clip in device pixels: none, a rectangle, or a path.
struct Clip {
    bool on = false;
    bool isRect = true;
    QRectF rect;
    QPainterPath path;
    bool operator==(const Clip &o) const
    {
        if (on != o.on)
            return false;
        // Two clips that are both off are equal, whatever stale rectangle or path they hold.
        if (!on)
            return true;
        return isRect == o.isRect && (isRect ? rect == o.rect : path == o.path);
    }
};

} // namespace

class TPdfEngine : public QPaintEngine {
public:
    // The flags tell QPainter which features this engine handles itself, so paths, transforms and
    // opacity reach it instead of being emulated.
    explicit TPdfEngine(QIODevice *out)
        : QPaintEngine(PrimitiveTransform | PixmapTransform | PainterPaths | AlphaBlend |
                       ConstantOpacity | Antialiasing | PaintOutsidePaintEvent),
          m_out(out)
    {
    }

    QString title, creator;
    // A4 portrait without margins until setPageLayout replaces it; startPage reads it, so a layout
    // set before newPage sizes the next page.
    QPageLayout layout{QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()};

    bool begin(QPaintDevice *) override;
    bool end() override;
    void updateState(const QPaintEngineState &state) override;
    void drawPath(const QPainterPath &path) override;
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override;
    void drawRects(const QRectF *rects, int count) override;
    void drawRects(const QRect *rects, int count) override;
    void drawLines(const QLineF *lines, int count) override;
    void drawLines(const QLine *lines, int count) override;
    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override;
    void drawImage(const QRectF &r, const QImage &image, const QRectF &sr, Qt::ImageConversionFlags) override;
    void drawTextItem(const QPointF &p, const QTextItem &textItem) override;
    Type type() const override { return User; }

    void newPage();
    // Before begin there is no file, which counts as ok.
    bool ok() const { return !m_file || !m_file->failed(); }
    // The whole page in device pixels at TPdfWriter::Resolution, used for the device metrics and
    // to bound rasterised areas.
    QRect pixels() const { return layout.fullRectPixels(TPdfWriter::Resolution); }
    void glyphRun(const QTransform &matrix, const QPointF &origin, const QRawFont &face, const QList<quint32> &glyphs,
                  const QList<QPointF> &positions, const QString &text, QRgb color, int alpha, bool underline,
                  bool strikeOut);

private:
    void startPage();
    void finishPage();
    void finishDocument();
    int fontOf(const QRawFont &face);
    int imageOf(const QImage &image);
    // Brings the content's clip to the painter's and, under a transform
    // other than the page's, opens a saved state with it; `close` ends it.
    bool open(const QTransform &matrix);
    void close(bool opened);
    void setFill(QRgb color, int alpha);
    void setStroke();
    // Opens (see open) with the brush's fill and the pen's stroke set.
    bool beginPaint(bool fill, bool stroke);
    // A path's segments, in the page's coordinates as the content has them.
    void outline(const QPainterPath &path);
    // Fills and strokes the path just written as the brush and pen say.
    void paint(bool fill, bool stroke, bool oddEven);
    void rasterize(const QPainterPath &path);
    // Each writes its operator when the content's value is not the one
    // wanted yet, and takes it as the content's.
    void setValue(double &current, double wanted, const char *op)
    {
        if (current == wanted)
            return;
        number(wanted);
        m_content += op;
        current = wanted;
    }
    void setColor(QRgb &current, QRgb wanted, const char *op)
    {
        if ((current & 0xFFFFFF) == (wanted & 0xFFFFFF))
            return;
        number(qRed(wanted) / 255.0);
        number(qGreen(wanted) / 255.0);
        number(qBlue(wanted) / 255.0);
        m_content += op;
        current = wanted;
    }
    // Opacities are named states of the resources: /f for fills, /s for strokes.
    void setAlpha(int &current, int wanted, char kind)
    {
        if (current == wanted)
            return;
        if (!m_alphas.contains(wanted))
            m_alphas.append(wanted);
        m_content += '/';
        m_content += kind;
        TPdfFile::appendInt(m_content, wanted);
        m_content += " gs\n";
        current = wanted;
    }
    void number(double v)
    {
        TPdfFile::appendNumber(m_content, v);
        m_content += ' ';
    }
    void point(const QPointF &p)
    {
        number(p.x());
        number(p.y());
    }

    QIODevice *m_out;
    std::unique_ptr<TPdfFile> m_file;
    // Reserved in begin, so every page can name its parent and resources before those objects are
    // written at the end.
    int m_pagesObject = 0, m_resourcesObject = 0;
    std::vector<int> m_pages;
    bool m_pageOpen = false;
    std::string m_content; // the page's, appended to glyph by glyph
    QSize m_pageSize; // points

    // The painter's state.
    QPen m_pen;
    QBrush m_brush;
    QTransform m_matrix;
    double m_opacity = 1;
    Clip m_clip;
    bool m_clipEnabled = false;
    // The content's.
    GState m_g, m_savedG;
    GState m_unclippedG; // what ending the clip returns to
    GState m_stroke;     // the pen's stroking state, when it is not m_penChanged
    // True at first, so the first stroke works out m_stroke.
    bool m_penChanged = true;
    // The clip the content has in force, compared with the painter's before each drawing.
    Clip m_drawnClip;

    std::vector<std::unique_ptr<TPdfFont>> m_fonts;
    // Font index by family, style name, weight and slant.
    QHash<QString, int> m_fontByFace;
    // At most 16 recently seen raw fonts, compared directly before the string key is built.
    std::vector<std::pair<QRawFont, int>> m_recentFaces;
    // Image resource index by Qt cache key and size.
    QHash<QPair<qint64, QSize>, int> m_images;
    std::vector<int> m_imageObjects;
    QList<int> m_alphas; // the opacities named in the resources
};

bool TPdfEngine::begin(QPaintDevice *)
{
    if (m_file)
        return false; // one painting makes one document
    m_file = std::make_unique<TPdfFile>(m_out);
    // In a fresh file these are objects 1 and 2, as TPdfFile keeps 0 for the free list.
    m_pagesObject = m_file->reserve();
    m_resourcesObject = m_file->reserve();
    startPage();
    return ok();
}

bool TPdfEngine::end()
{
    // The page is finished first so the page tree lists it; ok then reports any write or
    // subsetting failure.
    finishPage();
    finishDocument();
    return ok();
}

void TPdfEngine::newPage()
{
    // Before begin there is no file, so a page request does nothing.
    if (!m_file)
        return;
    finishPage();
    startPage();
}

void TPdfEngine::startPage()
{
    // The paper is taken now: the next page's may be set before this one ends.
    const QRect points = layout.fullRectPoints();
    m_pageSize = points.size();
    m_content.resize(0); // the room stays for the next page
    // Device pixels with y downwards, as the painter has them: 72/600 points each.
    static_assert(TPdfWriter::Resolution == 600);
    // Scales by 72/600 = 0.12 with y flipped, then shifts by the page height in points: device (0,
    // 0) lands at the top left, and (0, 7016) on an 842-point A4 page at 0.08 points from the
    // bottom.
    m_content += "0.12 0 0 -0.12 0 ";
    TPdfFile::appendInt(m_content, points.height());
    m_content += " cm\n";
    // Every page's content starts from PDF's initial state, so the tracked state and drawn clip
    // are reset to match; open reapplies the painter's clip at the next drawing.
    m_g = GState();
    m_drawnClip = Clip();
    m_pageOpen = true;
}

void TPdfEngine::finishPage()
{
    // Called from both newPage and end; the flag keeps a page from being written twice.
    if (!m_pageOpen)
        return;
    m_pageOpen = false;
    // Ends the clip's saved state so the stream's q and Q balance.
    if (m_drawnClip.on)
        m_content += "Q\n";
    // The stream is numbered before its page, so every page's content precedes its page object in
    // the file.
    const int contents = m_file->reserve();
    // fromRawData wraps the string without copying; writeStream deflates it into its own buffer
    // before the string is cleared.
    m_file->writeStream(contents, QByteArray(),
                        QByteArray::fromRawData(m_content.data(), qsizetype(m_content.size())));
    m_content.resize(0); // the room stays for the next page
    const int page = m_file->reserve();
    QByteArray dict = "<</Type/Page/Parent ";
    TPdfFile::appendInt(dict, m_pagesObject);
    dict += " 0 R/MediaBox[0 0 ";
    TPdfFile::appendInt(dict, m_pageSize.width());
    dict += ' ';
    TPdfFile::appendInt(dict, m_pageSize.height());
    dict += "]/Resources ";
    TPdfFile::appendInt(dict, m_resourcesObject);
    dict += " 0 R/Contents ";
    TPdfFile::appendInt(dict, contents);
    dict += " 0 R>>\n";
    m_file->beginObject(page);
    m_file->write(dict);
    m_file->endObject();
    m_pages.push_back(page);
}

void TPdfEngine::finishDocument()
{
    const auto ref = [](int n) {
        QByteArray r;
        TPdfFile::appendInt(r, n);
        return r + " 0 R";
    };
    QByteArray resources = "<</ProcSet[/PDF/Text/ImageB/ImageC]/Font<<";
    // Font i is /F<i>, the name glyphRun selects with Tf; fonts are written here, after every page
    // noted its glyphs, and a failed subset marks the file failed.
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        resources += "/F" + QByteArray::number(qsizetype(i)) + ' ' + ref(m_fonts[i]->number());
        if (!m_fonts[i]->write(*m_file))
            m_file->fail();
    }
    resources += ">>/XObject<<";
    // Image i is /I<i>, the name drawImage paints with Do.
    for (size_t i = 0; i < m_imageObjects.size(); ++i)
        resources += "/I" + QByteArray::number(qsizetype(i)) + ' ' + ref(m_imageObjects[i]);
    resources += ">>/ExtGState<<";
    // Each opacity used gets two named states, /f<a> with fill alpha ca and /s<a> with stroke
    // alpha CA; a = 128 gives 0.502.
    for (const int a : std::as_const(m_alphas)) {
        QByteArray value;
        TPdfFile::appendNumber(value, a / 255.0);
        resources += "/f" + QByteArray::number(a) + "<</ca " + value + ">>/s" + QByteArray::number(a) + "<</CA " +
                     value + ">>";
    }
    resources += ">>>>\n";
    m_file->beginObject(m_resourcesObject);
    m_file->write(resources);
    m_file->endObject();

    QByteArray pages = "<</Type/Pages/Kids[";
    for (const int page : m_pages)
        pages += ref(page) + ' ';
    pages += "]/Count " + QByteArray::number(qsizetype(m_pages.size())) + ">>\n";
    m_file->beginObject(m_pagesObject);
    m_file->write(pages);
    m_file->endObject();

    // Catalogue and information are numbered last, after all fonts and images, and handed to
    // finish for the trailer.
    const int catalog = m_file->reserve();
    m_file->beginObject(catalog);
    m_file->write("<</Type/Catalog/Pages " + ref(m_pagesObject) + ">>\n");
    m_file->endObject();

    const int info = m_file->reserve();
    m_file->beginObject(info);
    // The creator also serves as producer; the creation date is the current UTC time, marked by Z.
    m_file->write("<</Title " + TPdfFile::textString(title) + "/Creator " + TPdfFile::textString(creator) +
                  "/Producer " + TPdfFile::textString(creator) + "/CreationDate(D:" +
                  QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + "Z)>>\n");
    m_file->endObject();
    m_file->finish(catalog, info);
}

void TPdfEngine::updateState(const QPaintEngineState &state)
{
    const DirtyFlags flags = state.state();
    if (flags & DirtyTransform)
        m_matrix = state.transform();
    if (flags & DirtyPen)
        m_pen = state.pen();
    // Pen, transform and opacity all feed setStroke's result: a cosmetic width depends on the
    // transform, the alpha on the opacity.
    if (flags & (DirtyPen | DirtyTransform | DirtyOpacity))
        m_penChanged = true;
    if (flags & DirtyBrush)
        m_brush = state.brush();
    if (flags & DirtyOpacity)
        m_opacity = state.opacity();
    if (flags & DirtyClipEnabled)
        m_clipEnabled = state.isClipEnabled();
    if (flags & (DirtyClipRegion | DirtyClipPath)) {
        // The painter hands a clip over in its own coordinates, with the
        // transform in force when it was set.
        Clip next;
        // NoClip leaves `next` off, which removes the clip.
        const Qt::ClipOperation op = state.clipOperation();
        if (op != Qt::NoClip) {
            next.on = true;
            if (flags & DirtyClipRegion) {
                const QRegion region = state.clipRegion();
                // A single rectangle under at most a scale stays a rectangle once mapped; anything
                // else, a rotation included, becomes a path.
                if (region.rectCount() == 1 && m_matrix.type() <= QTransform::TxScale) {
                    next.rect = m_matrix.mapRect(QRectF(region.boundingRect()));
                } else {
                    QPainterPath p;
                    p.addRegion(region);
                    next.isRect = false;
                    next.path = m_matrix.map(p);
                }
            } else {
                next.isRect = false;
                next.path = m_matrix.map(state.clipPath());
            }
            // Two rectangles intersect into a rectangle, any path makes the result a path;
            // replacing, or intersecting with no clip, takes the new clip alone.
            if (op == Qt::IntersectClip && m_clip.on) {
                if (next.isRect && m_clip.isRect) {
                    next.rect = next.rect & m_clip.rect;
                } else {
                    QPainterPath mine, theirs;
                    if (m_clip.isRect)
                        mine.addRect(m_clip.rect);
                    else
                        mine = m_clip.path;
                    if (next.isRect)
                        theirs.addRect(next.rect);
                    else
                        theirs = next.path;
                    next.isRect = false;
                    next.path = mine.intersected(theirs);
                }
            }
            // Setting a clip enables clipping even when the same update does not say so.
            m_clipEnabled = true;
        }
        m_clip = next;
    }
}

bool TPdfEngine::open(const QTransform &matrix)
{
    // A disabled clip counts as none, so turning clipping off closes the drawn clip while m_clip
    // is kept for turning it on again.
    const Clip wanted = m_clipEnabled ? m_clip : Clip();
    if (!(wanted == m_drawnClip)) {
        // A clip can only be taken back by restoring the state saved before it.
        if (m_drawnClip.on) {
            m_content += "Q\n";
            // Q brings back the values saved with the clip, so the tracked state returns to those
            // recorded when it opened.
            m_g = m_unclippedG;
        }
        if (wanted.on) {
            // The values in force outside the clip, for the Q that will end it.
            m_unclippedG = m_g;
            m_content += "q ";
            if (wanted.isRect) {
                // The clip is written in device pixels, the page's coordinates after the first cm,
                // not under the drawing's transform.
                point(wanted.rect.topLeft());
                number(wanted.rect.width());
                number(wanted.rect.height());
                m_content += "re W n\n";
            } else {
                outline(wanted.path);
                m_content += wanted.path.fillRule() == Qt::OddEvenFill ? "W* n\n" : "W n\n";
            }
        }
        m_drawnClip = wanted;
    }
    // An identity transform needs no saved state; callers pass the result to close.
    if (matrix.isIdentity())
        return false;
    // close returns m_g to these, since its Q restores the values in force here.
    m_savedG = m_g;
    m_content += "q ";
    // QTransform's m11, m12, m21, m22, dx and dy are cm's a to f in that order, both mapping row
    // vectors.
    number(matrix.m11());
    number(matrix.m12());
    number(matrix.m21());
    number(matrix.m22());
    number(matrix.dx());
    number(matrix.dy());
    m_content += "cm\n";
    return true;
}

void TPdfEngine::close(bool opened)
{
    if (!opened)
        return;
    m_content += "Q\n";
    // Everything set inside went with the state; the clip was set outside.
    m_g = m_savedG;
}

void TPdfEngine::setFill(QRgb color, int alpha)
{
    setColor(m_g.fill, color, "rg\n");
    // The painter's opacity scales the colour's alpha: 255 at opacity 0.5 gives lround(127.5) =
    // 128.
    setAlpha(m_g.fillAlpha, int(std::lround(alpha * m_opacity)), 'f');
}

void TPdfEngine::setStroke()
{
    // What the pen asks for is worked out once each time it, the transform
    // or the opacity changes; a page strokes many lines with one pen.
    if (m_penChanged) {
        m_penChanged = false;
        const QColor c = m_pen.color();
        m_stroke.stroke = c.rgb();
        m_stroke.strokeAlpha = int(std::lround(c.alpha() * m_opacity));
        // A cosmetic pen is as wide on the page whatever the transform.
        double width = m_pen.widthF();
        if (m_pen.isCosmetic()) {
            // A cosmetic width is divided by the transform's linear scale, the root of the
            // determinant's size, and a zero width counts as one pixel: width 0 under a scale of 2
            // gives 0.5.
            const double scale = std::sqrt(std::abs(m_matrix.determinant()));
            width = std::max(width, 1.0) / (scale > 0 ? scale : 1);
        }
        m_stroke.lineWidth = width;
        m_stroke.cap = m_pen.capStyle() == Qt::RoundCap ? 1 : m_pen.capStyle() == Qt::SquareCap ? 2 : 0;
        m_stroke.join = m_pen.joinStyle() == Qt::RoundJoin ? 1 : m_pen.joinStyle() == Qt::BevelJoin ? 2 : 0;
        // The limit is only set for miter joins; other joins keep the content's limit, so no M is
        // written for them.
        m_stroke.miter = m_stroke.join == 0 ? std::max(1.0, m_pen.miterLimit()) : m_g.miter;
        // Qt measures dashes in pen widths.
        QByteArray dash = "[";
        if (m_pen.style() != Qt::SolidLine) {
            // Dash lengths in pen widths become user units, a zero-width pen counting as one:
            // pattern 4 2 at width 3 gives lengths 12 and 6 with phase 0.
            const double unit = std::max(width, 1.0);
            const QList<qreal> pattern = m_pen.dashPattern();
            for (const qreal d : pattern) {
                TPdfFile::appendNumber(dash, d * unit);
                dash += ' ';
            }
            dash += ']';
            TPdfFile::appendNumber(dash, m_pen.dashOffset() * unit);
        } else {
            dash += "]0";
        }
        m_stroke.dash = dash;
    }
    // Only values that differ from the content's are written, so lines drawn one after another
    // with one pen set it once.
    setColor(m_g.stroke, m_stroke.stroke, "RG\n");
    setAlpha(m_g.strokeAlpha, m_stroke.strokeAlpha, 's');
    setValue(m_g.lineWidth, m_stroke.lineWidth, "w\n");
    setValue(m_g.cap, m_stroke.cap, "J\n");
    setValue(m_g.join, m_stroke.join, "j\n");
    setValue(m_g.miter, m_stroke.miter, "M\n");
    if (m_stroke.dash != m_g.dash) {
        m_content.append(m_stroke.dash.constData(), size_t(m_stroke.dash.size()));
        m_content += " d\n";
        m_g.dash = m_stroke.dash;
    }
}

void TPdfEngine::paint(bool fill, bool stroke, bool oddEven)
{
    // B and f fill by nonzero winding, B* and f* by even-odd; n ends the path unpainted.
    if (fill && stroke)
        m_content += oddEven ? "B*\n" : "B\n";
    else if (fill)
        m_content += oddEven ? "f*\n" : "f\n";
    else if (stroke)
        m_content += "S\n";
    else
        m_content += "n\n";
}

bool TPdfEngine::beginPaint(bool fill, bool stroke)
{
    // The transform's q comes before the colour operators, so close's Q undoes them and resetting
    // m_g keeps the tracking in step.
    const bool opened = open(m_matrix);
    if (fill)
        setFill(m_brush.color().rgb(), m_brush.color().alpha());
    if (stroke)
        setStroke();
    return opened;
}

void TPdfEngine::outline(const QPainterPath &path)
{
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        point(e);
        // A curve takes three elements: its first control point here, then the second control
        // point and the end point in the two that follow, written together before c.
        if (e.type == QPainterPath::CurveToElement) {
            point(path.elementAt(++i));
            point(path.elementAt(++i));
            m_content += "c\n";
        } else {
            m_content += e.type == QPainterPath::MoveToElement ? "m\n" : "l\n";
        }
    }
}

void TPdfEngine::drawPath(const QPainterPath &path)
{
    const bool fill = m_brush.style() != Qt::NoBrush;
    const bool stroke = m_pen.style() != Qt::NoPen;
    if (!fill && !stroke)
        return;
    // Gradients and patterns that reach here go in as a picture of themselves.
    if ((fill && m_brush.style() != Qt::SolidPattern) || (stroke && m_pen.brush().style() != Qt::SolidPattern)) {
        rasterize(path);
        return;
    }
    const bool opened = beginPaint(fill, stroke);
    outline(path);
    paint(fill, stroke, path.fillRule() == Qt::OddEvenFill);
    close(opened);
}

void TPdfEngine::drawPolygon(const QPointF *points, int count, PolygonDrawMode mode)
{
    // Fewer than two points make no segment.
    if (count < 2)
        return;
    QPainterPath path(points[0]);
    for (int i = 1; i < count; ++i)
        path.lineTo(points[i]);
    // A polyline is stroked open, never filled, so the brush is set aside for the call and
    // restored after it.
    if (mode == PolylineMode) {
        const QBrush brush = m_brush;
        m_brush = Qt::NoBrush;
        drawPath(path);
        m_brush = brush;
        return;
    }
    // A polygon closes back to its first point; odd-even mode picks the even-odd operators in
    // paint.
    path.closeSubpath();
    path.setFillRule(mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
    drawPath(path);
}

void TPdfEngine::drawRects(const QRectF *rects, int count)
{
    const bool fill = m_brush.style() == Qt::SolidPattern;
    const bool stroke = m_pen.style() != Qt::NoPen && m_pen.brush().style() == Qt::SolidPattern;
    if ((!fill && m_brush.style() != Qt::NoBrush) || (!stroke && m_pen.style() != Qt::NoPen)) {
        QPaintEngine::drawRects(rects, count); // through drawPath, which knows the rest
        return;
    }
    if (!fill && !stroke)
        return;
    const bool opened = beginPaint(fill, stroke);
    // All rectangles join one path, painted by a single operator.
    for (int i = 0; i < count; ++i) {
        point(rects[i].topLeft());
        number(rects[i].width());
        number(rects[i].height());
        m_content += "re\n";
    }
    paint(fill, stroke, false);
    close(opened);
}

void TPdfEngine::drawRects(const QRect *rects, int count)
{
    // Integer rectangles are converted and passed one at a time to the floating-point version.
    for (int i = 0; i < count; ++i) {
        const QRectF r(rects[i]);
        drawRects(&r, 1);
    }
}

void TPdfEngine::drawLines(const QLineF *lines, int count)
{
    if (m_pen.style() == Qt::NoPen)
        return;
    if (m_pen.brush().style() != Qt::SolidPattern) {
        QPaintEngine::drawLines(lines, count);
        return;
    }
    // Lines are only stroked, so no fill is set; all of them form one path ended by a single S.
    const bool opened = open(m_matrix);
    setStroke();
    for (int i = 0; i < count; ++i) {
        point(lines[i].p1());
        m_content += "m ";
        point(lines[i].p2());
        m_content += "l\n";
    }
    m_content += "S\n";
    close(opened);
}

void TPdfEngine::drawLines(const QLine *lines, int count)
{
    for (int i = 0; i < count; ++i) {
        const QLineF l(lines[i]);
        drawLines(&l, 1);
    }
}

void TPdfEngine::rasterize(const QPainterPath &path)
{
    // At a quarter of the device's resolution, which is still finer than a screen.
    constexpr double kScale = 0.25;
    // The margin keeps the stroke and antialiasing inside the picture: a 2-pixel pen widens the
    // area by 3 pixels a side; the area is then cut to the page.
    const double margin = m_pen.style() == Qt::NoPen ? 1 : m_pen.widthF() + 1;
    const QRectF area = m_matrix.map(path).boundingRect().adjusted(-margin, -margin, margin, margin) &
                        QRectF(pixels());
    if (area.isEmpty())
        return;
    // A 400 by 200 pixel area becomes a 100 by 50 image; a sliver under four pixels still gets
    // one.
    QImage image((area.size() * kScale).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // Device pixels map to image pixels by shifting the area's corner to the origin and
        // scaling, with the drawing's own transform applied before both.
        p.scale(kScale, kScale);
        p.translate(-area.topLeft());
        p.setTransform(m_matrix, true);
        p.setPen(m_pen);
        p.setBrush(m_brush);
        p.setOpacity(m_opacity);
        p.drawPath(path);
    }
    // The picture is already in device pixels, so it is placed under an identity transform, which
    // open leaves without a saved state; the painter's transform is put back after.
    const QTransform matrix = m_matrix;
    m_matrix = QTransform();
    drawImage(area, image, QRectF(image.rect()), Qt::AutoColor);
    m_matrix = matrix;
}

namespace {

// An image's samples, row after row, without the padding of its rows.
QByteArray samplesOf(const QImage &image, int bytesPerPixel)
{
    QByteArray samples;
    // Only width × bytes per pixel of each row is kept, dropping Qt's padding of scan lines to
    // four bytes: a 3-pixel RGB row keeps 9 of its 12 bytes.
    const int rowBytes = image.width() * bytesPerPixel;
    samples.reserve(qsizetype(rowBytes) * image.height());
    for (int y = 0; y < image.height(); ++y)
        samples.append(reinterpret_cast<const char *>(image.constScanLine(y)), rowBytes);
    return samples;
}

// The dictionary of an image of 8 bits a sample, grey or in colour.
QByteArray imageDict(const QSize &size, bool gray)
{
    QByteArray dict = "/Type/XObject/Subtype/Image/Width ";
    TPdfFile::appendInt(dict, size.width());
    dict += "/Height ";
    TPdfFile::appendInt(dict, size.height());
    dict += gray ? "/BitsPerComponent 8/ColorSpace/DeviceGray" : "/BitsPerComponent 8/ColorSpace/DeviceRGB";
    return dict;
}

} // namespace

int TPdfEngine::imageOf(const QImage &image)
{
    // The cache key with the size identifies the pixels, so one picture drawn again reuses its
    // resource.
    const QPair<qint64, QSize> key(image.cacheKey(), image.size());
    if (const auto it = m_images.constFind(key); it != m_images.cend())
        return *it;
    // A picture is written once, however many pages show it.
    const int object = m_file->reserve();
    // An all-grey picture is stored with one sample per pixel instead of three.
    const bool gray = image.allGray();
    QByteArray dict = imageDict(image.size(), gray);
    const QByteArray samples =
        samplesOf(image.convertToFormat(gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888), gray ? 1 : 3);
    // The alpha becomes a separate grey soft mask only when some pixel is not fully opaque.
    if (image.hasAlphaChannel()) {
        const QByteArray mask = samplesOf(image.convertToFormat(QImage::Format_Alpha8), 1);
        if (mask.count(char(255)) != mask.size()) {
            const int soft = m_file->reserve();
            // The mask is written under its own number before its image, which links it through
            // /SMask.
            m_file->writeStream(soft, imageDict(image.size(), true), mask);
            dict += "/SMask ";
            TPdfFile::appendInt(dict, soft);
            dict += " 0 R";
        }
    }
    m_file->writeStream(object, dict, samples);
    const int index = int(m_imageObjects.size());
    m_imageObjects.push_back(object);
    m_images.insert(key, index);
    return index;
}

void TPdfEngine::drawImage(const QRectF &r, const QImage &image, const QRectF &sr, Qt::ImageConversionFlags)
{
    if (image.isNull() || r.isEmpty())
        return;
    // The source rectangle is widened to whole pixels and cut to the image; only a part smaller
    // than the image is copied out.
    const QRect part = sr.toAlignedRect() & image.rect();
    if (part.isEmpty())
        return;
    const int index = imageOf(part == image.rect() ? image : image.copy(part));
    const bool opened = open(m_matrix);
    // A picture is as opaque as the painter, whatever the last fill was.
    setFill(m_g.fill, 255);
    // An image fills the unit square upwards; the page runs downwards.
    m_content += "q ";
    // The cm maps the unit square onto r with y flipped: a 100 by 50 target at (10, 20) gives 100
    // 0 0 -50 10 70 cm, so the image's top row lands at y 20.
    number(r.width());
    m_content += "0 0 ";
    number(-r.height());
    number(r.left());
    number(r.bottom());
    m_content += "cm /I";
    TPdfFile::appendInt(m_content, index);
    m_content += " Do Q\n";
    close(opened);
}

void TPdfEngine::drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr)
{
    // A pixmap is converted and drawn as an image.
    drawImage(r, pm.toImage(), sr, Qt::AutoColor);
}

int TPdfEngine::fontOf(const QRawFont &face)
{
    // Comparing recent raw fonts first spares building the string key when a face repeats.
    for (const auto &[known, index] : m_recentFaces)
        if (known == face)
            return index;
    // Sizes of one face share its subset.
    const QString key = face.familyName() + QLatin1Char('\n') + face.styleName() + QLatin1Char('\n') +
                        QString::number(face.weight()) + QLatin1Char('\n') + QString::number(int(face.style()));
    int index = m_fontByFace.value(key, -1);
    if (index < 0) {
        index = int(m_fonts.size());
        // A new face gets the next index and an object number reserved now, which the resources
        // name as /F<index> before the font is written at the end.
        m_fonts.push_back(std::make_unique<TPdfFont>(face, m_file->reserve()));
        m_fontByFace.insert(key, index);
    }
    // The oldest entry goes once 16 are held.
    if (m_recentFaces.size() >= 16)
        m_recentFaces.erase(m_recentFaces.begin());
    m_recentFaces.emplace_back(face, index);
    return index;
}

void TPdfEngine::glyphRun(const QTransform &matrix, const QPointF &origin, const QRawFont &face,
                          const QList<quint32> &glyphs, const QList<QPointF> &positions, const QString &text,
                          QRgb color, int alpha, bool underline, bool strikeOut)
{
    // Before begin there is no file to note fonts in.
    if (glyphs.isEmpty() || !m_file)
        return;
    const int index = fontOf(face);
    TPdfFont &font = *m_fonts[size_t(index)];
    // Tf takes the face's pixel size, so text space is measured in device pixels.
    const double size = face.pixelSize();
    // Under a plain shift the run is placed on the page directly.
    QPointF at = origin;
    QTransform rest = matrix;
    // A translation is folded into the start point, sparing a saved state and cm; other transforms
    // are applied by open around the text.
    if (matrix.type() <= QTransform::TxTranslate) {
        at += QPointF(matrix.dx(), matrix.dy());
        rest = QTransform();
    }
    const bool opened = open(rest);
    setFill(color, alpha);
    m_content += "BT\n";
    // Tf is written only when font or size changes; it is part of the graphics state and survives
    // ET, so the tracked value holds across text objects.
    if (m_g.font != index || m_g.fontSize != size) {
        m_content += "/F";
        TPdfFile::appendInt(m_content, index);
        m_content += ' ';
        number(size);
        m_content += "Tf\n";
        m_g.font = index;
        m_g.fontSize = size;
    }
    // Each glyph where the caller put it: the font's own advance, then the
    // difference in thousandths of the size, carried so no error adds up.
    double pen = 0;
    qsizetype ch = 0;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const QPointF p = positions.at(i);
        // A new baseline starts a new TJ at the glyph's place on the page; 1 0 0 -1 turns the
        // glyphs upright against the page's downward y.
        if (i == 0 || p.y() != positions.at(i - 1).y()) {
            if (i > 0)
                m_content += "]TJ\n";
            m_content += "1 0 0 -1 ";
            point(at + p);
            m_content += "Tm[";
            pen = p.x();
        } else {
            // The gap between the pen and the glyph's position, in thousandths of the size,
            // becomes a TJ adjustment, positive moving left: at size 100, a glyph 0.5 pixel right
            // of the pen gives -5.
            const long adjust = std::lround((pen - p.x()) * 1000.0 / size);
            if (adjust != 0) {
                TPdfFile::appendInt(m_content, adjust);
                // At size 12, pen 10 and glyph at 10.02 give -1.67, rounded to -2; the pen moves
                // to 10.024, and the next gap sees that overshoot.
                pen -= adjust * size / 1000.0;
            }
        }
        static const char digits[] = "0123456789ABCDEF";
        const quint32 g = glyphs.at(i);
        // Each glyph is a two-byte hex code, as Identity-H takes glyph numbers directly; bits
        // above 16 are dropped.
        const char hex[6] = {'<', digits[(g >> 12) & 15], digits[(g >> 8) & 15], digits[(g >> 4) & 15], digits[g & 15],
                             '>'};
        m_content.append(hex, 6);
        // The pen advances by the width the file declares for the glyph, the one readers use.
        pen += font.width(g) * size / 1000.0;
        // Characters pair with glyphs one each, a surrogate pair counting as one; once the text
        // runs out, later glyphs are noted with no characters.
        const qsizetype len =
            ch + 1 < text.size() && text.at(ch).isHighSurrogate() && text.at(ch + 1).isLowSurrogate() ? 2 : 1;
        font.use(g, QStringView(text).mid(std::min(ch, text.size()), ch < text.size() ? len : 0));
        ch += len;
    }
    m_content += "]TJ\nET\n";
    // Underline and strike-out are filled bars, as wide as the pen's travel from the first glyph
    // and at least one pixel thick.
    if (underline || strikeOut) {
        const double thickness = std::max(1.0, face.lineThickness());
        const double left = at.x() + positions.first().x();
        const double width = pen - positions.first().x();
        const double baseline = at.y() + positions.first().y();
        const auto line = [&](double centre) {
            point(QPointF(left, centre - thickness / 2));
            number(width);
            number(thickness);
            m_content += "re f\n";
        };
        // The underline is centred at the baseline offset by the face's underline position; the
        // strike-out a third of the ascent above the baseline, in downward device pixels.
        if (underline)
            line(baseline + face.underlinePosition());
        if (strikeOut)
            line(baseline - face.ascent() / 3);
    }
    close(opened);
}

void TPdfEngine::drawTextItem(const QPointF &p, const QTextItem &item)
{
    const QString text = item.text();
    if (text.isEmpty())
        return;
    // A font that gives no valid raw face leaves its text undrawn.
    QRawFont face = QRawFont::fromFont(item.font());
    if (!face.isValid())
        return;
    // Laid out text comes without its glyphs: they are looked up again and
    // spread so the run keeps the width it was laid out with.
    QList<quint32> glyphs = face.glyphIndexesForString(text);
    const QList<QPointF> advances = face.advancesForGlyphIndexes(
        glyphs, item.font().kerning() ? QRawFont::KernedAdvances : QRawFont::SeparateAdvances);
    double natural = 0;
    for (const QPointF &a : advances)
        natural += a.x();
    // More than half a pixel of difference between the laid-out width and the natural advances is
    // spread over the blanks, or over every glyph when there are none: a 100-pixel item with 94
    // natural and 3 blanks widens each blank by 2.
    const qsizetype blanks = text.count(QLatin1Char(' '));
    const double spare = item.width() - natural;
    QList<QPointF> positions;
    positions.reserve(glyphs.size());
    double x = 0;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        positions.append(QPointF(x, 0));
        x += advances.at(i).x();
        if (std::abs(spare) > 0.5) {
            if (blanks > 0 && i < text.size() && text.at(i) == QLatin1Char(' '))
                x += spare / blanks;
            else if (blanks == 0)
                x += spare / glyphs.size();
        }
    }
    // Right-to-left runs mirror each position within the run's width and shift it back by its
    // glyph's advance, so the first glyph ends at the right edge.
    if (item.renderFlags() & QTextItem::RightToLeft) {
        for (QPointF &pos : positions)
            pos.setX(x - pos.x());
        for (qsizetype i = 0; i < glyphs.size(); ++i)
            positions[i].rx() -= advances.at(i).x();
    }
    // Text takes the pen's colour, as QPainter draws text with the pen.
    const QColor color = m_pen.color();
    glyphRun(m_matrix, p, face, glyphs, positions, text, color.rgb(), color.alpha(),
             item.font().underline(), item.font().strikeOut());
}

TPdfWriter::TPdfWriter(QIODevice *out) : m_engine(std::make_unique<TPdfEngine>(out)) {}

TPdfWriter::~TPdfWriter() = default;

void TPdfWriter::setTitle(const QString &title) { m_engine->title = title; }
void TPdfWriter::setCreator(const QString &creator) { m_engine->creator = creator; }
void TPdfWriter::setPageLayout(const QPageLayout &layout) { m_engine->layout = layout; }
void TPdfWriter::newPage() { m_engine->newPage(); }
bool TPdfWriter::ok() const { return m_engine->ok(); }

// Callers that already have glyphs and positions bypass drawTextItem's lookup and spreading; their
// transform goes through glyphRun as the painter's would.
void TPdfWriter::drawGlyphs(const QTransform &matrix, const QPointF &origin, const QRawFont &font,
                            const QList<quint32> &glyphs, const QList<QPointF> &positions, const QString &text,
                            const QColor &color, bool underline, bool strikeOut)
{
    m_engine->glyphRun(matrix, origin, font, glyphs, positions, text, color.rgb(), color.alpha(), underline,
                       strikeOut);
}

QPaintEngine *TPdfWriter::paintEngine() const { return m_engine.get(); }

int TPdfWriter::metric(PaintDeviceMetric metric) const
{
    const QRect pixels = m_engine->pixels();
    switch (metric) {
    case PdmWidth: return pixels.width();
    case PdmHeight: return pixels.height();
    // Millimetres from pixels at Resolution per inch: A4's 4961 pixels across give 210.
    case PdmWidthMM: return int(std::lround(pixels.width() * 25.4 / Resolution));
    case PdmHeightMM: return int(std::lround(pixels.height() * 25.4 / Resolution));
    case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return Resolution;
    case PdmDepth: return 32;
    case PdmNumColors: return INT_MAX;
    case PdmDevicePixelRatio: return 1;
    // A scaled ratio equal to devicePixelRatioFScale() stands for a ratio of one.
    case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
    }
    return 0;
}
