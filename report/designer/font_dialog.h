#pragma once
// The designer's font dialog for a report font: the face, the size, the
// four style flags a report font has, the colour and a sample. It offers
// exactly what a report font holds, so a bold font shows as bold and
// nothing else.

#include "report/model/stream_utils.h"

#include <QDialog>

class QCheckBox;
class QFontComboBox;
class QLabel;
class QSpinBox;
class TqpColorButton;

class TqpFontDialog : public QDialog {
    Q_OBJECT
public:
    explicit TqpFontDialog(const TqpFont &font, QWidget *parent = nullptr);

    // The chosen font. What the operator left alone stays as the dialog
    // started, even when the face box shows a stand-in for a font that is
    // not installed; the character set is not offered and stays.
    TqpFont SelectedFont() const;

    QFontComboBox *NameBox() const { return m_name; }
    QSpinBox *SizeBox() const { return m_size; }
    // Bold, italic, underline, strike-out: the style set's bits 1, 2, 4, 8.
    QCheckBox *StyleBox(int bit) const;
    TqpColorButton *ColorButton() const { return m_color; }

private:
    void showSample();
    int styleSet() const;

    TqpFont m_start;
    QString m_shownName; // the face the box showed at the start
    QFontComboBox *m_name;
    QSpinBox *m_size;
    QCheckBox *m_styles[4];
    TqpColorButton *m_color;
    QLabel *m_sample;
};
