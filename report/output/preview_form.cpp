/*
 * Shows a report's prepared pages in a window with a toolbar, a scrolling page box, status fields
 * for the page and the link under the pointer, and a zoom and page-editing menu; its commands
 * cover search, print, page setup, save, export and page editing. Connect takes the report's
 * prepared pages and leaves the report a new empty store; print, save, export and edit lend the
 * pages back through PagesLent and take them again afterwards. FormResize computes every page's
 * PreviewRect and the scroll ranges, which painting, hit tests, scrolling and the search mark
 * read, shifted by the scroll offsets.
 */
#include "report/output/preview_form.h"

#include "application.h"
#include "modal_seam.h"
#include "report/core/conversions.h"
#include "report/core/exceptions.h"
#include "report/core/rounding.h"
#include "report/core/settings_store.h"
#include "report/core/string_table.h"
#include "report/engine/prepared_pages.h"
#include "report/model/model_globals.h"
#include "report/model/report.h"
#include "report/output/preview.h"
#include "report/output/print_form.h"
#include "window_position.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

// Shared by every preview window: the zoom and zoom mode last used, which RedrawAll applies, zoom
// changes store and InitButtons overrides from InitialZoom.
double SavedZoom = 1;
TqpScaleMode SavedZoomMode = mdNone;
// The export types that the save dialog lists after the prepared-report type, in this order, so
// dialog entry k is element k-1.
QList<TqpPreviewExport> qpPreviewExports;

namespace {

// Help context numbers of the window's controls.
enum HelpTopic { htZoom = 200, htOpen, htSave, htPrint, htFind, htClose, htStatus, htPageBox };
// The menu's percent zooms, which are also the data tags of their items; the fit-mode items carry
// their TqpScaleMode value instead.
constexpr int kZoomTags[] = {200, 150, 100, 75, 50, 25, 10};
// The page field's design width; reports of many pages widen it.
constexpr int kPageFieldWidth = 100;
// The arrow keys and the bars' single step move 10 pixels; the page keys and the bars' page step
// move 200.
constexpr int kSmallStep = 10, kLargeStep = 200;
const char *const kHelpContext = "HelpContext";
// The progress window's page label ("İşlem gören sayfa :  3 from 10") and results.
enum : int { kMsgProgressFrom = 55199, kMsgProgressPage = 55205 };
// The modal results that the search hands to the progress window's Close.
enum : int { kModalOk = 1, kModalCancel = 2 };

// Pixel values of the layout; pages with absurd paper from a damaged file
// stay drawable instead of overflowing.
int nearestPx(double v) { return qpRound(std::clamp(v, -1e9, 1e9)); }

// The file name with its extension replaced (or added).
QString changeFileExt(const QString &name, const QString &ext)
{
    const QFileInfo info(name);
    // Keeps the directory part as typed and replaces everything after the last dot: "a/b.tar.gz"
    // with ".qpp" gives "a/b.tar.qpp", and a name without a dot has the extension added. The
    // extension is expected to include its dot.
    return name.left(name.size() - info.fileName().size()) + info.completeBaseName() + ext;
}

// A dialog filter entry; descriptions usually carry their pattern already.
QString nameFilter(const QString &description, const QString &mask)
{
    // For example, "PDF file" with "*.pdf" becomes "PDF file (*.pdf)", while "PDF file (*.pdf)"
    // stays as it is.
    return description.contains(QLatin1Char('(') + mask + QLatin1Char(')'))
               ? description
               : description + QLatin1String(" (") + mask + QLatin1Char(')');
}

// True when a link text names a page: "@" followed by a page number.
bool pageLink(const QString &link, int &page)
{
    const qsizetype at = link.indexOf(QLatin1Char('@'));
    int32_t n = 0;
    // Only the text after the first "@" is converted, so "x@12" names page 12.
    if (at < 0 || !qpTryStrToInt(QStringView(link).mid(at + 1), n))
        return false;
    page = n;
    return true;
}

// The pointer shapes an object can ask for, by the engine's cursor number
// (0 and the negative numbers of the standard cursors).
Qt::CursorShape cursorShape(int cursor)
{
    static const Qt::CursorShape shapes[] = {
        Qt::ArrowCursor,   Qt::BlankCursor,      Qt::ArrowCursor,     Qt::CrossCursor,     Qt::IBeamCursor,
        Qt::SizeAllCursor, Qt::SizeBDiagCursor,  Qt::SizeVerCursor,   Qt::SizeFDiagCursor, Qt::SizeHorCursor,
        Qt::UpArrowCursor, Qt::WaitCursor,       Qt::DragMoveCursor,  Qt::ForbiddenCursor, Qt::SplitHCursor,
        Qt::SplitVCursor,  Qt::DragCopyCursor,   Qt::WaitCursor,      Qt::ForbiddenCursor, Qt::BusyCursor,
        Qt::WhatsThisCursor, Qt::PointingHandCursor, Qt::SizeAllCursor};
    // Cursor numbers are 0 or negative, and their negation indexes the table; any number outside
    // the table, including a positive one, gets the arrow.
    const int i = -cursor;
    return i >= 0 && i < int(std::size(shapes)) ? shapes[i] : Qt::ArrowCursor;
}

QString errorText(const std::exception &e)
{
    // An EqpError gives its own message; any other exception gives its what() text in the local
    // 8-bit encoding.
    if (const auto *qp = dynamic_cast<const EqpError *>(&e))
        return qp->message();
    return QString::fromLocal8Bit(e.what());
}

// Windows paper sources by the platform's source number.
int paperBinOf(QPrinter::PaperSource source)
{
    // The automatic choice is the printer's default source.
    static const int bins[] = {1, 2, 3, 4, 5, 6, -1, 8, 9, 10, 11, 14, 15};
    const int i = int(source);
    // Sources outside the table give -1.
    return i >= 0 && i < int(std::size(bins)) ? bins[i] : -1;
}

QToolButton *toolButton(QWidget *parent, const char *name, const QIcon &icon, int hint, int topic)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(icon);
    b->setIconSize(QSize(16, 16));
    b->setFixedSize(24, 24);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolTip(qpLoadStr(hint));
    // The help mode shows this topic when the button is clicked; the tooltip text comes from the
    // string table.
    b->setProperty(kHelpContext, topic);
    return b;
}

QFrame *separator(QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setFrameShape(QFrame::VLine);
    f->setFrameShadow(QFrame::Sunken);
    f->setFixedWidth(8);
    return f;
}

QLabel *statusField(QWidget *parent, const char *name, int width)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setFixedWidth(width);
    // Every status field answers the help mode with the same topic.
    l->setProperty(kHelpContext, int(htStatus));
    return l;
}

QScrollBar *scrollBar(Qt::Orientation orientation, QWidget *parent, const char *name)
{
    auto *s = new QScrollBar(orientation, parent);
    s->setObjectName(QLatin1String(name));
    // A starting range only; FormResize sets the real one from the laid-out pages.
    s->setRange(0, 32000);
    s->setSingleStep(kSmallStep);
    s->setPageStep(kLargeStep);
    s->setFocusPolicy(Qt::NoFocus);
    return s;
}

// Hands the pages back to the report for an operation on the report's own
// pages and takes them again afterwards, also when the operation fails.
class PagesLent {
public:
    // The constructor gives the pages back to the report. The destructor runs Connect, which takes
    // whatever the report holds by then (possibly pages rebuilt or edited by the operation),
    // clears the failed-page set and the search mark, and leaves the report an empty store.
    // Because this happens in the destructor, the form gets pages back even when the operation
    // throws.
    explicit PagesLent(TqpPreviewForm &form) : m_form(form), m_report(form.Report()) { m_form.ConnectBack(); }
    ~PagesLent() { m_form.Connect(m_report); }

private:
    TqpPreviewForm &m_form;
    TqpReport *m_report;
};

} // namespace

// The page box: paints and takes the mouse for the window.
class TqpPBox : public QWidget {
public:
    TqpPBox(TqpPreviewForm *form, QWidget *parent) : QWidget(parent), m_form(form)
    {
        setObjectName(QStringLiteral("PBox"));
        // Painting fills the background itself, around the pages only.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        setProperty(kHelpContext, int(htPageBox));
    }

protected:
    // Painting is not wrapped in Guarded; paintPages catches drawing errors page by page.
    void paintEvent(QPaintEvent *e) override { m_form->paintPages(e); }
    void resizeEvent(QResizeEvent *) override { Guarded([this] { m_form->FormResize(); }); }
    void mousePressEvent(QMouseEvent *e) override { Guarded([&] { m_form->pagePress(e); }); }
    void mouseMoveEvent(QMouseEvent *e) override { Guarded([&] { m_form->pageMove(e); }); }
    // Releasing any button ends panning.
    void mouseReleaseEvent(QMouseEvent *) override { m_form->m_panning = false; }
    void mouseDoubleClickEvent(QMouseEvent *e) override { Guarded([&] { m_form->pageDoubleClick(e); }); }
    void wheelEvent(QWheelEvent *e) override
    {
        // One step per wheel event whatever its size: turning up scrolls back, turning down
        // scrolls forward, and a purely horizontal wheel does not scroll.
        m_form->WheelScroll(e->angleDelta().y() > 0 ? -1 : e->angleDelta().y() < 0 ? 1 : 0);
    }

private:
    TqpPreviewForm *m_form;
};

TqpPreviewForm::TqpPreviewForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("qpPreviewForm"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    resize(459, 293);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(33);
    auto *bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(0);
    ZoomBtn = toolButton(Panel1, "ZoomBtn", QIcon(), qpMsgPreviewZoom, htZoom);
    ZoomBtn->setFixedWidth(53);
    ZoomBtn->setText(QStringLiteral("100%"));
    // Toolbar icons are loaded from the application's resources.
    const auto icon = [](const char *name) { return QIcon(QLatin1String(":/quillpress/icons/") + QLatin1String(name)); };
    LoadBtn = toolButton(Panel1, "LoadBtn", icon("document-open.png"), qpMsgPreviewOpen, htOpen);
    SaveBtn = toolButton(Panel1, "SaveBtn", icon("document-save.png"), qpMsgPreviewSave, htSave);
    PrintBtn = toolButton(Panel1, "PrintBtn", icon("document-print.png"), qpMsgPreviewPrint, htPrint);
    PageSetupBtn = toolButton(Panel1, "PageSetupBtn", icon("document-page-setup.png"), qpMsgPreviewPageSetup, htPrint);
    FindBtn = toolButton(Panel1, "FindBtn", icon("edit-find.png"), qpMsgPreviewFind, htFind);
    HelpBtn = toolButton(Panel1, "HelpBtn", icon("help-browser.png"), qpMsgPreviewHelp, 0);
    // Checkable, so it stays pressed while the help mode waits for a click.
    HelpBtn->setCheckable(true);
    ExitBtn = toolButton(Panel1, "ExitBtn", icon("application-exit.png"), qpMsgPreviewClose, htClose);
    Separator1 = separator(Panel1);
    Separator2 = separator(Panel1);
    Separator3 = separator(Panel1);
    for (QWidget *w : {static_cast<QWidget *>(ZoomBtn), static_cast<QWidget *>(Separator1),
                       static_cast<QWidget *>(LoadBtn), static_cast<QWidget *>(SaveBtn),
                       static_cast<QWidget *>(PrintBtn), static_cast<QWidget *>(PageSetupBtn),
                       static_cast<QWidget *>(Separator2), static_cast<QWidget *>(FindBtn),
                       static_cast<QWidget *>(HelpBtn), static_cast<QWidget *>(Separator3),
                       static_cast<QWidget *>(ExitBtn)})
        bar->addWidget(w);
    bar->addStretch();

    ScrollBox = new QFrame(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setFocusPolicy(Qt::StrongFocus);
    auto *area = new QGridLayout(ScrollBox);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(0);
    PBox = new TqpPBox(this, ScrollBox);
    RPanel = new QWidget(ScrollBox);
    RPanel->setObjectName(QStringLiteral("RPanel"));
    RPanel->setFixedWidth(16);
    auto *right = new QVBoxLayout(RPanel);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    VScrollBar = scrollBar(Qt::Vertical, RPanel, "VScrollBar");
    PgUp = new QToolButton(RPanel);
    PgDown = new QToolButton(RPanel);
    PgUp->setObjectName(QStringLiteral("PgUp"));
    PgDown->setObjectName(QStringLiteral("PgDown"));
    PgUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    PgDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    for (QToolButton *b : {PgUp, PgDown}) {
        b->setFixedSize(16, 16);
        b->setIconSize(QSize(10, 10));
        b->setFocusPolicy(Qt::NoFocus);
    }
    right->addWidget(VScrollBar, 1);
    right->addWidget(PgUp);
    right->addWidget(PgDown);
    BPanel = new QWidget(ScrollBox);
    BPanel->setObjectName(QStringLiteral("BPanel"));
    BPanel->setFixedHeight(18);
    auto *bottom = new QHBoxLayout(BPanel);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    Label1 = statusField(BPanel, "Label1", kPageFieldWidth);
    Label2 = statusField(BPanel, "Label2", 200);
    HScrollBar = scrollBar(Qt::Horizontal, BPanel, "HScrollBar");
    m_corner = new QWidget(BPanel);
    m_corner->setFixedWidth(16);
    bottom->addWidget(Label1);
    bottom->addWidget(Label2);
    bottom->addWidget(HScrollBar, 1);
    bottom->addWidget(m_corner);
    area->addWidget(PBox, 0, 0);
    area->addWidget(RPanel, 0, 1);
    area->addWidget(BPanel, 1, 0, 1, 2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(ScrollBox, 1);

    ProcMenu = new QMenu(this);
    ProcMenu->setObjectName(QStringLiteral("ProcMenu"));
    ZoomGroup = new QActionGroup(this);
    // At most one zoom item is checked, and none when the zoom is a percent that is not on the
    // menu, such as 137%.
    ZoomGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const auto zoomItem = [this](const QString &text, int tag) {
        QAction *a = ProcMenu->addAction(text);
        a->setCheckable(true);
        a->setData(tag);
        ZoomGroup->addAction(a);
        // Every item hands its tag to N3Click, which tells percents from fit modes.
        connect(a, &QAction::triggered, this, [this, tag] { Guarded([&] { N3Click(tag); }); });
    };
    for (int tag : kZoomTags)
        zoomItem(QString::number(tag) + QLatin1Char('%'), tag);
    zoomItem(qpLoadStr(qpMsgPreviewPageWidth), mdPageWidth);
    zoomItem(qpLoadStr(qpMsgPreviewOnePage), mdOnePage);
    zoomItem(qpLoadStr(qpMsgPreviewTwoPages), mdTwoPages);
    // 100% stays checked until RedrawAll applies the saved zoom.
    markZoomItem(100);
    // The page editing items; they show only where a designer can edit pages.
    EditSeparator = ProcMenu->addSeparator();
    EditPageItem = ProcMenu->addAction(qpLoadStr(qpMsgPreviewEditPage));
    NewPageItem = ProcMenu->addAction(qpLoadStr(qpMsgPreviewNewPage));
    DelPageItem = ProcMenu->addAction(qpLoadStr(qpMsgPreviewDelPage));

    const auto click = [this](QAbstractButton *b, void (TqpPreviewForm::*handler)()) {
        // Every button and menu handler is called through Guarded, as are the scroll handlers
        // below.
        connect(b, &QAbstractButton::clicked, this, [this, handler] { Guarded([&] { (this->*handler)(); }); });
    };
    click(ZoomBtn, &TqpPreviewForm::ZoomBtnClick);
    click(LoadBtn, &TqpPreviewForm::LoadBtnClick);
    click(SaveBtn, &TqpPreviewForm::SaveBtnClick);
    click(PrintBtn, &TqpPreviewForm::PrintBtnClick);
    click(PageSetupBtn, &TqpPreviewForm::PageSetupBtnClick);
    click(ExitBtn, &TqpPreviewForm::ExitBtnClick);
    click(HelpBtn, &TqpPreviewForm::HelpBtnClick);
    click(FindBtn, &TqpPreviewForm::FindBtnClick);
    const auto item = [this](QAction *a, void (TqpPreviewForm::*handler)()) {
        connect(a, &QAction::triggered, this, [this, handler] { Guarded([&] { (this->*handler)(); }); });
    };
    item(EditPageItem, &TqpPreviewForm::EditBtnClick);
    item(NewPageItem, &TqpPreviewForm::NewPageBtnClick);
    item(DelPageItem, &TqpPreviewForm::DelPageBtnClick);
    click(PgUp, &TqpPreviewForm::PgUpClick);
    click(PgDown, &TqpPreviewForm::PgDownClick);
    // Moving a bar, by hand or in code, shifts the page box through hScrolled and vScrolled;
    // FormResize blocks these signals while it changes the ranges.
    connect(HScrollBar, &QScrollBar::valueChanged, this, [this](int v) { Guarded([&] { hScrolled(v); }); });
    connect(VScrollBar, &QScrollBar::valueChanged, this, [this](int v) { Guarded([&] { vScrolled(v); }); });

    // The window reads the keys before any of its controls (not before its
    // pop-up menu, which has keys of its own).
    installEventFilter(this);
    // Only the children that exist at this point are filtered.
    for (QWidget *w : findChildren<QWidget *>())
        if (!w->isWindow())
            w->installEventFilter(this);
}

TqpPreviewForm::~TqpPreviewForm()
{
    // The help mode set an override cursor; a window destroyed while still in help mode restores
    // it here, so the application's cursor does not stay changed.
    if (m_helpMode)
        QApplication::restoreOverrideCursor();
}

TqpReport *TqpPreviewForm::Report() const { return m_report; }

// 0 while no pages are connected, so every command treats such a form as empty.
int TqpPreviewForm::PageCount() const { return m_pages ? m_pages->GetCount() : 0; }

// ---------------------------------------------------------------- connection

void TqpPreviewForm::Connect(TqpReport *report)
{
    // Earlier pages, the failed-page set and the search mark are dropped first.
    FreePages();
    m_report = report;
    if (!report)
        return;
    // GetEMFPages makes sure the report has a store, and the form takes that store. The report
    // gets a new empty one, so building or loading into it does not disturb the pages on screen.
    report->GetEMFPages();
    m_pages = std::move(report->EMFPages);
    report->EMFPages = std::make_shared<TqpEMFPages>(report);
}

void TqpPreviewForm::FreePages()
{
    m_pages.reset();
    m_badPages.clear();
    m_markPage = -1;
}

void TqpPreviewForm::ConnectBack()
{
    // Only a connected report gets the pages back; either way the form holds none afterwards.
    if (m_report)
        m_report->EMFPages = std::move(m_pages);
    m_pages.reset();
}

void TqpPreviewForm::Show_Modal(TqpReport *report)
{
    Connect(report);
    InitButtons();
    // Reset: page 1, scrolled to the top, with the shared zoom.
    RedrawAll(true);
    HScrollBar->setValue(0);
    VScrollBar->setValue(0);
    const auto settings = qpOpenSettings();
    // The placement is read from a settings key of this class; hideEvent writes it back.
    RestoreWindowPlacement(*settings, placementKey(), this);
    FillScreenWhenMaximized(this);
    // With ModalPreview the call returns only once the window has closed; otherwise it returns at
    // once.
    if (report->ModalPreview)
        UiSeam::ShowModal(this);
    else
        show();
}

QString TqpPreviewForm::placementKey() const
{
    return qpRegRootKey() + QLatin1String("/Form/") + QLatin1String(metaObject()->className());
}

void TqpPreviewForm::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // A hide caused by the system, such as minimizing, and a form inside a host do not save the
    // placement.
    if (event->spontaneous() || Host)
        return;
    const auto settings = qpOpenSettings();
    SaveWindowPlacement(*settings, placementKey(), this);
}

// Printing needs Prn and a VirtualPrinterIndex above 0; without them Print and Page Setup are
// disabled.
bool TqpPreviewForm::hasPrinters() const { return Prn && Prn->VirtualPrinterIndex > 0; }

void TqpPreviewForm::InitButtons()
{
    if (!m_report)
        return;
    const quint8 b = m_report->PreviewButtons;
    ZoomBtn->setVisible(b & pbZoom);
    Separator1->setVisible(b & pbZoom);
    LoadBtn->setVisible(b & pbLoad);
    SaveBtn->setVisible(b & pbSave);
    PrintBtn->setVisible(b & pbPrint);
    PageSetupBtn->setVisible(b & pbPageSetup);
    FindBtn->setVisible(b & pbFind);
    // Inside a host, Help and Exit stay hidden whatever the flags say.
    HelpBtn->setVisible((b & pbHelp) && !Host);
    ExitBtn->setVisible((b & pbExit) && !Host);
    // isVisibleTo(this) reads the buttons' settings rather than their state on screen, so it works
    // before the window is shown.
    Separator3->setVisible(FindBtn->isVisibleTo(this) || HelpBtn->isVisibleTo(this));
    PrintBtn->setEnabled(hasPrinters());
    PageSetupBtn->setEnabled(PrintBtn->isEnabled());
    showEditItems();
    // InitialZoom overrides the shared mode only for the three fit modes; pzDefault keeps the zoom
    // the last preview used.
    switch (m_report->InitialZoom) {
    case pzPageWidth: SavedZoomMode = mdPageWidth; break;
    case pzOnePage: SavedZoomMode = mdOnePage; break;
    case pzTwoPages: SavedZoomMode = mdTwoPages; break;
    case pzDefault: break;
    }
    SetGrayedButtons(m_report->GrayedButtons);
}

void TqpPreviewForm::showEditItems()
{
    const bool modify = canEditPages();
    for (QAction *a : {EditSeparator, EditPageItem, NewPageItem, DelPageItem})
        a->setVisible(modify);
}

bool TqpPreviewForm::canEditPages() const
{
    // Pages are edited where a designer is installed and the report allows it.
    return m_report && m_report->ModifyPrepared && qpPageEditHook;
}

void TqpPreviewForm::SetGrayedButtons(bool grayed)
{
    m_grayed = grayed;
    for (QToolButton *b : Panel1->findChildren<QToolButton *>())
        showGrayed(b, grayed);
}

void TqpPreviewForm::showGrayed(QToolButton *button, bool grayed)
{
    // The first call stores the button's own icon as NormalIcon, so later calls gray or restore
    // from that icon and never from an already grayed one.
    QIcon icon = button->property("NormalIcon").value<QIcon>();
    if (icon.isNull()) {
        icon = button->icon();
        button->setProperty("NormalIcon", icon);
    }
    // A grayed button shows the disabled rendering at 16 pixels; a button without an icon, such as
    // the zoom button, stays as it is.
    button->setIcon(grayed && !icon.isNull() ? QIcon(icon.pixmap(16, QIcon::Disabled)) : icon);
}

// ---------------------------------------------------------------- layout

void TqpPreviewForm::RedrawAll(bool reset)
{
    // Applies the zoom shared by all windows, so a window opened after another starts with the
    // last zoom used.
    m_scale = SavedZoom;
    m_mode = SavedZoomMode;
    // A percent zoom checks the item of its rounded percent; for example, a scale of 1.5 checks
    // 150%.
    markZoomItem(m_mode == mdNone ? nearestPx(m_scale * 100) : int(m_mode));
    if (reset) {
        m_curPage = 1;
        m_ofsX = m_ofsY = m_prevX = m_prevY = 0;
        HScrollBar->setValue(0);
        VScrollBar->setValue(0);
    }
    ShowPageNum();
    FormResize();
    // Every page is marked off screen and drawn with an empty rectangle, as paintPages does for
    // the pages it does not show.
    releasePages();
    // Deleting needs at least two pages, matching the check in DelPageBtnClick.
    DelPageItem->setEnabled(PageCount() > 1);
    PBox->update();
}

void TqpPreviewForm::releasePages()
{
    for (int i = 0; i < PageCount(); ++i) {
        m_pages->GetPages(i).OnScreen = false;
        m_pages->Draw(i, &TempBitmap->Canvas, TRect());
    }
}

void TqpPreviewForm::markZoomItem(int tag)
{
    for (QAction *a : ZoomGroup->actions())
        a->setChecked(a->data().toInt() == tag);
}

void TqpPreviewForm::FormResize()
{
    const int count = PageCount();
    if (!count) {
        m_ready = true; // an empty box is painted plain
        PBox->update();
        return;
    }
    m_ready = false;
    const int W = PBox->width(), H = PBox->height();
    // The fit modes measure the current page, clamped into range, so with mixed paper sizes the
    // fit follows the page being read.
    const TqpPrnInfo &cur = m_pages->GetPages(std::clamp(m_curPage, 1, count) - 1).PrnInfo;
    double scale = m_scale;
    switch (m_mode) {
    // For example, a box 820 pixels wide and a sheet 800 units wide: page width gives (820-20)/800
    // = 1.0, and two pages give (820-30)/1600, about 0.49.
    case mdPageWidth: scale = (W - 20) / double(cur.SheetWidth); break;
    case mdOnePage: scale = (H - 20) / double(cur.SheetHeight); break;
    case mdTwoPages: scale = (W - 30) / (2.0 * cur.SheetWidth); break;
    case mdNone: break;
    }
    // A box smaller than the margins or a page without paper keeps the zoom it had.
    if (std::isfinite(scale) && scale > 0)
        m_scale = scale;
    const int percent = nearestPx(m_scale * 100);
    markZoomItem(m_mode == mdNone ? percent : int(m_mode));
    ZoomBtn->setText(QString::number(percent) + QLatin1Char('%'));

    const auto sheetW = [this](int i) { return nearestPx(m_pages->GetPages(i).PrnInfo.SheetWidth * m_scale); };
    const auto sheetH = [this](int i) { return nearestPx(m_pages->GetPages(i).PrnInfo.SheetHeight * m_scale); };
    // Counts how many pages fit side by side, with a 10-pixel margin before the first page and 10
    // pixels after each page; the longest run sets the column count. For example, sheets 400
    // pixels wide fit two to a row in a box 830 wide (10+400+10+400+10) and one to a row in a
    // narrower box.
    qint64 x = 10;
    int run = 0, columns = 0;
    for (int i = 0; i < count; ++i) {
        const qint64 f = sheetW(i) + x + 10;
        if (W < f) {
            columns = std::max(columns, run);
            run = 0;
            x = 10;
        } else {
            x = f;
            ++run;
            if (i == count - 1)
                columns = std::max(columns, run);
        }
    }
    // A page wider than the box still gets one column.
    if (columns == 0)
        columns = 1;
    // The fit modes fix the column count whatever the widths say.
    if (m_mode == mdOnePage)
        columns = 1;
    else if (m_mode == mdTwoPages)
        columns = 2;

    qint64 y = 10, maxRight = 0, maxBottom = 0;
    for (int first = 0; first < count; first += columns) {
        x = 10;
        int highest = 0;
        for (int i = first; i < std::min(count, first + columns); ++i) {
            const int w = sheetW(i), h = sheetH(i);
            // With one column, a page narrower than the box is centred: in a box 820 wide, a page
            // 600 wide starts at 110.
            const qint64 left = columns == 1 && w < W ? (W - w) / 2 : x;
            TRect &r = m_pages->GetPages(i).PreviewRect;
            r = TRect{nearestPx(left), nearestPx(y), nearestPx(left + w), nearestPx(y + h)};
            x += w + 10;
            highest = std::max(highest, h);
            maxRight = std::max<qint64>(maxRight, r.Right);
            maxBottom = std::max<qint64>(maxBottom, r.Bottom);
        }
        // Rows are stacked 10 pixels apart, each as tall as its tallest page.
        y += highest + 10;
    }

    m_corner->setVisible(RPanel->isVisibleTo(ScrollBox));
    // The range lets the farthest page edge scroll to 10 pixels inside the view, and content that
    // fits gives 0 with the bar disabled. For example, pages reaching 1500 in a box 600 high give
    // a range of 910.
    const auto range = [](qint64 extent, int view) { return extent - view < 0 ? 0 : nearestPx(extent - view + 10); };
    for (auto [bar, max] : {std::pair{HScrollBar, range(maxRight, W)}, std::pair{VScrollBar, range(maxBottom, H)}}) {
        // Signals are blocked so that a value clamped into the new range does not scroll the box;
        // the offsets are taken from the values below instead.
        const QSignalBlocker block(bar);
        bar->setRange(0, max);
        bar->setEnabled(max != 0);
    }
    // The bars may have moved into their new range; the offsets follow them.
    m_prevX = HScrollBar->value();
    m_ofsX = -m_prevX;
    m_prevY = VScrollBar->value();
    m_ofsY = -m_prevY;

    // Only a visible window takes the focus.
    if (isVisible())
        ScrollBox->setFocus();
    // Ends by scrolling to the current page, which also runs vScrolled.
    SetToCurPage();
    m_ready = true;
    PBox->update();
}

void TqpPreviewForm::SetToCurPage()
{
    if (m_curPage < 1 || m_curPage > PageCount())
        return;
    // Puts the page's top 10 pixels below the view's top, within the bar's range.
    VScrollBar->setValue(m_pages->GetPages(m_curPage - 1).PreviewRect.Top - 10);
}

void TqpPreviewForm::ShowPageNum()
{
    // A host hears of every call, including a redisplay of the same page.
    if (Host && Host->OnPageChanged)
        Host->OnPageChanged(Host, m_curPage);
    const int count = PageCount();
    const QString prefix = qpLoadStr(qpMsgPreviewPage) + QLatin1Char(' ');
    Label1->setText(count ? prefix + QString::number(m_curPage) + QLatin1Char('/') + QString::number(count) : QString());
    // Wide enough for the last page of this report: "Sayfa 1200/1200".
    const QFontMetrics metrics = Label1->fontMetrics();
    const QString widest = prefix + QString::number(count) + QLatin1Char('/') + QString::number(count);
    // A framed label keeps half an "x" free on each side of its text.
    const int needed =
        metrics.horizontalAdvance(widest) + metrics.horizontalAdvance(QLatin1Char('x')) + 2 * Label1->frameWidth() + 4;
    // Never narrower than the design width.
    Label1->setFixedWidth(std::max(kPageFieldWidth, needed));
}

void TqpPreviewForm::SetCurrentPage(int page)
{
    if (page < 1 || page > PageCount())
        return;
    m_curPage = page;
    ShowPageNum();
    SetToCurPage();
}

void TqpPreviewForm::SetScale(double scale, TqpScaleMode mode)
{
    m_mode = mode;
    // Only mdNone takes the given scale; a fit mode computes its own in FormResize.
    if (mode == mdNone)
        m_scale = scale;
    FormResize();
    // Stored after FormResize, so the shared zoom is the one actually shown.
    SavedZoom = m_scale;
    SavedZoomMode = m_mode;
    PBox->update();
}

// ---------------------------------------------------------------- painting

void TqpPreviewForm::paintPages(QPaintEvent *event)
{
    // Nothing is painted while FormResize, LoadFromFile or FindText has m_ready cleared.
    if (!m_ready)
        return;
    TCanvas canvas(PBox);
    QPainter &p = canvas.Painter();
    const int count = PageCount();
    if (!count) {
        p.fillRect(PBox->rect(), PBox->palette().button());
        return;
    }
    QList<QRect> rects(count);
    QRegion background(PBox->rect());
    for (int i = 0; i < count; ++i) {
        TqpPageInfo &info = m_pages->GetPages(i);
        const TRect &pr = info.PreviewRect;
        rects[i] = QRect(QPoint(pr.Left + m_ofsX, pr.Top + m_ofsY), QPoint(pr.Right + m_ofsX, pr.Bottom + m_ofsY));
        const QRect r(rects[i].topLeft(), QSize(pr.Width(), pr.Height()));
        // A page counts as on screen when its top is at most 2000 pixels down, it does not lie
        // wholly above the box, and it meets the repaint region.
        info.OnScreen = r.top() <= 2000 && r.top() + pr.Height() >= 0 && event->region().intersects(r);
        if (info.OnScreen)
            background -= r.adjusted(1, 1, -1, -1);
    }
    p.setClipRegion(background);
    p.fillRect(PBox->rect(), QColor(128, 128, 128));
    // The clip goes back to the whole repaint region for the frames and pages.
    p.setClipRegion(event->region());

    canvas.Pen = TPen();
    canvas.Brush = TBrush();
    for (int i = 0; i < count; ++i) {
        if (!m_pages->GetPages(i).OnScreen)
            continue;
        const int l = rects[i].left(), t = rects[i].top();
        const int r = l + m_pages->GetPages(i).PreviewRect.Width(), b = t + m_pages->GetPages(i).PreviewRect.Height();
        // Each page gets a frame plus a second line along its bottom and right edges.
        canvas.Rectangle(l, t, r, b);
        canvas.MoveTo(l + 1, b);
        canvas.LineTo(r, b);
        canvas.LineTo(r, t + 1);
    }
    for (int i = 0; i < count; ++i) {
        TqpPageInfo &info = m_pages->GetPages(i);
        TRect dest;
        if (info.OnScreen) {
            const int l = rects[i].left(), t = rects[i].top();
            // With UseMargins the page fills its whole sheet rectangle. Otherwise it starts at the
            // printer's sheet offset plus the margins and spans the printable size less the
            // margins, all scaled.
            if (info.UseMargins) {
                dest = TRect{l, t, l + info.PreviewRect.Width(), t + info.PreviewRect.Height()};
            } else {
                const TqpPrnInfo &prn = info.PrnInfo;
                const TRect &m = info.Margins;
                dest.Left = l + nearestPx((double(prn.SheetOffsetX) + m.Left) * m_scale);
                dest.Top = t + nearestPx((double(prn.SheetOffsetY) + m.Top) * m_scale);
                dest.Right = dest.Left + nearestPx((double(prn.PrintWidth) - m.Left - m.Right) * m_scale);
                dest.Bottom = dest.Top + nearestPx((double(prn.PrintHeight) - m.Top - m.Bottom) * m_scale);
            }
        }
        // A page that once failed is not drawn again, not even with the empty rectangle.
        if (m_badPages.contains(i))
            continue;
        try {
            m_pages->Draw(i, &canvas, dest);
        } catch (const std::exception &e) {
            // A failing page does not keep the other pages from painting.
            badPage(i, e);
        }
    }
    // The found text, inverted.
    const QRect mark = MarkRect();
    if (!mark.isEmpty()) {
        // Inverts the pixels under the found text's rectangle.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.fillRect(mark, Qt::white);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
}

void TqpPreviewForm::badPage(int index, const std::exception &error)
{
    m_badPages.insert(index);
    // The error box is queued, so it appears after painting ends rather than inside the paint
    // event; the page is already in the failed set, so the next paint does not raise it again.
    QMetaObject::invokeMethod(
        this, [text = errorText(error)] { UiSeam::ShowError(text); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------- scrolling

void TqpPreviewForm::hScrolled(int position)
{
    // The box's pixels are moved by the difference rather than repainted whole; for example, going
    // from 100 to 130 moves the content 30 pixels to the left.
    const int dx = m_prevX - position;
    m_prevX = position;
    m_ofsX = -position;
    if (m_ready)
        PBox->scroll(dx, 0);
}

void TqpPreviewForm::vScrolled(int position)
{
    const int dy = m_prevY - position;
    m_prevY = position;
    m_ofsY = -position;
    if (m_ready)
        PBox->scroll(0, dy);
    // The current page is the one crossing the view's top edge.
    const int line = position + 11;
    for (int i = 0; i < PageCount(); ++i) {
        const TRect &r = m_pages->GetPages(i).PreviewRect;
        // The first page whose rectangle spans that line becomes current; in the gap between two
        // pages the current page stays.
        if (r.Top < line && r.Bottom > line) {
            m_curPage = i + 1;
            break;
        }
    }
    ShowPageNum();
}

void TqpPreviewForm::WheelScroll(int notches)
{
    // Each notch moves notches × 10 × WheelFactor pixels.
    VScrollBar->setValue(VScrollBar->value() + notches * VScrollBar->singleStep() * WheelFactor);
}

void TqpPreviewForm::PgUpClick()
{
    // Never below page 1.
    m_curPage = std::max(m_curPage - 1, 1);
    ShowPageNum();
    SetToCurPage();
}

void TqpPreviewForm::PgDownClick()
{
    // Never past the last page, and page 1 when there are no pages.
    m_curPage = std::max(std::min(m_curPage + 1, PageCount()), 1);
    ShowPageNum();
    SetToCurPage();
}

// ---------------------------------------------------------------- keys

bool TqpPreviewForm::eventFilter(QObject *watched, QEvent *event)
{
    // Keys are handled for the window and every filtered child; a key that handleKey reports as
    // handled never reaches the control.
    if (event->type() == QEvent::KeyPress) {
        bool handled = false;
        Guarded([&] { handled = handleKey(static_cast<QKeyEvent *>(event)); });
        return handled;
    }
    // With grayed buttons, hovering over a toolbar button shows its normal icon, and leaving grays
    // it again.
    if (m_grayed && (event->type() == QEvent::Enter || event->type() == QEvent::Leave))
        if (auto *b = qobject_cast<QToolButton *>(watched); b && b->parentWidget() == Panel1)
            showGrayed(b, event->type() == QEvent::Leave);
    // The help mode grabs the mouse, so the press arrives at the window itself; it is eaten and
    // answered with the help topic.
    if (m_helpMode && watched == this && event->type() == QEvent::MouseButtonPress) {
        Guarded([&] { helpPress(static_cast<QMouseEvent *>(event)); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TqpPreviewForm::handleKey(QKeyEvent *event)
{
    // Returning true eats the key. Every Ctrl combination without a command is eaten as well,
    // since default returns ctrl.
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const auto step = [](QScrollBar *bar, int by) { bar->setValue(bar->value() + by); };
    switch (event->key()) {
    case Qt::Key_Up: step(VScrollBar, -kSmallStep); return true;
    case Qt::Key_Down: step(VScrollBar, kSmallStep); return true;
    case Qt::Key_Left: step(HScrollBar, -kSmallStep); return true;
    case Qt::Key_Right: step(HScrollBar, kSmallStep); return true;
    case Qt::Key_PageUp:
        if (ctrl)
            PgUpClick();
        else
            step(VScrollBar, -kLargeStep);
        return true;
    case Qt::Key_PageDown:
        if (ctrl)
            PgDownClick();
        else
            step(VScrollBar, kLargeStep);
        return true;
    case Qt::Key_Space: ZoomBtnClick(); return true;
    case Qt::Key_Escape: ExitBtnClick(); return true;
    case Qt::Key_Home:
        // Plain Home and End go on to the focused control.
        if (!ctrl)
            return false;
        VScrollBar->setValue(0);
        return true;
    case Qt::Key_End:
        if (!ctrl)
            return false;
        // Ctrl+End goes to the last page, or to page 1 when there are no pages.
        m_curPage = std::max(PageCount(), 1);
        SetToCurPage();
        return true;
    // A hidden button's command stays out of reach of its key too.
    case Qt::Key_O:
        if (ctrl && LoadBtn->isVisibleTo(this))
            LoadBtnClick();
        // Ctrl+O is eaten even when the button is hidden and nothing happens.
        return ctrl;
    case Qt::Key_S:
        if (ctrl && SaveBtn->isVisibleTo(this))
            SaveBtnClick();
        return ctrl;
    case Qt::Key_P:
        if (ctrl && PrintBtn->isEnabled() && PrintBtn->isVisibleTo(this))
            PrintBtnClick();
        return ctrl;
    case Qt::Key_F:
        if (ctrl && FindBtn->isVisibleTo(this))
            FindBtnClick();
        return ctrl;
    case Qt::Key_E:
        // By the settings the item shows by: the zoom button's menu hides it for a while.
        if (ctrl && canEditPages())
            EditBtnClick();
        return ctrl;
    case Qt::Key_F3:
        // Ctrl+F3 is eaten. Plain F3 repeats the last search, and it goes on to the control when
        // nothing has been searched yet.
        if (ctrl)
            return true;
        if (m_search.Text.isEmpty())
            return false;
        FindNext();
        return true;
    default: return ctrl;
    }
}

// ---------------------------------------------------------------- mouse

int TqpPreviewForm::pageAt(const QPoint &boxPoint, QPoint &unitPoint) const
{
    // The box point is turned into sheet units by undoing the scroll and dividing by the scale: at
    // scale 0.5, a point 40 pixels right of a page's left edge lies 80 units in. A rectangle's
    // right and bottom edges fall outside it.
    const int x = boxPoint.x() - m_ofsX, y = boxPoint.y() - m_ofsY;
    for (int i = 0; i < PageCount(); ++i) {
        const TRect &r = m_pages->GetPages(i).PreviewRect;
        if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) {
            unitPoint = QPoint(nearestPx((x - r.Left) / m_scale), nearestPx((y - r.Top) / m_scale));
            return i;
        }
    }
    return -1;
}

void TqpPreviewForm::pagePress(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        showEditItems();
        // A host's own menu replaces the form's menu when the host provides one.
        QMenu *menu = Host && Host->PopupMenu ? Host->PopupMenu : ProcMenu;
        menu->popup(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // A click outside every page keeps the current page as the clicked one.
    m_clickedPage = m_curPage;
    QPoint unit;
    const int i = pageAt(pos, unit);
    if (i >= 0) {
        m_clickedPage = i + 1;
        QString link;
        int cursor = crDefault;
        // When an object on the page answers the click, its link is followed and no panning
        // starts; failed pages are not asked. pageMove makes the same call with false for
        // hovering.
        if (!m_badPages.contains(i) && m_pages->DoClick(i, unit, link, cursor, true)) {
            followLink(link);
            return;
        }
    }
    // Any other left press starts dragging the view and makes the clicked page current.
    m_panning = true;
    m_panFrom = pos;
    m_curPage = m_clickedPage;
    ShowPageNum();
}

void TqpPreviewForm::followLink(const QString &link)
{
    const qsizetype at = link.indexOf(QLatin1Char('@'));
    if (at < 0)
        return;
    // Anything but a page number after the at sign is the conversion error;
    // a mail address reaches the desktop only with its "mailto:".
    const int n = std::max(qpStrToInt(link.mid(at + 1)), 1);
    // Page numbers past the last page are ignored; a number of 0 or less goes to page 1.
    if (n <= PageCount()) {
        m_curPage = n;
        ShowPageNum();
        SetToCurPage();
    }
}

void TqpPreviewForm::pageMove(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_panning) {
        // The bars move opposite to the mouse, so the pages follow the pointer; the bars stop at
        // their ends.
        HScrollBar->setValue(HScrollBar->value() - (pos.x() - m_panFrom.x()));
        VScrollBar->setValue(VScrollBar->value() - (pos.y() - m_panFrom.y()));
        m_panFrom = pos;
        return;
    }
    if (!m_report)
        return;
    QPoint unit;
    const int i = pageAt(pos, unit);
    QString link;
    int cursor = crDefault;
    const bool answered = i >= 0 && !m_badPages.contains(i) && m_pages->DoClick(i, unit, link, cursor, false);
    // The pointer shape comes from the object under it, and is the arrow elsewhere.
    PBox->setCursor(answered ? cursorShape(cursor) : Qt::ArrowCursor);
    int n = 0;
    // A page link shows as the page caption with its number, any other link as its text, and off
    // objects the field is empty.
    Label2->setText(pageLink(link, n) ? qpLoadStr(qpMsgPreviewPage) + QLatin1Char(' ') + QString::number(n) : link);
}

void TqpPreviewForm::pageDoubleClick(QMouseEvent *event)
{
    m_panning = false;
    QPoint unit;
    const int i = pageAt(event->position().toPoint(), unit);
    // A double click off every page keeps the page clicked last.
    if (i >= 0)
        m_clickedPage = i + 1;
    m_curPage = m_clickedPage;
    ShowPageNum();
    if (canEditPages())
        EditBtnClick();
}

// ---------------------------------------------------------------- commands

void TqpPreviewForm::ZoomBtnClick()
{
    // The edit items stay hidden while the menu serves as the zoom menu; pagePress shows them
    // again for the context menu.
    for (QAction *a : {EditSeparator, EditPageItem, NewPageItem, DelPageItem})
        a->setVisible(false);
    ProcMenu->popup(ZoomBtn->mapToGlobal(QPoint(0, ZoomBtn->height())));
}

void TqpPreviewForm::N3Click(int tag)
{
    // The horizontal offset and bar go back to 0, so a zoom change starts at the left edge.
    m_ofsX = 0;
    // Tags in the mode range are fit modes and all others are percents: 75 gives a scale of 0.75.
    if (tag >= mdPageWidth && tag <= mdTwoPages) {
        m_mode = TqpScaleMode(tag);
    } else {
        m_mode = mdNone;
        m_scale = tag / 100.0;
    }
    markZoomItem(tag);
    HScrollBar->setValue(0);
    FormResize();
    SavedZoom = m_scale;
    SavedZoomMode = m_mode;
    PBox->update();
}

void TqpPreviewForm::LoadBtnClick()
{
    if (!PageCount() || !m_report)
        return;
    const QString name = UiSeam::OpenFileName(this, QString(), qpLoadStr(qpMsgPreviewFileType) + QLatin1String(" (*.qpp)"));
    if (!name.isEmpty())
        LoadFromFile(name);
}

void TqpPreviewForm::LoadFromFile(const QString &fileName)
{
    if (!m_report)
        return;
    // The file is read into the report's own (empty) store first, so a file
    // that cannot be read leaves the pages shown as they were.
    m_report->LoadPreparedReport(fileName);
    m_ready = false;
    // Connect takes the pages just read and leaves the report a new empty store again.
    Connect(m_report);
    m_curPage = 1;
    // The layout comes first, so the page number and the scroll to page 1 use the new rectangles.
    FormResize();
    ShowPageNum();
    SetToCurPage();
    m_ready = true;
    PBox->update();
}

void TqpPreviewForm::SaveBtnClick()
{
    if (!PageCount() || !m_report)
        return;
    QStringList filters{qpLoadStr(qpMsgPreviewFileType) + QLatin1String(" (*.qpp)")};
    int preselected = 0;
    for (const TqpPreviewExport &e : std::as_const(qpPreviewExports)) {
        filters << nameFilter(e.Description, e.FileMask);
        // The first export marked Default is preselected; without one, the prepared-report type
        // is.
        if (e.Default && !preselected)
            preselected = int(filters.size()) - 1;
    }
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDirectory(UiSeam::FilesFolder());
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.at(preselected));
    if (UiSeam::ShowModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString name = dialog.selectedFiles().first();
    // The chosen filter's position picks the action: 0, or a filter text that is not found, saves
    // the prepared report, and k exports with export k-1.
    const int entry = int(filters.indexOf(dialog.selectedNameFilter()));
    if (entry <= 0) {
        SaveToFile(name);
        return;
    }
    const TqpPreviewExport filter = qpPreviewExports.at(entry - 1);
    {
        PagesLent lent(*this);
        // The file gets the extension from the export's mask without its star; for example, the
        // mask "*.pdf" turns "out.txt" into "out.pdf".
        filter.Export(m_report, changeFileExt(name, filter.FileMask.mid(1)));
    }
    // Reconnecting may have brought back different pages, so the layout is redone while the scroll
    // position is kept.
    RedrawAll(false);
}

void TqpPreviewForm::SaveToFile(const QString &fileName)
{
    if (!m_report)
        return;
    PagesLent lent(*this);
    // Always saved with the .qpp extension, whatever was typed.
    m_report->SavePreparedReport(changeFileExt(fileName, QStringLiteral(".qpp")));
}

void TqpPreviewForm::PrintBtnClick()
{
    if (!PageCount() || !m_report || !hasPrinters())
        return;
    // Kept to tell whether the dialog switched printers.
    const int oldIndex = Prn->PrinterIndex;
    TqpPrintForm dialog(this);
    dialog.SetCopies(m_report->DefaultCopies);
    dialog.CollateCB->setChecked(m_report->DefaultCollate);
    // With ShowPrintDialog off, the dialog's initial settings print without the dialog being
    // shown.
    if (m_report->ShowPrintDialog && UiSeam::ShowModal(&dialog) != QDialog::Accepted)
        return;
    // Pages laid out for another printer are built again for the new one.
    const auto *current = dynamic_cast<TqpReport *>(CurReport);
    // A rebuild needs all three: the current report asks for it, the printer changed, and the
    // pages came from a build rather than a file.
    if (current && current->RebuildPrinter && Prn->PrinterIndex != oldIndex && m_report->CanRebuild) {
        if (!m_report->ChangePrinter(oldIndex, Prn->PrinterIndex))
            return;
        rebuild();
    }
    // The first choice prints every page (an empty list), the second the current page, and
    // otherwise the typed list.
    const QString pageNumbers = dialog.RB1->isChecked()   ? QString()
                                : dialog.RB2->isChecked() ? QString::number(m_curPage)
                                                          : dialog.E2->text();
    const int copies = dialog.Copies();
    {
        PagesLent lent(*this);
        m_report->PrintPreparedReport(pageNumbers, copies, dialog.CollateCB->isChecked(),
                                      TqpPrintPages(dialog.CB2->currentIndex()));
    }
    // The pages taken back may differ, so the layout is redone while the scroll position is kept.
    RedrawAll(false);
}

void TqpPreviewForm::rebuild()
{
    // Pages read from a prepared-report file have no template to build from.
    if (!m_report->CanRebuild)
        return;
    // PrepareReport fills the report's own store, which Connect then takes; a build that fails
    // leaves no prepared pages, and the window then shows none.
    m_report->PrepareReport();
    FreePages();
    Connect(m_report);
}

void TqpPreviewForm::PageSetupBtnClick()
{
    if (!PageCount() || !m_report || !Prn)
        return;
    QPrinter printer(QPrinter::HighResolution);
    // A virtual printer goes to the dialog as PDF output, so the dialog has a device to work with.
    if (!Prn->IsVirtual())
        printer.setPrinterName(Prn->DeviceName);
    else
        printer.setOutputFormat(QPrinter::PdfFormat);
    // Custom paper is passed by its size in tenths of a millimetre (2100 × 2970 gives 210 × 297
    // mm), and known paper by its id.
    const QPageSize size = Prn->PaperSize == qpPaperCustom || QPageSize::id(Prn->PaperSize) == QPageSize::Custom
                               ? QPageSize(QSizeF(Prn->PaperWidth / 10.0, Prn->PaperHeight / 10.0),
                                           QPageSize::Millimeter, QString(), QPageSize::ExactMatch)
                               : QPageSize(QPageSize::id(Prn->PaperSize));
    // Margins travel in hundredths of a millimetre, as page setup dialogs keep them.
    const TRect &m = m_pages->GetPages(0).Margins;
    // For example, margins of 36 units give 36 × 500 / 18 = 1000 hundredths, which is 10 mm.
    const auto hundredths = [](int units) { return units * 500 / 18; };
    printer.setPageLayout(QPageLayout(size,
                                      Prn->Orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(hundredths(m.Left) / 100.0, hundredths(m.Top) / 100.0,
                                                hundredths(m.Right) / 100.0, hundredths(m.Bottom) / 100.0),
                                      QPageLayout::Millimeter, QMarginsF()));
    QPageSetupDialog dialog(&printer, ScrollBox);
    if (UiSeam::ShowModal(&dialog) != QDialog::Accepted)
        return;

    const QPageLayout layout = printer.pageLayout();
    const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
    const bool landscape = layout.orientation() == QPageLayout::Landscape;
    // A size without a Windows paper id becomes custom paper, kept by its measures.
    const int code = layout.pageSize().windowsId() > 0 ? layout.pageSize().windowsId() : qpPaperCustom;
    // Tenths of a millimetre; in landscape the page size's height becomes the width.
    const int width = qpRound((landscape ? mm.height() : mm.width()) * 10);
    const int height = qpRound((landscape ? mm.width() : mm.height()) * 10);
    Prn->SetPrinterInfo(code, width, height, paperBinOf(printer.paperSource()),
                        landscape ? poLandscape : poPortrait, true);
    Prn->Update();

    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    // The inverse of the conversion above: 10 mm is 1000 hundredths, and 1000 × 18 / 500 = 36
    // units.
    const auto units = [](double mm) { return qpRound(mm * 100) * 18 / 500; };
    for (int i = 0; i < m_report->Pages.GetCount(); ++i) {
        TqpPage *page = m_report->Pages.GetPages(i);
        // Only report pages take the new margins and paper; pages of other types stay as they are.
        if (page->PageType != ptReport)
            continue;
        page->Margins = TRect{units(margins.left()), units(margins.top()), units(margins.right()),
                              units(margins.bottom())};
        // The printer's own size, so a custom paper keeps its measures.
        page->ChangePaper(Prn->PaperSize, Prn->PaperWidth, Prn->PaperHeight, Prn->PaperBin, Prn->Orientation);
    }
    // The pages are built again on the new paper and then shown from page 1.
    rebuild();
    RedrawAll(true);
}

void TqpPreviewForm::ExitBtnClick()
{
    if (!m_report)
        return;
    // A modal window ends its loop with Accepted, while a modeless one just closes.
    if (m_report->ModalPreview)
        done(QDialog::Accepted);
    else
        close();
}

void TqpPreviewForm::HelpBtnClick()
{
    if (m_helpMode)
        return;
    // The help mode waits for one click anywhere in the window; the grab sends that click to the
    // window's own filter.
    m_helpMode = true;
    HelpBtn->setChecked(true);
    QApplication::setOverrideCursor(Qt::WhatsThisCursor);
    grabMouse();
}

void TqpPreviewForm::helpPress(QMouseEvent *event)
{
    m_helpMode = false;
    releaseMouse();
    QApplication::restoreOverrideCursor();
    HelpBtn->setChecked(false);
    QWidget *w = childAt(event->position().toPoint());
    // Walks up from the clicked control to the nearest widget with a help context; the help button
    // itself and places without a context show nothing.
    while (w && w != this && !w->property(kHelpContext).isValid())
        w = w->parentWidget();
    if (!w || w == this || w == HelpBtn)
        return;
    // The message shows only the topic number.
    UiSeam::ShowMessage(qpLoadStr(qpMsgPreviewNoHelp).arg(w->property(kHelpContext).toInt()));
}

// ---------------------------------------------------------------- search

void TqpPreviewForm::FindBtnClick()
{
    if (!m_report || !PageCount())
        return;
    TqpPreviewSearchForm dialog(this);
    // An empty search text starts nothing.
    if (UiSeam::ShowModal(&dialog) != QDialog::Accepted || dialog.Edit1->text().isEmpty())
        return;
    // The first choice searches from page 1, otherwise the search starts from the current page.
    m_search.SetText(dialog.Edit1->text(), dialog.CB1->isChecked());
    if (dialog.RB1->isChecked())
        m_search.StartFromFirst();
    else
        m_search.StartFromCurrent(m_curPage);
    FindText();
}

void TqpPreviewForm::FindNext()
{
    if (m_search.Text.isEmpty() || !PageCount())
        return;
    // A repeated search starts at the page now current, which after a hit is the found page.
    m_search.StartFromCurrent(m_curPage);
    FindText();
}

void TqpPreviewForm::FindText()
{
    if (!m_pages)
        return;
    // Created at the first search and kept for the window's lifetime.
    if (!m_searcher)
        m_searcher = std::make_unique<TqpPageSearcher>();
    m_ready = false;
    m_search.FoundFlag = false;
    // The old mark goes away before the search runs.
    m_markPage = -1;
    // A long search runs inside the progress window like a build, so it
    // can be watched and cancelled, and the windows are repainted meanwhile.
    TqpReport *report = m_report;
    const bool inWindow = report && qpProgressUi.ShowModal && qpProgressUi.Close;
    if (inWindow) {
        // Terminated is cleared before and after, so a cancelled search does not leave the report
        // looking terminated to a later build or print.
        report->Terminated = false;
        const QString prefix = qpLoadStr(kMsgProgressPage);
        qpProgressUi.ShowModal(report, qpLoadStr(qpMsgPreviewFind), prefix, QString(), [this, report] {
            searchPages(report);
            // The work closes the progress window itself, with cancel or OK.
            qpProgressUi.Close(report->Terminated ? kModalCancel : kModalOk);
        });
        report->Terminated = false;
    } else {
        // Without the progress window the search runs straight through and cannot be cancelled.
        searchPages(nullptr);
    }
    if (m_search.FoundFlag) {
        m_markPage = m_search.Page;
        scrollToMark();
        // Scrolling names the page at the view's top; the found page is the current one.
        m_curPage = m_search.Page + 1;
        ShowPageNum();
        PBox->update();
    }
    m_ready = true;
}

void TqpPreviewForm::searchPages(TqpReport *progressOf)
{
    const int count = PageCount();
    const QString prefix = qpLoadStr(kMsgProgressPage);
    const QString total = QLatin1Char(' ') + qpLoadStr(kMsgProgressFrom) + QLatin1Char(' ') + QString::number(count);
    // Searches from m_search.Page onward; the first hit stops the loop, with the rectangle in
    // m_search.Found.
    while (m_search.Page >= 0 && m_search.Page < count) {
        const int page = m_search.Page;
        if (progressOf) {
            // The cancel button stops the search before the next page.
            qpProgressUi.SetLabel(prefix, prefix + QStringLiteral("  ") + QString::number(page + 1) + total);
            if (progressOf->Terminated)
                return;
        }
        int next = -1;
        if (!m_badPages.contains(page)) {
            try {
                // A result of 0 or more is a hit and becomes the record at which the next search
                // on this page starts.
                next = m_searcher->FindInEMF(*m_pages, page, m_search, m_search.Found);
            } catch (const std::exception &e) {
                badPage(page, e);
            }
        }
        if (next >= 0) {
            m_search.FoundFlag = true;
            m_search.StartRecord = next;
            return;
        }
        // A page without a hit has its objects released and is marked off screen, so a long search
        // does not keep every page's objects; the next page starts at record 0.
        m_pages->GetPages(page).OnScreen = false;
        m_pages->ReleaseObjects(page);
        m_search.StartRecord = 0;
        ++m_search.Page;
    }
}

QRect TqpPreviewForm::MarkRect() const
{
    if (m_markPage < 0 || m_markPage >= PageCount())
        return QRect();
    const TRect &pr = m_pages->GetPages(m_markPage).PreviewRect;
    const QRect &f = m_search.Found;
    // The found rectangle, in sheet units, is scaled and shifted by its page's position and the
    // scroll offsets, and drawn one pixel taller.
    return QRect(pr.Left + m_ofsX + nearestPx(f.left() * m_scale), pr.Top + m_ofsY + nearestPx(f.top() * m_scale),
                 nearestPx(f.width() * m_scale), nearestPx(f.height() * m_scale) + 1);
}

void TqpPreviewForm::scrollToMark()
{
    // The page's top left corner 10 pixels into the view, unless the mark
    // would then lie beyond the view's edge: then the mark at that edge.
    const TRect &pr = m_pages->GetPages(m_markPage).PreviewRect;
    const QRect &f = m_search.Found;
    const int x = nearestPx(f.left() * m_scale) + 10, y = nearestPx(f.top() * m_scale) + 10;
    const int w = nearestPx(f.width() * m_scale), h = nearestPx(f.height() * m_scale);
    const int W = PBox->width(), H = PBox->height();
    // For example, a view 600 high and a mark 20 high whose scaled top is 780: 600 - 20 < 790, so
    // the bar goes to Top + 200 and the mark's bottom meets the view's bottom.
    VScrollBar->setValue(H - h < y ? pr.Top + y + h - H - 10 : pr.Top - 10);
    HScrollBar->setValue(W - w < x ? pr.Left + x + w - W - 10 : pr.Left - 10);
}

// ---------------------------------------------------------------- page editing

void TqpPreviewForm::EditBtnClick()
{
    // Needs the designer's page-edit hook and ModifyPrepared.
    if (!canEditPages() || PageCount() == 0)
        return;
    const int index = std::clamp(m_curPage, 1, PageCount()) - 1;
    {
        PagesLent lent(*this);
        // The designer edits the report's own pages, which are lent for the call and taken back
        // afterwards.
        m_report->EditPreparedReport(index);
    }
    RedrawAll(false);
}

void TqpPreviewForm::NewPageBtnClick()
{
    if (!m_report || !m_pages || !m_report->ModifyPrepared)
        return;
    // The new page goes in before the current page, with the index clamped; with no pages it goes
    // in at 0.
    const int index = std::clamp(m_curPage, 1, std::max(PageCount(), 1)) - 1;
    // The paper of the template's first page; pages read from a file have
    // no template, and take the paper of the page they are put before.
    std::unique_ptr<TqpPage> own;
    // The template's first page serves as the model. Without one, a temporary page is made from
    // the page the new one is inserted before, and it is freed afterwards.
    TqpPage *model = m_report->Pages.GetCount() ? m_report->Pages.GetPages(0) : nullptr;
    if (!model && PageCount()) {
        const TqpPageInfo &info = m_pages->GetPages(index);
        own = std::make_unique<TqpPage>(info.PaperSize, info.PaperWidth, info.PaperHeight, info.PaperBin,
                                        info.Orientation ? poLandscape : poPortrait);
        own->Margins = info.Margins;
        own->UseMargins = info.UseMargins;
        own->PrnInfo = info.PrnInfo;
        model = own.get();
    }
    if (!model)
        return;
    m_pages->Insert(index, model);
    QSet<int> bad;
    // Failed-page numbers at or after the insertion move up by one, so they still name the same
    // pages.
    for (int i : std::as_const(m_badPages))
        bad.insert(i >= index ? i + 1 : i);
    m_badPages = bad;
    // The search mark is dropped, since page numbers have moved.
    m_markPage = -1;
    RedrawAll(false);
}

void TqpPreviewForm::DelPageBtnClick()
{
    if (!m_report || !m_report->ModifyPrepared || PageCount() <= 1)
        return;
    if (UiSeam::MessageBox(this, QMessageBox::Question, qpLoadStr(qpMsgConfirm), qpLoadStr(qpMsgDeletePage),
                           QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    const int index = std::clamp(m_curPage, 1, PageCount()) - 1;
    m_pages->Delete(index);
    QSet<int> bad;
    for (int i : std::as_const(m_badPages))
        if (i != index)
            bad.insert(i > index ? i - 1 : i);
    m_badPages = bad;
    m_markPage = -1;
    // Redraws from page 1 at the top.
    RedrawAll(true);
}

// ---------------------------------------------------------------- report

void TqpReport::ShowReport()
{
    PrepareReport();
    // Shows whatever pages the build left; after a failed build there are none and nothing
    // appears.
    ShowPreparedReport();
}

void TqpReport::ShowPreparedReport()
{
    // Set even when there are no pages to show.
    CurReport = this;
    MasterReport = this;
    DocMode = dmPrinting;
    CurBand = nullptr;
    if (!EMFPages || EMFPages->GetCount() == 0)
        return;
    QString caption = qpLoadStr(qpMsgPreviewCaption);
    if (!DocumentTitle().isEmpty())
        caption += QLatin1String(" - ") + DocumentTitle();
    // An attached preview control takes the pages and the call returns at once; the caption is
    // used only by a window of the report's own.
    if (Preview) {
        Preview->Connect(this);
        return;
    }
    // A window of its own, freed when it closes; a modeless one goes with
    // the report too.
    const bool modal = ModalPreview;
    // A QPointer, so the delete below and the destroyed handler see a window that has already been
    // deleted as null.
    QPointer<TqpPreviewForm> form = new TqpPreviewForm;
    form->setWindowTitle(caption);
    if (!modal) {
        form->setAttribute(Qt::WA_DeleteOnClose);
        // The form is the connection's context, so the connection goes away with the form; if the
        // report goes first, it takes the window with it.
        QObject::connect(this, &QObject::destroyed, form, [form] { delete form; });
    }
    form->Show_Modal(this);
    // A modal window is deleted once Show_Modal returns, that is, after it has been closed.
    if (modal)
        delete form;
    // Lets pending events run before returning.
    QCoreApplication::processEvents();
}
