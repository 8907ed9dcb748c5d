/*
 * A dialog for editing the options of a TqpTextExport. The constructor lays out the widgets and
 * widens the dialog when translated texts need more room. Fill loads the filter's settings, except
 * that the encoding is taken from the settings store when a valid one was saved there. ReadBack
 * writes the widgets back to the filter. The encoding index is stored again whenever the dialog is
 * accepted, so the store and the filter can differ until ReadBack runs.
 */
#include "text_export_form.h"

#include "report/core/conversions.h"
#include "report/core/exceptions.h"
#include "report/core/settings_store.h"
#include "report/core/string_table.h"
#include "report/expr/data_access.h"
#include "text_export.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {

enum : int {
    kMsgCaption = 54800,
    kMsgEmptyLines = 54801,
    kMsgEncoding = 54802,
    kMsgFrames = 54803,
    kMsgPseudographic = 54804,
    kMsgPageBreaks = 54805,
    kMsgScale = 54806,
    kMsgUtf8 = 54807,
    kMsgWindows1254 = 54808,
    kMsgDos857 = 54809,
};

// The setting lives under the application's settings root, so each export of any report starts
// from the same remembered choice.
QString encodingKey() { return qpRegRootKey() + QStringLiteral("/Export/TXT/Encoding"); }

// A scale that is no number, or none that makes a grid (zero, negative), is 1.
double scaleOf(const QString &text)
{
    try {
        const double v = qpStrToFloat(text);
        return v > 0 ? v : 1;
    } catch (const EqpError &) {
        return 1;
    }
}

} // namespace

TqpTXTExportForm::TqpTXTExportForm(QWidget *parent) : TqpExportOptionsDialog(QSize(229, 209), kMsgCaption, parent)
{
    setObjectName(QStringLiteral("qpTXTExportForm"));
    GroupBox1 = named(new QGroupBox(this), "GroupBox1", {8, 4, 213, 161});
    CB1 = named(new QCheckBox(qpLoadStr(kMsgEmptyLines), GroupBox1), "CB1", {12, 14, 193, 17});
    Label4 = named(new QLabel(qpLoadStr(kMsgEncoding), GroupBox1), "Label4", {12, 35, 100, 16});
    CBEncoding = named(new QComboBox(GroupBox1), "CBEncoding", {12, 31, 193, 21});
    CBEncoding->addItems({qpLoadStr(kMsgUtf8), qpLoadStr(kMsgWindows1254), qpLoadStr(kMsgDos857)});
    Label4->setBuddy(CBEncoding);
    // The label keeps its height but shrinks or grows to its text's width. The combo box is then
    // placed 6 pixels to its right at its natural width, so its position follows the translated
    // caption.
    Label4->resize(Label4->sizeHint().width(), Label4->height());
    CBEncoding->setGeometry(Label4->x() + Label4->width() + 6, 31, CBEncoding->sizeHint().width(), 21);
    CB3 = named(new QCheckBox(qpLoadStr(kMsgFrames), GroupBox1), "CB3", {12, 54, 193, 17});
    CB4 = named(new QCheckBox(qpLoadStr(kMsgPseudographic), GroupBox1), "CB4", {28, 74, 177, 17});
    CB5 = named(new QCheckBox(qpLoadStr(kMsgPageBreaks), GroupBox1), "CB5", {12, 94, 193, 17});
    Label1 = named(new QLabel(qpLoadStr(kMsgScale), GroupBox1), "Label1", {12, 128, 82, 16});
    Label2 = named(new QLabel(QStringLiteral("X"), GroupBox1), "Label2", {96, 128, 10, 16});
    E1 = named(new QLineEdit(GroupBox1), "E1", {108, 125, 40, 21});
    Label3 = named(new QLabel(QStringLiteral("Y"), GroupBox1), "Label3", {154, 128, 10, 16});
    E2 = named(new QLineEdit(GroupBox1), "E2", {166, 125, 40, 21});
    // The stored layout is 229 pixels wide; where the font needs more room
    // for a box's text the dialog grows rather than cut the text.
    int right = CBEncoding->x() + CBEncoding->width();
    for (QCheckBox *cb : {CB1, CB3, CB4, CB5})
        right = std::max(right, cb->x() + cb->sizeHint().width());
    // Eight pixels are kept as a right margin. Example: a box at x 12 that needs 230 pixels gives
    // right = 242 and extra = 242 + 8 - 213 = 37, so the dialog grows from 229 to 266 pixels.
    const int extra = std::max(0, right + 8 - GroupBox1->width());
    if (extra > 0) {
        setFixedSize(width() + extra, height());
        GroupBox1->resize(GroupBox1->width() + extra, GroupBox1->height());
        for (QCheckBox *cb : {CB1, CB3, CB4, CB5})
            cb->resize(cb->width() + extra, cb->height());
    }
    // The buttons move right by the same extra amount, so they stay aligned with the widened group
    // box.
    placeButtons({64 + extra, 174, 75, 25}, {146 + extra, 174, 75, 25});
    // Box-drawing characters only matter when frames are exported, so the pseudographic box
    // follows the frames box.
    connect(CB3, &QCheckBox::toggled, CB4, &QWidget::setEnabled);
    // Only an accepted dialog stores the encoding, so Cancel leaves the previously remembered
    // choice in place.
    connect(this, &QDialog::accepted, this,
            [this] { qpOpenSettings()->setValue(encodingKey(), CBEncoding->currentIndex()); });
}

void TqpTXTExportForm::Fill(const TqpTextExport &filter)
{
    CB1->setChecked(filter.KillEmptyLines);
    // The operator's last choice, else the filter's.
    const int encoding = qpOpenSettings()->value(encodingKey(), int(filter.Encoding)).toInt();
    // A stored value outside teUtf8..teDos857 cannot name a combo item, so the filter's own
    // encoding is used instead.
    CBEncoding->setCurrentIndex(encoding >= teUtf8 && encoding <= teDos857 ? encoding : int(filter.Encoding));
    CB3->setChecked(filter.ExportFrames);
    CB4->setChecked(filter.UsePseudographic);
    // This is set explicitly because setChecked emits toggled only when the state changes. With
    // frames off, CB3 stays unchecked, no signal fires, and CB4 would otherwise stay enabled.
    CB4->setEnabled(filter.ExportFrames);
    CB5->setChecked(filter.PageBreaks);
    E1->setText(qpFloatToStr(filter.ScaleX));
    E2->setText(qpFloatToStr(filter.ScaleY));
}

void TqpTXTExportForm::ReadBack(TqpTextExport &filter) const
{
    filter.ScaleX = scaleOf(E1->text());
    filter.ScaleY = scaleOf(E2->text());
    filter.KillEmptyLines = CB1->isChecked();
    // The cast relies on the combo items being added in the order of TqpTextEncoding.
    filter.Encoding = TqpTextEncoding(CBEncoding->currentIndex());
    filter.ExportFrames = CB3->isChecked();
    filter.UsePseudographic = CB4->isChecked();
    filter.PageBreaks = CB5->isChecked();
}
