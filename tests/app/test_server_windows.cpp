// The program on a register that lives on a PostgreSQL server: start-up
// (setting up an empty database, refusing a newer one, a role that may only
// read, the login window), the templates in the database, a save refused
// because another computer changed the member, and "Kayıt defterini aç".
// The suite's own private server plays the office's server; a connection of
// its own plays the other computer.
#include "anamenu.h"
#include "cakisma.h"
#include "db_edit.h"
#include "db_error.h"
#include "field.h"
#include "forms.h"
#include "kayit_defteri_ac.h"
#include "member_store.h"
#include "pg_server.h"
#include "program_session.h"
#include "register_access.h"
#include "register_location.h"
#include "report/designer/designer_form.h"
#include "report/model/memo_view.h"
#include "report/model/report.h"
#include "sehirtanim.h"
#include "server/server_connection.h"
#include "server/server_schema.h"
#include "sunucu_giris.h"
#include "table.h"
#include "template_store.h"
#include "uyekayit.h"
#include "uyelist.h"

#include <QBuffer>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QUrl>

namespace {

TestPgServer *g_server = nullptr;

// A connection of the test's own: the other computer, or a look at what the
// server holds.
QSqlDatabase other(const QString &uri) { return ServerConnection::Open(uri, QStringLiteral("baska-bilgisayar")); }

QVariant scalar(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.value(0);
}

void exec(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

QString memberField(const QString &uri, double kayitNo, const char *field)
{
    return scalar(other(uri), QStringLiteral("SELECT \"%1\" FROM \"Uye\" WHERE \"KayitNo\" = ?").arg(QLatin1String(field)),
                  {kayitNo})
        .toString();
}

void click(QWidget *window, const char *button) { child<QToolButton>(window, button)->click(); }

void retype(TDBEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

TTable *members() { return UyeKayitForm1->Table1; }

void goTo(double kayitNo)
{
    for (members()->First(); !members()->Eof(); members()->Next())
        if (members()->FieldByName(QStringLiteral("KayitNo"))->AsFloat() == kayitNo)
            return;
    QFAIL("no such member");
}

// The first text object of a template.
TqpMemoView *firstMemo(TqpReport &report)
{
    for (int i = 0; i < report.Pages.GetCount(); ++i)
        for (TqpView *view : report.Pages.GetPages(i)->Items)
            if (auto *memo = dynamic_cast<TqpMemoView *>(view))
                return memo;
    qFatal("the template holds no text");
}

// The shipped list template, its first text saying `text`, as stored.
QByteArray templateSaying(const QString &text)
{
    TqpReport report;
    QFile shipped(QStringLiteral(":/templates/UyeList.qpf"));
    shipped.open(QIODevice::ReadOnly);
    report.LoadFromStream(shipped);
    firstMemo(report)->Memo = QStringList{text};
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    report.SaveToStream(buffer);
    return buffer.data();
}

} // namespace

class TestServerWindows : public QObject, public ProgramSession {
    Q_OBJECT

    int m_databases = 0;

    // A new empty database for each test, on the suite's server.
    QString newDatabase()
    {
        const QString name = QStringLiteral("kayit%1").arg(++m_databases);
        if (!g_server->CreateDatabase(name))
            qFatal("%s", qPrintable(g_server->Error()));
        return g_server->Uri(name);
    }

    // The register set up as the program sets it up, the members given
    // numbered from 1, and the program started on it.
    void startOnServer(const QStringList &names = {})
    {
        m_ui->answers << QMessageBox::Yes; // "Kurulsun mu?"
        QCOMPARE(ChooseWorkingFolder({QStringLiteral("zelvan"), m_uri}), m_uri);
        QSqlDatabase db = other(m_uri);
        // Numbered as the program numbers them, from the register's sequence.
        for (const QString &name : names)
            exec(db, QStringLiteral("INSERT INTO \"Uye\" (\"KayitNo\", \"AdiSoyadi\") VALUES (nextval('\"UyeKayitNo\"'), ?)"),
                 {name});
        StartUp(*app(), m_uri);
    }

private slots:
    void initTestCase()
    {
        // Nothing of the tests reaches the user's own folders.
        QStandardPaths::setTestModeEnabled(true);
        static TestPgServer server;
        if (!server.SkipReason().isEmpty())
            QSKIP(qPrintable(server.SkipReason()));
        QVERIFY(server.Start());
        g_server = &server;
    }

    void init()
    {
        QVERIFY(beginSession());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir->filePath(QStringLiteral("config")));
        m_uri = newDatabase();
    }

    void cleanup()
    {
        endSession();
        RegisterAccess::Close();
        ServerConnection::Close(QStringLiteral("baska-bilgisayar"));
        RegisterLocation::SetCurrent(QString());
    }

    // An empty database becomes a register only when the operator agrees:
    // the tables, the 81 provinces and the shipped templates; declined,
    // nothing is written and the program ends.
    void emptyDatabaseIsSetUpOnlyWhenAgreed_data()
    {
        QTest::addColumn<bool>("agree");
        QTest::newRow("agreed") << true;
        QTest::newRow("declined") << false;
    }
    void emptyDatabaseIsSetUpOnlyWhenAgreed()
    {
        QFETCH(bool, agree);
        m_ui->answers << (agree ? QMessageBox::Yes : QMessageBox::No);
        QCOMPARE(ChooseWorkingFolder({QStringLiteral("zelvan"), m_uri}), agree ? m_uri : QString());
        QCOMPARE(m_ui->boxes.size(), 1);
        QVERIFY2(m_ui->boxes[0].text.startsWith(QStringLiteral("Bu veritabanında kayıt defteri yok. Kurulsun mu?")),
                 qPrintable(m_ui->boxes[0].text));
        QVERIFY(m_ui->boxes[0].title.contains(RegisterLocation::Display(m_uri)));
        QSqlDatabase db = other(m_uri);
        QCOMPARE(ServerSchema::IsEmpty(db), !agree);
        if (!agree)
            return;
        QCOMPARE(ServerSchema::Version(db), MemberStore::kSchemaVersion);
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM \"Sehir\"")).toInt(), 81);
        QStringList names = ServerSchema::TemplateNames(db);
        names.sort();
        QStringList shipped = TemplateStore::Shipped();
        shipped.sort();
        QCOMPARE(names, shipped);
        QFile list(QStringLiteral(":/templates/UyeList.qpf"));
        list.open(QIODevice::ReadOnly);
        QCOMPARE(ServerSchema::LoadTemplate(db, QStringLiteral("UyeList.qpf")), list.readAll());
    }

    // A register written by a newer program is refused before anything in
    // it is changed.
    void newerRegisterIsRefusedUntouched()
    {
        QSqlDatabase db = other(m_uri);
        ServerSchema::Create(db);
        exec(db, QStringLiteral("UPDATE \"Kayitdefteri\" SET deger = '99' WHERE anahtar = 'surum'"));
        const QVariant before = scalar(db, QStringLiteral("SELECT count(*) FROM \"Sablon\""));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ChooseWorkingFolder({QStringLiteral("zelvan"), m_uri}));
        QVERIFY(m_ui->boxes.isEmpty());
        QCOMPARE(ServerSchema::Version(db), 99);
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM \"Sablon\"")), before);
    }

    // The program on a server: every window made, the tables read from the
    // server, the status bar naming the register, nothing written into the
    // folder it was started from.
    void startUpOnServer()
    {
        startOnServer({QStringLiteral("Ali"), QStringLiteral("Veli")});
        QCOMPARE(members()->RecordCount(), 2);
        QCOMPARE(SehirTanim1->Table1->RecordCount(), 81);
        QVERIFY(!RegisterAccess::ReadOnly());
        auto *panel = AnaMenu1->statusBar()->findChild<QLabel *>(QStringLiteral("StatusPanel4"));
        QCOMPARE(panel->text(), RegisterLocation::Display(m_uri));
        QVERIFY(QDir(m_dir->path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
        QVERIFY(QDir::currentPath() != m_dir->path());

        QVERIFY(m_ui->errors().isEmpty());
    }

    // A role that may only read: the operator is told and opens the
    // register read-only, or quits.
    void readOnlyRole_data()
    {
        QTest::addColumn<bool>("agree");
        QTest::newRow("read-only") << true;
        QTest::newRow("quit") << false;
    }
    void readOnlyRole()
    {
        QFETCH(bool, agree);
        {
            QSqlDatabase db = other(m_uri);
            ServerSchema::Create(db);
        }
        const QString reader = QStringLiteral("okur%1").arg(m_databases);
        QVERIFY2(g_server->CreateRole(reader, true), qPrintable(g_server->Error()));
        const QString uri = g_server->Uri(QUrl(m_uri).path().mid(1), reader);
        m_ui->answers << (agree ? QMessageBox::Yes : QMessageBox::No);
        QCOMPARE(ChooseWorkingFolder({QStringLiteral("zelvan"), uri}), agree ? uri : QString());
        QCOMPARE(m_ui->boxes.size(), 1);
        QVERIFY2(m_ui->boxes[0].text.contains(QStringLiteral("yalnızca okuma izni")), qPrintable(m_ui->boxes[0].text));
        QCOMPARE(RegisterAccess::ReadOnly(), agree);
        if (!agree)
            return;
        QCOMPARE(RegisterAccess::ReadOnlyReason(), QStringLiteral("Veritabanı rolünüz yalnızca okuma izni veriyor."));
        StartUp(*app(), uri);
        QVERIFY(members()->ReadOnly);
        QVERIFY(!child<QAction>(AnaMenu1, "yeGirii1")->isEnabled());
    }

    // The login window, when the server wants a password libpq did not
    // find: the register named, the user shown, the password hidden; a
    // wrong one is asked again with the server's reason, the right one opens
    // the register; "Vazgeç" ends the start-up with the reason said.
    void loginWindow_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("typed"); // one per window shown; empty: "Vazgeç"
        QTest::addColumn<bool>("opens");
        QTest::newRow("right password") << "parolali1" << QStringList{"gizli"} << true;
        QTest::newRow("wrong, then right") << "parolali2" << QStringList{"yanlis", "gizli"} << true;
        QTest::newRow("cancelled") << "parolali3" << QStringList{""} << false;
    }
    void loginWindow()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, typed);
        QFETCH(bool, opens);
        {
            QSqlDatabase db = other(m_uri);
            ServerSchema::Create(db);
        }
        QVERIFY2(g_server->CreateRole(role, false, QStringLiteral("gizli")), qPrintable(g_server->Error()));
        const QString uri = g_server->Uri(QUrl(m_uri).path().mid(1), role);
        QStringList reasons;
        for (const QString &password : std::as_const(typed))
            m_ui->modalActions << [&reasons, password, role](QDialog *d) {
                auto *form = qobject_cast<TSunucuGirisForm1 *>(d);
                QVERIFY(form);
                QCOMPARE(form->windowTitle(), QStringLiteral("Sunucuya Giriş"));
                QCOMPARE(form->Kullanici->text(), role);
                QVERIFY(form->Label1->text().contains(role + QLatin1Char('@')));
                QCOMPARE(form->Sifre->echoMode(), QLineEdit::Password);
                reasons << form->Sebep->text();
                if (password.isEmpty()) {
                    form->Dugmeler->button(QDialogButtonBox::Cancel)->click();
                    return;
                }
                form->Sifre->setText(password);
                form->Dugmeler->button(QDialogButtonBox::Ok)->click();
            };
        if (opens) {
            QCOMPARE(ChooseWorkingFolder({QStringLiteral("zelvan"), uri}), uri);
            QVERIFY(!RegisterAccess::ReadOnly());
        } else {
            try {
                ChooseWorkingFolder({QStringLiteral("zelvan"), uri});
                QFAIL("a cancelled login opened the register");
            } catch (const EDatabaseError &e) {
                QVERIFY2(e.message().contains(QStringLiteral("iptal")), qPrintable(e.message()));
            }
        }
        QCOMPARE(m_ui->modalShown.size(), typed.size());
        QCOMPARE(reasons.size(), typed.size());
        QVERIFY(reasons[0].contains(QStringLiteral("parola istiyor")));
        if (typed.size() > 1)
            QVERIFY2(reasons[1].contains(QStringLiteral("Parola yanlış")), qPrintable(reasons[1]));
    }

    // Printing reads the template from the database, not from a file; the
    // designer's save from "Düzenle" stores it there for every computer.
    void templatesLiveInTheDatabase()
    {
        startOnServer({QStringLiteral("Ali")});
        QSqlDatabase db = other(m_uri);
        ServerSchema::StoreTemplate(db, QStringLiteral("UyeList.qpf"), templateSaying(QStringLiteral("Sunucudaki liste")));
        QStringList texts;
        m_ui->modalActions << [](QDialog *) {} << previewTexts(texts);
        click(UyeListForm1, "ToolButton2");
        QVERIFY2(m_ui->errors().isEmpty(), qPrintable(m_ui->errors().join(QLatin1Char('|'))));
        QVERIFY2(texts.contains(QStringLiteral("Sunucudaki liste")), qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY(!QFileInfo::exists(QStringLiteral("UyeList.qpf")));

        // "Düzenle": the designer names the template as the server does and
        // "Kaydet" stores it there.
        ServerSchema::StoreTemplate(db, QStringLiteral("UyeList.qpf"), templateSaying(QStringLiteral("Eski")));
        QString designed;
        m_ui->modalActions << [&](QDialog *d) {
            auto *designer = qobject_cast<TqpDesignerForm *>(d);
            QVERIFY(designer);
            designed = designer->CurDocName;
            firstMemo(*designer->Report)->Memo = QStringList{QStringLiteral("Düzenlenen liste")};
            designer->SetModified(true);
            QVERIFY(designer->FileBtn3Click());
            designer->ExitBClick();
        };
        child<QAction>(UyeListForm1, "Dzenle1")->trigger();
        QCOMPARE(designed, QStringLiteral("UyeList.qpf"));
        TqpReport stored;
        QByteArray bytes = ServerSchema::LoadTemplate(db, QStringLiteral("UyeList.qpf"));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        stored.LoadFromStream(buffer);
        QCOMPARE(firstMemo(stored)->Memo, QStringList{QStringLiteral("Düzenlenen liste")});
        QVERIFY(!QFileInfo::exists(QStringLiteral("UyeList.qpf")));
    }

    // The operator changes member 1 while the other computer changed it
    // (or deleted it): the save is refused naming who, the typing stays;
    // "Yenile" lists the differences and the operator keeps theirs, takes
    // the server's, or decides later. Read back from the server each time.
    void saveRefusedAfterAnotherComputer_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("fatherAfter"); // BabaAdi on the server afterwards; "-" no row
        QTest::addColumn<QString>("motherAfter");
        const int keep = TCakismaForm1::KeepMine, take = TCakismaForm1::TakeTheirs, later = TCakismaForm1::KeepTyping;
        QTest::newRow("changed, mine kept") << false << keep << "Ahmet" << "Ayşe";
        QTest::newRow("changed, theirs taken") << false << take << "" << "Ayşe";
        QTest::newRow("changed, decided later") << false << later << "" << "Ayşe";
        QTest::newRow("deleted, mine kept") << true << keep << "Ahmet" << "";
        QTest::newRow("deleted, deletion taken") << true << take << "-" << "-";
    }
    void saveRefusedAfterAnotherComputer()
    {
        QFETCH(bool, deleted);
        QFETCH(int, choice);
        QFETCH(QString, fatherAfter);
        QFETCH(QString, motherAfter);
        startOnServer({QStringLiteral("Ali"), QStringLiteral("Veli")});
        goTo(1);
        UyeKayitForm1->show();
        retype(child<TDBEdit>(UyeKayitForm1, "DBEdit5"), QStringLiteral("Ahmet"));
        // Meanwhile, on the other computer.
        QSqlDatabase db = other(m_uri);
        if (deleted)
            exec(db, QStringLiteral("DELETE FROM \"Uye\" WHERE \"KayitNo\" = 1"));
        else
            exec(db, QStringLiteral("UPDATE \"Uye\" SET \"AnaAdi\" = 'Ayşe' WHERE \"KayitNo\" = 1"));

        QString message;
        QList<QStringList> rows;
        m_ui->modalActions << [&](QDialog *d) {
            auto *form = qobject_cast<TCakismaForm1 *>(d);
            QVERIFY(form);
            message = form->Mesaj->text();
            QVERIFY(form->Benimki->isHidden());
            form->Yenile->click();
            for (int r = 0; r < form->Farklar->rowCount(); ++r)
                rows << QStringList{form->Farklar->item(r, 0)->text(), form->Farklar->item(r, 1)->text(),
                                    form->Farklar->item(r, 2)->text()};
            QPushButton *answer = choice == TCakismaForm1::KeepMine     ? form->Benimki
                                  : choice == TCakismaForm1::TakeTheirs ? form->Sunucudaki
                                                                        : form->Kapat;
            answer->click();
        };
        click(UyeKayitForm1, "ToolButton1");
        QVERIFY2(m_ui->errors().isEmpty(), qPrintable(m_ui->errors().join(QLatin1Char('|'))));
        QVERIFY2(message.contains(deleted ? QStringLiteral("silindi") : QStringLiteral("değiştirildi")), qPrintable(message));
        if (deleted) {
            QVERIFY(rows.contains(QStringList{QStringLiteral("Baba Adı"), QStringLiteral("Ahmet"), QStringLiteral("(silindi)")})
                    || std::any_of(rows.cbegin(), rows.cend(), [](const QStringList &r) { return r[1] == QStringLiteral("Ahmet"); }));
        } else {
            // The father's name typed here, the mother's name typed there.
            QCOMPARE(rows.size(), 2);
            QVERIFY(std::any_of(rows.cbegin(), rows.cend(),
                                [](const QStringList &r) { return r[1] == QStringLiteral("Ahmet") && r[2].isEmpty(); }));
            QVERIFY(std::any_of(rows.cbegin(), rows.cend(),
                                [](const QStringList &r) { return r[1].isEmpty() && r[2] == QStringLiteral("Ayşe"); }));
        }

        const int rowsLeft = scalar(db, QStringLiteral("SELECT count(*) FROM \"Uye\" WHERE \"KayitNo\" = 1")).toInt();
        if (fatherAfter == QStringLiteral("-")) {
            QCOMPARE(rowsLeft, 0);
        } else {
            QCOMPARE(rowsLeft, 1);
            QCOMPARE(memberField(m_uri, 1, "BabaAdi"), fatherAfter);
            QCOMPARE(memberField(m_uri, 1, "AnaAdi"), motherAfter);
        }
        // Decided later: the window stays open with the typing.
        QCOMPARE(UyeKayitForm1->isVisible(), choice == TCakismaForm1::KeepTyping);
        if (choice == TCakismaForm1::KeepTyping) {
            QCOMPARE(members()->State(), dsEdit);
            QCOMPARE(members()->FieldByName(QStringLiteral("BabaAdi"))->AsString(), QStringLiteral("Ahmet"));
            members()->Cancel();
        } else {
            QCOMPARE(members()->State(), dsBrowse);
        }
        // Member 2 was never touched.
        QCOMPARE(memberField(m_uri, 2, "AdiSoyadi"), QStringLiteral("Veli"));
    }

    // "Sil" on a server: the member goes unless another computer changed it
    // since it was read; then nothing is deleted and the form shows the
    // server's row, for the operator to decide again.
    void deleteOnServer_data()
    {
        QTest::addColumn<bool>("changedElsewhere");
        QTest::newRow("unchanged") << false;
        QTest::newRow("changed by the other computer") << true;
    }
    void deleteOnServer()
    {
        QFETCH(bool, changedElsewhere);
        startOnServer({QStringLiteral("Ali"), QStringLiteral("Veli")});
        goTo(2);
        UyeKayitForm1->show();
        QSqlDatabase db = other(m_uri);
        if (changedElsewhere)
            exec(db, QStringLiteral("UPDATE \"Uye\" SET \"AnaAdi\" = 'Ayşe' WHERE \"KayitNo\" = 2"));
        m_ui->answers << QMessageBox::Yes; // "Silmek istediğinize eminmisiniz?"
        click(UyeKayitForm1, "ToolButton3");
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM \"Uye\" WHERE \"KayitNo\" = 2")).toInt(),
                 changedElsewhere ? 1 : 0);
        if (changedElsewhere) {
            QCOMPARE(m_ui->errors().size(), 1);
            QVERIFY2(m_ui->errors()[0].contains(QStringLiteral("Kayıt silinmedi")), qPrintable(m_ui->errors()[0]));
            QCOMPARE(members()->FieldByName(QStringLiteral("AnaAdi"))->AsString(), QStringLiteral("Ayşe"));
        } else {
            QVERIFY2(m_ui->errors().isEmpty(), qPrintable(m_ui->errors().join(QLatin1Char('|'))));
            QCOMPARE(m_ui->boxes.last().text, QStringLiteral("Kayıt Silinidi!"));
        }
    }

    // The operator's day on either kind of register: a new member from the
    // main window, saved, read back from the register itself, and printed
    // in the list with the shipped template.
    void newMemberSavedAndPrinted_data()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("folder") << false;
        QTest::newRow("server") << true;
    }
    void newMemberSavedAndPrinted()
    {
        QFETCH(bool, server);
        if (server) {
            startOnServer({QStringLiteral("Ali")});
        } else {
            CopyShippedTemplates(QDir(m_dir->path()), QDir(m_dir->path()));
            startUp([](TTable &t) {
                t.Append();
                t.FieldByName(QStringLiteral("KayitNo"))->setAsFloat(1);
                t.FieldByName(QStringLiteral("AdiSoyadi"))->setAsString(QStringLiteral("Ali"));
                t.Post();
            });
        }
        // Both kinds are backed up from the menu and take members from a
        // spreadsheet.
        QVERIFY(AnaMenu1->findChild<QMenu *>(QStringLiteral("YedekMenu")));
        QVERIFY(child<QAction>(AnaMenu1, "UyeAktar1")->isEnabled());
        child<QAction>(AnaMenu1, "yeGirii1")->trigger();
        QCOMPARE(members()->FieldByName(QStringLiteral("KayitNo"))->AsFloat(), 2.0);
        retype(child<TDBEdit>(UyeKayitForm1, "DBEdit3"), QStringLiteral("Sule Celik"));
        click(UyeKayitForm1, "ToolButton1");
        QVERIFY2(m_ui->errors().isEmpty(), qPrintable(m_ui->errors().join(QLatin1Char('|'))));
        // Read back past the program's own cursor.
        QString stored;
        if (server) {
            stored = memberField(m_uri, 2, "AdiSoyadi");
        } else {
            TTable t;
            t.DatabaseName = m_dir->path();
            t.TableName = QStringLiteral("Uye.db");
            t.Open();
            t.Last();
            stored = t.FieldByName(QStringLiteral("AdiSoyadi"))->AsString();
        }
        QCOMPARE(stored, QStringLiteral("Sule Celik"));
        QStringList texts;
        m_ui->modalActions << [](QDialog *) {} << previewTexts(texts);
        click(UyeListForm1, "ToolButton2");
        QVERIFY2(m_ui->errors().isEmpty(), qPrintable(m_ui->errors().join(QLatin1Char('|'))));
        QVERIFY2(texts.contains(QStringLiteral("Sule Celik")), qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY(texts.contains(QStringLiteral("Ali")));
    }

    // Two computers add a member at once: each gets its own number from the
    // server, both are stored, and each program's list shows the other's.
    void twoNewMembersAtOnce()
    {
        startOnServer({QStringLiteral("Ali")});
        child<QAction>(AnaMenu1, "yeGirii1")->trigger();
        const double mine = members()->FieldByName(QStringLiteral("KayitNo"))->AsFloat();
        QSqlDatabase db = other(m_uri);
        exec(db, QStringLiteral("INSERT INTO \"Uye\" (\"KayitNo\", \"AdiSoyadi\") VALUES (nextval('\"UyeKayitNo\"'), 'Zeynep')"));
        retype(child<TDBEdit>(UyeKayitForm1, "DBEdit3"), QStringLiteral("Mehmet"));
        click(UyeKayitForm1, "ToolButton1");
        QVERIFY2(m_ui->errors().isEmpty(), qPrintable(m_ui->errors().join(QLatin1Char('|'))));
        QCOMPARE(m_ui->boxes.size(), 1); // "Kurulsun mu?"; no number had to be changed
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(DISTINCT \"KayitNo\") FROM \"Uye\"")).toInt(), 3);
        QCOMPARE(memberField(m_uri, mine, "AdiSoyadi"), QStringLiteral("Mehmet"));
        const auto listed = [](const QString &name) {
            for (members()->First(); !members()->Eof(); members()->Next())
                if (members()->FieldByName(QStringLiteral("AdiSoyadi"))->AsString() == name)
                    return true;
            return false;
        };
        // The other computer's member arrives by the server's notice.
        QTRY_VERIFY_WITH_TIMEOUT(listed(QStringLiteral("Zeynep")), 5000);
        QVERIFY(listed(QStringLiteral("Mehmet")));
    }

    // "Kayıt defterini aç...": a server by its fields (the address follows
    // them) or a folder; the program is to start again on it once pending
    // changes are settled as "Kapat" settles them. Recent registers are
    // remembered without a password.
    void openAnotherRegister()
    {
        startOnServer({QStringLiteral("Ali")});
        // A member changed and not saved: "Vazgeç" at the question keeps
        // the program on its register.
        goTo(1);
        members()->Edit();
        members()->FieldByName(QStringLiteral("BabaAdi"))->setAsString(QStringLiteral("Ahmet"));
        const auto fillServer = [](QDialog *d) {
            auto *form = qobject_cast<TKayitDefteriAcForm1 *>(d);
            QVERIFY(form);
            // It opens on the register the program runs on.
            QVERIFY(form->SunucuSecimi->isChecked());
            QCOMPARE(form->Adres->text(), RegisterLocation::Display(RegisterLocation::Current()));
            form->Adres->clear();
            for (auto [edit, text] : {std::pair{form->Sunucu, "merkez"}, std::pair{form->Veritabani, "dernek"},
                                      std::pair{form->Kullanici, "uye"}}) {
                edit->clear();
                QTest::keyClicks(edit, QLatin1String(text));
            }
            form->Port->setValue(5433);
            QCOMPARE(form->Adres->text(), QStringLiteral("postgresql://uye@merkez:5433/dernek"));
            form->Dugmeler->button(QDialogButtonBox::Ok)->click();
        };
        m_ui->modalActions << fillServer;
        m_ui->answers << QMessageBox::Cancel;
        child<QAction>(AnaMenu1, "KayitDefteriAc1")->trigger();
        QCOMPARE(RegisterToOpenNext(), QString());
        QCOMPARE(members()->State(), dsEdit);
        QCOMPARE(m_ui->boxes.size(), 2); // after "Kurulsun mu?"
        QCOMPARE(m_ui->boxes.last().text, QStringLiteral("Değişiklikler kaydedilsin mi?"));

        m_ui->modalActions << fillServer;
        m_ui->answers << QMessageBox::No;
        child<QAction>(AnaMenu1, "KayitDefteriAc1")->trigger();
        QCOMPARE(RegisterToOpenNext(), QStringLiteral("postgresql://uye@merkez:5433/dernek"));
        QCOMPARE(members()->State(), dsBrowse);

        // The address typed whole fills the fields; a password in it is
        // neither kept nor remembered.
        TKayitDefteriAcForm1 form;
        form.SunucuSecimi->setChecked(true);
        QTest::keyClicks(form.Adres, QStringLiteral("postgresql://sube:gizli@10.0.0.5:5432/uyeler?sslmode=require"));
        QCOMPARE(form.Sunucu->text(), QStringLiteral("10.0.0.5"));
        QCOMPARE(form.Veritabani->text(), QStringLiteral("uyeler"));
        QCOMPARE(form.Kullanici->text(), QStringLiteral("sube"));
        QCOMPARE(form.Port->value(), 5432);
        QVERIFY(!form.Register().contains(QStringLiteral("gizli")));
        QVERIFY(form.Register().contains(QStringLiteral("sslmode=require")));
        RememberRegister(QStringLiteral("postgresql://sube:gizli@10.0.0.5:5432/uyeler"));
        RememberRegister(m_dir->path());
        const QStringList recent = RecentRegisters();
        QCOMPARE(recent.size(), 2);
        QCOMPARE(recent[0], QDir::cleanPath(m_dir->path()));
        QVERIFY(!recent.join(QLatin1Char(' ')).contains(QStringLiteral("gizli")));
        QFile settings(QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zelvan"),
                                 QStringLiteral("Zelvan"))
                           .fileName());
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QVERIFY(!settings.readAll().contains("gizli"));
        // The list offers them; choosing one fills the fields.
        TKayitDefteriAcForm1 again;
        QCOMPARE(again.SonAcilanlar->count(), 2);
        again.SonAcilanlar->setCurrentRow(1);
        QVERIFY(again.SunucuSecimi->isChecked());
        QCOMPARE(again.Sunucu->text(), QStringLiteral("10.0.0.5"));
        again.SonAcilanlar->setCurrentRow(0);
        QVERIFY(again.KlasorSecimi->isChecked());
        QCOMPARE(again.Register(), QDir::cleanPath(m_dir->path()));
    }
};

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    TestServerWindows test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_server_windows.moc"
