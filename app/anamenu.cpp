#include "anamenu.h"
#include "ui_anamenu.h"

#include "aidat_defteri.h"
#include "aidat_tahakkuk.h"
#include "application.h"
#include "borc_yazdir.h"
#include "dues_ledger.h"
#include "makbuz_iptal.h"
#include "tahsilat.h"
#include "backup_menu.h"
#include "forms.h"
#include "dernekbilgi.h"
#include "hakkinda.h"
#include "kayit_defteri_ac.h"
#include "ilcetanim.h"
#include "mahtanim.h"
#include "member_store.h"
#include "modal_seam.h"
#include "old_tables.h"
#include "paradox_import.h"
#include "passw_form.h"
#include "register_backup.h"
#include "register_upgrade.h"
#include "liste_form.h"
#include "report/export/export_ui.h"
#include "progress_form.h"
#include "register_access.h"
#include "register_location.h"
#include "report/core/exceptions.h"
#include "report/designer/designer_form.h"
#include "report/expr/expr_globals.h"
#include "report/model/model_globals.h"
#include "report/printer/printer.h"
#include "resim.h"
#include "sehirtanim.h"
#include "table.h"
#include "takvim.h"
#include "template_store.h"
#include "uyeaktar.h"
#include "uye_disa_aktar.h"
#include "uyekayit.h"
#include "uyelist.h"
#include "window_position.h"
#include "zelvan_version.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QSessionManager>
#include <QStandardPaths>
#include <QToolButton>
#include <QUrl>

TAnaMenu1 *AnaMenu1 = nullptr;
TUyeKayitForm1 *UyeKayitForm1 = nullptr;
TUyeListForm1 *UyeListForm1 = nullptr;
THakkinda *Hakkinda = nullptr;
TTakvim1 *Takvim1 = nullptr;
TSehirTanim1 *SehirTanim1 = nullptr;
TIlceTanim1 *IlceTanim1 = nullptr;
TMahalleTanim1 *MahalleTanim1 = nullptr;
TResim1 *Resim1 = nullptr;
TDernekBilgileri1 *DernekBilgileri1 = nullptr;

const char *const kMakerSite = "https://orvanta.example/";

namespace {
QString g_nextRegister; // chosen by "Kayıt defterini aç...", opened after the loop ends
} // namespace

QString RegisterToOpenNext() { return g_nextRegister; }

namespace {

const char *const kToolImages[] = {":/icons/avatar-default.png", ":/icons/x-office-address-book.png",
                                   ":/icons/x-office-calendar.png", ":/icons/help-browser.png",
                                   ":/icons/application-exit.png"};

// The hot image list: the same pictures, lit up, for the button under the mouse.
QPixmap hotImage(const QPixmap &normal)
{
    QImage image = normal.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(qMin(255, qRed(p) + 60), qMin(255, qGreen(p) + 60), qMin(255, qBlue(p) + 90), qAlpha(p));
        }
    }
    return QPixmap::fromImage(image);
}

// A window made the first time it is asked for and kept for the next.
template <class W, class... Args> W *madeOnce(std::unique_ptr<W> &window, Args &&...args)
{
    if (!window)
        window = std::make_unique<W>(std::forward<Args>(args)...);
    return window.get();
}

} // namespace

TAnaMenu1::TAnaMenu1(QWidget *parent) : QMainWindow(parent), ui(std::make_unique<Ui::TAnaMenu1>())
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Zelvan Yazılımı " ZELVAN_VERSION));
    setUpToolBar();
    setUpBackground();
    setUpStatusBar();

    const auto command = [this](QAction *action, void (TAnaMenu1::*handler)()) {
        connect(action, &QAction::triggered, this, [this, handler] { Guarded([&] { (this->*handler)(); }); });
    };
    command(ui->yeGirii1, &TAnaMenu1::yeGirii1Click);
    command(ui->yeBul1, &TAnaMenu1::yeBul1Click);
    command(ui->UyeAktar1, &TAnaMenu1::UyeAktar1Click);
    command(ui->UyeDisaAktar1, &TAnaMenu1::UyeDisaAktar1Click);
    command(ui->KayitDefteriAc1, &TAnaMenu1::KayitDefteriAc1Click);
    command(ui->ehir1, &TAnaMenu1::ehir1Click);
    command(ui->Kaza1, &TAnaMenu1::Kaza1Click);
    command(ui->Mahalle1, &TAnaMenu1::Mahalle1Click);
    command(ui->DernekBilgi1, &TAnaMenu1::DernekBilgi1Click);
    command(ui->AidatTahakkuku1, &TAnaMenu1::AidatTahakkuku1Click);
    command(ui->Tahsilat1, &TAnaMenu1::Tahsilat1Click);
    command(ui->MakbuzIptali1, &TAnaMenu1::MakbuzIptali1Click);
    command(ui->BorcluUyeler1, &TAnaMenu1::BorcluUyeler1Click);
    command(ui->BorcHatirlatma1, &TAnaMenu1::BorcHatirlatma1Click);
    command(ui->AidatDenetimi1, &TAnaMenu1::AidatDenetimi1Click);
    // The dues templates open in the designer, so an office can move them
    // onto its own pre-printed forms.
    for (const auto &[action, file] : {std::pair{ui->MakbuzSablonu1, "AlindiBelgesi.qpf"},
                                       std::pair{ui->BorcluSablonu1, "BorcluUyeler.qpf"},
                                       std::pair{ui->HatirlatmaSablonu1, "BorcHatirlatma.qpf"}})
        connect(action, &QAction::triggered, this,
                [this, file] { Guarded([&] { UyeKayitForm1->EditTemplate(QLatin1String(file)); }); });
    command(ui->Hakknda1, &TAnaMenu1::Hakknda1Click);
    command(ui->Orvanta1, &TAnaMenu1::Orvanta1Click);
    command(ui->TakvimMenu, &TAnaMenu1::TakvimMenuClick);
    command(ui->k1, &TAnaMenu1::k1Click);
    // Each toolbar button runs the handler of its menu twin.
    command(ui->ToolButton1, &TAnaMenu1::yeGirii1Click);
    command(ui->ToolButton2, &TAnaMenu1::yeBul1Click);
    command(ui->ToolButton3, &TAnaMenu1::TakvimMenuClick);
    command(ui->ToolButton4, &TAnaMenu1::Hakknda1Click);
    command(ui->ToolButton5, &TAnaMenu1::k1Click);
    // The session manager asks before it ends the session; cancelling is
    // allowed only after the operator was asked.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
        const bool mayAsk = manager.allowsInteraction();
        if (!SessionEnding(mayAsk) && mayAsk)
            manager.cancel();
        if (mayAsk)
            manager.release();
    });
    // Printing and checking the dues only read them.
    RegisterAccess::DisableEditing({}, {ui->yeGirii1, ui->ToolButton1, ui->UyeAktar1, ui->AidatTahakkuku1, ui->Tahsilat1,
                                        ui->MakbuzIptali1, ui->MakbuzSablonu1, ui->BorcluSablonu1,
                                        ui->HatirlatmaSablonu1});
}

TAnaMenu1::~TAnaMenu1() = default;

void TAnaMenu1::setUpToolBar()
{
    ui->ToolBar1->setFixedHeight(41);
    const QList<QAction *> buttons{ui->ToolButton1, ui->ToolButton2, ui->ToolButton3, ui->ToolButton4, ui->ToolButton5};
    for (int i = 0; i < buttons.size(); ++i) {
        const QPixmap normal(QString::fromLatin1(kToolImages[i]));
        QIcon icon(normal);
        icon.addPixmap(hotImage(normal), QIcon::Active);
        buttons[i]->setIcon(icon);
        if (auto *button = qobject_cast<QToolButton *>(ui->ToolBar1->widgetForAction(buttons[i]))) {
            button->setFixedSize(58, 36);
            button->setAutoRaise(true);
        }
    }
}

void TAnaMenu1::setUpBackground()
{
    QPalette palette = ui->ControlBar1->palette();
    palette.setBrush(QPalette::Window, QBrush(QPixmap(QStringLiteral(":/pictures/background.png"))));
    ui->ControlBar1->setPalette(palette);
    ui->ControlBar1->setAutoFillBackground(true);
}

void TAnaMenu1::setUpStatusBar()
{
    // The last panel names the working folder and takes the rest of the bar.
    for (int i = 0; i < 4; ++i) {
        auto *panel = new QLabel(ui->StatusBar1);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        const bool last = i == 3;
        if (last)
            panel->setMinimumWidth(50);
        else
            panel->setFixedWidth(50);
        ui->StatusBar1->addWidget(panel, last ? 1 : 0);
    }
}

void TAnaMenu1::ShowWorkingFolder(const QString &folder)
{
    auto *panel = ui->StatusBar1->findChild<QLabel *>(QStringLiteral("StatusPanel4"));
    panel->setText(QDir::toNativeSeparators(folder));
    panel->setToolTip(panel->text());
    if (RegisterAccess::ReadOnly()) {
        panel->setText(panel->text() + QStringLiteral(" (salt okunur)"));
        panel->setToolTip(RegisterAccess::ReadOnlyReason());
    }
}

void TAnaMenu1::ShowMain()
{
    resize(650, 492);
    CentreOnScreen(this);
    showMaximized();
    // The design size stays the restored size.
    FillScreenWhenMaximized(this);
}

void TAnaMenu1::yeGirii1Click()
{
    // The cursor settles its pending row on the way to the last one; the new
    // row's defaults come from the cursor's new-record handler, so a row the
    // operator never touches is dropped, not stored, by the next settle.
    TTable *members = UyeKayitForm1->Table1;
    members->Last();
    members->Append();
    UyeKayitForm1->show();
    UyeKayitForm1->raise();
    UyeKayitForm1->activateWindow();
}

void TAnaMenu1::yeBul1Click()
{
    UyeListForm1->show();
    UyeListForm1->raise();
    UyeListForm1->activateWindow();
}

void TAnaMenu1::UyeAktar1Click()
{
    if (!m_uyeAktar) {
        m_uyeAktar = std::make_unique<TUyeAktarForm1>(this);
        // The member cursor reads the table again, its filter kept, so the
        // list and the registration window show the imported members.
        m_uyeAktar->AfterImport = [] {
            UyeKayitForm1->Table1->CheckBrowseMode();
            UyeKayitForm1->Table1->Close();
            UyeKayitForm1->Table1->Open();
        };
    }
    UiSeam::ShowModal(m_uyeAktar.get());
}

void TAnaMenu1::UyeDisaAktar1Click() { ExportMembers(this, *UyeKayitForm1->Table1); }

void TAnaMenu1::KayitDefteriAc1Click()
{
    TKayitDefteriAcForm1 dialog(this);
    dialog.ShowRegister(RegisterLocation::Current());
    if (UiSeam::ShowModal(&dialog) != QDialog::Accepted)
        return;
    const QString chosen = dialog.Register();
    if (chosen == RegisterLocation::Display(RegisterLocation::Current()))
        return; // it is the register the program runs on
    // Leaving asks about pending changes exactly as "Kapat" does.
    if (!UyeKayitForm1->SettleChanges())
        return;
    g_nextRegister = chosen;
    exitProgram();
}

void TAnaMenu1::ehir1Click() { UiSeam::ShowModal(SehirTanim1); }

void TAnaMenu1::Kaza1Click() { UiSeam::ShowModal(IlceTanim1); }

void TAnaMenu1::Mahalle1Click() { UiSeam::ShowModal(MahalleTanim1); }

void TAnaMenu1::DernekBilgi1Click() { UiSeam::ShowModal(DernekBilgileri1); }

void TAnaMenu1::AidatTahakkuku1Click() { UiSeam::ShowModal(madeOnce(m_tahakkuk, this)); }

void TAnaMenu1::Tahsilat1Click() { UiSeam::ShowModal(madeOnce(m_tahsilat, this)); }

void TAnaMenu1::MakbuzIptali1Click() { UiSeam::ShowModal(madeOnce(m_makbuzIptal, this)); }

void TAnaMenu1::BorcluUyeler1Click() { UiSeam::ShowModal(madeOnce(m_borcluUyeler, false, this)); }

void TAnaMenu1::BorcHatirlatma1Click() { UiSeam::ShowModal(madeOnce(m_borcHatirlatma, true, this)); }

void TAnaMenu1::AidatDenetimi1Click()
{
    const QStringList differences = DuesLedger::Check(AidatDefteri::Folder());
    if (differences.isEmpty()) {
        UiSeam::ShowMessage(QStringLiteral("Aidat hesapları tutarlı: üyelerin toplamları, aidat listeleri ve makbuzlar "
                                           "arasında fark yok."));
        return;
    }
    QList<QStringList> rows;
    for (const QString &line : differences)
        rows << QStringList{line};
    TListeForm1 list(QStringLiteral("Aidat Hesaplarının Denetimi"),
                     QStringLiteral("Aidat hesaplarında %1 fark bulundu:").arg(differences.size()), {QStringLiteral("Fark")}, rows,
                     this);
    list.setObjectName(QStringLiteral("AidatDenetimForm1"));
    UiSeam::ShowModal(&list);
}

void TAnaMenu1::Hakknda1Click() { UiSeam::ShowModal(Hakkinda); }

void TAnaMenu1::Orvanta1Click()
{
    // Handed to the desktop without waiting: if no browser starts, nothing happens.
    UiSeam::OpenUrl(QUrl(QString::fromLatin1(kMakerSite)));
}

void TAnaMenu1::TakvimMenuClick()
{
    Takvim1->show();
    Takvim1->raise();
    Takvim1->activateWindow();
}

void TAnaMenu1::k1Click()
{
    // A member row the operator changed is saved or dropped only by their answer.
    if (UyeKayitForm1->SettleChanges())
        exitProgram();
}

bool TAnaMenu1::SessionEnding(bool mayAsk)
{
    return !UyeKayitForm1 || UyeKayitForm1->SettleChanges(mayAsk);
}

void TAnaMenu1::closeEvent(QCloseEvent *event)
{
    if (UyeKayitForm1 && !UyeKayitForm1->SettleChanges()) {
        event->ignore();
        return;
    }
    event->ignore();
    exitProgram();
}

void TAnaMenu1::exitProgram()
{
    const auto terminate = [] { TApplication::instance()->Terminate(); };
    if (m_backups)
        m_backups->ExitAfterBackup(terminate);
    else
        terminate();
}

void TAnaMenu1::AddBackupMenu(const QString &folder) { m_backups = new TBackupMenu(this, folder); }

QString ChooseWorkingFolder(const QStringList &arguments)
{
    // An empty name would stand for the current folder.
    if (arguments.size() > 2 || (arguments.size() == 2 && arguments[1].trimmed().isEmpty()))
        throw EqpError(QStringLiteral("Kullanım: zelvan [KLASÖR | postgresql://KULLANICI@SUNUCU:PORT/VERİTABANI]"));
    // A register on a server is connected to (and set up, when empty and
    // the operator agrees) before any window is made.
    if (arguments.size() == 2 && RegisterLocation::IsServer(arguments[1].trimmed())) {
        const QString where = arguments[1].trimmed();
        RegisterLocation::SetCurrent(where);
        return RegisterAccess::Open(where) ? where : QString();
    }
    const bool named = arguments.size() == 2;
    const QString folder = named ? QDir::cleanPath(QDir(arguments[1]).absolutePath())
                                 : QDir(QDir::homePath()).filePath(QStringLiteral("Zelvan"));
    // A register another program holds is neither recovered nor imported
    // into; the operator may still read it. A folder without one (nothing,
    // or the old program's tables) is locked only once it becomes a register.
    const QDir dir(folder);
    const bool holdsTables = std::any_of(MemberStore::TableFiles().cbegin(), MemberStore::TableFiles().cend(),
                                         [&](const QString &file) { return QFileInfo::exists(dir.filePath(file)); });
    if (holdsTables && !ParadoxImport::HoldsOldTables(folder)) {
        if (!RegisterAccess::Open(folder))
            return QString();
        if (RegisterAccess::ReadOnly())
            return folder;
    }
    // An import cut short is finished or undone before the folder is looked at.
    if (QFileInfo::exists(folder)) {
        ParadoxImport::Recover(folder);
        RegisterBackup::RecoverRestore(folder);
    }
    if (ParadoxImport::HoldsOldTables(folder))
        return OfferParadoxImport(folder) ? folder : QString();
    if (!named)
        return folder;
    // A wrong folder must not silently become an empty register.
    for (const QString &file : MemberStore::TableFiles())
        if (QFileInfo::exists(dir.filePath(file)))
            return folder;
    // The title says which folder the question is about.
    const auto answer = UiSeam::MessageBox(
        nullptr, QMessageBox::Question,
        QStringLiteral("%1 - %2").arg(QApplication::applicationName(), QDir::toNativeSeparators(folder)),
        QStringLiteral("Bu klasörde üye kayıtları yok. Yeni kayıt defteri oluşturulsun mu?"),
        QMessageBox::Yes | QMessageBox::No);
    return answer == QMessageBox::Yes ? folder : QString();
}

namespace {

// A server register keeps nothing in a folder; the process still gets a
// folder of its own to stand in, per user and register, so that nothing
// that names a file by bare name lands wherever the program was started.
QString serverWorkingFolder(const QString &where)
{
    const QUrl url(RegisterLocation::Display(where));
    QString name = QStringLiteral("%1-%2").arg(url.host().isEmpty() ? QStringLiteral("yerel") : url.host(),
                                               url.path().mid(1));
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(name);
}

// Where a server register's operator finds their own files: the documents
// folder, else the home folder.
QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// The folder register `folder` made ready: created, locked, seeded, upgraded.
RegisterUpgrade::Result prepareFolder(const QString &folder)
{
    // The folder is locked before anything in it is created or opened.
    if (!QFileInfo::exists(folder) && !QDir().mkpath(folder))
        throw EqpError(QStringLiteral("Çalışma klasörü oluşturulamadı: %1").arg(QDir::toNativeSeparators(folder)));
    if (!RegisterAccess::Open(folder))
        throw EqpError(QStringLiteral("Kayıt defteri açılmadı, program kapanıyor: %1").arg(QDir::toNativeSeparators(folder)));
    // Read-only, nothing is created: the tables are there or opening fails.
    if (!RegisterAccess::ReadOnly() && MemberStore::PrepareWorkingFolder(folder))
        CopyShippedTemplates(QDir(folder), QDir(folder));
    // Only the program that holds the register may upgrade it; a read-only one
    // can still refuse a newer layout before it reads anything.
    RegisterUpgrade::Result upgrade;
    if (RegisterAccess::ReadOnly()) {
        RegisterUpgrade::CheckNotNewer(folder);
        if (MemberStore::RegisterVersion(folder) < MemberStore::kSchemaVersion)
            throw EqpError(QStringLiteral("Kayıt defteri programın eski bir sürümüyle yazılmış; salt okunur açıldığı "
                                          "için yükseltilemiyor. Önce onu tutan programı kapatıp yeniden açın: %1")
                               .arg(QDir::toNativeSeparators(folder)));
    } else
        upgrade = RegisterUpgrade::Run(folder);
    if (upgrade.fromVersion)
        CopyShippedTemplates(QDir(folder), QDir(folder)); // the templates the new version prints with
    return upgrade;
}

} // namespace

void StartUp(TApplication &app, const QString &where)
{
    QApplication::setApplicationName(QStringLiteral("Zelvan"));
    const bool server = RegisterLocation::IsServer(where);
    RegisterLocation::SetCurrent(where);
    RegisterUpgrade::Result upgrade;
    QString folder = where;
    if (server) {
        if (!RegisterAccess::Open(where))
            throw EqpError(QStringLiteral("Kayıt defteri açılmadı, program kapanıyor: %1")
                               .arg(RegisterLocation::Display(where)));
        folder = serverWorkingFolder(where);
        if (!QDir().mkpath(folder))
            throw EqpError(QStringLiteral("Çalışma klasörü oluşturulamadı: %1").arg(QDir::toNativeSeparators(folder)));
    } else {
        upgrade = prepareFolder(folder);
    }
    // The file dialogs open where the operator keeps files, never in a
    // server register's hidden cache folder.
    UiSeam::SetFilesFolder(server ? documentsFolder() : QString());
    if (!QDir::setCurrent(folder))
        throw EqpError(QStringLiteral("Çalışma klasörüne geçilemedi: %1").arg(QDir::toNativeSeparators(folder)));
    // The report engine: its globals, the printers and its windows.
    qpInitExpressionGlobals();
    qpInitModelGlobals();
    qpPrinterStartup();
    qpInstallReportUi();
    qpInstallProgressForm();
    qpInstallExportUi();
    qpInstallDesigner();
    app.CreateForm(AnaMenu1);
    app.CreateForm(UyeKayitForm1);
    app.CreateForm(UyeListForm1);
    app.CreateForm(Hakkinda);
    app.CreateForm(Takvim1);
    app.CreateForm(SehirTanim1);
    app.CreateForm(IlceTanim1);
    app.CreateForm(MahalleTanim1);
    app.CreateForm(Resim1);
    app.CreateForm(DernekBilgileri1);
    // Links from one window to another window's data, now that both exist.
    UyeListForm1->BindMembers(UyeKayitForm1->DataSource1);
    UyeKayitForm1->BindPlaces(SehirTanim1->DataSource1, IlceTanim1->DataSource1, MahalleTanim1->DataSource1);
    AidatDefteri::AttachTables();
    AnaMenu1->ShowWorkingFolder(server ? RegisterLocation::Display(where) : folder);
    // A server's backups are the server's dump of the register; a folder's
    // are a snapshot of its files.
    AnaMenu1->AddBackupMenu(server ? where : folder);
    if (upgrade.fromVersion)
        ShowRegisterUpgrade(upgrade);
}

namespace {

// The windows go first: they own report components that the engine's
// globals outlive.
void ShutDown(TApplication &app)
{
    app.DestroyForms();
    RegisterAccess::Close();
    qpFreeProgressForm();
    qpPrinterShutdown();
    qpDoneModelGlobals();
    qpDoneExpressionGlobals();
}

} // namespace

int RunZelvan(TApplication &app, const QStringList &arguments)
{
    QApplication::setApplicationName(QStringLiteral("Zelvan"));
    QString folder;
    try {
        folder = ChooseWorkingFolder(arguments);
    } catch (...) {
        HandleException();
        return 1;
    }
    if (folder.isEmpty())
        return 0;
    g_nextRegister.clear();
    try {
        StartUp(app, folder);
        AnaMenu1->ShowMain();
        RememberRegister(folder);
    } catch (...) {
        HandleException();
        ShutDown(app);
        return 1;
    }
    // Asked to end by the system (the session ends, the computer shuts
    // down), nobody may be there to answer: a changed member row is saved,
    // and when it cannot be, the program stays open and says so.
    app.CatchTerminationSignals([&app] {
        if (AnaMenu1->SessionEnding(false))
            app.Terminate();
        else
            UiSeam::ShowError(QStringLiteral("Program kapatılmak istendi, ancak üye kaydındaki değişiklikler "
                                             "kaydedilemedi; program açık kaldı."));
    });
    int status = app.exec();
    // Whatever ended the loop, a changed member row is the operator's to settle.
    while (UyeKayitForm1 && !UyeKayitForm1->SettleChanges())
        status = app.exec();
    ShutDown(app);
    return status;
}
