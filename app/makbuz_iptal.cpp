/*
 * Builds and drives the receipt-cancellation dialog. A receipt is found by series and number or
 * picked from the selected member's receipts, then showReceipt displays it and records it in
 * m_series and m_number. Cancel and print act only on that recorded receipt. Handlers report
 * missing input by throwing EDatabaseError and are always called through Guarded. Cancelling runs
 * through confirmation, AidatDefteri::SettleMemberWindow, the ledger write and a reread, then
 * refreshes both the detail and the list.
 */
#include "makbuz_iptal.h"

#include "aidat_defteri.h"
#include "application.h"
#include "db_error.h"
#include "dues_ledger.h"
#include "modal_seam.h"
#include "uye_secici.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

TMakbuzIptalForm1::TMakbuzIptalForm1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MakbuzIptalForm1"));
    setWindowTitle(QStringLiteral("Makbuz İptali"));
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *find = new QHBoxLayout;
    // The series field starts as "A" and takes at most 5 characters.
    SeriKutusu = new QLineEdit(QStringLiteral("A"), this);
    SeriKutusu->setObjectName(QStringLiteral("SeriKutusu"));
    SeriKutusu->setMaxLength(5);
    SeriKutusu->setMaximumWidth(60);
    NumaraKutusu = new QSpinBox(this);
    NumaraKutusu->setObjectName(QStringLiteral("NumaraKutusu"));
    // The minimum of 1 means Bul never passes number 0, which showReceipt treats as no receipt.
    NumaraKutusu->setRange(1, 999999999);
    Bul1 = new QPushButton(QStringLiteral("Bul"), this);
    Bul1->setObjectName(QStringLiteral("Bul1"));
    find->addWidget(new QLabel(QStringLiteral("Seri:"), this));
    find->addWidget(SeriKutusu);
    find->addWidget(new QLabel(QStringLiteral("Sıra No:"), this));
    find->addWidget(NumaraKutusu, 1);
    find->addWidget(Bul1);
    left->addLayout(find);
    left->addWidget(new QLabel(QStringLiteral("ya da üyenin makbuzlarından seçin:"), this));
    Secici1 = new TUyeSecici(this);
    Secici1->setObjectName(QStringLiteral("Secici1"));
    left->addWidget(Secici1, 1);
    MakbuzListesi = new QTableWidget(0, 5, this);
    MakbuzListesi->setObjectName(QStringLiteral("MakbuzListesi"));
    MakbuzListesi->setHorizontalHeaderLabels({QStringLiteral("Seri"), QStringLiteral("Sıra No"), QStringLiteral("Tarih"),
                                              QStringLiteral("Tutar"), QStringLiteral("Durum")});
    MakbuzListesi->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MakbuzListesi->setSelectionBehavior(QAbstractItemView::SelectRows);
    MakbuzListesi->setSelectionMode(QAbstractItemView::SingleSelection);
    MakbuzListesi->verticalHeader()->hide();
    MakbuzListesi->horizontalHeader()->setStretchLastSection(true);
    left->addWidget(MakbuzListesi, 1);
    layout->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    Ayrinti = new QLabel(this);
    Ayrinti->setObjectName(QStringLiteral("Ayrinti"));
    Ayrinti->setWordWrap(true);
    Ayrinti->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Ayrinti->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    Ayrinti->setMinimumWidth(320);
    right->addWidget(Ayrinti, 1);
    auto *form = new QFormLayout;
    NedenKutusu = new QLineEdit(this);
    NedenKutusu->setObjectName(QStringLiteral("NedenKutusu"));
    form->addRow(QStringLiteral("İptal nedeni:"), NedenKutusu);
    right->addLayout(form);
    auto *buttons = new QHBoxLayout;
    IptalEt1 = new QPushButton(QStringLiteral("İptal Et..."), this);
    IptalEt1->setObjectName(QStringLiteral("IptalEt1"));
    Yazdir1 = new QPushButton(QStringLiteral("Yazdır"), this);
    Yazdir1->setObjectName(QStringLiteral("Yazdir1"));
    auto *close = new QPushButton(QStringLiteral("Kapat"), this);
    buttons->addWidget(IptalEt1);
    buttons->addWidget(Yazdir1);
    buttons->addStretch(1);
    buttons->addWidget(close);
    right->addLayout(buttons);
    layout->addLayout(right, 1);
    resize(860, 480);

    // Each button's handler runs inside Guarded. The member pointer is captured by value because
    // the connection outlives this helper.
    const auto command = [this](QPushButton *button, void (TMakbuzIptalForm1::*handler)()) {
        connect(button, &QPushButton::clicked, this, [this, handler] { Guarded([&] { (this->*handler)(); }); });
    };
    command(Bul1, &TMakbuzIptalForm1::Bul1Click);
    command(IptalEt1, &TMakbuzIptalForm1::IptalEt1Click);
    command(Yazdir1, &TMakbuzIptalForm1::Yazdir1Click);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The picker reports a record number; showMemberReceipts treats 0 as no member.
    connect(Secici1, &TUyeSecici::Changed, this, [this](double kayitNo) { Guarded([&] { showMemberReceipts(kayitNo); }); });
    connect(MakbuzListesi, &QTableWidget::itemSelectionChanged, this, [this] {
        const int row = MakbuzListesi->currentRow();
        // currentRow is -1 when there is no current row, and then nothing is shown.
        if (row >= 0)
            Guarded([&] { showReceipt(MakbuzListesi->item(row, 0)->text(), MakbuzListesi->item(row, 1)->text().toInt()); });
    });
}

void TMakbuzIptalForm1::showEvent(QShowEvent *event)
{
    // On every show, the picker is reloaded, the reason is cleared and the last receipt is read
    // again from the ledger, so its status is current. With none recorded, the detail says none is
    // selected and both actions are disabled.
    Guarded([this] {
        Secici1->Reload();
        NedenKutusu->clear();
        if (m_number)
            showReceipt(m_series, m_number);
        else
            showReceipt(QString(), 0);
    });
    QDialog::showEvent(event);
}

void TMakbuzIptalForm1::showMemberReceipts(double kayitNo)
{
    const QList<DuesLedger::ReceiptRecord> receipts =
        kayitNo == 0 ? QList<DuesLedger::ReceiptRecord>() : DuesLedger::Receipts(AidatDefteri::Folder(), kayitNo);
    // Blocks itemSelectionChanged until the function returns, so replacing rows does not show
    // receipts partway through.
    const QSignalBlocker quiet(MakbuzListesi);
    MakbuzListesi->setRowCount(int(receipts.size()));
    for (int row = 0; row < receipts.size(); ++row) {
        const DuesLedger::ReceiptRecord &r = receipts[row];
        const QStringList cells{r.series, QString::number(r.number), AidatDefteri::DateText(r.date), AidatDefteri::MoneyText(r.amount),
                                r.cancelled.isValid() ? QStringLiteral("İPTAL") : QString()};
        for (int c = 0; c < cells.size(); ++c)
            MakbuzListesi->setItem(row, c, new QTableWidgetItem(cells[c]));
    }
    MakbuzListesi->resizeColumnsToContents();
}

bool TMakbuzIptalForm1::showReceipt(const QString &series, int number)
{
    const std::optional<DuesLedger::ReceiptRecord> found =
        number ? DuesLedger::FindReceipt(AidatDefteri::Folder(), series, number) : std::nullopt;
    // The record's values are stored, not the arguments, so the actions use what is displayed. A
    // failed lookup resets m_number to 0, which disables them.
    m_series = found ? found->series : QString();
    m_number = found ? found->number : 0;
    if (!found) {
        Ayrinti->setText(number ? QStringLiteral("%1 serisinde %2 numaralı makbuz yok.").arg(series).arg(number)
                                : QStringLiteral("Makbuz seçilmedi."));
        IptalEt1->setEnabled(false);
        Yazdir1->setEnabled(false);
        return false;
    }
    const DuesLedger::ReceiptRecord &r = *found;
    // Free-text fields are HTML-escaped because the label renders rich text. %1 and %2 are filled
    // one at a time, so the seven-argument arg then fills %3 to %9 in order.
    QString text = QStringLiteral("<b>Makbuz %1-%2</b><br>Tarih: %3<br>Üye: %4 (%5)<br>Ödeyen: %6<br>Tutar: %7<br>"
                                  "Açıklama: %8<br>Tahsil eden: %9")
                       .arg(r.series.toHtmlEscaped())
                       .arg(r.number)
                       .arg(AidatDefteri::DateText(r.date), r.member.toHtmlEscaped(), QString::number(r.kayitNo, 'g', 15),
                            r.payer.toHtmlEscaped(), AidatDefteri::MoneyText(r.amount), r.description.toHtmlEscaped(),
                            r.collector.toHtmlEscaped());
    if (r.cancelled.isValid())
        text += QStringLiteral("<br><b><font color=\"#c00000\">İPTAL (%1)</font></b>").arg(AidatDefteri::DateText(r.cancelled));
    Ayrinti->setText(text);
    // Cancelling is enabled only for a receipt not yet cancelled; printing is allowed either way.
    IptalEt1->setEnabled(!r.cancelled.isValid());
    Yazdir1->setEnabled(true);
    return true;
}

void TMakbuzIptalForm1::Bul1Click() { showReceipt(SeriKutusu->text().trimmed(), NumaraKutusu->value()); }

void TMakbuzIptalForm1::IptalEt1Click()
{
    // Errors are thrown rather than returned, and the Guarded wrapper in the constructor catches
    // them.
    if (!m_number)
        throw EDatabaseError(QStringLiteral("Önce iptal edilecek makbuzu seçin."));
    // The reason is checked trimmed, but it is stored below as typed.
    if (NedenKutusu->text().trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Makbuzun neden iptal edildiğini yazın."));
    if (UiSeam::MessageBox(this, QMessageBox::Question, windowTitle(),
                           QStringLiteral("%1-%2 numaralı makbuz iptal edilsin mi? Ödediği tutar üyenin hesabından geri "
                                          "alınır; makbuz silinmez, İPTAL olarak kalır.")
                               .arg(m_series)
                               .arg(m_number),
                           QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // When this returns false, nothing is written to the ledger.
    if (!AidatDefteri::SettleMemberWindow())
        return;
    DuesLedger::CancelReceipt(AidatDefteri::Folder(), m_series, m_number, NedenKutusu->text());
    // After the write the data is reread, and showReceipt reads the receipt again, so it now shows
    // İPTAL and cancel is disabled.
    AidatDefteri::Reread();
    NedenKutusu->clear();
    showReceipt(m_series, m_number);
    // Refreshes the list of the member currently in the picker.
    showMemberReceipts(Secici1->KayitNo());
    UiSeam::ShowMessage(QStringLiteral("%1-%2 numaralı makbuz iptal edildi.").arg(m_series).arg(m_number));
}

void TMakbuzIptalForm1::Yazdir1Click()
{
    if (!m_number)
        throw EDatabaseError(QStringLiteral("Önce yazdırılacak makbuzu seçin."));
    AidatDefteri::PrintReceipt(m_series, m_number);
}
