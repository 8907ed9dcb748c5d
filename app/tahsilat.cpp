/*
 * A dialog for collecting a member's dues payment. A member picker sits on the left; on the right
 * are the unpaid years, a status line, the payment fields and the collect button. Choosing a
 * member runs `showMember`, which reads the open rows and the credit from `DuesLedger` for the
 * register's folder. `TahsilEt1Click` checks the input, asks for confirmation, settles the member
 * window, records the payment, refreshes the view and prints the receipt. Each handler runs inside
 * `Guarded`.
 */
#include "tahsilat.h"

#include "aidat_defteri.h"
#include "application.h"
#include "db_error.h"
#include "dues_ledger.h"
#include "format_settings.h"
#include "modal_seam.h"
#include "uye_secici.h"

#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TTahsilatForm1::TTahsilatForm1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TahsilatForm1"));
    setWindowTitle(QStringLiteral("Tahsilat"));
    auto *layout = new QHBoxLayout(this);
    Secici1 = new TUyeSecici(this);
    Secici1->setObjectName(QStringLiteral("Secici1"));
    layout->addWidget(Secici1, 1);

    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Ödenmemiş yıllar:"), this));
    // Four display-only columns: year, due, received and remaining. Editing and selection are both
    // off.
    AcikYillar = new QTableWidget(0, 4, this);
    AcikYillar->setObjectName(QStringLiteral("AcikYillar"));
    AcikYillar->setHorizontalHeaderLabels({QStringLiteral("Yıl"), QStringLiteral("Aidat"), QStringLiteral("Alınan"), QStringLiteral("Kalan")});
    AcikYillar->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AcikYillar->setSelectionMode(QAbstractItemView::NoSelection);
    AcikYillar->verticalHeader()->hide();
    AcikYillar->horizontalHeader()->setStretchLastSection(true);
    right->addWidget(AcikYillar, 1);
    DurumEtiketi = new QLabel(this);
    DurumEtiketi->setObjectName(QStringLiteral("DurumEtiketi"));
    right->addWidget(DurumEtiketi);

    auto *form = new QFormLayout;
    TutarKutusu = new QLineEdit(this);
    TutarKutusu->setObjectName(QStringLiteral("TutarKutusu"));
    TutarKutusu->setPlaceholderText(QStringLiteral("örnek: 1.250,50"));
    TarihKutusu = new QDateEdit(QDate::currentDate(), this);
    TarihKutusu->setObjectName(QStringLiteral("TarihKutusu"));
    // Dates are shown in the same short format used elsewhere through `formatSettings`.
    TarihKutusu->setDisplayFormat(formatSettings().ShortDateFormat);
    TarihKutusu->setCalendarPopup(true);
    OdeyenKutusu = new QLineEdit(this);
    OdeyenKutusu->setObjectName(QStringLiteral("OdeyenKutusu"));
    OdeyenKutusu->setMaxLength(50);
    TahsilciKutusu = new QLineEdit(this);
    TahsilciKutusu->setObjectName(QStringLiteral("TahsilciKutusu"));
    TahsilciKutusu->setMaxLength(50);
    form->addRow(QStringLiteral("Tutar (TL):"), TutarKutusu);
    form->addRow(QStringLiteral("Tarih:"), TarihKutusu);
    form->addRow(QStringLiteral("Ödeyen:"), OdeyenKutusu);
    form->addRow(QStringLiteral("Tahsil eden:"), TahsilciKutusu);
    right->addLayout(form);
    auto *buttons = new QHBoxLayout;
    TahsilEt1 = new QPushButton(QStringLiteral("Tahsil Et ve Makbuz Kes..."), this);
    TahsilEt1->setObjectName(QStringLiteral("TahsilEt1"));
    auto *close = new QPushButton(QStringLiteral("Kapat"), this);
    buttons->addWidget(TahsilEt1);
    buttons->addStretch(1);
    buttons->addWidget(close);
    right->addLayout(buttons);
    MakbuzEtiketi = new QLabel(this);
    MakbuzEtiketi->setObjectName(QStringLiteral("MakbuzEtiketi"));
    right->addWidget(MakbuzEtiketi);
    layout->addLayout(right, 1);
    resize(820, 460);

    // `kayitNo` is captured by reference; this is valid because `Guarded` is called synchronously
    // within the slot.
    connect(Secici1, &TUyeSecici::Changed, this, [this](double kayitNo) { Guarded([&] { showMember(kayitNo); }); });
    connect(TahsilEt1, &QPushButton::clicked, this, [this] { Guarded([this] { TahsilEt1Click(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TTahsilatForm1::showEvent(QShowEvent *event)
{
    // The picker is reloaded on every show, and the date is reset to today. The previous receipt
    // line is cleared and the current member is shown again.
    Guarded([this] {
        Secici1->Reload();
        TarihKutusu->setDate(QDate::currentDate());
        MakbuzEtiketi->clear();
        showMember(Secici1->KayitNo());
    });
    QDialog::showEvent(event);
}

void TTahsilatForm1::showMember(double kayitNo)
{
    // Each change of member overwrites whatever was typed as payer with the member's name.
    OdeyenKutusu->setText(Secici1->AdiSoyadi());
    // A `kayitNo` of 0 means no member is selected: the table is emptied and no ledger is read.
    if (kayitNo == 0) {
        AcikYillar->setRowCount(0);
        DurumEtiketi->setText(QStringLiteral("Üye seçilmedi."));
        return;
    }
    const QList<DuesLedger::DueRow> rows = DuesLedger::OpenRows(AidatDefteri::Folder(), kayitNo);
    AcikYillar->setRowCount(int(rows.size()));
    // The total owed is the sum of the remaining column; for example, open amounts of 150 and
    // 100.50 give 250.50.
    double owed = 0;
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList cells{rows[r].year, AidatDefteri::MoneyText(rows[r].due), AidatDefteri::MoneyText(rows[r].received),
                                AidatDefteri::MoneyText(rows[r].open)};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // Money columns are right-aligned; the year column keeps the default alignment.
            if (c > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            AcikYillar->setItem(r, c, item);
        }
        owed += rows[r].open;
    }
    AcikYillar->resizeColumnsToContents();
    // Credit is read separately and shown beside the debt; it is not subtracted from `owed`.
    const double credit = DuesLedger::Credit(AidatDefteri::Folder(), kayitNo);
    DurumEtiketi->setText(QStringLiteral("Toplam borç: %1    Alacak: %2").arg(AidatDefteri::MoneyText(owed), AidatDefteri::MoneyText(credit)));
}

void TTahsilatForm1::TahsilEt1Click()
{
    DuesLedger::Payment payment;
    payment.kayitNo = Secici1->KayitNo();
    if (payment.kayitNo == 0)
        throw EDatabaseError(QStringLiteral("Önce ödemeyi yapan üyeyi seçin."));
    // Zero or negative amounts are refused before anything is asked or written.
    payment.amount = AidatDefteri::ParseMoney(TutarKutusu->text());
    if (payment.amount <= 0)
        throw EDatabaseError(QStringLiteral("Tahsilat tutarı sıfırdan büyük olmalı."));
    payment.date = TarihKutusu->date();
    payment.payer = OdeyenKutusu->text().trimmed();
    payment.collector = TahsilciKutusu->text().trimmed();
    const QString member = Secici1->AdiSoyadi();
    // The member number prints with `'g'` and 15 digits, so 1234 shows as "1234". An empty payer
    // shows the member's name in the question only; `payment.payer` itself stays empty.
    if (UiSeam::MessageBox(this, QMessageBox::Question, windowTitle(),
                           QStringLiteral("%1 (%2) için %3 tahsil edilip makbuz kesilsin mi?\nÖdeyen: %4")
                               .arg(member, QString::number(payment.kayitNo, 'g', 15), AidatDefteri::MoneyText(payment.amount),
                                    payment.payer.isEmpty() ? member : payment.payer),
                           QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // When this returns false, the payment is not recorded.
    if (!AidatDefteri::SettleMemberWindow())
        return;
    // The payment is recorded first; the member is then re-read and the view refreshed, so the
    // open years and credit reflect it.
    const DuesLedger::Receipt receipt = DuesLedger::Pay(AidatDefteri::Folder(), payment);
    AidatDefteri::Reread(payment.kayitNo);
    // Only the amount is cleared; the date, payer and collector stay for the next payment.
    TutarKutusu->clear();
    showMember(payment.kayitNo);
    const QString said = QStringLiteral("%1 serisi %2 numaralı makbuz kesildi: %3 (%4).")
                             .arg(receipt.series)
                             .arg(receipt.number)
                             .arg(AidatDefteri::MoneyText(payment.amount), receipt.description);
    MakbuzEtiketi->setText(said);
    UiSeam::ShowMessage(said);
    // Printing comes last, so if it raises, the payment is already recorded and the receipt line
    // already shown.
    AidatDefteri::PrintReceipt(receipt.series, receipt.number);
}
