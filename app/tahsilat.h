#pragma once
// "Tahsilat": a payment from a member. The member is picked by name or
// number; the window shows their open years and credit. The amount settles
// the oldest open years first and the rest is kept as credit; the receipt
// gets the next number of its series and is printed at once.

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TUyeSecici;

class TTahsilatForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TTahsilatForm1(QWidget *parent = nullptr);

    TUyeSecici *Secici1;
    QTableWidget *AcikYillar; // the member's open years
    QLabel *DurumEtiketi;     // total owed and credit
    QLineEdit *TutarKutusu;
    QDateEdit *TarihKutusu;
    QLineEdit *OdeyenKutusu;  // the member unless someone else pays
    QLineEdit *TahsilciKutusu;
    QPushButton *TahsilEt1;
    QLabel *MakbuzEtiketi;    // the last receipt issued here

    void TahsilEt1Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The chosen member's open years, credit and name as the payer.
    void showMember(double kayitNo);
};
