// The "Aidat" menu's windows driven as the operator drives them: the yearly
// assessment, payments with their receipts printed at once, cancelling a
// receipt, taking a run back, the debtors' list and reminder letters, and
// the check that the books agree after each.

#include "aidat_defteri.h"
#include "aidat_tahakkuk.h"
#include "db_error.h"
#include "borc_yazdir.h"
#include "dues_ledger.h"
#include "field.h"
#include "forms.h"
#include "makbuz_iptal.h"
#include "old_tables.h"
#include "program_session.h"
#include "report/designer/designer_form.h"
#include "register_access.h"
#include "tahsilat.h"
#include "template_store.h"
#include "uye_secici.h"
#include "uyekayit.h"

#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QUrl>
#include <optional>

namespace {

// Each command is reached as the QAction under AnaMenu1, so triggering it runs the same path as
// the operator's menu click.
QAction *menuItem(const char *name) { return child<QAction>(AnaMenu1, name); }

// Used both for failure messages and for contains() checks over all pages or errors at once.
QString joined(const QStringList &texts) { return texts.join(QLatin1Char('\n')); }

// The members: three in the association, one who left in 2025 owing an old
// balance of their own.
void seed(TTable &members)
{
    // An empty entered or left string means no date is written, and an aidat of 0 leaves the field
    // unset.
    struct Row {
        double no;
        const char *name, *entered, *left;
        double aidat;
    };
    // KayitNo 1 to 4 are the numbers the tests use. Deniz left on 2025-06-30 owing 40, so Deniz
    // counts in a 2025 assessment and in a list dated before the leaving day, but not in later
    // ones.
    const Row rows[] = {{1, "Ali Kaya", "2020-01-10", "", 0},
                        {2, "Ayşe Demir", "2021-04-02", "", 0},
                        {3, "Cem Yıldız", "2022-09-15", "", 0},
                        {4, "Deniz Ak", "2015-02-01", "2025-06-30", 40}};
    // The address carries the member number, so member 2 lives at "Papatya Sok. 2", which the
    // reminder-letter test looks for.
    for (const Row &r : rows) {
        members.Append();
        members.FieldByName(QStringLiteral("KayitNo"))->setAsFloat(r.no);
        members.FieldByName(QStringLiteral("AdiSoyadi"))->setAsString(QString::fromUtf8(r.name));
        members.FieldByName(QStringLiteral("EvAdresi"))->setAsString(QStringLiteral("Papatya Sok. %1, Eskişehir").arg(r.no));
        members.FieldByName(QStringLiteral("GirisTarihi"))->setValue(QDate::fromString(QLatin1String(r.entered), Qt::ISODate));
        // Only the first character is tested, so an empty string keeps the member without a
        // leaving date.
        if (*r.left)
            members.FieldByName(QStringLiteral("CikisTarihi"))->setValue(QDate::fromString(QLatin1String(r.left), Qt::ISODate));
        if (r.aidat)
            members.FieldByName(QStringLiteral("Aidat"))->setAsFloat(r.aidat);
        members.Post();
    }
}

// What the member window's cursor shows for the member now.
double shown(double kayitNo, const char *fieldName)
{
    // The member window's own table is read rather than the ledger, to prove the window's cursor
    // sees changes the dues commands made.
    TTable *members = UyeKayitForm1->Table1;
    // row[0] is KayitNo and row[1] the requested field; -1 below means no member has that number.
    for (const QVariantList &row : members->StoredValues({QStringLiteral("KayitNo"), QLatin1String(fieldName)}))
        if (row[0].toDouble() == kayitNo)
            return row[1].toDouble();
    return -1;
}

void click(QWidget *window, const char *button) { child<QPushButton>(window, button)->click(); }

} // namespace

// Tests that drive the dues menu commands through their dialogs. Each queued entry in
// m_ui->modalActions handles one modal window. Answers and expected prints are queued before the
// click that asks for them. Every test that changes the books ends with agree().
class TestDuesWindows : public QObject, public ProgramSession {
    Q_OBJECT

    // The books of the session's register, as the program's own commands
    // book them.
    int assess(int year, double amount, QHash<double, double> rates = {})
    {
        // The year goes in as text. Rates map a member number to a percentage, so {2, 50} charges
        // member 2 half the amount.
        DuesLedger::Assessment a;
        a.year = QString::number(year);
        a.amount = amount;
        a.memberRates = rates;
        return DuesLedger::RunAssessment(where(), a);
    }

    DuesLedger::Receipt pay(double kayitNo, double amount)
    {
        DuesLedger::Payment p;
        p.kayitNo = kayitNo;
        p.amount = amount;
        return DuesLedger::Pay(where(), p);
    }

    // QString::arg(double) writes the shortest form, so a full year reads "2025 100" and a
    // part-paid one "2025 59.5". The expected lists in the tests rely on this.
    QStringList openYears(double kayitNo)
    {
        QStringList years;
        for (const DuesLedger::DueRow &r : DuesLedger::OpenRows(where(), kayitNo))
            years << QStringLiteral("%1 %2").arg(r.year).arg(r.open);
        return years;
    }

    void agree()
    {
        // The ledger's own consistency check must report no differences before the menu command is
        // tried.
        const QStringList differences = DuesLedger::Check(where());
        QVERIFY2(differences.isEmpty(), qPrintable(joined(differences)));
        // The check command says so too.
        const qsizetype before = m_ui->boxes.size();
        menuItem("AidatDenetimi1")->trigger();
        QCOMPARE(m_ui->boxes.size(), before + 1);
        QVERIFY2(m_ui->boxes.last().text.contains(QStringLiteral("fark yok")), qPrintable(m_ui->boxes.last().text));
    }

    // A print: the progress window as often as the report shows it, then
    // the preview's pages.
    std::function<void(QDialog *)> printStep(QList<QStringList> &pages)
    {
        // A progress window puts this same step back at the front of the queue, so any number of
        // progress windows may come before the preview. The first non-progress dialog is taken as
        // the preview, and its pages go into pages. pages is held by reference and must outlive
        // the command that prints.
        return [this, &pages](QDialog *dialog) {
            if (dialog->inherits("TqpProgressForm"))
                m_ui->modalActions.prepend(printStep(pages));
            else
                previewPages(pages)(dialog);
        };
    }
    // Appended, not prepended, so it runs after handlers already queued for earlier windows.
    void expectPrint(QList<QStringList> &pages) { m_ui->modalActions << printStep(pages); }

    // The operator answers the question the next click asks.
    void answerYes() { m_ui->answers << QMessageBox::Yes; }

    // The program on the seeded register, with the templates a new
    // register gets.
    void start()
    {
        startUp(seed);
        // A folder register gets the shipped templates copied into its own folder; a server
        // register is not touched here.
        if (!onServer()) // a server register holds them from its setup
            CopyShippedTemplates(QDir(m_dir->path()), QDir(m_dir->path()));
    }

private slots:
    // Each test starts a fresh session and ends it in cleanup, so no test sees another's books.
    void init() { QVERIFY(beginSession()); }
    void cleanup() { endSession(); }

    // Money as the operator types it, in Turkish notation.
    void moneyInTurkishNotation_data()
    {
        QTest::addColumn<QString>("typed");
        // A dot before exactly three digits groups thousands ("1.250" is 1250), while "12.5" and
        // "1250.50" read the dot as the decimal point. More than two decimals, as in "12,345" or
        // "1.2345", must be refused.
        QTest::addColumn<double>("amount"); // -1: refused
        const QList<QPair<const char *, double>> cases{
            {"1250", 1250},      {"1.250", 1250},     {"1.250,50", 1250.5}, {"1250,5", 1250.5}, {"1250.50", 1250.5},
            {"12.5", 12.5},      {"0,05", 0.05},      {"1.000.000", 1e6},   {"250,00 TL", 250}, {" 40 tl ", 40},
            {"1 250,50", 1250.5}, {"12,345", -1},     {"1.25.0", -1},       {"1,2,3", -1},      {"abc", -1},
            {"", -1},            {"-5", -1},          {"1.2345", -1},
        };
        for (const auto &[typed, amount] : cases)
            QTest::newRow(typed) << QString::fromUtf8(typed) << amount;
    }
    void moneyInTurkishNotation()
    {
        QFETCH(QString, typed);
        QFETCH(double, amount);
        // A refused entry must throw EDatabaseError rather than return any value.
        if (amount < 0) {
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, AidatDefteri::ParseMoney(typed));
            return;
        }
        QCOMPARE(AidatDefteri::ParseMoney(typed), amount);
    }

    // A program that may only read the books (on a folder the second
    // program, on a server a role that may only read): it may print and
    // check, not change.
    void readOnlyProgramPrintsAndChecksOnly()
    {
        // The register is filled and assessed by this test itself, before any program opens it.
        // That way the read-only program finds books it cannot have written.
        prepareRegister();
        {
            TTable members;
            members.DatabaseName = where();
            members.TableName = QStringLiteral("Uye.db");
            members.Open();
            seed(members);
        }
        assess(2025, 100);
        // Constructed only on a folder and kept in scope to the end of the test, so it lasts for
        // the whole read-only run.
        std::optional<WriteRefused> refused;
        // Queued before StartUp because opening read-only is offered as a question at startup.
        m_ui->answers << QMessageBox::Yes; // opened read-only, as offered
        if (onServer()) {
            // The database name is the URI path without its leading slash. The reader role is
            // named from it and created with the flag true before the program connects as that
            // role.
            const QString database = QUrl(m_uri).path().mid(1);
            const QString reader = QStringLiteral("okur_") + database;
            QVERIFY2(sessionServer()->CreateRole(reader, true), qPrintable(sessionServer()->Error()));
            StartUp(*app(), sessionServer()->Uri(database, reader));
        } else {
            CopyShippedTemplates(QDir(m_dir->path()), QDir(m_dir->path()));
            refused.emplace(m_dir->path());
            StartUp(*app(), where());
        }
        QVERIFY(RegisterAccess::ReadOnly());
        // All six commands that change books or templates must be disabled, each showing
        // RegisterAccess::ReadOnlyReason() as its tooltip.
        for (const char *name : {"AidatTahakkuku1", "Tahsilat1", "MakbuzIptali1", "MakbuzSablonu1", "BorcluSablonu1",
                                 "HatirlatmaSablonu1"}) {
            QVERIFY2(!menuItem(name)->isEnabled(), name);
            QCOMPARE(menuItem(name)->toolTip(), RegisterAccess::ReadOnlyReason());
        }
        // Listing, reminders and the check only read, so they stay enabled.
        for (const char *name : {"BorcluUyeler1", "BorcHatirlatma1", "AidatDenetimi1"})
            QVERIFY2(menuItem(name)->isEnabled(), name);
        agree();
        QVERIFY2(m_ui->errors().isEmpty(), qPrintable(joined(m_ui->errors())));
        QList<QStringList> pages;
        // The print is queued from inside the list window's handler, so its steps follow that
        // window rather than coming before it.
        m_ui->modalActions << [&](QDialog *dialog) {
            expectPrint(pages);
            click(dialog, "Yazdir1");
        };
        menuItem("BorcluUyeler1")->trigger();
        QVERIFY2(m_ui->errors().isEmpty(), qPrintable(joined(m_ui->errors())));
        // Ayşe still owes the 2025 assessment booked above, so one list prints with her on it.
        QCOMPARE(pages.size(), 1);
        QVERIFY(joined(pages[0]).contains(QStringLiteral("Ayşe Demir")));
    }

    // The dues templates open in the designer from the menu, each its own
    // file, so an office can move them onto its pre-printed forms.
    void duesTemplatesOpenInTheDesigner()
    {
        start();
        QStringList titles;
        for (const char *name : {"MakbuzSablonu1", "BorcluSablonu1", "HatirlatmaSablonu1"}) {
            // A handler is queued before each trigger, so each designer window is met by its own
            // handler and closed with ExitBClick.
            m_ui->modalActions << [&titles](QDialog *dialog) {
                auto *designer = qobject_cast<TqpDesignerForm *>(dialog);
                QVERIFY(designer);
                titles << designer->windowTitle();
                designer->ExitBClick();
            };
            menuItem(name)->trigger();
        }
        // The titles come in menu order. Each template is its own .qpf file.
        QCOMPARE(titles, (QStringList{QStringLiteral("Rapor düzenleyici - AlindiBelgesi.qpf"),
                                      QStringLiteral("Rapor düzenleyici - BorcluUyeler.qpf"),
                                      QStringLiteral("Rapor düzenleyici - BorcHatirlatma.qpf")}));
        QVERIFY2(m_ui->errors().isEmpty(), qPrintable(joined(m_ui->errors())));
    }

    void assessmentThroughTheWindow()
    {
        start();
        // The 2025 run leaves Ayşe's 50 as a remembered rate, which the window must offer again.
        assess(2025, 100, {{2, 50}}); // Ayşe pays half, and keeps that rate
        const int year = QDate::currentDate().year();
        bool proposed = false;
        QString plan;
        m_ui->modalActions << [&](QDialog *w) {
            // The window proposes the current year, a full 100 rate and one remembered-rate row
            // for Ayşe at 50.
            QCOMPARE(child<QSpinBox>(w, "YilKutusu")->value(), year);
            QCOMPARE(child<QDoubleSpinBox>(w, "OranKutusu")->value(), 100.0);
            auto *rates = child<QTableWidget>(w, "OranListesi");
            proposed = rates->rowCount() == 1 && rates->item(0, 1)->text() == QStringLiteral("Ayşe Demir")
                       && rates->item(0, 2)->text() == QStringLiteral("50");
            rates->item(0, 2)->setText(QStringLiteral("25")); // a quarter this year
            // Cem pays 75 % from now on; a number nobody has is refused.
            child<QLineEdit>(w, "UyeNoKutusu")->setText(QStringLiteral("99"));
            click(w, "UyeEkle1");
            child<QLineEdit>(w, "UyeNoKutusu")->setText(QStringLiteral("3"));
            click(w, "UyeEkle1");
            rates->item(1, 2)->setText(QStringLiteral("75"));
            // "1.200" is 1200. Ali pays 100 % (1200), Ayşe 25 % (300) and Cem 75 % (900), for 2400
            // over 3 members; Deniz left in 2025.
            child<QLineEdit>(w, "TutarKutusu")->setText(QStringLiteral("1.200"));
            click(w, "Hesapla1");
            plan = child<QLabel>(w, "PlanEtiketi")->text();
            // The Yes answers the confirmation that TahakkukEt1 asks. The second click queues no
            // answer and only reports that nobody is missing.
            answerYes();
            click(w, "TahakkukEt1");
            QCOMPARE(child<QTableWidget>(w, "TahakkukListesi")->rowCount(), 2);
            // Nobody is missing any more: a second run adds nothing.
            click(w, "TahakkukEt1");
            QCOMPARE(child<QTableWidget>(w, "TahakkukListesi")->rowCount(), 2);
        };
        menuItem("AidatTahakkuku1")->trigger();
        // The first box is that error, dropped so that said holds only the question, the done
        // message and the second run's report.
        QCOMPARE(m_ui->errors(), QStringList{"'99' kayıt numaralı üye yok."});
        m_ui->boxes.removeFirst();
        QVERIFY(proposed);
        QCOMPARE(plan, QStringLiteral("3 üyeye toplam 2.400,00 TL"));
        const QStringList said = boxTexts();
        QVERIFY2(said.size() == 3 && said[0].contains(QStringLiteral("3 üyeye, toplam 2.400,00 TL")), qPrintable(joined(said)));
        QVERIFY2(said[1].startsWith(QStringLiteral("2 numaralı tahakkuk yapıldı")), qPrintable(said[1]));
        QVERIFY2(said[2].contains(QStringLiteral("yazılmamış üye yok")), qPrintable(said[2]));
        // Each member keeps the 2025 row and gains one for this year at their rate, as traced in
        // the plan above.
        QCOMPARE(openYears(1), (QStringList{"2025 100", QStringLiteral("%1 1200").arg(year)}));
        QCOMPARE(openYears(2), (QStringList{"2025 50", QStringLiteral("%1 300").arg(year)}));
        QCOMPARE(openYears(3), (QStringList{"2025 100", QStringLiteral("%1 900").arg(year)}));
        // The remembered rates take this year's edits: Ayşe now 25, Cem 75.
        QCOMPARE(DuesLedger::RememberedRates(where()), (QHash<double, double>{{2, 25}, {3, 75}}));
        QVERIFY(openYears(4).isEmpty() || !openYears(4).join(' ').contains(QString::number(year)));
        // The member window's cursor shows the new totals at once.
        QCOMPARE(shown(1, "Aidat"), 1300.0);
        agree();
    }

    // A payment settles the oldest years first, the rest becomes credit;
    // the receipt prints at once, alone, with its number said.
    void paymentsSplitAcrossYearsAndPrintTheReceipt()
    {
        start();
        assess(2025, 100);
        assess(2026, 100);
        // Cem's payment takes receipt A-1, so Ali's receipt must come out as A-2.
        pay(3, 10); // receipt A-1, someone else's
        QList<QStringList> pages;
        QStringList open;
        QString credit, last;
        m_ui->modalActions << [&](QDialog *w) {
            // Searching "ali" selects Ali Kaya. His two open years, his name as payer and today's
            // date fill in.
            child<QLineEdit>(child<QWidget>(w, "Secici1"), "Arama")->setText(QStringLiteral("ali"));
            QCOMPARE(child<QTableWidget>(w, "AcikYillar")->rowCount(), 2);
            QCOMPARE(child<QLineEdit>(w, "OdeyenKutusu")->text(), QStringLiteral("Ali Kaya"));
            QCOMPARE(child<QDateEdit>(w, "TarihKutusu")->date(), QDate::currentDate());
            // 250 settles 2025 (100), then 2026 (100), and the last 50 becomes credit.
            child<QLineEdit>(w, "TutarKutusu")->setText(QStringLiteral("250,00 TL"));
            child<QLineEdit>(w, "TahsilciKutusu")->setText(QStringLiteral("Gülşen Aydın"));
            // The print and the Yes are queued before the click, since the click asks first and
            // then prints.
            expectPrint(pages);
            answerYes();
            click(w, "TahsilEt1");
            open << QString::number(child<QTableWidget>(w, "AcikYillar")->rowCount());
            credit = child<QLabel>(w, "DurumEtiketi")->text();
            // A part payment by another member, by number, someone else paying.
            child<QLineEdit>(child<QWidget>(w, "Secici1"), "Arama")->setText(QStringLiteral("2"));
            child<QLineEdit>(w, "OdeyenKutusu")->setText(QStringLiteral("Mehmet Demir"));
            child<QLineEdit>(w, "TutarKutusu")->setText(QStringLiteral("40,5"));
            QList<QStringList> second;
            expectPrint(second);
            answerYes();
            click(w, "TahsilEt1");
            QCOMPARE(second.size(), 1);
            last = child<QLabel>(w, "MakbuzEtiketi")->text();
            // An amount in fractions of a kuruş is refused; no number is used.
            child<QLineEdit>(w, "TutarKutusu")->setText(QStringLiteral("12,345"));
            click(w, "TahsilEt1");
        };
        menuItem("Tahsilat1")->trigger();
        // The refused amount is the only error over the whole window.
        QCOMPARE(m_ui->errors().size(), 1);
        QVERIFY2(m_ui->errors()[0].contains(QStringLiteral("geçerli bir tutar değil")), qPrintable(m_ui->errors()[0]));
        QVERIFY2(boxTexts().contains(QStringLiteral("A serisi 2 numaralı makbuz kesildi: 250,00 TL (2025 aidatı 100,00, "
                                                    "2026 aidatı 100,00, alacak 50,00).")),
                 qPrintable(joined(boxTexts())));
        QCOMPARE(open, QStringList{"0"});
        QVERIFY2(credit.contains(QStringLiteral("Alacak: 50,00 TL")), qPrintable(credit));
        QVERIFY2(last.startsWith(QStringLiteral("A serisi 3 numaralı makbuz kesildi: 40,50 TL")), qPrintable(last));
        // The receipt printed is that one receipt.
        QCOMPARE(pages.size(), 1);
        const QString receipt = joined(pages[0]).simplified();
        for (const char *what : {"Sıra No: 2", "Ali Kaya", "250,00", "İkiyüzelli Türk Lirası", "alacak 50,00", "Gülşen Aydın"})
            QVERIFY2(receipt.contains(QString::fromUtf8(what)), qPrintable(QString::fromUtf8(what) + QLatin1Char('\n') + receipt));
        QVERIFY(!receipt.contains(QStringLiteral("İPTAL")));
        QCOMPARE(DuesLedger::Credit(where(), 1), 50.0);
        QCOMPARE(openYears(2), (QStringList{"2025 59.5", "2026 100"}));
        QCOMPARE(DuesLedger::FindReceipt(where(), QStringLiteral("A"), 3)->payer, QStringLiteral("Mehmet Demir"));
        QVERIFY(!DuesLedger::FindReceipt(where(), QStringLiteral("A"), 4));
        // Alinan shows 200 because the 50 credit is not counted as dues received.
        QCOMPARE(shown(1, "Alinan"), 250.0 - 50.0);
        agree();
    }

    void cancellingAReceipt()
    {
        start();
        assess(2026, 100);
        // These take receipts A-1 (60) and A-2 (30) against the 100 for 2026.
        pay(1, 60);
        pay(1, 30);
        QString before, after, refused;
        bool cancelEnabled = true;
        QList<QStringList> pages;
        m_ui->modalActions << [&](QDialog *w) {
            child<QLineEdit>(w, "SeriKutusu")->setText(QStringLiteral("A"));
            child<QSpinBox>(w, "NumaraKutusu")->setValue(2);
            click(w, "Bul1");
            before = child<QLabel>(w, "Ayrinti")->text();
            // A cancel without a reason is refused with an error that mentions "neden". The
            // receipt stays valid until the next click.
            click(w, "IptalEt1"); // no reason yet: refused
            refused = joined(m_ui->errors());
            child<QLineEdit>(w, "NedenKutusu")->setText(QStringLiteral("Yanlış tutar yazıldı"));
            answerYes();
            click(w, "IptalEt1");
            after = child<QLabel>(w, "Ayrinti")->text();
            // A cancelled receipt cannot be cancelled again, so the button turns off.
            cancelEnabled = child<QPushButton>(w, "IptalEt1")->isEnabled();
            // By member: both receipts, the cancelled one marked.
            child<QLineEdit>(child<QWidget>(w, "Secici1"), "Arama")->setText(QStringLiteral("1"));
            auto *list = child<QTableWidget>(w, "MakbuzListesi");
            QCOMPARE(list->rowCount(), 2);
            QCOMPARE(list->item(0, 1)->text(), QStringLiteral("2"));
            QCOMPARE(list->item(0, 4)->text(), QStringLiteral("İPTAL"));
            QCOMPARE(list->item(1, 4)->text(), QString());
            list->selectRow(0);
            // Row 0 is selected so that the reprint is the cancelled receipt.
            expectPrint(pages);
            click(w, "Yazdir1");
        };
        menuItem("MakbuzIptali1")->trigger();
        QVERIFY2(before.contains(QStringLiteral("Makbuz A-2")) && before.contains(QStringLiteral("30,00 TL")) && !before.contains(QStringLiteral("İPTAL")),
                 qPrintable(before));
        QVERIFY2(refused.contains(QStringLiteral("neden")), qPrintable(refused));
        QVERIFY2(after.contains(QStringLiteral("İPTAL")) && after.contains(QStringLiteral("Yanlış tutar yazıldı")), qPrintable(after));
        QVERIFY(!cancelEnabled);
        QVERIFY2(boxTexts().contains(QStringLiteral("A-2 numaralı makbuz iptal edildi.")), qPrintable(joined(boxTexts())));
        // Undoing the 30 leaves 2026 at 100 − 60 = 40, and Alinan at 60.
        QCOMPARE(openYears(1), QStringList{"2026 40"});
        QCOMPARE(shown(1, "Alinan"), 60.0);
        QCOMPARE(pages.size(), 1);
        const QString reprint = joined(pages[0]).simplified();
        for (const char *what : {"Sıra No: 2", "İPTAL", "Otuz Türk Lirası", "iptal nedeni: Yanlış tutar yazıldı"})
            QVERIFY2(reprint.contains(QString::fromUtf8(what)), qPrintable(QString::fromUtf8(what) + QLatin1Char('\n') + reprint));
        agree();
    }

    void takingARunBack()
    {
        start();
        // 2025 at 100 and 2026 at 120. Ali's 50 goes to the oldest year, 2025.
        assess(2025, 100);
        assess(2026, 120);
        pay(1, 50); // pays into 2025
        QStringList errors;
        int runsLeft = -1;
        m_ui->modalActions << [&](QDialog *w) {
            auto *runs = child<QTableWidget>(w, "TahakkukListesi");
            QCOMPARE(runs->rowCount(), 2);
            // 2025 had four members: Deniz left only in June.
            QCOMPARE(runs->item(0, 6)->text(), QStringLiteral("400,00 TL"));
            QCOMPARE(runs->item(1, 6)->text(), QStringLiteral("360,00 TL"));
            runs->selectRow(0);
            answerYes();
            // The 2025 run has Ali's payment against it, so taking it back is refused and the list
            // keeps both rows.
            click(w, "GeriAl1"); // paid against: refused with the reason
            errors = m_ui->errors();
            runs->selectRow(1);
            answerYes();
            // The 2026 run has no payments and goes, leaving one row.
            click(w, "GeriAl1");
            runsLeft = runs->rowCount();
        };
        menuItem("AidatTahakkuku1")->trigger();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains(QStringLiteral("2025 yılı tahakkukuna karşı tahsilat yapılmış")), qPrintable(errors[0]));
        QCOMPARE(runsLeft, 1);
        QVERIFY2(boxTexts().contains(QStringLiteral("2 numaralı tahakkuk geri alındı.")), qPrintable(joined(boxTexts())));
        QCOMPARE(DuesLedger::Runs(where()).size(), 1);
        // Ayşe keeps only the 2025 charge, and her Aidat drops back to 100.
        QCOMPARE(openYears(2), QStringList{"2025 100"});
        QCOMPARE(shown(2, "Aidat"), 100.0);
        agree();
    }

    // The list as of a day: who was in the association then and owes. A
    // reminder for the member open in the registration window, or for all.
    void debtorsListAndReminders()
    {
        start();
        assess(2026, 100);
        // Ali's 100 clears his 2026 charge, so he must be missing from today's list.
        pay(1, 100); // Ali owes nothing
        QList<QStringList> today, earlier;
        m_ui->modalActions << [&](QDialog *w) {
            expectPrint(today);
            click(w, "Yazdir1");
            // The same window is printed again for 1 January 2025, a date before Deniz left.
            child<QDateEdit>(w, "TarihKutusu")->setDate(QDate(2025, 1, 1));
            expectPrint(earlier);
            click(w, "Yazdir1");

        };
        menuItem("BorcluUyeler1")->trigger();
        QVERIFY2(m_ui->errors().isEmpty(), qPrintable(joined(m_ui->errors())));
        QCOMPARE(today.size(), 1);
        const QString list = joined(today[0]);
        QVERIFY2(list.contains(QStringLiteral("%1 tarihi itibarıyla").arg(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")))),
                 qPrintable(list));
        QVERIFY(list.contains(QStringLiteral("Ayşe Demir")) && list.contains(QStringLiteral("Cem Yıldız")));
        // Ali has paid, and Deniz left before today, so neither is listed.
        QVERIFY(!list.contains(QStringLiteral("Ali Kaya")) && !list.contains(QStringLiteral("Deniz Ak")));
        // On 1.1.2025 Deniz had not left yet and owed the old balance.
        QCOMPARE(earlier.size(), 1);
        QVERIFY2(joined(earlier[0]).contains(QStringLiteral("01.01.2025 tarihi itibarıyla")), qPrintable(joined(earlier[0])));
        QVERIFY(joined(earlier[0]).contains(QStringLiteral("Deniz Ak")));

        // The registration window open on Ayşe: her letter alone.
        TTable *members = UyeKayitForm1->Table1;
        // First then Next puts the registration cursor on the second seeded member, Ayşe. The
        // reminder window must then propose her (KayitNo 2).
        members->First();
        members->Next();
        UyeKayitForm1->show();
        QList<QStringList> one, all;
        bool proposed = false;
        m_ui->modalActions << [&](QDialog *w) {
            proposed = child<QRadioButton>(w, "TekUye")->isChecked()
                       && child<TUyeSecici>(w, "Secici1")->KayitNo() == 2;
            expectPrint(one);
            click(w, "Yazdir1");
            // For all debtors one letter is printed per debtor, Ayşe then Cem.
            child<QRadioButton>(w, "TumBorclular")->setChecked(true);
            expectPrint(all);
            click(w, "Yazdir1");
            // Someone who owes nothing gets no letter.
            child<QRadioButton>(w, "TekUye")->setChecked(true);
            child<QLineEdit>(child<QWidget>(w, "Secici1"), "Arama")->setText(QStringLiteral("Ali"));
            click(w, "Yazdir1");
        };
        menuItem("BorcHatirlatma1")->trigger();
        QVERIFY2(m_ui->errors().isEmpty(), qPrintable(joined(m_ui->errors())));
        QVERIFY(proposed);
        QCOMPARE(one.size(), 1);
        const QString letter = joined(one[0]);
        QVERIFY2(letter.contains(QStringLiteral("Sayın Ayşe Demir")) && letter.contains(QStringLiteral("Papatya Sok. 2")), qPrintable(letter));
        QVERIFY(!letter.contains(QStringLiteral("Cem Yıldız")));
        QCOMPARE(all.size(), 2);
        QVERIFY(joined(all[1]).contains(QStringLiteral("Sayın Cem Yıldız")));
        // The message for Ali is the last box shown.
        QVERIFY2(boxTexts().last().contains(QStringLiteral("Ali Kaya adlı üyenin ödenmemiş aidatı yok")), qPrintable(boxTexts().last()));
        agree();
    }
};

int main(int argc, char **argv)
{
    // TApplication is built before the test object, which is used only after it exists.
    TApplication app(argc, argv);
    TestDuesWindows test;
    // RunOnBothKinds runs the whole test class once for each kind of register, folder and server.
    // This matches the onServer() branches above.
    return RunOnBothKinds(test, argc, argv);
}

#include "test_dues_windows.moc"
