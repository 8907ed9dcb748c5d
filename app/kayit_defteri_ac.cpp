/*
 * Builds the dialog for choosing a register and keeps the recently opened registers in the user's
 * Zelvan INI settings. Two radio buttons enable either a folder row or the server page, where
 * separate fields and a full address line mirror each other. Picking a recent entry fills the
 * pages through ShowRegister. fieldsToAddress and addressToFields copy one side into the other,
 * and m_syncing stops their echo. accept keeps the dialog open until Register yields a folder path
 * or server address, and recent entries are normalised by recorded so duplicates collapse.
 */
#include "kayit_defteri_ac.h"

#include "modal_seam.h"
#include "register_location.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Cap on the recent entries both stored and returned.
const int kRecentCount = 8;
const char *const kRecentKey = "KayitDefterleri/SonAcilanlar";

// A fresh QSettings on each call, INI format in user scope, with organisation and application both
// "Zelvan".
QSettings userSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zelvan"), QStringLiteral("Zelvan"));
}

// Server addresses are kept as shown: never with a password.
QString recorded(const QString &where)
{
    // Normalised so equal registers compare equal: "/home/u/Zelvan/" and "/home/u/./Zelvan" both
    // become "/home/u/Zelvan".
    return RegisterLocation::IsServer(where) ? RegisterLocation::Display(where)
                                             : QDir::cleanPath(QDir(where).absolutePath());
}

} // namespace

QStringList RecentRegisters()
{
    QStringList recent;
    // Blank entries and entries that normalise to one already kept are dropped, and stored order
    // (newest first) is preserved.
    for (const QString &where : userSettings().value(QLatin1String(kRecentKey)).toStringList())
        if (!where.trimmed().isEmpty() && !recent.contains(recorded(where)))
            recent << recorded(where);
    // Trimmed to kRecentCount even when the stored list is longer.
    return recent.mid(0, kRecentCount);
}

void RememberRegister(const QString &where)
{
    // Read through RecentRegisters, so the list is already normalised and free of duplicates.
    QStringList recent = RecentRegisters();
    // Moves an existing entry to the front rather than duplicating it: [B, A, C] remembering A
    // becomes [A, B, C].
    recent.removeAll(recorded(where));
    recent.prepend(recorded(where));
    userSettings().setValue(QLatin1String(kRecentKey), recent.mid(0, kRecentCount));
}

TKayitDefteriAcForm1::TKayitDefteriAcForm1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("KayitDefteriAcForm1"));
    setWindowTitle(QStringLiteral("Kayıt Defterini Aç"));
    const auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };

    KlasorSecimi = new QRadioButton(QStringLiteral("Bu bilgisayarda bir klasör"), this);
    SunucuSecimi = new QRadioButton(QStringLiteral("Sunucuda bir veritabanı (PostgreSQL)"), this);
    named(KlasorSecimi, "KlasorSecimi");
    named(SunucuSecimi, "SunucuSecimi");
    auto *kinds = new QButtonGroup(this);
    kinds->addButton(KlasorSecimi);
    kinds->addButton(SunucuSecimi);
    // Folder is the default kind; kindChanged at the end of the constructor applies the enabling.
    KlasorSecimi->setChecked(true);

    m_folderPage = new QWidget(this);
    Klasor = new QLineEdit(m_folderPage);
    Gozat = new QPushButton(QStringLiteral("Gözat..."), m_folderPage);
    named(Klasor, "Klasor");
    named(Gozat, "Gozat");
    auto *folderRow = new QHBoxLayout(m_folderPage);
    folderRow->setContentsMargins(20, 0, 0, 0);
    folderRow->addWidget(Klasor, 1);
    folderRow->addWidget(Gozat);

    m_serverPage = new QWidget(this);
    Sunucu = new QLineEdit(m_serverPage);
    Port = new QSpinBox(m_serverPage);
    Veritabani = new QLineEdit(m_serverPage);
    Kullanici = new QLineEdit(m_serverPage);
    Adres = new QLineEdit(m_serverPage);
    named(Sunucu, "Sunucu");
    named(Port, "Port");
    named(Veritabani, "Veritabani");
    named(Kullanici, "Kullanici");
    named(Adres, "Adres");
    // 0 is shown as "varsayılan", and fieldsToAddress writes a port only when it is above 0.
    Port->setRange(0, 65535);
    Port->setSpecialValueText(QStringLiteral("varsayılan"));
    Sunucu->setPlaceholderText(QStringLiteral("bu bilgisayar"));
    Adres->setPlaceholderText(QStringLiteral("postgresql://kullanici@sunucu:5432/veritabani"));
    auto *serverFields = new QFormLayout(m_serverPage);
    serverFields->setContentsMargins(20, 0, 0, 0);
    serverFields->addRow(QStringLiteral("Sunucu:"), Sunucu);
    serverFields->addRow(QStringLiteral("Bağlantı noktası:"), Port);
    serverFields->addRow(QStringLiteral("Veritabanı:"), Veritabani);
    serverFields->addRow(QStringLiteral("Kullanıcı:"), Kullanici);
    serverFields->addRow(QStringLiteral("Adres:"), Adres);
    auto *note = new QLabel(QStringLiteral("Parola bağlanırken sorulur ve hiçbir yere yazılmaz."), m_serverPage);
    note->setWordWrap(true);
    serverFields->addRow(note);

    SonAcilanlar = new QListWidget(this);
    named(SonAcilanlar, "SonAcilanlar");
    // Folders are shown with native separators, but the item's UserRole keeps the recorded form,
    // which is what ShowRegister receives.
    for (const QString &where : RecentRegisters()) {
        auto *item = new QListWidgetItem(RegisterLocation::IsServer(where) ? where : QDir::toNativeSeparators(where),
                                         SonAcilanlar);
        item->setData(Qt::UserRole, where);
    }

    Dugmeler = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    named(Dugmeler, "Dugmeler");
    Dugmeler->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Aç"));
    Dugmeler->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Vazgeç"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(KlasorSecimi);
    layout->addWidget(m_folderPage);
    layout->addWidget(SunucuSecimi);
    layout->addWidget(m_serverPage);
    layout->addWidget(new QLabel(QStringLiteral("Son açılanlar:"), this));
    layout->addWidget(SonAcilanlar, 1);
    layout->addWidget(Dugmeler);
    setMinimumWidth(480);

    connect(KlasorSecimi, &QRadioButton::toggled, this, &TKayitDefteriAcForm1::kindChanged);
    connect(Gozat, &QPushButton::clicked, this, &TKayitDefteriAcForm1::GozatClick);
    // textEdited fires only on the operator's edits, not on setText, so filling these fields in
    // addressToFields does not call back here.
    for (QLineEdit *edit : {Sunucu, Veritabani, Kullanici})
        connect(edit, &QLineEdit::textEdited, this, &TKayitDefteriAcForm1::fieldsToAddress);
    // Unlike textEdited, valueChanged also fires on setValue, which is why m_syncing guards both
    // sync methods.
    connect(Port, &QSpinBox::valueChanged, this, &TKayitDefteriAcForm1::fieldsToAddress);
    connect(Adres, &QLineEdit::textEdited, this, &TKayitDefteriAcForm1::addressToFields);
    // Selecting a recent entry fills the pages; a double-click accepts through the overridden
    // accept, so the address is still checked.
    connect(SonAcilanlar, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        if (item)
            ShowRegister(item->data(Qt::UserRole).toString());
    });
    connect(SonAcilanlar, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    connect(Dugmeler, &QDialogButtonBox::accepted, this, &TKayitDefteriAcForm1::accept);
    connect(Dugmeler, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Called once so the server page starts disabled. Afterwards KlasorSecimi's toggled signal
    // covers both buttons, because checking one unchecks the other.
    kindChanged();
}

void TKayitDefteriAcForm1::kindChanged()
{
    m_folderPage->setEnabled(KlasorSecimi->isChecked());
    m_serverPage->setEnabled(SunucuSecimi->isChecked());
}

void TKayitDefteriAcForm1::ShowRegister(const QString &where)
{
    if (RegisterLocation::IsServer(where)) {
        SunucuSecimi->setChecked(true);
        // setText does not emit textEdited, so the fields are updated by an explicit call.
        Adres->setText(RegisterLocation::Display(where));
        addressToFields();
    } else {
        KlasorSecimi->setChecked(true);
        Klasor->setText(QDir::toNativeSeparators(where));
    }
}

QString TKayitDefteriAcForm1::Register() const
{
    if (KlasorSecimi->isChecked()) {
        const QString folder = Klasor->text().trimmed();
        // A relative folder is resolved against the working directory, and a blank field gives an
        // empty result, which accept rejects.
        return folder.isEmpty() ? QString() : QDir::cleanPath(QDir(QDir::fromNativeSeparators(folder)).absolutePath());
    }
    const QString address = Adres->text().trimmed();
    const QUrl url(address, QUrl::StrictMode);
    if (!RegisterLocation::IsServer(address) || !url.isValid() || url.path().size() < 2)
        return QString();
    // The Display form is returned, the same form the recent list stores.
    return RegisterLocation::Display(address);
}

void TKayitDefteriAcForm1::accept()
{
    if (Register().isEmpty()) {
        UiSeam::ShowMessage(KlasorSecimi->isChecked()
                                ? QStringLiteral("Kayıt defterinin klasörünü yazın ya da \"Gözat...\" ile seçin.")
                                : QStringLiteral("Sunucudaki kayıt defterinin adresi eksik ya da hatalı; veritabanının "
                                                 "adı gerekli. Örnek: postgresql://kullanici@sunucu:5432/uyeler"));
        return;
    }
    QDialog::accept();
}

void TKayitDefteriAcForm1::GozatClick()
{
    QFileDialog dialog(this, QStringLiteral("Kayıt Defterinin Klasörü"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (!Klasor->text().trimmed().isEmpty())
        dialog.setDirectory(QDir::fromNativeSeparators(Klasor->text().trimmed()));
    // The field changes only when the dialog is accepted with a selection.
    if (UiSeam::ShowModal(&dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        Klasor->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}

// The address's query (sslmode, a socket folder as host=...) is kept as
// the operator wrote it: the fields only stand for its other parts.
void TKayitDefteriAcForm1::fieldsToAddress()
{
    if (m_syncing)
        return;
    // The old address is parsed only for its query.
    const QUrl old(Adres->text().trimmed());
    QString address = QStringLiteral("postgresql://");
    // The user part and its '@' are left out when blank. Percent-encoding keeps '@' or ':' in a
    // name from breaking the address: "a@b" becomes "a%40b".
    if (!Kullanici->text().trimmed().isEmpty())
        address += QString::fromLatin1(QUrl::toPercentEncoding(Kullanici->text().trimmed())) + QLatin1Char('@');
    address += Sunucu->text().trimmed();
    if (Port->value() > 0)
        address += QLatin1Char(':') + QString::number(Port->value());
    // The slash is always written, so an empty database name gives path "/", which Register
    // rejects.
    address += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(Veritabani->text().trimmed()));
    if (old.hasQuery())
        address += QLatin1Char('?') + old.query(QUrl::FullyEncoded);
    m_syncing = true;
    Adres->setText(address);
    m_syncing = false;
}

void TKayitDefteriAcForm1::addressToFields()
{
    if (m_syncing)
        return;
    const QUrl url(Adres->text().trimmed());
    // Set while filling, because Port->setValue emits valueChanged, which would otherwise run
    // fieldsToAddress and rewrite Adres halfway through.
    m_syncing = true;
    Sunucu->setText(url.host());
    // port(0) yields 0 when the address has no port, which the spin box shows as "varsayılan".
    // qMax keeps the value at or above the range's bottom.
    Port->setValue(qMax(0, url.port(0)));
    // Drops the leading slash: path "/uyeler" becomes "uyeler".
    Veritabani->setText(url.path().mid(1));
    Kullanici->setText(url.userName());
    m_syncing = false;
}
