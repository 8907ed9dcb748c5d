// The registration window and the member list, created by the real start-up
// in a temporary working folder and driven through their buttons, editors,
// menus, tabs and grid as the operator would; every modal interaction is
// scripted.
#include "anamenu.h"
#include "application.h"
#include "cakisma.h"
#include "data_source.h"
#include "db_combo_box.h"
#include "db_error.h"
#include "db_edit.h"
#include "db_grid.h"
#include "db_image.h"
#include "dues_history.h"
#include "dues_ledger.h"
#include "db_lookup_combo_box.h"
#include "forms.h"
#include "member_store.h"
#include "open_picture_dialog.h"
#include "program_session.h"
#include "preview_form.h"
#include "register_access.h"
#include "register_lock.h"
#include "report/designer/field_chooser.h"
#include "report/designer/ins_fields_form.h"
#include "report/designer/designer_form.h"
#include "report/designer/designer_state.h"
#include "report/engine/prepared_pages.h"
#include "report/model/memo_view.h"
#include "report/model/page.h"
#include "report/model/picture_view.h"
#include "report/model/report.h"
#include "resim.h"
#include "sehirtanim.h"
#include "scripted_ui.h"
#include "../data/stored_totals.h"
#include "table.h"
#include "takvim.h"
#include "uyekayit.h"
#include "uyelik_cikis.h"
#include "uyelist.h"

#include <QBuffer>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSpinBox>
#include <QTableWidget>
#include <QFile>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSysInfo>
#include <QTimer>
#include <QToolTip>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>

#include <csignal>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The exact question that every closing path must show for a changed row.
// closingDropsEveryPendingChange and closingWithUnsavedChangesAsks compare whole texts against it,
// so a change of wording in the program must be made here too.
const QString kSaveChanges = QStringLiteral("Değişiklikler kaydedilsin mi?");

// The registration window's member cursor. The list, the letter tabs, the status choice and the
// search all act on this same cursor, so tests read filters, counts and edit states through it
// rather than through the list window.
TTable *members() { return UyeKayitForm1->Table1; }

// Reads a field of the cursor's current row, including a value typed but not yet posted:
// kalanShowsAsSoonAsTheDuesReachTheirFields reads Kalan as 150 while the row is still in dsEdit.
TField *field(const char *name) { return members()->FieldByName(QLatin1String(name)); }

// Finds a tool button by object name and presses it. The handler runs inside the click, so any
// message box or modal dialog it opens must already have its answer or action queued on m_ui.
void click(QWidget *window, const char *button) { child<QToolButton>(window, button)->click(); }

// Encodes a solid-coloured image as JPEG. Tests compare stored picture bytes against a second call
// with the same colour and size, so they rely on one image encoding to the same bytes each time.
QByteArray pictureBytes(QColor colour, int w = 40, int h = 30)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// Writes into the current folder, which is the session's working folder, and replaces any earlier
// file of that name. An empty array gives an empty file (the "bos.jpg" case). The full path it
// returns is what the scripted file dialog is handed.
QString writeFile(const QString &name, const QByteArray &bytes)
{
    QFile f(QDir::current().filePath(name));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return f.fileName();
}

// The stored member rows, read through a cursor of their own.
QStringList storedNames()
{
    // Opens a fresh cursor on each call, with no DatabaseName set. It sees only what was posted to
    // Uye.db and never the window's pending edit, which is how tests tell typed values from stored
    // ones.
    TTable t;
    t.TableName = QStringLiteral("Uye.db");
    t.Open();
    QStringList names;
    for (t.First(); !t.Eof(); t.Next())
        names << t.FieldByName(QStringLiteral("AdiSoyadi"))->AsString();
    return names;
}

// The names the cursor shows, in order.
QStringList visibleNames()
{
    // Reads the list grid's model, not the dataset, so the result is what the operator sees after
    // the tabs, the status choice and the search have narrowed the rows.
    QStringList names;
    TDBGrid *grid = UyeListForm1->DBGrid1;
    // Column 2 is "Adı Soyadı" in the list's column order (Kayıt No, Tarih, Adı Soyadı, ...), as
    // listLayout checks.
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        names << grid->model()->index(row, 2).data().toString();
    return names;
}

void seedMembers(TTable &t, const QStringList &names)
{
    // Numbers rows 1, 2, 3 in the order given, so KayitNo equals the position in the list.
    // seedDues and setRecNo calls rely on this: Veli, seeded second, is KayitNo 2. Empty names are
    // stored as given.
    double no = 0;
    for (const QString &name : names) {
        t.Append();
        t.FieldByName(QStringLiteral("KayitNo"))->setAsFloat(++no);
        t.FieldByName(QStringLiteral("AdiSoyadi"))->setAsString(name);
        t.Post();
    }
}

// Moves the member cursor to the row with `name`, as a click in the list does.
void goTo(const QString &name)
{
    // Walks from the first row and stops on the first exact match, so with duplicate names it
    // lands on the earliest. Each step moves the shared cursor, and the windows follow it. When no
    // row matches, the failure message names the member.
    for (members()->First(); !members()->Eof(); members()->Next())
        if (field("AdiSoyadi")->AsString() == name)
            return;
    QFAIL(qPrintable(name));
}

void openRegistration()
{
    // Showing the window does not make it active. Making it active lets retype's setFocus take
    // effect and lets window-level keys such as F2, F3 and Esc reach the form.
    UyeKayitForm1->show();
    QApplication::setActiveWindow(UyeKayitForm1);
}

// ------------------------------------------------------------ the dues page

// Dues rows of a member, booked as the registration window books them.
void seedDues(const QString &where, double kayitNo, std::initializer_list<std::tuple<const char *, double, double>> rows)
{
    // Each tuple is (year, owed, received). The year is text because a carried-over row is called
    // "Devir". Rows go through DuesLedger::AddHistoryRow one at a time, so the member's stored
    // totals are updated by the ledger itself and are never set by the test.
    for (const auto &[year, owed, paid] : rows) {
        DuesLedger::HistoryRow row;
        row.kayitNo = kayitNo;
        row.year = QLatin1String(year);
        row.aidat = owed;
        row.alinan = paid;
        DuesLedger::AddHistoryRow(where, row);
    }
}

// Returns (owed, received) as stored on the member row. After Veli is seeded with 100/100, 120/50
// and 150/0, it returns (370, 150).
std::pair<double, double> storedTotals(const QString &where, double kayitNo) { return StoredTotals(where, kayitNo); }

// The list window has a grid with the same object name; looked up under the registration window,
// this one is the dues grid.
TDBGrid *duesGrid() { return child<TDBGrid>(UyeKayitForm1, "DBGrid1"); }

// Index 2 is the "Aidat Bilgileri" page, the third in the page order registrationLayoutAndTabOrder
// checks.
void showDuesPage()
{
    openRegistration();
    child<QTabWidget>(UyeKayitForm1, "PageControl1")->setCurrentIndex(2);
}

// A dues row as the grid shows it: year, owed, received, remainder.
QString duesRow(const char *year, double owed, double paid)
{
    // The remainder is computed here, not read from the grid. For example, duesRow("2023", 120,
    // 50) joins "2023" with formatCurrency of 120, 50 and 70, separated by '|', the same shape
    // duesRows builds from the grid.
    return QStringList{QLatin1String(year), formatCurrency(owed), formatCurrency(paid), formatCurrency(owed - paid)}
        .join(QLatin1Char('|'));
}

QStringList duesRows()
{
    // Builds one '|'-joined string per grid row so whole rows can be compared with duesRow
    // results.
    QStringList rows;
    const QAbstractItemModel *model = duesGrid()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        // Columns 0, 2, 3 and 4 are Yıl, Aidat, Alınan and Kalan. The payment date, payer and rate
        // columns are left out, so the comparison does not depend on them.
        for (int column : {0, 2, 3, 4})
            cells << model->index(row, column).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Setting the grid's current index moves the dues cursor. Leaving a changed row this way is what
// posts it, as duesRowsAreTheMembersTotals shows.
void chooseDuesRow(int row) { duesGrid()->setCurrentIndex(duesGrid()->model()->index(row, 0)); }

// The member's totals as the form shows them, and whether the form lets
// them be typed, with the note saying why not.
void expectMemberTotals(double owed, double paid, bool sums)
{
    // DBEdit20, DBEdit21 and DBEdit22 are the owed, received and remaining editors. When sums is
    // true the member has dues rows: the first two must be read-only and Label40 must say why.
    // Label39's total line is checked only in that case.
    QCOMPARE(child<TDBEdit>(UyeKayitForm1, "DBEdit20")->text(), formatCurrency(owed));
    QCOMPARE(child<TDBEdit>(UyeKayitForm1, "DBEdit21")->text(), formatCurrency(paid));
    QCOMPARE(child<TDBEdit>(UyeKayitForm1, "DBEdit22")->text(), formatCurrency(owed - paid));
    QCOMPARE(child<TDBEdit>(UyeKayitForm1, "DBEdit20")->isReadOnly(), sums);
    QCOMPARE(child<TDBEdit>(UyeKayitForm1, "DBEdit21")->isReadOnly(), sums);
    QCOMPARE(child<QLabel>(UyeKayitForm1, "Label40")->isVisible(), sums);
    if (sums)
        QVERIFY(child<QLabel>(UyeKayitForm1, "Label40")->text().contains(QStringLiteral("aidat listesinin toplamı")));
    const QString totals = child<QLabel>(UyeKayitForm1, "Label39")->text();
    if (sums)
        for (double figure : {owed, paid, owed - paid})
            QVERIFY2(totals.contains(formatCurrency(figure)), qPrintable(totals));
}

// DuesLedger::Check lists every disagreement between the dues rows and the stored member totals;
// an empty list means the books agree.
void expectBooksAgree(const QString &where) { QCOMPARE(DuesLedger::Check(where), QStringList()); }

// Replaces an editor's text as the operator does: select all, type.
void retype(TDBEdit *edit, const QString &text)
{
    // Uses focus and real key events instead of setText, so the editor's own key handling runs.
    // The dataset enters dsEdit and the caption follows each key, as
    // captionFollowsEveryKeyAndEveryRow checks.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

int tabIndex(const QString &caption)
{
    // Matches the caption exactly, padding spaces included ("  a  ", "  ı  "). Returns -1 when no
    // tab has that caption.
    QTabBar *tabs = child<QTabBar>(UyeListForm1, "TabSet1");
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == caption)
            return i;
    return -1;
}

// Sets the index directly. A Qt tab bar does not signal when the index is already current, so
// choosing the shown tab a second time needs clickTab instead.
void chooseTab(const QString &caption) { child<QTabBar>(UyeListForm1, "TabSet1")->setCurrentIndex(tabIndex(caption)); }

// Clicks a tab of the strip as the operator does, with the mouse.
void clickTab(const QString &caption)
{
    QTabBar *tabs = child<QTabBar>(UyeListForm1, "TabSet1");
    // A mouse click at the tab's centre reaches the bar even when that tab is already current.
    // chosenTabClickedAfterASearch depends on this.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tabIndex(caption)).center());
}

// "Üye 01", "Üye 02", ...: members enough for several pages of the list.
QStringList numberedNames(int count)
{
    // Pads to two digits: 5 gives "Üye 05". Up to 99, the names therefore sort in the same order
    // as their numbers, and record 5 of a walk reads "Üye 05".
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << QStringLiteral("Üye %1").arg(i, 2, 10, QLatin1Char('0'));
    return names;
}

// A shipped template put into the register: a file in the folder, a row of
// the database on a server.
void copyTemplate(const char *name)
{
    // On a server a template is a row in the database, stored from the resource's bytes. On a
    // folder it is a file in the current folder beside the register.
    if (sessionKind() == RegisterKind::Server) {
        QFile shipped(QStringLiteral(":/templates/") + QLatin1String(name));
        QVERIFY(shipped.open(QIODevice::ReadOnly));
        QSqlDatabase db = RegisterAccess::ServerDatabase();
        ServerSchema::StoreTemplate(db, QLatin1String(name), shipped.readAll());
        return;
    }
    // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
    QFile::remove(QLatin1String(name));
    QVERIFY(QFile::copy(QStringLiteral(":/templates/") + QLatin1String(name), QLatin1String(name)));
    // A copy taken from Qt resources keeps the resource's read-only permissions. Giving the owner
    // read and write lets the designer save over the file later, as editedTemplateIsWhatPrintsNext
    // does.
    QFile(QLatin1String(name)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

// A small disk of its own mounted over the session's folder, where the
// system allows it (as root): the real "no space left" of a full disk.
struct SmallDisk {
    // Mounting needs privileges. Without them, mounted stays false and the test skips. The
    // process's current folder stays on the covered directory until it is entered again, hence the
    // setCurrent right after the mount.
    explicit SmallDisk(const QString &path) : folder(path)
    {
        mounted = ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, "size=2m") == 0;
        // The folder's name now leads to the new disk.
        QDir::setCurrent(path);
    }
    // Undoes only what the constructor did: if the mount failed, there is nothing to unmount.
    ~SmallDisk()
    {
        if (!mounted)
            return;
        // Steps out to the temp folder, detaches the small disk lazily, then enters the folder
        // again. The current folder is then the directory that was underneath, not the detached
        // disk.
        QDir::setCurrent(QDir::tempPath());
        ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
        QDir::setCurrent(folder);
    }
    // Takes every free byte.
    void fill()
    {
        // Takes every free byte by writing 4 KB blocks until a write or a flush falls short. On
        // the 2 MB disk that is at most about 512 blocks. The file keeps the space until empty()
        // removes it.
        QFile filler(QDir(folder).filePath(QStringLiteral("dolgu")));
        filler.open(QIODevice::WriteOnly);
        const QByteArray block(4096, 'x');
        // QFile buffers its writes, so a write can succeed even when the disk is already full.
        // Flushing after each block makes the disk itself accept or refuse it.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    // Removing the filler gives the space back, so a second "Kaydet" can succeed.
    void empty() { QFile::remove(QDir(folder).filePath(QStringLiteral("dolgu"))); }

    QString folder;
    // False when the mount was refused; refusedWritesKeepTheTyping then skips its full-disk row.
    bool mounted = false;
};

// A file size limit of one byte on this process: every write that would
// grow a file is refused.
struct SizeLimit {
    // Going over RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process; with the
    // signal ignored, the write that would grow a file fails instead. Only the soft limit is
    // lowered and the old limits are kept in saved, so the destructor can set them back.
    SizeLimit()
    {
        std::signal(SIGXFSZ, SIG_IGN); // refused, not killed
        ::getrlimit(RLIMIT_FSIZE, &saved);
        // Copying saved keeps rlim_max; only rlim_cur drops to one byte.
        rlimit tiny = saved;
        tiny.rlim_cur = 1;
        ::setrlimit(RLIMIT_FSIZE, &tiny);
    }
    // Restores the saved limits. refusedWritesKeepTheTyping resets the object before pressing
    // "Kaydet" again, so that second write can grow the file.
    ~SizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved); }
    // Value-initialised; the constructor fills it from getrlimit before anything changes.
    rlimit saved{};
};

// The operator in the conflict window of a server register: what it says
// into `message`, then `button` pressed.
std::function<void(QDialog *)> answerConflict(QString &message, QPushButton *TCakismaForm1::*button)
{
    // Captures message by reference and the button as a pointer to a member of the conflict
    // window, for example &TCakismaForm1::Kapat or &TCakismaForm1::Sunucudaki. The caller's string
    // must outlive the click that opens the window; this holds because both live in the same test
    // function.
    return [&message, button](QDialog *d) {
        // If the modal is not the conflict window, QVERIFY fails and leaves the lambda without
        // pressing anything.
        auto *form = qobject_cast<TCakismaForm1 *>(d);
        QVERIFY(form);
        message = form->Mesaj->text();
        (form->*button)->click();
    };
}

} // namespace

// The slots drive the program's real windows through global form pointers such as UyeKayitForm1
// and UyeListForm1. ProgramSession supplies the session helpers (startUp, where, onServer, m_ui),
// and the slots branch on onServer() wherever a folder register and a server register differ.
class TestMemberWindows : public QObject, public ProgramSession {
    Q_OBJECT

private slots:
    // Starts a fresh session before each slot and each data row, so no case sees another's
    // register, queued answers or recorded boxes.
    void init() { QVERIFY(beginSession()); }
    void cleanup() { endSession(); }

    // ------------------------------------------------------------ registration window

    void registrationLayoutAndTabOrder()
    {
        // Calls startUp without a seeding function, because the layout checks need no members.
        startUp();
        QWidget *w = UyeKayitForm1;
        QCOMPARE(w->windowTitle(), QStringLiteral("Üye Kayıt Formu"));
        QCOMPARE(w->size(), QSize(483, 412));
        // Equal minimum and maximum sizes mean the window cannot be resized.
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QStringList buttons;
        // The "[F2]" and "[F3]" in the captions are only text: no button carries a shortcut, so
        // the keys are handled by the window itself (see f2SavesAndF3Cancels).
        for (const char *name : {"ToolButton1", "ToolButton2", "ToolButton3", "ToolButton7", "ToolButton9"}) {
            const auto *b = child<QToolButton>(w, name);
            buttons << b->text();
            QVERIFY(b->shortcut().isEmpty());
        }
        QCOMPARE(buttons, QStringList({" [F2] Kaydet ", "[F3] Vazgeç", "Sil", "Yazdır", "Kapat"}));
        QCOMPARE(child<QToolButton>(w, "ToolButton7")->menu()->actions().first()->text(), QStringLiteral("Düzenle"));
        QStringList photoMenu;
        // Separators are recorded as "-" so that their place among the actions is checked too.
        for (const QAction *a : child<QMenu>(w, "PopupMenu2")->actions())
            photoMenu << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(photoMenu, QStringList({"Resim Ekle", "Resim Sil", "-", "Göster"}));
        QCOMPARE(child<TDBImage>(w, "DBImage1")->size(), QSize(105, 113));

        // Each page: its title, its labels in reading order, and the fields its
        // controls visit as Tab moves through them.
        auto *pages = child<QTabWidget>(w, "PageControl1");
        QCOMPARE(pages->tabPosition(), QTabWidget::South);
        // The first string of each list is the page's tab text, followed by the page's visible
        // labels in reading order.
        const QList<QStringList> titles{
            {"Üye Bilgileri", "Kayit No:", "Mür. Tarihi:", "Resim", "Kimlik No:", "Adı Soyadı:", "Baba Adı:",
             "Ana Adı:", "Uyruğu:", "Kan Grubu:", "Doğ. Yeri:", "Doğ. Yılı:", "Ev", "İş", "Adres:", "Telefon:", "Gsm:"},
            {"Nüfus Hüviyet Bilgileri", "Vilayeti/İli:", "Kazası/İlçesi:", "Nahiyesi:", "Mahalle:", "Sokak:", "Ev No:",
             "Sayfa No:", "Cilt No:", "Medeni Hali:", "Referans:"},
            {"Aidat Bilgileri", "Aidat Tarihi:", "Aidat:", "Alınan:", "Kalan:", "Not", "Aidat Listesi", "Toplam"},
            {"Üyelik Bilgileri", "Cinsiyeti:", "Giriş Tarihi:", "Çıkış Tarihi:", "Çıkış Nedeni:", "Mesleği:", "E-posta:"}};
        // For each page, the DataField of every control that Tab reaches, in Tab order.
        const QList<QStringList> tabOrder{
            {"KayitNo", "Tarih", "KimlikNo", "AdiSoyadi", "BabaAdi", "AnaAdi", "Uyrugu", "Dyeri", "Dyili",
             "EvAdresi", "IsAdresi", "EvTel", "IsTel", "Gsm", "Resim", "KanGrubu"},
            {"Vilayet", "Kazasi", "Nahiyesi", "Mahalle", "Sokak", "EvNo", "SayfaNo", "CiltNo", "MedeniHali",
             "Referans"},
            {"AidatTar", "Aidat", "Alinan", "Kalan", "Not"},
            {"Cinsiyeti", "GirisTarihi", "CikisTarihi", "CikisNedeni", "Meslegi", "Eposta"}};
        QCOMPARE(pages->count(), titles.size());
        QCOMPARE(child<QToolButton>(w, "ToolButton11")->text(), QStringLiteral("Üyelikten Çıkar"));
        QStringList sexes, reasons;
        for (int i = 0; i < child<TDBComboBox>(w, "DBComboBox3")->count(); ++i)
            sexes << child<TDBComboBox>(w, "DBComboBox3")->itemText(i);
        for (int i = 0; i < child<TDBComboBox>(w, "DBComboBox4")->count(); ++i)
            reasons << child<TDBComboBox>(w, "DBComboBox4")->itemText(i);
        QCOMPARE(sexes, QStringList({"Kadın", "Erkek"}));
        QCOMPARE(reasons, QStringList({"İstifa", "İhraç", "Vefat", "Diğer"}));
        // For each page: its visible labels, sorted top to bottom and then left to right, must all
        // be bold and must match titles. Then the focus chain is walked once round the page.
        for (int p = 0; p < pages->count(); ++p) {
            QWidget *page = pages->widget(p);
            // Uses isHidden rather than isVisible: the window has not been shown yet, so isVisible
            // would be false for every label.
            QList<QLabel *> labels;
            for (QLabel *l : page->findChildren<QLabel *>())
                if (!l->isHidden())
                    labels << l;
            std::sort(labels.begin(), labels.end(), [](QLabel *a, QLabel *b) {
                // Comparing (y, x) pairs sorts by row first and breaks ties within a row by x.
                return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
            });
            QStringList texts{pages->tabText(p)};
            for (QLabel *l : labels) {
                texts << l->text();
                QVERIFY(l->font().bold());
            }
            QCOMPARE(texts, titles[p]);

            QStringList order;
            // Walks the focus chain from the page's first child until it comes back to it. Only
            // direct children of the page that take Tab focus and carry a DataField property are
            // kept, so labels and the inner widgets of composite controls are left out.
            QWidget *first = page->findChildren<QWidget *>().first();
            for (QWidget *x = first->nextInFocusChain(); x != first; x = x->nextInFocusChain())
                if (x->parentWidget() == page && (x->focusPolicy() & Qt::TabFocus)
                    && x->property("DataField").isValid())
                    order << x->property("DataField").toString();
            // A field reached by more than one control counts once, at its first place.
            order.removeDuplicates();
            QCOMPARE(order, tabOrder[p]);
        }
        QStringList blood;
        for (int i = 0; i < child<TDBComboBox>(w, "DBComboBox1")->count(); ++i)
            blood << child<TDBComboBox>(w, "DBComboBox1")->itemText(i);
        QCOMPARE(blood, QStringList({"A rh (+)", "A rh (-)", "B rh (+)", "B rh (-)", "0 rh (+)", "0 rh (-)",
                                     "AB rh (+)", "AB rh (-)"}));
        QCOMPARE(child<TDBComboBox>(w, "DBComboBox2")->itemText(1), QStringLiteral("Evli"));
        QVERIFY(child<TDBEdit>(w, "DBEdit22")->isReadOnly()); // Kalan
        // The dues history, read when the window shows.
        auto *dues = child<TDBGrid>(w, "DBGrid1");
        // Uses isHidden because the window itself is not shown at this point.
        QVERIFY(!dues->isHidden());
        QStringList captions;
        for (int c = 0; c < dues->model()->columnCount(); ++c)
            captions << dues->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(captions, QStringList({"Yıl", "Ödeme Tarihi", "Aidat", "Alınan", "Kalan", "Ödeyen", "Oran"}));
        QCOMPARE(child<QToolButton>(w, "SpeedButton5")->text(), QStringLiteral("Satır Ekle"));
        QCOMPARE(child<QToolButton>(w, "SpeedButton6")->text(), QStringLiteral("Satır Sil"));
        // Start-up leaves the dues table closed; it is opened when the window shows it or a print
        // needs it.
        QVERIFY(!UyeKayitForm1->Table2->Active());
    }

    void lookupListsOfferThePlaceTables()
    {
        startUp([](TTable &t) { seedMembers(t, {"Ali"}); });
        auto *provinces = child<TDBLookupComboBox>(UyeKayitForm1, "DBLookupComboBox1");
        // The province list is filled from the place table at start-up, so its 81 entries are
        // there before any window shows.
        QCOMPARE(provinces->count(), 81);
        goTo("Ali");
        openRegistration();
        provinces->setCurrentIndex(provinces->findText(QStringLiteral("İzmir")));
        // setCurrentIndex alone emits only currentIndexChanged. activated is what an operator's
        // choice emits, and here it is what writes Vilayet and puts the row into dsEdit.
        emit provinces->activated(provinces->currentIndex());
        QCOMPARE(members()->State(), dsEdit);
        QCOMPARE(field("Vilayet")->AsString(), QStringLiteral("İzmir"));
    }

    void captionFollowsEveryKeyAndEveryRow()
    {
        // The second member has an empty name, so moving to the last row must show empty brackets
        // in the caption.
        startUp([](TTable &t) { seedMembers(t, {"Veli", ""}); });
        goTo("Veli");
        openRegistration();
        QCOMPARE(UyeKayitForm1->windowTitle(), QStringLiteral("Üye Adı Soyadı : [Veli]"));
        auto *name = child<TDBEdit>(UyeKayitForm1, "DBEdit3");
        name->setFocus();
        // Moves the cursor to the end so each key appends. After every key the caption must
        // already show the text so far: "Veli C" after the second key.
        name->end(false);
        QString expected = QStringLiteral("Veli");
        for (const QChar c : QStringLiteral(" Can")) {
            // toLatin1 is enough because " Can" is plain ASCII.
            QTest::keyClick(name, c.toLatin1());
            expected += c;
            QCOMPARE(UyeKayitForm1->windowTitle(), QStringLiteral("Üye Adı Soyadı : [%1]").arg(expected));
        }
        QTest::keyClick(name, Qt::Key_Backspace);
        QCOMPARE(UyeKayitForm1->windowTitle(), QStringLiteral("Üye Adı Soyadı : [Veli Ca]"));
        // The cursor moved by someone else (the list): the caption follows.
        UyeKayitForm1->Table1->Cancel();
        members()->Last();
        QCOMPARE(UyeKayitForm1->windowTitle(), QStringLiteral("Üye Adı Soyadı : []"));
    }

    void kalanShowsAsSoonAsTheDuesReachTheirFields()
    {
        startUp([](TTable &t) { seedMembers(t, {"Ali"}); });
        goTo("Ali");
        openRegistration();
        child<QTabWidget>(UyeKayitForm1, "PageControl1")->setCurrentIndex(2);
        auto *aidat = child<TDBEdit>(UyeKayitForm1, "DBEdit20");
        auto *kalan = child<TDBEdit>(UyeKayitForm1, "DBEdit22");
        // Tabbing out of Aidat with 250 already gives Kalan 250, since nothing has been received.
        // Typing 100 into Alınan and tabbing out then gives 250 − 100 = 150.
        retype(aidat, QStringLiteral("250"));
        QTest::keyClick(aidat, Qt::Key_Tab); // on to "Alınan"
        QCOMPARE(kalan->text(), formatCurrency(250));
        // After the Tab, the focus widget is the Alınan editor.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("100"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(kalan->text(), formatCurrency(150));
        QCOMPARE(field("Kalan")->AsFloat(), 150.0);
        QCOMPARE(members()->State(), dsEdit); // nothing saved yet
        // Kaydet posts the row and closes the window; the values read afterwards are the posted
        // ones.
        click(UyeKayitForm1, "ToolButton1");
        QVERIFY(!UyeKayitForm1->isVisible());
        QCOMPARE(field("Alinan")->AsFloat(), 100.0);
        QCOMPARE(field("Kalan")->AsFloat(), 150.0);
    }

    // A member with dues rows: the grid follows the member, each change of a
    // row is the member's totals at once, stored together; the form shows
    // the totals read-only with the note.
    void duesRowsAreTheMembersTotals()
    {
        // Veli (KayitNo 2) owes 100 + 120 + 150 = 370 and has received 100 + 50 + 0 = 150. Ali
        // (KayitNo 1) owes 80 and has received nothing.
        startUp([this](TTable &t) {
            seedMembers(t, {"Ali", "Veli"});
            seedDues(where(), 2, {{"2022", 100, 100}, {"2023", 120, 50}, {"2024", 150, 0}});
            seedDues(where(), 1, {{"2024", 80, 0}});
        });
        goTo("Veli");
        showDuesPage();
        QCOMPARE(duesRows(), QStringList({duesRow("2022", 100, 100), duesRow("2023", 120, 50), duesRow("2024", 150, 0)}));
        expectMemberTotals(370, 150, true);
        // Another member in the list: the grid follows.
        goTo("Ali");
        QCOMPARE(duesRows(), QStringList({duesRow("2024", 80, 0)}));
        expectMemberTotals(80, 0, true);
        goTo("Veli");

        // Changed: 2023 paid in full. Moving to another row stores it.
        chooseDuesRow(1);
        // Column 3 is Alınan. 2023 goes from 50 to 120, so Veli's received total becomes 100 + 120
        // + 0 = 220.
        typeIntoCell(duesGrid(), 3, QStringLiteral("120"));
        chooseDuesRow(0);
        QVERIFY(m_ui->errors().isEmpty());
        // The dues cursor back in dsBrowse shows the row was posted, not merely left.
        QCOMPARE(UyeKayitForm1->Table2->State(), dsBrowse);
        QCOMPARE(storedTotals(where(), 2), std::pair(370.0, 220.0));
        expectMemberTotals(370, 220, true);
        expectBooksAgree(where());

        // Added with "Satır Ekle", saved with the window's "Kaydet".
        click(UyeKayitForm1, "SpeedButton5");
        // Column 0 is the year and column 2 the amount owed. The owed total becomes 370 + 200 =
        // 570; received stays at 220.
        typeIntoCell(duesGrid(), 0, QStringLiteral("2025"));
        typeIntoCell(duesGrid(), 2, QStringLiteral("200"));
        click(UyeKayitForm1, "ToolButton1");
        QVERIFY(!UyeKayitForm1->isVisible());
        // Saving a member with dues rows asks nothing.
        QVERIFY(m_ui->boxes.isEmpty());
        QCOMPARE(storedTotals(where(), 2), std::pair(570.0, 220.0));
        expectBooksAgree(where());

        // Deleted after the question; "Hayır" keeps the row.
        showDuesPage();
        QCOMPARE(duesRows().size(), 4);
        chooseDuesRow(0);
        // Answers are used in order: No for the first press of "Satır Sil", Yes for the second.
        m_ui->answers << QMessageBox::No << QMessageBox::Yes;
        click(UyeKayitForm1, "SpeedButton6");
        QCOMPARE(duesRows().size(), 4);
        click(UyeKayitForm1, "SpeedButton6");
        QCOMPARE(m_ui->boxes.size(), 2);
        QCOMPARE(m_ui->boxes[0].title, QStringLiteral("Aidat Satırı Silinecek?"));
        QVERIFY2(m_ui->boxes[0].text.startsWith(QStringLiteral("2022 aidat satırı silinsin mi?")), qPrintable(m_ui->boxes[0].text));
        QCOMPARE(m_ui->boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
        // Deleting 2022 (100 owed, 100 received) leaves 570 − 100 = 470 owed and 220 − 100 = 120
        // received.
        QCOMPARE(duesRows(), QStringList({duesRow("2023", 120, 120), duesRow("2024", 150, 0), duesRow("2025", 200, 0)}));
        QCOMPARE(storedTotals(where(), 2), std::pair(470.0, 120.0));
        expectMemberTotals(470, 120, true);
        expectBooksAgree(where());
        QCOMPARE(storedTotals(where(), 1), std::pair(80.0, 0.0)); // the other member untouched
    }

    // A member without dues rows keeps the totals typed into the form; the
    // first row carries them over as "Devir", and with the last row gone
    // the totals are the form's again.
    void memberWithoutDuesRowsTypesTheTotals()
    {
        startUp([](TTable &t) { seedMembers(t, {"Ali"}); });
        goTo("Ali");
        showDuesPage();
        // With no dues rows, the totals editors are writable and the explanatory label stays
        // hidden.
        QVERIFY(duesRows().isEmpty());
        QVERIFY(!child<TDBEdit>(UyeKayitForm1, "DBEdit20")->isReadOnly());
        QVERIFY(!child<QLabel>(UyeKayitForm1, "Label40")->isVisible());
        // Types 300 owed, Tab, 100 received, Tab. The member row is then in dsEdit, but nothing is
        // stored yet.
        retype(child<TDBEdit>(UyeKayitForm1, "DBEdit20"), QStringLiteral("300"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("100"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(members()->State(), dsEdit);

        // "Satır Ekle" saves the member first; the second "Satır Ekle"
        // stores the first row, and the carried-over row shows with it.
        click(UyeKayitForm1, "SpeedButton5");
        QCOMPARE(members()->State(), dsBrowse);
        QCOMPARE(storedTotals(where(), 1), std::pair(300.0, 100.0));
        typeIntoCell(duesGrid(), 0, QStringLiteral("2025"));
        typeIntoCell(duesGrid(), 2, QStringLiteral("50"));
        click(UyeKayitForm1, "SpeedButton5");
        QVERIFY2(m_ui->errors().isEmpty(), qPrintable(m_ui->errors().join(QLatin1Char('\n'))));
        // The typed totals now stand as a "Devir" row of 300/100 ahead of the 2025 row; the third
        // row is the empty one just added. Totals: 300 + 50 = 350 owed, 100 received.
        QCOMPARE(duesRows().mid(0, 2), QStringList({duesRow("Devir", 300, 100), duesRow("2025", 50, 0)}));
        QCOMPARE(duesRows().size(), 3);
        expectMemberTotals(350, 100, true);
        typeIntoCell(duesGrid(), 0, QStringLiteral("2026"));
        typeIntoCell(duesGrid(), 2, QStringLiteral("60"));
        click(UyeKayitForm1, "ToolButton1");
        // The 2026 row adds 60 owed: 350 + 60 = 410.
        QCOMPARE(storedTotals(where(), 1), std::pair(410.0, 100.0));
        expectBooksAgree(where());

        // Every row deleted: the member owes nothing and types the totals again.
        showDuesPage();
        // Three rows are left (Devir, 2025, 2026). Each pass deletes the first row with its own
        // Yes queued, and the books must agree after every single deletion.
        for (int left = 3; left > 0; --left) {
            chooseDuesRow(0);
            m_ui->answers << QMessageBox::Yes;
            click(UyeKayitForm1, "SpeedButton6");
            QCOMPARE(duesRows().size(), left - 1);
            expectBooksAgree(where());
        }
        QVERIFY(m_ui->errors().isEmpty());
        // With no rows left, the totals are zero and editable again, so a typed 75 is stored as
        // the member's own figure.
        expectMemberTotals(0, 0, false);
        QCOMPARE(storedTotals(where(), 1), std::pair(0.0, 0.0));
        retype(child<TDBEdit>(UyeKayitForm1, "DBEdit20"), QStringLiteral("75"));
        click(UyeKayitForm1, "ToolButton1");
        QCOMPARE(storedTotals(where(), 1), std::pair(75.0, 0.0));
    }

    // What receipts paid stays paid: such a row is not deleted, nor shows
    // less received than they paid; the refusal names the receipt and the
    // typing stays to be corrected.
    void rowsPaidByReceiptsStayPaid()
    {
        // One receipt of 150 against two years of 100 each. The grid then shows it spread as 100
        // on 2024 and 50 on 2025, and the receipt is number 1.
        startUp([this](TTable &t) {
            seedMembers(t, {"Ali"});
            seedDues(where(), 1, {{"2024", 100, 0}, {"2025", 100, 0}});
            DuesLedger::Payment payment;
            payment.kayitNo = 1;
            payment.amount = 150;
            QCOMPARE(DuesLedger::Pay(where(), payment).number, 1);
        });
        goTo("Ali");
        showDuesPage();
        QCOMPARE(duesRows(), QStringList({duesRow("2024", 100, 100), duesRow("2025", 100, 50)}));
        chooseDuesRow(0);
        m_ui->answers << QMessageBox::Yes;
        // The refusal names the receipt and the part of it that paid this row.
        click(UyeKayitForm1, "SpeedButton6");
        QCOMPARE(m_ui->errors().size(), 1);
        // The refusal comes as an error and the row stays in the grid.
        QVERIFY2(m_ui->errors()[0].contains(QStringLiteral("A-1 (100,00) numaralı makbuz")), qPrintable(m_ui->errors()[0]));
        QCOMPARE(duesRows().size(), 2);

        // Lowers 2025's received amount to 20, below the 50 the receipt paid. It is refused on
        // leaving the row: the row stays in dsEdit and the stored totals stay 200/150.
        chooseDuesRow(1);
        typeIntoCell(duesGrid(), 3, QStringLiteral("20"));
        chooseDuesRow(0);
        QCOMPARE(m_ui->errors().size(), 2);
        QVERIFY2(m_ui->errors()[1].contains(QStringLiteral("A-1 (50,00)")), qPrintable(m_ui->errors()[1]));
        QCOMPARE(UyeKayitForm1->Table2->State(), dsEdit);
        QCOMPARE(storedTotals(where(), 1), std::pair(200.0, 150.0));
        expectBooksAgree(where());
        // More received than the receipt paid (paid in cash before receipts) is fine.
        typeIntoCell(duesGrid(), 3, QStringLiteral("80"));
        // 80 is above the receipt's 50, so Kaydet stores it: 100 + 80 = 180 received.
        click(UyeKayitForm1, "ToolButton1");
        QCOMPARE(m_ui->errors().size(), 2);
        QCOMPARE(storedTotals(where(), 1), std::pair(200.0, 180.0));
        expectBooksAgree(where());
    }

    // Four ways of leaving the window; "close" is the window's own close and "Esc" the key.
    void closingDropsEveryPendingChange_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("[F3] Vazgeç") << "ToolButton2";
        QTest::newRow("Kapat") << "ToolButton9";
        QTest::newRow("Esc") << "Esc";
        QTest::newRow("window's close button") << "close";
    }

    void closingDropsEveryPendingChange()
    {
        QFETCH(QString, how);
        // The stored row carries a date and a photo, so pending changes of all three kinds (text,
        // date, picture) can be checked as dropped.
        const QByteArray photo = pictureBytes(Qt::red);
        startUp([&](TTable &t) {
            seedMembers(t, {"Ayşe"});
            t.Edit();
            t.FieldByName(QStringLiteral("Tarih"))->setValue(QDate(2020, 5, 6));
            static_cast<TBlobField *>(t.FieldByName(QStringLiteral("Resim")))->setAsBytes(photo);
            t.Post();
        });
        goTo("Ayşe");
        openRegistration();
        retype(child<TDBEdit>(UyeKayitForm1, "DBEdit3"), QStringLiteral("Fatma"));
        // The scripted file dialog hands back this path when ResimEkle1 opens it.
        m_ui->fileNames << writeFile(QStringLiteral("yeni.jpg"), pictureBytes(Qt::blue));
        child<QAction>(UyeKayitForm1, "ResimEkle1")->trigger();
        // Each calendar button opens the calendar modally, and the queued action picks 29 February
        // 2024 before it closes. SpeedButton1 writes Tarih and SpeedButton2 writes AidatTar, as
        // the two checks below show.
        for (const char *button : {"SpeedButton1", "SpeedButton2"}) {
            m_ui->modalActions << [](QDialog *) {
                Takvim1->MonthCalendar1->setSelectedDate(QDate(2024, 2, 29));
            };
            click(UyeKayitForm1, button);
        }
        QCOMPARE(field("Tarih")->Value().toDate(), QDate(2024, 2, 29));
        QCOMPARE(field("AidatTar")->Value().toDate(), QDate(2024, 2, 29));
        // The new picture is already on the form before the operator decides.
        QVERIFY(child<TDBImage>(UyeKayitForm1, "DBImage1")->PictureData() != photo);
        QVERIFY(m_ui->errors().isEmpty());

        // "Vazgeç" is itself the answer; every other way asks, answered "Hayır".
        const bool asks = how != QLatin1String("ToolButton2");
        if (asks)
            m_ui->answers << QMessageBox::No;
        if (how == QLatin1String("Esc"))
            QTest::keyClick(UyeKayitForm1, Qt::Key_Escape);
        else if (how == QLatin1String("close"))
            UyeKayitForm1->close();
        else
            click(UyeKayitForm1, qPrintable(how));
        // Exactly one question for the ways that ask; none for Vazgeç.
        QCOMPARE(boxTexts(), asks ? QStringList({kSaveChanges}) : QStringList());
        QVERIFY(!UyeKayitForm1->isVisible());
        // After closing, the cursor is back in dsBrowse, and every field, the editor and the
        // picture show the stored values again.
        QCOMPARE(members()->State(), dsBrowse);
        QCOMPARE(field("AdiSoyadi")->AsString(), QStringLiteral("Ayşe"));
        QCOMPARE(field("Tarih")->Value().toDate(), QDate(2020, 5, 6));
        QVERIFY(field("AidatTar")->IsNull());
        QCOMPARE(child<TDBImage>(UyeKayitForm1, "DBImage1")->PictureData(), photo);
        QCOMPARE(child<TDBEdit>(UyeKayitForm1, "DBEdit3")->text(), QStringLiteral("Ayşe"));
        QCOMPARE(storedNames(), QStringList({"Ayşe"}));
    }

    // Each row gives what is typed and the part of the error expected, if any.
    void saveOutcomes_data()
    {
        QTest::addColumn<QString>("number");  // typed over the registration number, or empty
        QTest::addColumn<QString>("date");    // typed into the application date, or empty
        QTest::addColumn<bool>("touch");      // the name is retyped
        QTest::addColumn<QString>("error");   // part of the error shown, empty for none
        QTest::newRow("only browsed: closes") << "" << "" << false << "";
        QTest::newRow("changed: stored") << "" << "" << true << "";
        QTest::newRow("number taken: refused") << "1" << "" << true << "Anahtar ihlali";
        // "31022024" typed into the date editor gives 31.02.2024, a day that does not exist.
        QTest::newRow("31.02.2024: refused") << "" << "31022024" << true << "31.02.2024";
    }

    void saveOutcomes()
    {
        QFETCH(QString, number);
        QFETCH(QString, date);
        QFETCH(bool, touch);
        QFETCH(QString, error);
        startUp([](TTable &t) { seedMembers(t, {"Ali", "Veli"}); });
        goTo("Veli");
        openRegistration();
        if (touch)
            retype(child<TDBEdit>(UyeKayitForm1, "DBEdit3"), QStringLiteral("Veli Can"));
        if (!number.isEmpty())
            retype(child<TDBEdit>(UyeKayitForm1, "DBEdit1"), number);
        if (!date.isEmpty())
            retype(child<TDBEdit>(UyeKayitForm1, "DBEdit2"), date);
        // One Kaydet for every case; the outcome depends only on what was typed.
        click(UyeKayitForm1, "ToolButton1");
        if (error.isEmpty()) {
            QVERIFY2(m_ui->errors().isEmpty(), qPrintable(m_ui->errors().join('\n')));
            QVERIFY(!UyeKayitForm1->isVisible());
            QCOMPARE(storedNames(), QStringList({"Ali", touch ? "Veli Can" : "Veli"}));
            return;
        }
        QCOMPARE(m_ui->errors().size(), 1);
        QVERIFY2(m_ui->errors()[0].contains(error), qPrintable(m_ui->errors()[0]));
        // The window stays open on the row still being edited; nothing stored changed.
        QVERIFY(UyeKayitForm1->isVisible());
        // A refused save keeps the row in dsEdit so the operator can correct it.
        QCOMPARE(members()->State(), dsEdit);
        QCOMPARE(storedNames(), QStringList({"Ali", "Veli"}));
    }

    void deleteOutcomes_data()
    {
        QTest::addColumn<QStringList>("seed");
        QTest::addColumn<bool>("newRow");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("current"); // name on screen afterwards
        QTest::addColumn<bool>("announced");
        QTest::addColumn<bool>("refused");
        const QStringList three{"Ali", "Veli", "Zeki"};
        // Deleting Veli leaves the cursor on the next row, Zeki.
        QTest::newRow("yes") << three << false << QMessageBox::Yes << QStringList{"Ali", "Zeki"} << "Zeki" << true
                             << false;
        QTest::newRow("no") << three << false << QMessageBox::No << three << "Veli" << false << false;
        // On a new unsaved row, Sil drops the insert. The stored rows stay, and the cursor shows
        // Zeki.
        QTest::newRow("new unsaved row: dropped") << three << true << QMessageBox::Yes << three << "Zeki" << true
                                                  << false;
        // With no rows at all, the delete is refused with one error and the editors stay empty.
        QTest::newRow("empty table: refused") << QStringList() << false << QMessageBox::Yes << QStringList() << ""
                                              << false << true;
    }

    void deleteOutcomes()
    {
        QFETCH(QStringList, seed);
        QFETCH(bool, newRow);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(QStringList, stored);
        QFETCH(QString, current);
        QFETCH(bool, announced);
        QFETCH(bool, refused);
        startUp([&](TTable &t) { seedMembers(t, seed); });
        if (newRow) {
            // The new-member command opens the window on an inserted row; typing a name makes it a
            // changed row.
            AnaMenu1->yeGirii1Click();
            QTest::keyClicks(child<TDBEdit>(UyeKayitForm1, "DBEdit3"), QStringLiteral("Yeni"));
        } else {
            // With an empty seed there is no member to go to.
            if (!seed.isEmpty())
                goTo(QStringLiteral("Veli"));
            openRegistration();
        }
        m_ui->answers << answer;
        click(UyeKayitForm1, "ToolButton3");
        // The same confirmation comes first in every case, even for an unsaved row or an empty
        // table.
        QCOMPARE(m_ui->boxes.first().title, QStringLiteral("Kayıt Silinecek?"));
        QCOMPARE(m_ui->boxes.first().text, QStringLiteral("Silmek istediğinize eminmisiniz?"));
        QCOMPARE(m_ui->boxes.first().buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(boxTexts().contains(QStringLiteral("Kayıt Silinidi!")), announced);
        QCOMPARE(m_ui->errors().size(), refused ? 1 : 0);
        QCOMPARE(storedNames(), stored);
        QVERIFY(UyeKayitForm1->isVisible());
        QCOMPARE(members()->State(), dsBrowse);
        // DBEdit3 is the name editor; its text shows which row the cursor landed on.
        QCOMPARE(child<TDBEdit>(UyeKayitForm1, "DBEdit3")->text(), current);
    }

    void addingAPhoto_data()
    {
        // Each row names the file the dialog returns. "yok.jpg" is never written, and an empty
        // name means the dialog was cancelled.
        QTest::addColumn<QString>("file"); // what the dialog hands back
        QTest::addColumn<QString>("message");
        QTest::newRow("picture") << "yeni.jpg" << "";
        QTest::newRow("dialog cancelled") << "" << "Resim Seçilmedi!";
        QTest::newRow("not a picture") << "notlar.jpg" << "okunabilen bir resim dosyası değil";
        QTest::newRow("empty file") << "bos.jpg" << "okunabilen bir resim dosyası değil";
        QTest::newRow("file gone") << "yok.jpg" << "okunabilen bir resim dosyası değil";
    }

    void addingAPhoto()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        // first is the picture stored before the case; picked is what the chosen file holds by the
        // time of the case.
        const QByteArray first = pictureBytes(Qt::red);
        const QByteArray picked = pictureBytes(Qt::green);
        startUp([](TTable &t) { seedMembers(t, {"Ali"}); });
        goTo("Ali");
        openRegistration();
        // An earlier use of the dialog chose a picture that was saved; the
        // file has been changed on disk since.
        const QString earlier = writeFile(QStringLiteral("eski.jpg"), first);
        // Double-clicking the image opens the same dialog as ResimEkle1. The earlier file is
        // chosen and saved.
        m_ui->fileNames << earlier;
        emit child<TDBImage>(UyeKayitForm1, "DBImage1")->doubleClicked();
        click(UyeKayitForm1, "ToolButton1");
        // Overwriting eski.jpg after the save shows that the stored picture is the bytes read when
        // the file was chosen. The failure rows therefore still expect the red picture.
        writeFile(QStringLiteral("eski.jpg"), picked);
        writeFile(QStringLiteral("yeni.jpg"), picked);
        writeFile(QStringLiteral("notlar.jpg"), "Bu bir resim değil");
        writeFile(QStringLiteral("bos.jpg"), QByteArray());
        // Clears the boxes from the earlier save so the counts below cover only the case.
        m_ui->boxes.clear();

        openRegistration();
        // An empty path is what a cancelled dialog hands back.
        m_ui->fileNames << (file.isEmpty() ? QString() : QDir::current().filePath(file));
        child<QAction>(UyeKayitForm1, "ResimEkle1")->trigger();
        // Choosing a picture starts the edit even when the choice fails.
        QCOMPARE(members()->State(), dsEdit);
        const auto *image = child<TDBImage>(UyeKayitForm1, "DBImage1");
        if (message.isEmpty()) {
            QVERIFY(m_ui->boxes.isEmpty());
            QCOMPARE(image->PictureData(), picked); // shown at once, before saving
        } else {
            // Every failure is a single critical box titled "Dikkat" with only OK.
            QCOMPARE(m_ui->boxes.size(), 1);
            QCOMPARE(m_ui->boxes[0].title, QStringLiteral("Dikkat"));
            QCOMPARE(m_ui->boxes[0].icon, QMessageBox::Critical);
            QCOMPARE(m_ui->boxes[0].buttons, QMessageBox::Ok);
            QVERIFY2(m_ui->boxes[0].text.contains(message), qPrintable(m_ui->boxes[0].text));
            QCOMPARE(image->PictureData(), first);
        }
        // Saving stores either the new picture or the earlier one unchanged.
        click(UyeKayitForm1, "ToolButton1");
        // A separate cursor checks what was written.
        TTable stored;
        stored.TableName = QStringLiteral("Uye.db");
        stored.Open();
        QCOMPARE(static_cast<TBlobField *>(stored.FieldByName(QStringLiteral("Resim")))->AsBytes(),
                 message.isEmpty() ? picked : first);
    }

    void removingAPhotoIsPartOfThePendingEdit()
    {
        // The photo is 64 × 48, so the viewer's pixmap size shows it received this picture.
        const QByteArray photo = pictureBytes(Qt::red, 64, 48);
        startUp([&](TTable &t) {
            seedMembers(t, {"Ali"});
            t.Edit();
            static_cast<TBlobField *>(t.FieldByName(QStringLiteral("Resim")))->setAsBytes(photo);
            t.Post();
        });
        goTo("Ali");
        openRegistration();
        auto *image = child<TDBImage>(UyeKayitForm1, "DBImage1");

        // "Göster" hands the photo to the viewer, shown modally.
        m_ui->modalActions << [](QDialog *) { QCOMPARE(Resim1->Image1->pixmap().size(), QSize(64, 48)); };
        // Gster1 is "Göster" in the photo menu. The queued action checks the viewer while it is
        // open.
        child<QAction>(UyeKayitForm1, "Gster1")->trigger();
        // The viewer is the only modal window shown.
        QCOMPARE(m_ui->modalShown, QList<QDialog *>({Resim1}));

        // Removing from a browsed row starts the edit; cancelling brings it back.
        child<QAction>(UyeKayitForm1, "ResimSil1")->trigger();
        QVERIFY(m_ui->errors().isEmpty());
        QCOMPARE(members()->State(), dsEdit);
        QVERIFY(image->PictureData().isEmpty());
        // ToolButton2 is "[F3] Vazgeç"; cancelling puts the stored photo back on the form.
        click(UyeKayitForm1, "ToolButton2");
        QCOMPARE(image->PictureData(), photo);

        openRegistration();
        child<QAction>(UyeKayitForm1, "ResimSil1")->trigger();
        // This time Kaydet posts the removal, so the field is null.
        click(UyeKayitForm1, "ToolButton1");
        QVERIFY(m_ui->errors().isEmpty());
        QVERIFY(field("Resim")->IsNull());
    }

    void f2SavesAndF3Cancels()
    {
        startUp([](TTable &t) { seedMembers(t, {"Ali", "Veli"}); });
        goTo("Veli");
        openRegistration();
        auto *name = child<TDBEdit>(UyeKayitForm1, "DBEdit3");
        retype(name, QStringLiteral("Veli Can"));
        // F2 sent to the editor reaches the window, which saves and closes without a question.
        QTest::keyClick(name, Qt::Key_F2);
        QVERIFY(!UyeKayitForm1->isVisible());
        QCOMPARE(storedNames(), QStringList({"Ali", "Veli Can"}));

        openRegistration();
        // DBEdit12 is the Gsm editor.
        auto *phone = child<TDBEdit>(UyeKayitForm1, "DBEdit12");
        retype(phone, QStringLiteral("0555"));
        QTest::keyClick(phone, Qt::Key_F3);
        QVERIFY(!UyeKayitForm1->isVisible());
        QVERIFY(m_ui->boxes.isEmpty()); // cancelling asks nothing
        QCOMPARE(members()->State(), dsBrowse);
        QVERIFY(field("Gsm")->IsNull());
    }

    // Every way the window or the program ends asks about a changed row,
    // whether the window was opened from the list, on its own over the
    // cursor's row, or for a new member.
    void closingWithUnsavedChangesAsks_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("refused"); // the row holds a number in use
        // 7 ways × 4 openings make 28 pairs. Leaving out Esc with "dues row" leaves 27, and each
        // pair gets four answers: 108 rows.
        const char *const ways[] = {"Kapat", "Esc", "close", "Çıkış", "toolbar Kapat", "main window", "session end"};
        // "dues row": a row of the dues grid is being changed, not the member.
        // (In the grid the first Esc takes the row's change back, as an editor's does.)
        const char *const openings[] = {"shown", "from the list", "new member", "dues row"};
        const auto applies = [](const char *how, const char *opened) {
            return qstrcmp(opened, "dues row") != 0 || qstrcmp(how, "Esc") != 0;
        };
        for (const char *how : ways)
            for (const char *opened : openings)
                if (applies(how, opened)) {
                    // "Evet refused" answers Yes, but the save then fails: either the number is
                    // already in use, or the received amount is below what a receipt paid.
                    QTest::addRow("%s, %s, Vazgeç", how, opened) << QString::fromUtf8(how) << opened << QMessageBox::Cancel << false;
                    QTest::addRow("%s, %s, Evet refused", how, opened) << QString::fromUtf8(how) << opened << QMessageBox::Yes << true;
                    QTest::addRow("%s, %s, Evet", how, opened) << QString::fromUtf8(how) << opened << QMessageBox::Yes << false;
                    QTest::addRow("%s, %s, Hayır", how, opened) << QString::fromUtf8(how) << opened << QMessageBox::No << false;
                }
    }

    void closingWithUnsavedChangesAsks()
    {
        QFETCH(QString, how);
        QFETCH(QString, opened);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, refused);
        // These ways end the program, not just the window, so the window's visibility afterwards
        // is not checked for them.
        const bool ending = how == QStringLiteral("Çıkış") || how == QLatin1String("main window")
                            || how == QLatin1String("toolbar Kapat") || how == QLatin1String("session end");
        // The window must stay open with the typing when the operator cancels or the save is
        // refused.
        const bool stays = answer == QMessageBox::Cancel || refused;
        const bool newMember = opened == QLatin1String("new member");
        const bool duesRow = opened == QLatin1String("dues row");
        QVERIFY(!app()->Terminated()); // each session is a run of its own
        startUp([&](TTable &t) {
            seedMembers(t, {"Ali", "Veli"});
            if (!duesRow)
                return;
            // A receipt paid 30 of Veli's year: less than that is refused.
            seedDues(where(), 2, {{"2024", 100, 0}});
            // Veli's 2024 year owes 100, and this receipt pays 30 of it.
            DuesLedger::Payment payment;
            payment.kayitNo = 2;
            payment.amount = 30;
            DuesLedger::Pay(where(), payment);
        });
        // Shows the main window so its close and its actions behave as they do for the operator.
        AnaMenu1->show();
        if (opened == QLatin1String("from the list")) {
            // As the operator does: the list from the toolbar, a double click on the member.
            AnaMenu1->findChild<QAction *>(QStringLiteral("ToolButton2"))->trigger();
            TDBGrid *grid = UyeListForm1->DBGrid1;
            QVERIFY(QTest::qWaitForWindowExposed(UyeListForm1));
            // Row index 1 of the list is Veli.
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 2)).center());
            QVERIFY(UyeKayitForm1->isVisible());
            QApplication::setActiveWindow(UyeKayitForm1);
        } else if (newMember) {
            AnaMenu1->findChild<QAction *>(QStringLiteral("ToolButton1"))->trigger();
            QApplication::setActiveWindow(UyeKayitForm1);
        } else {
            goTo("Veli");
            openRegistration();
        }
        auto *name = child<TDBEdit>(UyeKayitForm1, "DBEdit3");
        // A new member starts with an empty name.
        QCOMPARE(name->text(), newMember ? QString() : QStringLiteral("Veli"));
        // 10 is below the 30 the receipt paid, so the row's save is refused; 60 is allowed.
        const double received = refused ? 10 : 60; // typed into the dues row
        if (duesRow) {
            child<QTabWidget>(UyeKayitForm1, "PageControl1")->setCurrentIndex(2);
            chooseDuesRow(0);
            // Column 3 is Alınan.
            typeIntoCell(duesGrid(), 3, QString::number(received));
        } else {
            retype(name, QStringLiteral("Veli Can"));
            // Number 1 belongs to Ali, so saving Veli with it is refused.
            if (refused)
                retype(child<TDBEdit>(UyeKayitForm1, "DBEdit1"), QStringLiteral("1"));
        }
        // The single answer to the save question.
        m_ui->answers << answer;
        bool sessionGoesOn = false;
        if (how == QLatin1String("Kapat")) {
            click(UyeKayitForm1, "ToolButton9");
        } else if (how == QLatin1String("Esc")) {
            // In an editor the first Esc takes back its own unwritten text;
            // from the next field it closes the window.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else if (how == QLatin1String("close")) {
            UyeKayitForm1->close();
        } else if (how == QStringLiteral("Çıkış")) {
            AnaMenu1->findChild<QAction *>(QStringLiteral("k1"))->trigger();
        } else if (how == QLatin1String("toolbar Kapat")) {
            AnaMenu1->findChild<QAction *>(QStringLiteral("ToolButton5"))->trigger();
        } else if (how == QLatin1String("session end")) {
            // SessionEnding(true) returns whether the session may end; its negation records that
            // the session goes on.
            sessionGoesOn = !AnaMenu1->SessionEnding(true);
        } else {
            AnaMenu1->close();
        }

        // Every way shows the same Yes/No/Cancel question first.
        QVERIFY(!m_ui->boxes.isEmpty());
        QCOMPARE(m_ui->boxes.first().text, kSaveChanges);
        QCOMPARE(m_ui->boxes.first().icon, QMessageBox::Question);
        QCOMPARE(m_ui->boxes.first().buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(m_ui->errors().size(), refused ? 1 : 0);
        const QStringList stored{"Ali", "Veli"};
        // The session goes on exactly when the row stays.
        if (how == QLatin1String("session end"))
            QCOMPARE(sessionGoesOn, stays);
        if (stays) {
            // Everything typed is still there, being edited.
            QVERIFY(UyeKayitForm1->isVisible());
            if (duesRow) {
                QCOMPARE(UyeKayitForm1->Table2->State(), dsEdit);
                QCOMPARE(duesGrid()->model()->index(0, 3).data().toString(), formatCurrency(received));
                // Nothing reached the store: Veli still owes 100 and has received the receipt's
                // 30.
                QCOMPARE(storedTotals(where(), 2), std::pair(100.0, 30.0));
            } else {
                QCOMPARE(members()->State(), newMember ? dsInsert : dsEdit);
                QCOMPARE(name->text(), QStringLiteral("Veli Can"));
            }
            QCOMPARE(storedNames(), stored);
            // Even an ending command leaves the program running while the row stays.
            if (ending)
                QVERIFY(!app()->Terminated());
            return;
        }
        if (!ending)
            QVERIFY(!UyeKayitForm1->isVisible());
        QCOMPARE(members()->State(), dsBrowse);
        if (duesRow) {
            // Yes stores the typed 60; No drops it, and the receipt's 30 remains.
            QCOMPARE(storedTotals(where(), 2), std::pair(100.0, answer == QMessageBox::Yes ? received : 30.0));
            expectBooksAgree(where());
        }
        // A new member is added after Ali and Veli; an edited Veli is renamed in place.
        const QStringList saved = newMember ? stored + QStringList{"Veli Can"} : QStringList{"Ali", "Veli Can"};
        // Dues-row cases never change the names.
        QCOMPARE(storedNames(), answer == QMessageBox::Yes && !duesRow ? saved : stored);
        // The session end is left out here: it only reports whether the session may end.
        if (ending && how != QLatin1String("session end"))
            // On a folder the exit waits for the day's first backup.
            QTRY_VERIFY_WITH_TIMEOUT(app()->Terminated(), 30000);
    }

    // A session that ends without leave to ask anything keeps what was typed.
    void sessionEndingWithoutAskingSaves()
    {
        startUp([](TTable &t) { seedMembers(t, {"Ali", "Veli"}); });
        goTo("Veli");
        openRegistration();
        retype(child<TDBEdit>(UyeKayitForm1, "DBEdit3"), QStringLiteral("Veli Can"));
        // SessionEnding(false) may not ask, so it saves the changed row and returns true.
        QVERIFY(AnaMenu1->SessionEnding(false));
        QVERIFY(m_ui->boxes.isEmpty());
        QCOMPARE(storedNames(), QStringList({"Ali", "Veli Can"}));
    }

    void closingWithoutChangesAsksNothing()
    {
        startUp([](TTable &t) { seedMembers(t, {"Ali"}); });
        goTo("Ali");
        openRegistration();
        click(UyeKayitForm1, "ToolButton9");
        AnaMenu1->yeGirii1Click(); // a new row with only its defaults
        // Esc on an untouched new row closes the window without a question and stores nothing.
        QTest::keyClick(UyeKayitForm1, Qt::Key_Escape);
        QVERIFY(!UyeKayitForm1->isVisible());
        QVERIFY(m_ui->boxes.isEmpty());
        QCOMPARE(storedNames(), QStringList({"Ali"}));
    }

    void unprintableCharacterKeepsTheRowEditing_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");     // typed after the ASCII "x"
        QTest::addColumn<QString>("way");      // how the row is posted
        QTest::addColumn<QString>("message");  // empty: accepted
        // Each row gives the editor, the text committed after an ASCII "x", the way the row is
        // posted, and the exact error. The last row shows Turkish letters and the euro sign are
        // accepted.
        QTest::newRow("Azerbaijani schwa, F2") << "DBEdit3" << QStringLiteral("Əliyev") << "F2"
                                               << QStringLiteral("Adı Soyadı alanında yazdırılamayan karakter: Ə");
        QTest::newRow("Cyrillic, Kaydet") << "DBEdit11" << QStringLiteral("жк") << "Kaydet"
                                          << QStringLiteral("İş Telefonu alanında yazdırılamayan karakter: ж");
        QTest::newRow("emoji on the second page, Kapat then Evet")
            << "DBEdit18" << QStringLiteral("ok 😀") << "Kapat"
            << QStringLiteral("Referans alanında yazdırılamayan karakter: 😀");
        // An invisible character is named in the message by its code point, since it would not
        // show.
        QTest::newRow("invisible character, new member") << "DBEdit23" << QStringLiteral("a\u200Bb") << "new"
                                                         << QStringLiteral("Not alanında yazdırılamayan karakter: U+200B");
        QTest::newRow("Turkish letters and the euro sign") << "DBEdit23" << QStringLiteral("€ ğüşıöçİ") << "F2"
                                                           << QString();
    }

    void unprintableCharacterKeepsTheRowEditing()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(QString, way);
        QFETCH(QString, message);
        startUp([](TTable &t) { seedMembers(t, {"Ali", "Veli"}); });
        goTo("Veli");
        openRegistration();
        auto *edit = child<TDBEdit>(UyeKayitForm1, qPrintable(control));
        auto *pages = child<QTabWidget>(UyeKayitForm1, "PageControl1");
        // Brings the editor's page forward so the editor can take focus and input.
        pages->setCurrentWidget(edit->parentWidget());
        retype(edit, QStringLiteral("x"));
        // Letters no keyboard here has arrive as an input method hands them over.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        // sendEvent delivers the commit at once, so the editor's text can be checked on the next
        // line.
        QApplication::sendEvent(edit, &commit);
        const QString typed = QStringLiteral("x") + text;
        QCOMPARE(edit->text(), typed);
        pages->setCurrentIndex(pages->currentIndex() == 0 ? 1 : 0); // the error brings the field back
        // Focus goes to the form, away from the editor, so getting focus back into the editor must
        // come from the error handling.
        UyeKayitForm1->setFocus();

        if (way == QLatin1String("F2")) {
            QTest::keyClick(UyeKayitForm1, Qt::Key_F2);
        } else if (way == QLatin1String("Kaydet")) {
            click(UyeKayitForm1, "ToolButton1");
        } else if (way == QLatin1String("Kapat")) {
            // Kapat asks first, and Yes tries to save.
            m_ui->answers << QMessageBox::Yes;
            click(UyeKayitForm1, "ToolButton9");
        } else {
            // Moving to the last row posts the changed one.
            AnaMenu1->findChild<QAction *>(QStringLiteral("yeGirii1"))->trigger();
        }

        TTable stored;
        stored.TableName = QStringLiteral("Uye.db");
        stored.Open();
        // Veli, KayitNo 2, is the last stored row. The edited field's stored value is read through
        // the editor's DataField.
        stored.Last();
        const QString storedText = stored.FieldByName(edit->DataField())->AsString();
        if (message.isEmpty()) {
            QVERIFY2(m_ui->errors().isEmpty(), qPrintable(m_ui->errors().join('\n')));
            QVERIFY(!UyeKayitForm1->isVisible());
            QCOMPARE(storedText, typed);
            return;
        }
        // Exactly one error, naming the field and the first character that cannot be printed.
        QCOMPARE(m_ui->errors(), QStringList({message}));
        QVERIFY(UyeKayitForm1->isVisible());
        QCOMPARE(members()->State(), dsEdit);
        QCOMPARE(edit->text(), typed);
        // Only in the name row was the name editor touched; in the other rows the name stays
        // "Veli".
        QCOMPARE(child<TDBEdit>(UyeKayitForm1, "DBEdit3")->text(), control == QLatin1String("DBEdit3") ? typed : "Veli");
        // The error brings back the field's page and puts focus in the editor.
        QCOMPARE(pages->currentWidget(), edit->parentWidget());
        QCOMPARE(QApplication::focusWidget(), edit);
        // Empty for a field Veli never had, or "Veli" for the name field: the refused text did not
        // reach the store.
        QVERIFY(storedText.isEmpty() || storedText == QLatin1String("Veli"));
        QCOMPARE(storedNames(), QStringList({"Ali", "Veli"}));

        // Corrected, it saves.
        retype(edit, QStringLiteral("duzeltildi"));
        click(UyeKayitForm1, "ToolButton1");
        // The corrected text saves with no new error; the count stays at the one from the refusal.
        QCOMPARE(m_ui->errors().size(), 1);
        QVERIFY(!UyeKayitForm1->isVisible());
    }

    void storedUnprintableCharactersStillShow()
    {
        // Rows written before the check (or by another program) open as they are.
        startUp([](TTable &t) { seedMembers(t, {"Əli Həsənov"}); });
        // The check applies only to typing. A stored name with such characters shows in the editor
        // and the caption, is found by the list, and closes without a question.
        goTo(QStringLiteral("Əli Həsənov"));
        openRegistration();
        QCOMPARE(child<TDBEdit>(UyeKayitForm1, "DBEdit3")->text(), QStringLiteral("Əli Həsənov"));
        QCOMPARE(UyeKayitForm1->windowTitle(), QStringLiteral("Üye Adı Soyadı : [Əli Həsənov]"));
        AnaMenu1->yeBul1Click();
        QCOMPARE(visibleNames(), QStringList({"Əli Həsənov"}));
        click(UyeKayitForm1, "ToolButton9");
        QVERIFY(m_ui->boxes.isEmpty());
    }

    void calendarButtonRefusedWhileTheCalendarIsOpen()
    {
        startUp([](TTable &t) { seedMembers(t, {"Ali"}); });
        goTo("Ali");
        // The calendar window is already open, so the calendar button is refused with one error
        // and starts no edit.
        AnaMenu1->TakvimMenuClick();
        openRegistration();
        click(UyeKayitForm1, "SpeedButton1");
        QCOMPARE(m_ui->errors().size(), 1);
        QCOMPARE(members()->State(), dsBrowse);
        QVERIFY(field("Tarih")->IsNull());
    }

    // ------------------------------------------------------------ member list

    void listLayout()
    {
        startUp();
        QWidget *w = UyeListForm1;
        QCOMPARE(w->windowTitle(), QStringLiteral("Üye Liste Formu"));
        QCOMPARE(w->size(), QSize(641, 480));
        // Unlike the registration window, the list can be resized.
        QVERIFY(w->minimumSize() != w->maximumSize());
        // Captions include their padding spaces and are compared exactly.
        QCOMPARE(child<QToolButton>(w, "ToolButton1")->text(), QStringLiteral("  Bul "));
        QCOMPARE(child<QToolButton>(w, "ToolButton2")->text(), QStringLiteral("Yazdır"));
        QCOMPARE(child<QToolButton>(w, "ToolButton2")->menu()->actions().first()->text(), QStringLiteral("Düzenle"));
        QCOMPARE(child<QToolButton>(w, "ToolButton5")->text(), QStringLiteral("     Kapat     "));
        QCOMPARE(child<QLineEdit>(w, "Edit1")->width(), 198);
        auto *chooser = child<QComboBox>(w, "ComboBox1");
        QCOMPARE(chooser->width(), 87);
        // The chooser is editable; text typed into it leaves no item chosen (see
        // enterSearchesAndTypedChooserTextSearchesTheName).
        QVERIFY(chooser->isEditable());
        QCOMPARE(chooser->currentText(), QStringLiteral("Adı Soyadı"));
        QStringList items;
        for (int i = 0; i < chooser->count(); ++i)
            items << chooser->itemText(i);
        QCOMPARE(items, QStringList({"Adı Soyadı", "Kimlik No", "Telefonu", "Kan Grubu", "Mahalle"}));

        QTabBar *tabs = child<QTabBar>(w, "TabSet1");
        QStringList captions;
        for (int i = 0; i < tabs->count(); ++i)
            captions << tabs->tabText(i);
        // Turkish alphabet order, with separate tabs for ç, ı, i, ö, ş and ü and none for q, w or
        // x. "-" and "123" come before the letters.
        QCOMPARE(captions, QStringList({"Genel", "-", "123", "  a  ", "  b ", "  c ", "  ç ", "  d ", "  e ", "  f ",
                                        "  g ", "  h ", "  ı  ", "  i  ", "  j ", "  k ", "  l ", "  m ", "  n ",
                                        "  o ", "  ö ", "  p ", "  r ", "  s ", "  ş ", "  t ", "  u ", "  ü ",
                                        "  v ", "  y ", "  z "}));
        QCOMPARE(tabs->currentIndex(), 0);

        TDBGrid *grid = UyeListForm1->DBGrid1;
        QStringList columns;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            columns << grid->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(columns, QStringList({"Kayıt No", "Tarih", "Adı Soyadı", "İş Telefonu", "Ev Telefonu", "Gsm",
                                       "Mahalle", "Kan Grubu"}));
        // The grid selects whole rows and is read-only, so a double click opens the registration
        // instead of editing a cell.
        QVERIFY(grid->RowSelect());
        QVERIFY(grid->ReadOnly());
        QVERIFY(child<QStatusBar>(w, "StatusBar1"));
    }

    // The rows show Turkish first letters matched without regard to case: "  ı  " takes "Irmak"
    // and "ılgın", "  i  " takes "İsmail" and "ipek", and c and ç are kept apart.
    void letterTabsFilterTheSharedCursor_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("r") << "  r " << QStringList{"Rıza", "remzi"};
        QTest::newRow("dotless ı") << "  ı  " << QStringList{"Irmak", "ılgın"};
        QTest::newRow("dotted i") << "  i  " << QStringList{"İsmail", "ipek"};
        QTest::newRow("ç") << "  ç " << QStringList{"Çetin", "çiğdem"};
        QTest::newRow("z") << "  z " << QStringList{"Zeki"};
        QTest::newRow("no name") << "-" << QStringList{""};
        // "4 Yol" is seeded but not expected under "123".
        QTest::newRow("123") << "123" << QStringList{"1. Sınıf", "3 Kardeş"};
        QTest::newRow("c is not ç") << "  c " << QStringList{"Cem"};
    }

    void letterTabsFilterTheSharedCursor()
    {
        QFETCH(QString, tab);
        QFETCH(QStringList, names);
        startUp([](TTable &t) {
            // 17 names, including an empty one and three starting with q, w or x.
            seedMembers(t, {"Rıza", "Irmak", "İsmail", "remzi", "ılgın", "ipek", "Çetin", "çiğdem", "Cem", "Zeki",
                            "", "1. Sınıf", "3 Kardeş", "4 Yol", "Quentin", "walter", "Xavier"});
        });
        AnaMenu1->yeBul1Click();
        chooseTab(tab);
        QCOMPARE(visibleNames(), names);
        // The registration window sees the same rows.
        QCOMPARE(members()->RecordCount(), names.size());
        // The filter sits on the shared cursor: its count equals the rows shown, it stands on the
        // first of them, and the registration editor shows that name.
        QCOMPARE(members()->RecNo(), 1);
        QCOMPARE(child<TDBEdit>(UyeKayitForm1, "DBEdit3")->text(), names.first());
        chooseTab(QStringLiteral("Genel"));
        // Genel removes the filter, and all 17 rows show again.
        QCOMPARE(members()->RecordCount(), 17);
        QVERIFY(!members()->Filtered());
    }

    void qwxNamesShowOnlyUnderGenel()
    {
        startUp([](TTable &t) { seedMembers(t, {"Quentin", "walter", "Xavier", "Ali"}); });
        QTabBar *tabs = child<QTabBar>(UyeListForm1, "TabSet1");
        QStringList seen;
        // Walks backwards, so the last tab chosen is Genel (index 0). Genel is left out of seen
        // and checked afterwards.
        for (int i = tabs->count() - 1; i >= 0; --i) {
            tabs->setCurrentIndex(i);
            if (i != 0)
                seen << visibleNames();
        }
        // Of the four members, only Ali appears under any letter tab; Quentin, walter and Xavier
        // show only under Genel.
        QCOMPARE(seen, QStringList({"Ali"}));
        QCOMPARE(visibleNames().size(), 4);
        QVERIFY(m_ui->errors().isEmpty());
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        // Chooser items: 0 name, 1 identity number, 2 telephone, 3 blood group, 4 neighbourhood.
        QTest::addColumn<int>("item"); // picked in the chooser, -1 for none
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("names");
        // Matching ignores case: "ah" finds both Ahmet and ahu.
        QTest::newRow("name, any case") << "ah" << -1 << "[AdiSoyadi]='ah*'" << QStringList{"Ahmet", "ahu"};
        // A quote in the typed text is doubled in the filter so it stays inside the quoted string.
        QTest::newRow("apostrophe") << "a'b" << -1 << "[AdiSoyadi]='a''b*'" << QStringList{"A'bdullah"};
        QTest::newRow("Turkish letters") << "şü" << -1 << "[AdiSoyadi]='şü*'" << QStringList{"Şükrü"};
        QTest::newRow("brackets") << "[x]" << -1 << "[AdiSoyadi]='[x]*'" << QStringList{"[X] Ltd"};
        // A typed star goes into the filter unchanged, and no name matches it.
        QTest::newRow("star inside") << "a*" << -1 << "[AdiSoyadi]='a**'" << QStringList();
        // An empty text still filters: '*' keeps every member with a name and leaves out the
        // sixth, nameless one.
        QTest::newRow("empty: all with a name") << "" << -1 << "[AdiSoyadi]='*'"
                                                << QStringList{"A'bdullah", "Ahmet", "ahu", "Şükrü", "[X] Ltd"};
        QTest::newRow("identity number") << "123" << 1 << "[KimlikNo]='123*'" << QStringList{"Ahmet"};
        // A telephone search looks in three fields. Ahmet's EvTel, ahu's Gsm and Şükrü's IsTel
        // start with 0532; [X] Ltd's Gsm starts with 0312 and is left out.
        QTest::newRow("telephone: any of three") << "0532" << 2
                                                 << "[EvTel]='0532*' or [IsTel]='0532*' or [Gsm]='0532*'"
                                                 << QStringList{"Ahmet", "ahu", "Şükrü"};
        QTest::newRow("blood group") << "ab" << 3 << "[KanGrubu]='ab*'" << QStringList{"ahu"};
        QTest::newRow("neighbourhood") << "çarşı" << 4 << "[Mahalle]='çarşı*'" << QStringList{"Şükrü"};
        QTest::newRow("name picked") << "ah" << 0 << "[AdiSoyadi]='ah*'" << QStringList{"Ahmet", "ahu"};
    }

    void search()
    {
        QFETCH(QString, text);
        QFETCH(int, item);
        QFETCH(QString, filter);
        QFETCH(QStringList, names);
        startUp([](TTable &t) {
            seedMembers(t, {"A'bdullah", "Ahmet", "ahu", "Şükrü", "[X] Ltd", ""});
            // setRecNo uses positions that equal KayitNo: 2 is Ahmet, 3 ahu, 4 Şükrü, 5 [X] Ltd.
            const auto set = [&](int no, const char *f, const QString &v) {
                t.setRecNo(no);
                t.Edit();
                t.FieldByName(QLatin1String(f))->setAsString(v);
                t.Post();
            };
            set(2, "KimlikNo", QStringLiteral("12345678901"));
            set(2, "EvTel", QStringLiteral("0532 111"));
            set(3, "Gsm", QStringLiteral("0532 222"));
            set(3, "KanGrubu", QStringLiteral("AB rh (+)"));
            set(4, "IsTel", QStringLiteral("0532 333"));
            set(4, "Mahalle", QStringLiteral("Çarşı"));
            set(5, "Gsm", QStringLiteral("0312 444"));
        });
        AnaMenu1->yeBul1Click();
        auto *chooser = child<QComboBox>(UyeListForm1, "ComboBox1");
        // -1 leaves the chooser at its default. Otherwise the item is chosen and activated as the
        // operator would, since setCurrentIndex alone does not emit activated.
        if (item >= 0) {
            chooser->setCurrentIndex(item);
            emit chooser->activated(item);
        }
        auto *edit = child<QLineEdit>(UyeListForm1, "Edit1");
        edit->setText(text);
        // ToolButton1 is "Bul".
        click(UyeListForm1, "ToolButton1");
        QVERIFY2(m_ui->errors().isEmpty(), qPrintable(m_ui->errors().join('\n')));
        QCOMPARE(members()->Filter(), filter);
        QVERIFY(members()->Filtered());
        QCOMPARE(visibleNames(), names);
        QCOMPARE(child<QTabBar>(UyeListForm1, "TabSet1")->currentIndex(), 0); // the strip does not move
    }

    void enterSearchesAndTypedChooserTextSearchesTheName()
    {
        startUp([](TTable &t) { seedMembers(t, {"Ahmet", "Bora"}); });
        AnaMenu1->yeBul1Click();
        auto *chooser = child<QComboBox>(UyeListForm1, "ComboBox1");
        // Kimlik No is chosen, then an "x" typed into the editable chooser leaves no item chosen.
        // The search then falls back to the name.
        chooser->setCurrentIndex(1);
        emit chooser->activated(1);
        QTest::keyClicks(chooser->lineEdit(), QStringLiteral("x")); // typed: no item chosen any more
        auto *edit = child<QLineEdit>(UyeListForm1, "Edit1");
        QTest::keyClicks(edit, QStringLiteral("bo"));
        QVERIFY(!members()->Filtered()); // typing alone does not search
        // Return in the search editor runs the search as "Bul" does, and keeps the text.
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(members()->Filter(), QStringLiteral("[AdiSoyadi]='bo*'"));
        QCOMPARE(visibleNames(), QStringList({"Bora"}));
        QCOMPARE(edit->text(), QStringLiteral("bo"));
    }

    void newMemberAfterALetterTab()
    {
        // The largest number (Zeki's 3) is hidden by the tab, so numbering from
        // the view's last row (Ayşe's 2) would hand out 3 a second time.
        startUp([](TTable &t) { seedMembers(t, {"Ali", "Ayşe", "Zeki"}); });
        AnaMenu1->yeBul1Click();
        chooseTab(QStringLiteral("  a  "));
        QCOMPARE(visibleNames(), QStringList({"Ali", "Ayşe"}));
        // A new member is started while the tab hides Zeki.
        AnaMenu1->yeGirii1Click();
        QCOMPARE(field("KayitNo")->AsFloat(), 4.0); // after the largest in the table, not the view
        retype(child<TDBEdit>(UyeKayitForm1, "DBEdit3"), QStringLiteral("Mehmet"));
        click(UyeKayitForm1, "ToolButton1");
        QVERIFY(m_ui->errors().isEmpty());
        QCOMPARE(storedNames(), QStringList({"Ali", "Ayşe", "Zeki", "Mehmet"}));
        QCOMPARE(visibleNames(), QStringList({"Ali", "Ayşe"})); // saved, but not a name under "a"
    }

    void closingTheListKeepsTheFilter()
    {
        startUp([](TTable &t) { seedMembers(t, {"Ali", "Zeki"}); });
        AnaMenu1->yeBul1Click();
        // The search text is only typed, not searched. Closing must keep both the tab and the
        // text.
        chooseTab(QStringLiteral("  z "));
        child<QLineEdit>(UyeListForm1, "Edit1")->setText(QStringLiteral("ze"));
        // ToolButton5 is the list's "Kapat".
        click(UyeListForm1, "ToolButton5");
        QVERIFY(!UyeListForm1->isVisible());
        QVERIFY(members()->Filtered());
        // Only Zeki is under "z".
        QCOMPARE(members()->RecordCount(), 1);
        openRegistration();
        QCOMPARE(child<TDBEdit>(UyeKayitForm1, "DBEdit3")->text(), QStringLiteral("Zeki"));
        UyeKayitForm1->close();
        AnaMenu1->yeBul1Click();
        // Reopening the list shows the tab chosen before.
        QCOMPARE(child<QTabBar>(UyeListForm1, "TabSet1")->currentIndex(), tabIndex(QStringLiteral("  z ")));
        QCOMPARE(child<QLineEdit>(UyeListForm1, "Edit1")->text(), QStringLiteral("ze"));
    }

    void refusedSettleKeepsTheTabAndTheFilter()
    {
        startUp([](TTable &t) { seedMembers(t, {"Ali", "Zeki"}); });
        AnaMenu1->yeBul1Click();
        // A new member typed over with number 1, which Ali holds.
        AnaMenu1->yeGirii1Click();
        retype(child<TDBEdit>(UyeKayitForm1, "DBEdit1"), QStringLiteral("1")); // a number in use
        // Choosing a tab first settles the pending insert. Its refusal leaves the tab at Genel and
        // the cursor unfiltered, with the insert still open.
        chooseTab(QStringLiteral("  z "));
        QCOMPARE(m_ui->errors().size(), 1);
        QCOMPARE(child<QTabBar>(UyeListForm1, "TabSet1")->currentIndex(), 0);
        QVERIFY(!members()->Filtered());
        QCOMPARE(members()->State(), dsInsert);
    }

    void doubleClickOpensTheRegistrationOnTheRow()
    {
        startUp([](TTable &t) { seedMembers(t, {"Ali", "Veli", "Zeki"}); });
        AnaMenu1->yeBul1Click();
        TDBGrid *grid = UyeListForm1->DBGrid1;
        // Row index 1 is Veli; a double click on its name cell opens the registration on that row.
        grid->setCurrentIndex(grid->model()->index(1, 2));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->currentIndex()).center());
        QVERIFY(UyeKayitForm1->isVisible());
        QCOMPARE(child<TDBEdit>(UyeKayitForm1, "DBEdit3")->text(), QStringLiteral("Veli"));
        QCOMPARE(members()->State(), dsBrowse); // the grid edits nothing
    }

    // Every column shows its whole caption and a value as long as its field
    // holds, in whatever font the grid has.
    void listColumnsFitCaptionsAndFullValues_data()
    {
        QTest::addColumn<int>("pointSize"); // 0: the window's own font
        QTest::newRow("window font") << 0;
        QTest::newRow("large font") << 15;
    }
    void listColumnsFitCaptionsAndFullValues()
    {
        QFETCH(int, pointSize);
        startUp([](TTable &t) {
            // 50 characters, the longest name the field holds.
            seedMembers(t, {QStringLiteral("Muhammed Abdurrahman Şükrü Karaosmanoğlu Çelikkanatlı").left(50), "Ali"});
            t.First();
            t.Edit();
            // KayitNo 1234567 moves this row after Ali (2), to row index 1, and gives the column
            // its widest number.
            t.FieldByName(QStringLiteral("KayitNo"))->setAsFloat(1234567);
            t.FieldByName(QStringLiteral("Tarih"))->setAsString(QStringLiteral("28.12.2024"));
            // A 20-character telephone value goes into all three telephone fields.
            for (const char *phone : {"IsTel", "EvTel", "Gsm"})
                t.FieldByName(QLatin1String(phone))->setAsString(QStringLiteral("0 (312) 555 12 34 99"));
            t.FieldByName(QStringLiteral("Mahalle"))->setAsString(QStringLiteral("Kızılcıklı Mahmut Paşa Mahalle"));
            t.FieldByName(QStringLiteral("KanGrubu"))->setAsString(QStringLiteral("AB rh (+)"));
            t.Post();
        });
        AnaMenu1->yeBul1Click();
        TDBGrid *grid = UyeListForm1->DBGrid1;
        if (pointSize > 0) {
            QFont font = grid->font();
            font.setPointSize(pointSize);
            grid->setFont(font);
            // The header gets the font too, since caption widths are checked separately.
            grid->horizontalHeader()->setFont(font);
        }
        QCOMPARE(grid->model()->index(1, 2).data().toString().size(), 50); // numbered after Ali now
        // What the view itself finds its rows need.
        const QAbstractItemView *view = grid;
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            const QString caption = grid->model()->headerData(c, Qt::Horizontal).toString();
            // QTableView declares sizeHintForColumn protected; calling it through the
            // QAbstractItemView base reaches the public declaration. Each column must be as wide
            // as its values need and as its caption needs.
            QVERIFY2(view->sizeHintForColumn(c) <= grid->columnWidth(c),
                     qPrintable(QStringLiteral("%1: value needs %2, has %3")
                                    .arg(caption).arg(view->sizeHintForColumn(c)).arg(grid->columnWidth(c))));
            QVERIFY2(grid->horizontalHeader()->sectionSizeHint(c) <= grid->columnWidth(c),
                     qPrintable(QStringLiteral("%1: caption needs %2, has %3")
                                    .arg(caption).arg(grid->horizontalHeader()->sectionSizeHint(c))
                                    .arg(grid->columnWidth(c))));
        }
    }

    // A move tells the grid about the row left and the row reached, never
    // about every row: that made a walk over the records cost the square
    // of their number.
    void aMoveRepaintsOnlyTheTwoRows()
    {
        // 40 members, more rows than one screen shows.
        startUp([](TTable &t) { seedMembers(t, numberedNames(40)); });
        AnaMenu1->yeBul1Click();
        TDBGrid *grid = UyeListForm1->DBGrid1;
        QAbstractItemModel *model = grid->model();
        // The three spies record every notification the move sends to the view.
        QSignalSpy headers(model, &QAbstractItemModel::headerDataChanged);
        QSignalSpy cells(model, &QAbstractItemModel::dataChanged);
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        // RecNo 10 is row index 9; the cursor moves there from row 0.
        members()->setRecNo(10);
        QVERIFY(!headers.isEmpty());
        // headerDataChanged carries (orientation, first, last). Each signal must cover a single
        // section, either row 0 or row 9.
        for (const QList<QVariant> &h : std::as_const(headers)) {
            QCOMPARE(h.at(1).toInt(), h.at(2).toInt());
            QVERIFY2(h.at(1).toInt() == 0 || h.at(1).toInt() == 9, qPrintable(h.at(1).toString()));
        }
        // dataChanged carries (topLeft, bottomRight). Each signal must span a single row, either 0
        // or 9.
        for (const QList<QVariant> &d : std::as_const(cells)) {
            const int row = d.at(0).toModelIndex().row();
            QCOMPARE(d.at(1).toModelIndex().row(), row);
            QVERIFY(row == 0 || row == 9);
        }
        QCOMPARE(resets.count(), 0);
        QCOMPARE(grid->currentIndex().row(), 9);
        // The vertical header marks the current row with "▶" and clears the mark on the row left.
        QCOMPARE(model->headerData(9, Qt::Vertical).toString(), QStringLiteral("▶"));
        QCOMPARE(model->headerData(0, Qt::Vertical).toString(), QString());

        // A changed record is still repainted wherever it lands.
        cells.clear();
        members()->Edit();
        field("AdiSoyadi")->setAsString(QStringLiteral("Değişti"));
        members()->Post();
        // At least one range covering row 9 shows that the posted change was repainted.
        QVERIFY(std::any_of(cells.cbegin(), cells.cend(), [](const QList<QVariant> &d) {
            return d.at(0).toModelIndex().row() <= 9 && d.at(1).toModelIndex().row() >= 9;
        }));
        QCOMPARE(model->index(9, 2).data().toString(), QStringLiteral("Değişti"));
    }

    // After a search the letter strip has not moved; clicking the tab that
    // is already chosen takes the search away.
    void chosenTabClickedAfterASearch_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QStringList>("names");
        // names are what the tab shows both before the search and after the second click.
        QTest::newRow("Genel") << "Genel" << QStringList{"Ahmet", "Bora", "ahu", "Zeki"};
        QTest::newRow("a letter") << "  a  " << QStringList{"Ahmet", "ahu"};
    }
    void chosenTabClickedAfterASearch()
    {
        QFETCH(QString, tab);
        QFETCH(QStringList, names);
        startUp([](TTable &t) { seedMembers(t, {"Ahmet", "Bora", "ahu", "Zeki"}); });
        AnaMenu1->yeBul1Click();
        clickTab(tab);
        QCOMPARE(visibleNames(), names);
        child<QLineEdit>(UyeListForm1, "Edit1")->setText(QStringLiteral("ze"));
        // The search finds Zeki by name even under "  a  ".
        click(UyeListForm1, "ToolButton1");
        QCOMPARE(visibleNames(), QStringList{"Zeki"});
        // A second click on the same tab takes the search away and brings back the tab's rows.
        // Genel then leaves the cursor unfiltered; a letter keeps its own filter.
        clickTab(tab);
        QCOMPARE(visibleNames(), names);
        QCOMPARE(members()->Filtered(), tab != QLatin1String("Genel"));
        QVERIFY(m_ui->errors().isEmpty());
    }

    // The walk of a print leaves the windows alone: they hear of it once, at
    // its end, and show the operator's member again, not the last one.
    void printingLeavesTheWindowsOnTheOperatorsRow()
    {
        // 90 members, so the print runs to at least two pages.
        startUp([](TTable &t) { seedMembers(t, numberedNames(90)); });
        copyTemplate("UyeList.qpf");
        AnaMenu1->yeBul1Click();
        openRegistration();
        TDBGrid *grid = UyeListForm1->DBGrid1;
        // Grid row index 4 is RecNo 5.
        grid->setCurrentIndex(grid->model()->index(4, 2));
        QCOMPARE(members()->RecNo(), 5);
        // Counts the notifications the registration window's data source receives during the
        // print.
        QSignalSpy heard(UyeKayitForm1->DataSource1, &TDataSource::dataChanged);
        int pages = 0;
        bool disabledDuringPreview = true;
        // The first modal is the progress window, let pass. The second is the preview, where the
        // page count and whether the cursor's controls are disabled are recorded.
        m_ui->modalActions << [](QDialog *) {} << [&](QDialog *dialog) {
            pages = qobject_cast<TqpPreviewForm *>(dialog)->Pages()->GetCount();
            disabledDuringPreview = members()->ControlsDisabled();
        };
        click(UyeListForm1, "ToolButton2");
        QVERIFY2(m_ui->errors().isEmpty(), qPrintable(m_ui->errors().join('\n')));
        QVERIFY2(pages >= 2, qPrintable(QString::number(pages))); // every member walked
        // By the time the preview shows, the controls are enabled again.
        QVERIFY(!disabledDuringPreview);
        // One notification for the whole walk, at its end.
        QCOMPARE(heard.count(), 1);
        QCOMPARE(members()->RecNo(), 5);
        QCOMPARE(grid->currentIndex().row(), 4);
        QCOMPARE(child<TDBEdit>(UyeKayitForm1, "DBEdit3")->text(), QStringLiteral("Üye 05"));
        // And the windows follow the cursor again.
        members()->Next();
        QCOMPARE(child<TDBEdit>(UyeKayitForm1, "DBEdit3")->text(), QStringLiteral("Üye 06"));
        QCOMPARE(grid->currentIndex().row(), 5);
    }

    // However the build ends, the windows get their controls and their row back.
    void printThatFailsOrStopsGivesTheWindowsBack_data()
    {
        QTest::addColumn<bool>("badField");
        QTest::addColumn<bool>("twoPasses");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("error in a field") << true << false << false;
        QTest::newRow("cancelled") << false << false << true;
        QTest::newRow("cancelled while counting pages") << false << true << true;
    }
    void printThatFailsOrStopsGivesTheWindowsBack()
    {
        QFETCH(bool, badField);
        QFETCH(bool, twoPasses);
        QFETCH(bool, cancel);
        startUp([](TTable &t) { seedMembers(t, numberedNames(90)); });
        copyTemplate("UyeList.qpf");
        // Loads the template into the report object directly so it can be altered.
        // DoublePassReport makes the build count pages in a first pass.
        TqpReport *report = UyeKayitForm1->qpReport1;
        QVERIFY(TemplateStore::Load(*report, QStringLiteral("UyeList.qpf")));
        report->DoublePassReport = twoPasses;
        if (badField) {
            // Replaces each text item whose lines mention AdiSoyadi with "[Bilinmeyen]", a
            // reference the build cannot resolve. At least one such item must be found.
            int changed = 0;
            for (int i = 0; i < report->Pages.GetCount(); ++i)
                for (TqpView *v : std::as_const(report->Pages.GetPages(i)->Items))
                    if (auto *memo = dynamic_cast<TqpMemoView *>(v); memo && memo->Memo.join(' ').contains("AdiSoyadi")) {
                        memo->Memo = QStringList{QStringLiteral("[Bilinmeyen]")};
                        ++changed;
                    }
            QVERIFY(changed > 0);
        }
        // Saves the altered template back where the print will load it: the server store or the
        // folder's file.
        if (onServer())
            TemplateStore::Save(*report, QStringLiteral("UyeList.qpf"));
        else
            report->SaveToFile(QStringLiteral("UyeList.qpf"));
        int stoppedAt = 0;
        // By the second page the walk has left RecNo 5; stoppedAt records where it stood when
        // cancelled.
        if (cancel)
            report->OnProgress = [report, &stoppedAt](int page) {
                // The second page: the walk is under way.
                if (page >= 2 && !report->Terminated) {
                    report->Terminated = true;
                    stoppedAt = UyeKayitForm1->Table1->RecNo();
                }
            };
        AnaMenu1->yeBul1Click();
        openRegistration();
        // The operator's row before the print.
        members()->setRecNo(5);
        click(UyeListForm1, "ToolButton2");
        // A failed field ends in a box; a cancellation must have happened past RecNo 5.
        if (badField)
            QVERIFY(!m_ui->boxes.isEmpty());
        else
            QVERIFY2(stoppedAt > 5, qPrintable(QString::number(stoppedAt)));
        // Afterwards the controls are enabled, row 5 is back, and the windows follow the next
        // move.
        QVERIFY(!members()->ControlsDisabled());
        QCOMPARE(members()->RecNo(), 5);
        QCOMPARE(child<TDBEdit>(UyeKayitForm1, "DBEdit3")->text(), QStringLiteral("Üye 05"));
        members()->Next();
        QCOMPARE(child<TDBEdit>(UyeKayitForm1, "DBEdit3")->text(), QStringLiteral("Üye 06"));
        QCOMPARE(UyeListForm1->DBGrid1->currentIndex().row(), 5);
    }

    // The list prints what the search left in the cursor; the member form
    // the current member; each through the preview.
    void printingFromBothWindows()
    {
        startUp([](TTable &t) { seedMembers(t, {"Ali Kaya", "Zeynep Şahin", "Zeki Demir"}); });
        // Both templates are copied, one for each print.
        for (const char *name : {"UyeForm.qpf", "UyeList.qpf"})
            copyTemplate(name);
        // "Ze" finds Zeynep Şahin and Zeki Demir regardless of case.
        child<QLineEdit>(UyeListForm1, "Edit1")->setText(QStringLiteral("Ze"));
        click(UyeListForm1, "ToolButton1");

        QStringList previewed;
        // Collects the preview's texts into previewed.
        const auto capture = previewTexts(previewed);
        // The progress window first, then the preview.
        const auto progress = [](QDialog *dialog) { QVERIFY(dialog->inherits("TqpProgressForm")); };
        m_ui->modalActions << progress << capture;
        click(UyeListForm1, "ToolButton2");
        QVERIFY2(previewed.contains(QStringLiteral("Zeynep Şahin")), qPrintable(previewed.join(QLatin1Char('|'))));
        QVERIFY(previewed.contains(QStringLiteral("Zeki Demir")));
        QVERIFY(!previewed.contains(QStringLiteral("Ali Kaya")));
        // The count printed is that of the searched rows.
        QVERIFY(previewed.contains(QStringLiteral("Toplam üye sayısı: 2")));

        // Zeki Demir (3) paid dues in three years; Ali Kaya's year stays out.
        {
            TTable dues;
            dues.TableName = QStringLiteral("Aidat.db");
            dues.Open();
            // Rows written straight to Aidat.db: three years of 120 for Zeki Demir (3) and one for
            // Ali Kaya (1).
            for (const auto &[no, year] : {std::pair{3, "2021"}, {3, "2022"}, {3, "2023"}, {1, "2019"}}) {
                dues.Append();
                dues.FieldByName(QStringLiteral("KayitNo"))->setAsFloat(no);
                dues.FieldByName(QStringLiteral("Yil"))->setAsString(QLatin1String(year));
                dues.FieldByName(QStringLiteral("Aidat"))->setAsFloat(120);
                dues.Post();
            }
        }
        previewed.clear();
        goTo(QStringLiteral("Zeki Demir"));
        m_ui->modalActions << progress << capture;
        click(UyeKayitForm1, "ToolButton7");
        QVERIFY(previewed.contains(QStringLiteral("Zeki Demir")));
        QVERIFY(!previewed.contains(QStringLiteral("Zeynep Şahin")));
        QVERIFY(previewed.contains(QStringLiteral("ÜYE KAYIT FORMU")));
        for (const char *year : {"2021", "2022", "2023"})
            QVERIFY2(previewed.contains(QLatin1String(year)), qPrintable(previewed.join(QLatin1Char('|'))));
        QVERIFY(!previewed.contains(QStringLiteral("2019")));
        // 3 × 120 = 360 on Zeki's form; Ali's 2019 row is not his and stays out.
        QVERIFY(previewed.contains(QStringLiteral("360,00 TL")));
        // The print opened the dues table and closed it again.
        QVERIFY(!UyeKayitForm1->Table2->Active());
        QVERIFY(m_ui->errors().isEmpty());
    }

    // A photo chosen in the registration window is stored as the file's
    // bytes, whatever its format; the member form prints it from the field.
    void memberPhotoPrintsOnTheForm_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("kind");
        // JPEG is printed as a JPEG picture; PNG is expected as gkBitmap.
        QTest::newRow("camera JPEG") << QByteArray("JPEG") << int(gkJPEG);
        QTest::newRow("PNG") << QByteArray("PNG") << int(gkBitmap);
    }
    void memberPhotoPrintsOnTheForm()
    {
        QFETCH(QByteArray, format);
        QFETCH(int, kind);
        startUp([](TTable &t) { seedMembers(t, {"Ali Kaya"}); });
        copyTemplate("UyeForm.qpf");
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray photo;
        QBuffer buffer(&photo);
        buffer.open(QIODevice::WriteOnly);
        // Saves the same image in the row's format; photo then holds exactly the file's bytes.
        QVERIFY(image.save(&buffer, format.constData()));
        goTo(QStringLiteral("Ali Kaya"));
        openRegistration();
        m_ui->fileNames << writeFile(QStringLiteral("foto.") + QString::fromLatin1(format).toLower(), photo);
        child<QAction>(UyeKayitForm1, "ResimEkle1")->trigger();
        click(UyeKayitForm1, "ToolButton1");
        // The field holds exactly the file's bytes, whatever the format.
        QCOMPARE(static_cast<TBlobField *>(field("Resim"))->AsBytes(), photo);

        int printedKind = -1;
        QByteArray printed;
        QSize printedSize;
        const auto capture = [&](QDialog *dialog) {
            auto *preview = qobject_cast<TqpPreviewForm *>(dialog);
            QVERIFY2(preview, dialog->metaObject()->className());
            TqpEMFPages &pages = *preview->Pages();
            QCOMPARE(pages.GetCount(), 1);
            // Loads page 0's objects before its Items are read.
            pages.ObjectsToPage(0);
            for (const TqpView *v : std::as_const(pages.GetPages(0).Page->Items))
                if (const auto *picture = dynamic_cast<const TqpPictureView *>(v)) {
                    printedKind = picture->Picture.Kind();
                    printed = picture->Picture.Data();
                    printedSize = picture->Picture.Size();
                }
        };
        m_ui->modalActions << [](QDialog *dialog) { QVERIFY(dialog->inherits("TqpProgressForm")); } << capture;
        click(UyeKayitForm1, "ToolButton7");
        QVERIFY2(m_ui->errors().isEmpty(), qPrintable(m_ui->errors().join(QLatin1Char('|'))));
        QCOMPARE(printedKind, kind);
        QCOMPARE(printed, photo);
        // The picture keeps the image's 64 × 48 size.
        QCOMPARE(printedSize, QSize(64, 48));
    }

    // Without template files the operator is told which file is missing and
    // no empty preview opens; editing opens the designer on an empty report.
    void printingWithoutTemplates()
    {
        // Points settings at the session folder, so the designer's saved state stays out of the
        // user's own configuration.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir->filePath(QStringLiteral("config")));
        startUp([](TTable &t) { seedMembers(t, {"Ali"}); });
        // On a server, the template table is emptied.
        if (onServer()) // a register whose templates were all deleted
            QVERIFY(QSqlQuery(RegisterAccess::ServerDatabase()).exec(QStringLiteral("DELETE FROM \"Sablon\"")));
        // Both print buttons are pressed with their templates absent; each gives one box and no
        // preview.
        click(UyeKayitForm1, "ToolButton7");
        click(UyeListForm1, "ToolButton2");
        QString designed;
        int objects = -1;
        // Queued for the designer that Dzenle1 opens below.
        m_ui->modalActions << [&](QDialog *d) {
            auto *designer = qobject_cast<TqpDesignerForm *>(d);
            QVERIFY(designer);
            designed = designer->CurDocName;
            objects = int(designer->State->Page()->Items.size());
            // Saving creates the missing template in the register.
            designer->SetModified(true);
            QVERIFY(designer->FileBtn3Click());
            designer->ExitBClick();
        };
        // Checks that the two prints showed no preview, before the designer runs.
        for (const QDialog *shown : std::as_const(m_ui->modalShown))
            QVERIFY(!shown->inherits("TqpPreviewForm"));
        // The designer window is gone once it returns.
        child<QAction>(UyeListForm1, "Dzenle1")->trigger();
        // Two boxes, in order: the form's template, then the list's.
        QCOMPARE(m_ui->boxes.size(), 2);
        QVERIFY2(m_ui->boxes.at(0).text.contains(QLatin1String("UyeForm.qpf")), qPrintable(m_ui->boxes.at(0).text));
        QVERIFY(m_ui->boxes.at(1).text.contains(QLatin1String("UyeList.qpf")));
        QCOMPARE(designed, QStringLiteral("UyeList.qpf"));
        // The designer started on an empty page.
        QCOMPARE(objects, 0);
        if (onServer()) {
            QSqlDatabase db = RegisterAccess::ServerDatabase();
            // Saving created exactly that one template in the database.
            QCOMPARE(ServerSchema::TemplateNames(db), QStringList{"UyeList.qpf"});
        } else {
            QVERIFY(QFileInfo::exists(QDir::current().filePath(QStringLiteral("UyeList.qpf"))));
        }
        QVERIFY(m_ui->errors().isEmpty());
    }

    // What the designer saves from "Düzenle" is what "Yazdır" prints next,
    // also after the other window's template was loaded in between.
    void editedTemplateIsWhatPrintsNext()
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir->filePath(QStringLiteral("config")));
        startUp([](TTable &t) { seedMembers(t, {"Ali", "Veli"}); });
        copyTemplate("UyeList.qpf");
        click(UyeKayitForm1, "ToolButton7"); // loads the other template first
        // Clears the boxes from that print, so the count below is only the designer's question.
        m_ui->boxes.clear();
        m_ui->modalActions << [](QDialog *d) {
            auto *designer = qobject_cast<TqpDesignerForm *>(d);
            QVERIFY(designer);
            QCOMPARE(designer->windowTitle(), QStringLiteral("Rapor düzenleyici - UyeList.qpf"));
            // Changes the first text view of the page to "Düzenlendi" and marks the report
            // modified.
            TqpMemoView *text = nullptr;
            for (TqpView *v : std::as_const(designer->State->Page()->Items))
                if (!text && v->Kind == vkText)
                    text = static_cast<TqpMemoView *>(v);
            QVERIFY(text);
            text->Memo = QStringList{QStringLiteral("Düzenlendi")};
            designer->SetModified(true);
            // Closing asks, and Yes saves.
            designer->ExitBClick();
        };
        // Yes to the designer's save question.
        m_ui->answers << QMessageBox::Yes;
        child<QAction>(UyeListForm1, "Dzenle1")->trigger();
        QCOMPARE(m_ui->boxes.size(), 1);
        QCOMPARE(m_ui->boxes.first().text, QStringLiteral("Degişiklikleri kaydet ya UyeList.qpf?"));

        QStringList printed;
        m_ui->modalActions << [](QDialog *dialog) { QVERIFY(dialog->inherits("TqpProgressForm")); }
                           << [&](QDialog *dialog) {
                                  auto *preview = qobject_cast<TqpPreviewForm *>(dialog);
                                  QVERIFY(preview);
                                  TqpEMFPages &pages = *preview->Pages();
                                  pages.ObjectsToPage(0);
                                  // Collects every text view's lines from the first preview page.
                                  for (const TqpView *v : std::as_const(pages.GetPages(0).Page->Items))
                                      if (const auto *m = dynamic_cast<const TqpMemoView *>(v))
                                          printed << m->Memo;
                              };
        click(UyeListForm1, "ToolButton2");
        QVERIFY2(printed.contains(QStringLiteral("Düzenlendi")), qPrintable(printed.join(QLatin1Char('|'))));
        QVERIFY(m_ui->errors().isEmpty());
    }

    // The system asks the program to end (a session ending without asking,
    // a shutdown): a changed row is saved and the program ends; a row that
    // cannot be saved keeps the program open, saying so.
    void terminationSignalKeepsTheTyping_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("saved") << false;
        QTest::newRow("save refused") << true;
    }

    void terminationSignalKeepsTheTyping()
    {
        QFETCH(bool, refused);
        // Prepares and seeds the register without starting the program, because RunZelvan below
        // starts it.
        prepareRegister();
        {
            TTable t;
            t.DatabaseName = where();
            t.TableName = QStringLiteral("Uye.db");
            t.Open();
            seedMembers(t, {"Ali", "Veli"});
        }
        bool stayedOpen = false;
        QString nameAfter;
        // Queued to run once the program's event loop is running.
        QTimer::singleShot(0, app(), [&] {
            goTo("Veli");
            openRegistration();
            retype(child<TDBEdit>(UyeKayitForm1, "DBEdit3"), QStringLiteral("Veli Can"));
            // Number 1 belongs to Ali, so the save the signal causes is refused.
            if (refused)
                retype(child<TDBEdit>(UyeKayitForm1, "DBEdit1"), QStringLiteral("1"));
            ::raise(SIGTERM);
            // The signal is handled by the message loop.
            QVERIFY(QTest::qWaitFor([&] { return !m_ui->errors().isEmpty() || members()->State() == dsBrowse; }, 5000));
            // Waits up to 5 seconds for the signal's handling: an error means the save was
            // refused, dsBrowse means it was stored and the program ends on its own.
            if (members()->State() == dsBrowse)
                return;
            // Still running: the operator finds the typing and leaves.
            stayedOpen = true;
            nameAfter = child<TDBEdit>(UyeKayitForm1, "DBEdit3")->text();
            click(UyeKayitForm1, "ToolButton2");
            AnaMenu1->k1Click();
        });
        // Runs the program on the register with the queued lambda inside it; its exit status is 0
        // in both cases.
        QCOMPARE(RunZelvan(*app(), {QStringLiteral("zelvan"), where()}), 0);
        QCOMPARE(stayedOpen, refused);
        // When refused, the typing stayed on screen, but the stored row is unchanged.
        QCOMPARE(storedNames(), QStringList({"Ali", refused ? "Veli" : "Veli Can"}));
        if (refused) {
            QCOMPARE(nameAfter, QStringLiteral("Veli Can"));
            // The last error says the program stayed open.
            QVERIFY2(!m_ui->errors().isEmpty() && m_ui->errors().last().contains(QStringLiteral("program açık kaldı")), qPrintable(m_ui->errors().join(QLatin1Char(10))));
        }
    }

    // ------------------------------------------------------------ one register, one program that writes it

    // A program that may only read the register: on a folder a second one,
    // the first here being the real program started by the test; on a
    // server one whose database role may only read. Declined, nothing
    // opens; accepted, every window shows the members and every editing
    // command is disabled and says why. When a folder's holder is killed
    // its lock is taken over.
    void secondProgramOpensTheRegisterReadOnly()
    {
        prepareRegister();
        {
            TTable t;
            t.DatabaseName = where();
            t.TableName = QStringLiteral("Uye.db");
            t.Open();
            seedMembers(t, {"Ali", "Veli"});
        }
        QProcess holder;
        // The lock file sits in the session folder.
        const QString lockFile = m_dir->filePath(QLatin1String(TRegisterLock::kFileName));
        QStringList said{QStringLiteral("salt okunur açılsın mı")}; // by the question
        if (onServer()) {
            // Takes the database name from the URI path, creates a role that may only read it, and
            // reconnects the session with that role.
            const QString database = QUrl(m_uri).path().mid(1);
            const QString reader = QStringLiteral("okur_") + database;
            QVERIFY2(sessionServer()->CreateRole(reader, true), qPrintable(sessionServer()->Error()));
            m_uri = sessionServer()->Uri(database, reader);
            said << QStringLiteral("yalnızca okuma izni");
        } else {
            // The holder is the real program, off-screen, with its own settings folder, started on
            // the session folder.
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir->filePath(QStringLiteral("config")));
            holder.setProcessEnvironment(env);
            holder.start(QStringLiteral(ZELVAN_PROGRAM), {m_dir->path()});
            QVERIFY(holder.waitForStarted());
            const QByteArray holderPid = "pid=" + QByteArray::number(holder.processId());
            // Waits up to 30 seconds until the lock file carries the holder's pid, so the holder
            // has the lock before this process asks for it.
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    QFile f(lockFile);
                    return f.open(QIODevice::ReadOnly) && f.readAll().contains(holderPid);
                }(),
                30000);
            // On a folder, the question must name the holder's host, its user and the date it
            // opened.
            said << QSysInfo::machineHostName() << QString::fromLocal8Bit(qgetenv("USER"))
                 << QStringLiteral("Açıldığı zaman: %1").arg(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        }

        // Declined: the program ends at once, no window made.
        m_ui->answers << QMessageBox::No;
        // Declined, the run returns 0 and no form exists.
        QCOMPARE(RunZelvan(*app(), {QStringLiteral("zelvan"), where()}), 0);
        QVERIFY(app()->Forms().isEmpty());
        QCOMPARE(m_ui->boxes.size(), 1);
        const QString question = m_ui->boxes[0].text;
        // Empty parts, such as an unset USER, are not checked.
        for (const QString &part : std::as_const(said))
            if (!part.isEmpty())
                QVERIFY2(question.contains(part), qPrintable(question));
        QCOMPARE(m_ui->boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);

        // Accepted: read-only.
        m_ui->answers << QMessageBox::Yes;
        // Accepted with the queued Yes, the session starts read-only.
        startUp();
        const QString why = RegisterAccess::ReadOnlyReason();
        QVERIFY2(why.contains(onServer() ? QStringLiteral("rolünüz yalnızca okuma") : QSysInfo::machineHostName()),
                 qPrintable(why));
        QCOMPARE(members()->RecordCount(), 2);
        // The disabled new-member command carries the reason as its tooltip.
        auto *newMember = AnaMenu1->findChild<QAction *>(QStringLiteral("ToolButton1"));
        QVERIFY(!newMember->isEnabled());
        QCOMPARE(newMember->toolTip(), why);
        QVERIFY(!AnaMenu1->findChild<QAction *>(QStringLiteral("yeGirii1"))->isEnabled());
        goTo("Veli");
        openRegistration();
        // Saving, deleting, both calendar buttons and both dues-row buttons are disabled, each
        // showing the reason.
        for (const char *button : {"ToolButton1", "ToolButton3", "SpeedButton1", "SpeedButton2", "SpeedButton5", "SpeedButton6"}) {
            QVERIFY2(!child<QToolButton>(UyeKayitForm1, button)->isEnabled(), button);
            QCOMPARE(child<QToolButton>(UyeKayitForm1, button)->toolTip(), why);
        }
        for (const char *action : {"Dzenle1", "ResimEkle1", "ResimSil1"})
            QVERIFY2(!child<QAction>(UyeKayitForm1, action)->isEnabled(), action);
        QVERIFY(!child<QAction>(UyeListForm1, "Dzenle1")->isEnabled());
        QVERIFY(child<QToolButton>(UyeKayitForm1, "ToolButton7")->isEnabled()); // printing stays
        QVERIFY(duesGrid()->ReadOnly()); // the dues rows too
        // The dues table is open, for reading only.
        QVERIFY(UyeKayitForm1->Table2->Active());
        auto *name = child<TDBEdit>(UyeKayitForm1, "DBEdit3");
        QVERIFY(name->isReadOnly());
        // Keys typed into the read-only name editor change nothing and start no edit.
        QTest::keyClicks(name, QStringLiteral(" Can"));
        QCOMPARE(name->text(), QStringLiteral("Veli"));
        QCOMPARE(members()->State(), dsBrowse);
        QVERIFY(!SehirTanim1->findChild<QToolButton *>(QStringLiteral("nbInsert"))->isEnabled());
        // The data layer refuses as well, with the reason.
        for (const auto &change : std::initializer_list<std::function<void()>>{
                 [] { members()->Edit(); }, [] { members()->Append(); }, [] { members()->Delete(); },
                 [] { UyeKayitForm1->Table2->Append(); },
                 [] { SehirTanim1->Table1->Edit(); }})
            try {
                // Reaching QFAIL would mean the change raised no exception.
                change();
                QFAIL("a read-only register took a change");
            } catch (const EDatabaseError &e) {
                // The database error carries the same reason the windows show.
                QVERIFY2(e.message().contains(why), qPrintable(e.message()));
            }
        // Browsing and searching work.
        AnaMenu1->yeBul1Click();
        child<QLineEdit>(UyeListForm1, "Edit1")->setText(QStringLiteral("ve"));
        click(UyeListForm1, "ToolButton1");
        QCOMPARE(visibleNames(), QStringList{"Veli"});
        QCOMPARE(storedNames(), QStringList({"Ali", "Veli"}));
        if (onServer())
            return;

        // A holder that crashes leaves its file; the lock itself is free.
        holder.kill();
        // Killed, the holder leaves its lock file behind.
        QVERIFY(holder.waitForFinished());
        QVERIFY(QFile::exists(lockFile));
        // A new lock succeeds despite the leftover file and writes this process's pid into it.
        TRegisterLock next;
        QCOMPARE(next.TryLock(m_dir->path()), TRegisterLock::Locked);
        QFile f(lockFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("pid=" + QByteArray::number(QCoreApplication::applicationPid())));
    }

    // The program holds its register from start to end, and lets it go when it ends.
    void theRegisterIsLockedForTheProgramsRun()
    {
        // Only folder registers have a lock file.
        FOLDER_ONLY("the folder's lock file");
        MemberStore::PrepareWorkingFolder(m_dir->path());
        TRegisterLock::Result whileRunning = TRegisterLock::NotPossible;
        qint64 holderPid = 0;
        // Runs inside the program: a second lock attempt from the same process finds the register
        // held, with this process's pid.
        QTimer::singleShot(0, app(), [&] {
            TRegisterLock other;
            whileRunning = other.TryLock(m_dir->path());
            holderPid = other.holder().pid;
            AnaMenu1->k1Click();
        });
        QCOMPARE(RunZelvan(*app(), {QStringLiteral("zelvan"), m_dir->path()}), 0);
        QCOMPARE(whileRunning, TRegisterLock::HeldElsewhere);
        QCOMPARE(holderPid, QCoreApplication::applicationPid());
        // Once the run ends the lock file is gone, and a new lock succeeds.
        QVERIFY(!QFile::exists(m_dir->filePath(QLatin1String(TRegisterLock::kFileName))));
        TRegisterLock after;
        QCOMPARE(after.TryLock(m_dir->path()), TRegisterLock::Locked);
    }

    // A folder the program may not write opens read-only after asking.
    void readOnlyFolderOpensReadOnly()
    {
        FOLDER_ONLY("the folder's permissions");
        MemberStore::PrepareWorkingFolder(m_dir->path());
        // The folder refuses writes while this object lives.
        const WriteRefused refused(m_dir->path());
        // Yes to the question about opening read-only.
        m_ui->answers << QMessageBox::Yes;
        startUp();
        QCOMPARE(m_ui->boxes.size(), 1);
        QVERIFY2(m_ui->boxes[0].text.contains(QStringLiteral("salt okunur")), qPrintable(m_ui->boxes[0].text));
        QVERIFY(RegisterAccess::ReadOnly());
        QVERIFY(!child<QToolButton>(UyeKayitForm1, "ToolButton1")->isEnabled());
    }

    // What another program did underneath, or a disk that refuses the
    // write: the save or delete is refused in Turkish, saying what to do,
    // nothing is reported as done, and the typing stays on the form.
    void refusedWritesKeepTheTyping_data()
    {
        QTest::addColumn<QString>("underneath");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("recoverable"); // once the cause is gone, Kaydet stores the typing
        QTest::newRow("row deleted by another program") << "deleted" << "başka bir program tarafından silinmiş" << false;
        QTest::newRow("full disk") << "full" << "Diskte yer açın" << true;
        QTest::newRow("file size limit") << "limit" << "Diskte yer açın" << true;
        QTest::newRow("read-only folder") << "read-only" << "salt okunur" << true;
    }

    void refusedWritesKeepTheTyping()
    {
        QFETCH(QString, underneath);
        QFETCH(QString, message);
        QFETCH(bool, recoverable);
        // Only the "deleted" row runs on a server too.
        if (underneath != QLatin1String("deleted"))
            FOLDER_ONLY("the folder's disk and permissions");
        std::unique_ptr<SmallDisk> disk;
        if (underneath == QLatin1String("full")) {
            // Mounted before startUp, so the register is created on the small disk.
            disk = std::make_unique<SmallDisk>(m_dir->path());
            if (!disk->mounted)
                QSKIP("no tmpfs can be mounted here; the file size limit row stands in");
        }
        startUp([](TTable &t) { seedMembers(t, {"Ali", "Veli", "Zeki"}); });
        goTo("Veli");
        openRegistration();
        auto *name = child<TDBEdit>(UyeKayitForm1, "DBEdit3");
        retype(name, QStringLiteral("Veli Can"));
        std::unique_ptr<WriteRefused> readOnly;
        std::unique_ptr<SizeLimit> limit;
        if (underneath == QLatin1String("deleted")) {
            TTable other; // a second connection, as another program has
            other.TableName = QStringLiteral("Uye.db");
            other.Open();
            // RecNo 2 is Veli.
            other.setRecNo(2);
            QCOMPARE(other.FieldByName(QStringLiteral("AdiSoyadi"))->AsString(), QStringLiteral("Veli"));
            other.Delete();
        } else if (underneath == QLatin1String("full")) {
            // Fills the disk only now, after start-up had the room it needed.
            disk->fill();
        } else if (underneath == QLatin1String("limit")) {
            // From here on, every write that grows a file fails.
            limit = std::make_unique<SizeLimit>();
        } else {
            readOnly = std::make_unique<WriteRefused>(m_dir->path());
        }
        // On a server the refusal says who deleted the row and when, in the
        // window that lets the operator decide; here they decide later.
        QString error;
        // On a server the conflict window opens; Kapat closes it and leaves the typing.
        if (onServer())
            m_ui->modalActions << answerConflict(error, &TCakismaForm1::Kapat);
        click(UyeKayitForm1, "ToolButton1");
        // On a folder there is one error. On a server the message comes from the conflict window.
        QCOMPARE(m_ui->errors().size(), onServer() ? 0 : 1);
        if (!onServer())
            error = m_ui->errors()[0];
        for (const QString &part : onServer() ? QStringList{"tarafından", "tarihinde silindi", kNotSavedTypingKept}
                                              : QStringList{message})
            QVERIFY2(error.contains(part), qPrintable(error));
        // For recoverable causes the message tells the operator to press "Kaydet" again.
        if (recoverable)
            QVERIFY2(error.contains(QStringLiteral("\"Kaydet\"")), qPrintable(error));
        // The message must not contain raw English driver text.
        QVERIFY2(!error.contains(QLatin1String("database")) && !error.contains(QLatin1String("disk is full")),
                 qPrintable(error));
        QVERIFY(UyeKayitForm1->isVisible());
        QCOMPARE(members()->State(), dsEdit);
        QCOMPARE(name->text(), QStringLiteral("Veli Can"));
        // Removes the causes before the stored rows are read and before "Kaydet" is pressed again.
        limit.reset();
        readOnly.reset();
        if (disk)
            disk->empty();
        // In the "deleted" case Veli is gone; in the others Veli is stored unchanged.
        QCOMPARE(storedNames(), underneath == QLatin1String("deleted") ? QStringList({"Ali", "Zeki"})
                                                                       : QStringList({"Ali", "Veli", "Zeki"}));
        if (!recoverable)
            return;
        // The cause gone, "Kaydet" again stores what was typed.
        click(UyeKayitForm1, "ToolButton1");
        // Still only the one error from the first attempt.
        QCOMPARE(m_ui->errors().size(), 1);
        QVERIFY(!UyeKayitForm1->isVisible());
        QCOMPARE(storedNames(), QStringList({"Ali", "Veli Can", "Zeki"}));
        // Ends the session while the small disk is still mounted, unmounts the disk, then begins a
        // fresh session so cleanup has one to end.
        endSession();
        disk.reset();
        QVERIFY(beginSession());
    }

    // Deleting a member another program deleted first is not reported as done.
    void deletingARowDeletedUnderneath()
    {
        startUp([](TTable &t) { seedMembers(t, {"Ali", "Veli"}); });
        goTo("Veli");
        openRegistration();
        {
            TTable other;
            other.TableName = QStringLiteral("Uye.db");
            other.Open();
            // Deletes the last row, Veli, through a second cursor.
            other.Last();
            other.Delete();
        }
        m_ui->answers << QMessageBox::Yes;
        // A server says who deleted it and when, in the conflict window, where
        // the operator accepts the deletion.
        QString said;
        // On a server, Sunucudaki accepts the server's state, which is the deletion.
        if (onServer())
            m_ui->modalActions << answerConflict(said, &TCakismaForm1::Sunucudaki);
        click(UyeKayitForm1, "ToolButton3");
        // The deletion is not announced as done.
        QVERIFY(!boxTexts().contains(QStringLiteral("Kayıt Silinidi!")));
        if (onServer()) {
            QVERIFY(m_ui->errors().isEmpty());
        } else {
            QCOMPARE(m_ui->errors().size(), 1);
            said = m_ui->errors()[0];
        }
        const QString why = onServer() ? QStringLiteral("tarihinde silindi. Silinecek bir kayıt kalmadı.")
                                       : QStringLiteral("başka bir program tarafından silinmiş");
        QVERIFY2(said.contains(why), qPrintable(said));
        QCOMPARE(storedNames(), QStringList{"Ali"});
    }

    // A new member's number taken in the meantime: the next free one, and
    // the operator is told which.
    void newMemberNumberTakenMeanwhile()
    {
        startUp([](TTable &t) { seedMembers(t, {"Ali"}); });
        AnaMenu1->yeGirii1Click();
        // The new member gets number 2, one past Ali.
        QCOMPARE(field("KayitNo")->AsFloat(), 2.0);
        retype(child<TDBEdit>(UyeKayitForm1, "DBEdit3"), QStringLiteral("Yeni"));
        {
            TTable other;
            other.TableName = QStringLiteral("Uye.db");
            other.Open();
            // Meanwhile another cursor takes number 2.
            other.Append();
            other.FieldByName(QStringLiteral("KayitNo"))->setAsFloat(2);
            other.FieldByName(QStringLiteral("AdiSoyadi"))->setAsString(QStringLiteral("Başka"));
            other.Post();
        }
        click(UyeKayitForm1, "ToolButton1");
        QVERIFY2(m_ui->errors().isEmpty(), qPrintable(m_ui->errors().join('\n')));
        QCOMPARE(m_ui->boxes.size(), 1);
        // The box names the number given up and the number used instead.
        QVERIFY2(m_ui->boxes[0].text.contains(QStringLiteral("Kayıt No 2")) && m_ui->boxes[0].text.contains(QStringLiteral("3 numarasıyla")),
                 qPrintable(m_ui->boxes[0].text));
        QVERIFY(!UyeKayitForm1->isVisible());
        TTable stored;
        stored.TableName = QStringLiteral("Uye.db");
        stored.Open();
        stored.Last();
        QCOMPARE(stored.FieldByName(QStringLiteral("AdiSoyadi"))->AsString(), QStringLiteral("Yeni"));
        // 3, the next free number.
        QCOMPARE(stored.FieldByName(QStringLiteral("KayitNo"))->AsFloat(), 3.0);
    }

    // ------------------------------------------------------------ the list shows its columns

    // Sixty ordinary members: the list opens showing every column whole,
    // without scrolling sideways, within the screen; a column follows the
    // values present, not the field's full size; a value cut short shows
    // whole in a tooltip.
    void listOpensShowingEveryColumn()
    {
        startUp([](TTable &t) {
            const QStringList names{"Ahmet Yılmaz", "Ayşe Kaya", "Mehmet Öztürk", "Fatma Şahin", "Mustafa Çelik",
                                    "Zeynep Aydın"};
            // 60 rows; the names cycle through the six by i % 6.
            for (int i = 1; i <= 60; ++i) {
                t.Append();
                t.FieldByName(QStringLiteral("KayitNo"))->setAsFloat(i);
                t.FieldByName(QStringLiteral("Tarih"))->setAsString(QStringLiteral("12.03.2024"));
                t.FieldByName(QStringLiteral("AdiSoyadi"))->setAsString(names[i % names.size()]);
                t.FieldByName(QStringLiteral("IsTel"))->setAsString(QStringLiteral("0312 555 12 %1").arg(i, 2, 10, QLatin1Char('0')));
                t.FieldByName(QStringLiteral("EvTel"))->setAsString(QStringLiteral("0312 444 10 %1").arg(i, 2, 10, QLatin1Char('0')));
                t.FieldByName(QStringLiteral("Gsm"))->setAsString(QStringLiteral("0532 123 45 %1").arg(i, 2, 10, QLatin1Char('0')));
                t.FieldByName(QStringLiteral("Mahalle"))->setAsString(QStringLiteral("Cumhuriyet"));
                t.FieldByName(QStringLiteral("KanGrubu"))->setAsString(QStringLiteral("AB rh (+)"));
                t.Post();
            }
        });
        AnaMenu1->yeBul1Click();
        QVERIFY(QTest::qWaitForWindowExposed(UyeListForm1));
        TDBGrid *grid = UyeListForm1->DBGrid1;
        // The window fits the available screen width.
        QVERIFY(UyeListForm1->frameGeometry().width() <= UyeListForm1->screen()->availableGeometry().width());
        int columns = 0;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            columns += grid->columnWidth(c);
        QVERIFY2(columns <= grid->viewport()->width(),
                 qPrintable(QStringLiteral("columns %1, room %2").arg(columns).arg(grid->viewport()->width())));
        // No horizontal scrolling is possible.
        QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
        // Ordinary names take far less than the fifty characters the field holds.
        const int name = grid->columnWidth(2);
        // The name column must be narrower than half the width of fifty digits, so it follows the
        // names present rather than the field's size.
        QVERIFY(name < grid->fontMetrics().horizontalAdvance(QString(50, QLatin1Char('0'))) / 2);
        // Cast to the base class for the same reason as in listColumnsFitCaptionsAndFullValues:
        // QTableView's override is protected.
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            QVERIFY(static_cast<const QAbstractItemView *>(grid)->sizeHintForColumn(c) <= grid->columnWidth(c));

        // A longer value saved widens its column.
        goTo(QStringLiteral("Ayşe Kaya"));
        members()->Edit();
        field("AdiSoyadi")->setAsString(QStringLiteral("Ayşe Kaya Karaosmanoğlu Çelikkanatlı"));
        members()->Post();
        // Posting a longer name widens the column.
        QVERIFY(grid->columnWidth(2) > name);
        QVERIFY(static_cast<const QAbstractItemView *>(grid)->sizeHintForColumn(2) <= grid->columnWidth(2));

        // Narrowed by the operator, a cut value shows whole in a tooltip.
        grid->setColumnWidth(2, 30);
        // With the column narrowed by hand to 30 pixels, the current row's name cell must answer a
        // tooltip event with the full name.
        const int row = grid->currentIndex().row();
        const QPoint at = grid->visualRect(grid->model()->index(row, 2)).center();
        // The tooltip event at the cell's centre, together with that point in global coordinates.
        QHelpEvent help(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &help);
        QCOMPARE(QToolTip::text(), QStringLiteral("Ayşe Kaya Karaosmanoğlu Çelikkanatlı"));
        // Hides the tooltip so it does not outlive the test.
        QToolTip::hideText();
    }

    // ------------------------------------------------------------ picture dialog and templates

    // The open dialog for a photo previews the file chosen.
    void pictureDialogPreviewsTheFile()
    {
        startUp([](TTable &t) { seedMembers(t, {"Ali"}); });
        goTo("Ali");
        openRegistration();
        const QString photo = writeFile(QStringLiteral("foto.jpg"), pictureBytes(Qt::green, 400, 200));
        const QString text = writeFile(QStringLiteral("notlar.txt"), "resim değil");
        QString shown, info, refusedInfo;
        bool previewed = false;
        m_ui->modalActions << [&](QDialog *d) {
            auto *dialog = qobject_cast<TOpenPictureDialog *>(d);
            QVERIFY(dialog);
            QCOMPARE(dialog->objectName(), QStringLiteral("OpenPictureDialog1"));
            // currentChanged is what the dialog emits when the operator highlights a file: first
            // the text file, then the photo.
            emit dialog->currentChanged(text);
            refusedInfo = dialog->PreviewInfo->text();
            emit dialog->currentChanged(photo);
            const QPixmap pixmap = dialog->Preview->pixmap();
            // The preview must fit its area and be green at its centre.
            previewed = !pixmap.isNull() && pixmap.width() <= dialog->Preview->width()
                        && pixmap.toImage().pixelColor(pixmap.width() / 2, pixmap.height() / 2).green() > 200;
            info = dialog->PreviewInfo->text();
            // Closes the dialog with the photo chosen.
            TScriptedUi::ChooseFile(dialog, photo);
        };
        child<QAction>(UyeKayitForm1, "ResimEkle1")->trigger();
        QVERIFY(previewed);
        QCOMPARE(info, QStringLiteral("400 × 200 piksel"));
        QVERIFY2(refusedInfo.contains(QStringLiteral("resim değil")), qPrintable(refusedInfo));
        // The stored picture equals a fresh encoding of the same image.
        QCOMPARE(child<TDBImage>(UyeKayitForm1, "DBImage1")->PictureData(), pictureBytes(Qt::green, 400, 200));
    }

    // Designing a member template starts on the member table, then the dues.
    void designerFieldsStartOnTheMemberTable()
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir->filePath(QStringLiteral("config")));
        startUp([](TTable &t) { seedMembers(t, {"Ali"}); });
        QStringList dataSets;
        m_ui->modalActions << [&](QDialog *d) {
            auto *designer = qobject_cast<TqpDesignerForm *>(d);
            QVERIFY(designer);
            auto *fields = designer->findChild<TqpInsFieldsForm *>();
            QVERIFY(fields);
            // Lists the data sets from the one the field list starts on.
            QComboBox *box = fields->List->DataSets;
            for (int i = box->currentIndex(); i < box->count(); ++i)
                dataSets << box->itemText(i);
        };
        child<QAction>(UyeKayitForm1, "Dzenle1")->trigger();
        QVERIFY(dataSets.size() >= 2);
        // Table1 (the member table) must come first, then Table2 (the dues table).
        QCOMPARE(dataSets.mid(0, 2), QStringList({"Table1", "Table2"}));
    }

    // ------------------------------------------------------------ the legal register

    // The identity number at save: refused with the field named and the
    // typing kept, a foreign member's number not held to the Turkish rule,
    // an unchanged number never checked, a shared number saved only when
    // the operator confirms.
    void identityNumberAtSave_data()
    {
        QTest::addColumn<QString>("nationality"); // typed over Uyrugu, or empty to keep "T.C."
        QTest::addColumn<QString>("number");      // typed over KimlikNo, or empty to keep the stored one
        QTest::addColumn<QMessageBox::StandardButton>("answer"); // to the shared-number question
        QTest::addColumn<QString>("error");       // part of the error shown
        QTest::addColumn<bool>("stored");
        const auto none = QMessageBox::NoButton;
        // Each row gives the nationality and number typed, the answer to the shared-number
        // question, the error part expected, and whether the row is stored.
        QTest::newRow("valid") << "" << "10000000146" << none << "" << true;
        QTest::newRow("11th digit wrong") << "" << "10000000147" << none << "Kimlik No alanı" << false;
        QTest::newRow("ten digits") << "" << "1000000014" << none << "11 haneli" << false;
        QTest::newRow("foreign member") << "Alman" << "10000000147" << none << "" << true;
        QTest::newRow("unchanged invalid number") << "" << "" << none << "" << true;
        QTest::newRow("shared, confirmed") << "" << "12345678950" << QMessageBox::Yes << "" << true;
        QTest::newRow("shared, declined") << "" << "12345678950" << QMessageBox::No << "" << false;
    }
    void identityNumberAtSave()
    {
        QFETCH(QString, nationality);
        QFETCH(QString, number);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(QString, error);
        QFETCH(bool, stored);
        startUp([](TTable &t) {
            seedMembers(t, {"Ali", "Veli"});
            // Ali holds 12345678950. Veli holds "99999", five digits, which stays accepted as long
            // as it is not typed again.
            for (const auto &[no, kimlik] : {std::pair(1, "12345678950"), std::pair(2, "99999")}) {
                t.setRecNo(no);
                t.Edit();
                t.FieldByName(QStringLiteral("Uyrugu"))->setAsString(QStringLiteral("T.C."));
                t.FieldByName(QStringLiteral("KimlikNo"))->setAsString(QLatin1String(kimlik));
                t.Post();
            }
        });
        goTo("Veli");
        openRegistration();
        retype(child<TDBEdit>(UyeKayitForm1, "DBEdit3"), QStringLiteral("Veli Can"));
        // DBEdit7 is the Uyruğu editor.
        if (!nationality.isEmpty())
            retype(child<TDBEdit>(UyeKayitForm1, "DBEdit7"), nationality);
        // DBEdit4 is the Kimlik No editor.
        if (!number.isEmpty())
            retype(child<TDBEdit>(UyeKayitForm1, "DBEdit4"), number);
        // Queues an answer only for the rows that expect the question.
        if (answer != QMessageBox::NoButton)
            m_ui->answers << answer;
        click(UyeKayitForm1, "ToolButton1");
        // The question, titled "Aynı Kimlik No", names Ali and his number. It must appear exactly
        // in the rows that give an answer.
        const bool asked = std::any_of(m_ui->boxes.begin(), m_ui->boxes.end(), [](const auto &b) {
            return b.title == QStringLiteral("Aynı Kimlik No") && b.text.contains(QStringLiteral("Ali (Kayıt No 1): 12345678950"));
        });
        QCOMPARE(asked, answer != QMessageBox::NoButton);
        if (error.isEmpty()) {
            QVERIFY2(m_ui->errors().isEmpty(), qPrintable(m_ui->errors().join('\n')));
        } else {
            QCOMPARE(m_ui->errors().size(), 1);
            QVERIFY2(m_ui->errors()[0].contains(error), qPrintable(m_ui->errors()[0]));
        }
        QCOMPARE(storedNames(), QStringList({"Ali", stored ? "Veli Can" : "Veli"}));
        // The window closes exactly when the row was stored.
        QCOMPARE(UyeKayitForm1->isVisible(), !stored);
        if (!stored) {
            // The typing stays, on the page of the field.
            QCOMPARE(members()->State(), dsEdit);
            // The typed number stays in the editor.
            QCOMPARE(child<TDBEdit>(UyeKayitForm1, "DBEdit4")->text(), number);
        }
    }

    // "Üyelikten Çıkar" records the date and reason and keeps the member;
    // "Sil" on a member of the register book offers it first, and deleting
    // outright stays possible.
    void leavingInsteadOfDeleting()
    {
        startUp([](TTable &t) {
            seedMembers(t, {"Ali", "Veli", "Zeki"});
            t.setRecNo(2);
            t.Edit();
            // Veli has an entry date, so "Sil" on him offers recording the leaving first.
            t.FieldByName(QStringLiteral("GirisTarihi"))->setValue(QDate(2020, 5, 1));
            t.Post();
        });
        // Index 2 is "Tümü", so a member who has left stays in the cursor and goTo still finds
        // him.
        child<QComboBox>(UyeListForm1, "ComboBox2")->setCurrentIndex(2); // every member
        goTo("Veli");
        openRegistration();
        // The leaving dialog starts on today's date. The test sets 30.06.2024 and "Vefat", then
        // accepts.
        m_ui->modalActions << [](QDialog *d) {
            auto *q = qobject_cast<TUyelikCikis1 *>(d);
            QVERIFY(q);
            QCOMPARE(q->DateEdit1->date(), QDate::currentDate());
            q->DateEdit1->setDate(QDate(2024, 6, 30));
            q->ComboBox1->setCurrentText(QStringLiteral("Vefat"));
            d->accept();
        };
        click(UyeKayitForm1, "ToolButton11");
        QVERIFY2(m_ui->errors().isEmpty(), qPrintable(m_ui->errors().join('\n')));
        QCOMPARE(m_ui->boxes.last().text, QStringLiteral("Üyelikten çıkış kaydedildi: Veli, 30.06.2024, Vefat. Üye, kayıt "
                                                         "defterinde \"Ayrılanlar\" arasında kalır."));
        // Leaving keeps the member's row.
        QCOMPARE(storedNames(), QStringList({"Ali", "Veli", "Zeki"}));
        goTo("Veli");
        QCOMPARE(field("CikisTarihi")->Value().toDate(), QDate(2024, 6, 30));
        QCOMPARE(field("CikisNedeni")->AsString(), QStringLiteral("Vefat"));

        // Sil on the member with an entry date: called off, then deleted after all.
        m_ui->answers << QMessageBox::Cancel;
        // Cancel calls the deletion off.
        click(UyeKayitForm1, "ToolButton3");
        QCOMPARE(m_ui->boxes.last().title, QStringLiteral("Kayıt Silinecek?"));
        QVERIFY(m_ui->boxes.last().text.contains(QStringLiteral("üyelikten çıkışı kaydedilsin mi")));
        QCOMPARE(storedNames(), QStringList({"Ali", "Veli", "Zeki"}));
        // No declines recording the leaving; the plain question follows, and Yes deletes.
        m_ui->answers << QMessageBox::No << QMessageBox::Yes;
        click(UyeKayitForm1, "ToolButton3");
        // The plain question is the last box but one.
        QCOMPARE(m_ui->boxes.at(m_ui->boxes.size() - 2).text, QStringLiteral("Silmek istediğinize eminmisiniz?"));
        QCOMPARE(storedNames(), QStringList({"Ali", "Zeki"}));

        // A member with dues rows is offered the same; answering yes records the leaving.
        goTo("Zeki");
        {
            TTable dues; // past the windows, as another program books it
            dues.TableName = QStringLiteral("Aidat.db");
            dues.Open();
            dues.Append();
            // A dues row for Zeki (3).
            dues.FieldByName(QStringLiteral("KayitNo"))->setAsFloat(3);
            dues.FieldByName(QStringLiteral("Yil"))->setAsString(QStringLiteral("2024"));
            dues.Post();
        }
        // Yes records the leaving. The dialog, accepted as it opens, gives today's date and
        // "İstifa".
        m_ui->answers << QMessageBox::Yes;
        m_ui->modalActions << [](QDialog *d) { d->accept(); };
        click(UyeKayitForm1, "ToolButton3");
        QCOMPARE(storedNames(), QStringList({"Ali", "Zeki"}));
        goTo("Zeki");
        QCOMPARE(field("CikisTarihi")->Value().toDate(), QDate::currentDate());
        QCOMPARE(field("CikisNedeni")->AsString(), QStringLiteral("İstifa"));
        // A member without either is deleted with the plain question.
        goTo("Ali");
        // Ali has neither an entry date nor dues rows, so he gets the plain question and is
        // deleted.
        m_ui->answers << QMessageBox::Yes;
        click(UyeKayitForm1, "ToolButton3");
        QCOMPARE(storedNames(), QStringList({"Zeki"}));
    }

    // The status choice restricts the list together with the letter tabs
    // and the search; the status bar counts the rows shown.
    void statusChoiceWithTabsAndSearch_data()
    {
        // Status index: 0 "Üyeler", 1 "Ayrılanlar", 2 "Tümü".
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("tab");    // chosen, or empty
        QTest::addColumn<QString>("search"); // searched by name afterwards, or empty
        QTest::addColumn<QStringList>("names");
        // A leaving date still to come does not end membership: Ahmet, who leaves tomorrow, is
        // among the members.
        QTest::newRow("members, Genel") << 0 << "" << "" << QStringList{"Ali", "Ahmet", "Can"};
        QTest::newRow("members, a") << 0 << "  a  " << "" << QStringList{"Ali", "Ahmet"};
        QTest::newRow("left, a") << 1 << "  a  " << "" << QStringList{"Ayşe"};
        QTest::newRow("left, Genel") << 1 << "Genel" << "" << QStringList{"Ayşe", "Bora"};
        QTest::newRow("all, a") << 2 << "  a  " << "" << QStringList{"Ali", "Ayşe", "Ahmet"};
        QTest::newRow("left, search Bo") << 1 << "" << "Bo" << QStringList{"Bora"};
        QTest::newRow("members, search A") << 0 << "" << "A" << QStringList{"Ali", "Ahmet"};
        // Bora has left, so no member is under "  b ".
        QTest::newRow("members, b") << 0 << "  b " << "" << QStringList{};
    }
    void statusChoiceWithTabsAndSearch()
    {
        QFETCH(int, status);
        QFETCH(QString, tab);
        QFETCH(QString, search);
        QFETCH(QStringList, names);
        startUp([](TTable &t) {
            seedMembers(t, {"Ali", "Ayşe", "Ahmet", "Bora", "Can"});
            // Dates relative to today keep the rows right on any day the test runs.
            const QDate today = QDate::currentDate();
            // Ayşe left yesterday, Ahmet leaves tomorrow, Bora left long ago.
            for (const auto &[no, day] : {std::pair(2, today.addDays(-1)), std::pair(3, today.addDays(1)),
                                          std::pair(4, QDate(2019, 1, 1))}) {
                t.setRecNo(no);
                t.Edit();
                t.FieldByName(QStringLiteral("CikisTarihi"))->setValue(day);
                t.Post();
            }
        });
        AnaMenu1->yeBul1Click();
        auto *choice = child<QComboBox>(UyeListForm1, "ComboBox2");
        QCOMPARE(choice->currentText(), QStringLiteral("Üyeler")); // the default
        QStringList items;
        for (int i = 0; i < choice->count(); ++i)
            items << choice->itemText(i);
        QCOMPARE(items, QStringList({"Üyeler", "Ayrılanlar", "Tümü"}));
        choice->setCurrentIndex(status);
        if (!tab.isEmpty())
            clickTab(tab);
        if (!search.isEmpty()) {
            child<QLineEdit>(UyeListForm1, "Edit1")->setText(search);
            click(UyeListForm1, "ToolButton1");
        }
        QVERIFY2(m_ui->errors().isEmpty(), qPrintable(m_ui->errors().join('\n')));
        QCOMPARE(visibleNames(), names);
        // The status bar's count follows the rows shown.
        QCOMPARE(child<QLabel>(UyeListForm1, "CountLabel1")->text(), QStringLiteral("%1 kayıt").arg(names.size()));
        // Choosing the status again after the tab keeps the tab's filter.
        choice->setCurrentIndex(2);
        // Going through "Tümü" and back applies the status again without dropping the tab's
        // filter.
        choice->setCurrentIndex(status);
        QCOMPARE(visibleNames(), names);
    }

    // The register book from the list's print menu: every member ever
    // registered, whatever the list shows; the counts for the year chosen.
    void registerBookAndCountsFromTheList()
    {
        startUp([](TTable &t) {
            seedMembers(t, {"Ali Kaya", "Zeynep Şahin", "Zeki Demir"});
            t.setRecNo(2);
            t.Edit();
            // Zeynep: a woman who joined on 10.01.2020 and left on 05.03.2021 by death.
            t.FieldByName(QStringLiteral("Cinsiyeti"))->setAsString(QStringLiteral("Kadın"));
            t.FieldByName(QStringLiteral("GirisTarihi"))->setValue(QDate(2020, 1, 10));
            t.FieldByName(QStringLiteral("CikisTarihi"))->setValue(QDate(2021, 3, 5));
            t.FieldByName(QStringLiteral("CikisNedeni"))->setAsString(QStringLiteral("Vefat"));
            t.Post();
        });
        copyTemplate("UyeKayitDefteri.qpf");
        copyTemplate("UyeSayilari.qpf");
        clickTab(QStringLiteral("  a  ")); // the list shows Ali only
        QCOMPARE(visibleNames(), QStringList({"Ali Kaya"}));
        QStringList previewed;
        const auto capture = previewTexts(previewed);
        const auto progress = [](QDialog *dialog) { QVERIFY(dialog->inherits("TqpProgressForm")); };
        // The register book opens a progress window, then the preview.
        m_ui->modalActions << progress << capture;
        child<QAction>(UyeListForm1, "UyeKayitDefteri1")->trigger();
        QVERIFY2(m_ui->errors().isEmpty(), qPrintable(m_ui->errors().join('\n')));
        // All three members, the leaving date and the count of 3 must appear, although the list
        // shows only Ali.
        for (const char *name : {"Ali Kaya", "Zeynep Şahin", "Zeki Demir", "ÜYE KAYIT DEFTERİ", "05.03.2021", "Kayıtlı üye sayısı: 3"})
            QVERIFY2(previewed.contains(QString::fromUtf8(name)), qPrintable(previewed.join(QLatin1Char('|'))));
        QCOMPARE(visibleNames(), QStringList({"Ali Kaya"})); // the list is as it was

        // The counts of 2020: Zeynep joined; of 2021: she left by death.
        for (const auto &[year, joined, died] : {std::tuple(2020, "1", "0"), std::tuple(2021, "0", "1")}) {
            // Each year gets its own preview texts.
            previewed.clear();
            // Before C++20 a lambda cannot capture a structured binding, so year is copied in
            // through an init-capture.
            m_ui->modalActions << [year = year](QDialog *d) {
                // Sets the year in the dialog's spin box; accepting the dialog starts the build.
                auto *spin = d->findChild<QSpinBox *>(QStringLiteral("SpinBox1"));
                QVERIFY(spin);
                spin->setValue(year);
                d->accept();
            } << progress << capture;
            child<QAction>(UyeListForm1, "UyeSayilari1")->trigger();
            QVERIFY2(previewed.contains(QStringLiteral("ÜYE SAYILARI - %1 YILI").arg(year)), qPrintable(previewed.join('|')));
            // The four cells after the caption: for 2020 Zeynep's joining shows as "1" in the
            // first and last, and the middle two are "0".
            const int at = int(previewed.indexOf(QStringLiteral("Yıl içinde giren üye")));
            QVERIFY(at >= 0);
            QCOMPARE(previewed.mid(at + 1, 4), QStringList({joined, "0", "0", joined}));
            // The death row is read the same way, and shows "1" for 2021.
            const int vefat = int(previewed.indexOf(QStringLiteral("    Vefat ile")));
            QCOMPARE(previewed.mid(vefat + 1, 4), QStringList({died, "0", "0", died}));
        }
    }

    // The list of numbers to correct, from the list's print menu.
    void identityNumberListFromTheMenu()
    {
        startUp([](TTable &t) {
            seedMembers(t, {"Ali", "Veli"});
            // Veli is T.C. with 10000000147, which the identity rows above treat as having a wrong
            // 11th digit. Ali has no nationality set and is not listed.
            t.setRecNo(2);
            t.Edit();
            t.FieldByName(QStringLiteral("Uyrugu"))->setAsString(QStringLiteral("T.C."));
            t.FieldByName(QStringLiteral("KimlikNo"))->setAsString(QStringLiteral("10000000147"));
            t.Post();
        });
        QStringList shown;
        m_ui->modalActions << [&shown](QDialog *d) {
            // Column 1 of the dialog's grid is the name and column 3 the reason.
            auto *grid = d->findChild<QTableWidget *>(QStringLiteral("Grid1"));
            for (int r = 0; grid && r < grid->rowCount(); ++r)
                shown << grid->item(r, 1)->text() + QLatin1Char('/') + grid->item(r, 3)->text();
        };
        child<QAction>(UyeListForm1, "KimlikDenetimi1")->trigger();
        QCOMPARE(shown, QStringList({"Veli/geçersiz: 11. hanesi tutmuyor"}));
    }

};

int main(int argc, char **argv)
{
    // The application object exists before any slot creates windows. RunOnBothKinds runs the slots
    // and its result is the exit status.
    TApplication app(argc, argv);
    TestMemberWindows test;
    return RunOnBothKinds(test, argc, argv);
}

#include "test_member_windows.moc"
