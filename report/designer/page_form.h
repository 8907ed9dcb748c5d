#pragma once
// TqpPageForm: the window a dialog page is designed in. It shows the page as
// the form it becomes when the report runs, with the page's caption,
// colour and bounds, and holds the designer's canvas while that page is
// current. The operator moves and sizes it; he cannot close it.

#include <QWidget>

class TqpPage;

class TqpPageForm : public QWidget {
    Q_OBJECT
public:
    TqpPageForm(QWidget *canvas, QWidget *designer);

    // Takes the page's bounds, caption and colour.
    void Follow(TqpPage *page);

signals:
    // The operator moved or sized the window: the page took its new bounds.
    void boundsChanged();

protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void storeBounds();

    TqpPage *m_page = nullptr;
    bool m_following = false;
};
