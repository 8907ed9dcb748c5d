/*
 * Builds the debtors dialog in one of two shapes and sends the print to AidatDefteri::PrintDebtors
 * with the chosen date. The list variant has only a date box and prints BorcluUyeler.qpf. The
 * reminder variant adds two radio buttons and a member picker, and proposes the member open in the
 * registration window on every show. It prints BorcHatirlatma.qpf for every debtor (record number
 * 0), or for the picked member once that member is found to have open dues rows.
 */
#include "borc_yazdir.h"

#include "aidat_defteri.h"
#include "application.h"
#include "db_error.h"
#include "dues_ledger.h"
#include "format_settings.h"
#include "modal_seam.h"
#include "field.h"
#include "forms.h"
#include "table.h"
#include "uye_secici.h"
#include "uyekayit.h"

#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TBorcYazdirForm1::TBorcYazdirForm1(bool reminder, QWidget *parent) : QDialog(parent), m_reminder(reminder)
{
    setObjectName(reminder ? QStringLiteral("BorcHatirlatmaForm1") : QStringLiteral("BorcluUyelerForm1"));
    setWindowTitle(reminder ? QStringLiteral("Borç Hatırlatma") : QStringLiteral("Borçlu Üyeler"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    TarihKutusu = new QDateEdit(QDate::currentDate(), this);
    TarihKutusu->setObjectName(QStringLiteral("TarihKutusu"));
    TarihKutusu->setDisplayFormat(formatSettings().ShortDateFormat);
    TarihKutusu->setCalendarPopup(true);
    form->addRow(QStringLiteral("Tarih itibarıyla:"), TarihKutusu);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("O gün dernekte olup aidat borcu bulunan üyeler."), this));
    // The reminder controls are created only in this branch. In the list variant TumBorclular,
    // TekUye and Secici1 stay null, which is why showEvent tests Secici1 and Yazdir1Click tests
    // m_reminder before touching them.
    if (reminder) {
        TumBorclular = new QRadioButton(QStringLiteral("Bütün borçlu üyeler"), this);
        TumBorclular->setObjectName(QStringLiteral("TumBorclular"));
        TumBorclular->setChecked(true);
        TekUye = new QRadioButton(QStringLiteral("Yalnız seçilen üye"), this);
        TekUye->setObjectName(QStringLiteral("TekUye"));
        layout->addWidget(TumBorclular);
        layout->addWidget(TekUye);
        Secici1 = new TUyeSecici(this);
        Secici1->setObjectName(QStringLiteral("Secici1"));
        Secici1->setEnabled(false);
        layout->addWidget(Secici1, 1);
        // The picker is usable only while "Yalnız seçilen üye" is checked; the toggled signal
        // passes the checked state straight to setEnabled.
        connect(TekUye, &QRadioButton::toggled, Secici1, &QWidget::setEnabled);
    }
    auto *buttons = new QHBoxLayout;
    Yazdir1 = new QPushButton(QStringLiteral("Yazdır"), this);
    Yazdir1->setObjectName(QStringLiteral("Yazdir1"));
    auto *close = new QPushButton(QStringLiteral("Kapat"), this);
    buttons->addStretch(1);
    buttons->addWidget(Yazdir1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    resize(reminder ? 460 : 360, reminder ? 440 : 140);
    // The click goes through Guarded because Yazdir1Click can throw EDatabaseError when no member
    // is chosen.
    connect(Yazdir1, &QPushButton::clicked, this, [this] { Guarded([this] { Yazdir1Click(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TBorcYazdirForm1::showEvent(QShowEvent *event)
{
    // Only the reminder variant has a picker, and it is reloaded on every show, so members added
    // since the last show can be chosen.
    if (Secici1)
        Guarded([this] {
            Secici1->Reload();
            // The member open in the registration window is the one meant.
            TTable *members = UyeKayitForm1->Table1;
            // A record number is read only when the registration window is visible, its table has
            // a row, and that row is not an unsaved insert; otherwise current is 0. Example:
            // member 42 open for editing gives current 42; if Choose(42) succeeds, "Yalnız seçilen
            // üye" is checked, otherwise every debtor is.
            const bool open = UyeKayitForm1->isVisible() && !members->IsEmpty() && members->State() != dsInsert;
            const double current = open ? members->FieldByName(QStringLiteral("KayitNo"))->AsFloat() : 0;
            if (current != 0 && Secici1->Choose(current))
                TekUye->setChecked(true);
            else
                TumBorclular->setChecked(true);
        });
    QDialog::showEvent(event);
}

void TBorcYazdirForm1::Yazdir1Click()
{
    // The list variant prints for the date alone, with no member filter.
    if (!m_reminder) {
        AidatDefteri::PrintDebtors(QStringLiteral("BorcluUyeler.qpf"), TarihKutusu->date());
        return;
    }
    // kayitNo 0 stands for every debtor and is passed as is when "Bütün borçlu üyeler" is checked.
    double kayitNo = 0;
    if (TekUye->isChecked()) {
        kayitNo = Secici1->KayitNo();
        if (kayitNo == 0)
            throw EDatabaseError(QStringLiteral("Hatırlatma yazılacak üyeyi seçin."));
        // A chosen member with no open dues rows in the folder gets a message instead of a letter,
        // and nothing is printed.
        if (DuesLedger::OpenRows(AidatDefteri::Folder(), kayitNo).isEmpty()) {
            UiSeam::ShowMessage(QStringLiteral("%1 adlı üyenin ödenmemiş aidatı yok.").arg(Secici1->AdiSoyadi()));
            return;
        }
    }
    AidatDefteri::PrintDebtors(QStringLiteral("BorcHatirlatma.qpf"), TarihKutusu->date(), kayitNo);
}
