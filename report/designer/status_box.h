#pragma once
// The small box over the designer's status bar: position and size of the
// selected object or of the outline being drawn, the scale of a picture or
// of a group being sized, or the pointer position.

#include <QWidget>

class TqpDesignerPage;

class TqpStatusBox : public QWidget {
    Q_OBJECT
public:
    explicit TqpStatusBox(TqpDesignerPage *canvas, QWidget *parent = nullptr);

    QString Position, Size, Scale;
    // Reads the fields from the canvas and repaints when they changed.
    void Refresh();

    QSize sizeHint() const override { return {fieldsEnd(), 18}; }
    // Where the size field's icon and the scale field start: the fixed
    // places, or after the field before when it is wider.
    int sizeIconX() const;
    int scaleX() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int fieldsEnd() const;
    TqpDesignerPage *m_canvas;
};
