#pragma once
// A save or delete refused because another computer changed or deleted
// the row since this one read it. The window says who and when; the
// operator's typing stays in the form. "Yenile" lists the fields where the
// operator's row and the server's differ, and the operator keeps their own
// (saved over the other change, or deleted all the same) or takes the
// server's.

#include <QDialog>
#include <QList>
#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

class TCakismaForm1 : public QDialog {
    Q_OBJECT
public:
    struct Difference {
        QString field;  // as the form captions it
        QString mine;   // what the operator's row holds
        QString theirs; // what the server holds now
    };
    enum Choice { KeepTyping, KeepMine, TakeTheirs };

    // `message` is the refusal; `deleted` whether the other computer deleted
    // the row; `deleting` whether the refused command was a delete;
    // `differences` reads the server's row when "Yenile" asks.
    TCakismaForm1(const QString &message, bool deleted, bool deleting, std::function<QList<Difference>()> differences,
                  QWidget *parent = nullptr);

    Choice choice() const { return m_choice; }

    QLabel *Mesaj;
    QTableWidget *Farklar;
    QPushButton *Yenile;
    QPushButton *Benimki;    // keep the operator's row, or delete it all the same
    QPushButton *Sunucudaki; // take the server's
    QPushButton *Kapat;      // decide later: the typing stays in the form

private:
    void YenileClick();
    std::function<QList<Difference>()> m_differences;
    bool m_deleted;
    bool m_deleting;
    Choice m_choice = KeepTyping;
};
