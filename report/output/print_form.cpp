/*
 * Builds the print dialog with fixed pixel geometry, fills its texts from the string table, and
 * lets TqpReport::PrintPreparedReportDlg read the chosen range, copies, collation and page parity
 * from the public widgets before it calls PrintPreparedReport. A printer chosen in CB1 goes
 * straight to Prn through CB1Click, and done sends every exit through FormDeactivate, which puts
 * back OldIndex unless the result is Accepted. E2, Label3 and PB1 get extra behaviour through
 * eventFilter rather than through subclasses. The constructor lays out every widget before
 * FormCreate loads the texts and grows the layout to fit them.
 */
#include "print_form.h"

#include "application.h"
#include "modal_seam.h"
#include "platform_printers.h"
#include "preview.h"
#include "report/printer/printer.h"
#include "printer_properties_form.h"
#include "report/core/conversions.h"
#include "report/core/string_table.h"
#include "report/engine/prepared_pages.h"
#include "report/model/report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <algorithm>

namespace {

// String-table ids passed to qpLoadStr for the dialog's captions and for the nothing-to-print
// message.
enum : int {
    kMsgOk = 55000,
    kMsgCancel = 55001,
    kMsgCaption = 53040,
    kMsgPrinter = 53041,
    kMsgName = 53042,
    kMsgProperties = 53043,
    kMsgRange = 53044,
    kMsgAll = 53045,
    kMsgCurrentPage = 53046,
    kMsgPages = 53047,
    kMsgRangeHint = 53048,
    kMsgCopies = 53049,
    kMsgCopyCount = 53050,
    kMsgCollate = 53051,
    kMsgPrint = 53052,
    kMsgAllPages = 53053,
    kMsgOddPages = 53054,
    kMsgEvenPages = 53055,
    kMsgNothingToPrint = 59302,
};

// A sheet with its page number, the figure the collate pictures are made of.
void drawSheet(QPainter &p, int x, int y, int w, int h, int number)
{
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    // A one-pixel pen rectangle covers one pixel more than its size, so the outline is w-1 by h-1
    // and the sheet stays inside w by h. The number is centred in the upper half, two pixels down.
    p.drawRect(x, y, w - 1, h - 1);
    p.drawText(QRect(x, y + 2, w, h / 2), Qt::AlignCenter, QString::number(number));
}

QFont pictureFont()
{
    // A pixel size rather than a point size keeps the numbers in step with the fixed-size pictures
    // whatever the screen's DPI.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(10);
    font.setBold(true);
    return font;
}

// Two sets of pages 1, 2, 3, each set a stack: the engine's collated copies.
QImage collatedPicture()
{
    // The size is what the loop reaches. The second set starts at x 40, its sheet 3 sits 14
    // further right and is 20 wide, so 40+14+20 = 74. Sheet 1 sits 14 down and is 39 high, so
    // 14+39 = 53.
    QImage image(74, 53, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent); // the silver of the stored pictures
    QPainter p(&image);
    p.setFont(pictureFont());
    // Sheet 3 is drawn first, at (14, 0), and sheet 1 last, at (0, 14), so 1 lies on top at the
    // front with 3 behind it.
    for (int set = 0; set < 2; ++set)
        for (int number = 3; number >= 1; --number)
            drawSheet(p, set * 40 + (number - 1) * 7, (3 - number) * 7, 20, 39, number);
    return image;
}

// Pages 1, 1, 2, 2, 3, 3: the printer's own copies, page by page.
QImage uncollatedPicture()
{
    // The back copy of sheet 3 starts at 2*33+6 = 72 and is 20 wide, giving 92. The front copy
    // sits 6 down and is 34 high, giving 40.
    QImage image(92, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setFont(pictureFont());
    // For each page the copy at (6, 0) is drawn first and the one at (0, 6) over it, so every page
    // shows as a pair.
    for (int number = 1; number <= 3; ++number)
        for (int copy = 1; copy >= 0; --copy)
            drawSheet(p, (number - 1) * 33 + copy * 6, (1 - copy) * 6, 20, 34, number);
    return image;
}

// The printer in front of each name of the printer list.
QPixmap printerIcon()
{
    // 18 by 16 is the size PrinterItemDelegate::paint asks of the icon, so it is drawn unscaled.
    QImage image(18, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent); // the olive of the stored icon
    QPainter p(&image);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(5, 1, 8, 6);       // paper
    p.setBrush(QColor(192, 192, 192));
    p.drawRect(1, 6, 16, 6);      // body
    p.setBrush(QColor(128, 128, 128));
    p.drawRect(3, 12, 12, 2);     // tray
    p.fillRect(13, 8, 2, 2, Qt::green);
    return QPixmap::fromImage(image);
}

// Rows of 16 pixels: the icon two pixels from the left, the name at 24 and
// one pixel down.
class PrinterItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The base width is kept, but every row is forced to the icon's 16 pixels.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), 16};
    }
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        // None of the base painting runs, so the background is filled here, in the highlight
        // colour for the selected row.
        p->fillRect(option.rect, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        p->drawPixmap(option.rect.left() + 2, option.rect.top(), icon.pixmap(18, 16));
        p->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        p->drawText(option.rect.adjusted(24, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, index.data().toString());
    }
};

QLabel *label(QWidget *parent, const char *name, const QRect &at)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(at);
    return l;
}

// Sets the object name and geometry of a child whose parent was given at construction, and returns
// it with its own type, so creating, naming and placing a widget fit on one line.
template <class W> W *named(W *widget, const char *name, const QRect &at)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(at);
    return widget;
}

} // namespace

TqpPrintForm::TqpPrintForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("qpPrintForm"));
    // fitRangeHint enlarges this later when the hint text needs more room.
    setFixedSize(485, 226);

    GroupBox1 = named(new QGroupBox(this), "GroupBox1", {8, 4, 469, 53});
    Label4 = label(GroupBox1, "Label4", {12, 24, 38, 16});
    CB1 = named(new QComboBox(GroupBox1), "CB1", {52, 20, 309, 22});
    CB1->setItemDelegate(new PrinterItemDelegate(CB1));
    Label4->setBuddy(CB1);
    PropButton = named(new QPushButton(GroupBox1), "PropButton", {370, 19, 89, 25});

    GroupBox2 = named(new QGroupBox(this), "GroupBox2", {8, 60, 261, 125});
    RB1 = named(new QRadioButton(GroupBox2), "RB1", {12, 18, 150, 18});
    RB1->setChecked(true);
    RB2 = named(new QRadioButton(GroupBox2), "RB2", {12, 38, 150, 18});
    RB3 = named(new QRadioButton(GroupBox2), "RB3", {12, 60, 80, 18});
    E2 = named(new QLineEdit(GroupBox2), "E2", {92, 58, 157, 21});
    Label2 = label(GroupBox2, "Label2", {12, 82, 237, 39});
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    GroupBox3 = named(new QGroupBox(this), "GroupBox3", {276, 60, 201, 125});
    Label1 = label(GroupBox3, "Label1", {12, 24, 100, 16});
    // E1 starts at one copy. The validator allows 1 to MaxCopies, and three characters are enough
    // for MaxCopies.
    E1 = named(new QLineEdit(QStringLiteral("1"), GroupBox3), "E1", {116, 20, 49, 21});
    E1->setValidator(new QIntValidator(1, MaxCopies, E1));
    E1->setMaxLength(3);
    Label1->setBuddy(E1);
    qpSpeedButton1 = named(new QToolButton(GroupBox3), "qpSpeedButton1", {165, 20, 16, 11});
    qpSpeedButton1->setArrowType(Qt::UpArrow);
    qpSpeedButton2 = named(new QToolButton(GroupBox3), "qpSpeedButton2", {165, 31, 16, 10});
    qpSpeedButton2->setArrowType(Qt::DownArrow);
    // The box has no text of its own; Label3 carries it, and the event filter makes a click on it
    // toggle the box.
    CollateCB = named(new QCheckBox(GroupBox3), "CollateCB", {12, 72, 16, 17});
    CollateCB->setChecked(true);
    Label3 = label(GroupBox3, "Label3", {30, 73, 50, 16});
    Label3->setBuddy(CollateCB);
    // A plain widget whose painting eventFilter takes over to show the collate picture.
    PB1 = named(new QWidget(GroupBox3), "PB1", {100, 60, 92, 53});

    Label5 = label(this, "Label5", {8, 196, 30, 16});
    CB2 = named(new QComboBox(this), "CB2", {40, 192, 150, 22});
    Label5->setBuddy(CB2);
    Button1 = named(new QPushButton(this), "Button1", {316, 192, 77, 25});
    Button1->setDefault(true);
    Button2 = named(new QPushButton(this), "Button2", {400, 192, 77, 25});

    // activated fires only on a user's choice, not on setCurrentIndex, so FormCreate can select
    // the shown printer without calling SetPrinterIndex.
    connect(CB1, &QComboBox::activated, this, [this] { Guarded([this] { CB1Click(); }); });
    connect(PropButton, &QPushButton::clicked, this, [this] { Guarded([this] { PropButtonClick(); }); });
    connect(RB3, &QRadioButton::clicked, this, &TqpPrintForm::RB3Click);
    connect(qpSpeedButton1, &QToolButton::clicked, this, [this] { Guarded([this] { qpSpeedButton1Click(); }); });
    connect(qpSpeedButton2, &QToolButton::clicked, this, [this] { Guarded([this] { qpSpeedButton2Click(); }); });
    // toggled also fires for setChecked from code, so the picture follows the DefaultCollate set
    // by PrintPreparedReportDlg.
    connect(CollateCB, &QCheckBox::toggled, this, &TqpPrintForm::CollateCBClick);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    E2->installEventFilter(this);
    Label3->installEventFilter(this);
    PB1->installEventFilter(this);

    // "Özellikler" of a system printer opens our list of its driver's options.
    if (!TqtPlatformPrinters::PropertiesDialogHook)
        TqtPlatformPrinters::PropertiesDialogHook = &TqpPrinterPropertiesForm::Run;
    // Runs last because it uses every widget created above.
    FormCreate();
}

void TqpPrintForm::FormCreate()
{
    const QPixmap icon = printerIcon();
    // Only platform printers are listed. The virtual printer's name is last, at
    // VirtualPrinterIndex, so the loop stops before it and row i of CB1 is Prn index i.
    for (int i = 0; i < Prn->VirtualPrinterIndex; ++i)
        CB1->addItem(icon, Prn->PrinterNames.at(i));
    // Taken before anything can change the printer, for FormDeactivate.
    OldIndex = Prn->PrinterIndex;
    // On the virtual printer the list shows the platform's own current one.
    const int shown = Prn->IsVirtual() && Prn->Platform() ? Prn->Platform()->currentIndex() : Prn->PrinterIndex;
    CB1->setCurrentIndex(shown);
    PB1->update();

    setWindowTitle(qpLoadStr(kMsgCaption));
    GroupBox1->setTitle(qpLoadStr(kMsgPrinter));
    Label4->setText(qpLoadStr(kMsgName));
    PropButton->setText(qpLoadStr(kMsgProperties));
    GroupBox2->setTitle(qpLoadStr(kMsgRange));
    RB1->setText(qpLoadStr(kMsgAll));
    RB2->setText(qpLoadStr(kMsgCurrentPage));
    RB3->setText(qpLoadStr(kMsgPages));
    Label2->setText(qpLoadStr(kMsgRangeHint));
    GroupBox3->setTitle(qpLoadStr(kMsgCopies));
    Label1->setText(qpLoadStr(kMsgCopyCount));
    Label3->setText(qpLoadStr(kMsgCollate));
    Label5->setText(qpLoadStr(kMsgPrint));
    CB2->addItems({qpLoadStr(kMsgAllPages), qpLoadStr(kMsgOddPages), qpLoadStr(kMsgEvenPages)});
    Button1->setText(qpLoadStr(kMsgOk));
    Button2->setText(qpLoadStr(kMsgCancel));

    CB2->setCurrentIndex(0);
    Label5->adjustSize();
    // Label5's width depends on the loaded text. right() is its last pixel, so right()+1 is its
    // end and CB2 starts 11 pixels after it. For example, a label at x 8 that is 30 wide has
    // right() 37, which puts CB2 at 49.
    CB2->move(Label5->geometry().right() + 1 + 11, CB2->y());
    // Must follow the texts, because the hint's needed height depends on them.
    fitRangeHint();
}

void TqpPrintForm::fitRangeHint()
{
    // The hint takes as many lines as the desktop's font needs; the page
    // range and copies boxes, the row below them and the dialog grow by
    // what it lacks, so that its last line is not cut off.
    const int lack = Label2->heightForWidth(Label2->width()) - Label2->height();
    // A hint that fits leaves the layout as it is, so nothing ever shrinks.
    if (lack <= 0)
        return;
    // Example: the text needs 56 pixels at width 237 and the label is 39 high, so lack is 17. The
    // label, both boxes and the dialog grow by 17, and the bottom row moves 17 down.
    Label2->resize(Label2->width(), Label2->height() + lack);
    for (QWidget *box : {static_cast<QWidget *>(GroupBox2), static_cast<QWidget *>(GroupBox3)})
        box->resize(box->width(), box->height() + lack);
    for (QWidget *below : {static_cast<QWidget *>(Label5), static_cast<QWidget *>(CB2),
                           static_cast<QWidget *>(Button1), static_cast<QWidget *>(Button2)})
        below->move(below->x(), below->y() + lack);
    setFixedSize(width(), height() + lack);
}

// The choice takes effect at once. FormDeactivate undoes it if the dialog is not accepted.
void TqpPrintForm::CB1Click() { Prn->SetPrinterIndex(CB1->currentIndex()); }

void TqpPrintForm::PropButtonClick() { Prn->PropertiesDlg(); }

// Typing a page list selects the pages option.
void TqpPrintForm::E2Click() { RB3->setChecked(true); }

// Giving E2 focus also reaches E2Click through the event filter, which leaves RB3 checked.
void TqpPrintForm::RB3Click() { E2->setFocus(); }

void TqpPrintForm::qpSpeedButton1Click()
{
    // The sum is widened to 64 bits, so a text at the top of the int range does not overflow when
    // one is added. The result is then held at MaxCopies, so 999 stays 999.
    E1->setText(QString::number(std::min<qint64>(qint64(qpStrToInt(E1->text())) + 1, MaxCopies)));
}

// Capped here as well; DoPrintReport raises any value below one to one.
int TqpPrintForm::Copies() const { return std::min(qpStrToInt(E1->text()), MaxCopies); }

// A default above the limit is cut, so 5000 shows as 999.
void TqpPrintForm::SetCopies(int copies) { E1->setText(QString::number(std::min(copies, MaxCopies))); }

void TqpPrintForm::qpSpeedButton2Click()
{
    // Held at one, so 1 gives max(0, 1) = 1.
    E1->setText(QString::number(std::max(qpStrToInt(E1->text()) - 1, 1)));
}

void TqpPrintForm::Label3Click() { CollateCB->toggle(); }

void TqpPrintForm::CollateCBClick() { PB1->update(); }

void TqpPrintForm::PB1Paint(QPainter &painter)
{
    // The whole widget is filled first, because eventFilter suppresses PB1's own painting.
    painter.fillRect(PB1->rect(), palette().color(QPalette::Button));
    if (CollateCB->isChecked())
        painter.drawImage(8, 0, collatedPicture());
    else
        painter.drawImage(0, 8, uncollatedPicture());
}

void TqpPrintForm::FormDeactivate()
{
    // Cancel, Escape and closing all land here and put back the printer that was current when the
    // dialog opened. SetPrinterIndex ignores the call when the printer never changed.
    if (result() != QDialog::Accepted)
        Prn->SetPrinterIndex(OldIndex);
}

bool TqpPrintForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == E2 && event->type() == QEvent::FocusIn) {
        // Falls through to the base filter, so E2 still receives its focus.
        E2Click();
    } else if (watched == Label3 &&
               (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
               static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        Label3Click();
        // Presses and double-clicks are both consumed, so each quick click toggles the box once.
        return true;
    } else if (watched == PB1 && event->type() == QEvent::Paint) {
        QPainter painter(PB1);
        PB1Paint(painter);
        // Returning true keeps PB1 from painting over the picture.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TqpPrintForm::showEvent(QShowEvent *event)
{
    // Centred on the primary screen's available area. Without a screen the position stays as it
    // is.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
    // Set after the base call, once the dialog is visible.
    E1->setFocus();
}

void TqpPrintForm::done(int result)
{
    // result() would otherwise still hold the previous value, and FormDeactivate decides on it.
    setResult(result);
    FormDeactivate();
    QDialog::done(result);
}

void TqpReport::PrintPreparedReportDlg()
{
    // Only the virtual printer in the list: the platform has none.
    if (!EMFPages || !Prn || Prn->VirtualPrinterIndex == 0)
        return;
    // With a preview open, its own Print does the work.
    if (Preview) {
        Preview->Print();
        return;
    }
    if (EMFPages->GetCount() == 0) {
        // Empty prepared pages end with a message instead of a dialog.
        UiSeam::ShowMessage(qpLoadStr(kMsgNothingToPrint));
        return;
    }
    TqpPrintForm form;
    form.RB2->setEnabled(false); // there is no current page outside the preview
    form.SetCopies(DefaultCopies);
    form.CollateCB->setChecked(DefaultCollate);
    // When ShowPrintDialog is false, the defaults set above print without showing the form.
    if (ShowPrintDialog && UiSeam::ShowModal(&form) != QDialog::Accepted)
        return;
    // All pages sends an empty string. RB2 is disabled, so the other case is RB3 with E2's list.
    const QString pageNumbers = form.RB1->isChecked() ? QString() : form.E2->text();
    PrintPreparedReport(pageNumbers, form.Copies(), form.CollateCB->isChecked(),
                        TqpPrintPages(form.CB2->currentIndex()));
}
