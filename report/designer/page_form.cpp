/*
 * Hosts the designer's canvas in a tool window that mirrors a dialog page. Follow copies the
 * page's caption, colour and bounds onto the window. The move and resize handlers write the
 * operator's changes back to the page and emit boundsChanged. Closing is refused, and m_following
 * keeps Follow's own geometry changes from being written back.
 */
#include "report/designer/page_form.h"

#include "platform/canvas/canvas.h"
#include "report/model/page.h"

#include <QCloseEvent>
#include <QVBoxLayout>

TqpPageForm::TqpPageForm(QWidget *canvas, QWidget *designer)
    : QWidget(designer, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("TqpPageForm"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(canvas);
    canvas->show();
}

void TqpPageForm::Follow(TqpPage *page)
{
    m_page = page;
    // Set while the window takes the page's bounds, so the move and resize events this causes are
    // not stored back into the page.
    m_following = true;
    setWindowTitle(page->Caption);
    QPalette p = palette();
    p.setColor(QPalette::Window, colorFromRef(page->Color));
    setPalette(p);
    setAutoFillBackground(true);
    // The place is the window's outer corner, the size its inside.
    move(page->Left, page->Top);
    resize(page->Width, page->Height);
    m_following = false;
}

void TqpPageForm::closeEvent(QCloseEvent *event) { event->ignore(); }

void TqpPageForm::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    storeBounds();
}

void TqpPageForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    storeBounds();
}

void TqpPageForm::storeBounds()
{
    // Only the operator's moves count; the window shown where the page says does not.
    if (m_following || !m_page || !isVisible())
        return;
    const QRect g(pos(), size());
    // An unchanged rectangle emits nothing, so a move or resize that ends on the page's own bounds
    // raises no boundsChanged.
    if (g == QRect(m_page->Left, m_page->Top, m_page->Width, m_page->Height))
        return;
    m_page->Left = g.x();
    m_page->Top = g.y();
    m_page->Width = g.width();
    m_page->Height = g.height();
    emit boundsChanged();
}
