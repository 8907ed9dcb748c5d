// Members from and to spreadsheets as the operator meets them: the "Üye
// aktar" window with its preview, corrections and confirmation, the export
// of the list, and the `--import-members` command with its exit status.
#include "forms.h"
#include "program_session.h"
#include "uyeaktar.h"
#include "uyekayit.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QtTest>

namespace {

// Writes `lines` with Python's csv module in `encoding`, separated by ';'.
bool writeCsv(const QString &path, const QList<QStringList> &lines, const QString &encoding)
{
    QJsonArray rows;
    for (const QStringList &l : lines)
        rows.append(QJsonArray::fromStringList(l));
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import csv,sys,json; csv.writer(open(sys.argv[1],'w',newline='',encoding=sys.argv[2]),delimiter=';')"
                            ".writerows(json.loads(sys.argv[3]))"),
             path, encoding, QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact))});
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

void seedOne(TTable &members)
{
    members.Append();
    members.FieldByName(QStringLiteral("KayitNo"))->setAsFloat(1);
    members.FieldByName(QStringLiteral("AdiSoyadi"))->setAsString(QStringLiteral("Ayşe Yılmaz"));
    members.FieldByName(QStringLiteral("KimlikNo"))->setAsString(QStringLiteral("10000000146"));
    members.FieldByName(QStringLiteral("Uyrugu"))->setAsString(QStringLiteral("T.C."));
    members.Post();
}

const QList<QStringList> kOfficeList{
    {QStringLiteral("ÜYE LİSTESİ 2024")},
    {QStringLiteral("Sıra"), QStringLiteral("ADI SOYADI"), QStringLiteral("T.C. Kimlik No"), QStringLiteral("Telefon No"),
     QStringLiteral("Kan Grubu")},
    {QStringLiteral("1"), QStringLiteral("Ayşe Yılmaz"), QStringLiteral("10000000146"), QStringLiteral("0532 000 00 01"), QStringLiteral("A Rh+")},
    {QStringLiteral("2"), QStringLiteral("Şükrü Öğüt"), QString(), QStringLiteral("0532 000 00 02"), QStringLiteral("0 Rh-")},
    {QStringLiteral("3"), QStringLiteral("Hatalı Kimlik"), QStringLiteral("12345678901"), QString(), QStringLiteral("C+")},
};

} // namespace

class TestMemberSheets : public QObject, ProgramSession {
    Q_OBJECT

private slots:
    void init() { QVERIFY(beginSession()); }
    void cleanup() { endSession(); }

    // A title row above the header, a column the guess does not know that
    // the operator maps by hand, a wrong identity number shown and skipped.
    void importWindow()
    {
        startUp(seedOne);
        const QString path = QDir(m_dir->path()).filePath(QStringLiteral("liste.csv"));
        QVERIFY(writeCsv(path, kOfficeList, QStringLiteral("cp1254")));
        QStringList statuses;
        m_ui->modalActions << [&](QDialog *d) {
            auto *w = qobject_cast<TUyeAktarForm1 *>(d);
            QVERIFY(w);
            w->LoadFile(path);
            QCOMPARE(w->ComboBox2->currentIndex(), 1); // Windows-1254 found from the bytes
            QCOMPARE(w->SpinEdit1->value(), 2);        // the title row is not the header
            QCOMPARE(w->Grid1->horizontalHeaderItem(2)->text(), QStringLiteral("ADI SOYADI"));
            auto *phone = qobject_cast<QComboBox *>(w->Grid1->cellWidget(0, 4));
            QCOMPARE(phone->currentIndex(), 0); // "Telefon No" is not guessed
            phone->setCurrentIndex(phone->findData(QStringLiteral("Gsm")));
            for (int r = 1; r < w->Grid1->rowCount(); ++r)
                statuses << w->Grid1->item(r, 0)->text();
            // A skipped row's reasons in full, one under the other, for the row selected.
            w->Grid1->setCurrentCell(3, 2);
            const QStringList detail = w->Label2->text().split(QLatin1Char('\n'));
            QCOMPARE(detail.size(), 3);
            QCOMPARE(detail[0], QStringLiteral("Satır 5 – Aktarılmayacak:"));
            QCOMPARE(detail[1], QStringLiteral("• Kan Grubu: \"C+\" kan grupları listesinde yok"));
            QVERIFY2(detail[2].startsWith(QStringLiteral("• Kimlik No: \"12345678901\" geçerli bir T.C. kimlik numarası değil")),
                     qPrintable(detail[2]));
            w->Grid1->setCurrentCell(2, 2);
            QCOMPARE(w->Label2->text(), QStringLiteral("Satır 4 – Yeni üye olarak eklenecek (Kayıt No 2)."));
            m_ui->answers << QMessageBox::Yes;
            w->Button2Click();
            // Afterwards the rows are checked against the register as it now
            // is, the hand-made mapping kept: the member without identity
            // number or birth year cannot be matched, so it would come again,
            // numbered after the one just added.
            QCOMPARE(qobject_cast<QComboBox *>(w->Grid1->cellWidget(0, 4))->currentData().toString(), QStringLiteral("Gsm"));
            QCOMPARE(w->Grid1->item(2, 0)->text(), QStringLiteral("Eklenecek (Kayıt No 3)"));
        };
        AnaMenu1->UyeAktar1Click();
        QCOMPARE(statuses.size(), 3);
        QCOMPARE(statuses[0], QStringLiteral("Güncellenecek (Kayıt No 1)"));
        QCOMPARE(statuses[1], QStringLiteral("Eklenecek (Kayıt No 2)"));
        QVERIFY2(statuses[2].startsWith(QStringLiteral("Aktarılmayacak: Kan Grubu: \"C+\" kan grupları listesinde yok; Kimlik No")),
                 qPrintable(statuses[2]));
        QVERIFY(m_ui->boxes.size() >= 2);
        QVERIFY(m_ui->boxes[0].text.startsWith(QStringLiteral("1 üye eklenecek, 1 üye güncellenecek, 1 satır aktarılmayacak.")));
        QVERIFY(m_ui->boxes[1].text.contains(QStringLiteral("satır 5: Kan Grubu: \"C+\" kan grupları listesinde yok; Kimlik No")));
        // The member cursor shows the import at once.
        TTable *members = UyeKayitForm1->Table1;
        QCOMPARE(members->RecordCount(), 2);
        members->First();
        QCOMPARE(members->FieldByName(QStringLiteral("Gsm"))->AsString(), QStringLiteral("0532 000 00 01"));
        QCOMPARE(members->FieldByName(QStringLiteral("KanGrubu"))->AsString(), QStringLiteral("A rh (+)"));
        members->Next();
        QCOMPARE(members->FieldByName(QStringLiteral("AdiSoyadi"))->AsString(), QStringLiteral("Şükrü Öğüt"));
    }

    // Declining the confirmation writes nothing.
    void declinedImportWritesNothing()
    {
        startUp(seedOne);
        const QString path = QDir(m_dir->path()).filePath(QStringLiteral("liste.csv"));
        QVERIFY(writeCsv(path, kOfficeList, QStringLiteral("utf-8-sig")));
        m_ui->modalActions << [&](QDialog *d) {
            auto *w = qobject_cast<TUyeAktarForm1 *>(d);
            w->LoadFile(path);
            m_ui->answers << QMessageBox::No;
            w->Button2Click();
        };
        AnaMenu1->UyeAktar1Click();
        QCOMPARE(UyeKayitForm1->Table1->RecordCount(), 1);
        QCOMPARE(UyeKayitForm1->Table1->FieldByName(QStringLiteral("KanGrubu"))->AsString(), QString());
    }

    // The list as shown (a search narrowed it) goes to a workbook.
    void exportShownMembers()
    {
        startUp([](TTable &m) {
            seedOne(m);
            m.Append();
            m.FieldByName(QStringLiteral("KayitNo"))->setAsFloat(2);
            m.FieldByName(QStringLiteral("AdiSoyadi"))->setAsString(QStringLiteral("Bora Kaya"));
            m.Post();
        });
        UyeKayitForm1->Table1->setFilter(QStringLiteral("[AdiSoyadi]='B*'"));
        UyeKayitForm1->Table1->setFiltered(true);
        // The operator takes the name offered, in the register's own folder,
        // or on a server in the operator's documents (or home) folder.
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString folder = !onServer()                   ? m_dir->path()
                               : QFileInfo(documents).isDir() ? documents
                                                              : QDir::homePath();
        const QString path = QDir(folder).filePath(QStringLiteral("uyeler.xlsx"));
        QFile::remove(path); // the home folder outlives the session
        m_ui->modalActions << [&](QDialog *d) {
            auto *dialog = qobject_cast<QFileDialog *>(d);
            QVERIFY(dialog);
            static_cast<QDialog *>(dialog)->accept(); // public as a dialog
        };
        m_ui->answers << QMessageBox::Yes; // only the members shown
        AnaMenu1->UyeDisaAktar1Click();
        QCOMPARE(m_ui->boxes.value(1).text, QStringLiteral("1 üye yazıldı: %1").arg(path));
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import openpyxl,sys; ws=openpyxl.load_workbook(sys.argv[1]).active; "
                                "print('|'.join(str(r[2]) for r in ws.iter_rows(values_only=True)))"),
                 path});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("Adı Soyadı|Bora Kaya"));
    }

    void importCommand_data()
    {
        QTest::addColumn<bool>("withBadRow");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("members");
        QTest::newRow("every row") << false << 0 << 2;
        QTest::newRow("a row skipped") << true << 2 << 2;
    }
    void importCommand()
    {
        QFETCH(bool, withBadRow);
        QFETCH(int, status);
        QFETCH(int, members);
        prepareRegister();
        {
            TTable t;
            t.DatabaseName = where();
            t.TableName = QStringLiteral("Uye.db");
            t.Open();
            seedOne(t);
        }
        QList<QStringList> lines = kOfficeList;
        lines[1][3] = QStringLiteral("Cep");
        if (!withBadRow)
            lines.removeLast();
        const QString path = QDir(m_dir->path()).filePath(QStringLiteral("liste.csv"));
        QVERIFY(writeCsv(path, lines, QStringLiteral("utf-8")));
        QProcess p;
        p.start(QStringLiteral(ZELVAN_PROGRAM), {QStringLiteral("--import-members"), path, where()});
        QVERIFY(p.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        QCOMPARE(p.exitCode(), status);
        QVERIFY2(out.startsWith(QStringLiteral("1 üye eklendi, 1 üye güncellendi")), qPrintable(out));
        TTable t;
        t.DatabaseName = where();
        t.TableName = QStringLiteral("Uye.db");
        t.Open();
        QCOMPARE(t.RecordCount(), members);
    }

    // Refused, touching nothing: no file, a folder or (on a server) a
    // database without a register, a missing file.
    void importCommandRefusals()
    {
        // The session's database is empty until the program sets it up.
        const QString notRegister = onServer() ? where() : QDir(m_dir->path()).filePath(QStringLiteral("bos"));
        QDir().mkpath(onServer() ? m_dir->path() : notRegister);
        const QString path = QDir(m_dir->path()).filePath(QStringLiteral("liste.csv"));
        QVERIFY(writeCsv(path, kOfficeList, QStringLiteral("utf-8")));
        const QList<QStringList> runs{{QStringLiteral("--import-members")},
                                      {QStringLiteral("--import-members"), path, notRegister},
                                      {QStringLiteral("--import-members"), QDir(m_dir->path()).filePath(QStringLiteral("yok.xlsx")), where()}};
        for (const QStringList &args : runs) {
            QProcess p;
            p.start(QStringLiteral(ZELVAN_PROGRAM), args);
            QVERIFY(p.waitForFinished(60000));
            QCOMPARE(p.exitCode(), 1);
            QVERIFY(!p.readAllStandardError().isEmpty());
        }
        if (!onServer()) {
            QVERIFY(!QFileInfo::exists(QDir(notRegister).filePath(QStringLiteral("Uye.db"))));
            return;
        }
        {
            QSqlDatabase db = ServerConnection::Open(notRegister, QStringLiteral("test-check"));
            QVERIFY(ServerSchema::IsEmpty(db));
        }
        ServerConnection::Close(QStringLiteral("test-check"));
    }
};

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    TestMemberSheets test;
    return RunOnBothKinds(test, argc, argv);
}
#include "test_member_sheets.moc"
