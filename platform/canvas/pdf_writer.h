#pragma once
// A paint device that writes a PDF document: everything painted through a
// QPainter on it (texts, lines, rectangles, paths, pictures, rich text)
// becomes page content, text as text in embedded font subsets. Pages are
// written out as they end, so a long document does not stay in memory.
// Drawing state goes into the content only when it changes, and a text
// run is one string with its spacing adjustments, which keeps the file
// small and quick to write.

#include <QColor>
#include <QList>
#include <QPageLayout>
#include <QPaintDevice>
#include <QRawFont>
#include <QTransform>
#include <memory>

class QIODevice;
class TPdfEngine;

class TPdfWriter : public QPaintDevice {
public:
    // Device pixels per inch, which the canvas positions everything in.
    static constexpr int Resolution = 600;

    explicit TPdfWriter(QIODevice *out);
    ~TPdfWriter() override;

    void setTitle(const QString &title);
    void setCreator(const QString &creator);
    // The paper of the page being painted and of the ones after it.
    void setPageLayout(const QPageLayout &layout);
    void newPage();
    // False once writing into the stream failed.
    bool ok() const;

    // A run of glyphs whose positions the caller measured, drawn under the
    // painter's transform in `color`; `text` holds one character (or
    // surrogate pair) for each glyph, in order, so readers can read it back.
    void drawGlyphs(const QTransform &matrix, const QPointF &origin, const QRawFont &font,
                    const QList<quint32> &glyphs, const QList<QPointF> &positions, const QString &text,
                    const QColor &color, bool underline, bool strikeOut);

    QPaintEngine *paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    std::unique_ptr<TPdfEngine> m_engine;
};
