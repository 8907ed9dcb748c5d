#pragma once
// "Makbuz İptali": a wrong receipt is found by its series and number or
// among a member's receipts, shown, and cancelled with a reason after the
// operator confirms. A cancelled receipt stays in the register, its payment
// reversed; printed again it says "İPTAL".

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TUyeSecici;

class TMakbuzIptalForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TMakbuzIptalForm1(QWidget *parent = nullptr);

    QLineEdit *SeriKutusu;
    QSpinBox *NumaraKutusu;
    QPushButton *Bul1;
    TUyeSecici *Secici1;
    QTableWidget *MakbuzListesi; // the chosen member's receipts
    QLabel *Ayrinti;             // the receipt shown
    QLineEdit *NedenKutusu;
    QPushButton *IptalEt1;
    QPushButton *Yazdir1;

    void Bul1Click();     // the receipt of the series and number typed
    void IptalEt1Click(); // asks, then cancels the receipt shown
    void Yazdir1Click();  // prints the receipt shown

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showMemberReceipts(double kayitNo);
    // Shows the receipt, or that there is none; false when there is none.
    bool showReceipt(const QString &series, int number);

    QString m_series; // the receipt shown, number 0 when none
    int m_number = 0;
};
