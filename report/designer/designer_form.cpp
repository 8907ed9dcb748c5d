/*
 * Builds and runs the report designer window: a dialog that embeds a main window holding a page
 * canvas in a scroll area, a tab bar of pages, a status bar, an inspector dock, an insert-fields
 * dock, toolbars and menus. The constructor makes the widgets, then actions, toolbars, menus and
 * editing controls in that order, since each step uses actions made by the one before. Editing
 * state lives in TqpDesignerState, whose signals drive tab titles, status text and the enabled
 * state of commands, while TqpDesignerCommands carries out clipboard, alignment and property
 * changes. On first show the window filters the whole application's keys, registers itself as the
 * global designer with its editors and restores saved settings; destruction saves them and
 * unregisters. File commands load and save through the report, and guarded shows any EqpError they
 * raise.
 */
#include "report/designer/designer_form.h"

#include "platform/modal_seam.h"
#include "platform/window_position.h"
#include "report/core/exceptions.h"
#include "report/core/settings_store.h"
#include "report/core/string_table.h"
#include "report/designer/color_selector.h"
#include "report/designer/designer_commands.h"
#include "report/designer/designer_component.h"
#include "report/designer/designer_options_form.h"
#include "report/designer/designer_page.h"
#include "report/designer/designer_state.h"
#include "report/designer/dict_form.h"
#include "report/designer/expression_form.h"
#include "report/designer/field_chooser.h"
#include "report/designer/file_types.h"
#include "report/designer/font_dialog.h"
#include "report/designer/highlight_form.h"
#include "report/designer/ins_fields_form.h"
#include "report/designer/insert_fields_form.h"
#include "report/designer/insp_form.h"
#include "report/designer/line_style_panel.h"
#include "report/designer/object_editors.h"
#include "report/designer/page_form.h"
#include "report/designer/page_options_form.h"
#include "report/designer/popup_items.h"
#include "report/designer/report_options_form.h"
#include "report/designer/status_box.h"
#include "report/designer/template_forms.h"
#include "report/model/model_globals.h"
#include "report/model/object_registry.h"
#include "report/model/page.h"
#include "report/model/report.h"
#include "report/model/subreport_view.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QActionGroup>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QLineEdit>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QScrollBar>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>
#include <utility>

namespace {

// Message ids read with qpLoadStr; the text of kUntitled also marks a document never saved, as
// FileBtn3Click and the destructor compare CurDocName with it.
constexpr int kCaption = 59800, kConfirm = 59801, kOr = 59802, kDeletePage = 59803, kNoHelp = 59927,
              kUntitled = 55209, kSaveChanges = 55306, kPage = 59501, kForm = 55213, kTemplate = 55214,
              kDictionary = 55215, kQP3Form = 55481;
constexpr int kUnitNames[] = {59804, 59805, 59806};

// Appended to qpRegRootKey() for each designer setting; the trailing slash lets a name follow
// directly, e.g. root + "/Form/TqpDesignerForm/GridSize".
const QString kSettingsKey = QStringLiteral("/Form/TqpDesignerForm/");

// A glyph of our own for a button without a picture: its letters on a small face.
QIcon letterIcon(const QString &letters)
{
    // A 20-pixel square, the same as the icon size createToolbars gives every bar; filled
    // transparent so the rounded face's corners show what lies behind.
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(90, 90, 90));
    p.setBrush(QColor(235, 238, 245));
    p.drawRoundedRect(QRectF(0.5, 0.5, 19, 19), 3, 3);
    QFont f = p.font();
    // Two or more letters get a smaller font, so for example "+P" is drawn at 9 pixels and a
    // single "A" at 12.
    f.setPixelSize(letters.size() > 1 ? 9 : 12);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(30, 50, 110));
    p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, letters);
    return QIcon(pm);
}

// A path into the Qt resource system, e.g. "document-open" becomes
// ":/quillpress/icons/document-open.png".
QIcon resourceIcon(const char *name) { return QIcon(QStringLiteral(":/quillpress/icons/%1.png").arg(QLatin1String(name))); }

// A QFileDialog name filter: the message text, a space, then the pattern. FileBtn2Click and
// N20Click later tell the chosen type by the filter's position in the list, not by this text.
QString fileFilter(int id, const char *pattern) { return qpLoadStr(id) + QLatin1Char(' ') + QLatin1String(pattern); }

} // namespace

// Only builds the window; registering as the global designer, installing editors and restoring
// settings wait for the first show in FormShow. The destructor does not delete Report.
TqpDesignerForm::TqpDesignerForm(TqpReport *report, bool fullMode, QWidget *parent)
    : TqpReportDesigner(fullMode, parent), Report(report)
{
    setObjectName(QStringLiteral("TqpDesignerForm"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    State = new TqpDesignerState(report, this);
    // Commands is deleted explicitly in the destructor.
    Commands = new TqpDesignerCommands(State);
    // The hosted main window supplies dock areas, toolbar areas, a menu bar and a status bar to
    // the dialog.
    Frame = new QMainWindow(this);
    // A main window is always made as a window; this one lives inside the dialog.
    Frame->setWindowFlags(Qt::Widget);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Frame);

    auto *centre = new QWidget;
    auto *centreLayout = new QVBoxLayout(centre);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    centreLayout->setSpacing(0);
    // Tabs sit below the canvas; dragging one calls MovePage, which also renumbers sub-report
    // links, and a right click offers page commands in full mode only.
    Tab1 = new QTabBar;
    Tab1->setObjectName(QStringLiteral("Tab1"));
    Tab1->setShape(QTabBar::RoundedSouth);
    Tab1->setExpanding(false);
    Tab1->setContextMenuPolicy(Qt::CustomContextMenu);
    Tab1->setMovable(true);
    ScrollBox = new QScrollArea;
    ScrollBox->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox->setBackgroundRole(QPalette::Dark);
    // The canvas is handed the scroll area here; for dialog pages showPageForm gives it to a
    // TqpPageForm and later puts it back under ScrollBox->widget().
    PageCanvas = new TqpDesignerPage(State, ScrollBox);
    centreLayout->addWidget(ScrollBox, 1);
    centreLayout->addWidget(Tab1);
    Frame->setCentralWidget(centre);

    StatusBar1 = new QStatusBar;
    StatusBar1->setSizeGripEnabled(true);
    // Panel 0 shows the units and panel 2 the selection's content text, with the status box
    // between them.
    for (QLabel *&panel : StatusPanels)
        panel = new QLabel;
    StatusPanels[0]->setFixedWidth(75);
    StatusBox = new TqpStatusBox(PageCanvas);
    StatusBox->setFixedHeight(18);
    StatusBox->setMinimumWidth(230);
    StatusBar1->addWidget(StatusPanels[0]);
    StatusBar1->addWidget(StatusBox);
    StatusBar1->addWidget(StatusPanels[2], 1);
    // The filter catches double clicks on the units panel, which step to the next unit in
    // eventFilter.
    StatusPanels[0]->installEventFilter(this);
    Frame->setStatusBar(StatusBar1);

    // The inspector gets its contents with the editing commands.
    InspectorDock = new QDockWidget(qpLoadStr(59780), Frame);
    InspectorDock->setObjectName(QStringLiteral("TqpInspForm"));
    // A placeholder until createEditing sets the inspector form as the dock's widget.
    InspectorDock->setWidget(new QWidget);
    InspectorDock->setFloating(false);
    Frame->addDockWidget(Qt::RightDockWidgetArea, InspectorDock);
    InsFieldsDock = new QDockWidget(qpLoadStr(59848), Frame);
    InsFieldsDock->setObjectName(QStringLiteral("TqpInsFieldsForm"));
    InsFieldsForm = new TqpInsFieldsForm(State);
    InsFieldsDock->setWidget(InsFieldsForm);
    Frame->addDockWidget(Qt::RightDockWidgetArea, InsFieldsDock);
    // RestoreState also combines the saved visibility of this dock with FullMode, so outside full
    // mode it stays hidden.
    if (!FullMode)
        InsFieldsDock->hide();

    // The order matters: toolbars and menus place the actions createActions made, and
    // createEditing needs ToolsMenu, N14 and ToolsBar from the two steps before it.
    createActions();
    createToolbars();
    createMenus();
    createEditing();

    // Code that changes the tab blocks the bar's signals, so only the operator's choice reaches
    // here, and choosing the page already current does nothing.
    connect(Tab1, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && index != State->CurPageIndex)
            SetCurPage(index);
    });
    // Right click on the tabs offers add page, add dialog page, delete page and page options; each
    // action keeps the enabled state applyRestrictions gave it.
    connect(Tab1, &QTabBar::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (!FullMode)
            return;
        QMenu menu;
        menu.addAction(PgB1);
        menu.addAction(PgB4);
        menu.addAction(PgB2);
        menu.addAction(PgB3);
        menu.exec(Tab1->mapToGlobal(pos));
    });
    // Dragging a tab reorders the report's pages to match the tabs.
    connect(Tab1, &QTabBar::tabMoved, this, &TqpDesignerForm::MovePage);
    // A change of the modified flag re-evaluates the save button, which is greyed while nothing
    // has changed.
    connect(State, &TqpDesignerState::modifiedChanged, this, [this] { updateSaveEnabled(); });
    // Pages made current or added from the canvas or an editor (a sub-report
    // opened, one inserted, an insertion undone): the tabs follow.
    // Inspector edits end here too; a report opened or a dictionary loaded
    // brings new data sets to the insert-fields window.
    connect(State, &TqpDesignerState::pageChanged, this, [this] {
        // Page is kept in step here because the state can change page without going through
        // SetCurPage.
        Page = State->Page();
        SetPageTitles();
        InsFieldsForm->Refresh();
        // Blocked so that setting the index does not call SetCurPage again through currentChanged.
        Tab1->blockSignals(true);
        Tab1->setCurrentIndex(State->CurPageIndex);
        Tab1->blockSignals(false);
    });
    connect(State, &TqpDesignerState::selectionChanged, this, &TqpDesignerForm::updateStatus);
    connect(State, &TqpDesignerState::undoChanged, this, &TqpDesignerForm::updateStatus);
    // An editor changed the object: its first line in the status bar follows.
    connect(State, &TqpDesignerState::positionChanged, this, &TqpDesignerForm::updateStatus);
    // Canvas status changes refresh only the status box, not the whole updateStatus pass.
    connect(PageCanvas, &TqpDesignerPage::statusChanged, StatusBox, &TqpStatusBox::Refresh);
    // After an insertion the canvas goes back to the selection tool by itself.
    connect(PageCanvas, &TqpDesignerPage::toolChanged, this, [this](int tool) {
        // A tool with no action gives null; checking one action of the exclusive group unchecks
        // the others.
        if (QAction *a = ToolActions.value(tool))
            a->setChecked(true);
    });
    // The canvas's request opens the page options only when the current page is a report page.
    connect(PageCanvas, &TqpDesignerPage::pageEditorRequested, this, [this] {
        if (State->Page() && State->Page()->PageType == ptReport)
            PgB3Click();
    });
    // A default size; RestoreState later applies the saved window placement on first show.
    resize(1000, 720);
}

TqpDesignerForm::~TqpDesignerForm()
{
    // Installed application-wide on first show, the filter is removed first, because eventFilter
    // reads members that the rest of the destructor tears down.
    qApp->removeEventFilter(this);
    // A box that loses the focus as the window goes may report a pick;
    // there is nothing left to apply it to.
    for (QComboBox *box : {static_cast<QComboBox *>(FontNameBox), FontSizeBox, FrameWidthBox})
        box->disconnect(this);
    // The canvas goes with the scroll box, not with a dialog page's window.
    if (PageForm) {
        PageCanvas->setParent(ScrollBox->widget());
        // std::exchange clears PageForm before the delete, so nothing reached during the deletion
        // sees the old pointer.
        delete std::exchange(PageForm, nullptr);
    }
    clearUndo();
    delete Commands;
    // SaveState reads the docks, the inspector and the window geometry, so it runs while they
    // still exist.
    SaveState();
    // In full mode the report keeps the name the document was last saved under, or an empty name
    // while it is still untitled.
    if (FullMode)
        Report->FileName = CurDocName == qpLoadStr(kUntitled) ? QString() : CurDocName;
    // The globals are cleared only if they still point at this window, so a designer registered
    // after it keeps its editors.
    if (qpDesigner == this) {
        qpDesigner = nullptr;
        qpRemoveObjectEditors();
        qpFontEditor = qpHighlightEditor = nullptr;
    }
    // The global canvas page is cleared only when it is this designer's current page.
    if (qpDesignerPage == State->Page())
        qpDesignerPage = nullptr;
}

// ---------------------------------------------------------------- building

void TqpDesignerForm::createActions()
{
    // Every command action belongs to the form, has a window-wide shortcut and calls handler when
    // triggered; a handler taking a bool receives the new checked state.
    const auto make = [this](int captionId, const QIcon &icon, const QKeySequence &key, auto handler) {
        auto *a = new QAction(icon, qpLoadStr(captionId), this);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    FileBtn1 = make(59856, resourceIcon("document-new"), {}, [this] { FileBtn1Click(); });
    // The letter face replaces the resource icon make has just set.
    FileBtn1->setIcon(letterIcon(QStringLiteral("+")));
    // New from template (N23Click) takes Ctrl+N; FileBtn1, the blank new report, has no shortcut.
    N23 = make(59811, QIcon(), QKeySequence(Qt::CTRL | Qt::Key_N), [this] { N23Click(); });
    FileBtn2 = make(59812, resourceIcon("document-open"), QKeySequence(Qt::CTRL | Qt::Key_O), [this] { FileBtn2Click(); });
    FileBtn3 = make(59813, resourceIcon("document-save"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { FileBtn3Click(); });
    N20 = make(59814, QIcon(), {}, [this] { N20Click(); });
    N42 = make(59815, QIcon(), {}, [this] { N42Click(); });
    N8 = make(59816, QIcon(), {}, [this] { N8Click(); });
    PgB3 = make(59817, resourceIcon("document-page-setup"), {}, [this] { PgB3Click(); });
    FileBtn4 = make(59818, resourceIcon("document-print"), QKeySequence(Qt::CTRL | Qt::Key_P), [this] { FileBtn4Click(); });
    ExitB = make(59819, resourceIcon("application-exit"), {}, [this] { ExitBClick(); });

    // Undo and redo share State->Undo, given the buffer to take from; updateStatus then enables
    // the pair by the two buffers' counts.
    UndoB = make(59821, letterIcon(QStringLiteral("↶")), QKeySequence(Qt::CTRL | Qt::Key_Z), [this] {
        State->Undo(State->UndoBuffer);
        updateStatus();
    });
    RedoB = make(59822, letterIcon(QStringLiteral("↷")), QKeySequence(Qt::CTRL | Qt::Key_Y), [this] {
        State->Undo(State->RedoBuffer);
        updateStatus();
    });
    // Clipboard work runs inside guarded, so an EqpError is shown as a message rather than leaving
    // the event handler.
    CutB = make(59823, letterIcon(QStringLiteral("✂")), QKeySequence(Qt::CTRL | Qt::Key_X),
                [this] { guarded([this] { Commands->Cut(); }); });
    CopyB = make(59824, letterIcon(QStringLiteral("⎘")), QKeySequence(Qt::CTRL | Qt::Key_C),
                 [this] { guarded([this] { Commands->Copy(); }); });
    PasteB = make(59825, letterIcon(QStringLiteral("⎀")), QKeySequence(Qt::CTRL | Qt::Key_V),
                  [this] {
                      // Where the canvas lies in the visible part: scrolled, the
                      // objects go near the visible top-left corner.
                      const QPoint at = ScrollBox->viewport()->isAncestorOf(PageCanvas)
                                            ? PageCanvas->mapTo(ScrollBox->viewport(), QPoint())
                                            : QPoint();
                      // The offset is captured by value; when the viewport does not hold the
                      // canvas, as with a dialog page's window, it is zero.
                      guarded([this, at] { Commands->Paste(at); });
                  });
    BringToFrontB = make(59832, letterIcon(QStringLiteral("▲")), {}, [this] { Commands->BringToFront(); });
    SendToBackB = make(59833, letterIcon(QStringLiteral("▼")), {}, [this] { Commands->SendToBack(); });
    DeleteB = make(59826, QIcon(), QKeySequence(Qt::Key_Delete), [this] { State->DeleteObjects(); });
    SelectAllB = make(59827, letterIcon(QStringLiteral("A")), QKeySequence(Qt::CTRL | Qt::Key_A),
                      [this] { Commands->SelectAll(); });
    EditB = make(59828, QIcon(), {}, [this] { State->ShowEditor(); });
    PgB1 = make(59829, letterIcon(QStringLiteral("+P")), {}, [this] { PgB1Click(); });
    PgB4 = make(59830, letterIcon(QStringLiteral("+F")), {}, [this] { PgB4Click(); });
    PgB2 = make(59831, letterIcon(QStringLiteral("−P")), {}, [this] { PgB2Click(); });

    // The grid toggles are checkable and pass their new state; RestoreState and N14Click set their
    // checks with setChecked, which does not emit triggered.
    GB1 = make(59804, letterIcon(QStringLiteral("#")), {}, [this](bool on) { State->SetGridShow(on); });
    GB1->setCheckable(true);
    GB2 = make(59869, letterIcon(QStringLiteral("⌗")), {}, [this](bool on) { State->SetGridAlign(on); });
    GB2->setCheckable(true);
    GB3 = make(59870, letterIcon(QStringLiteral("↕")), {}, [this] { Commands->FitToGrid(); });
    N14 = make(59837, QIcon(), {}, [this] { N14Click(); });
    // F1 and Shift+F1 both open the help page through N22Click.
    HelpContents = make(59839, resourceIcon("help-browser"), QKeySequence(Qt::Key_F1), [this] { N22Click(); });
    HelpBtn = make(59840, letterIcon(QStringLiteral("?")), QKeySequence(Qt::SHIFT | Qt::Key_F1), [this] { N22Click(); });
    // About shows only the caption text and the product name.
    AboutB = make(59841, QIcon(), {}, [] { UiSeam::ShowMessage(qpLoadStr(kCaption) + QLatin1String(" - Quillpress")); });
    // Closing the editor is the same as Exit: done(Accepted), which can still ask to save.
    CloseEditorB = make(59509, QIcon(), {}, [this] { ExitBClick(); });
    CloseEditorB->setToolTip(qpLoadStr(59871));

    // Hints of the toolbar buttons where they differ from the menu captions.
    const std::pair<QAction *, int> hints[] = {{FileBtn1, 59856}, {FileBtn2, 59857}, {FileBtn3, 59858},
                                               {FileBtn4, 59859}, {CutB, 59860},     {CopyB, 59861},
                                               {PasteB, 59862},   {UndoB, 59863},    {RedoB, 59864},
                                               {BringToFrontB, 59865}, {SendToBackB, 59866}, {SelectAllB, 59867},
                                               {PgB1, 59514},     {PgB4, 59868},     {PgB2, 59515},
                                               {PgB3, 59516},     {GB1, 59804},      {GB2, 59869},
                                               {GB3, 59870},      {HelpBtn, 59508}};
    // Tooltips are set before createToolbars runs, because ButtonOf copies a command's tooltip
    // only once, when it makes the toolbar twin.
    for (const auto &[a, id] : hints)
        a->setToolTip(qpLoadStr(id));

    // Checking one insertion tool unchecks the others.
    ToolGroup = new QActionGroup(this);
    ToolGroup->setExclusive(true);
    const std::pair<int, std::pair<int, const char *>> tools[] = {
        {dtSelect, {59872, "↖"}}, {dtText, {59873, "T"}},     {dtBand, {59874, "B"}},
        {dtPicture, {59875, "R"}}, {dtSubReport, {59876, "S"}}, {dtLine, {59877, "/"}}};
    // Each tool action carries its tool number and sets the canvas tool; Shift held while choosing
    // is passed on to SetTool.
    for (const auto &[tool, text] : tools) {
        auto *a = new QAction(letterIcon(QString::fromUtf8(text.second)), qpLoadStr(text.first), ToolGroup);
        a->setCheckable(true);
        a->setData(tool);
        ToolActions.insert(tool, a);
        connect(a, &QAction::triggered, this, [this, tool] {
            PageCanvas->SetTool(tool, QApplication::keyboardModifiers() & Qt::ShiftModifier);
        });
    }
    // One tool per added kind; dialog controls show only on dialog pages.
    for (int i = 0; i < qpAddInsCount; ++i) {
        const TqpAddInObjectInfo &info = qpAddIns[i];
        bool numeric = false;
        // ButtonHint holds either a message id, read from the table, or the hint text itself.
        const int id = info.ButtonHint.toInt(&numeric);
        // An add-in without a button picture gets the generic "+" face.
        const QIcon icon = info.ButtonBmp.isNull() ? letterIcon(QStringLiteral("+")) : QIcon(QPixmap::fromImage(info.ButtonBmp));
        auto *a = new QAction(icon, numeric ? qpLoadStr(id) : info.ButtonHint, ToolGroup);
        a->setCheckable(true);
        // Controls start hidden; showTools shows them only while a dialog page is current.
        a->setVisible(!info.IsControl);
        // Add-in tools are numbered from dtAddIn in qpAddIns order; showTools gets the index back
        // by subtracting dtAddIn.
        const int tool = dtAddIn + i;
        ToolActions.insert(tool, a);
        connect(a, &QAction::triggered, this, [this, tool] {
            PageCanvas->SetTool(tool, QApplication::keyboardModifiers() & Qt::ShiftModifier);
        });
    }
    // The select tool starts checked, matching the tool FormShow gives the canvas.
    ToolActions.value(dtSelect)->setChecked(true);
}

void TqpDesignerForm::createToolbars()
{
    // Each bar gets an object name because QMainWindow::saveState and restoreState identify
    // toolbars and docks by object name.
    const auto bar = [this](int titleId, const char *name, Qt::ToolBarArea area) {
        auto *b = new QToolBar(qpLoadStr(titleId), Frame);
        b->setObjectName(QLatin1String(name));
        b->setIconSize(QSize(20, 20));
        Frame->addToolBar(area, b);
        return b;
    };
    StandardBar = bar(59850, "StandardBar", Qt::TopToolBarArea);
    // Most buttons are twins from ButtonOf, so setAvailable can hide a toolbar button while its
    // menu item stays; FileBtn1, the grid toggles and CloseEditorB go on as themselves.
    const QList<QList<QAction *>> groups{{FileBtn1, ButtonOf(FileBtn2), ButtonOf(FileBtn3), ButtonOf(FileBtn4)},
                                         {ButtonOf(CutB), ButtonOf(CopyB), ButtonOf(PasteB)},
                                         {ButtonOf(UndoB), ButtonOf(RedoB)},
                                         {ButtonOf(BringToFrontB), ButtonOf(SendToBackB), ButtonOf(SelectAllB)},
                                         {ButtonOf(PgB1), ButtonOf(PgB4), ButtonOf(PgB2), ButtonOf(PgB3)},
                                         {GB1, GB2, GB3},
                                         {ButtonOf(HelpBtn)},
                                         {CloseEditorB}};
    for (const QList<QAction *> &group : groups) {
        // A separator between groups, none before the first.
        if (group != groups.first())
            StandardBar->addSeparator();
        StandardBar->addActions(group);
    }

    TextBar = bar(59851, "TextBar", Qt::TopToolBarArea);
    FrameBar = bar(59852, "FrameBar", Qt::TopToolBarArea);
    ObjectsBar = bar(59853, "ObjectsBar", Qt::LeftToolBarArea);
    // Built-in tools in a fixed order, then the add-in tools in registration order.
    for (int tool : {int(dtSelect), int(dtText), int(dtBand), int(dtPicture), int(dtSubReport), int(dtLine)})
        ObjectsBar->addAction(ToolActions.value(tool));
    for (int i = 0; i < qpAddInsCount; ++i)
        ObjectsBar->addAction(ToolActions.value(dtAddIn + i));
    AlignBar = bar(59854, "AlignBar", Qt::RightToolBarArea);
    createPropertyBars();
    ToolsBar = bar(59855, "ToolsBar", Qt::TopToolBarArea);
    ToolsBar->hide(); // holds no tool yet
    // The text and frame bars take a second row, so that on a usual screen
    // no button hides behind the overflow arrow.
    Frame->insertToolBar(TextBar, ToolsBar);
    Frame->insertToolBarBreak(TextBar);
}

void TqpDesignerForm::createMenus()
{
    // Menu items use the command actions themselves, so they follow the commands' enabled state
    // even where setAvailable hides the toolbar twins.
    QMenuBar *mb = Frame->menuBar();
    QMenu *file = mb->addMenu(qpLoadStr(59810));
    for (QAction *a : {N23, FileBtn2, FileBtn3, N20})
        file->addAction(a);
    file->addSeparator();
    file->addAction(N42);
    file->addSeparator();
    for (QAction *a : {N8, PgB3, FileBtn4})
        file->addAction(a);
    file->addSeparator();
    file->addAction(ExitB);

    QMenu *edit = mb->addMenu(qpLoadStr(59820));
    edit->addAction(UndoB);
    edit->addAction(RedoB);
    edit->addSeparator();
    for (QAction *a : {CutB, CopyB, PasteB, DeleteB, SelectAllB, EditB})
        edit->addAction(a);
    edit->addSeparator();
    for (QAction *a : {PgB1, PgB4, PgB2})
        edit->addAction(a);
    edit->addSeparator();
    edit->addAction(BringToFrontB);
    edit->addAction(SendToBackB);

    ToolsMenu = mb->addMenu(qpLoadStr(59834));
    QMenu *bars = ToolsMenu->addMenu(qpLoadStr(59835));
    // Each pair is a caption id and the bar or dock its item shows or hides.
    const std::pair<int, QWidget *> toggles[] = {{59842, StandardBar}, {59843, TextBar},     {59844, FrameBar},
                                                 {59845, ObjectsBar},  {59846, AlignBar},    {59836, ToolsBar},
                                                 {59847, InspectorDock}, {59848, InsFieldsDock}};
    for (const auto &[id, widget] : toggles) {
        QAction *a = bars->addAction(qpLoadStr(id));
        a->setCheckable(true);
        QWidget *w = widget;
        // triggered carries the new check state, which becomes the widget's visibility.
        connect(a, &QAction::triggered, this, [w](bool on) { w->setVisible(on); });
        // The checks are read from visibility each time the submenu opens, because a bar or dock
        // can also be closed by its own controls.
        connect(bars, &QMenu::aboutToShow, a, [a, w] { a->setChecked(w->isVisible()); });
    }
    InsFieldsDock->setProperty("fullModeOnly", true);
    ToolsMenu->addAction(N14);

    QMenu *help = mb->addMenu(qpLoadStr(59838));
    help->addAction(HelpContents);
    help->addAction(HelpBtn);
    help->addSeparator();
    help->addAction(AboutB);
}

// ---------------------------------------------------------------- showing

void TqpDesignerForm::showEvent(QShowEvent *event)
{
    // The base class handles the event first; the one-time setup runs only on the first show, so
    // showing again after a hide does not install the filter twice or reset undo.
    TqpReportDesigner::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        // Every key of the window, its docks and its dialog page passes here first.
        qApp->installEventFilter(this);
        FormShow();
    }
}

void TqpDesignerForm::FormShow()
{
    // The window registers as the current designer before installing the editors that call back
    // into it.
    qpDesigner = this;
    qpInstallObjectEditors(State, this);
    installEditingEditors();
    applyRestrictions();
    // A fresh session starts with empty undo and redo and an unmodified report.
    clearUndo();
    SetModified(false);
    // A report without pages gets one, since SetCurPage(0) below needs page 0.
    if (Report->Pages.GetCount() == 0)
        newPage();
    // Outside full mode, or for a report never saved, the title shows the untitled name, which
    // later sends Save to Save As.
    SetCurDocName(FullMode && !Report->FileName.isEmpty() ? Report->FileName : qpLoadStr(kUntitled));
    // Settings come back before the lines below read Options, which RestoreState fills.
    RestoreState();
    InspForm->SetLocalizedNames(Options.LocalizedPropNames);
    State->SyntaxHighlight = Options.SyntaxHighlight;
    FillScreenWhenMaximized(this);
    // The designer opens on the first page with the select tool.
    SetCurPage(0);
    PageCanvas->SetTool(dtSelect);
    ToolActions.value(dtSelect)->setChecked(true);
    // A host component can hook the show once everything is set up.
    if (qpDesignerComponent && qpDesignerComponent->OnShow)
        qpDesignerComponent->OnShow(this);
}

bool TqpDesignerForm::allowed(int restriction) const
{
    // True when the designer restriction is not in force; the int is cast to the restriction enum.
    return !qpDesignerRestricted(TqpDesignerRestriction(restriction));
}

// One toolbar twin per command, cached in m_buttons, so asking twice for a command returns the
// same button.
QAction *TqpDesignerForm::ButtonOf(QAction *command)
{
    if (QAction *button = m_buttons.value(command))
        return button;
    // A toolbar button of its own, so that hiding it leaves the menu item.
    auto *button = new QAction(command->icon(), command->text(), this);
    button->setToolTip(command->toolTip());
    button->setEnabled(command->isEnabled());
    // The twin triggers the command instead of repeating its handler, and follows its enabled
    // state through changed; text, icon and tooltip are copied once.
    connect(button, &QAction::triggered, command, &QAction::trigger);
    connect(command, &QAction::changed, button, [button, command] { button->setEnabled(command->isEnabled()); });
    m_buttons.insert(command, button);
    return button;
}

// Enables or disables a command and, when asked, hides its toolbar button while the menu item
// stays.
void TqpDesignerForm::setAvailable(QAction *action, bool available)
{
    action->setEnabled(available);
    // Hiding applies only when the host component sets HideDisabledButtons; otherwise an
    // unavailable button stays, greyed.
    const bool hide = qpDesignerComponent && qpDesignerComponent->HideDisabledButtons;
    // Menus keep the item, disabled; only toolbar buttons disappear.
    QAction *button = m_buttons.value(action, action->parent() == ToolGroup || action == FileBtn1 ? action : nullptr);
    if (button)
        button->setVisible(available || !hide);
}

// Applies the mode and the designer restrictions to each command; showTools runs it again when a
// report page follows a dialog page.
void TqpDesignerForm::applyRestrictions()
{
    // Preview is withheld from a composite report.
    const bool composite = dynamic_cast<TqpCompositeReport *>(Report) != nullptr;
    setAvailable(FileBtn1, FullMode && allowed(qpdrDontCreateReport));
    setAvailable(N23, FullMode && allowed(qpdrDontCreateReport));
    setAvailable(FileBtn2, FullMode && allowed(qpdrDontLoadReport));
    // Save As stays available outside full mode, unlike creating and loading.
    setAvailable(N20, allowed(qpdrDontSaveReport));
    setAvailable(FileBtn4, FullMode && !composite && allowed(qpdrDontPreviewReport));
    // The band and sub-report tools exist only in full mode.
    setAvailable(ToolActions.value(dtBand), FullMode);
    setAvailable(ToolActions.value(dtSubReport), FullMode);
    setAvailable(PgB1, FullMode && allowed(qpdrDontCreatePage));
    setAvailable(PgB4, FullMode && allowed(qpdrDontCreatePage));
    setAvailable(PgB2, FullMode && allowed(qpdrDontDeletePage));
    setAvailable(PgB3, FullMode && allowed(qpdrDontEditPage));
    setAvailable(N42, FullMode && allowed(qpdrDontEditVariables));
    setAvailable(N8, FullMode && allowed(qpdrDontChangeReportOptions));
    // The save button also depends on the modified flag, so it is handled apart.
    updateSaveEnabled();
}

void TqpDesignerForm::updateSaveEnabled()
{
    // Only the restriction hides the save button; an unmodified report just
    // greys it, so the buttons beside it do not move under the pointer.
    setAvailable(FileBtn3, allowed(qpdrDontSaveReport));
    // Runs after setAvailable, which enabled it by the restriction alone; e.g. allowed but
    // unmodified leaves it visible and disabled.
    FileBtn3->setEnabled(FileBtn3->isEnabled() && GetModified());
}

void TqpDesignerForm::updateStatus()
{
    // The editing buttons and boxes are refreshed first, then the status text and the undo and
    // redo buttons.
    updateEditing();
    StatusPanels[2]->setText(State->ContentText());
    DeleteB->setEnabled(State->DelEnabled());
    EditB->setEnabled(State->EditEnabled());
    UndoB->setEnabled(State->UndoBuffer.Count() > 0);
    RedoB->setEnabled(State->RedoBuffer.Count() > 0);
    StatusBox->Refresh();
}

// State->Units indexes kUnitNames directly.
void TqpDesignerForm::unitsToStatus() { StatusPanels[0]->setText(qpLoadStr(kUnitNames[State->Units])); }

// Walks up the parent chain: a widget belongs to the designer if the form is met before any dialog
// or pop-up window.
bool TqpDesignerForm::ownsWidget(const QWidget *w) const
{
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        if (p == this)
            return true;
        // Dialogs and pop-ups opened from the window keep their keys.
        if (p->isWindow() && (qobject_cast<const QDialog *>(p) || p->windowType() == Qt::Popup))
            return false;
    }
    return false;
}

// Whether the focused control keeps a key: only text editors, editable combo boxes, spin boxes and
// item views can claim keys, and then not the ones the switch and the Ctrl test below give to the
// designer.
bool TqpDesignerForm::focusNeeds(const QWidget *focus, int key, Qt::KeyboardModifiers mods) const
{
    const auto *combo = qobject_cast<const QComboBox *>(focus);
    const bool multiLine = qobject_cast<const QPlainTextEdit *>(focus) || qobject_cast<const QTextEdit *>(focus);
    const bool line = qobject_cast<const QLineEdit *>(focus) || qobject_cast<const QAbstractSpinBox *>(focus) ||
                      (combo && combo->isEditable());
    const bool list = qobject_cast<const QAbstractItemView *>(focus);
    if (!multiLine && !line && !list)
        return false;
    // Keypad and Meta bits are dropped so the tests below see only Shift, Ctrl and Alt.
    mods &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    switch (key) {
    case Qt::Key_Escape:
        // The inspector's box undoes the typing with it.
        return InspForm->isAncestorOf(focus);
    case Qt::Key_F11:
        return false;
    // Insert alone is the designer's; with a modifier it stays with the box.
    case Qt::Key_Insert:
        return mods != Qt::NoModifier; // the clipboard keys of a text box
    // Page keys stay with multi-line text and lists, but single-line boxes leave them to the
    // designer.
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return !line;
    default:
        break;
    }
    // Ctrl with a digit or one of the designer's letters means nothing to a text box.
    if (mods == Qt::ControlModifier && ((key >= Qt::Key_1 && key <= Qt::Key_9) || key == Qt::Key_F ||
                                        key == Qt::Key_D || key == Qt::Key_G || key == Qt::Key_B ||
                                        key == Qt::Key_I || key == Qt::Key_U))
        return false;
    // Every other key stays with the text control.
    return true;
}

// Called by eventFilter for each key press and shortcut override in the application; true consumes
// the event for the designer.
bool TqpDesignerForm::filterKey(QWidget *receiver, QKeyEvent *event)
{
    // Keys while the designer is hidden, or in windows that are not its own, pass on untouched.
    if (!isVisible() || !ownsWidget(receiver))
        return false;
    // The focused widget decides what a text control needs; when it lies outside the designer the
    // receiver stands in for it.
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !ownsWidget(focus))
        focus = receiver;
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // An event that a control left unused travels on to its parents: the
    // choice was made at the first receiver (the handling may have moved the focus since).
    if (event == m_passedKey && m_passedTo && receiver != m_passedTo && receiver->isAncestorOf(m_passedTo))
        return false;
    m_passedKey = event;
    m_passedTo = receiver;
    if (event->type() == QEvent::ShortcutOverride) {
        // A box with nothing of its own to undo or redo leaves Ctrl+Z and
        // Ctrl+Y to the window: they undo the change the box just applied.
        const auto *edit = qobject_cast<const QLineEdit *>(focus);
        // Consuming the override keeps the line edit from claiming the key, so the window's Ctrl+Z
        // or Ctrl+Y shortcut runs instead; any other override passes on.
        return edit && mods == Qt::ControlModifier &&
               ((key == Qt::Key_Z && !edit->isUndoAvailable()) || (key == Qt::Key_Y && !edit->isRedoAvailable()));
    }
    // A key press reaches DesignerKey only when the focused control does not need it, and
    // DesignerKey's result decides whether the press is consumed.
    return !focusNeeds(focus, key, mods) && DesignerKey(key, mods);
}

// Handles a key at window level and returns whether it was used; keys not handled here go to the
// canvas, whose answer is passed back.
bool TqpDesignerForm::DesignerKey(int key, Qt::KeyboardModifiers mods)
{
    mods &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    const bool ctrl = mods == Qt::ControlModifier;
    const int count = State->SelCount();
    // Triggers an action only when it is enabled, yet reports the key as used either way, so a
    // disabled command still takes its key.
    const auto use = [](QAction *a) {
        if (a->isEnabled())
            a->trigger();
        return true;
    };
    switch (key) {
    case Qt::Key_Escape: {
        PageCanvas->HandleKey(key, mods);
        // Out of a toolbar box: the canvas takes the keys again.
        QWidget *focus = QApplication::focusWidget();
        if (focus && (TextBar->isAncestorOf(focus) || FrameBar->isAncestorOf(focus)))
            PageCanvas->setFocus();
        return true; // never closes the window
    }
    case Qt::Key_F11:
        GrowInspector();
        return true;
    case Qt::Key_Insert:
        // Insert alone opens the insert-fields window, Ctrl+Insert copies when something is
        // selected, Shift+Insert pastes; any other combination is not consumed.
        if (mods == Qt::NoModifier)
            ShowInsFields();
        else if (ctrl && count > 0)
            use(CopyB);
        else if (mods == Qt::ShiftModifier)
            use(PasteB);
        return mods == Qt::NoModifier || ctrl || mods == Qt::ShiftModifier;
    case Qt::Key_Delete:
        // Shift+Delete cuts only when something is selected, otherwise it is not consumed; plain
        // Delete goes to the canvas.
        if (mods == Qt::ShiftModifier)
            return count > 0 && use(CutB);
        return PageCanvas->HandleKey(key, mods);
    // The dialog page's window has no menu: its clipboard keys come here.
    case Qt::Key_C:
        // Without Ctrl a letter returns false and reaches the focused widget.
        return ctrl && use(CopyB);
    case Qt::Key_X:
        return ctrl && use(CutB);
    case Qt::Key_V:
        return ctrl && use(PasteB);
    case Qt::Key_A:
        return ctrl && use(SelectAllB);
    // Ctrl+G toggles the grid display through GB1.
    case Qt::Key_G:
        return ctrl && use(GB1);
    // Ctrl+F sets all frame lines and Ctrl+D removes them, when objects taking frames are
    // selected; both keys are consumed either way.
    case Qt::Key_F:
    case Qt::Key_D:
        if (!ctrl)
            return false;
        if (count > 0 && State->RectTypEnabled())
            PropertyClick(key == Qt::Key_F ? ptAllFrames : ptNoFrames);
        return true;
    case Qt::Key_B:
    case Qt::Key_I:
    case Qt::Key_U: {
        if (!ctrl)
            return false;
        // Bold, italic and underline apply only to one selected object that takes font properties;
        // the toolbar button's check is flipped and its new state sent as the value.
        if (count == 1 && State->FontTypEnabled() && allowed(qpdrDontModifyObj)) {
            const int tag = key == Qt::Key_B ? ptBold : key == Qt::Key_I ? ptItalic : ptUnderline;
            QAction *button = PropActions.value(tag);
            button->setChecked(!button->isChecked());
            PropertyClick(tag, Variant(button->isChecked()));
        }
        return true;
    }
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false; // focus moves between the controls; the canvas cycles objects itself
    default:
        break;
    }
    // Ctrl+1 to Ctrl+9 set that frame width, e.g. Ctrl+3 sends "3" and also shows it in the width
    // box.
    if (ctrl && key >= Qt::Key_1 && key <= Qt::Key_9) {
        if (count > 0 && State->RectTypEnabled()) {
            const QString width = QString::number(key - Qt::Key_0);
            FrameWidthBox->setEditText(width);
            PropertyClick(ptFrameWidth, Variant(width));
        }
        return true;
    }
    // Anything else, arrow keys included, goes to the canvas.
    return PageCanvas->HandleKey(key, mods);
}

void TqpDesignerForm::keyPressEvent(QKeyEvent *event)
{
    // A dialog closes on Esc; this window only through its close commands.
    if (event->key() == Qt::Key_Escape)
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

// One filter serves the whole application, installed on first show, and also the property boxes'
// line edits, the inspector dock and the units panel; key events go to filterKey first.
bool TqpDesignerForm::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) && watched->isWidgetType() &&
        filterKey(static_cast<QWidget *>(watched), static_cast<QKeyEvent *>(event)))
        return true;
    // A double click on the font name opens the font dialog; Enter in a
    // property box applies its text, typed or not in the list.
    if (FontNameBox && watched == FontNameBox->lineEdit() && event->type() == QEvent::MouseButtonDblClick) {
        C2DblClick();
        return true;
    }
    // Enter applies the text even when it equals the value shown, unlike a pick from the list,
    // which skips an unchanged value.
    if (event->type() == QEvent::KeyPress && watched->property("propertyTag").isValid()) {
        const int k = static_cast<QKeyEvent *>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            PropertyClick(watched->property("propertyTag").toInt(),
                          Variant(static_cast<QLineEdit *>(watched)->text()));
            return true;
        }
    }
    // A double click on the inspector's caption folds it instead of
    // floating the dock.
    if (watched == InspectorDock && event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Only clicks above the inspector form, on the dock's caption, fold it; other double
        // clicks keep the dock's own handling.
        if (mouse->button() == Qt::LeftButton && mouse->position().y() < InspForm->y()) {
            InspectorCaptionDblClick();
            return true;
        }
    }
    // A double click on the units panel switches to the next unit.
    if (watched == StatusPanels[0] && event->type() == QEvent::MouseButtonDblClick) {
        // The units step round the three values, e.g. 2 wraps to 0.
        State->SetUnits(TqpReportUnits((State->Units + 1) % 3));
        unitsToStatus();
        return true;
    }
    return TqpReportDesigner::eventFilter(watched, event);
}

// ---------------------------------------------------------------- TqpReportDesigner

bool TqpDesignerForm::GetModified() { return State->GetModified(); }

void TqpDesignerForm::SetModified(bool value) { State->SetModified(value); }

void TqpDesignerForm::BeforeChange() { State->BeforeChange(); }

// AfterChange also marks the report modified, whereas BeforeChange only forwards.
void TqpDesignerForm::AfterChange()
{
    State->AfterChange();
    SetModified(true);
}

void TqpDesignerForm::RedrawPage() { State->Redraw(); }

void TqpDesignerForm::SelectObject(const QString &name)
{
    // A name starting with "Page" that matches a page's name, case ignored, switches to that page;
    // any other name, or no match, selects an object through the state.
    if (name.startsWith(QLatin1String("Page"), Qt::CaseInsensitive))
        for (int i = 0; i < Report->Pages.GetCount(); ++i)
            if (Report->Pages.GetPages(i)->Name.compare(name, Qt::CaseInsensitive) == 0) {
                SetCurPage(i);
                return;
            }
    State->SelectObject(name);
}

QString TqpDesignerForm::InsertDBField() { return qpInsertDBField(Report->Dictionary, this); }

QString TqpDesignerForm::InsertExpression() { return qpInsertExpression(Report->Dictionary, this); }

// ---------------------------------------------------------------- pages

void TqpDesignerForm::SetCurPage(int index)
{
    // Out-of-range indexes are ignored, e.g. -1 when a report has no pages.
    if (index < 0 || index >= Report->Pages.GetCount())
        return;
    Page = Report->Pages.GetPages(index);
    // For a dialog page its window is set up before the state changes page.
    showPageForm(Page);
    // Each page opens scrolled to its top-left corner.
    ScrollBox->horizontalScrollBar()->setValue(0);
    ScrollBox->verticalScrollBar()->setValue(0);
    State->SetCurPage(index);
    SetPageTitles();
    Tab1->blockSignals(true);
    Tab1->setCurrentIndex(index);
    Tab1->blockSignals(false);
    updateStatus();
    unitsToStatus();
}

// Moves the canvas between the scroll area for report pages and a TqpPageForm window for dialog
// pages, creating or deleting that window only when the page kind changes.
void TqpDesignerForm::showPageForm(TqpPage *page)
{
    const bool dialog = page->PageType == ptDialog;
    if (dialog && !PageForm) {
        PageForm = new TqpPageForm(PageCanvas, this);
        // Resizing the dialog page's window marks the report modified and refills the inspector.
        connect(PageForm, &TqpPageForm::boundsChanged, this, [this] {
            SetModified(true);
            InspForm->FillInspFields();
        });
        // Entering a dialog page switches the tools to the dialog set.
        showTools(true);
    } else if (!dialog && PageForm) {
        // The canvas is reparented before the delete so it survives; show is needed because Qt
        // hides a widget whose parent changes.
        PageCanvas->setParent(ScrollBox->widget());
        PageCanvas->show();
        delete std::exchange(PageForm, nullptr);
        showTools(false);
    }
    if (!PageForm)
        return;
    PageForm->Follow(page);
    // The page window is shown only once the designer itself is visible.
    if (isVisible()) {
        PageForm->show();
        PageForm->raise();
    }
}

// Shows report tools or dialog controls, not both: each tool but select is visible only when its
// kind matches the page kind, and built-in tools count as report tools.
void TqpDesignerForm::showTools(bool dialog)
{
    for (auto it = ToolActions.cbegin(); it != ToolActions.cend(); ++it) {
        if (it.key() == dtSelect)
            continue;
        const bool control = it.key() >= dtAddIn && it.key() - dtAddIn < qpAddInsCount &&
                             qpAddIns[it.key() - dtAddIn].IsControl;
        it.value()->setVisible(dialog == control);
    }
    // Any insertion tool in use is dropped for select when the tool set changes.
    if (PageCanvas->Tool != dtSelect) {
        PageCanvas->SetTool(dtSelect);
        ToolActions.value(dtSelect)->setChecked(true);
    }
    if (!dialog)
        applyRestrictions(); // the band and sub-report tools by mode and restrictions
}

// A page shown by a sub-report is titled with that sub-report's name; other pages are numbered,
// e.g. the third page becomes the page text followed by 3.
void TqpDesignerForm::SetPageTitles()
{
    const int count = Report->Pages.GetCount();
    QStringList titles;
    for (int i = 0; i < count; ++i) {
        QString title;
        // The first sub-report found that points at page i names it; the outer loop stops as soon
        // as a title is set.
        for (int p = 0; p < count && title.isEmpty(); ++p)
            for (TqpView *v : Report->Pages.GetPages(p)->Items)
                if (v->Kind == vkSubReport && static_cast<TqpSubReportView *>(v)->SubPage == i) {
                    title = v->Name;
                    break;
                }
        titles << (title.isEmpty() ? qpLoadStr(kPage) + QString::number(i + 1) : title);
    }
    Tab1->blockSignals(true);
    // With the same count only changed texts are set, keeping the tabs' order and state; otherwise
    // all tabs are rebuilt.
    if (Tab1->count() == count) {
        for (int i = 0; i < count; ++i)
            if (Tab1->tabText(i) != titles.at(i))
                Tab1->setTabText(i, titles.at(i));
    } else {
        while (Tab1->count())
            Tab1->removeTab(0);
        for (const QString &t : titles)
            Tab1->addTab(t);
    }
    Tab1->setCurrentIndex(State->CurPageIndex);
    Tab1->blockSignals(false);
}

TqpPage *TqpDesignerForm::newPage() { return State->NewPage(); }

// Adds a report page and opens the page options for it; cancelling the options deletes the page
// again and returns to the page that was current.
bool TqpDesignerForm::AddPage()
{
    if (!FullMode || !allowed(qpdrDontCreatePage))
        return false;
    const int previous = State->CurPageIndex;
    newPage();
    const int index = Report->Pages.GetCount() - 1;
    SetCurPage(index);
    // PgB3Click returns true only when the options were accepted and applied.
    if (PgB3Click()) {
        SetModified(true);
        SetCurPage(index);
        return true;
    }
    Report->Pages.Delete(index);
    // qMin keeps the index inside the page list after the deletion.
    SetCurPage(qMin(previous, Report->Pages.GetCount() - 1));
    return false;
}

void TqpDesignerForm::PgB1Click()
{
    // The selection is dropped before the new page becomes current.
    State->ResetSelection();
    AddPage();
}

// A dialog page is added without the options dialog and made current at once; its PageType is set
// before SetCurPage so the page window opens for it.
void TqpDesignerForm::PgB4Click()
{
    if (!FullMode || !allowed(qpdrDontCreatePage))
        return;
    TqpPage *page = newPage();
    page->PageType = ptDialog;
    SetModified(true);
    SetCurPage(Report->Pages.GetCount() - 1);
}

void TqpDesignerForm::PgB2Click()
{
    // This command does nothing while the report has a single page.
    if (!FullMode || Report->Pages.GetCount() < 2)
        return;
    if (UiSeam::MessageBox(this, QMessageBox::Question, qpLoadStr(kConfirm), qpLoadStr(kDeletePage),
                           QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        RemovePage(State->CurPageIndex);
}

// Deletes page index and keeps sub-report links in step; when only one page exists it is cleared
// instead, so this method never leaves the report without pages.
void TqpDesignerForm::RemovePage(int index)
{
    if (!FullMode || !allowed(qpdrDontDeletePage))
        return;
    SetModified(true);
    const int count = Report->Pages.GetCount();
    if (index >= 0 && index < count) {
        State->Unselect();
        if (count == 1) {
            Report->Pages.GetPages(0)->Clear();
        } else {
            Report->Pages.Delete(index);
            Tab1->blockSignals(true);
            Tab1->removeTab(index);
            Tab1->setCurrentIndex(0);
            Tab1->blockSignals(false);
            // Sub-reports that showed the deleted page go with it; the
            // links to the pages after it follow them down.
            for (int p = 0; p < Report->Pages.GetCount(); ++p) {
                TqpPage *page = Report->Pages.GetPages(p);
                // Runs backwards so that deleting an item does not shift the items still to be
                // visited.
                for (int i = page->Items.size() - 1; i >= 0; --i) {
                    TqpView *v = page->Items.at(i);
                    if (v->Kind != vkSubReport)
                        continue;
                    auto *sub = static_cast<TqpSubReportView *>(v);
                    // E.g. deleting page 1: a link to 1 is deleted with its sub-report, a link to
                    // 3 becomes 2, a link to 0 stays.
                    if (sub->SubPage == index)
                        page->Delete(i);
                    else if (sub->SubPage > index)
                        --sub->SubPage;
                }
            }
        }
        // -1 marks no current page before SetCurPage(0).
        State->CurPageIndex = -1;
        SetCurPage(0);
    }
    clearUndo();
}

// Moves a page and renumbers sub-report links in three passes: links to the moved page are parked
// at -1, links between the two positions shift by one toward the gap, and the parked ones take the
// new position.
void TqpDesignerForm::MovePage(int from, int to)
{
    const int count = Report->Pages.GetCount();
    if (!FullMode || from == to || from < 0 || to < 0 || from >= count || to >= count)
        return;
    // All sub-reports are gathered first so each pass sees every link once.
    QList<TqpSubReportView *> subs;
    for (int p = 0; p < count; ++p)
        for (TqpView *v : Report->Pages.GetPages(p)->Items)
            if (v->Kind == vkSubReport)
                subs << static_cast<TqpSubReportView *>(v);
    for (TqpSubReportView *s : subs)
        if (s->SubPage == from)
            s->SubPage = -1;
    // E.g. from 1 to 3: links to 1 park at -1, links to 2 and 3 drop to 1 and 2, then the parked
    // ones become 3; from 3 to 1, links to 1 and 2 rise to 2 and 3.
    const int step = from < to ? -1 : 1;
    for (TqpSubReportView *s : subs)
        if (s->SubPage >= qMin(from, to) && s->SubPage <= qMax(from, to) && s->SubPage != -1)
            s->SubPage += step;
    for (TqpSubReportView *s : subs)
        if (s->SubPage == -1)
            s->SubPage = to;
    Report->Pages.Move(from, to);
    clearUndo();
    SetModified(true);
    SetCurPage(to);
}

// ---------------------------------------------------------------- options

bool TqpDesignerForm::PgB3Click()
{
    // Edits the current page's options in a modal dialog; returns true only when they were
    // accepted and applied.
    TqpPage *page = State->Page();
    if (!FullMode || !page || !allowed(qpdrDontEditPage))
        return false;
    TqpPgoptForm form(this);
    form.Load(page, State->UnlimitedHeight);
    if (UiSeam::ShowModal(&form) != QDialog::Accepted)
        return false;
    SetModified(true);
    form.Apply(page, State->UnlimitedHeight);
    // SetCurPage on the same index reapplies scrolling, the page window and the titles for the
    // edited page.
    SetCurPage(State->CurPageIndex);
    return true;
}

// Edits the report's dictionary in a modal form; changes reach the dictionary only through Apply
// after acceptance.
void TqpDesignerForm::N42Click()
{
    if (!FullMode || !allowed(qpdrDontEditVariables))
        return;
    TqpDictForm form(Report->Dictionary, this);
    if (UiSeam::ShowModal(&form) != QDialog::Accepted)
        return;
    form.Apply(Report->Dictionary);
    SetModified(true);
    // The selection stays; what lists data sets and fields reads them again.
    InsFieldsForm->Refresh();
    InspForm->FillInspFields();
}

// Report options; the current page is refreshed even when the dialog is cancelled or not allowed.
void TqpDesignerForm::N8Click()
{
    if (FullMode && allowed(qpdrDontChangeReportOptions)) {
        TqpDocOptForm form(Report, this);
        if (UiSeam::ShowModal(&form) == QDialog::Accepted) {
            form.Apply();
            SetModified(true);
        }
    }
    SetCurPage(State->CurPageIndex);
}

// Designer options are written into State and Options by form.Apply; the inspector, highlighting,
// grid buttons and units panel are then brought in line.
void TqpDesignerForm::N14Click()
{
    TqpDesOptionsForm form(State, &Options, this);
    if (UiSeam::ShowModal(&form) == QDialog::Accepted) {
        form.Apply();
        InspForm->SetLocalizedNames(Options.LocalizedPropNames);
        State->SyntaxHighlight = Options.SyntaxHighlight;
        GB1->setChecked(State->ShowGrid);
        GB2->setChecked(State->GridAlign);
        unitsToStatus();
    }
    SetCurPage(State->CurPageIndex);
}

void TqpDesignerForm::N22Click()
{
    // Help is a local HTML file under the executable's directory, help/index.html; when it is
    // missing a message is shown instead.
    const QString help = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help/index.html"));
    if (QFileInfo::exists(help))
        UiSeam::OpenUrl(QUrl::fromLocalFile(help));
    else
        UiSeam::ShowMessage(qpLoadStr(kNoHelp));
}

// ---------------------------------------------------------------- files

void TqpDesignerForm::clearUndo()
{
    State->ClearUndoBuffer();
    State->ClearRedoBuffer();
}

// The title shows only the file part, e.g. "reports/a.qpf" shows as "a.qpf".
void TqpDesignerForm::SetCurDocName(const QString &name)
{
    CurDocName = name;
    setWindowTitle(qpLoadStr(kCaption) + QLatin1String(" - ") + QFileInfo(name).fileName());
}

// Whether the caller may drop the current report: true when unmodified, when the operator says No,
// or when Yes and the save succeeds; Cancel or a failed save gives false.
bool TqpDesignerForm::CheckSave()
{
    if (!GetModified())
        return true;
    const QString text = qpLoadStr(kSaveChanges) + QLatin1Char(' ') + qpLoadStr(kOr) + QLatin1Char(' ') +
                         QFileInfo(CurDocName).fileName() + QLatin1Char('?');
    switch (UiSeam::MessageBox(this, QMessageBox::Question, qpLoadStr(kConfirm), text,
                               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return FileBtn3Click();
    case QMessageBox::No:
        return true;
    default:
        return false;
    }
}

// Runs work and reports success; only EqpError is caught and shown, any other exception goes on to
// the caller.
bool TqpDesignerForm::guarded(const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (const EqpError &e) {
        // The old file is untouched (the writer renames only a complete
        // temporary file); the operator learns why and keeps the designer.
        UiSeam::ShowError(e.message());
        return false;
    }
}

// A blank report: after the chance to save, cleared to one new page, untitled and unmodified.
void TqpDesignerForm::FileBtn1Click()
{
    if (!FullMode || !allowed(qpdrDontCreateReport) || !CheckSave())
        return;
    clearUndo();
    State->Unselect();
    Report->Clear();
    newPage();
    State->CurPageIndex = -1;
    SetCurPage(0);
    SetCurDocName(qpLoadStr(kUntitled));
    SetModified(false);
}

void TqpDesignerForm::N23Click()
{
    if (!FullMode || !allowed(qpdrDontCreateReport))
        return;
    // The host component's template directory, when there is one, replaces the global one before
    // use.
    if (qpDesignerComponent)
        qpTemplateDir = qpDesignerComponent->TemplateDir;
    QString dir = qpTemplateDir.isEmpty() ? QCoreApplication::applicationDirPath() : qpTemplateDir;
    TqpTemplForm chooser(dir, this);
    if (UiSeam::ShowModal(&chooser) != QDialog::Accepted || chooser.FileName().isEmpty())
        return;
    // Replacing a modified report would lose the operator's work: ask first.
    if (!CheckSave())
        return;
    clearUndo();
    State->Unselect();
    QStringList description;
    QImage picture;
    // A failed load is shown by guarded; whatever pages remain are kept, with one added if none
    // are left.
    const bool loaded = guarded([&] { Report->LoadTemplate(chooser.FileName(), description, picture, true); });
    if (Report->Pages.GetCount() == 0)
        newPage();
    SetCurDocName(qpLoadStr(kUntitled));
    State->CurPageIndex = -1;
    SetCurPage(0);
    // A loaded template counts as unsaved work; after a failure the report is marked unmodified.
    SetModified(loaded);
}

// Opens a report or a dictionary file, or lets the host component load the report through
// OnLoadReport, which receives opened preset to true and the name to fill.
void TqpDesignerForm::FileBtn2Click()
{
    if (!FullMode || !allowed(qpdrDontLoadReport) || !CheckSave())
        return;
    // Drawing stays suspended while the report is replaced and is resumed below before the page is
    // shown again.
    State->DrawingSuspended = true;
    bool opened = false;
    QString name;
    if (qpDesignerComponent && qpDesignerComponent->OnLoadReport) {
        opened = true;
        qpDesignerComponent->OnLoadReport(Report, name, opened);
    } else {
        TqpFileIconProvider types;
        QFileDialog dialog(this);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setIconProvider(&types);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters({fileFilter(kForm, "(*.qpf)"), fileFilter(kDictionary, "(*.qpd)")});
        if (qpDesignerComponent && !qpDesignerComponent->OpenDir.isEmpty())
            dialog.setDirectory(qpDesignerComponent->OpenDir);
        if (UiSeam::ShowModal(&dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            name = dialog.selectedFiles().constFirst();
            State->Unselect();
            // The chosen filter's position picks the kind, index 1 being the dictionary; a
            // dictionary load leaves opened false, so the report's name and modified flag stay as
            // they were.
            if (dialog.nameFilters().indexOf(dialog.selectedNameFilter()) == 1)
                guarded([&] { Report->Dictionary.LoadFromFile(name); });
            else
                opened = Report->LoadFromFile(name);
        }
    }
    State->DrawingSuspended = false;
    if (opened) {
        clearUndo();
        if (Report->Pages.GetCount() == 0)
            newPage();
        SetCurDocName(name);
        SetModified(false);
        State->CurPageIndex = -1;
    }
    // Without an open it stays on the current page, clamped to the page count; after an open,
    // CurPageIndex -1 makes it page 0.
    SetCurPage(qMin(State->CurPageIndex < 0 ? 0 : State->CurPageIndex, Report->Pages.GetCount() - 1));
}

// Saves under the current name, an untitled document going to Save As; CheckSave and done rely on
// the result telling whether the report was written.
bool TqpDesignerForm::FileBtn3Click()
{
    if (!allowed(qpdrDontSaveReport))
        return false;
    if (CurDocName == qpLoadStr(kUntitled))
        return N20Click();
    // A host handler takes over saving; N20Click calls the same handler with true where this
    // passes false.
    if (qpDesignerComponent && qpDesignerComponent->OnSaveReport) {
        QString name = CurDocName;
        bool saved = true;
        qpDesignerComponent->OnSaveReport(Report, name, false, saved);
        if (saved)
            SetModified(false);
        return saved;
    }
    // A document saved as QP3 stays QP3: the binary form would overwrite the XML file.
    const bool qp3 = CurDocName.endsWith(QLatin1String(".qp3"), Qt::CaseInsensitive);
    if (!guarded([this, qp3] { qp3 ? Report->SaveToQP3File(CurDocName) : Report->SaveToFile(CurDocName); }))
        return false;
    SetModified(false);
    return true;
}

// Save As through a host handler or a file dialog of four types (form, QP3 form, template,
// dictionary); returns true and clears the modified flag only when the report itself was written.
bool TqpDesignerForm::N20Click()
{
    if (!allowed(qpdrDontSaveReport))
        return false;
    bool done = false;
    if (qpDesignerComponent && qpDesignerComponent->OnSaveReport) {
        QString name = CurDocName;
        bool saved = true;
        qpDesignerComponent->OnSaveReport(Report, name, true, saved);
        if (saved) {
            SetCurDocName(name);
            done = true;
        }
    } else {
        TqpFileIconProvider types;
        QFileDialog dialog(this);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setIconProvider(&types);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        const QStringList filters{fileFilter(kForm, "(*.qpf)"), fileFilter(kQP3Form, "(*.qp3)"),
                                  fileFilter(kTemplate, "(*.qpt)"), fileFilter(kDictionary, "(*.qpd)")};
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters.first());
        if (qpDesignerComponent && !qpDesignerComponent->SaveDir.isEmpty())
            dialog.setDirectory(qpDesignerComponent->SaveDir);
        // Suggests the current name's file part, which for an untitled document is the untitled
        // text.
        dialog.selectFile(QFileInfo(CurDocName).fileName());
        if (UiSeam::ShowModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        const QFileInfo chosen(dialog.selectedFiles().constFirst());
        // The extension comes from the chosen type, not from what was typed: e.g. "a.txt" with the
        // form type becomes "a.qpf" in the same folder.
        const QString base = chosen.dir().filePath(chosen.completeBaseName());
        switch (filters.indexOf(dialog.selectedNameFilter())) {
        case 1: {
            const QString name = base + QLatin1String(".qp3");
            done = guarded([&] { Report->SaveToQP3File(name); });
            if (done)
                SetCurDocName(name);
            break;
        }
        // A template goes into the template directory when one is set, keeping only the file name;
        // the document's own name is not changed.
        case 2: {
            if (qpDesignerComponent)
                qpTemplateDir = qpDesignerComponent->TemplateDir;
            QString name = base + QLatin1String(".qpt");
            if (!qpTemplateDir.isEmpty())
                name = QDir(qpTemplateDir).filePath(QFileInfo(name).fileName());
            TqpTemplNewForm describe(this);
            // Cancelling the description dialog saves nothing and returns false.
            if (UiSeam::ShowModal(&describe) == QDialog::Accepted)
                done = guarded([&] { Report->SaveTemplate(name, describe.Description(), describe.Picture()); });
            break;
        }
        case 3:
            // The dictionary is not the report: the report stays unsaved.
            guarded([&] { Report->Dictionary.SaveToFile(base + QLatin1String(".qpd")); });
            break;
        // The form filter at index 0 ends here.
        default: {
            const QString name = base + QLatin1String(".qpf");
            done = guarded([&] { Report->SaveToFile(name); });
            if (done)
                SetCurDocName(name);
        }
        }
    }
    if (done)
        SetModified(false);
    return done;
}

// Prepares the report and shows its preview modally with the designer's editing paused, then
// restores the registration, editors, page and selection.
void TqpDesignerForm::FileBtn4Click()
{
    if (!FullMode || dynamic_cast<TqpCompositeReport *>(Report) || !allowed(qpdrDontPreviewReport))
        return;
    // The report's modal-preview setting and preview control are saved here and put back after the
    // preview.
    const bool modal = Report->ModalPreview;
    Report->ModalPreview = true;
    QCoreApplication::processEvents();
    State->Unselect();
    State->Redraw();
    // Page is cleared while the report is prepared and previewed; SetCurPage sets it again
    // afterwards.
    Page = nullptr;
    State->DrawingSuspended = true;
    InspectorDock->setEnabled(false);
    QPointer<TqpPreview> preview = Report->Preview;
    // The preview opens as its own window, never in a control some window holds.
    Report->Preview.clear();
    if (Report->PrepareReport())
        Report->ShowPreparedReport();
    Report->Preview = preview;
    Report->ModalPreview = modal;
    CurReport = Report;
    // Back to designing: page properties read as stored, not as printed.
    DocMode = dmDesigning;
    // A page edited from the preview had a designer of its own, which took
    // the editors with it when it closed.
    qpDesigner = this;
    qpInstallObjectEditors(State, this);
    installEditingEditors();
    State->DrawingSuspended = false;
    InspectorDock->setEnabled(true);
    SetCurPage(qMin(State->CurPageIndex, Report->Pages.GetCount() - 1));
    State->SelectionChanged();
    if (qpDesignerComponent && qpDesignerComponent->OnShow)
        qpDesignerComponent->OnShow(this);
    QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------- closing

void TqpDesignerForm::ExitBClick() { done(QDialog::Accepted); }

// Every close goes through here: in full mode with unsaved changes, save rights and the host
// allowing the query, the operator chooses; Yes saves and keeps the window open if saving fails,
// No closes as Rejected, Cancel keeps the window.
void TqpDesignerForm::done(int result)
{
    // E.g. a host component with CloseQuery false lets the window close without asking.
    const bool ask = FullMode && GetModified() && allowed(qpdrDontSaveReport) &&
                     !(qpDesignerComponent && !qpDesignerComponent->CloseQuery);
    if (ask) {
        const QString text = qpLoadStr(kSaveChanges) + QLatin1Char(' ') + qpLoadStr(kOr) + QLatin1Char(' ') +
                             QFileInfo(CurDocName).fileName() + QLatin1Char('?');
        switch (UiSeam::MessageBox(this, QMessageBox::Question, qpLoadStr(kConfirm), text,
                                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
        case QMessageBox::Yes:
            if (!FileBtn3Click())
                return;
            break;
        case QMessageBox::No:
            result = QDialog::Rejected;
            break;
        default:
            return;
        }
    }
    TqpReportDesigner::done(result);
}

// ---------------------------------------------------------------- settings

void TqpDesignerForm::SaveState()
{
    // Writes the grid, units, editing and display options, the inspector's visibility and split,
    // the dock and toolbar layout and the window placement under the settings root.
    const auto settings = qpOpenSettings();
    const QString key = qpRegRootKey() + kSettingsKey;
    settings->setValue(key + QLatin1String("GridSize"), State->GridSize);
    settings->setValue(key + QLatin1String("GridAlign"), State->GridAlign);
    settings->setValue(key + QLatin1String("GridShow"), State->ShowGrid);
    settings->setValue(key + QLatin1String("Units"), int(State->Units));
    settings->setValue(key + QLatin1String("EditAfterInsert"), State->EditAfterInsert);
    settings->setValue(key + QLatin1String("Selection"), int(State->ShapeMode));
    settings->setValue(key + QLatin1String("PagePosition"), int(State->PagePosition));
    settings->setValue(key + QLatin1String("UnlimitedHeight"), State->UnlimitedHeight);
    settings->setValue(key + QLatin1String("DisableUndo"), State->UndoDisabled);
    settings->setValue(key + QLatin1String("GrayButtons"), Options.GrayButtons);
    settings->setValue(key + QLatin1String("BandTitles"), ShowBandTitles);
    settings->setValue(key + QLatin1String("LocalizedPropNames"), Options.LocalizedPropNames);
    settings->setValue(key + QLatin1String("SyntaxHighlight"), Options.SyntaxHighlight);
    const QString insp = qpRegRootKey() + QLatin1String("/Form/TqpInspForm/");
    // The window is already hidden here: what counts is whether the docks were closed.
    settings->setValue(insp + QLatin1String("isVisible"), !InspectorDock->isHidden());
    settings->setValue(insp + QLatin1String("SplitPos"), InspForm->SplitPos());
    if (FullMode)
        settings->setValue(qpRegRootKey() + QLatin1String("/Form/TqpInsFieldsForm/isVisible"),
                           !InsFieldsDock->isHidden());
    // Frame->saveState records the toolbars' and docks' positions by object name.
    settings->setValue(qpRegRootKey() + kSettingsKey + QLatin1String("Docks"), Frame->saveState());
    SaveWindowPlacement(*settings, qpRegRootKey() + QLatin1String("/Form/TqpDesignerForm"), this);
}

// Reads back what SaveState wrote, with defaults for a first run, clamping values into range.
void TqpDesignerForm::RestoreState()
{
    const auto settings = qpOpenSettings();
    const QString key = qpRegRootKey() + kSettingsKey;
    const auto read = [&](const char *name, const QVariant &def) { return settings->value(key + QLatin1String(name), def); };
    int grid = read("GridSize", 4).toInt();
    // A stored grid size of 0, or text that is not a number, becomes 4.
    State->SetGridSize(grid == 0 ? 4 : grid);
    State->SetGridAlign(read("GridAlign", true).toBool());
    State->SetGridShow(read("GridShow", true).toBool());
    // A stored units value outside 0..2 is clamped, e.g. 7 becomes 2.
    State->SetUnits(TqpReportUnits(qBound(0, read("Units", 0).toInt(), 2)));
    State->EditAfterInsert = read("EditAfterInsert", true).toBool();
    // Clamped to 0..1, default 1.
    State->ShapeMode = TqpShapeMode(qBound(0, read("Selection", 1).toInt(), 1));
    State->PagePosition = quint8(read("PagePosition", 5).toInt());
    State->UnlimitedHeight = read("UnlimitedHeight", false).toBool();
    State->UndoDisabled = read("DisableUndo", false).toBool();
    Options.GrayButtons = read("GrayButtons", false).toBool();
    ShowBandTitles = read("BandTitles", true).toBool();
    Options.LocalizedPropNames = read("LocalizedPropNames", false).toBool();
    Options.SyntaxHighlight = read("SyntaxHighlight", true).toBool();
    GB1->setChecked(State->ShowGrid);
    GB2->setChecked(State->GridAlign);
    const QString insp = qpRegRootKey() + QLatin1String("/Form/TqpInspForm/");
    if (settings->contains(insp + QLatin1String("SplitPos")))
        InspForm->SetSplitPos(std::max(settings->value(insp + QLatin1String("SplitPos")).toInt(), 20));
    if (!Frame->restoreState(settings->value(key + QLatin1String("Docks")).toByteArray()))
        // First opening: the inspector takes most of the right side, so that
        // a text object's properties show without scrolling.
        Frame->resizeDocks({InspectorDock, InsFieldsDock}, {3, 1}, Qt::Vertical);
    // Visibility is set after restoreState so the saved flags win over the restored layout.
    InspectorDock->setVisible(settings->value(qpRegRootKey() + QLatin1String("/Form/TqpInspForm/isVisible"), true).toBool());
    InsFieldsDock->setVisible(
        FullMode && settings->value(qpRegRootKey() + QLatin1String("/Form/TqpInsFieldsForm/isVisible"), true).toBool());
    RestoreWindowPlacement(*settings, qpRegRootKey() + QLatin1String("/Form/TqpDesignerForm"), this);
    unitsToStatus();
}

// ---------------------------------------------------------------- installing

void qpInstallDesigner()
{
    // The factory builds a designer for the global CurReport in the mode given.
    qpDesignerClass = [](bool fullMode) -> TqpReportDesigner * { return new TqpDesignerForm(static_cast<TqpReport *>(CurReport), fullMode); };
    qpDesignerHook = [](TqpReport *report) {
        // The hook owns the form, deletes it when the modal run returns and passes on the dialog's
        // result.
        std::unique_ptr<TqpDesignerForm> form(new TqpDesignerForm(report, true));
        return UiSeam::ShowModal(form.get());
    };
    qpPageEditHook = qpEditPreparedPage;
}

// ---------------------------------------------------------------- editing

namespace {

// A colour button's glyph: its letters over a bar of the colour, a bar in
// the button face when the colour is none.
QIcon colorIcon(const QString &letters, quint32 color)
{
    // The colour bar spans the bottom of the 20-pixel face, from x 2 to 17 and y 15 to 18.
    QPixmap pm = letterIcon(letters).pixmap(20, 20);
    QPainter p(&pm);
    p.fillRect(QRect(2, 15, 16, 4), color == clNone ? QApplication::palette().button().color() : qpToQColor(color));
    return QIcon(pm);
}

} // namespace

// Builds the text, frame and align bars; each property control ends in PropertyClick with its tag,
// and PropActions maps tags to buttons so updateEditing and DesignerKey can set their checks.
void TqpDesignerForm::createPropertyBars()
{
    const auto button = [this](QToolBar *b, int tag, const char *letters, int hint, bool checkable) {
        QAction *a = b->addAction(letterIcon(QString::fromUtf8(letters)), qpLoadStr(hint));
        a->setCheckable(checkable);
        PropActions.insert(tag, a);
        // A checkable button sends its new check state; a plain button sends false.
        connect(a, &QAction::triggered, this, [this, tag](bool on) { PropertyClick(tag, Variant(on)); });
        return a;
    };
    const auto box = [this](QToolBar *b, QComboBox *combo, int tag, int width) {
        // Editable with NoInsert: typed text is applied, never added to the list.
        combo->setEditable(true);
        combo->setFixedWidth(width);
        combo->setInsertPolicy(QComboBox::NoInsert);
        b->addWidget(combo);
        // A pick from the list applies it; Enter in the box is taken by the
        // window's filter. The box reports its text as picked also when it
        // merely loses the focus: the selection's own value changes nothing.
        connect(combo, &QComboBox::activated, this, [this, combo, tag] {
            if (combo->currentText() != combo->property("shown").toString())
                PropertyClick(tag, Variant(combo->currentText()));
        });
        // The tag on the line edit tells eventFilter which property Enter applies to.
        combo->lineEdit()->setProperty("propertyTag", tag);
        combo->lineEdit()->installEventFilter(this);
    };

    FontNameBox = new QFontComboBox;
    FontNameBox->setObjectName(QStringLiteral("C2"));
    FontNameBox->setToolTip(qpLoadStr(59930));
    box(TextBar, FontNameBox, ptFontName, 150);
    FontSizeBox = new QComboBox;
    FontSizeBox->setObjectName(QStringLiteral("C3"));
    // Listed sizes; other sizes can be typed.
    for (int size : {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        FontSizeBox->addItem(QString::number(size));
    FontSizeBox->setToolTip(qpLoadStr(59931));
    box(TextBar, FontSizeBox, ptFontSize, 52);
    TextBar->addSeparator();
    button(TextBar, ptBold, "K", 59932, true);
    button(TextBar, ptItalic, "E", 59933, true);
    button(TextBar, ptUnderline, "A", 59934, true);
    // The font and frame colours start as colour 0 and the fill as none; updateEditing redraws
    // them from the selection.
    ClB2 = TextBar->addAction(colorIcon(QStringLiteral("Rf"), 0), qpLoadStr(59935));
    connect(ClB2, &QAction::triggered, this, [this] { showColorSelector(ClB2, ptFontColor); });
    HlB1 = TextBar->addAction(letterIcon(QStringLiteral("Bd")), qpLoadStr(59936));
    connect(HlB1, &QAction::triggered, this, &TqpDesignerForm::HlB1Click);
    TextBar->addSeparator();
    // The group makes the horizontal alignment buttons exclusive.
    auto *horizontal = new QActionGroup(this);
    for (const auto &[tag, letters, hint] : {std::tuple{ptAlignLeft, "≡l", 59937},
                                             std::tuple{ptAlignCenter, "≡c", 59938},
                                             std::tuple{ptAlignRight, "≡r", 59939},
                                             std::tuple{ptAlignJustify, "≡j", 59940}})
        horizontal->addAction(button(TextBar, tag, letters, hint, true));
    TextBar->addSeparator();
    // The vertical buttons share one tag and tell their bits.
    auto *vertical = new QActionGroup(this);
    for (const auto &[bits, letters, hint] : {std::tuple{0, "⊤", 59941},
                                              std::tuple{int(qptaMiddle), "⊝", 59942},
                                              std::tuple{int(qptaDown), "⊥", 59943}}) {
        QAction *a = TextBar->addAction(letterIcon(QString::fromUtf8(letters)), qpLoadStr(hint));
        a->setCheckable(true);
        a->setData(bits);
        vertical->addAction(a);
        // Vertical buttons are keyed 1000 plus their bits, apart from the property tags;
        // updateEditing looks them up the same way.
        PropActions.insert(1000 + bits, a);
        connect(a, &QAction::triggered, this, [this, bits] { PropertyClick(ptVertical, Variant(bits)); });
    }
    button(TextBar, ptRotation, "90", 59944, true);

    button(FrameBar, ptFrameTop, "▔", 59945, true);
    button(FrameBar, ptFrameLeft, "▏", 59946, true);
    button(FrameBar, ptFrameBottom, "▁", 59947, true);
    button(FrameBar, ptFrameRight, "▕", 59948, true);
    // All and none are plain buttons that act and hold no check.
    button(FrameBar, ptAllFrames, "□", 59949, false);
    button(FrameBar, ptNoFrames, "∅", 59950, false);
    FrameBar->addSeparator();
    ClB1 = FrameBar->addAction(colorIcon(QStringLiteral("Bg"), clNone), qpLoadStr(59951));
    connect(ClB1, &QAction::triggered, this, [this] { showColorSelector(ClB1, ptFillColor); });
    ClB3 = FrameBar->addAction(colorIcon(QStringLiteral("Fc"), 0), qpLoadStr(59952));
    connect(ClB3, &QAction::triggered, this, [this] { showColorSelector(ClB3, ptFrameColor); });
    FrameWidthBox = new QComboBox;
    FrameWidthBox->setObjectName(QStringLiteral("E1"));
    FrameWidthBox->setToolTip(qpLoadStr(59953));
    // Listed widths; Ctrl with a digit in DesignerKey also writes into this box.
    for (const char *w : {"0.5", "1", "1.5", "2", "3", "4", "5", "6"})
        FrameWidthBox->addItem(QLatin1String(w));
    box(FrameBar, FrameWidthBox, ptFrameWidth, 52);
    StB1 = FrameBar->addAction(letterIcon(QStringLiteral("Fs")), qpLoadStr(59954));
    // The line-style button toggles its panel under the button, closing the colour selector first.
    connect(StB1, &QAction::triggered, this, [this] {
        ColorSelector->hide();
        if (LineStylePanel->isVisible()) {
            LineStylePanel->hide();
            return;
        }
        QWidget *w = FrameBar->widgetForAction(StB1);
        LineStylePanel->move(w->mapToGlobal(QPoint(0, w->height())));
        LineStylePanel->show();
    });

    // Glyphs are indexed by command - 1 and hints by command - acAlignLeft.
    const char *alignGlyphs[] = {"|←", "↔", "⇹", "⋯", "→|", "⤒", "↕", "⇳", "⋮", "⤓"};
    constexpr int kFirstAlignHint = 59955; // one message per command, in command order
    for (int command = acAlignLeft; command <= acAlignBottom; ++command) {
        QAction *a = AlignBar->addAction(letterIcon(QString::fromUtf8(alignGlyphs[command - 1])),
                                         qpLoadStr(kFirstAlignHint + command - acAlignLeft));
        AlignActions.insert(command, a);
        connect(a, &QAction::triggered, this, [this, command] {
            // The move restriction is checked again at click time, besides the enabled state
            // updateEditing sets.
            if (allowed(qpdrDontMoveObj))
                Commands->Align(command);
        });
    }
}

// Creates the pop-ups, the inspector, the window-level key actions, the insert-fields command and
// the canvas's context menu; the constructor calls it last.
void TqpDesignerForm::createEditing()
{
    // The selector and the panel drop down under their buttons and close on a click elsewhere.
    ColorSelector = new TqpColorSelector(this);
    ColorSelector->setWindowFlags(Qt::Popup);
    connect(ColorSelector, &TqpColorSelector::ColorSelected, this, [this](quint32 color) {
        ColorSelector->hide();
        // The picked colour is drawn on the button that opened the selector, then applied to the
        // tag showColorSelector stored.
        if (m_selectorButton)
            m_selectorButton->setIcon(colorIcon(m_selectorButton == ClB1   ? QStringLiteral("Bg")
                                                : m_selectorButton == ClB2 ? QStringLiteral("Rf")
                                                                           : QStringLiteral("Fc"),
                                                color));
        PropertyClick(m_selectorTag, Variant(int(color)));
    });
    LineStylePanel = new TqpLineStylePanel(this);
    LineStylePanel->setWindowFlags(Qt::Popup);
    // A style is sent as ptLineStyle plus its number, e.g. style 2 as ptLineStyle + 2, with no
    // value.
    connect(LineStylePanel, &TqpLineStylePanel::StyleSelected, this,
            [this](int style) { PropertyClick(ptLineStyle + style); });

    InspForm = new TqpInspForm(State);
    InspectorDock->setWidget(InspForm);
    InspectorDock->setWindowTitle(InspForm->windowTitle());
    InspectorDock->installEventFilter(this);
    // Inspector height changes refit the dock, folded or not.
    connect(InspForm, &TqpInspForm::heightChanged, this, &TqpDesignerForm::fitInspectorDock);
    // Keys the window takes before the focused control does.
    GrowInspB = new QAction(this);
    GrowInspB->setShortcut(QKeySequence(Qt::Key_F11));
    connect(GrowInspB, &QAction::triggered, this, &TqpDesignerForm::GrowInspector);
    ShowInsFieldsB = new QAction(this);
    ShowInsFieldsB->setShortcut(QKeySequence(Qt::Key_Insert));
    connect(ShowInsFieldsB, &QAction::triggered, this, &TqpDesignerForm::ShowInsFields);
    // Insert shows the insert-fields window only in full mode.
    ShowInsFieldsB->setEnabled(FullMode);
    for (QAction *a : {GrowInspB, ShowInsFieldsB}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }

    InsFieldsB = new QAction(letterIcon(QStringLiteral("W")), qpLoadStr(59795), this);
    connect(InsFieldsB, &QAction::triggered, this, &TqpDesignerForm::InsFieldsClick);
    // In full mode the insert-fields command sits in a Tools submenu and on ToolsBar, which starts
    // hidden.
    if (FullMode) {
        QMenu *extra = new QMenu(qpLoadStr(59836), ToolsMenu);
        extra->addAction(InsFieldsB);
        ToolsMenu->insertMenu(N14, extra);
        ToolsBar->addAction(InsFieldsB);
    }

    Popup1 = new QMenu(this);
    // The menu is rebuilt from the current selection each time the canvas asks for it.
    connect(PageCanvas, &TqpDesignerPage::popupRequested, this, [this](const QPoint &pos) {
        Popup1Popup();
        Popup1->popup(pos);
    });
    FontB = new QAction(qpLoadStr(59769), this);
    connect(FontB, &QAction::triggered, this, &TqpDesignerForm::C2DblClick);
    // Page and position changes refresh the editing controls as well as the status.
    connect(State, &TqpDesignerState::pageChanged, this, &TqpDesignerForm::updateEditing);
    connect(State, &TqpDesignerState::positionChanged, this, &TqpDesignerForm::updateEditing);
}

// Toggles the colour selector under its button; the colour offered is the last selected object's,
// or the state's default when nothing is selected.
void TqpDesignerForm::showColorSelector(QAction *button, int tag)
{
    LineStylePanel->hide();
    if (ColorSelector->isVisible() && m_selectorButton == button) {
        ColorSelector->hide();
        return;
    }
    m_selectorButton = button;
    m_selectorTag = tag;
    const QList<TqpView *> sel = State->Selection();
    quint32 color = tag == ptFillColor ? State->Defaults.FillColor
                    : tag == ptFontColor ? State->Defaults.FontColor
                                         : State->Defaults.FrameColor;
    if (!sel.isEmpty()) {
        TqpView *v = sel.last();
        auto *m = dynamic_cast<TqpMemoView *>(v);
        // Fill and frame colours come from any object; the font colour only from a text object,
        // otherwise the default stays.
        color = tag == ptFillColor ? v->FillColor : tag == ptFrameColor ? v->FrameColor : m ? m->Font.Color : color;
    }
    ColorSelector->SetColor(color);
    QWidget *w = (tag == ptFontColor ? TextBar : FrameBar)->widgetForAction(button);
    // Falls back to the cursor position when the button has no widget on its bar.
    ColorSelector->move(w ? w->mapToGlobal(QPoint(0, w->height())) : QCursor::pos());
    ColorSelector->show();
}

// Applies one property change to the selection through Commands->DoClick; nothing happens without
// a selection or while modifying is restricted. The canvas gets the focus back either way.
void TqpDesignerForm::PropertyClick(int tag, const Variant &value)
{
    if (!allowed(qpdrDontModifyObj) || State->SelCount() == 0)
        return;
    // Success marks the report modified; an EqpError leaves the controls reset from the objects.
    if (guarded([&] { Commands->DoClick(tag, value); })) {
        SetModified(true);
        updateStatus();
    } else {
        updateEditing(); // the boxes show the objects' values again
    }
    // The canvas takes the keys again.
    PageCanvas->setFocus();
}

// Enables commands by page, selection and restrictions, then sets the bars' buttons and boxes from
// the last selected object.
void TqpDesignerForm::updateEditing()
{
    const int count = State->SelCount();
    const bool page = State->Page() != nullptr;
    CutB->setEnabled(page && State->CutEnabled() && allowed(qpdrDontDeleteObj));
    CopyB->setEnabled(page && State->CopyEnabled());
    PasteB->setEnabled(page && Commands->CanPaste() && allowed(qpdrDontCreateObj));
    DeleteB->setEnabled(page && State->DelEnabled() && allowed(qpdrDontDeleteObj));
    SelectAllB->setEnabled(page);
    BringToFrontB->setEnabled(State->ZEnabled() && allowed(qpdrDontMoveObj));
    SendToBackB->setEnabled(State->ZEnabled() && allowed(qpdrDontMoveObj));
    GB3->setEnabled(count > 0 && allowed(qpdrDontMoveObj));
    for (auto it = AlignActions.cbegin(); it != AlignActions.cend(); ++it)
        it.value()->setEnabled(allowed(qpdrDontMoveObj) && Commands->AlignEnabled(it.key()));
    const bool modify = allowed(qpdrDontModifyObj);
    const bool text = modify && State->FontTypEnabled();
    const bool rect = modify && State->RectTypEnabled();
    // Text boxes follow whether the selection takes font properties; the frame width box follows
    // whether it takes frames.
    for (QWidget *w : TextBar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (qobject_cast<QComboBox *>(w))
            w->setEnabled(text);
    FrameWidthBox->setEnabled(rect);
    // Every text-bar button, the colour and highlight buttons included, follows the same test as
    // the boxes.
    for (QAction *a : TextBar->actions())
        if (!a->isSeparator())
            a->setEnabled(text);
    for (QAction *a : FrameBar->actions())
        if (!a->isSeparator())
            a->setEnabled(rect);
    // Insert fields needs a report page, not a dialog page.
    InsFieldsB->setEnabled(page && State->Page()->PageType != ptDialog && allowed(qpdrDontCreateObj));

    // The buttons and boxes follow the last selected object; setting them
    // here triggers nothing, as only the operator's use does.
    const QList<TqpView *> sel = State->Selection();
    if (sel.isEmpty())
        return;
    TqpView *v = sel.last();
    // A band's FrameTyp is its band type, not frame lines: the bars keep what they showed.
    if (v->Kind == vkBand)
        return;
    PropActions.value(ptFrameTop)->setChecked(v->FrameTyp & qpftTop);
    PropActions.value(ptFrameLeft)->setChecked(v->FrameTyp & qpftLeft);
    PropActions.value(ptFrameBottom)->setChecked(v->FrameTyp & qpftBottom);
    PropActions.value(ptFrameRight)->setChecked(v->FrameTyp & qpftRight);
    // The width is shown as a number, e.g. 1.5 as "1.5", and recorded as shown.
    showInBox(FrameWidthBox, QString::number(double(v->FrameWidth)));
    ClB1->setIcon(colorIcon(QStringLiteral("Bg"), v->FillColor));
    ClB3->setIcon(colorIcon(QStringLiteral("Fc"), v->FrameColor));
    auto *m = dynamic_cast<TqpMemoView *>(v);
    if (!m)
        return;
    showInBox(FontNameBox, m->Font.Name);
    showInBox(FontSizeBox, QString::number(m->Font.Size));
    // Style bits as read here: 1 bold, 2 italic, 4 underline.
    PropActions.value(ptBold)->setChecked(m->Font.Style & 1);
    PropActions.value(ptItalic)->setChecked(m->Font.Style & 2);
    PropActions.value(ptUnderline)->setChecked(m->Font.Style & 4);
    ClB2->setIcon(colorIcon(QStringLiteral("Rf"), m->Font.Color));
    // Indexed by the low two alignment bits, so 0 checks left, 1 right, 2 centre and 3 justify.
    const int horizontal[] = {ptAlignLeft, ptAlignRight, ptAlignCenter, ptAlignJustify};
    PropActions.value(horizontal[m->Alignment & 3])->setChecked(true);
    // The vertical bits pick the button keyed 1000 plus those bits, as in createPropertyBars.
    PropActions.value(1000 + (m->Alignment & (qptaMiddle | qptaDown)))->setChecked(true);
    PropActions.value(ptRotation)->setChecked(m->Alignment & qptaVertical);
}

// Records the text as "shown", which the box's activated handler compares with, so a pick that
// changes nothing is not applied.
void TqpDesignerForm::showInBox(QComboBox *box, const QString &text)
{
    box->setEditText(text);
    box->setProperty("shown", text);
}

// Rebuilt on each request: the common commands, then the kind's own items from qpDefinePopupMenu.
void TqpDesignerForm::Popup1Popup()
{
    Popup1->clear();
    for (QAction *a : {CutB, CopyB, PasteB, DeleteB, SelectAllB})
        Popup1->addAction(a);
    Popup1->addSeparator();
    Popup1->addAction(EditB);
    // updateStatus runs first so the commands' enabled state matches the selection.
    updateStatus();
    // One object adds its own items; several only when they are of one kind
    // and not bands, through the last selected one.
    const QList<TqpView *> sel = State->Selection();
    if (sel.isEmpty())
        return;
    TqpView *last = sel.last();
    // Add-ins must also share a class name to count as one kind.
    const bool compatible = std::all_of(sel.cbegin(), sel.cend(), [last](const TqpView *v) {
        return v->Kind == last->Kind && (v->Kind != vkAddIn || v->ClassName() == last->ClassName());
    });
    if (sel.size() > 1 && (last->Kind == vkBand || !compatible))
        return;
    qpDefinePopupMenu(Popup1, last, State);
    // Text objects also get the font and highlight items, when modifying is allowed.
    if (last->Kind == vkText && allowed(qpdrDontModifyObj)) {
        Popup1->addAction(FontB);
        Popup1->addAction(HlB1);
    }
}

void TqpDesignerForm::InsFieldsClick()
{
    // The insert-fields dialog runs on the commands; an EqpError is shown and the status is
    // refreshed either way.
    guarded([this] { TqpInsertFieldsForm::Run(*Commands, this); });
    updateStatus();
}

// F11: the inspector dock is shown, raised and grown.
void TqpDesignerForm::GrowInspector()
{
    InspectorDock->show();
    InspectorDock->raise();
    InspForm->Grow();
}

// Only on report pages in full mode; the focus goes to the field list.
void TqpDesignerForm::ShowInsFields()
{
    const TqpPage *page = State->Page();
    if (!FullMode || !page || page->PageType != ptReport)
        return;
    InsFieldsDock->show();
    InsFieldsDock->raise();
    InsFieldsForm->FieldList()->setFocus();
}

// Folds the inspector, remembering the dock's height, or unfolds it; fitInspectorDock then sizes
// the dock once the inspector reports its new height.
void TqpDesignerForm::InspectorCaptionDblClick()
{
    // A dock under 31 pixels high is treated like a folded one, so the click unfolds it.
    if (!InspForm->IsFolded() && InspectorDock->height() >= 31) {
        m_inspHeight = InspectorDock->height();
        InspForm->SetFolded(true);
        return;
    }
    if (m_inspHeight <= 0) // squeezed by hand rather than folded: its natural height
        m_inspHeight = InspectorDock->sizeHint().height();
    InspForm->SetFolded(false);
}

// Sizes the dock from the difference between its height and the form's; e.g. a dock 300 high over
// a form 280 high gives a frame of 20, which becomes the folded dock's maximum.
void TqpDesignerForm::fitInspectorDock()
{
    // The caption bar and the frame below the contents, which the dock adds.
    const int frame = InspectorDock->height() - InspForm->height();
    if (InspForm->IsFolded()) {
        InspectorDock->setMaximumHeight(frame);
        return;
    }
    InspectorDock->setMaximumHeight(QWIDGETSIZE_MAX);
    // The remembered height is used once and cleared.
    const int height = std::exchange(m_inspHeight, 0);
    if (height <= 0)
        return;
    // The dock area shares out its height by the docks' limits: held at the
    // old height until the layout has followed, then free again.
    InspForm->setMinimumHeight(std::max(height - frame, 0));
    // A zero timer lifts the minimum on the next pass of the event loop, after the layout has
    // taken the height.
    QTimer::singleShot(0, InspForm, [this] { InspForm->setMinimumHeight(0); });
}

// Opens the highlight editor on the commands, with the same restriction and selection checks as
// PropertyClick.
void TqpDesignerForm::HlB1Click()
{
    if (!allowed(qpdrDontModifyObj) || State->SelCount() == 0)
        return;
    TqpHighlightForm::Edit(*Commands, this);
    updateStatus();
}

// A font dialog seeded with the last selected text object's font; only the attributes changed in
// the dialog are copied to each selected text object.
void TqpDesignerForm::C2DblClick()
{
    const QList<TqpView *> sel = State->Selection();
    auto *last = sel.isEmpty() ? nullptr : dynamic_cast<TqpMemoView *>(sel.last());
    // Restriction bit 0x04 of the last object stops the dialog; bit 0x08 of an object leaves it
    // out of the copy below.
    if (!last || !allowed(qpdrDontEditObj) || (last->Restrictions & 0x04))
        return;
    const TqpFont start = last->Font;
    TqpFontDialog dialog(start, this);
    if (UiSeam::ShowModal(&dialog) != QDialog::Accepted)
        return;
    const TqpFont chosen = dialog.SelectedFont();
    // The edits sit between State->BeforeChange and AfterChange, which also marks the report
    // modified.
    State->BeforeChange();
    for (TqpView *v : sel) {
        auto *m = dynamic_cast<TqpMemoView *>(v);
        if (!m || (m->Restrictions & 0x08))
            continue;
        // Only what the operator changed: the other attributes of each object stay its own.
        if (chosen.Name != start.Name)
            m->Font.Name = chosen.Name;
        if (chosen.Size != start.Size)
            m->Font.Size = chosen.Size;
        if (chosen.Style != start.Style)
            m->Font.Style = chosen.Style;
        if (chosen.Color != start.Color)
            m->Font.Color = chosen.Color;
    }
    AfterChange();
    State->Redraw();
    updateStatus();
    InspForm->FillInspFields();
}

// Points the global font and highlight editors at this window; FileBtn4Click calls it again after
// a preview, and the destructor clears them.
void TqpDesignerForm::installEditingEditors()
{
    // The inspector's editor buttons of the font and the highlight.
    qpFontEditor = [this](TqpObject *) { C2DblClick(); };
    qpHighlightEditor = [this](TqpObject *) { HlB1Click(); };
}
