/*
 * A canvas widget on which the objects of one report or dialog page are drawn and edited with the
 * mouse, the keyboard and field drops. A press in MDown picks the kind of drag from the cursor
 * that handleCursor set while hovering. MMove then steps it as a rubber band, a line, a splitter,
 * a group scale, a resize or a move, and MUp ends it through the end* methods, insertObject or
 * createLine. The page, the selection, the grid, the defaults and the undo list all live in the
 * shared TqpDesignerState, whose signals ask for redraws, page changes and status updates.
 * Painting keeps an off-screen layer of the page's objects that is redrawn only where it is stale;
 * the selection handles and drag outlines are painted over that layer on every paint.
 */
#include "report/designer/designer_page.h"

#include "report/core/formatting.h"
#include "report/core/rounding.h"
#include "report/core/string_table.h"
#include "report/designer/band_type_form.h"
#include "report/designer/designer_state.h"
#include "report/designer/subreport_page.h"
#include "report/model/band_view.h"
#include "report/model/line_view.h"
#include "report/model/memo_view.h"
#include "report/model/model_globals.h"
#include "report/model/object_registry.h"
#include "report/model/page.h"
#include "report/model/picture_view.h"
#include "report/model/report.h"
#include "report/model/subreport_view.h"
#include "modal_seam.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

namespace {

// An added kind with this flag may stand only once on a page.
constexpr int kOnePerPage = 0x2000;
// String-table ids read through qpLoadStr for the caption and the text of the message shown when a
// second one-per-page add-in is inserted; the text takes the class name as its argument.
constexpr int kHata = 55206, kTwoOnOnePage = 59700;
// Silver of the outlines and splitter, teal of the group's corner mark.
const QColor kSilver(0xC0, 0xC0, 0xC0);
const QColor kTeal(0x00, 0x80, 0x80);

// Bands are skipped or treated apart by the rubber band, the splitter test, band dragging and the
// arrow-key search.
bool isBand(const TqpView *v) { return v->Kind == vkBand; }

// The marks that tell a script and a highlight condition on an object.
void drawMark(QPainter &p, int x, int y, const QColor &color, QChar letter)
{
    // An 8 by 8 square with a bold white 7-pixel letter in its centre. renderLayer puts the script
    // mark at the object's top left and the highlight mark 9 units lower, so the two never
    // overlap.
    p.fillRect(QRect(x, y, 8, 8), color);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(7);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(x, y, 8, 8), Qt::AlignCenter, QString(letter));
}

// Shifting the modifiers into the platform's: only these decide anything.
constexpr Qt::KeyboardModifiers kKeyMods = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

} // namespace

// With a scroll box, the canvas sits in a plain container that the scroll box holds at a fixed
// size. Place then sets both the canvas's position inside the container and the container's size.
// The viewport filter lets Place react to a change of the viewport's width. Without a scroll box
// the canvas is given no parent here.
TqpDesignerPage::TqpDesignerPage(TqpDesignerState *state, QScrollArea *scrollBox)
    : State(state), ScrollBox(scrollBox)
{
    // paintEvent covers every exposed pixel from the layer, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    // Tracking delivers moves with no button held, which MMove needs for the hover cursors, the
    // insertion outline and the pointer position in the status bar.
    setMouseTracking(true);
    // Strong focus lets the arrow, Tab and Delete keys reach keyPressEvent and HandleKey.
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    if (ScrollBox) {
        auto *container = new QWidget;
        setParent(container);
        ScrollBox->setWidget(container);
        ScrollBox->setWidgetResizable(false);
        ScrollBox->viewport()->installEventFilter(this);
    }
    // The state's redraw marks areas stale, a page change re-places the canvas, and any move or
    // selection change refreshes the status fields.
    connect(State, &TqpDesignerState::redraw, this, &TqpDesignerPage::invalidate);
    connect(State, &TqpDesignerState::pageChanged, this, &TqpDesignerPage::SetPage);
    connect(State, &TqpDesignerState::positionChanged, this, &TqpDesignerPage::statusChanged);
    connect(State, &TqpDesignerState::selectionChanged, this, &TqpDesignerPage::statusChanged);
}

void TqpDesignerPage::SetTool(int tool, bool locked)
{
    // Erases an insertion outline that was drawn for the previous tool before the tool changes.
    CMMouseLeave();
    Tool = tool;
    ToolLocked = locked;
    // Cleared so that the next hover draws the default outline of the new tool again.
    m_outlineShown = false;
    setCursorKind(tool == dtSelect ? dcDefault : tool == dtLine ? dcPencil : dcCross);
    emit toolChanged(tool);
}

void TqpDesignerPage::Init()
{
    // Every drag flag is cleared, so no drag started on one page goes on after a switch to
    // another.
    m_down = m_rubber = m_moved = m_lineDrawing = m_shapes = false;
    m_resize = hsNone;
    m_splitter = {};
    setOverlay(ovNone);
    setCursorKind(dcDefault);
}

void TqpDesignerPage::SetPage()
{
    // While drawing is suspended nothing is placed or drawn; SetPage runs again on the next
    // pageChanged.
    if (!State->Page() || State->DrawingSuspended)
        return;
    Place();
    Init();
    // The whole canvas is marked stale, so the layer is redrawn for the new page.
    invalidate(rect());
}

void TqpDesignerPage::Place()
{
    // Places the canvas 10 units from the top of the container and sizes the container to the
    // canvas plus a 10-unit margin on each side, so that the scroll range reaches past the page.
    TqpPage *page = State->Page();
    if (!page || State->DrawingSuspended)
        return;
    // In the dialog page's own window the canvas fills it.
    if (ScrollBox && parentWidget() != ScrollBox->widget())
        return;
    int left = 10, w, h;
    if (page->PageType == ptDialog) {
        w = page->Width;
        h = page->Height;
    } else {
        w = page->SheetWidth();
        // With unlimited height the canvas is three sheets tall, leaving room for bands below the
        // first sheet.
        h = page->SheetHeight() * (State->UnlimitedHeight ? 3 : 1);
        // Without a scroll box, W = w + 21 makes every branch give 10: (w + 21 - w) / 2 = 10 and w
        // + 21 - w - 11 = 10.
        const int W = ScrollBox ? ScrollBox->viewport()->width() : w + 21;
        // Example: a viewport 800 wide and a sheet 595 wide. With position 5 the left edge is (800
        // - 595) / 2 = 102. With any position other than 3 or 5 it is 800 - 595 - 11 = 194, flush
        // right with an 11-unit margin. Position 3, or a sheet wider than W - 11, keeps it at 10.
        if (W - 11 < w || State->PagePosition == 3)
            left = 10;
        else if (State->PagePosition == 5)
            left = (W - w) / 2;
        else
            left = W - w - 11;
    }
    setGeometry(left, 10, w, h);
    if (ScrollBox)
        ScrollBox->widget()->resize(left + w + 10, 10 + h + 10);
}

bool TqpDesignerPage::eventFilter(QObject *watched, QEvent *event)
{
    // The scroll box changed its width (the window laid out or resized, a
    // scroll bar came or went): the page keeps its place by the new width
    // now, not at the next change of the page.
    if (ScrollBox && watched == ScrollBox->viewport() && event->type() == QEvent::Resize)
        Place();
    // The resize event always goes on to the viewport; the filter only watches it.
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- geometry

void TqpDesignerPage::RoundCoord(int &x, int &y) const
{
    // Integer division truncates toward zero: with grid 8, 21 becomes 16 and -5 becomes 0. With
    // grid alignment off the point is left unchanged.
    if (!State->GridAlign)
        return;
    const int g = State->GridSize;
    x = g * (x / g);
    y = g * (y / g);
}

// Snaps the point to the nearest corner of any object on the page that lies strictly closer than
// one grid size. With grid 8, a corner 5 units away is taken and one exactly 8 away is not.
// Returns false and leaves the point unchanged when no corner is that close.
bool TqpDesignerPage::FindNearestEdge(int &x, int &y) const
{
    TqpPage *page = State->Page();
    if (!page)
        return false;
    double best = State->GridSize;
    QPoint found;
    bool any = false;
    for (const TqpView *v : std::as_const(page->Items)) {
        const QPoint corners[] = {{v->Left, v->Top},
                                  {v->Left + v->Width, v->Top},
                                  {v->Left + v->Width, v->Top + v->Height},
                                  {v->Left, v->Top + v->Height}};
        for (const QPoint &c : corners) {
            const double d = std::hypot(double(c.x() - x), double(c.y() - y));
            if (d < best) {
                best = d;
                found = c;
                any = true;
            }
        }
    }
    if (any) {
        x = found.x();
        y = found.y();
    }
    return any;
}

void TqpDesignerPage::NormalizeCoord(TqpView *v)
{
    // Example: Left 100 and Width -30 become Left 70 and Width 30, the same span with a positive
    // size.
    if (v->Width < 0) {
        v->Left += v->Width;
        v->Width = -v->Width;
    }
    if (v->Height < 0) {
        v->Top += v->Height;
        v->Height = -v->Height;
    }
}

TRect TqpDesignerPage::NormalizeRect(const TRect &r)
{
    // Swaps the edges as needed, so a drag up and to the left still gives Left ≤ Right and Top ≤
    // Bottom.
    return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
            std::max(r.Top, r.Bottom)};
}

TqpView *TqpDesignerPage::hitTest(QPoint p) const
{
    TqpPage *page = State->Page();
    if (!page)
        return nullptr;
    // Walks the items from last to first: renderLayer draws later items on top, so the topmost
    // object under the point wins.
    for (qsizetype i = page->Items.size() - 1; i >= 0; --i) {
        TqpView *v = page->Items.at(i);
        // An object less than 3 units wide or high could barely be hit, so the grip reaches 3
        // units past its rectangle on every side.
        if (std::abs(v->Width) < 3 || std::abs(v->Height) < 3) {
            // Thin objects (lines, collapsed ones) get a grip around them.
            const QRect r = qpViewRect(v);
            if (p.x() >= r.left() - 3 && p.x() < r.right() + 1 + 3 && p.y() >= r.top() - 3
                && p.y() < r.bottom() + 1 + 3)
                return v;
            continue;
        }
        const TRect r = v->GetClipRgn(rtNormal);
        if (p.x() >= r.Left && p.x() < r.Right && p.y() >= r.Top && p.y() < r.Bottom)
            return v;
        // A band is also hit on its title, which lies outside its clip rectangle.
        if (auto *band = dynamic_cast<TqpBandView *>(v))
            if (band->TitleRect().toQRect().contains(p))
                return v;
    }
    return nullptr;
}

bool TqpDesignerPage::inZone(QPoint p, int hx, int hy, int zone) const
{
    // An inclusive square that reaches zone units from the handle on each side.
    return p.x() >= hx - zone && p.x() <= hx + zone && p.y() >= hy - zone && p.y() <= hy + zone;
}

TqpDesignerCursor TqpDesignerPage::handleCursor(QPoint p)
{
    const QList<TqpView *> sel = State->Selection();
    // Cleared on every call, so only the hover that returns dcSplitter leaves a splitter recorded.
    m_splitter = {};
    // A hover zone reaches 2 units before the handle and 3 after it.
    const auto hover = [p](int hx, int hy) {
        // Example: for a handle at x = 100 the zone runs from 98 to 103 inclusive.
        return p.x() >= hx - 2 && p.x() <= hx + 3 && p.y() >= hy - 2 && p.y() <= hy + 3;
    };
    // With one object selected its eight handles are tested. The diagonal corners come first, so
    // on a zero-width or zero-height object, whose handles coincide, the corner cursor wins.
    if (sel.size() == 1) {
        const TqpView *v = sel.first();
        const int l = v->Left, t = v->Top, r = v->Left + v->Width, b = v->Top + v->Height;
        const int mx = v->Left + v->Width / 2, my = v->Top + v->Height / 2;
        if (hover(l, t) || hover(r, b))
            return dcNWSE;
        if (hover(r, t) || hover(l, b))
            return dcNESW;
        if (hover(mx, t) || hover(mx, b))
            return dcNS;
        if (hover(l, my) || hover(r, my))
            return dcWE;
        return dcDefault;
    }
    if (sel.size() >= 2) {
        // With several objects selected only the bottom-right handle of the corner object scales
        // the group, the same handle drawSelection colours teal.
        const TqpView *c = State->CornerObject;
        if (c && hover(c->Left + c->Width, c->Top + c->Height))
            return dcNWSE;
        for (TqpView *o : sel) {
            // A splitter is offered when the pointer lies inside a selected object (not a band or
            // line) within 2 units of an edge that another selected non-band object shares
            // exactly. m_splitter records the object on the left, the one on the right, the shared
            // x twice (as the start and the moving position) and the vertical span of the object
            // under the pointer.
            if (isBand(o) || o->Kind == vkLine || !qpViewRect(o).contains(p))
                continue;
            for (TqpView *other : sel) {
                if (other == o || isBand(other))
                    continue;
                if (other->Left + other->Width == o->Left && p.x() - o->Left <= 2)
                    m_splitter = {other, o, o->Left, o->Left, o->Top, o->Top + o->Height};
                else if (other->Left == o->Left + o->Width && o->Left + o->Width - p.x() <= 2)
                    m_splitter = {o, other, other->Left, other->Left, o->Top, o->Top + o->Height};
                else
                    continue;
                return dcSplitter;
            }
        }
    }
    return dcDefault;
}

void TqpDesignerPage::setCursorKind(TqpDesignerCursor kind)
{
    CursorKind = kind;
    // Indexed by the cursor kind, so its entries follow the declaration order of
    // TqpDesignerCursor; the pencil is drawn apart below.
    static const Qt::CursorShape shapes[] = {Qt::ArrowCursor,  Qt::SizeFDiagCursor, Qt::SizeBDiagCursor,
                                             Qt::SizeVerCursor, Qt::SizeHorCursor,  Qt::SplitHCursor,
                                             Qt::CrossCursor,   Qt::CrossCursor};
    if (kind == dcPencil) {
        // A small pencil drawn here, its tip at the hot spot.
        static const QCursor pencil = [] {
            QPixmap pm(16, 16);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(QColor(0xF0, 0xC0, 0x40));
            const QPointF body[] = {{3, 13}, {12, 4}, {15, 7}, {6, 15}};
            p.drawPolygon(body, 4);
            p.setBrush(Qt::black);
            const QPointF tip[] = {{0, 16}, {3, 13}, {6, 15}};
            p.drawPolygon(tip, 3);
            // The hot spot (0, 15) sits at the pencil's tip in the bottom-left corner, so a line
            // starts where the tip points.
            return QCursor(pm, 0, 15);
        }();
        setCursor(pencil);
    } else {
        setCursor(shapes[kind]);
    }
}

// The outline an insertion tool shows under the pointer: its corner is grid-rounded and it has the
// default size, except that a band outline spans the whole canvas width.
void TqpDesignerPage::defaultOutline(QPoint p)
{
    int x = p.x(), y = p.y();
    RoundCoord(x, y);
    int w, h;
    State->GetDefaultSize(w, h);
    if (Tool == dtBand)
        w = width();
    CurRect = {x, y, x + w, y + h};
}

// ---------------------------------------------------------------- pointer

void TqpDesignerPage::MDown(QPoint p, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    TqpPage *page = State->Page();
    // Recorded before the button test; DClick reads the value that mouseDoubleClickEvent sets.
    m_ctrlAtPress = mods & Qt::ControlModifier;
    // Only the left and right buttons act; a release ends only their presses.
    if (!page || (button != Qt::LeftButton && button != Qt::RightButton))
        return;
    // A right press during a rubber band cancels the band without selecting anything.
    if (button == Qt::RightButton && m_rubber) {
        setOverlay(ovNone);
        m_rubber = false;
    }
    const QRect marks = State->SelectionArea();
    m_down = true;
    // m_down is set before this repaint, and paintEvent draws handles only while no button is
    // held, so the old handles vanish for the length of the press.
    repaintArea(marks);
    m_press = m_last = p;
    m_moved = false;

    // Ctrl with the left button, or any insertion tool, starts a rubber band. For an insertion
    // tool the hovered outline is saved first, so a click without a drag can insert at the default
    // size (MUp restores it when the release point equals the press point).
    if (button == Qt::LeftButton && ((mods & Qt::ControlModifier) || insertionTool())) {
        if (insertionTool()) {
            if (!m_outlineShown)
                defaultOutline(p);
            m_savedRect = CurRect;
            setOverlay(ovNone);
            int x = p.x(), y = p.y();
            RoundCoord(x, y);
            p = QPoint(x, y);
        }
        CurRect = {p.x(), p.y(), p.x(), p.y()};
        State->Unselect();
        m_rubber = true;
        setOverlay(ovFocusRect);
        emit statusChanged();
        return;
    }
    if (button == Qt::LeftButton && Tool == dtLine) {
        int x = p.x(), y = p.y();
        // The line's start snaps to a nearby object corner. Failing that, with the grid on, it is
        // rounded to the nearest grid point rather than truncated: with grid 8, x = 13 becomes 16.
        if (!FindNearestEdge(x, y) && State->GridAlign) {
            const int g = State->GridSize;
            x = g * qpRound(double(x) / g);
            y = g * qpRound(double(y) / g);
        }
        CurRect = {x, y, x, y};
        State->Unselect();
        m_press = m_last = QPoint(x, y);
        m_lineDrawing = true;
        setOverlay(ovLine);
        return;
    }

    // A press on a handle or a splitter keeps the selection it belongs to.
    const bool onHandle = button == Qt::LeftButton && CursorKind != dcDefault && CursorKind != dcCross
                          && CursorKind != dcPencil && Tool == dtSelect;
    if (!onHandle) {
        if (TqpView *hit = hitTest(p)) {
            // Shift toggles the object under the pointer. A plain press on an unselected object
            // replaces the selection. A press on an object that is already selected keeps the
            // whole selection, so that it can be dragged together.
            if (mods & Qt::ShiftModifier) {
                hit->Selected = hit->Selected ? 0 : 1;
            } else if (!hit->Selected) {
                State->Unselect();
                hit->Selected = 1;
            }
            const int count = State->SelCount();
            // The reference object follows a single selection; it is cleared when nothing is
            // selected or when it has dropped out of the selection.
            if (count == 1 && hit->Selected)
                State->RefObject = hit;
            else if (count == 0 || (State->RefObject && !State->RefObject->Selected))
                State->RefObject = nullptr;
        } else {
            State->Unselect();
            if (button == Qt::LeftButton) {
                m_rubber = true;
                CurRect = {p.x(), p.y(), p.x(), p.y()};
                setOverlay(ovFocusRect);
            }
        }
        State->GetMultipleSelected();
    }
    // Group scaling starts from the group rectangle; stepGroup then moves only CurRect's right and
    // bottom edges.
    if (CursorKind == dcNWSE && State->SelCount() >= 2)
        CurRect = {State->GroupRect.left(), State->GroupRect.top(), State->GroupRect.right(),
                   State->GroupRect.bottom()};
    // Armed once per press: the first step that actually changes something records a single undo
    // action for the whole drag.
    m_undoArmed = true;
    m_firstMove = true;
    m_resize = hsNone;

    // MUp ignores the right button, so a right press is ended here. Its handles are shown again
    // and the popup opens at the pointer's screen position.
    if (button == Qt::RightButton) {
        m_down = false;
        repaintArea(State->SelectionArea());
        State->SelectionChanged();
        emit popupRequested(mapToGlobal(p));
    } else if (button == Qt::LeftButton && State->ShapeMode == smFrame && !m_rubber) {
        m_shapes = true;
        invalidate(State->SelectionArea());
    }
}

void TqpDesignerPage::MMove(QPoint p, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    TqpPage *page = State->Page();
    if (!page)
        return;
    const bool alt = mods & Qt::AltModifier;
    // Alt inverts grid snapping for this move: it snaps with the grid off and moves freely with
    // the grid on.
    const bool align = State->GridAlign != alt;
    const int g = State->GridSize;

    if (!m_down) {
        if (Tool == dtLine) {
            setCursorKind(dcPencil);
        } else if (Tool == dtSelect) {
            setCursorKind(handleCursor(p));
            if (State->SelCount() == 0) {
                CurRect = {p.x(), p.y(), p.x(), p.y()};
                emit statusChanged();
            }
        } else {
            const QRect before = overlayArea();
            defaultOutline(p);
            m_outlineShown = true;
            setCursorKind(dcCross);
            // The insertion outline is shown only on report pages. m_overlay is set directly
            // because its old area was taken before defaultOutline moved it.
            if (page->PageType == ptReport) {
                m_overlay = ovFocusRect;
                repaintArea(before | overlayArea());
            }
            emit statusChanged();
        }
        return;
    }

    if (m_rubber) {
        const QRect before = overlayArea();
        int x = p.x(), y = p.y();
        // Only an insertion tool's rectangle snaps to the grid; a selection band follows the
        // pointer exactly.
        if (insertionTool())
            RoundCoord(x, y);
        CurRect.Right = x;
        CurRect.Bottom = y;
        repaintArea(before | overlayArea());
        emit statusChanged();
        autoScroll(p);
        return;
    }

    // The delta counts from m_last, the last point that was applied, not from the press. With grid
    // 8, a pointer 13 units on gives dx = 8, and the 5 left over carries into the next move
    // because m_last advances only by 8. For -13, C++'s remainder of -5 gives -8.
    int dx = p.x() - m_last.x(), dy = p.y() - m_last.y();
    if (align) {
        // Moves smaller than a grid cell on both axes change nothing and are not applied.
        if (std::abs(dx) < g && std::abs(dy) < g)
            return;
        dx -= dx % g;
        dy -= dy % g;
    }
    if (dx == 0 && dy == 0)
        return;

    if (m_lineDrawing) {
        const QRect before = overlayArea();
        CurRect.Right += dx;
        CurRect.Bottom += dy;
        repaintArea(before | overlayArea());
    } else if (CursorKind == dcSplitter && m_splitter.LeftObj) {
        const QRect before = overlayArea();
        m_splitter.Pos += dx;
        m_overlay = ovSplitter;
        repaintArea(before | overlayArea());
    } else if (CursorKind == dcNWSE && State->SelCount() >= 2) {
        stepGroup(dx, dy);
    } else if (State->SelCount() == 1 && CursorKind != dcDefault && CursorKind != dcSplitter) {
        stepResize(dx, dy);
    } else if (Tool == dtSelect && CursorKind == dcDefault && State->SelCount() > 0) {
        stepMove(dx, dy, alt);
    } else {
        return;
    }
    m_moved = true;
    m_last += QPoint(dx, dy);
    emit statusChanged();
    // Scrolls toward the pointer only while the left button alone is held and no modifier key is
    // pressed.
    if ((buttons == Qt::LeftButton) && !(mods & kKeyMods))
        autoScroll(p);
}

void TqpDesignerPage::stepMove(int dx, int dy, bool alt)
{
    QList<TqpView *> sel = State->Selection();
    // On the first step only, moving a lone band (without Alt) also selects every non-band object
    // lying wholly inside it, so that they move with it. The strip is one unit larger so that
    // objects touching its right or bottom edge count too.
    if (m_firstMove) {
        m_firstMove = false;
        TqpView *band = sel.size() == 1 && isBand(sel.first()) ? sel.first() : nullptr;
        if (band && State->MayMove(band) && !alt) {
            const QRect strip(band->Left, band->Top, band->Width + 1, band->Height + 1);
            for (TqpView *v : std::as_const(State->Page()->Items))
                if (!isBand(v) && strip.contains(qpViewRect(v)))
                    v->Selected = 1;
            sel = State->Selection();
        }
    }
    QList<TqpView *> moving;
    // Objects that may not move stay where they are; when none may move, nothing is recorded or
    // drawn.
    for (TqpView *v : std::as_const(sel))
        if (State->MayMove(v))
            moving.append(v);
    if (moving.isEmpty())
        return;
    if (m_undoArmed) {
        State->AddUndoAction(acEdit, moving);
        m_undoArmed = false;
    }
    QRect area;
    // The areas before and after the step are joined, so the old place is cleared and the new one
    // drawn.
    for (TqpView *v : std::as_const(moving)) {
        area |= State->ObjectArea(v);
        v->Left += dx;
        v->Top += dy;
        area |= State->ObjectArea(v);
    }
    invalidate(area);
}

void TqpDesignerPage::stepResize(int dx, int dy)
{
    TqpView *v = State->Selection().value(0);
    if (!v || !State->MayResize(v))
        return;
    if (m_undoArmed) {
        State->AddUndoAction(acEdit, {v});
        m_undoArmed = false;
    }
    QRect area = State->ObjectArea(v);
    const QPoint last = m_last;
    const int l = v->Left, t = v->Top, r = v->Left + v->Width, b = v->Top + v->Height;
    // The first step decides which of the handle's two ends is being dragged. For the diagonal,
    // the top-left end is chosen when the press was within 3 units of that corner, and the
    // bottom-right end otherwise. m_resize keeps the choice for later steps, when the pointer is
    // no longer near the original handle.
    switch (CursorKind) {
    case dcNWSE:
        if (m_resize == hsBottomRight || (m_resize == hsNone && !inZone(last, l, t, 3))) {
            v->Width += dx;
            v->Height += dy;
            m_resize = hsBottomRight;
        } else {
            v->Left += dx;
            v->Width -= dx;
            v->Top += dy;
            v->Height -= dy;
            m_resize = hsTopLeft;
        }
        break;
    case dcNESW:
        if (m_resize == hsBottomLeft || (m_resize == hsNone && !inZone(last, r, t, 3))) {
            v->Left += dx;
            v->Width -= dx;
            v->Height += dy;
            m_resize = hsBottomLeft;
        } else {
            v->Top += dy;
            v->Width += dx;
            v->Height -= dy;
            m_resize = hsTopRight;
        }
        break;
    case dcWE:
        if (m_resize == hsRight || (m_resize == hsNone && !inZone(last, l, t + v->Height / 2, 3))) {
            v->Width += dx;
            m_resize = hsRight;
        } else {
            v->Left += dx;
            v->Width -= dx;
            m_resize = hsLeft;
        }
        break;
    case dcNS:
        if (m_resize == hsBottom || (m_resize == hsNone && !inZone(last, l + v->Width / 2, t, 3))) {
            v->Height += dy;
            m_resize = hsBottom;
        } else {
            v->Top += dy;
            v->Height -= dy;
            m_resize = hsTop;
        }
        break;
    default:
        return;
    }
    Q_UNUSED(b);
    // When an edge is dragged past the opposite one, the object is normalized and the remembered
    // handle becomes its mirror, so further steps move the edge that is now under the pointer. The
    // table is indexed by TqpResizeState, so its entries follow that enum's declaration order.
    if (v->Width < 0 || v->Height < 0) {
        NormalizeCoord(v);
        static const TqpResizeState opposite[] = {hsNone,       hsBottomRight, hsTopLeft, hsBottomLeft, hsTopRight,
                                                  hsRight,      hsLeft,        hsBottom,  hsTop};
        m_resize = opposite[m_resize];
    }
    area |= State->ObjectArea(v);
    invalidate(area);
}

void TqpDesignerPage::stepGroup(int dx, int dy)
{
    const QList<TqpView *> sel = State->Selection();
    QList<TqpView *> sizing;
    // Only objects that may be resized and have a start rectangle recorded take part; the others
    // keep their size.
    for (TqpView *v : sel)
        if (State->MayResize(v) && State->StartRects.contains(v))
            sizing.append(v);
    // The group rectangle can shrink to zero width or height but never past its left or top edge.
    if (CurRect.Right + dx >= CurRect.Left)
        CurRect.Right += dx;
    if (CurRect.Bottom + dy >= CurRect.Top)
        CurRect.Bottom += dy;
    if (sizing.isEmpty())
        return;
    if (m_undoArmed) {
        State->AddUndoAction(acEdit, sizing);
        m_undoArmed = false;
    }
    const QRect start = State->StartGroupRect;
    const int startW = start.right() - start.left(), startH = start.bottom() - start.top();
    // Every position is scaled from the start rectangles, not from the last step, so rounding
    // never builds up. Example: a group 100 wide at its start, CurRect now 150 wide, so kx = 1.5;
    // an object at offset 40 and 20 wide gets ox = 60 and width round(60 + 30) - 60 = 30. Rounding
    // both edges keeps neighbours touching. A start width of zero keeps the factor at 1.
    const double kx = startW ? double(CurRect.Right - CurRect.Left) / startW : 1.0;
    const double ky = startH ? double(CurRect.Bottom - CurRect.Top) / startH : 1.0;
    QRect area;
    for (TqpView *v : std::as_const(sizing)) {
        area |= State->ObjectArea(v);
        const QRect s = State->StartRects.value(v);
        const int ox = qpRound((s.x() - start.left()) * kx), oy = qpRound((s.y() - start.top()) * ky);
        v->Left = start.left() + ox;
        v->Width = qpRound((s.x() - start.left()) * kx + s.width() * kx) - ox;
        v->Top = start.top() + oy;
        v->Height = qpRound((s.y() - start.top()) * ky + s.height() * ky) - oy;
        area |= State->ObjectArea(v);
    }
    invalidate(area);
}

void TqpDesignerPage::MUp(QPoint p, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    // Only a left-button release ends a press made on this canvas; a right press already cleared
    // m_down in MDown.
    if (button != Qt::LeftButton || !m_down)
        return;
    m_down = false;
    if (m_shapes) {
        m_shapes = false;
        invalidate(State->SelectionArea());
    }
    if (m_rubber && insertionTool()) {
        m_rubber = false;
        setOverlay(ovNone);
        // A click without a drag inserts the outline that was hovered at the time of the press.
        if (p == m_press)
            CurRect = m_savedRect;
        CurRect = NormalizeRect(CurRect);
        insertObject(CurRect, QString());
    } else if (m_lineDrawing) {
        m_lineDrawing = false;
        setOverlay(ovNone);
        createLine();
    } else if (m_rubber) {
        endRubberBand();
    } else if (CursorKind == dcSplitter && m_splitter.LeftObj) {
        endSplitter();
    } else {
        endMove();
    }
    m_moved = false;
    m_resize = hsNone;
    emit statusChanged();
}

void TqpDesignerPage::endRubberBand()
{
    m_rubber = false;
    setOverlay(ovNone);
    const TRect r = NormalizeRect(CurRect);
    // An object is taken when its rectangle touches the band, edges included.
    const auto meets = [&r](const TqpView *v) {
        const QRect o = qpViewRect(v);
        return o.left() <= r.Right && o.right() >= r.Left && o.top() <= r.Bottom && o.bottom() >= r.Top;
    };
    const QList<TqpView *> &items = State->Page()->Items;
    bool any = false;
    for (TqpView *v : items)
        if (!isBand(v) && meets(v)) {
            v->Selected = 1;
            any = true;
        }
    // Bands are selected only when no other object meets the band, so a drag across a band picks
    // up its contents rather than the band itself.
    if (!any)
        for (TqpView *v : items)
            if (meets(v))
                v->Selected = 1;
    State->GetMultipleSelected();
    State->SelectionChanged();
    repaintArea(State->SelectionArea());
}

void TqpDesignerPage::endSplitter()
{
    setOverlay(ovNone);
    TqpView *left = m_splitter.LeftObj, *right = m_splitter.RightObj;
    // The left object grows by d while the right one starts d later and shrinks by d, so their
    // shared edge stays shared. Example: left 50 wide, right at 150 and 40 wide, d = -10 gives 40,
    // and 140 with width 50.
    const int d = m_splitter.Pos - m_splitter.Edge;
    m_splitter = {};
    // Nothing changes when the splitter did not move, when a designer or object restriction
    // forbids it, or when either width would fall to zero or below.
    if (d == 0 || qpDesignerRestricted(qpdrDontSizeObj) || qpDesignerRestricted(qpdrDontMoveObj)
        || (left->Restrictions & rsNoResize) || (right->Restrictions & (rsNoResize | rsNoMove))
        || left->Width + d <= 0 || right->Width - d <= 0)
        return;
    State->AddUndoAction(acEdit, {left, right});
    QRect area = State->ObjectArea(left) | State->ObjectArea(right);
    left->Width += d;
    right->Left += d;
    right->Width -= d;
    State->GetMultipleSelected();
    invalidate(area | State->ObjectArea(left) | State->ObjectArea(right));
    State->ShowPosition();
}

void TqpDesignerPage::endMove()
{
    const QList<TqpView *> sel = State->Selection();
    // A click without movement only announces the selection and shows its handles again.
    if (!m_moved) {
        State->SelectionChanged();
        repaintArea(State->SelectionArea());
        return;
    }
    if (sel.size() == 1) {
        TqpView *v = sel.first();
        QRect area = State->ObjectArea(v);
        NormalizeCoord(v);
        // Resized is called only after a drag from a handle, not after a plain move.
        if (CursorKind != dcDefault)
            v->Resized();
        invalidate(area | State->ObjectArea(v));
        State->SelectionChanged();
    } else {
        State->GetMultipleSelected();
        invalidate(State->SelectionArea());
    }
    State->ShowPosition();
}

void TqpDesignerPage::insertObject(TRect r, const QString &fieldText)
{
    TqpPage *page = State->Page();
    // The tool is taken before SetTool may reset it: an unlocked tool goes back to the selection
    // tool after one insertion, even when the insertion is refused.
    const int tool = Tool;
    if (!ToolLocked)
        SetTool(dtSelect);
    if (!page || qpDesignerRestricted(qpdrDontCreateObj))
        return;
    // Set to the state's report before any object is created.
    CurReport = State->Report;
    TqpView *v = nullptr;
    if (tool == dtText || tool == dtPicture) {
        v = qpCreateObject(tool, QString());
    } else if (tool == dtBand) {
        const int type = TqpBandTypeForm::Choose(State->Report, page, this);
        // Cancelling the band-type choice inserts nothing.
        if (type < 0)
            return;
        auto *band = static_cast<TqpBandView *>(qpCreateObject(vkBand, QString()));
        band->SetBandType(type);
        QString base = qpBandNames().value(type);
        // The base name is the band's display name with its first space removed and the letter
        // after it capitalised when lowercase, so that a two-word name such as "Page header" gives
        // "PageHeader".
        if (const qsizetype blank = base.indexOf(QLatin1Char(' ')); blank >= 0) {
            base.remove(blank, 1);
            if (blank < base.size() && base.at(blank) >= QLatin1Char('a') && base.at(blank) <= QLatin1Char('z'))
                base[blank] = base.at(blank).toUpper();
        }
        band->BaseName = base;
        v = band;
    } else if (tool == dtSubReport) {
        auto *sub = static_cast<TqpSubReportView *>(qpCreateObject(vkSubReport, QString()));
        // The page count taken before State->NewPage() is the index the newly added page takes.
        sub->SubPage = State->Report->Pages.GetCount();
        State->NewPage();
        v = sub;
    } else if (tool >= dtAddIn && tool - dtAddIn < qpAddInsCount) {
        const QString cls = qpAddIns[tool - dtAddIn].ClassRef.ClassName;
        // An add-in whose objects carry kOnePerPage is refused, with a message, when one of its
        // class is already on the page.
        for (const TqpView *o : std::as_const(page->Items))
            if (o->ClassName() == cls && (o->Flags & kOnePerPage)) {
                UiSeam::MessageBox(this, QMessageBox::Critical, qpLoadStr(kHata), qpLoadStr(kTwoOnOnePage).arg(cls),
                                   QMessageBox::Ok);
                return;
            }
        v = qpCreateObject(vkAddIn, cls);
    }
    if (!v)
        return;
    v->CreateUniqueName();
    // A click gives a zero-size rectangle. It becomes 36 by 36, the default size for text, or on a
    // dialog page the object's own size when that is non-zero.
    if (r.Width() == 0 || r.Height() == 0) {
        int w = 36, h = 36;
        if (v->Kind == vkText)
            State->GetDefaultSize(w, h);
        else if (page->PageType == ptDialog && v->Width && v->Height)
            w = v->Width, h = v->Height;
        r.Right = r.Left + w;
        r.Bottom = r.Top + h;
    }
    State->Unselect();
    v->Left = r.Left;
    v->Top = r.Top;
    // The rectangle's size applies only to objects that were created without a size of their own.
    if (v->Width == 0 && v->Height == 0) {
        v->Width = r.Width();
        v->Height = r.Height();
    }
    // A cross band wider than the canvas less 10 is cut down to 40 units.
    if (isBand(v) && qpIsCrossBand(v->FrameTyp) && v->Width > width() - 10)
        v->Width = 40;
    // Built-in tools take the default frame width; add-ins keep their own, while every object
    // takes the default frame and fill colours.
    if (tool < dtAddIn)
        v->FrameWidth = State->Defaults.FrameWidth;
    v->FrameColor = State->Defaults.FrameColor;
    v->FillColor = State->Defaults.FillColor;
    if (auto *memo = dynamic_cast<TqpMemoView *>(v)) {
        const TqpObjectDefaults &d = State->Defaults;
        memo->FrameTyp = d.FrameTyp;
        memo->Font = TqpFont{d.FontName, d.FontSize, d.FontStyle, d.FontColor, d.Charset};
        memo->Alignment = d.Alignment;
        if (!fieldText.isEmpty())
            memo->Memo = QStringList{fieldText};
    }
    v->OwnerPage = page;
    page->Items.append(v);
    v->Selected = 1;
    State->RefObject = v;
    State->GetMultipleSelected();
    // Inserting a band rearranges the bands and redraws the whole page; any other object repaints
    // only its own area.
    if (isBand(v)) {
        State->ArrangeBands();
        State->Redraw();
    } else {
        invalidate(State->ObjectArea(v));
    }
    if (tool == dtSubReport) {
        if (State->EditAfterInsert)
            qpChooseInsertedSubReportPage(static_cast<TqpSubReportView *>(v), State, this);
        emit State->pageChanged();
    }
    State->SelectionChanged();
    State->AddUndoAction(acInsert, {v});
    // The editor does not open for an object made from a dropped field, since it already holds its
    // text.
    if (State->EditAfterInsert && fieldText.isEmpty())
        State->ShowEditor();
}

void TqpDesignerPage::createLine()
{
    TqpPage *page = State->Page();
    const TRect r = CurRect;
    // A click without a drag makes no line.
    if (!page || (r.Left == r.Right && r.Top == r.Bottom) || qpDesignerRestricted(qpdrDontCreateObj))
        return;
    CurReport = State->Report;
    TqpView *line = qpCreateObject(vkLine, QString());
    int left = r.Left, top = r.Top, w = r.Right - r.Left, h = r.Bottom - r.Top;
    // Example: a press at (100, 50) dragged to (40, 55) gives w = 60 and h = 5. Since 5 < 60 the
    // line starts at x = 40, so its bounds are (40, 50, 60, 5).
    if (w < 0) {
        w = -w;
        if (std::abs(h) < w)
            left = r.Right;
    }
    if (h < 0) {
        h = -h;
        if (w < h)
            top = r.Bottom;
    }
    line->CreateUniqueName();
    line->SetBounds(left, top, w, h);
    line->FrameWidth = State->Defaults.LineWidth;
    line->FrameColor = State->Defaults.FrameColor;
    line->OwnerPage = page;
    State->Unselect();
    page->Items.append(line);
    line->Selected = 1;
    State->RefObject = line;
    invalidate(State->ObjectArea(line));
    State->SelectionChanged();
    State->AddUndoAction(acInsert, {line});
}

void TqpDesignerPage::DClick()
{
    const QList<TqpView *> sel = State->Selection();
    TqpPage *page = State->Page();
    if (sel.size() == 1) {
        // Ctrl held at the second press opens the memo editor of the selected object; with nothing
        // selected the page editor is asked for, and with several objects selected nothing
        // happens.
        if (m_ctrlAtPress)
            State->ShowMemoEditor(sel.first());
        else
            State->ShowEditor();
    } else if (sel.isEmpty() && page) {
        emit pageEditorRequested();
    }
}

void TqpDesignerPage::CMMouseLeave()
{
    // Erases an insertion outline or a field-drop outline when the pointer leaves. CurRect is
    // moved 10000 units up and to the left, off the page, until the next hover sets it again.
    if ((!m_down && insertionTool() && m_outlineShown) || m_fieldDrag) {
        const QRect before = overlayArea();
        m_overlay = ovNone;
        m_outlineShown = false;
        CurRect = {CurRect.Left - 10000, CurRect.Top - 10000, CurRect.Right - 10000, CurRect.Bottom - 10000};
        repaintArea(before);
    }
}

bool TqpDesignerPage::DoDragOver(QPoint p)
{
    TqpPage *page = State->Page();
    // Fields may be dropped only on report pages where creating objects is allowed; returning
    // false makes the drag events refuse the drop.
    if (!page || page->PageType != ptReport || qpDesignerRestricted(qpdrDontCreateObj))
        return false;
    const QRect before = overlayArea();
    int x = p.x(), y = p.y();
    RoundCoord(x, y);
    int w, h;
    State->GetDefaultSize(w, h);
    // The outline has the default size, with its grid-rounded corner 4 units above and to the left
    // of the pointer.
    CurRect = {x - 4, y - 4, x - 4 + w, y - 4 + h};
    m_fieldDrag = true;
    m_overlay = ovFocusRect;
    repaintArea(before | overlayArea());
    return true;
}

void TqpDesignerPage::DoDragDrop(QPoint p, const QString &fieldReference)
{
    if (!DoDragOver(p))
        return;
    m_fieldDrag = false;
    setOverlay(ovNone);
    Tool = dtText;
    ToolLocked = false;
    // The field reference goes in square brackets as the new text object's content: "Name" becomes
    // "[Name]".
    insertObject(CurRect, QLatin1Char('[') + fieldReference + QLatin1Char(']'));
}

// ---------------------------------------------------------------- keyboard

bool TqpDesignerPage::HandleKey(int key, Qt::KeyboardModifiers mods)
{
    // With only Shift, Ctrl and Alt kept, the test against Qt::ControlModifier below is exact for
    // Ctrl alone.
    mods &= kKeyMods;
    const int count = State->SelCount();
    switch (key) {
    case Qt::Key_Escape:
        // Escape during a press is left alone; otherwise it returns to the selection tool and
        // clears the selection.
        if (m_down)
            return false;
        SetTool(dtSelect);
        State->Unselect();
        State->Redraw();
        State->SelectionChanged();
        return true;
    case Qt::Key_Delete:
        // Shift+Delete is not handled here, so it is left for a binding elsewhere.
        if (count == 0 || (mods & Qt::ShiftModifier))
            return false;
        State->DeleteObjects();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (count != 1)
            return false;
        if (mods & Qt::ControlModifier)
            State->ShowMemoEditor(nullptr);
        else
            State->ShowEditor();
        return true;
    case Qt::Key_G:
        if (mods != Qt::ControlModifier)
            return false;
        State->SetGridShow(!State->ShowGrid);
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Page Up and Page Down scroll by 200 units; they count as handled even without a scroll
        // box.
        if (ScrollBox)
            ScrollBox->verticalScrollBar()->setValue(ScrollBox->verticalScrollBar()->value()
                                                     + (key == Qt::Key_PageUp ? -200 : 200));
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        cycleObjects(key == Qt::Key_Backtab || (mods & Qt::ShiftModifier));
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int dx = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0;
        const int dy = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : 0;
        // Ctrl moves the selection by one unit and Shift passes true as MoveObjects' last
        // argument. A plain or Alt arrow goes to the neighbouring object only when one object is
        // selected. Arrow keys are always consumed, even when they do nothing.
        if (mods & Qt::ControlModifier) {
            if (count > 0)
                State->MoveObjects(dx, dy, false);
        } else if (mods & Qt::ShiftModifier) {
            if (count > 0)
                State->MoveObjects(dx, dy, true);
        } else if (count == 1) {
            nearestObject(key, mods & Qt::AltModifier);
        }
        return true;
    }
    default:
        return false;
    }
}

void TqpDesignerPage::nearestObject(int key, bool alt)
{
    TqpView *s = State->Selection().value(0);
    TqpPage *page = State->Page();
    if (!s || !page)
        return;
    // The cost of each candidate is its offset across the direction of travel plus its distance
    // along it, and the lowest cost under 10000 wins. Example for Right: selection from x 100 to
    // 150 and y 0 to 20, candidate at x = 170, same rows: offset 0 and distance 170 - 150 = 20, so
    // cost 20.
    const int L = s->Left, T = s->Top, R = s->Left + s->Width, B = s->Top + s->Height;
    const bool horizontal = key == Qt::Key_Left || key == Qt::Key_Right;
    TqpView *winner = nullptr;
    int best = 10000;
    for (TqpView *v : std::as_const(page->Items)) {
        if (v->Selected || isBand(v))
            continue;
        const int x = v->Left, y = v->Top, w = v->Width, h = v->Height;
        // Offset across the direction of travel, then the distance along it.
        const int a0 = horizontal ? T : L, a1 = horizontal ? B : R, p = horizontal ? y : x, q = horizontal ? h : w;
        int d;
        if (p + q < a0)
            d = a0 - (p + q);
        else if (p > a1)
            d = p - a1;
        else if (p > a0 || p + q < a1)
            d = p - a0;
        else
            d = 0;
        const int n0 = horizontal ? L : T, n1 = horizontal ? R : B, m = horizontal ? x : y, k = horizontal ? w : h;
        int cost;
        if (key == Qt::Key_Right || key == Qt::Key_Down) {
            // A candidate that does not start beyond the selection's leading edge gets offset
            // 10000 and so cannot win against the starting best of 10000.
            if (m <= n0)
                d = 10000;
            cost = d + m - (m < n1 ? n0 : n1);
        } else {
            if (m + k >= n1)
                d = 10000;
            cost = d + (n0 < m + k ? n1 : n0) - m - k;
        }
        if (cost < best) {
            best = cost;
            winner = v;
        }
    }
    if (!winner)
        return;
    // Without Alt the nearest object becomes the selection. With Alt the selected object moves up
    // against it, but only when the neighbour lies wholly past it in that direction; the undo
    // action is recorded only if it actually moves.
    if (!alt) {
        const QRect before = State->SelectionArea();
        State->Unselect();
        winner->Selected = 1;
        State->RefObject = winner;
        repaintArea(before | State->SelectionArea());
    } else if (State->MayMove(s)) {
        const QRect before = State->ObjectArea(s);
        int left = s->Left, top = s->Top;
        if (key == Qt::Key_Right && winner->Left >= R)
            left = winner->Left - s->Width;
        else if (key == Qt::Key_Down && B < winner->Top)
            top = winner->Top - s->Height;
        else if (key == Qt::Key_Left && L >= winner->Left + winner->Width)
            left = winner->Left + winner->Width;
        else if (key == Qt::Key_Up && T >= winner->Top + winner->Height)
            top = winner->Top + winner->Height;
        if (left != s->Left || top != s->Top) {
            State->AddUndoAction(acEdit, {s});
            s->Left = left;
            s->Top = top;
            invalidate(before | State->ObjectArea(s));
        }
    }
    State->SelectionChanged();
    State->ShowPosition();
}

void TqpDesignerPage::cycleObjects(bool backwards)
{
    TqpPage *page = State->Page();
    if (!page || page->Items.isEmpty())
        return;
    const QList<TqpView *> sel = State->Selection();
    const qsizetype n = page->Items.size();
    // Forward starts after the last selected item, backward before the first. With nothing
    // selected, forward gives index 0 (from -1) and backward the last item (from 0 + n - 1). Bands
    // are included.
    qsizetype at = sel.isEmpty() ? (backwards ? 0 : -1) : page->Items.indexOf(backwards ? sel.first() : sel.last());
    // Wraps around: with 5 items, forward from index 4 gives 0.
    at = (at + (backwards ? n - 1 : 1)) % n;
    const QRect before = State->SelectionArea();
    State->Unselect();
    TqpView *v = page->Items.at(at);
    v->Selected = 1;
    State->RefObject = v;
    repaintArea(before | State->SelectionArea());
    State->SelectionChanged();
    State->ShowPosition();
}

// ---------------------------------------------------------------- status

void TqpDesignerPage::StatusFields(QString &position, QString &size, QString &scale) const
{
    // Pixels are shown as whole numbers joined by ";" with no space; other units are shown with
    // two decimals and "; ".
    const auto pair = [this](double a, double b) {
        if (State->Units == ruPixels)
            return QString::number(qint64(a)) + QLatin1Char(';') + QString::number(qint64(b));
        // Written as the inspector writes sizes, with the decimal comma.
        return qpFloatToStrF(PointsToUnits(a, State->Units), ffFixed, 15, 2) + QStringLiteral("; ")
               + qpFloatToStrF(PointsToUnits(b, State->Units), ffFixed, 15, 2);
    };
    position.clear();
    size.clear();
    scale.clear();
    const QList<TqpView *> sel = State->Selection();
    // During a rubber band, an insertion outline or a line drag, the normalized CurRect is shown
    // instead of the selection.
    if (m_rubber || (m_outlineShown && insertionTool()) || m_lineDrawing) {
        const TRect r = NormalizeRect(CurRect);
        position = pair(r.Left, r.Top);
        size = pair(r.Width(), r.Height());
    } else if (sel.size() == 1) {
        const TqpView *v = sel.first();
        position = pair(v->Left, v->Top);
        size = pair(v->Width, v->Height);
        if (auto *pic = dynamic_cast<const TqpPictureView *>(v)) {
            const QSize g = pic->Picture.Size();
            // The picture's scale is an integer percentage of its image size: 150 units wide over
            // a 100-pixel image gives "% 150,…". An empty image shows no scale.
            if (g.width() > 0 && g.height() > 0)
                scale = QStringLiteral("% ") + QString::number(v->Width * 100 / g.width()) + QLatin1Char(',')
                        + QString::number(v->Height * 100 / g.height());
        }
    } else if (sel.size() > 1) {
        // Several objects show their smallest left and top, and the group's scale against its
        // start rectangle, read from CurRect while the button is held.
        int left = sel.first()->Left, top = sel.first()->Top;
        for (const TqpView *v : sel) {
            left = std::min(left, v->Left);
            top = std::min(top, v->Top);
        }
        position = pair(left, top);
        const QRect s = State->StartGroupRect, g = State->GroupRect;
        const int sw = s.right() - s.left(), sh = s.bottom() - s.top();
        const double kx = sw ? double(m_down ? CurRect.Right - CurRect.Left : g.right() - g.left()) / sw : 1.0;
        const double ky = sh ? double(m_down ? CurRect.Bottom - CurRect.Top : g.bottom() - g.top()) / sh : 1.0;
        scale = QStringLiteral("% ") + QString::number(qpRound(kx * 100)) + QLatin1Char(',')
                + QString::number(qpRound(ky * 100));
    } else if (Tool == dtSelect && underMouse()) {
        // Only while the pointer is over the page: outside it there is no position to tell.
        position = pair(CurRect.Left, CurRect.Top);
    }
}

// ---------------------------------------------------------------- drawing

void TqpDesignerPage::repaintArea(const QRect &area)
{
    // Repaints from the existing layer without redrawing objects; suited to handles and overlays,
    // but an object change painted this way would still show its old drawing.
    if (!area.isEmpty())
        update(area.intersected(rect()));
}

// Also marks the area stale, so paintEvent redraws the objects there into the layer. Areas outside
// the canvas are dropped.
void TqpDesignerPage::invalidate(const QRect &area)
{
    const QRect a = area.intersected(rect());
    if (a.isEmpty())
        return;
    m_stale += a;
    update(a);
}

void TqpDesignerPage::resizeEvent(QResizeEvent *)
{
    // The layer is dropped; the next paint creates it at the new size and marks the whole canvas
    // stale.
    m_layer = QImage();
    m_stale = QRegion();
}

void TqpDesignerPage::setOverlay(Overlay kind)
{
    // The union of the old and new overlay areas is repainted, erasing the old overlay and drawing
    // the new one.
    const QRect before = overlayArea();
    m_overlay = kind;
    repaintArea(before | overlayArea());
}

QRect TqpDesignerPage::overlayArea() const
{
    switch (m_overlay) {
    case ovFocusRect: {
        const TRect r = NormalizeRect(CurRect);
        // The rectangle is padded by 1 before and 2 after on each axis, covering the outline's pen
        // pixels.
        return QRect(r.Left - 1, r.Top - 1, r.Width() + 3, r.Height() + 3);
    }
    case ovLine: {
        // The line overlay is padded by its rounded-up width plus 2 on every side: a line width of
        // 1.5 gives 4.
        const int w = int(std::ceil(State->Defaults.LineWidth)) + 2;
        const TRect r = NormalizeRect(CurRect);
        return QRect(r.Left - w, r.Top - w, r.Width() + 2 * w, r.Height() + 2 * w);
    }
    case ovSplitter:
        return QRect(m_splitter.Pos - 1, m_splitter.Top - 1, 3, m_splitter.Bottom - m_splitter.Top + 3);
    default:
        return {};
    }
}

void TqpDesignerPage::autoScroll(QPoint p)
{
    if (!ScrollBox)
        return;
    // Coordinates go into the container's system, where ensureVisible scrolls just enough to show
    // the point.
    const QPoint c = mapTo(ScrollBox->widget(), p);
    ScrollBox->ensureVisible(c.x(), c.y(), 0, 0);
}

void TqpDesignerPage::drawBackground(QPainter &painter, const QRect &area)
{
    TqpPage *page = State->Page();
    // A dialog page is filled with its own colour and a report page with white.
    const QColor paper = page && page->PageType == ptDialog ? colorFromRef(page->Color) : QColor(Qt::white);
    if (!State->ShowGrid) {
        painter.fillRect(area, paper);
        return;
    }
    // An opaque tile of paper and dots, so that filling is a plain copy.
    // It is a whole number of grid cells wide; grid 18 has dots every 18
    // units, the other sizes the 8 by 8 pattern of one or four dots.
    const int g = State->GridSize;
    const int cell = g == 18 ? 18 : 8, side = cell * (g == 18 ? 8 : 16);
    // The tile is cached under the paper colour shifted 8 bits left and combined with the grid
    // size, and rebuilt only when one of them changes.
    const quint64 key = (quint64(paper.rgb()) << 8) | quint64(g);
    if (m_gridKey != key || m_gridTile.isNull()) {
        m_gridKey = key;
        QImage tile(side, side, QImage::Format_RGB32);
        tile.fill(paper);
        for (int y = 0; y < side; y += cell)
            for (int x = 0; x < side; x += cell) {
                tile.setPixel(x, y, 0xFF000000);
                if (g == 4) {
                    tile.setPixel(x + 4, y, 0xFF000000);
                    tile.setPixel(x, y + 4, 0xFF000000);
                    tile.setPixel(x + 4, y + 4, 0xFF000000);
                }
            }
        m_gridTile = QPixmap::fromImage(tile);
    }
    // The offset ties the pattern to the canvas origin, not to the area, so partial repaints line
    // up. Example: with side 128 an area at x = 300 starts at tile column 44, since 300 = 2 × 128
    // + 44.
    painter.drawTiledPixmap(area, m_gridTile, QPoint(area.left() % side, area.top() % side));
}

void TqpDesignerPage::drawSelection(QPainter &p, TqpView *v, int count)
{
    // Handles are 5 by 5 squares centred on their points. paintEvent draws them in difference
    // mode, so white inverts what lies under them.
    const int x = v->Left, y = v->Top, w = v->Width, h = v->Height;
    const auto dot = [&p](int cx, int cy, const QColor &c) { p.fillRect(QRect(cx - 2, cy - 2, 5, 5), c); };
    dot(x, y, Qt::white);
    // A zero-width or zero-height object, such as a straight line, gets only its two end handles.
    if (w && h) {
        dot(x + w, y, Qt::white);
        dot(x, y + h, Qt::white);
    }
    // The corner object's bottom-right handle is teal: it is the grip handleCursor offers for
    // scaling the group.
    dot(x + w, y + h, v == State->CornerObject ? kTeal : QColor(Qt::white));
    // The middle handles appear only when a single object is selected, matching the resize cursors
    // handleCursor offers.
    if (count == 1 && w && h) {
        dot(x + w / 2, y, Qt::white);
        dot(x + w / 2, y + h, Qt::white);
        dot(x, y + h / 2, Qt::white);
        dot(x + w, y + h / 2, Qt::white);
    }
}

void TqpDesignerPage::drawOverlay(QPainter &p)
{
    // What the pointer drags is inverted over the page, as an exclusive-or
    // pen would show it, but painted fresh each time instead of toggled.
    p.setCompositionMode(QPainter::CompositionMode_Difference);
    p.setBrush(Qt::NoBrush);
    if (m_shapes) {
        p.setPen(QPen(kSilver, 1));
        for (TqpView *v : State->Selection())
            p.drawRect(QRect(v->Left, v->Top, v->Width, v->Height));
    }
    switch (m_overlay) {
    case ovFocusRect: {
        const TRect r = NormalizeRect(CurRect);
        p.setPen(QPen(kSilver, 1));
        // A rectangle one unit thin or less is drawn as a line, since the rectangle shrunk by 1
        // would be empty.
        if (r.Width() <= 1 || r.Height() <= 1)
            p.drawLine(r.Left, r.Top, std::max(r.Left, r.Right - 1), std::max(r.Top, r.Bottom - 1));
        else
            p.drawRect(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));
        break;
    }
    case ovLine: {
        p.setPen(QPen(Qt::white, std::max(1, qpRound(State->Defaults.LineWidth)), Qt::SolidLine, Qt::FlatCap));
        const TRect r = CurRect;
        // Only the longer axis of the drag is drawn from the start point: vertical when the height
        // is at least the width, horizontal otherwise.
        if (std::abs(r.Bottom - r.Top) >= std::abs(r.Right - r.Left))
            p.drawLine(r.Left, r.Top, r.Left, r.Bottom);
        else
            p.drawLine(r.Left, r.Top, r.Right, r.Top);
        break;
    }
    case ovSplitter:
        p.setPen(QPen(kSilver, 1));
        p.drawLine(m_splitter.Pos, m_splitter.Top, m_splitter.Pos, m_splitter.Bottom);
        break;
    default:
        break;
    }
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TqpDesignerPage::renderLayer(const QRegion &region)
{
    TqpPage *page = State->Page();
    TCanvas canvas(&m_layer);
    QPainter &painter = canvas.Painter();
    // The background is filled over the bounding rectangle, but the clip limits it to the stale
    // region.
    const QRect area = region.boundingRect();
    painter.setClipRegion(region);
    drawBackground(painter, area);
    if (!page)
        return;
    const TqpDocMode mode = DocMode;
    // Objects are drawn in designing mode with the page set in qpDesignerPage; the previous mode
    // comes back after the loop.
    DocMode = dmDesigning;
    qpDesignerPage = page;
    // Earlier objects first, so that a later one lies on top.
    for (TqpView *v : std::as_const(page->Items)) {
        // Dragging in frame mode shows the selection by its outlines only.
        if ((m_shapes && v->Selected) || !region.intersects(State->ObjectArea(v)))
            continue;
        // Whatever clip an object sets for itself, the next one is again
        // bounded by the area being renewed: outside it the layer already
        // shows the page, and drawing there again would thicken its text.
        painter.save();
        v->Draw(&canvas);
        painter.restore();
        if (!v->Script.isEmpty())
            drawMark(painter, v->Left + 1, v->Top + 1, QColor(0x20, 0x60, 0xC0), QLatin1Char('S'));
        if (auto *memo = dynamic_cast<TqpMemoView *>(v); memo && !memo->HighlightCondition.isEmpty())
            drawMark(painter, v->Left + 1, v->Top + 10, QColor(0xD0, 0x90, 0x00), QLatin1Char('H'));
    }
    DocMode = mode;
    painter.setBrush(Qt::NoBrush);
    if (page->PageType == ptReport) {
        // The margins are outlined in grey when the page uses them.
        if (page->UseMargins) {
            painter.setPen(QColor(0x80, 0x80, 0x80));
            painter.drawRect(QRect(QPoint(page->LeftMargin(), page->TopMargin()),
                                   QPoint(page->RightMargin(), page->BottomMargin())));
        }
        if (page->ColCount >= 2) {
            // Example: margins at 20 and 580, 3 columns and a gap of 10 give (560 - 20) / 3 = 180,
            // with columns starting at 20, 210 and 400.
            const int colWidth =
                (page->RightMargin() - page->LeftMargin() - (page->ColCount - 1) * page->ColGap) / page->ColCount;
            painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
            int x = page->LeftMargin();
            for (int i = 0; i < page->ColCount; ++i, x += colWidth + page->ColGap)
                painter.drawRect(QRect(QPoint(x, -1), QPoint(x + colWidth + 1, page->SheetHeight() + 1)));
        }
    }
}

void TqpDesignerPage::paintEvent(QPaintEvent *event)
{
    // The page and its objects are kept drawn in a layer that is brought up
    // to date where objects changed; marks and what the pointer drags are
    // painted over it each time, so they never cost a redraw of objects.
    if (State->DrawingSuspended) {
        // While drawing is suspended the exposed area is filled white and kept stale, so it is
        // drawn once drawing resumes.
        QPainter(this).fillRect(event->rect(), Qt::white);
        m_stale += event->region();
        return;
    }
    if (m_layer.size() != size()) {
        m_layer = QImage(size(), QImage::Format_RGB32);
        m_stale = QRegion(rect());
    }
    // Only the stale parts that are now exposed are rendered and then cleared from the stale
    // region; the rest waits until it is exposed.
    const QRegion stale = m_stale.intersected(event->region());
    if (!stale.isEmpty()) {
        renderLayer(stale);
        m_stale -= stale;
    }
    QPainter painter(this);
    const QRect area = event->rect();
    for (const QRect &r : event->region())
        painter.drawImage(r.topLeft(), m_layer, r);
    // Handles are left out while a button is held, matching the repaint in MDown.
    if (!m_down) {
        painter.setCompositionMode(QPainter::CompositionMode_Difference);
        const QList<TqpView *> sel = State->Selection();
        for (TqpView *v : sel)
            if (State->ObjectArea(v).intersects(area))
                drawSelection(painter, v, int(sel.size()));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    drawOverlay(painter);
}

// ---------------------------------------------------------------- events

void TqpDesignerPage::mousePressEvent(QMouseEvent *event)
{
    MDown(event->position().toPoint(), event->button(), event->modifiers());
}

void TqpDesignerPage::mouseMoveEvent(QMouseEvent *event)
{
    MMove(event->position().toPoint(), event->buttons(), event->modifiers());
}

void TqpDesignerPage::mouseReleaseEvent(QMouseEvent *event)
{
    MUp(event->position().toPoint(), event->button(), event->modifiers());
}

void TqpDesignerPage::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The platform reports the second press of a double click as this
    // event instead of a press, so there is no press left to ignore.
    if (event->button() == Qt::LeftButton) {
        m_ctrlAtPress = event->modifiers() & Qt::ControlModifier;
        DClick();
    }
}

void TqpDesignerPage::leaveEvent(QEvent *)
{
    CMMouseLeave();
    // The status is refreshed once the pointer is gone, since StatusFields shows the pointer's
    // position only while the pointer is over the canvas.
    emit statusChanged();
}

// Tab cycles through the objects instead of moving the keyboard focus.
bool TqpDesignerPage::focusNextPrevChild(bool) { return false; }

void TqpDesignerPage::keyPressEvent(QKeyEvent *event)
{
    // Keys HandleKey declines go to the base handler, which passes them on to the parent.
    if (!HandleKey(event->key(), event->modifiers()))
        QWidget::keyPressEvent(event);
}

void TqpDesignerPage::wheelEvent(QWheelEvent *event)
{
    if (!ScrollBox)
        return;
    QScrollBar *bar = ScrollBox->verticalScrollBar();
    // One wheel notch (delta 120) scrolls 8 units; the integer division makes a smaller delta from
    // a fine-grained wheel scroll nothing. Turning the wheel up lowers the value and so scrolls
    // up.
    bar->setValue(bar->value() - event->angleDelta().y() / 120 * 8);
}

void TqpDesignerPage::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag is accepted only when it carries the field format and DoDragOver accepts the page.
    if (event->mimeData()->hasFormat(QLatin1String(qpFieldMimeType)) && DoDragOver(event->position().toPoint()))
        event->acceptProposedAction();
}

void TqpDesignerPage::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(QLatin1String(qpFieldMimeType)) && DoDragOver(event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Erases the drop outline and ends the field drag when the drag leaves the canvas.
void TqpDesignerPage::dragLeaveEvent(QDragLeaveEvent *) { CMMouseLeave(); m_fieldDrag = false; }

void TqpDesignerPage::dropEvent(QDropEvent *event)
{
    // The field reference arrives as UTF-8 bytes under the field format.
    const QString reference = QString::fromUtf8(event->mimeData()->data(QLatin1String(qpFieldMimeType)));
    DoDragDrop(event->position().toPoint(), reference);
    event->acceptProposedAction();
}
