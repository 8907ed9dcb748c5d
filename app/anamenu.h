#pragma once
// The main window with the program's menu and toolbar, and the program's
// start-up: the windows in their fixed order, then the message loop.

#include <QMainWindow>
#include <QStringList>
#include <memory>

class TApplication;
class TBackupMenu;
class TUyeAktarForm1;
class TAidatTahakkukForm1;
class TTahsilatForm1;
class TMakbuzIptalForm1;
class TBorcYazdirForm1;
namespace Ui {
class TAnaMenu1;
}

class TAnaMenu1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TAnaMenu1(QWidget *parent = nullptr);
    ~TAnaMenu1() override;

    // Shows the window maximised; restored, it has its design size, centred.
    void ShowMain();
    // The status bar's last panel names the folder the register lives in.
    void ShowWorkingFolder(const QString &folder);
    // The "Yedek" menu for the register in `folder`; its daily backup is
    // then taken at the first exit of the day.
    void AddBackupMenu(const QString &folder);

    void yeGirii1Click();  // new member
    void yeBul1Click();    // member list
    void UyeAktar1Click();     // members from a spreadsheet
    void UyeDisaAktar1Click(); // members to a spreadsheet
    // Another register: the program ends as "Kapat" ends it, then starts
    // again on the register the operator chose.
    void KayitDefteriAc1Click();
    void ehir1Click();     // provinces
    void Kaza1Click();     // districts
    void Mahalle1Click();  // neighbourhoods
    void DernekBilgi1Click(); // the association's own details
    // The dues books.
    void AidatTahakkuku1Click(); // the yearly assessment
    void Tahsilat1Click();       // a payment and its receipt
    void MakbuzIptali1Click();   // cancelling a receipt
    void BorcluUyeler1Click();   // the debtors' list
    void BorcHatirlatma1Click(); // reminder letters
    void AidatDenetimi1Click();  // whether the books agree
    void Hakknda1Click();  // about
    void Orvanta1Click();  // the maker's web site
    void TakvimMenuClick(); // calendar
    void k1Click();        // end the program

    // The desktop session is ending. With `mayAsk` the operator settles a
    // changed member row as on any way out; without it nobody can be asked,
    // and what was typed is saved rather than lost. False when the program
    // must go on: the operator chose to stay, or the row could not be saved.
    bool SessionEnding(bool mayAsk);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<TUyeAktarForm1> m_uyeAktar; // made when first asked for
    // The dues windows, each made when first asked for.
    std::unique_ptr<TAidatTahakkukForm1> m_tahakkuk;
    std::unique_ptr<TTahsilatForm1> m_tahsilat;
    std::unique_ptr<TMakbuzIptalForm1> m_makbuzIptal;
    std::unique_ptr<TBorcYazdirForm1> m_borcluUyeler;
    std::unique_ptr<TBorcYazdirForm1> m_borcHatirlatma;
    void setUpToolBar();
    void setUpBackground();
    void setUpStatusBar();
    void exitProgram();

    std::unique_ptr<Ui::TAnaMenu1> ui;
    TBackupMenu *m_backups = nullptr;
};

// The maker's web site, opened by the help menu.
extern const char *const kMakerSite;

// The register, from the program's arguments (`zelvan [FOLDER | URI]`): a
// server address (postgresql://...) is connected to and taken as
// RegisterAccess::Open says; else the folder named, else "Zelvan" in the
// home folder, never the folder the program was started from. A folder
// named by the operator that holds none of the tables becomes a new
// register only when the operator agrees; empty when they decline, and then
// nothing has been written. Raises on more than one argument.
QString ChooseWorkingFolder(const QStringList &arguments);

// Prepares the register `where` (a new folder register is created and
// seeded; a server register is connected to), makes it the program's
// register, a folder register the process's working folder, where the
// windows find their tables and templates by bare name, and creates every
// window in the program's order, hidden; a window that owns a table opens
// it as it is created. Raises when a table cannot be opened.
void StartUp(TApplication &app, const QString &where);

// The register the program is to start again on once its loop has ended
// ("Kayıt defterini aç..."); empty for a plain exit.
QString RegisterToOpenNext();

// Chooses the folder from `arguments` (the program's name first), StartUp,
// the main window and the message loop. An error during start-up is shown
// in the error box and gives exit status 1; declining a new register ends
// with status 0.
int RunZelvan(TApplication &app, const QStringList &arguments);
