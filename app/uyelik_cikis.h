#pragma once
// The question "Üyelikten çıkar" asks: the date the member left and why.

#include <QDialog>

class QComboBox;
class QDateEdit;

class TUyelikCikis1 : public QDialog {
    Q_OBJECT
public:
    explicit TUyelikCikis1(QWidget *parent = nullptr);

    QDateEdit *DateEdit1;  // the leaving date, today at first
    QComboBox *ComboBox1;  // the reason: "İstifa", "İhraç", "Vefat", "Diğer"
};
