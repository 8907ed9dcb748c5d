#pragma once
// The open dialog for pictures: the file dialog with a preview pane beside
// the file list that shows the picture under the cursor, scaled to fit,
// with its size in pixels, or says that the file is not a picture.

#include <QFileDialog>

class QLabel;

class TOpenPictureDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit TOpenPictureDialog(QWidget *parent = nullptr);

    QLabel *Preview;     // the picture, scaled to the pane
    QLabel *PreviewInfo; // its size, or why there is none

    // The chosen file after the dialog was accepted; empty otherwise.
    QString FileName() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showPreview(const QString &path);
};
