// The program on a register that lives on a PostgreSQL server: start-up
// (setting up an empty database, refusing a newer one, a role that may only
// read, the login window), the templates in the database, saves and deletes
// refused because another computer changed the row (the member form, the
// dues grid, the member list, a place table), and "Kayıt defterini aç".
// The suite's own private server plays the office's server; a connection of
// its own plays the other computer.
#include "anamenu.h"
#include "cakisma.h"
#include "db_edit.h"
#include "db_grid.h"
#include "db_navigator.h"
#include "dues_history.h"
#include "dues_ledger.h"
#include "db_error.h"
#include "field.h"
#include "forms.h"
#include "kayit_defteri_ac.h"
#include "member_store.h"
#include "modal_seam.h"
#include "open_picture_dialog.h"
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
#include <QFileDialog>
#include <QFileInfo>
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

// What the conflict window showed and did: its refusal, and the rows
// "Yenile" listed (field, this computer's, the server's).
struct ConflictSeen {
    bool shown = false;
    QString message;
    QList<QStringList> rows;
    bool keepOffered = false; // "Benimkini kaydet" or "Yine de sil" after "Yenile"
    QStringList fields() const
    {
        QStringList names;
        for (const QStringList &row : rows)
            names << row[0];
        names.sort();
        return names;
    }
};

// The operator in the conflict window: "Yenile" first, as nothing can be
// decided before it, then `choice`.
std::function<void(QDialog *)> answerConflict(int choice, ConflictSeen &seen)
{
    return [choice, &seen](QDialog *d) {
        auto *form = qobject_cast<TCakismaForm1 *>(d);
        QVERIFY2(form, d->metaObject()->className());
        seen.shown = true;
        seen.message = form->Mesaj->text();
        QVERIFY(form->Benimki->isHidden());
        QVERIFY(form->Sunucudaki->isHidden());
        form->Yenile->click();
        for (int r = 0; r < form->Farklar->rowCount(); ++r)
            seen.rows << QStringList{form->Farklar->item(r, 0)->text(), form->Farklar->item(r, 1)->text(),
                                     form->Farklar->item(r, 2)->text()};
        seen.keepOffered = !form->Benimki->isHidden();
        QPushButton *answer = choice == TCakismaForm1::KeepMine     ? form->Benimki
                              : choice == TCakismaForm1::TakeTheirs ? form->Sunucudaki
                                                                    : form->Kapat;
        QVERIFY(!answer->isHidden());
        answer->click();
    };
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

        ConflictSeen seen;
        m_ui->modalActions << answerConflict(choice, seen);
        click(UyeKayitForm1, "ToolButton1");
        const QString &message = seen.message;
        const QList<QStringList> &rows = seen.rows;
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

    // "Sil" on a server: the member goes unless another computer changed or
    // deleted it since it was read; then the conflict window says who and
    // when, and the operator deletes all the same, takes the server's row or
    // decides later.
    void deleteOnServer_data()
    {
        QTest::addColumn<QString>("there"); // what the other computer did: "", "changed", "deleted"
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("left");      // members numbered 2 on the server afterwards
        const int keep = TCakismaForm1::KeepMine, take = TCakismaForm1::TakeTheirs, later = TCakismaForm1::KeepTyping;
        QTest::newRow("unchanged") << "" << keep << 0;
        QTest::newRow("changed there, deleted all the same") << "changed" << keep << 0;
        QTest::newRow("changed there, theirs taken") << "changed" << take << 1;
        QTest::newRow("changed there, decided later") << "changed" << later << 1;
        QTest::newRow("deleted there") << "deleted" << take << 0;
    }
    void deleteOnServer()
    {
        QFETCH(QString, there);
        QFETCH(int, choice);
        QFETCH(int, left);
        startOnServer({QStringLiteral("Ali"), QStringLiteral("Veli")});
        goTo(2);
        UyeKayitForm1->show();
        QSqlDatabase db = other(m_uri);
        if (there == QLatin1String("changed"))
            exec(db, QStringLiteral("UPDATE \"Uye\" SET \"AnaAdi\" = 'Ayşe' WHERE \"KayitNo\" = 2"));
        else if (there == QLatin1String("deleted"))
            exec(db, QStringLiteral("DELETE FROM \"Uye\" WHERE \"KayitNo\" = 2"));
        ConflictSeen seen;
        m_ui->answers << QMessageBox::Yes; // "Silmek istediğinize eminmisiniz?"
        if (!there.isEmpty())
            m_ui->modalActions << answerConflict(choice, seen);
        click(UyeKayitForm1, "ToolButton3");
        QVERIFY2(m_ui->errors().isEmpty(), qPrintable(m_ui->errors().join(QLatin1Char('|'))));
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM \"Uye\" WHERE \"KayitNo\" = 2")).toInt(), left);
        QCOMPARE(seen.shown, !there.isEmpty());
        if (there == QLatin1String("changed")) {
            QVERIFY2(seen.message.contains(QStringLiteral("değiştirildi")), qPrintable(seen.message));
            QVERIFY(seen.keepOffered);
            QVERIFY(seen.rows.contains(QStringList({QStringLiteral("Ana Adı"), QString(), QStringLiteral("Ayşe")})));
        } else if (there == QLatin1String("deleted")) {
            QVERIFY2(seen.message.contains(QStringLiteral("silindi")), qPrintable(seen.message));
            QVERIFY(!seen.keepOffered); // nothing left to delete
        }
        // Deleted by this computer: the operator is told (a member the other
        // computer deleted is not reported as deleted here); kept: the form
        // shows the member as the server holds it.
        QCOMPARE(m_ui->boxes.last().text == QStringLiteral("Kayıt Silinidi!"), left == 0 && there != QLatin1String("deleted"));
        QCOMPARE(members()->State(), dsBrowse);
        if (left) {
            QCOMPARE(members()->FieldByName(QStringLiteral("KayitNo"))->AsFloat(), 2.0);
            QCOMPARE(members()->FieldByName(QStringLiteral("AnaAdi"))->AsString(), QStringLiteral("Ayşe"));
        }
        QCOMPARE(memberField(m_uri, 1, "AdiSoyadi"), QStringLiteral("Ali"));
    }

    // A dues row of member 1 typed in the registration window's grid, or
    // deleted there, after the other computer changed or deleted it: the
    // window names the grid's columns that differ; the operator's change
    // goes over the server's row, the server's is taken, or the typing
    // stays. The books then agree with the rows on the server.
    void duesRowAfterAnotherComputer_data()
    {
        QTest::addColumn<bool>("deleting"); // the operator deletes the row rather than typing in it
        QTest::addColumn<bool>("deleted");  // the other computer deleted it rather than changing it
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("after"); // "Alinan Odeyen" of the row on the server afterwards; "-" gone
        const int keep = TCakismaForm1::KeepMine, take = TCakismaForm1::TakeTheirs, later = TCakismaForm1::KeepTyping;
        QTest::newRow("typed, changed there, mine kept") << false << false << keep << "50 Ayşe";
        QTest::newRow("typed, changed there, theirs taken") << false << false << take << "0 Ayşe";
        QTest::newRow("typed, changed there, decided later") << false << false << later << "0 Ayşe";
        QTest::newRow("typed, deleted there, mine kept") << false << true << keep << "50 ";
        QTest::newRow("typed, deleted there, deletion taken") << false << true << take << "-";
        QTest::newRow("deleting, changed there, deleted all the same") << true << false << keep << "-";
        QTest::newRow("deleting, changed there, theirs taken") << true << false << take << "0 Ayşe";
        QTest::newRow("deleting, deleted there") << true << true << take << "-";
    }
    void duesRowAfterAnotherComputer()
    {
        QFETCH(bool, deleting);
        QFETCH(bool, deleted);
        QFETCH(int, choice);
        QFETCH(QString, after);
        startOnServer({QStringLiteral("Ali")});
        for (const char *year : {"2024", "2025"}) {
            DuesLedger::HistoryRow row;
            row.kayitNo = 1;
            row.year = QLatin1String(year);
            row.aidat = 100;
            DuesLedger::AddHistoryRow(m_uri, row);
        }
        goTo(1);
        UyeKayitForm1->show();
        auto *grid = child<TDBGrid>(UyeKayitForm1, "DBGrid1");
        TTable *dues = UyeKayitForm1->Table2;
        QCOMPARE(grid->model()->rowCount(), 2);
        grid->setCurrentIndex(grid->model()->index(0, 0));
        if (!deleting)
            typeIntoCell(grid, 3, QStringLiteral("50")); // "Alınan"
        QSqlDatabase db = other(m_uri);
        if (deleted)
            exec(db, QStringLiteral("DELETE FROM \"Aidat\" WHERE \"Yil\" = '2024'"));
        else
            exec(db, QStringLiteral("UPDATE \"Aidat\" SET \"Odeyen\" = 'Ayşe' WHERE \"Yil\" = '2024'"));

        ConflictSeen seen;
        m_ui->modalActions << answerConflict(choice, seen);
        if (deleting) {
            m_ui->answers << QMessageBox::Yes; // "2024 aidat satırı silinsin mi?"
            click(UyeKayitForm1, "SpeedButton6");
        } else {
            grid->setCurrentIndex(grid->model()->index(1, 0)); // moving on saves the row
        }
        QVERIFY2(m_ui->errors().isEmpty(), qPrintable(m_ui->errors().join(QLatin1Char('|'))));
        QVERIFY(seen.shown);
        QVERIFY2(seen.message.contains(deleted ? QStringLiteral("silindi") : QStringLiteral("değiştirildi")),
                 qPrintable(seen.message));
        // A row already gone cannot be deleted again.
        QCOMPARE(seen.keepOffered, !(deleting && deleted));
        if (deleted) {
            // Every column this computer has filled, beside a row that is gone.
            QVERIFY(!seen.rows.isEmpty());
            for (const QStringList &row : std::as_const(seen.rows))
                QCOMPARE(row[2], QStringLiteral("(silindi)"));
            QVERIFY(seen.fields().contains(QStringLiteral("Yıl")));
        } else {
            // Captioned as the grid's columns are: the received sum and its
            // remainder typed here, the payer typed there.
            QCOMPARE(seen.fields(), deleting ? QStringList{QStringLiteral("Ödeyen")}
                                             : QStringList({QStringLiteral("Alınan"), QStringLiteral("Kalan"),
                                                            QStringLiteral("Ödeyen")}));
            QVERIFY(seen.rows.contains(QStringList({QStringLiteral("Ödeyen"), QString(), QStringLiteral("Ayşe")})));
        }

        // The row as the server holds it afterwards, past the program.
        QSqlQuery stored(db);
        QVERIFY(stored.exec(QStringLiteral("SELECT \"Alinan\", coalesce(\"Odeyen\", '') FROM \"Aidat\" WHERE \"KayitNo\" = 1 "
                                           "AND \"Yil\" = '2024'")));
        QString found = QStringLiteral("-");
        if (stored.next())
            found = QString::number(stored.value(0).toDouble()) + QLatin1Char(' ') + stored.value(1).toString();
        QVERIFY2(!stored.next(), "one 2024 row at most");
        QCOMPARE(found, after);
        QCOMPARE(scalar(db, QStringLiteral("SELECT count(*) FROM \"Aidat\" WHERE \"Yil\" = '2025'")).toInt(), 1);
        if (choice == TCakismaForm1::KeepMine && !deleting)
            QCOMPARE(memberField(m_uri, 1, "Alinan").toDouble(), 50.0); // the member's total, from the books
        if (choice == TCakismaForm1::KeepTyping) {
            QCOMPARE(dues->State(), dsEdit);
            QCOMPARE(dues->FieldByName(QStringLiteral("Alinan"))->AsFloat(), 50.0);
            dues->Cancel();
        } else {
            QCOMPARE(dues->State(), dsBrowse);
        }
        // The grid shows what the server holds.
        QStringList shown;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            shown << grid->model()->index(r, 0).data().toString() + QLatin1Char(' ')
                         + grid->model()->index(r, 5).data().toString();
        QCOMPARE(shown.contains(QStringLiteral("2024 Ayşe")), after.endsWith(QStringLiteral("Ayşe")));
        QCOMPARE(shown.size(), after == QStringLiteral("-") ? 1 : 2);
    }

    // The member typed in the registration window and left unsaved while
    // the other computer changed it; a move in the member list saves it:
    // the same window, the form's captions, and the list moves on only
    // when the operator has decided.
    void listMoveSavesAfterAnotherComputer_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("fatherAfter");
        QTest::newRow("mine kept") << int(TCakismaForm1::KeepMine) << "Ahmet";
        QTest::newRow("theirs taken") << int(TCakismaForm1::TakeTheirs) << "";
        QTest::newRow("decided later") << int(TCakismaForm1::KeepTyping) << "";
    }
    void listMoveSavesAfterAnotherComputer()
    {
        QFETCH(int, choice);
        QFETCH(QString, fatherAfter);
        startOnServer({QStringLiteral("Ali"), QStringLiteral("Veli")});
        goTo(1);
        UyeKayitForm1->show();
        retype(child<TDBEdit>(UyeKayitForm1, "DBEdit5"), QStringLiteral("Ahmet"));
        QSqlDatabase db = other(m_uri);
        exec(db, QStringLiteral("UPDATE \"Uye\" SET \"AnaAdi\" = 'Ayşe' WHERE \"KayitNo\" = 1"));

        ConflictSeen seen;
        m_ui->modalActions << answerConflict(choice, seen);
        TDBGrid *list = UyeListForm1->DBGrid1;
        list->setCurrentIndex(list->model()->index(1, 0));
        QVERIFY2(m_ui->errors().isEmpty(), qPrintable(m_ui->errors().join(QLatin1Char('|'))));
        QVERIFY(seen.shown);
        QCOMPARE(seen.fields(), QStringList({QStringLiteral("Ana Adı"), QStringLiteral("Baba Adı")}));
        QCOMPARE(memberField(m_uri, 1, "BabaAdi"), fatherAfter);
        QCOMPARE(memberField(m_uri, 1, "AnaAdi"), QStringLiteral("Ayşe"));
        const bool later = choice == TCakismaForm1::KeepTyping;
        QCOMPARE(members()->State(), later ? dsEdit : dsBrowse);
        QCOMPARE(members()->FieldByName(QStringLiteral("KayitNo"))->AsFloat(), later ? 1.0 : 2.0);
        QCOMPARE(list->currentIndex().row(), later ? 0 : 1);
        if (later)
            members()->Cancel();
    }

    // A province renamed in its grid, or deleted there, after the other
    // computer renamed it: the same window over the place table.
    void placeRowAfterAnotherComputer_data()
    {
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("after"); // the province 06 on the server afterwards; "-" gone
        QTest::newRow("renamed, mine kept") << false << int(TCakismaForm1::KeepMine) << "Baskent";
        QTest::newRow("renamed, theirs taken") << false << int(TCakismaForm1::TakeTheirs) << "Angora";
        QTest::newRow("deleting, deleted all the same") << true << int(TCakismaForm1::KeepMine) << "-";
        QTest::newRow("deleting, theirs taken") << true << int(TCakismaForm1::TakeTheirs) << "Angora";
    }
    void placeRowAfterAnotherComputer()
    {
        QFETCH(bool, deleting);
        QFETCH(int, choice);
        QFETCH(QString, after);
        startOnServer();
        ConflictSeen seen;
        if (deleting)
            m_ui->answers << QMessageBox::Yes; // "Kayıt silinsin mi?"
        m_ui->modalActions << [&](QDialog *) {
            TDBGrid *grid = SehirTanim1->DBGrid1;
            grid->setFocus();
            grid->setCurrentIndex(grid->model()->index(5, 1));
            QCOMPARE(SehirTanim1->Table1->FieldByName(QStringLiteral("Plaka"))->AsString(), QStringLiteral("06"));
            if (!deleting)
                typeIntoCell(grid, 1, QStringLiteral("Baskent"));
            exec(other(m_uri), QStringLiteral("UPDATE \"Sehir\" SET \"Sehir\" = 'Angora' WHERE \"Plaka\" = '06'"));
            if (deleting)
                QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
            else
                SehirTanim1->DBNavigator1->Button(nbPost)->click();
        } << answerConflict(choice, seen);
        child<QAction>(AnaMenu1, "ehir1")->trigger();
        QVERIFY2(m_ui->errors().isEmpty(), qPrintable(m_ui->errors().join(QLatin1Char('|'))));
        QVERIFY(seen.shown);
        const QStringList renamed = {QStringLiteral("Şehir"), deleting ? QStringLiteral("Ankara") : QStringLiteral("Baskent"),
                                     QStringLiteral("Angora")};
        QCOMPARE(seen.rows, QList<QStringList>{renamed});
        QSqlQuery stored(other(m_uri));
        QVERIFY(stored.exec(QStringLiteral("SELECT \"Sehir\" FROM \"Sehir\" WHERE \"Plaka\" = '06'")));
        QCOMPARE(stored.next() ? stored.value(0).toString() : QStringLiteral("-"), after);
        QCOMPARE(SehirTanim1->Table1->State(), dsBrowse);
        QCOMPARE(SehirTanim1->Table1->RecordCount(), after == QStringLiteral("-") ? 80 : 81);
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

    // The operator's files are offered where they keep files: a folder
    // register's own folder, and for a server register (whose working folder
    // is a hidden cache) the documents folder, else the home folder.
    void fileDialogsOpenWhereTheOperatorKeepsFiles_data()
    {
        QTest::addColumn<bool>("server");
        QTest::newRow("folder") << false;
        QTest::newRow("server") << true;
    }
    void fileDialogsOpenWhereTheOperatorKeepsFiles()
    {
        QFETCH(bool, server);
        if (server)
            startOnServer({QStringLiteral("Ali")});
        else
            startUp();
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString expected = !server                         ? QDir(m_dir->path()).canonicalPath()
                                 : QFileInfo(documents).isDir() ? QDir(documents).canonicalPath()
                                                                : QDir::home().canonicalPath();
        QStringList opened;
        const auto note = [&opened](QDialog *d) {
            auto *dialog = qobject_cast<QFileDialog *>(d);
            QVERIFY(dialog);
            opened << dialog->directory().canonicalPath();
        };
        m_ui->modalActions << note;
        child<QAction>(AnaMenu1, "UyeDisaAktar1")->trigger();
        QVERIFY(m_ui->errors().isEmpty());
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0], expected);
        QCOMPARE(QDir(UyeKayitForm1->OpenPictureDialog1->directory()).canonicalPath(), expected);
        QCOMPARE(QDir(UiSeam::FilesFolder()).canonicalPath(), expected);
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
