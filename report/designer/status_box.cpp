#include "report/designer/status_box.h"

#include "report/designer/designer_page.h"

#include <QPainter>
#include <algorithm>

TqpStatusBox::TqpStatusBox(TqpDesignerPage *canvas, QWidget *parent) : QWidget(parent), m_canvas(canvas)
{
    connect(canvas, &TqpDesignerPage::statusChanged, this, &TqpStatusBox::Refresh);
}

void TqpStatusBox::Refresh()
{
    QString position, size, scale;
    m_canvas->StatusFields(position, size, scale);
    if (position == Position && size == Size && scale == Scale)
        return;
    Position = position;
    Size = size;
    Scale = scale;
    // Millimetres and inches need more room than pixels: the box grows
    // rather than writing one field over the next one's icon.
    setMinimumWidth(fieldsEnd());
    update();
}

int TqpStatusBox::sizeIconX() const { return std::max(96, 20 + fontMetrics().horizontalAdvance(Position) + 6); }

int TqpStatusBox::scaleX() const
{
    return std::max(170, sizeIconX() + 14 + fontMetrics().horizontalAdvance(Size) + 8);
}

int TqpStatusBox::fieldsEnd() const { return std::max(230, scaleX() + fontMetrics().horizontalAdvance(Scale) + 4); }

void TqpStatusBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const int base = (height() + fontMetrics().ascent() - fontMetrics().descent()) / 2;
    // Two small glyphs mark the fields: a cross for the place, a corner for the size.
    p.setPen(palette().windowText().color());
    p.drawLine(6, height() / 2, 14, height() / 2);
    p.drawLine(10, height() / 2 - 4, 10, height() / 2 + 4);
    const int icon = sizeIconX();
    p.drawRect(icon, height() / 2 - 4, 8, 8);
    p.drawText(20, base, Position);
    p.drawText(icon + 14, base, Size);
    p.drawText(scaleX(), base, Scale);
}
