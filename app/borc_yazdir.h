#pragma once
// Printing the debtors: "Borçlu Üyeler", the list of members who owe as of
// a day, and "Borç Hatırlatma", a reminder letter to every debtor or to one
// member (the member open in the registration window is proposed).

#include <QDialog>

class QDateEdit;
class QRadioButton;
class QPushButton;
class TUyeSecici;

class TBorcYazdirForm1 : public QDialog {
    Q_OBJECT
public:
    // `reminder`: the letters, else the list.
    explicit TBorcYazdirForm1(bool reminder, QWidget *parent = nullptr);

    QDateEdit *TarihKutusu;
    QRadioButton *TumBorclular = nullptr; // letters only
    QRadioButton *TekUye = nullptr;       // letters only
    TUyeSecici *Secici1 = nullptr;   // letters only
    QPushButton *Yazdir1;

    void Yazdir1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_reminder;
};
