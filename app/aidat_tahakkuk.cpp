/*
 * The yearly dues assessment window. It reads the form into a DuesLedger::Assessment: the year,
 * the amount, the general rate, and the rate of each listed member. DuesLedger::PlanAssessment
 * turns that into a count of members and a total, which Hesapla1 only shows. TahakkukEt1 asks,
 * settles the member window, writes through DuesLedger::RunAssessment with a progress dialog, then
 * rereads the open cursors and reloads. GeriAl1 hands the selected run's number to
 * DuesLedger::TakeBackAssessment in the same order. Any change to a figure clears PlanEtiketi, so
 * a shown plan always matches the current inputs.
 */
#include "aidat_tahakkuk.h"

#include "aidat_defteri.h"
#include "application.h"
#include "db_error.h"
#include "dues_ledger.h"
#include "forms.h"
#include "table.h"
#include "uyekayit.h"
#include "modal_seam.h"

#include <QDate>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Rows are selected whole and one at a time, with no row header. Each caller sets its own edit
// triggers: OranListesi is editable, TahakkukListesi is not.
QTableWidget *table(QWidget *parent, const char *name, const QStringList &headers)
{
    auto *t = new QTableWidget(0, int(headers.size()), parent);
    t->setObjectName(QLatin1String(name));
    t->setHorizontalHeaderLabels(headers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// Items made here are read-only. Right alignment is applied only to numeric columns.
QTableWidgetItem *cell(const QString &text, bool number = false)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// Six significant digits in Turkish notation, so 50 shows as "50" and 12.5 as "12,5". assessment()
// reads the rate column back with the same locale.
QString rateText(double rate) { return QLocale(QLocale::Turkish).toString(rate, 'g', 6); }

} // namespace

TAidatTahakkukForm1::TAidatTahakkukForm1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AidatTahakkukForm1"));
    setWindowTitle(QStringLiteral("Aidat Tahakkuku"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    YilKutusu = new QSpinBox(this);
    YilKutusu->setObjectName(QStringLiteral("YilKutusu"));
    YilKutusu->setRange(1900, 9999);
    YilKutusu->setValue(QDate::currentDate().year());
    TutarKutusu = new QLineEdit(this);
    TutarKutusu->setObjectName(QStringLiteral("TutarKutusu"));
    TutarKutusu->setPlaceholderText(QStringLiteral("örnek: 1.200,00"));
    OranKutusu = new QDoubleSpinBox(this);
    OranKutusu->setObjectName(QStringLiteral("OranKutusu"));
    // The Turkish locale makes the box show and accept a decimal comma, matching the member rates
    // in OranListesi.
    OranKutusu->setLocale(QLocale(QLocale::Turkish));
    OranKutusu->setRange(0, 1000);
    OranKutusu->setDecimals(2);
    OranKutusu->setValue(100);
    OranKutusu->setSuffix(QStringLiteral(" %"));
    form->addRow(QStringLiteral("Yıl:"), YilKutusu);
    form->addRow(QStringLiteral("Yıllık aidat (TL):"), TutarKutusu);
    form->addRow(QStringLiteral("Oran:"), OranKutusu);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Kendi oranıyla tahakkuk edilecek üyeler (oranı burada değiştirilebilir):"), this));
    OranListesi = table(this, "OranListesi", {QStringLiteral("Kayıt No"), QStringLiteral("Adı Soyadı"), QStringLiteral("Oran (%)")});
    // Every edit trigger is on, but the number and name cells come from cell() and stay read-only,
    // so in practice only the rate column can be typed into.
    OranListesi->setEditTriggers(QAbstractItemView::AllEditTriggers);
    OranListesi->setMaximumHeight(140);
    layout->addWidget(OranListesi);
    auto *addRow = new QHBoxLayout;
    UyeNoKutusu = new QLineEdit(this);
    UyeNoKutusu->setObjectName(QStringLiteral("UyeNoKutusu"));
    UyeNoKutusu->setPlaceholderText(QStringLiteral("Kayıt No"));
    UyeNoKutusu->setMaximumWidth(100);
    UyeEkle1 = new QPushButton(QStringLiteral("Listeye ekle"), this);
    UyeEkle1->setObjectName(QStringLiteral("UyeEkle1"));
    addRow->addWidget(new QLabel(QStringLiteral("Başka bir üyeye kendi oranı:"), this));
    addRow->addWidget(UyeNoKutusu);
    addRow->addWidget(UyeEkle1);
    addRow->addStretch(1);
    layout->addLayout(addRow);
    auto *runRow = new QHBoxLayout;
    Hesapla1 = new QPushButton(QStringLiteral("Hesapla"), this);
    Hesapla1->setObjectName(QStringLiteral("Hesapla1"));
    TahakkukEt1 = new QPushButton(QStringLiteral("Tahakkuk Et..."), this);
    TahakkukEt1->setObjectName(QStringLiteral("TahakkukEt1"));
    PlanEtiketi = new QLabel(this);
    PlanEtiketi->setObjectName(QStringLiteral("PlanEtiketi"));
    runRow->addWidget(Hesapla1);
    runRow->addWidget(TahakkukEt1);
    runRow->addWidget(PlanEtiketi, 1);
    layout->addLayout(runRow);
    layout->addWidget(new QLabel(QStringLiteral("Yapılan tahakkuklar:"), this));
    TahakkukListesi = table(this, "TahakkukListesi",
                            {QStringLiteral("No"), QStringLiteral("Yıl"), QStringLiteral("Aidat"), QStringLiteral("Oran"),
                             QStringLiteral("Tarih"), QStringLiteral("Üye"), QStringLiteral("Toplam")});
    TahakkukListesi->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(TahakkukListesi, 1);
    auto *bottom = new QHBoxLayout;
    GeriAl1 = new QPushButton(QStringLiteral("Geri al..."), this);
    GeriAl1->setObjectName(QStringLiteral("GeriAl1"));
    auto *close = new QPushButton(QStringLiteral("Kapat"), this);
    bottom->addWidget(GeriAl1);
    bottom->addStretch(1);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    resize(620, 560);

    // Each click runs its handler through Guarded. The handlers report bad input, an unknown
    // member or a stopped run by throwing EDatabaseError.
    const auto command = [this](QPushButton *button, void (TAidatTahakkukForm1::*handler)()) {
        connect(button, &QPushButton::clicked, this, [this, handler] { Guarded([&] { (this->*handler)(); }); });
    };
    command(UyeEkle1, &TAidatTahakkukForm1::UyeEkle1Click);
    command(Hesapla1, &TAidatTahakkukForm1::Hesapla1Click);
    command(TahakkukEt1, &TAidatTahakkukForm1::TahakkukEt1Click);
    command(GeriAl1, &TAidatTahakkukForm1::GeriAl1Click);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // A figure changed makes the shown plan stale.
    connect(YilKutusu, &QSpinBox::valueChanged, PlanEtiketi, &QLabel::clear);
    connect(TutarKutusu, &QLineEdit::textChanged, PlanEtiketi, &QLabel::clear);
    connect(OranKutusu, &QDoubleSpinBox::valueChanged, PlanEtiketi, &QLabel::clear);
    connect(OranListesi, &QTableWidget::itemChanged, PlanEtiketi, &QLabel::clear);
}

void TAidatTahakkukForm1::showEvent(QShowEvent *event)
{
    // Reload runs on every show, not once in the constructor, so a reused window shows the rates
    // and runs as they are now.
    Guarded([this] { Reload(); });
    QDialog::showEvent(event);
}

void TAidatTahakkukForm1::Reload()
{
    const QString folder = AidatDefteri::Folder();
    // The ledger returns member number to rate in hash order, so the numbers are sorted to give
    // the list a stable ascending order.
    const QHash<double, double> rates = DuesLedger::RememberedRates(folder);
    QList<double> members = rates.keys();
    std::sort(members.begin(), members.end());
    QHash<double, QString> names;
    // Every member's number and name are read only when some member has a rate. Members with a
    // rate but no stored row get an empty name.
    if (!members.isEmpty())
        for (const QVariantList &m : UyeKayitForm1->Table1->StoredValues({QStringLiteral("KayitNo"), QStringLiteral("AdiSoyadi")}))
            if (rates.contains(m[0].toDouble()))
                names.insert(m[0].toDouble(), m[1].toString());
    // Any rate typed into the list and not yet run is discarded here.
    OranListesi->setRowCount(0);
    for (double member : std::as_const(members))
        addRateRow(member, names.value(member), rates.value(member));
    showRuns();
    PlanEtiketi->clear();
}

void TAidatTahakkukForm1::addRateRow(double kayitNo, const QString &name, double rate)
{
    // The blocker stops itemChanged while the row is filled, so building rows does not clear the
    // plan label through the connection above.
    const QSignalBlocker quiet(OranListesi);
    const int row = OranListesi->rowCount();
    OranListesi->setRowCount(row + 1);
    // Format 'g' with 15 digits keeps a whole number like 1234 as "1234" rather than in exponent
    // form. The UserRole copy is the value used for matching and as the key in memberRates.
    auto *no = cell(QString::number(kayitNo, 'g', 15), true);
    no->setData(Qt::UserRole, kayitNo);
    OranListesi->setItem(row, 0, no);
    OranListesi->setItem(row, 1, cell(name));
    auto *rateCell = new QTableWidgetItem(rateText(rate));
    rateCell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    OranListesi->setItem(row, 2, rateCell);
    OranListesi->resizeColumnsToContents();
}

void TAidatTahakkukForm1::UyeEkle1Click()
{
    bool ok = false;
    // Parsing fails on empty or non-numeric text; ok is then false, both loops are skipped, and
    // the error below is raised.
    const double kayitNo = UyeNoKutusu->text().trimmed().toDouble(&ok);
    for (int row = 0; ok && row < OranListesi->rowCount(); ++row)
        if (OranListesi->item(row, 0)->data(Qt::UserRole).toDouble() == kayitNo) {
            // A member already listed is not added twice; focus moves to their rate cell instead.
            OranListesi->setCurrentCell(row, 2);
            return;
        }
    if (ok)
        for (const QVariantList &m : UyeKayitForm1->Table1->StoredValues({QStringLiteral("KayitNo"), QStringLiteral("AdiSoyadi")}))
            if (m[0].toDouble() == kayitNo) {
                // A newly listed member starts at the general rate in OranKutusu, which the
                // operator can then edit.
                addRateRow(kayitNo, m[1].toString(), OranKutusu->value());
                OranListesi->setCurrentCell(OranListesi->rowCount() - 1, 2);
                UyeNoKutusu->clear();
                PlanEtiketi->clear();
                return;
            }
    throw EDatabaseError(QStringLiteral("'%1' kayıt numaralı üye yok.").arg(UyeNoKutusu->text().trimmed()));
}

void TAidatTahakkukForm1::showRuns()
{
    const QList<DuesLedger::Run> runs = DuesLedger::Runs(AidatDefteri::Folder());
    // The table is sized to exactly the ledger's runs, so rows from an earlier load cannot linger.
    TahakkukListesi->setRowCount(int(runs.size()));
    for (int row = 0; row < runs.size(); ++row) {
        const DuesLedger::Run &r = runs[row];
        auto *no = cell(QString::number(r.number), true);
        // GeriAl1Click reads the run number from this UserRole, not from the cell text.
        no->setData(Qt::UserRole, r.number);
        TahakkukListesi->setItem(row, 0, no);
        TahakkukListesi->setItem(row, 1, cell(r.year));
        TahakkukListesi->setItem(row, 2, cell(AidatDefteri::MoneyText(r.amount), true));
        TahakkukListesi->setItem(row, 3, cell(QStringLiteral("%") + rateText(r.rate), true));
        TahakkukListesi->setItem(row, 4, cell(AidatDefteri::DateText(r.date)));
        TahakkukListesi->setItem(row, 5, cell(QString::number(r.rows), true));
        TahakkukListesi->setItem(row, 6, cell(AidatDefteri::MoneyText(r.total), true));
    }
    TahakkukListesi->resizeColumnsToContents();
    // The last listed run is selected, so GeriAl1 offers it when the operator picks nothing else.
    if (!runs.isEmpty())
        TahakkukListesi->selectRow(int(runs.size()) - 1);
}

DuesLedger::Assessment TAidatTahakkukForm1::assessment() const
{
    DuesLedger::Assessment a;
    a.year = QString::number(YilKutusu->value());
    // ParseMoney raises for text it cannot read. Its pattern accepts no minus sign, so this check
    // mainly rejects an amount of zero, such as "0,00".
    a.amount = AidatDefteri::ParseMoney(TutarKutusu->text());
    if (a.amount <= 0)
        throw EDatabaseError(QStringLiteral("Yıllık aidat sıfırdan büyük olmalı."));
    a.rate = OranKutusu->value();
    for (int row = 0; row < OranListesi->rowCount(); ++row) {
        bool ok = false;
        // A '%' is stripped so "%50" and "50" both parse. With the Turkish locale, "12,5" gives
        // 12.5. The bound of 0 to 1000 is the same range as OranKutusu.
        const double rate = QLocale(QLocale::Turkish).toDouble(OranListesi->item(row, 2)->text().remove(QLatin1Char('%')).trimmed(), &ok);
        if (!ok || rate < 0 || rate > 1000)
            throw EDatabaseError(QStringLiteral("%1 numaralı üyenin oranı geçerli değil: %2")
                                     .arg(OranListesi->item(row, 0)->text(), OranListesi->item(row, 2)->text()));
        // Rates are keyed by member number alone; the name column plays no part in the run.
        a.memberRates.insert(OranListesi->item(row, 0)->data(Qt::UserRole).toDouble(), rate);
    }
    a.date = QDate::currentDate();
    return a;
}

void TAidatTahakkukForm1::Hesapla1Click()
{
    const DuesLedger::Assessment a = assessment();
    // Nothing is written here; the plan is only computed and shown.
    showPlan(a, DuesLedger::PlanAssessment(AidatDefteri::Folder(), a));
}

void TAidatTahakkukForm1::showPlan(const DuesLedger::Assessment &a, const DuesLedger::Plan &plan)
{
    PlanEtiketi->setText(plan.members == 0 ? QStringLiteral("%1 yılı için aidatı yazılmamış üye yok.").arg(a.year)
                                           : QStringLiteral("%1 üyeye toplam %2").arg(plan.members).arg(AidatDefteri::MoneyText(plan.total)));
}

void TAidatTahakkukForm1::TahakkukEt1Click()
{
    const DuesLedger::Assessment a = assessment();
    const QString folder = AidatDefteri::Folder();
    // The plan is computed again rather than taken from the label, which may be stale or empty.
    const DuesLedger::Plan plan = DuesLedger::PlanAssessment(folder, a);
    showPlan(a, plan);
    if (plan.members == 0) {
        UiSeam::ShowMessage(QStringLiteral("%1 yılı için aidatı yazılmamış üye yok; tahakkuk edilecek bir şey yok.").arg(a.year));
        return;
    }
    if (UiSeam::MessageBox(this, QMessageBox::Question, windowTitle(),
                           QStringLiteral("%1 yılı aidatı %2 üyeye, toplam %3 olarak tahakkuk edilecek. Onaylıyor musunuz?")
                               .arg(a.year)
                               .arg(plan.members)
                               .arg(AidatDefteri::MoneyText(plan.total)),
                           QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // This comes after the confirmation, so the operator is asked about a half-typed member row
    // only once they have chosen to run. If they choose to stay, nothing is written.
    if (!AidatDefteri::SettleMemberWindow())
        return;
    // The run is one transaction: stopped, it leaves nothing behind.
    QProgressDialog progress(QStringLiteral("%1 yılı aidatı yazılıyor...").arg(a.year), QStringLiteral("Durdur"), 0, plan.members, this);
    progress.setObjectName(QStringLiteral("TahakkukIlerleme"));
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setValue(0);
    // The callback resets the maximum to the run's own count, because it may differ from
    // plan.members. processEvents lets the Durdur button be pressed. The exception thrown on
    // cancel leaves this method, so the reread, reload and success message below are skipped.
    const int run = DuesLedger::RunAssessment(folder, a, [&progress](int done, int of) {
        progress.setMaximum(of);
        progress.setValue(done);
        QCoreApplication::processEvents();
        if (progress.wasCanceled())
            throw EDatabaseError(QStringLiteral("Tahakkuk durduruldu; hiçbir üyeye aidat yazılmadı."));
    });
    // reset closes the progress dialog before the message box appears.
    progress.reset();
    // The whole-table Reread is used, not the single-member one, because the run touches many
    // members at once.
    AidatDefteri::Reread();
    Reload();
    UiSeam::ShowMessage(QStringLiteral("%1 numaralı tahakkuk yapıldı: %2 yılı aidatı %3 üyeye yazıldı.")
                            .arg(run)
                            .arg(a.year)
                            .arg(plan.members));
}

void TAidatTahakkukForm1::GeriAl1Click()
{
    const int row = TahakkukListesi->currentRow();
    // currentRow is -1 when nothing is selected.
    if (row < 0) {
        UiSeam::ShowMessage(QStringLiteral("Geri alınacak tahakkuku listeden seçin."));
        return;
    }
    // The confirmation quotes the run's year from column 1 and its member count from column 5.
    const int run = TahakkukListesi->item(row, 0)->data(Qt::UserRole).toInt();
    if (UiSeam::MessageBox(this, QMessageBox::Question, windowTitle(),
                           QStringLiteral("%1 numaralı tahakkuk (%2 yılı, %3 üye) bütünüyle geri alınsın mı?")
                               .arg(run)
                               .arg(TahakkukListesi->item(row, 1)->text(), TahakkukListesi->item(row, 5)->text()),
                           QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    if (!AidatDefteri::SettleMemberWindow())
        return;
    // Settling comes before the take-back for the same reason as in TahakkukEt1Click. Afterwards
    // the cursors and this window are read again.
    DuesLedger::TakeBackAssessment(AidatDefteri::Folder(), run);
    AidatDefteri::Reread();
    Reload();
    UiSeam::ShowMessage(QStringLiteral("%1 numaralı tahakkuk geri alındı.").arg(run));
}
