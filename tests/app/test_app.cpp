// The membership application's windows, created by the real start-up in a
// temporary working folder and driven through their menus, toolbar,
// navigators and grids; every modal interaction is scripted.
#include "anamenu.h"
#include "application.h"
#include "backup_commands.h"
#include "backup_menu.h"
#include "db_edit.h"
#include "db_grid.h"
#include "db_lookup_combo_box.h"
#include "db_navigator.h"
#include "forms.h"
#include "hakkinda.h"
#include "ilcetanim.h"
#include "invalid_operation.h"
#include "mahtanim.h"
#include "member_store.h"
#include "program_session.h"
#include "resim.h"
#include "scripted_ui.h"
#include "sehirtanim.h"
#include "table.h"
#include "takvim.h"
#include "uyekayit.h"
#include "uyelist.h"
#include "zelvan_version.h"

#include <QBuffer>
#include <QCalendarWidget>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QFontInfo>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <cmath>
#include <memory>

namespace {

// Looks the action up by object name anywhere under the main window, so menu items and toolbar
// buttons alike are found; AnaMenu1 must already exist, so call it only after start-up. A missing
// name fails the test and returns from this helper without triggering, while the caller goes on.
void trigger(const char *name)
{
    auto *action = AnaMenu1->findChild<QAction *>(QLatin1String(name));
    QVERIFY2(action, name);
    action->trigger();
}

// Shorthand so assertions read field(members, "KayitNo") rather than spelling out the
// QLatin1String each time.
TField *field(TDataSet *ds, const char *name) { return ds->FieldByName(QLatin1String(name)); }

// Hash of every file in the folder, to prove nothing was touched.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    // Keyed by file name only: subfolders and hidden files are left out, and a file that cannot be
    // opened hashes as empty content. Comparing two snapshots catches a file added, removed or
    // rewritten.
    QMap<QString, QByteArray> files;
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files)) {
        QFile f(info.filePath());
        f.open(QIODevice::ReadOnly);
        files.insert(info.fileName(), QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
    }
    return files;
}

// A solid-colour picture encoded as JPEG in memory, standing in for a member's photo; the viewer
// tests compare the shown pixmap against the w by h given here.
QByteArray jpeg(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

} // namespace

// Each private slot runs between init and cleanup, so every test gets a fresh folder, scripted
// answers and, on a server run, a fresh database; RunOnBothKinds runs the whole class once per
// register kind.
class TestApp : public QObject, public ProgramSession {
    Q_OBJECT

    // The session database's tables and their row counts, to prove nothing
    // was made or changed.
    QMap<QString, QByteArray> serverTables()
    {
        // Each table maps to its row count as text, or "?" when the count query returns no row.
        // Two maps differ when a table is made or dropped or its row count changes, not when rows
        // are only edited.
        QMap<QString, QByteArray> tables;
        const QString connection = QStringLiteral("test-tables");
        {
            QSqlDatabase db = ServerConnection::Open(m_uri, connection);
            QSqlQuery q(db);
            // current_schema() keeps the list to the session database's working schema rather than
            // the server's catalog tables.
            q.exec(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = current_schema()"));
            while (q.next())
                tables.insert(q.value(0).toString(), QByteArray());
            for (auto it = tables.begin(); it != tables.end(); ++it) {
                q.exec(QStringLiteral("SELECT count(*) FROM ") + ServerSchema::Quoted(it.key()));
                it.value() = q.next() ? q.value(0).toByteArray() : QByteArray("?");
            }
        }
        ServerConnection::Close(connection);
        return tables;
    }

private slots:
    // A session that cannot be prepared fails the test before its body runs.
    void init() { QVERIFY(beginSession()); }
    // Runs after every test function, failed ones included, so no window, register or working
    // folder carries over to the next test.
    void cleanup() { endSession(); }

    // Forms() lists windows in creation order; after start-up every window exists but none is
    // shown. The province table's 81 rows come from the new register's own contents, and
    // DestroyForms must reset the global window pointers to null.
    void startUpCreatesEveryWindowOnceInOrder()
    {
        startUp();
        QStringList names;
        for (QWidget *form : app()->Forms()) {
            names << form->objectName();
            QVERIFY2(!form->isVisible(), qPrintable(form->objectName()));
        }
        QCOMPARE(names, QStringList({"AnaMenu1", "UyeKayitForm1", "UyeListForm1", "Hakkinda", "Takvim1", "SehirTanim1",
                                     "IlceTanim1", "MahalleTanim1", "Resim1", "DernekBilgileri1"}));
        // The first window created is the main window.
        QCOMPARE(app()->MainForm(), static_cast<QWidget *>(AnaMenu1));
        QVERIFY(UyeKayitForm1->Table1->Active());
        QCOMPARE(SehirTanim1->Table1->RecordCount(), 81);
        QVERIFY(IlceTanim1->Table1->Active());
        QVERIFY(MahalleTanim1->Table1->Active());
        // The list window's grid and the registration window share one data source, so both follow
        // the same current member.
        QCOMPARE(UyeListForm1->DBGrid1->DataSource(), UyeKayitForm1->DataSource1);
        // Filtering on the member table ignores letter case.
        QCOMPARE(UyeKayitForm1->Table1->FilterOptions() & foCaseInsensitive, int(foCaseInsensitive));

        app()->DestroyForms();
        QVERIFY(!AnaMenu1 && !UyeKayitForm1 && !Resim1);
        QVERIFY(app()->Forms().isEmpty());
    }

    void startUpFailureShowsTheFileAndEnds_data()
    {
        // Two ways to break one table: delete its file, or replace it with bytes that are not a
        // table.
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("remove"); // else overwrite with bytes of another format
        QTest::newRow("district table missing") << "Ilce.db" << true;
        QTest::newRow("member table missing") << "Uye.db" << true;
        QTest::newRow("neighbourhood table not a table") << "Mahal.db" << false;
    }

    void startUpFailureShowsTheFileAndEnds()
    {
        QFETCH(QString, file);
        QFETCH(bool, remove);
        // On a server, the corrupted-file row is skipped, so the server branch below always drops
        // the table whatever `remove` says.
        if (!remove)
            FOLDER_ONLY("a table file of another format: a server keeps its tables itself");
        prepareRegister();
        if (onServer()) {
            // The URI's path is "/name"; mid(1) drops the slash to get the database name, e.g.
            // ".../oturum3" gives "oturum3".
            const QString table = ServerSchema::TableName(file);
            QVERIFY2(sessionServer()->Exec(QUrl(m_uri).path().mid(1), QStringLiteral("DROP TABLE \"%1\" CASCADE").arg(table)),
                     qPrintable(sessionServer()->Error()));
        } else if (remove) {
            QVERIFY(QFile::remove(file));
        } else {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("Paradox tablosu değil");
        }
        // Taken after the damage, so the comparison at the end proves the failed start-up itself
        // made or changed nothing.
        const auto before = onServer() ? serverTables() : snapshot(m_dir->path());
        // Should start-up wrongly succeed, this queued exit ends the event loop and RunZelvan
        // returns 0 rather than the test hanging; a failing start-up returns before any event loop
        // runs it.
        QTimer::singleShot(0, app(), [] { QCoreApplication::exit(0); }); // never reached when start-up fails
        QCOMPARE(RunZelvan(*app(), {QStringLiteral("zelvan"), where()}), 1);
        QCOMPARE(m_ui->boxes.size(), 1); // only the error: a partial register is not offered anew
        QCOMPARE(m_ui->errors().size(), 1);
        // The one error names the broken table's file, e.g. "Ilce.db", so the operator knows what
        // to restore.
        QVERIFY2(m_ui->errors()[0].contains(file), qPrintable(m_ui->errors()[0]));
        QVERIFY(app()->Forms().isEmpty());
        QCOMPARE(onServer() ? serverTables() : snapshot(m_dir->path()), before);
    }

    void mainWindowLayout()
    {
        startUp();
        // The version is the project's one, as the package and qpreport give it.
        QCOMPARE(AnaMenu1->windowTitle(), QStringLiteral("Zelvan Yazılımı " ZELVAN_VERSION));
        // The layouts' classic font is drawn in its metric-compatible face.
        QCOMPARE(QFontInfo(AnaMenu1->font()).family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(QFontInfo(UyeListForm1->font()).family(), QStringLiteral("Liberation Sans"));
        // Each menu item is written "objectName=text"; separators have neither, so they appear as
        // "=", and an item without an object name keeps only its text after the "=".
        const QList<QPair<QString, QStringList>> menus{
            {"Üye İşlemleri",
             {"yeGirii1=Üye Kayıt Formu", "yeBul1=Üye Listesi", "=", "UyeAktar1=Üye aktar", "UyeDisaAktar1=Üyeleri dışa aktar", "=",
              "KayitDefteriAc1=Kayıt defterini aç..."}},
            {"Tanımlar", {"ehir1=Vilayet/İl", "Kaza1=Kaza/İlçe", "Mahalle1=Mahalle", "=", "DernekBilgi1=Dernek Bilgileri"}},
            {"Aidat",
             {"AidatTahakkuku1=Aidat Tahakkuku...", "Tahsilat1=Tahsilat...", "MakbuzIptali1=Makbuz İptali...", "=",
              "BorcluUyeler1=Borçlu Üyeler...", "BorcHatirlatma1=Borç Hatırlatma...", "=",
              "AidatDenetimi1=Aidat hesaplarını denetle", "=", "=Şablonları Düzenle"}},
            {"Yedek", {"Yedekle=Yedekle", "GeriYukle=Yedekten geri yükle...", "YedekKlasoru=Yedek klasörü...", "=",
                       "KayitKopyala=Kayıt defterini kopyala..."}},
            {"Yardım", {"Hakknda1=Hakkında", "Orvanta1=Orvanta", "TakvimMenu=Takvim"}},
            {"Çıkış", {}}};
        // The last top-level entry has no submenu, so its expected list is empty; its object name
        // k1 is what the exit tests trigger.
        const QList<QAction *> top = AnaMenu1->menuBar()->actions();
        QCOMPARE(top.size(), menus.size());
        for (int i = 0; i < top.size(); ++i) {
            QCOMPARE(top[i]->text(), menus[i].first);
            QStringList items;
            if (top[i]->menu())
                for (QAction *a : top[i]->menu()->actions())
                    items << a->objectName() + QLatin1Char('=') + a->text();
            QCOMPARE(items, menus[i].second);
        }
        QCOMPARE(top.last()->objectName(), QStringLiteral("k1"));

        // Every toolbar button must show a 16 by 16 icon and its text beneath, at a fixed 58 by
        // 36, inside a toolbar 41 high.
        auto *toolBar = AnaMenu1->findChild<QToolBar *>(QStringLiteral("ToolBar1"));
        QStringList buttons;
        for (QAction *a : toolBar->actions()) {
            buttons << a->objectName() + QLatin1Char('=') + a->text();
            QVERIFY(!a->icon().pixmap(16, 16).isNull());
            const auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(a));
            QCOMPARE(button->size(), QSize(58, 36));
            QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        }
        QCOMPARE(buttons, QStringList({"ToolButton1=Üye Kayıt", "ToolButton2=Üye Listesi", "ToolButton3=Takvim",
                                       "ToolButton4=Hakkında", "ToolButton5=Kapat"}));
        QCOMPARE(toolBar->height(), 41);
        // Four panels; the last names the register: its folder, or the
        // server's address without any password.
        const auto panels = AnaMenu1->statusBar()->findChildren<QLabel *>();
        // Panels are taken in findChildren order: three empty 50-pixel panels, then the register's
        // name.
        QCOMPARE(panels.size(), 4);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(panels[i]->width(), 50);
            QVERIFY(panels[i]->text().isEmpty());
        }
        QCOMPARE(panels[3]->text(), onServer() ? RegisterLocation::Display(m_uri) : QDir::toNativeSeparators(m_dir->path()));
    }

    // ------------------------------------------------------------ the working folder

    void noArgumentMeansZelvanInTheHomeFolderNeverTheCurrentOne()
    {
        // A new user: an empty home, started from some other folder.
        QTemporaryDir home;
        // HOME is pointed at an empty folder and put back by the guard even when an assertion
        // returns early.
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        const auto restore = qScopeGuard([&] { qputenv("HOME", oldHome); });
        // Starting from the session folder lets the test prove the program makes nothing in the
        // current folder.
        QVERIFY(QDir::setCurrent(m_dir->path()));

        // With only the program name as argument, the register is the Zelvan folder inside the
        // home folder.
        const QString folder = ChooseWorkingFolder({QStringLiteral("zelvan")});
        QCOMPARE(folder, QDir(home.path()).filePath(QStringLiteral("Zelvan")));
        StartUp(*app(), folder);
        QVERIFY(m_ui->boxes.isEmpty()); // the first start asks nothing
        // Hidden entries are counted too, so not even a dot-file may be left in the starting
        // folder.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList({"Zelvan"}));
        // Sorted so the comparison against the fixed list does not depend on the listing's order.
        QStringList created = QDir(folder).entryList(QDir::Files);
        created.sort();
        // The lock file names this program as the register's holder while it runs.
        QCOMPARE(created, QStringList({"Aidat.db", "AlindiBelgesi.qpf", "BorcHatirlatma.qpf", "BorcluUyeler.qpf", "Dernek.db",
                                       "Ilce.db", "Mahal.db", "Makbuz.db", "Odeme.db", "Sehir.db", "Tahakkuk.db", "Uye.db",
                                       "UyeForm.qpf", "UyeKayitDefteri.qpf", "UyeList.qpf", "UyeSayilari.qpf",
                                       "Zelvan.lock"}));
        QCOMPARE(SehirTanim1->Table1->RecordCount(), 81);
        QCOMPARE(QDir::currentPath(), folder); // where the windows find their templates
        // The status bar's last panel names the chosen register folder.
        QCOMPARE(AnaMenu1->statusBar()->findChildren<QLabel *>().last()->text(), QDir::toNativeSeparators(folder));

        // The second start finds its register and changes nothing in it.
        app()->DestroyForms();
        // The second start is again from the session folder, so the home folder must still be
        // found by name.
        QVERIFY(QDir::setCurrent(m_dir->path()));
        // Taken after the first run, lock file included; the second start must leave every file
        // byte for byte as it was.
        const auto before = snapshot(folder);
        StartUp(*app(), ChooseWorkingFolder({QStringLiteral("zelvan")}));
        QVERIFY(m_ui->boxes.isEmpty());
        QCOMPARE(snapshot(folder), before);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    void namedFolderWithoutARegisterAsksFirst_data()
    {
        // Every pairing of an existing empty folder or a missing one with either answer to the
        // question.
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::newRow("empty folder, yes") << true << QMessageBox::Yes;
        QTest::newRow("empty folder, no") << true << QMessageBox::No;
        QTest::newRow("no such folder, yes") << false << QMessageBox::Yes;
        QTest::newRow("no such folder, no") << false << QMessageBox::No;
    }

    void namedFolderWithoutARegisterAsksFirst()
    {
        QFETCH(bool, exists);
        QFETCH(QMessageBox::StandardButton, answer);
        const QString folder = QDir(m_dir->path()).filePath(QStringLiteral("dernek"));
        if (exists)
            QVERIFY(QDir().mkdir(folder));
        // The queued answer is used by the one question box the program shows.
        m_ui->answers << answer;
        if (answer == QMessageBox::No) {
            // Declined: the program ends at once and nothing is written anywhere.
            QCOMPARE(RunZelvan(*app(), {QStringLiteral("zelvan"), folder}), 0);
            QVERIFY(app()->Forms().isEmpty());
            QCOMPARE(QDir(folder).exists(), exists);
            QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     exists ? QStringList({"dernek"}) : QStringList());
            if (exists)
                QVERIFY(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        } else {
            // On Yes the folder is chosen and started directly rather than through RunZelvan, so
            // no event loop is entered; the new register holds the provinces and the report
            // templates.
            QCOMPARE(ChooseWorkingFolder({QStringLiteral("zelvan"), folder}), folder);
            StartUp(*app(), folder);
            QCOMPARE(SehirTanim1->Table1->RecordCount(), 81);
            QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("UyeList.qpf"))));
        }
        // In every row exactly one Yes/No question is shown, with the folder in its title.
        QCOMPARE(m_ui->boxes.size(), 1);
        QCOMPARE(m_ui->boxes[0].icon, QMessageBox::Question);
        QCOMPARE(m_ui->boxes[0].text, QStringLiteral("Bu klasörde üye kayıtları yok. Yeni kayıt defteri oluşturulsun mu?"));
        QVERIFY2(m_ui->boxes[0].title.contains(QDir::toNativeSeparators(folder)), qPrintable(m_ui->boxes[0].title));
        QCOMPARE(m_ui->boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
    }

    void namedFolderWithARegisterOpensWithoutAsking()
    {
        const QString folder = QDir(m_dir->path()).filePath(QStringLiteral("dernek"));
        // A folder that already holds a register, so choosing it must ask nothing.
        MemberStore::PrepareWorkingFolder(folder);
        // A relative name is taken from where the program was started.
        QVERIFY(QDir::setCurrent(m_dir->path()));
        // The relative name with a trailing slash resolves against the current folder to the same
        // absolute path, without the slash.
        QCOMPARE(ChooseWorkingFolder({QStringLiteral("zelvan"), QStringLiteral("dernek/")}), folder);
        QVERIFY(m_ui->boxes.isEmpty());
    }

    void moreThanOneArgumentIsRefused()
    {
        // Two folder arguments end the program with exit code 1 and the usage text, before
        // anything is written.
        QCOMPARE(RunZelvan(*app(), {QStringLiteral("zelvan"), m_dir->path(), m_dir->path()}), 1);
        QCOMPARE(m_ui->errors(), QStringList({"Kullanım: zelvan [KLASÖR | postgresql://KULLANICI@SUNUCU:PORT/VERİTABANI]"}));
        QVERIFY(QDir(m_dir->path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    void toolbarAndMenuOpenTheirWindows()
    {
        // The list and the calendar open as ordinary windows, so visibility shows them; the about
        // and definition windows open modally, and the scripted UI records them in modalShown in
        // the order shown.
        startUp();
        trigger("ToolButton2");
        QVERIFY(UyeListForm1->isVisible());
        trigger("ToolButton3");
        QVERIFY(Takvim1->isVisible());
        trigger("ToolButton4");
        QCOMPARE(m_ui->modalShown, QList<QDialog *>({Hakkinda}));
        trigger("ehir1");
        trigger("Kaza1");
        trigger("Mahalle1");
        QCOMPARE(m_ui->modalShown, QList<QDialog *>({Hakkinda, SehirTanim1, IlceTanim1, MahalleTanim1}));
        trigger("Orvanta1");
        // The maker's web page is not opened; the scripted UI records the requested URL instead.
        QCOMPARE(m_ui->urls, QList<QUrl>({QUrl(QString::fromLatin1(kMakerSite))}));
        QVERIFY(m_ui->errors().isEmpty());
        // The Close button ends the program, but only once the backup it starts on the day's first
        // exit is done, hence the long wait.
        trigger("ToolButton5");
        // The exit waits for the day's first backup.
        QTRY_VERIFY_WITH_TIMEOUT(app()->Terminated(), 30000);
    }

    // The day's first exit leaves an archive of the register; a backup that
    // cannot be made is told once and the exit goes on; a second exit the
    // same day backs nothing up and says nothing. A server register is
    // dumped only when asked: its exits back nothing up and say nothing.
    void exitBacksTheRegisterUpOnceADay_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::newRow("backup folder there") << true;
        QTest::newRow("backup folder missing") << false;
    }
    void exitBacksTheRegisterUpOnceADay()
    {
        QFETCH(bool, reachable);
        startUp();
        // The unreachable case points at a folder under /proc, where no folder can be made.
        const QString dest = reachable ? QDir(m_dir->path()).filePath(QStringLiteral("Yedekler")) : QStringLiteral("/proc/zelvan-yedek");
        // Otherwise a folder register's backups go by default to Yedekler inside its own folder,
        // which is where this test looks for the archive.
        if (!reachable || onServer()) // where a server register's backups would go
            SetBackupFolderOf(where(), dest);
        auto *backups = AnaMenu1->findChild<TBackupMenu *>();
        QVERIFY(backups);
        const bool backedUp = !onServer();
        // Two exits in one session: only the first may start a backup, and box counts are
        // cumulative, so after the second exit a failed backup has still been reported just once.
        for (int exit = 1; exit <= 2; ++exit) {
            trigger("k1");
            QCOMPARE(backups->Busy(), exit == 1 && backedUp);
            QTRY_VERIFY_WITH_TIMEOUT(!backups->Busy(), 30000);
            QVERIFY(app()->Terminated());
            // One archive after either exit when a folder register could be backed up, none on a
            // server or an unreachable folder.
            QCOMPARE(QDir(dest).entryList({QStringLiteral("Zelvan-yedek-*.zip")}).size(), reachable && backedUp ? 1 : 0);
            QCOMPARE(m_ui->boxes.size(), reachable || !backedUp ? 0 : 1);
        }
        if (!reachable && backedUp) {
            QCOMPARE(m_ui->boxes[0].icon, QMessageBox::Warning);
            QVERIFY2(m_ui->boxes[0].text.startsWith(QStringLiteral("Günlük yedek alınamadı: ")), qPrintable(m_ui->boxes[0].text));
        }
    }

    void newMemberTwiceWithoutSaving_data()
    {
        // Whether the first new row is typed into before the second "new member" decides if that
        // row is posted or dropped.
        QTest::addColumn<bool>("typed");
        QTest::newRow("typed into: posted") << true;
        QTest::newRow("untouched: dropped") << false;
    }

    void newMemberTwiceWithoutSaving()
    {
        QFETCH(bool, typed);
        startUp([](TTable &members) {
            // The seeded numbers 3 and 7 leave a gap, which shows the next number is the highest
            // plus one (8), not the row count plus one (3).
            for (double no : {3.0, 7.0}) {
                members.Append();
                members.FieldByName(QStringLiteral("KayitNo"))->setAsFloat(no);
                members.Post();
            }
        });
        TTable *members = UyeKayitForm1->Table1;
        trigger("yeGirii1");
        QCOMPARE(members->State(), dsInsert);
        // A new member starts with number 8, today's date and T.C. nationality; those defaults
        // alone do not count as a change.
        QCOMPARE(field(members, "KayitNo")->AsFloat(), 8.0);
        QCOMPARE(field(members, "Tarih")->Value().toDate(), QDate::currentDate());
        QCOMPARE(field(members, "Uyrugu")->AsString(), QStringLiteral("T.C."));
        QVERIFY(UyeKayitForm1->isVisible());
        QVERIFY(!members->Modified());

        if (typed)
            QTest::keyClicks(UyeKayitForm1->findChild<TDBEdit *>(QStringLiteral("DBEdit3")), QStringLiteral("Ayse Kaya"));
        trigger("ToolButton1"); // the toolbar twin runs the same command
        QVERIFY(m_ui->errors().isEmpty());
        QCOMPARE(members->State(), dsInsert);
        // Typed: row 8 is posted and the new row takes 9, giving three rows. Untouched: row 8 is
        // dropped and its number reused, so two rows remain.
        QCOMPARE(field(members, "KayitNo")->AsFloat(), typed ? 9.0 : 8.0);
        QCOMPARE(members->RecordCount(), typed ? 3 : 2);
        // Closing the registration window (here with Esc) drops the second row.
        QTest::keyClick(UyeKayitForm1, Qt::Key_Escape);
        QVERIFY(!UyeKayitForm1->isVisible());
        QCOMPARE(members->State(), dsBrowse);
        QCOMPARE(members->RecordCount(), typed ? 3 : 2);
        // The last row is the posted new member when typed into, otherwise the seeded member 7,
        // which has no name.
        members->Last();
        QCOMPARE(field(members, "AdiSoyadi")->AsString(), typed ? QStringLiteral("Ayse Kaya") : QString());
    }

    void errorInCommandShowsBoxAndProgramGoesOn()
    {
        startUp([](TTable &members) {
            members.Append();
            // Member 3 exists, so the new row's number 4 is retyped into a clash.
            members.FieldByName(QStringLiteral("KayitNo"))->setAsFloat(3);
            members.Post();
        });
        TTable *members = UyeKayitForm1->Table1;
        trigger("yeGirii1");
        // The operator retypes the number as one already taken...
        auto *number = UyeKayitForm1->findChild<TDBEdit *>(QStringLiteral("DBEdit1"));
        number->selectAll();
        QTest::keyClick(number, Qt::Key_Delete);
        QTest::keyClicks(number, QStringLiteral("3"));
        // ... and asks for another new member: settling refuses the post.
        trigger("yeGirii1");
        // The duplicate number gives exactly one key-violation error; the row stays in insert mode
        // and nothing is posted.
        QCOMPARE(m_ui->errors().size(), 1);
        QVERIFY2(m_ui->errors()[0].contains(QStringLiteral("Anahtar ihlali")), qPrintable(m_ui->errors()[0]));
        QCOMPARE(members->State(), dsInsert);
        QCOMPARE(members->RecordCount(), 1);
        // The window stays as it was and the program goes on.
        QVERIFY(UyeKayitForm1->isVisible());
        QCOMPARE(number->text(), QStringLiteral("3"));
        trigger("yeBul1");
        QVERIFY(UyeListForm1->isVisible());
        // Opening the list window afterwards adds no further error, so the failure did not linger.
        QCOMPARE(m_ui->errors().size(), 1);
    }

    void provincePostedIsOfferedAtOnceAndPlateTakesTwoDigits()
    {
        startUp();
        // The registration window's province list will be this kind of widget.
        TDBLookupComboBox provinces;
        provinces.setDataSource(UyeKayitForm1->DataSource1);
        provinces.setDataField(QStringLiteral("Vilayet"));
        provinces.setListSource(SehirTanim1->DataSource1);
        provinces.setKeyField(QStringLiteral("Sehir"));
        provinces.setListField(QStringLiteral("Sehir"));
        QCOMPARE(provinces.count(), 81);

        QCOMPARE(SehirTanim1->windowTitle(), QStringLiteral("Şehir"));
        QCOMPARE(SehirTanim1->width(), 241);
        // The modal action runs while the province window is shown modally by the trigger below.
        m_ui->modalActions.append([&](QDialog *) {
            TDBGrid *grid = SehirTanim1->DBGrid1;
            QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Plaka"));
            QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Şehir"));
            QCOMPARE(grid->columnWidth(0), 34);
            QCOMPARE(grid->columnWidth(1), 162);
            SehirTanim1->DBNavigator1->Button(nbInsert)->click();
            // The plate cell takes only digits and at most two of them: "8a2b7" becomes "82".
            QLineEdit *plate = typeIntoCell(grid, 0, QStringLiteral("8a2b7"));
            QVERIFY(plate);
            QCOMPARE(plate->text(), QStringLiteral("82"));
            typeIntoCell(grid, 1, QStringLiteral("Zelvan"));
            // Before the post, the new province is not offered in the lookup list; after it, it
            // is, without rebuilding the box.
            QCOMPARE(provinces.findText(QStringLiteral("Zelvan")), -1);
            SehirTanim1->DBNavigator1->Button(nbPost)->click();
        });
        trigger("ehir1");
        QVERIFY(m_ui->errors().isEmpty());
        QCOMPARE(SehirTanim1->Table1->RecordCount(), 82);
        QVERIFY(provinces.findText(QStringLiteral("Zelvan")) >= 0);
    }

    void definitionWindowRefusalsKeepTheRow()
    {
        startUp();
        // A plate code already in use: the post is refused, the row stays.
        m_ui->modalActions.append([&](QDialog *) {
            SehirTanim1->DBNavigator1->Button(nbInsert)->click();
            // Plate 06 is already in the shipped table, so posting this row is refused with a key
            // violation.
            typeIntoCell(SehirTanim1->DBGrid1, 0, QStringLiteral("06"));
            typeIntoCell(SehirTanim1->DBGrid1, 1, QStringLiteral("Ikinci"));
            SehirTanim1->DBNavigator1->Button(nbPost)->click();
        });
        trigger("ehir1");
        QCOMPARE(m_ui->errors().size(), 1);
        QVERIFY2(m_ui->errors()[0].contains(QStringLiteral("Anahtar ihlali")), qPrintable(m_ui->errors()[0]));
        TTable *places = SehirTanim1->Table1;
        QCOMPARE(places->State(), dsInsert); // closing the window left it pending
        QCOMPARE(field(places, "Sehir")->AsString(), QStringLiteral("Ikinci"));
        // The refused row was never posted, so the table still counts the shipped 81 rows.
        QCOMPARE(places->RecordCount(), 81);

        // Deleting in the empty neighbourhood table: asked, then refused.
        m_ui->answers = {QMessageBox::Yes};
        m_ui->modalActions.append([&](QDialog *) {
            MahalleTanim1->DBGrid1->setFocus();
            QTest::keyClick(MahalleTanim1->DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
        });
        trigger("Mahalle1");
        QCOMPARE(m_ui->errors().size(), 2);
        QCOMPARE(MahalleTanim1->Table1->State(), dsBrowse);
        QVERIFY(MahalleTanim1->Table1->IsEmpty());
    }

    void closingAPlaceWindowKeepsAPendingEditUntilExit()
    {
        startUp();
        // A new district row is left unposted when the window closes.
        m_ui->modalActions.append([&](QDialog *) {
            IlceTanim1->DBNavigator1->Button(nbInsert)->click();
            typeIntoCell(IlceTanim1->DBGrid1, 0, QStringLiteral("Merkez"));
        });
        trigger("Kaza1");
        QCOMPARE(IlceTanim1->Table1->State(), dsInsert);
        m_ui->modalActions.append([&](QDialog *) {
            // Reopening shows the pending row as the grid's only row, so closing the window kept
            // it.
            QCOMPARE(IlceTanim1->DBGrid1->model()->rowCount(), 1);
        });
        trigger("Kaza1");
        QCOMPARE(IlceTanim1->Table1->State(), dsInsert);

        // Leaving the program stores nothing that was not posted.
        trigger("yeGirii1");
        QTest::keyClicks(UyeKayitForm1->findChild<TDBEdit *>(QStringLiteral("DBEdit3")), QStringLiteral("Yarim"));
        // Destroying the windows ends the session with one pending district row and one pending
        // member row; fresh tables then find both files empty, so neither was stored.
        app()->DestroyForms();
        for (const char *file : {"Ilce.db", "Uye.db"}) {
            TTable t;
            t.TableName = QLatin1String(file);
            t.Open();
            QVERIFY2(t.IsEmpty(), file);
        }
    }

    void calendarHandsTodayWhenClosedUntouched()
    {
        startUp();
        // The week starts on Monday and ISO week numbers fill the first column.
        QCalendarWidget *calendar = Takvim1->MonthCalendar1;
        QCOMPARE(Takvim1->windowTitle(), QStringLiteral("Takvim"));
        QCOMPARE(calendar->firstDayOfWeek(), Qt::Monday);
        QCOMPARE(calendar->verticalHeaderFormat(), QCalendarWidget::ISOWeekNumbers);
        calendar->setSelectedDate(QDate(2001, 1, 1)); // an earlier pick
        UiSeam::ShowModal(Takvim1);                    // closed with its close button
        // Closing without a pick leaves today selected, not the earlier date.
        QCOMPARE(calendar->selectedDate(), QDate::currentDate());

        // A double click on a day closes it with that day selected.
        m_ui->modalActions.append([&](QDialog *) {
            auto *view = calendar->findChild<QTableView *>();
            // The target stays inside the current month: a day after 14 moves back a week (20
            // gives 13), otherwise forward (3 gives 10), so it always falls between 8 and 21.
            const QDate target = QDate::currentDate().addDays(QDate::currentDate().day() > 14 ? -7 : 7);
            QModelIndex cell;
            // Row 0 holds the weekday names and column 0 the week numbers, hence r > 0 and c > 0.
            // Scanning top-down finds the current month's day before any same-numbered day of the
            // next month in the last rows; earlier-month days in the first row are all above 21.
            for (int r = 0; r < view->model()->rowCount() && !cell.isValid(); ++r)
                for (int c = 0; c < view->model()->columnCount(); ++c)
                    if (view->model()->index(r, c).data().toInt() == target.day() && r > 0 && c > 0) {
                        cell = view->model()->index(r, c);
                        break;
                    }
            QVERIFY(cell.isValid());
            const QPoint at = view->visualRect(cell).center();
            // A single click selects the day, then a double click at the same spot closes the
            // window with it.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
            QVERIFY(!Takvim1->isVisible());
            QCOMPARE(calendar->selectedDate(), target);
        });
        UiSeam::ShowModal(Takvim1);
        // Both modal showings are recorded, the one closed untouched and the double-click one.
        QCOMPARE(m_ui->modalShown.size(), 2);
    }

    void calendarOpenFromMenuCannotBeShownModally()
    {
        startUp();
        // From the menu the calendar opens as an ordinary window; asking to show it modally while
        // visible throws.
        trigger("TakvimMenu");
        QVERIFY(Takvim1->isVisible());
        QVERIFY_THROWS_EXCEPTION(EInvalidOperation, UiSeam::ShowModal(Takvim1));
        // Every activation resets the selection to today.
        Takvim1->MonthCalendar1->setSelectedDate(QDate(2001, 1, 1));
        // Activating another window and then the calendar again fires the activation that puts the
        // selection back to today.
        QApplication::setActiveWindow(AnaMenu1);
        QApplication::setActiveWindow(Takvim1);
        QCOMPARE(Takvim1->MonthCalendar1->selectedDate(), QDate::currentDate());
    }

    void viewerShowsThePictureOrNothing()
    {
        startUp();
        QCOMPARE(Resim1->windowTitle(), QStringLiteral("Resim"));
        // An empty byte array means no photo: no pixmap, and the window takes the image's size.
        Resim1->AssignPicture(QByteArray()); // a member without a photo
        UiSeam::ShowModal(Resim1);
        QVERIFY(Resim1->Image1->pixmap().isNull());
        QCOMPARE(Resim1->size(), Resim1->Image1->size());
        QCOMPARE(Resim1->windowTitle(), QStringLiteral("Resim"));

        Resim1->AssignPicture(jpeg(200, 150));
        UiSeam::ShowModal(Resim1);
        // A photo that fits is shown at its own size, and the window matches it.
        QCOMPARE(Resim1->Image1->pixmap().size(), QSize(200, 150));
        QCOMPARE(Resim1->size(), QSize(200, 150));
        QCOMPARE(Resim1->windowTitle(), QStringLiteral("100")); // the last progress report stays
    }

    // A photo larger than the screen opens scaled down to fit the screen's
    // available area, frame included, keeping its aspect.
    void viewerFitsALargePhotoOnTheScreen_data()
    {
        // Photo size as multiples of the screen's available width and height.
        QTest::addColumn<double>("wide");
        QTest::addColumn<double>("high");
        QTest::newRow("wider than the screen") << 3.0 << 0.5;
        QTest::newRow("taller than the screen") << 0.5 << 2.5;
        QTest::newRow("larger both ways") << 4.0 << 4.0;
    }

    void viewerFitsALargePhotoOnTheScreen()
    {
        QFETCH(double, wide);
        QFETCH(double, high);
        startUp();
        const QRect area = Resim1->screen()->availableGeometry();
        // E.g. an available area of 1920 by 1040 with 3.0 and 0.5 gives a 5760 by 520 photo.
        const QSize photo(qRound(area.width() * wide), qRound(area.height() * high));
        Resim1->AssignPicture(jpeg(photo.width(), photo.height()));
        QSize shown, bounds;
        m_ui->modalActions << [&](QDialog *viewer) {
            // The largest client size that fits: the available area less the window frame's width
            // and height.
            bounds = area.size() - (viewer->frameGeometry().size() - viewer->size());
            QVERIFY2(area.contains(viewer->frameGeometry()),
                     qPrintable(QStringLiteral("%1,%2 %3x%4")
                                    .arg(viewer->frameGeometry().x())
                                    .arg(viewer->frameGeometry().y())
                                    .arg(viewer->frameGeometry().width())
                                    .arg(viewer->frameGeometry().height())));
            shown = Resim1->Image1->pixmap().size();
            QCOMPARE(viewer->size(), shown);
        };
        UiSeam::ShowModal(Resim1);
        // Scaled as large as fits, so one side fills its bound.
        QVERIFY(shown.width() == bounds.width() || shown.height() == bounds.height()); // as large as fits
        // The aspect kept to the pixel.
        QVERIFY2(qAbs(shown.width() * photo.height() - shown.height() * photo.width())
                     <= std::max(photo.width(), photo.height()),
                 qPrintable(QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height())));
        QCOMPARE(Resim1->windowTitle(), QStringLiteral("100"));
    }

    void aboutWindow()
    {
        startUp();
        QCOMPARE(Hakkinda->windowTitle(), QStringLiteral("Hakkında"));
        // The about window has a fixed size and shows the product name and "V." plus the version;
        // the name label is bold at 19 pixels.
        QCOMPARE(Hakkinda->size(), QSize(298, 199));
        QStringList texts;
        for (const QLabel *label : Hakkinda->findChildren<QLabel *>())
            if (!label->text().isEmpty())
                texts << label->text();
        QVERIFY(texts.contains(QStringLiteral("Zelvan")));
        QVERIFY(texts.contains(QStringLiteral("V." ZELVAN_VERSION)));
        const auto *name = Hakkinda->findChild<QLabel *>(QStringLiteral("Label1"));
        QVERIFY(name->font().bold());
        QCOMPARE(name->font().pixelSize(), 19);
    }

    void aboutBannerLetsTheNameAndVersionBeRead_data()
    {
        QTest::addColumn<QString>("label");
        QTest::newRow("product name") << "Label1";
        // The product name and the version label, each drawn over the banner.
        QTest::newRow("version") << "Label2";
    }

    void aboutBannerLetsTheNameAndVersionBeRead()
    {
        // The text against the banner pixel under it that is closest in
        // brightness must reach the usual 4.5:1 contrast for small text.
        QFETCH(QString, label);
        startUp();
        Hakkinda->ensurePolished();
        auto *text = Hakkinda->findChild<QLabel *>(label);
        text->ensurePolished();
        const QImage banner = Hakkinda->findChild<QLabel *>(QStringLiteral("Image1"))->pixmap().toImage();
        // Relative luminance: each sRGB channel is linearised, then weighted for green, red and
        // blue.
        const auto luminance = [](QColor c) {
            const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        const double ink = luminance(text->palette().color(QPalette::WindowText));
        // 21 is the largest ratio possible, black on white: (1 + 0.05) / (0 + 0.05).
        double worst = 21;
        // The label's rectangle, in its parent's coordinates, is used directly as pixel
        // coordinates in the banner image, clipped to it.
        const QRect under = text->geometry().intersected(banner.rect());
        QVERIFY(!under.isEmpty());
        for (int y = under.top(); y <= under.bottom(); ++y)
            for (int x = under.left(); x <= under.right(); ++x) {
                const double paper = luminance(banner.pixelColor(x, y));
                // Ratio of the lighter to the darker luminance, each plus 0.05: black ink on a
                // 0.18 pixel gives 0.23 / 0.05 = 4.6.
                worst = std::min(worst, (std::max(ink, paper) + 0.05) / (std::min(ink, paper) + 0.05));
            }
        QVERIFY2(worst >= 4.5, qPrintable(QString::number(worst)));
    }

    // ------------------------------------------------------------ window positions

    void windowsStayWhereTheOperatorMovedThem_data()
    {
        // Every window but the main one and DernekBilgileri1.
        QTest::addColumn<QString>("window");
        for (const char *name : {"UyeKayitForm1", "UyeListForm1", "Hakkinda", "Takvim1", "SehirTanim1", "IlceTanim1",
                                 "MahalleTanim1", "Resim1"})
            QTest::newRow(name) << name;
    }

    void windowsStayWhereTheOperatorMovedThem()
    {
        QFETCH(QString, window);
        startUp();
        QWidget *w = nullptr;
        for (QWidget *form : app()->Forms())
            if (form->objectName() == window)
                w = form;
        QVERIFY(w);
        // The first showing centres it (the viewer has no owner window here).
        w->show();
        const QRect screen = w->screen()->availableGeometry();
        // Centred on the available screen area to within two pixels, counted as the sum of the x
        // and y offsets.
        QVERIFY2((w->frameGeometry().center() - screen.center()).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1,%2").arg(w->x()).arg(w->y())));
        // After a move, hiding and showing again keeps the new position, so centring happens only
        // at the first showing.
        w->move(screen.topLeft() + QPoint(37, 41));
        w->hide();
        w->show();
        QCOMPARE(w->pos(), screen.topLeft() + QPoint(37, 41));
        w->hide();
    }
};

int main(int argc, char **argv)
{
    // The application object must exist before the suite builds any window; RunOnBothKinds returns
    // the failures of the folder run and the server run added together.
    TApplication app(argc, argv);
    TestApp test;
    return RunOnBothKinds(test, argc, argv);
}

#include "test_app.moc"
