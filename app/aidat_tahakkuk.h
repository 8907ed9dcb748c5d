#pragma once
// "Aidat Tahakkuku": the yearly dues of every member active in the year who
// has no row for it yet, at a rate of the full amount (members with a
// reduced rate of their own are listed with it, and it can be changed here).
// The window says how many members and what total before it asks to go on;
// the run is one transaction with its progress shown. Below, the runs made
// so far, each of which can be taken back while nothing has been paid
// against it.

#include <QDialog>

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace DuesLedger {
struct Assessment;
struct Plan;
}

class TAidatTahakkukForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TAidatTahakkukForm1(QWidget *parent = nullptr);

    QSpinBox *YilKutusu;
    QLineEdit *TutarKutusu;
    QDoubleSpinBox *OranKutusu;
    QTableWidget *OranListesi;     // members with a rate of their own
    QLineEdit *UyeNoKutusu;        // a member to give a rate of their own
    QPushButton *UyeEkle1;
    QLabel *PlanEtiketi;           // how many members, what total
    QPushButton *Hesapla1;
    QPushButton *TahakkukEt1;
    QTableWidget *TahakkukListesi; // the runs made
    QPushButton *GeriAl1;

    // Reads the rates and the runs again; called as the window is shown.
    void Reload();

    void UyeEkle1Click();    // lists the member typed, at the rate of the run
    void Hesapla1Click();    // shows what a run would do
    void TahakkukEt1Click(); // asks, then runs
    void GeriAl1Click();     // takes the chosen run back

protected:
    void showEvent(QShowEvent *event) override;

private:
    DuesLedger::Assessment assessment() const;
    void showPlan(const DuesLedger::Assessment &a, const DuesLedger::Plan &plan);
    void addRateRow(double kayitNo, const QString &name, double rate);
    void showRuns();
};
