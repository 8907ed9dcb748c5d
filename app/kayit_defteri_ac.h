#pragma once
// "Kayıt defterini aç": the operator names another register, a folder or a
// database on a server (by its fields or by its address), or picks one of
// the registers opened lately. The program then starts again on it.

#include <QDialog>
#include <QStringList>

class QButtonGroup;
class QDialogButtonBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;

class TKayitDefteriAcForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TKayitDefteriAcForm1(QWidget *parent = nullptr);

    // The register chosen: a folder path or a server address without any
    // password; empty while the fields name none.
    QString Register() const;
    // Fills the fields from `where`, a folder or a server address.
    void ShowRegister(const QString &where);

    QRadioButton *KlasorSecimi;
    QRadioButton *SunucuSecimi;
    QLineEdit *Klasor;
    QPushButton *Gozat;
    QLineEdit *Sunucu;
    QSpinBox *Port;
    QLineEdit *Veritabani;
    QLineEdit *Kullanici;
    QLineEdit *Adres; // the whole address; the fields above follow it and it follows them
    QListWidget *SonAcilanlar;
    QDialogButtonBox *Dugmeler;

    void accept() override;

private:
    void fieldsToAddress();
    void addressToFields();
    void GozatClick();
    void kindChanged();
    QWidget *m_folderPage;
    QWidget *m_serverPage;
    bool m_syncing = false;
};

// The registers opened lately, the newest first; server addresses carry no
// password.
QStringList RecentRegisters();
// Puts `where` first among the recent registers.
void RememberRegister(const QString &where);
