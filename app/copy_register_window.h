#pragma once
// "Kayıt defterini kopyala": the register the program runs on copied into
// an empty folder or an empty server database, with a progress bar.
// "Vazgeç" during the copy stops it and leaves the target as it was.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class TKayitKopyalaForm1 : public QDialog {
    Q_OBJECT
public:
    // Copies from the register `source` (a folder or a server address).
    explicit TKayitKopyalaForm1(const QString &source, QWidget *parent = nullptr);

    // "Kopyala": runs the copy to the target typed; the result or the reason
    // shows in the window. True when the copy was made.
    bool CopyNow();
    bool Copying() const { return m_copying; }

protected:
    void reject() override;

private:
    void chooseFolder();

    QString m_source;
    QLineEdit *m_target;
    QProgressBar *m_bar;
    QLabel *m_step;
    QPlainTextEdit *m_result;
    QPushButton *m_copy;
    QPushButton *m_close;
    bool m_copying = false;
    bool m_stop = false;
};
