/*
 * Builds the report-font dialog and converts a report font's style bits to and from check boxes.
 * The constructor fills each control from the given font and connects the face box, the size box
 * and the four style boxes to showSample. showSample rebuilds the sample label's font from those
 * controls. SelectedFont starts from the original font and copies back the size, style bits and
 * colour. It copies the face only when the operator changed it.
 */
#include "report/designer/font_dialog.h"

#include "platform/canvas/canvas.h"
#include "report/designer/color_selector.h"
#include "report/designer/dialog_buttons.h"
#include "report/designer/editor_strings.h"
#include "report/core/string_table.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// String-table ids passed to qpLoadStr for the caption, the sample text and the face and size
// labels.
constexpr int kCaption = 59771, kSample = 59772, kFace = 59930, kSize = 59931;
// Bold, italic, underline, strike-out in the order of their bits.
constexpr int kStyleTexts[] = {59932, 59933, 59934, 59770};

} // namespace

TqpFontDialog::TqpFontDialog(const TqpFont &font, QWidget *parent) : QDialog(parent), m_start(font)
{
    setWindowTitle(qpLoadStr(kCaption));
    m_name = new QFontComboBox(this);
    // The face the page is drawn with, so that the box shows the font the
    // operator sees (its stand-in when the named one is not installed).
    m_name->setCurrentFont(QFont(drawnFontFamily(font.Name)));
    m_shownName = m_name->currentText();
    m_size = new QSpinBox(this);
    m_size->setRange(1, 999);
    m_size->setValue(font.Size);
    auto *styles = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        m_styles[i] = new QCheckBox(qpLoadStr(kStyleTexts[i]), this);
        // Bit i of Style checks box i. For example, Style 5 (bits 1 and 4) checks bold and
        // underline.
        m_styles[i]->setChecked(font.Style & (1 << i));
        styles->addWidget(m_styles[i]);
        connect(m_styles[i], &QCheckBox::toggled, this, &TqpFontDialog::showSample);
    }
    styles->addStretch();
    m_color = new TqpColorButton(false, this);
    m_color->SetColor(font.Color);
    m_sample = new QLabel(qpLoadStr(kSample), this);
    m_sample->setFrameShape(QFrame::StyledPanel);
    m_sample->setAlignment(Qt::AlignCenter);
    m_sample->setMinimumSize(320, 70);

    auto *form = new QFormLayout;
    form->addRow(qpLoadStr(kFace), m_name);
    form->addRow(qpLoadStr(kSize), m_size);
    form->addRow(styles);
    form->addRow(qpLoadStr(qpsColor) + QLatin1Char(':'), m_color);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_sample, 1);
    layout->addWidget(qpOkCancelButtons(this));
    connect(m_name, &QFontComboBox::currentFontChanged, this, &TqpFontDialog::showSample);
    connect(m_size, &QSpinBox::valueChanged, this, &TqpFontDialog::showSample);
    showSample();
}

// Only the single-bit values 1, 2, 4 and 8 find a box. A combination such as 3, or 0, returns
// nullptr.
QCheckBox *TqpFontDialog::StyleBox(int bit) const
{
    for (int i = 0; i < 4; ++i)
        if (bit == 1 << i)
            return m_styles[i];
    return nullptr;
}

// The inverse of the constructor's mapping: box i sets bit i, so bold plus strike-out gives 9.
int TqpFontDialog::styleSet() const
{
    int set = 0;
    for (int i = 0; i < 4; ++i)
        if (m_styles[i]->isChecked())
            set |= 1 << i;
    return set;
}

void TqpFontDialog::showSample()
{
    // The sample uses the real installed face from the box, the point size and the style bits.
    QFont f = m_name->currentFont();
    f.setPointSize(m_size->value());
    const int set = styleSet();
    f.setBold(set & 1);
    f.setItalic(set & 2);
    f.setUnderline(set & 4);
    f.setStrikeOut(set & 8);
    m_sample->setFont(f);
}

TqpFont TqpFontDialog::SelectedFont() const
{
    TqpFont result = m_start;
    // Plain text comparison with the face shown at start. Choosing the same face again leaves the
    // stored name as it was.
    if (m_name->currentText() != m_shownName)
        result.Name = m_name->currentText();
    result.Size = m_size->value();
    result.Style = styleSet();
    result.Color = m_color->Color();
    return result;
}
