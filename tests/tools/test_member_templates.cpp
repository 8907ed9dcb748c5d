// The two shipped print templates: they are what the generator makes, and
// prepared over the member table they print what the operator expects; the
// tool takes the same path from template to prepared report to PDF, also
// for a treasurer's cross-tab of dues by member and year. A stop signal
// ends the tool without a half-written file.

#include "dues_ledger.h"
#include "member_generator.h"
#include "member_session.h"
#include "member_store.h"
#include "member_templates.h"
#include "report/engine/prepared_pages.h"
#include "report/expr/expr_globals.h"
#include "report/model/memo_view.h"
#include "report/model/picture_view.h"
#include "report/model/model_globals.h"
#include "report/model/report.h"
#include "report/model/band_view.h"
#include "report/model/subreport_view.h"
#include "report/printer/printer.h"
#include "table.h"
#include "zelvan_version.h"

#include <QBuffer>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>

namespace {

// Starts the tool built at QPREPORT_BIN with `args` and waits up to two minutes. It returns
// standard output followed by standard error as one string, so callers can search a message
// wherever the tool wrote it. The exit code is written only when `exitCode` is given.
QString run(const QStringList &args, int *exitCode = nullptr)
{
    QProcess tool;
    tool.start(QStringLiteral(QPREPORT_BIN), args);
    tool.waitForFinished(120000);
    if (exitCode)
        *exitCode = tool.exitCode();
    // Output comes first and error text second. The callers match messages with contains, so this
    // order only changes what a failing check prints.
    return QString::fromUtf8(tool.readAllStandardOutput()) + QString::fromUtf8(tool.readAllStandardError());
}

// Prepares a template over a working folder with the tool and writes the
// result as PDF into the same folder; the PDF's path, or empty with the
// tool's message in `error`.
// The association's details of a test register: its name, register number
// and who signs.
void addAssociation(const QString &folder)
{
    // Writes one row into Dernek.db. Later checks look for exactly these texts on the printed
    // form, list, book, receipts and letters: the name, "26-041-099" and "Gülşen Aydın". Changing
    // a value here means changing those expectations too.
    TTable association;
    association.DatabaseName = folder;
    association.TableName = QStringLiteral("Dernek.db");
    association.Open();
    association.Append();
    association.FieldByName(QStringLiteral("DernekAdi"))->setAsString(QStringLiteral("Eskişehir Dayanışma Derneği"));
    association.FieldByName(QStringLiteral("DernekKutukNo"))->setAsString(QStringLiteral("26-041-099"));
    association.FieldByName(QStringLiteral("Imzalayan"))->setAsString(QStringLiteral("Gülşen Aydın"));
    association.FieldByName(QStringLiteral("ImzalayanGorevi"))->setAsString(QStringLiteral("Yönetim Kurulu Başkanı"));
    association.Post();
}

// Makes two tool runs. "prepare" writes <stem>.qpp from the template and the data folder, then
// "pdf" turns it into <stem>.pdf, both inside `folder`. `error` holds the output of the last run,
// so after a success it holds the pdf step's messages. The result is empty as soon as either step
// exits non-zero. Example: stem "form" over folder F gives F/form.qpp and F/form.pdf.
QString toolPdf(const QString &templateFile, const QString &folder, const QString &stem, QString &error)
{
    const QString qpp = QDir(folder).filePath(stem + QStringLiteral(".qpp"));
    const QString pdf = QDir(folder).filePath(stem + QStringLiteral(".pdf"));
    int rc = -1;
    error = run({QStringLiteral("prepare"), templateFile, QStringLiteral("--data"), folder, QStringLiteral("-o"), qpp},
                &rc);
    // A failed prepare stops here, so the pdf step never runs over a missing or stale .qpp file.
    if (rc != 0)
        return {};
    error = run({QStringLiteral("pdf"), qpp, QStringLiteral("-o"), pdf}, &rc);
    return rc == 0 ? pdf : QString();
}

// Everything but the file's place and the moment of saving.
QString dumpWithoutDates(const QString &file)
{
    // The dump lines starting with "template " or "created " differ between two copies of one
    // template made at different places and times. Dropping them lets two dumps compare equal when
    // everything else matches.
    QStringList lines = run({QStringLiteral("dump"), file}).split(QLatin1Char('\n'));
    lines.removeIf([](const QString &l) {
        return l.startsWith(QLatin1String("template ")) || l.startsWith(QLatin1String("created "));
    });
    return lines.join(QLatin1Char('\n'));
}

// The texts of every text object of a prepared page, top to bottom.
QStringList pageTexts(TqpEMFPages &pages, int index)
{
    // ObjectsToPage must run before Items is read, because it fills the object list of page
    // `index`.
    pages.ObjectsToPage(index);
    QList<TqpView *> items = pages.GetPages(index).Page->Items;
    // Sorts by Top, and by Left on equal Top. The sort is stable, so objects at the same spot keep
    // their stored order, and a memo lower on the page always comes later in the result.
    std::stable_sort(items.begin(), items.end(),
                     [](const TqpView *a, const TqpView *b) { return a->Top < b->Top || (a->Top == b->Top && a->Left < b->Left); });
    QStringList texts;
    // Only memo views count. A memo's lines are joined with single spaces, so a memo holding the
    // lines "A" and "B" gives the text "A B".
    for (const TqpView *v : std::as_const(items))
        if (dynamic_cast<const TqpMemoView *>(v))
            texts << v->Memo.join(QLatin1Char(' '));
    return texts;
}

// Gives the member on `row` two addresses of more than 2000 characters
// (returned as their words) and thirty years of dues, 1995 to 2024, paid on
// the first of January; the next member number gets a year of 1990.
QStringList seedLongMember(const QString &folder, int row)
{
    TTable members;
    members.DatabaseName = folder;
    members.TableName = QStringLiteral("Uye.db");
    // The table is configured by MemberStore before Open, in the same way the member session and
    // the other helpers open Uye.db.
    MemberStore::ConfigureTable(members);
    members.Open();
    members.First();
    // Row numbers count from 0 after First, so `row` 20 is the twenty-first member in cursor
    // order.
    members.MoveBy(row);
    // The member's KayitNo ties the dues rows below to this member.
    const double number = members.FieldByName(QStringLiteral("KayitNo"))->AsFloat();
    QStringList words;
    // Adds the words adres001, adres002 and so on until their joined text reaches 2000 characters.
    // Each word is 8 characters plus a space. So 222 words join to 1997 characters, and a 223rd
    // brings the text to 2006 and ends the loop. The same text then fills both EvAdresi and
    // IsAdresi.
    for (int i = 1; words.join(QLatin1Char(' ')).size() < 2000; ++i)
        words << QStringLiteral("adres%1").arg(i, 3, 10, QLatin1Char('0'));
    members.Edit();
    members.FieldByName(QStringLiteral("EvAdresi"))->setAsString(words.join(QLatin1Char(' ')));
    members.FieldByName(QStringLiteral("IsAdresi"))->setAsString(words.join(QLatin1Char(' ')));
    members.Post();
    members.Close();
    TTable dues;
    dues.DatabaseName = folder;
    dues.TableName = QStringLiteral("Aidat.db");
    dues.Open();
    // Writes thirty rows, each with Aidat 100. Alinan is 100 before 2020 and 40 from 2020 on, and
    // Kalan is 0 and then 60. The totals are 3000 assessed, 25×100 + 5×40 = 2700 received and 5×60
    // = 300 left. The form tests look for these three sums.
    for (int year = 1995; year < 2025; ++year) {
        dues.Append();
        dues.FieldByName(QStringLiteral("KayitNo"))->setAsFloat(number);
        dues.FieldByName(QStringLiteral("Yil"))->setAsString(QString::number(year));
        dues.FieldByName(QStringLiteral("OdemeTarihi"))->setAsDateTime(QDate(year, 1, 1).startOfDay());
        dues.FieldByName(QStringLiteral("Aidat"))->setAsFloat(100);
        dues.FieldByName(QStringLiteral("Alinan"))->setAsFloat(year < 2020 ? 100 : 40);
        dues.FieldByName(QStringLiteral("Kalan"))->setAsFloat(year < 2020 ? 0 : 60);
        dues.Post();
    }
    // Another member's dues stay out of this member's form.
    dues.Append();
    // Using number + 1 with the year 1990 means a dues sub-report that ignored the member would
    // print "1990", which the form tests forbid.
    dues.FieldByName(QStringLiteral("KayitNo"))->setAsFloat(number + 1);
    dues.FieldByName(QStringLiteral("Yil"))->setAsString(QStringLiteral("1990"));
    dues.Post();
    dues.Close();
    // The words are returned in order; callers expect them twice in print, home address first and
    // work address second.
    return words;
}

// 10 mm in report units (5/18 mm each) and in PDF points.
constexpr int kEdgeUnits = 36;
// 10 mm is 10 / (5/18) = 36 report units. In points it is 720 / 25.4 ≈ 28.35.
constexpr double kEdgePoints = 10 * 72 / 25.4;

// One word read back from a PDF: its text, its box in points as pdftotext gives it, and its page
// number counted from 1.
struct Word {
    QString text;
    QRectF box;
    int page;
};

// Every word of a PDF with its box in points, read by pdftotext; the size of
// each page goes to `pageSizes`.
QList<Word> pdfWords(const QString &pdf, QList<QSizeF> &pageSizes)
{
    QProcess text;
    // With -bbox and "-" as output file, pdftotext writes to standard output an HTML listing with
    // one page element per page and one word element, with its box, per word.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    text.waitForFinished(60000);
    const QString html = QString::fromUtf8(text.readAllStandardOutput());
    // One pattern with two alternatives. A page element fills groups 1 and 2 with the width and
    // height. A word element fills groups 3 to 6 with xMin, yMin, xMax, yMax, and group 7 with the
    // text.
    static const QRegularExpression item(
        QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">|"
                       "<word xMin=\"([-\\d.]+)\" yMin=\"([-\\d.]+)\" xMax=\"([-\\d.]+)\" yMax=\"([-\\d.]+)\">([^<]*)</word>"));
    QList<Word> words;
    for (auto it = item.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Group 1 is empty for a word match, so a non-empty group 1 marks a new page. Its size is
        // recorded, and the words after it belong to it.
        if (!m.captured(1).isEmpty()) {
            pageSizes << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
            continue;
        }
        words << Word{m.captured(7), QRectF(QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()),
                                            QPointF(m.captured(5).toDouble(), m.captured(6).toDouble())),
                      int(pageSizes.size())};
    }
    return words;
}

// Whether process `pid` handles SIGINT and SIGTERM itself, as the tool
// does once it runs; waits up to a minute for it.
bool catchesStopSignals(qint64 pid)
{
    // In /proc/<pid>/status, SigCgt is a hexadecimal mask in which bit n-1 is set when signal n
    // has a handler installed. For example SIGINT is 2, so its bit is 1 << 1. Both bits must be
    // set.
    const quint64 wanted = (1ULL << (SIGINT - 1)) | (1ULL << (SIGTERM - 1));
    // Polls up to 3000 times, 20 ms apart, which is about a minute. The handlers exist only once
    // the tool's startup has installed them, and a signal sent before that would take its default
    // action.
    for (int i = 0; i < 3000; ++i) {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        // When the status file cannot be opened, the answer is false at once, without waiting out
        // the minute.
        if (!status.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("SigCgt:") && (line.mid(7).trimmed().toULongLong(nullptr, 16) & wanted) == wanted)
                return true;
        QThread::msleep(20);
    }
    return false;
}

// A prepared register of members who entered in 2020 (those with a date
// left then), with the association's details and the dues of `years`
// assessed at `amount`.
struct DuesMember {
    // Written into KayitNo; DuesLedger payments refer to the member by this number.
    double kayitNo;
    // UTF-8 text, converted with fromUtf8 when written into AdiSoyadi.
    const char *name;
    // A default (invalid) QDate leaves CikisTarihi unset, so the member has not left.
    QDate left;
};
// Prepares a fresh working folder and writes each member with GirisTarihi 1 January 2020. It then
// adds the association row and runs one DuesLedger assessment per entry of `years`, all at the
// same `amount`, in the order given. The assessments run last, after the members and the
// association are written.
void prepareDuesRegister(const QString &folder, const QList<DuesMember> &members, const QStringList &years, double amount)
{
    MemberStore::PrepareWorkingFolder(folder);
    {
        TTable t;
        t.DatabaseName = folder;
        t.TableName = QStringLiteral("Uye.db");
        MemberStore::ConfigureTable(t);
        t.Open();
        for (const DuesMember &m : members) {
            t.Append();
            t.FieldByName(QStringLiteral("KayitNo"))->setAsFloat(m.kayitNo);
            t.FieldByName(QStringLiteral("AdiSoyadi"))->setAsString(QString::fromUtf8(m.name));
            t.FieldByName(QStringLiteral("GirisTarihi"))->setValue(QDate(2020, 1, 1));
            if (m.left.isValid())
                t.FieldByName(QStringLiteral("CikisTarihi"))->setValue(m.left);
            t.Post();
        }
    }
    addAssociation(folder);
    for (const QString &year : years) {
        DuesLedger::Assessment a;
        a.year = year;
        a.amount = amount;
        DuesLedger::RunAssessment(folder, a);
    }
}

// The text of a shipped template printed by the tool over a folder, page
// by page, read back by pdftotext; empty with the tool's message in `error`.
QStringList printedPages(const QString &templateFile, const QString &folder, QString &error)
{
    // Uses the stem "cikti", so the tool writes cikti.qpp and cikti.pdf into the data folder
    // itself.
    const QString pdf = toolPdf(templateFile, folder, QStringLiteral("cikti"), error);
    if (pdf.isEmpty())
        return {};
    QProcess text;
    // -layout keeps the printed columns roughly in place. pdftotext ends each page with a form
    // feed, so splitting on '\f' gives one string per page. SkipEmptyParts drops the empty piece
    // after the last form feed, so the list length is the page count.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text.waitForFinished();
    return QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
}

} // namespace

// Most cases share m_dir, a folder prepared once in initTestCase with 50 generated members; cases
// that need other data make their own QTemporaryDir. QtTest runs the private slots in declaration
// order. So what one case leaves in m_dir is seen by every case after it: the long member seeded
// on row 20, and the liste and UyeForm.qpf files the tool writes there.
class TestMemberTemplates : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Joins a file name to the folder named by the SHIPPED_TEMPLATES macro; the tests compare
    // against and print these copies.
    QString shipped(const char *name) const { return QDir(QStringLiteral(SHIPPED_TEMPLATES)).filePath(QLatin1String(name)); }

private slots:
    void initTestCase()
    {
        // Starts the globals in this order: expression globals, model globals, then the printer.
        // cleanupTestCase ends them in reverse order.
        qpInitExpressionGlobals();
        qpInitModelGlobals();
        qpPrinterStartup();
        // The working folder must be prepared before generateMembers writes into its Uye.db. The
        // 50 members are the count that the list checks expect ("Toplam üye sayısı: 50").
        MemberStore::PrepareWorkingFolder(m_dir.path());
        generateMembers(QDir(m_dir.path()).filePath(QStringLiteral("Uye.db")), 50);
    }
    void cleanupTestCase()
    {
        qpPrinterShutdown();
        qpDoneModelGlobals();
        qpDoneExpressionGlobals();
    }

    // Regenerates every template into an empty folder with the tool's templates command. It then
    // compares each fresh dump, with paths and dates removed, to the shipped file's dump.
    void shippedTemplatesAreWhatTheGeneratorMakes()
    {
        QTemporaryDir out;
        int rc = -1;
        // rc is checked, but the output is dropped; a failure shows only as the compared exit
        // code.
        run({QStringLiteral("templates"), out.path()}, &rc);
        QCOMPARE(rc, 0);
        for (const char *name : {"UyeForm.qpf", "UyeList.qpf", "UyeKayitDefteri.qpf", "UyeSayilari.qpf", "AlindiBelgesi.qpf", "BorcluUyeler.qpf",
                                 "BorcHatirlatma.qpf"}) {
            const QString fresh = dumpWithoutDates(QDir(out.path()).filePath(QLatin1String(name)));
            // The fresh dump must contain "object ". This keeps two empty dumps, for example of
            // two missing files, from passing as equal.
            QVERIFY2(fresh.contains(QLatin1String("object ")), qPrintable(fresh.left(300)));
            QCOMPARE(dumpWithoutDates(shipped(name)), fresh);
        }
    }

    // Asked for its usage or version, the tool answers on standard output
    // and succeeds; without a command, or with an unknown one, the usage
    // is an error on standard error (where Qt's own warnings may go too).
    void helpAndVersion_data()
    {
        // `out` is a pattern for standard output; "^$" demands that standard output be empty.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        // Without DotMatchesEverythingOption, ".*" stops at line ends. So the output must begin
        // with one line that holds "usage: qpreport COMMAND", the commands list from "calc, dump,
        // " on, and ends with "templates".
        const QString usage = QStringLiteral("^usage: qpreport COMMAND .*commands: calc, dump, .*templates\\n");
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << 0 << usage;
        QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << 0 << usage;
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << 0
                                   << QStringLiteral("^qpreport " ZELVAN_VERSION "\\n$");
        QTest::newRow("no command") << QStringList() << 1 << QStringLiteral("^$");
        QTest::newRow("unknown command") << QStringList{QStringLiteral("--nonsense")} << 1 << QStringLiteral("^$");
    }
    void helpAndVersion()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QProcess tool;
        tool.start(QStringLiteral(QPREPORT_BIN), arguments);
        QVERIFY(tool.waitForFinished(60000));
        const QString stdOut = QString::fromUtf8(tool.readAllStandardOutput());
        const QString stdErr = QString::fromUtf8(tool.readAllStandardError());
        // NormalExit rules out a crash; the exit code is compared separately.
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tool.exitCode(), status);
        QVERIFY2(QRegularExpression(out).match(stdOut).hasMatch(), qPrintable(stdOut));
        // MultilineOption lets ^ match at the start of any line, so the usage error may follow
        // other lines on standard error. The check demands the line whenever the status is
        // non-zero and forbids it when the status is 0.
        static const QRegularExpression usageError(QStringLiteral("^qpreport: usage: qpreport COMMAND "),
                                                   QRegularExpression::MultilineOption);
        QVERIFY2(usageError.match(stdErr).hasMatch() == (status != 0), qPrintable(stdErr));
    }

    // The folder named for the templates is made, parents and all; one that
    // cannot be made is a one-line error.
    void templatesMakeTheirFolder()
    {
        QTemporaryDir base;
        // Neither "yeni" nor "sablonlar" exists yet, so the tool must create both levels.
        const QString folder = base.filePath(QStringLiteral("yeni/sablonlar"));
        int rc = -1;
        QString out = run({QStringLiteral("templates"), folder}, &rc);
        QVERIFY2(rc == 0, qPrintable(out));
        // Only two of the written templates are compared here;
        // shippedTemplatesAreWhatTheGeneratorMakes covers the full set.
        for (const char *name : {"UyeForm.qpf", "UyeList.qpf"})
            QCOMPARE(dumpWithoutDates(QDir(folder).filePath(QLatin1String(name))), dumpWithoutDates(shipped(name)));
        // Creates an empty plain file named dosya. No folder can be made beneath a file, which
        // gives the failing case.
        QFile file(base.filePath(QStringLiteral("dosya")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        out = run({QStringLiteral("templates"), file.fileName() + QStringLiteral("/alt")}, &rc);
        QCOMPARE(rc, 1);
        // The message must appear exactly, with the path the tool was given and a trailing
        // newline.
        QVERIFY2(out.contains(QStringLiteral("qpreport: cannot create folder %1/alt\n").arg(file.fileName())), qPrintable(out));
    }

    // Every member in cursor order, a count, the date and "Sayfa n / m".
    void memberListPrintsEveryMember()
    {
        // The session opens m_dir's member table. Prepare's result is compared with an empty
        // string, so any message it returns fails the case and is shown.
        TMemberSession session(m_dir.path());
        QCOMPARE(session.Prepare(shipped("UyeList.qpf")), QString());
        TqpEMFPages &pages = session.qpReport1->GetEMFPages();
        // Fifty members take at least two pages. Each page must carry its own "Sayfa i / n" and
        // the list heading.
        QVERIFY(pages.GetCount() >= 2);
        QStringList all;
        for (int i = 0; i < pages.GetCount(); ++i) {
            const QStringList texts = pageTexts(pages, i);
            QVERIFY2(texts.contains(QStringLiteral("Sayfa %1 / %2").arg(i + 1).arg(pages.GetCount())),
                     qPrintable(texts.join(QLatin1Char('|'))));
            QVERIFY(texts.contains(QStringLiteral("ÜYE LİSTESİ")));
            all << texts;
        }
        QVERIFY(all.contains(QStringLiteral("Toplam üye sayısı: 50")));
        QVERIFY(all.contains(QStringLiteral("Baskı tarihi: ") + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))));
        // The names appear in the cursor's order.
        session.Table1->First();
        // `at` is one past the last name found, so each name must appear after the previous one. A
        // name that occurs twice in the table needs two occurrences in print, in order.
        int at = 0;
        while (!session.Table1->Eof()) {
            const QString name = session.Table1->FieldByName(QStringLiteral("AdiSoyadi"))->AsString();
            const int found = int(all.indexOf(name, at));
            QVERIFY2(found >= at, qPrintable(name));
            at = found + 1;
            session.Table1->Next();
        }
    }

    void memberListFollowsTheCursorFilter()
    {
        TMemberSession session(m_dir.path());
        // Filters the cursor to KayitNo '7'. The print must then be one page counting one member,
        // so the list follows the session's filtered cursor rather than every row of the file.
        session.Table1->setFilter(QStringLiteral("[KayitNo]='7'"));
        session.Table1->setFiltered(true);
        QCOMPARE(session.Prepare(shipped("UyeList.qpf")), QString());
        QCOMPARE(session.qpReport1->GetEMFPages().GetCount(), 1);
        QVERIFY(pageTexts(session.qpReport1->GetEMFPages(), 0).contains(QStringLiteral("Toplam üye sayısı: 1")));
    }

    // The current member only, on one page, money in Turkish form.
    void memberFormPrintsTheCurrentMember()
    {
        TMemberSession session(m_dir.path());
        // First and then MoveBy(11) put the cursor on the twelfth row. The checks for "12" and
        // "120,00 TL" rest on that row's generated values.
        session.Table1->First();
        session.Table1->MoveBy(11);
        const QString name = session.Table1->FieldByName(QStringLiteral("AdiSoyadi"))->AsString();
        QCOMPARE(session.Prepare(shipped("UyeForm.qpf")), QString());
        QCOMPARE(session.qpReport1->GetEMFPages().GetCount(), 1);
        const QStringList texts = pageTexts(session.qpReport1->GetEMFPages(), 0);
        QVERIFY2(texts.contains(name), qPrintable(texts.join(QLatin1Char('|'))));
        QVERIFY(texts.contains(QStringLiteral("12")));
        QVERIFY(texts.contains(QStringLiteral("120,00 TL")));
        QVERIFY(texts.contains(QStringLiteral("Nüfus Hüviyet Bilgileri")));
        // The cursor stays on the member that was printed.
        QCOMPARE(session.Table1->FieldByName(QStringLiteral("AdiSoyadi"))->AsString(), name);
    }

    // The form and the list head their pages with the association's name,
    // and the form prints the register book's fields of the member.
    void formAndListNameTheAssociation()
    {
        QTemporaryDir folder;
        // Uses a folder of its own with three members, so the edits below leave m_dir untouched.
        MemberStore::PrepareWorkingFolder(folder.path());
        generateMembers(QDir(folder.path()).filePath(QStringLiteral("Uye.db")), 3);
        addAssociation(folder.path());
        {
            TTable t;
            t.DatabaseName = folder.path();
            t.TableName = QStringLiteral("Uye.db");
            MemberStore::ConfigureTable(t);
            t.Open();
            // Edit right after Open changes the record the table opens on. The session then prints
            // its first record, and the checks expect these values there.
            t.Edit();
            const QList<QPair<const char *, QVariant>> values = {
                {"Cinsiyeti", QStringLiteral("Kadın")},      {"GirisTarihi", QDate(2015, 3, 12)},
                {"CikisTarihi", QDate(2024, 9, 30)},         {"CikisNedeni", QStringLiteral("İstifa")},
                {"Meslegi", QStringLiteral("Öğretmen")},      {"Eposta", QStringLiteral("uye@ornek.org.tr")}};
            // The structured binding gives each field name and value. The two dates must come back
            // printed as "12.03.2015" and "30.09.2024".
            for (const auto &[name, value] : values)
                t.FieldByName(QLatin1String(name))->setValue(value);
            t.Post();
        }
        TMemberSession session(folder.path());
        session.Table1->First();
        QCOMPARE(session.Prepare(shipped("UyeForm.qpf")), QString());
        QCOMPARE(session.qpReport1->GetEMFPages().GetCount(), 1);
        const QStringList form = pageTexts(session.qpReport1->GetEMFPages(), 0);
        for (const char *text : {"Eskişehir Dayanışma Derneği", "ÜYE KAYIT FORMU", "Kadın", "12.03.2015", "30.09.2024",
                                 "İstifa", "Öğretmen", "uye@ornek.org.tr", "Giriş Tarihi:", "E-posta:"})
            QVERIFY2(form.contains(QString::fromUtf8(text)), text);
        // The same session prepares a second template; the list's first page must also carry the
        // association's name.
        QCOMPARE(session.Prepare(shipped("UyeList.qpf")), QString());
        const QStringList list = pageTexts(session.qpReport1->GetEMFPages(), 0);
        QVERIFY2(list.contains(QStringLiteral("Eskişehir Dayanışma Derneği")), qPrintable(list.join(QLatin1Char('|'))));
        QVERIFY(list.contains(QStringLiteral("ÜYE LİSTESİ")));
    }

    // A member with thirty years of dues and long addresses: the addresses
    // grow and split across pages with every word kept in order, and the
    // dues sub-report prints every year in order and the totals.
    void memberFormPrintsDuesAndLongAddresses()
    {
        // Changes the twenty-first member of the shared m_dir, and the session then moves to the
        // same row. The change stays in m_dir for the cases after this one.
        const QStringList words = seedLongMember(m_dir.path(), 20);
        TMemberSession session(m_dir.path());
        session.Table1->First();
        session.Table1->MoveBy(20);
        QCOMPARE(session.Prepare(shipped("UyeForm.qpf")), QString());
        TqpEMFPages &pages = session.qpReport1->GetEMFPages();
        // Thirty dues rows and two long addresses cannot fit on one page.
        QVERIFY(pages.GetCount() >= 2);
        QStringList all;
        QList<int> pageOfText;
        for (int i = 0; i < pages.GetCount(); ++i)
            for (const QString &t : pageTexts(pages, i)) {
                // Removes QChar(1) characters from each text before matching, and records each
                // text's page index next to it.
                all << QString(t).remove(QChar(1));
                pageOfText << i;
            }
        int at = 0;
        // Each year is searched from one past the previous match, so 1995 to 2024 must appear in
        // ascending order. "Toplam" must then come after 2024.
        for (int year = 1995; year < 2025; ++year) {
            const int found = int(all.indexOf(QString::number(year), at));
            QVERIFY2(found >= at, qPrintable(QString::number(year)));
            at = found + 1;
        }
        QVERIFY(!all.contains(QStringLiteral("1990")));
        QVERIFY2(all.indexOf(QStringLiteral("Toplam"), at) > 0, qPrintable(all.join(QLatin1Char('|'))));
        // These are the 3000 assessed, 2700 received and 300 left that seedLongMember's thirty
        // rows add up to.
        QVERIFY(all.contains(QStringLiteral("3.000,00 TL")));
        QVERIFY(all.contains(QStringLiteral("2.700,00 TL")));
        QVERIFY(all.contains(QStringLiteral("300,00 TL")));
        // Both addresses whole and in order; the pieces of one of them lie
        // on two pages.
        QStringList printedWords;
        QSet<int> addressPages;
        // Every memo text starting "adres" is a piece of an address. Its words are collected in
        // print order and its page is noted.
        for (int i = 0; i < all.size(); ++i)
            if (all.at(i).startsWith(QLatin1String("adres"))) {
                printedWords << all.at(i).split(QLatin1Char(' '), Qt::SkipEmptyParts);
                addressPages.insert(pageOfText.at(i));
            }
        // words + words is the home address and then the work address, each whole: no word lost,
        // repeated or reordered at a page break.
        QCOMPARE(printedWords, words + words);
        QVERIFY(addressPages.size() >= 2);
    }

    // The same form through the tool: every year and every address word
    // reaches the PDF, in order.
    void toolPrintsTheMemberFormToPdf()
    {
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed; make deps installs it");
        QTemporaryDir dir;
        MemberStore::PrepareWorkingFolder(dir.path());
        // One member only, so row 0 in seedLongMember is the member the form prints.
        generateMembers(QDir(dir.path()).filePath(QStringLiteral("Uye.db")), 1);
        const QStringList words = seedLongMember(dir.path(), 0);
        const QString qpp = QDir(dir.path()).filePath(QStringLiteral("form.qpp"));
        const QString pdf = QDir(dir.path()).filePath(QStringLiteral("form.pdf"));
        int rc = -1;
        QString out = run({QStringLiteral("prepare"), shipped("UyeForm.qpf"), QStringLiteral("--data"), dir.path(),
                           QStringLiteral("-o"), qpp},
                          &rc);
        QVERIFY2(rc == 0, qPrintable(out));
        out = run({QStringLiteral("pdf"), qpp, QStringLiteral("-o"), pdf}, &rc);
        QVERIFY2(rc == 0, qPrintable(out));
        QProcess text;
        text.start(pdftotext, {pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(60000));
        const QString content = QString::fromUtf8(text.readAllStandardOutput());
        QStringList printed;
        // \b keeps "adres" from matching inside a longer word. The matches, in reading order, must
        // be both addresses word for word.
        for (const QRegularExpressionMatch &m : QRegularExpression(QStringLiteral("\\badres\\d+")).globalMatch(content))
            printed << m.captured();
        QCOMPARE(printed, words + words);
        qsizetype at = 0;
        for (int year = 1995; year < 2025; ++year) {
            // Each date is searched from the previous match, so the thirty payment dates must
            // appear in order. "Toplam" must then come after the last one.
            at = content.indexOf(QStringLiteral("01.01.%1").arg(year), at);
            QVERIFY2(at >= 0, qPrintable(QString::number(year)));
        }
        QVERIFY(!content.contains(QStringLiteral("1990")));
        QVERIFY(content.indexOf(QStringLiteral("Toplam"), at) > at);
        // pdftotext ends every page with a form feed.
        QVERIFY(content.count(QStringLiteral("\f")) >= 2); // more than one page
    }

    // A home address of 150 lines, one line each, in the shipped form's
    // growing address band: the PDF holds every line once, in order, within
    // the page's margins, however many pages it takes.
    void toolPrintsA150LineAddressOnce()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed; make deps installs it");
        QTemporaryDir dir;
        MemberStore::PrepareWorkingFolder(dir.path());
        generateMembers(QDir(dir.path()).filePath(QStringLiteral("Uye.db")), 1);
        QStringList lines;
        for (int i = 1; i <= 150; ++i)
            lines << QStringLiteral("EV%1").arg(i, 3, 10, QLatin1Char('0'));
        {
            TTable members;
            members.DatabaseName = dir.path();
            members.TableName = QStringLiteral("Uye.db");
            MemberStore::ConfigureTable(members);
            members.Open();
            members.First();
            members.Edit();
            // The lines are joined with CR LF, so the home address memo holds 150 separate lines.
            members.FieldByName(QStringLiteral("EvAdresi"))->setAsString(lines.join(QStringLiteral("\r\n")));
            members.Post();
        }
        QString error;
        const QString pdf = toolPdf(shipped("UyeForm.qpf"), dir.path(), QStringLiteral("form"), error);
        QVERIFY2(!pdf.isEmpty(), qPrintable(error));
        QList<QSizeF> pages;
        QStringList printed;
        // Every word starting "EV" should be one address line. Each must lie at least 28.35 pt
        // inside the edges of its own page, looked up by page number.
        for (const Word &w : pdfWords(pdf, pages)) {
            if (!w.text.startsWith(QLatin1String("EV")))
                continue;
            printed << w.text;
            const QSizeF paper = pages.at(w.page - 1);
            const QRectF inside(kEdgePoints, kEdgePoints, paper.width() - 2 * kEdgePoints, paper.height() - 2 * kEdgePoints);
            QVERIFY2(inside.contains(w.box), qPrintable(QStringLiteral("%1 on page %2").arg(w.text).arg(w.page)));
        }
        // Comparing with `lines` demands each line exactly once and in order across the page
        // breaks.
        QCOMPARE(printed, lines);
        // A lone address of 150 lines still needs at least three pages.
        QVERIFY(pages.size() >= 3);
    }

    // The prepare and pdf steps run even without pdftotext; only the reading back is skipped then.
    // The files liste.qpp and liste.pdf stay in m_dir.
    void toolPreparesAndWritesPdf()
    {
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        const QString qpp = QDir(m_dir.path()).filePath(QStringLiteral("liste.qpp"));
        const QString pdf = QDir(m_dir.path()).filePath(QStringLiteral("liste.pdf"));
        int rc = -1;
        QString out = run({QStringLiteral("prepare"), shipped("UyeList.qpf"), QStringLiteral("--data"), m_dir.path(),
                           QStringLiteral("-o"), qpp},
                          &rc);
        QVERIFY2(rc == 0, qPrintable(out));
        out = run({QStringLiteral("pdf"), qpp, QStringLiteral("-o"), pdf}, &rc);
        QVERIFY2(rc == 0, qPrintable(out));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed; make deps installs it");
        QProcess text;
        text.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(60000));
        const QString content = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(content.contains(QStringLiteral("ÜYE LİSTESİ")), qPrintable(content.left(500)));
        // The page count is not fixed; the pattern only needs a digit after "Sayfa 1 / ".
        QVERIFY(content.contains(QRegularExpression(QStringLiteral("Sayfa 1 / \\d"))));
        QVERIFY(content.contains(QStringLiteral("Toplam üye sayısı: 50")));

        // A template that is not there is a one-line error.
        out = run({QStringLiteral("prepare"), QStringLiteral("/yok/UyeList.qpf"), QStringLiteral("--data"), m_dir.path(),
                   QStringLiteral("-o"), qpp},
                  &rc);
        QCOMPARE(rc, 1);
        QVERIFY(out.contains(QLatin1String("qpreport:")));
    }

    // Data the Turkish code page cannot hold prints with "?" in its place,
    // one per character, and stops nothing; a member without dates or dues
    // prints those places blank, not as 30.12.1899 or 0,00 TL.
    void membersBeyondTheCodePageAndBlankValuesPrint()
    {
        QTemporaryDir folder;
        MemberStore::PrepareWorkingFolder(folder.path());
        {
            TTable members;
            members.DatabaseName = folder.path();
            members.TableName = QStringLiteral("Uye.db");
            MemberStore::ConfigureTable(members);
            members.Open();
            int no = 0;
            // Members are numbered 1 to 3. The second name holds a character outside the Turkish
            // code page and an emoji.
            for (const QString &name : {QStringLiteral("Ayşe Yılmaz"), QStringLiteral("Əli Ünal 😀"), QStringLiteral("Zeynep Kaya")}) {
                members.Append();
                members.FieldByName(QStringLiteral("KayitNo"))->setAsFloat(++no);
                members.FieldByName(QStringLiteral("AdiSoyadi"))->setAsString(name);
                members.Post();
            }
        }
        // Each character that cannot be held becomes one "?". The emoji is one character even
        // though it takes two UTF-16 units, so "Əli Ünal 😀" prints as "?li Ünal ?".
        const QStringList printed{QStringLiteral("Ayşe Yılmaz"), QStringLiteral("?li Ünal ?"), QStringLiteral("Zeynep Kaya")};
        {
            TMemberSession session(folder.path());
            QCOMPARE(session.Prepare(shipped("UyeList.qpf")), QString());
            const QStringList texts = pageTexts(session.qpReport1->GetEMFPages(), 0);
            for (const QString &name : printed)
                QVERIFY2(texts.contains(name), qPrintable(texts.join(QLatin1Char('|'))));
            QVERIFY(texts.contains(QStringLiteral("Toplam üye sayısı: 3")));
        }
        {
            TMemberSession session(folder.path());
            session.Table1->First();
            // First and then Next put the cursor on the second member, the one with the replaced
            // characters.
            session.Table1->Next();
            QCOMPARE(session.Prepare(shipped("UyeForm.qpf")), QString());
            const QStringList texts = pageTexts(session.qpReport1->GetEMFPages(), 0);
            QVERIFY2(texts.contains(printed.at(1)), qPrintable(texts.join(QLatin1Char('|'))));
            for (const QString &text : texts)
                QVERIFY2(!text.contains(QLatin1String("1899")), qPrintable(text));
            // Dues and paid are blank; only the computed balance is a zero.
            QCOMPARE(texts.count(QStringLiteral("0,00 TL")), 1);
        }
        // The tool writes the same into a prepared-report file.
        const QString qpp = QDir(folder.path()).filePath(QStringLiteral("liste.qpp"));
        // The tool's own prepare writes liste.qpp. Loading that file back makes the texts below
        // come from the saved pages and not from memory.
        int rc = -1;
        const QString out = run({QStringLiteral("prepare"), shipped("UyeList.qpf"), QStringLiteral("--data"),
                                 folder.path(), QStringLiteral("-o"), qpp},
                                &rc);
        QVERIFY2(rc == 0, qPrintable(out));
        TqpReport loaded;
        loaded.GetEMFPages().LoadFromFile(qpp);
        const QStringList texts = pageTexts(loaded.GetEMFPages(), 0);
        for (const QString &name : printed)
            QVERIFY2(texts.contains(name), qPrintable(texts.join(QLatin1Char('|'))));
    }

    // A member whose values are as long as such values usually get: every
    // word the PDF prints lies within the column of its value, so nothing
    // is overprinted by the next column; the list carries its own title.
    void memberListFitsItsValues()
    {
        QTemporaryDir folder;
        MemberStore::PrepareWorkingFolder(folder.path());
        const QStringList values{QStringLiteral("123456"), QStringLiteral("Mehmet Abdurrahman Karamustafaoğlu"),
                                 QStringLiteral("0 (212) 818 69 53"), QStringLiteral("0 (532) 818 69 53"),
                                 QStringLiteral("Mustafa Kemal Paşa Mahallesi"), QStringLiteral("AB Rh(-)")};
        // `fields` pairs with `values` by index: "123456" goes to KayitNo, the long name to
        // AdiSoyadi, and so on.
        const QStringList fields{"KayitNo", "AdiSoyadi", "EvTel", "Gsm", "Mahalle", "KanGrubu"};
        {
            TTable members;
            members.DatabaseName = folder.path();
            members.TableName = QStringLiteral("Uye.db");
            MemberStore::ConfigureTable(members);
            members.Open();
            members.Append();
            for (int i = 0; i < fields.size(); ++i)
                members.FieldByName(fields[i])->setAsString(values[i]);
            members.Post();
        }
        TqpReport list;
        // The loaded template is read for its title and for the data band's views, which carry the
        // field names as their Names.
        list.LoadFromFile(shipped("UyeList.qpf"));
        QCOMPARE(list.DocumentTitle(), QStringLiteral("Üye Listesi"));
        QString error;
        const QString pdf = toolPdf(shipped("UyeList.qpf"), folder.path(), QStringLiteral("uzun"), error);
        QVERIFY2(!pdf.isEmpty(), qPrintable(error));
        QList<QSizeF> pages;
        const QList<Word> words = pdfWords(pdf, pages);
        QVERIFY(!pages.isEmpty());
        // The columns of the data band, in points of the PDF, whose page is
        // the printer's sheet.
        const TqpPage &page = *list.Pages.GetPages(0);
        // Converts report units to PDF points. For A4 portrait, 595.3 pt over a SheetWidth of 756
        // units gives about 0.787 pt per unit, which is 5/18 mm in points.
        const double scale = pages.first().width() / page.PrnInfo.SheetWidth;
        QList<QPair<double, double>> columns;
        for (const TqpView *v : std::as_const(page.Items))
            if (fields.contains(v->Name))
                columns << qMakePair(v->Left * scale, (v->Left + v->Width) * scale);
        // Every field must have exactly one view on the template's first page.
        QCOMPARE(columns.size(), fields.size());
        QStringList joined;
        for (const QString &value : values) {
            const QStringList parts = value.split(QLatin1Char(' '));
            // The value's words, one after another on one line.
            qsizetype at = -1;
            // Finds the first place where the value's words follow one another in the PDF's word
            // list. For example, "0 (212) 818 69 53" must show up as five words in a row.
            for (qsizetype i = 0; i + parts.size() <= words.size() && at < 0; ++i) {
                bool all = true;
                for (qsizetype k = 0; k < parts.size() && all; ++k)
                    all = words[i + k].text == parts[k];
                if (all)
                    at = i;
            }
            QVERIFY2(at >= 0, qPrintable(value));
            const double left = words[at].box.left(), right = words[at + parts.size() - 1].box.right();
            // A value's column is the one whose span holds its first word's left edge, with half a
            // point of slack for rounding.
            const auto column = std::find_if(columns.begin(), columns.end(), [left](const QPair<double, double> &c) {
                return left >= c.first - 0.5 && left < c.second;
            });
            QVERIFY2(column != columns.end(), qPrintable(value));
            // The value's last word may not pass its column's right edge by more than half a
            // point.
            QVERIFY2(right <= column->second + 0.5,
                     qPrintable(QStringLiteral("\"%1\" ends at %2, its column at %3").arg(value).arg(right).arg(column->second)));
        }
    }

    // The register book and the year's member counts through the tool, on
    // a small register whose members joined and left across the years,
    // read back from the PDF by pdftotext.
    void registerBookAndMemberCounts()
    {
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed; make deps installs it");
        QTemporaryDir folder;
        MemberStore::PrepareWorkingFolder(folder.path());
        // All dates are relative to the current year y, because the counts template reports on the
        // current year.
        const int y = QDate::currentDate().year();
        struct Member {
            const char *name, *sex, *number, *email;
            QDate entry, leaving;
            const char *reason;
        };
        const Member members[] = {
            {"Ayşe Kaya", "Kadın", "10000000146", "ayse@ornek.org", QDate(y - 3, 3, 1), {}, ""},
            {"Mehmet Demir", "Erkek", "12345678950", "", QDate(y - 2, 5, 10), QDate(y, 6, 30), "İstifa"},
            {"Zeynep Çelik", "Kadın", "", "", QDate(y, 2, 1), {}, ""},
            {"Ali Şahin", "Erkek", "", "", QDate(y - 4, 1, 1), QDate(y - 1, 8, 15), "Vefat"},
            {"Hasan Öz", "Erkek", "", "", QDate(y, 3, 3), QDate(y, 11, 11), "İhraç"},
            {"Deniz Ak", "", "", "", QDate(y - 1, 1, 1), {}, ""},
            {"Elif Er", "Kadın", "", "", {}, {}, ""},
        };
        {
            TTable t;
            t.DatabaseName = folder.path();
            t.TableName = QStringLiteral("Uye.db");
            MemberStore::ConfigureTable(t);
            t.Open();
            double no = 0;
            for (const Member &m : members) {
                t.Append();
                // KayitNo runs 1 to 7 in array order, the order in which the book must print the
                // members.
                t.FieldByName(QStringLiteral("KayitNo"))->setAsFloat(++no);
                t.FieldByName(QStringLiteral("AdiSoyadi"))->setAsString(QString::fromUtf8(m.name));
                t.FieldByName(QStringLiteral("Cinsiyeti"))->setAsString(QString::fromUtf8(m.sex));
                t.FieldByName(QStringLiteral("KimlikNo"))->setAsString(QLatin1String(m.number));
                t.FieldByName(QStringLiteral("Uyrugu"))->setAsString(QStringLiteral("T.C."));
                t.FieldByName(QStringLiteral("Eposta"))->setAsString(QLatin1String(m.email));
                t.FieldByName(QStringLiteral("Meslegi"))->setAsString(QStringLiteral("Öğretmen"));
                if (m.entry.isValid())
                    t.FieldByName(QStringLiteral("GirisTarihi"))->setValue(m.entry);
                if (m.leaving.isValid())
                    t.FieldByName(QStringLiteral("CikisTarihi"))->setValue(m.leaving);
                // CikisNedeni is written for every member, and is empty for those who did not
                // leave.
                t.FieldByName(QStringLiteral("CikisNedeni"))->setAsString(QString::fromUtf8(m.reason));
                t.Post();
            }
        }
        addAssociation(folder.path());
        // Returns the pdftotext -layout text, followed by one "[page W x H]" line per page from
        // pdfWords, with sizes rounded to whole points. When the tool fails, it returns "FAILED: "
        // and the tool's output, so the checks print that instead.
        const auto pdfText = [&](const char *templateName, const QString &stem) {
            QString error;
            const QString pdf = toolPdf(shipped(templateName), folder.path(), stem, error);
            if (pdf.isEmpty())
                return QStringLiteral("FAILED: ") + error;
            QProcess text;
            text.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
            text.waitForFinished();
            QList<QSizeF> sizes;
            pdfWords(pdf, sizes);
            QString result = QString::fromUtf8(text.readAllStandardOutput());
            for (const QSizeF &size : std::as_const(sizes))
                result += QStringLiteral("\n[page %1 x %2]").arg(qRound(size.width())).arg(qRound(size.height()));
            return result;
        };

        const QString book = pdfText("UyeKayitDefteri.qpf", QStringLiteral("defter"));
        for (const QString &expected : {QStringLiteral("Eskişehir Dayanışma Derneği"), QStringLiteral("ÜYE KAYIT DEFTERİ"),
                                        QStringLiteral("Dernek Kütük No: 26-041-099"), QStringLiteral("Sayfa 1 / 1"),
                                        QStringLiteral("Tabiiyeti"), QStringLiteral("Yerleşim Yeri"),
                                        QStringLiteral("ayse@ornek.org"), QStringLiteral("Gülşen Aydın")})
            QVERIFY2(book.contains(expected), qPrintable(expected + QStringLiteral(" in:\n") + book));
        // Every member ever registered, those who left too, in number order,
        // each row with its own dates.
        int at = 0;
        // Each name is searched from the previous name's start and must lie beyond it, so the book
        // lists the members in number order. Mehmet, Ali and Hasan, who left, must still appear.
        for (const Member &m : members) {
            const int found = book.indexOf(QString::fromUtf8(m.name), at);
            QVERIFY2(found > at, m.name);
            at = found;
        }
        // 842 x 595 points is A4 turned on its side.
        QVERIFY2(book.contains(QStringLiteral("[page 842 x 595]")), qPrintable(book)); // A4 across
        // Mehmet's row holds his values in the book's column order.
        QList<QSizeF> sizes;
        const QList<Word> words = pdfWords(QDir(folder.path()).filePath(QStringLiteral("defter.pdf")), sizes);
        const QStringList row = {QStringLiteral("Mehmet"), QStringLiteral("12345678950"), QStringLiteral("T.C."),
                                 QStringLiteral("Erkek"), QDate(y - 2, 5, 10).toString(QStringLiteral("dd.MM.yyyy")),
                                 QDate(y, 6, 30).toString(QStringLiteral("dd.MM.yyyy")), QStringLiteral("Öğretmen")};
        // Returns the first word with this text. When nearY is zero or more, the word's centre
        // must also lie within 12 points of nearY, which means on the same printed row; -1 drops
        // that condition.
        const auto wordAt = [&words](const QString &text, double nearY) {
            for (const Word &w : words)
                if (w.text == text && (nearY < 0 || qAbs(w.box.center().y() - nearY) < 12))
                    return w.box;
            return QRectF();
        };
        // The row's height comes from the first "Mehmet" anywhere in the PDF. Each value must then
        // be found on that row, strictly to the right of the previous value.
        const double rowY = wordAt(row.first(), -1).center().y();
        double lastX = -1;
        for (const QString &text : row) {
            const QRectF box = wordAt(text, rowY);
            QVERIFY2(!box.isNull() && box.left() > lastX, qPrintable(text));
            lastX = box.left();
        }
        // Seven members, counting those who left and Elif, who has no dates.
        QVERIFY2(book.contains(QStringLiteral("Kayıtlı üye sayısı: 7")), qPrintable(book));

        const QString counts = pdfText("UyeSayilari.qpf", QStringLiteral("sayilar"));
        QVERIFY2(counts.contains(QStringLiteral("ÜYE SAYILARI - %1 YILI").arg(y)), qPrintable(counts));
        // The counts page is A4 upright.
        QVERIFY2(counts.contains(QStringLiteral("[page 595 x 842]")), qPrintable(counts));
        // At the start of year y, Ayşe (woman), Mehmet (man) and Deniz (no sex given) are members:
        // 1 1 1 3. Zeynep and Hasan join during y: 1 1 0 2. Mehmet and Hasan leave: 0 2 0 2, one
        // by İstifa and one by İhraç. Ali left in y-1, so Vefat is 0. At the end, Ayşe, Zeynep and
        // Deniz remain: 2 0 1 3. Elif, with no entry date, counts nowhere.
        const QList<QPair<QString, QString>> rows = {
            {QStringLiteral("Yıl başında üye sayısı"), QStringLiteral("1 1 1 3")},
            {QStringLiteral("Yıl içinde giren üye"), QStringLiteral("1 1 0 2")},
            {QStringLiteral("Yıl içinde ayrılan üye"), QStringLiteral("0 2 0 2")},
            {QStringLiteral("İstifa ile"), QStringLiteral("0 1 0 1")},
            {QStringLiteral("İhraç ile"), QStringLiteral("0 1 0 1")},
            {QStringLiteral("Vefat ile"), QStringLiteral("0 0 0 0")},
            {QStringLiteral("Yıl sonunda üye sayısı"), QStringLiteral("2 0 1 3")},
        };
        for (const auto &[caption, numbers] : rows) {
            // The caption is followed by its numbers with any run of spaces between them and
            // nothing after them. MultilineOption lets $ match at the end of that line.
            const QRegularExpression line(QRegularExpression::escape(caption) + QStringLiteral("\\s+")
                                          + QString(numbers).replace(QLatin1Char(' '), QStringLiteral("\\s+")) + QStringLiteral("\\s*$"),
                                          QRegularExpression::MultilineOption);
            QVERIFY2(line.match(counts).hasMatch(), qPrintable(caption + QStringLiteral(" ") + numbers + QStringLiteral(" in:\n") + counts));
        }
    }

    // Receipts booked through the dues books, printed by the tool one a page:
    // the amount in words, the association, and the cancelled one marked.
    void receiptsPrintOneAPage()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed; make deps installs it");
        QTemporaryDir folder;
        // Member 7 and one assessment, the year 2026 at 1000.
        prepareDuesRegister(folder.path(), {{7, "Ayşe Kaya", {}}}, {QStringLiteral("2026")}, 1000);
        DuesLedger::Payment p;
        p.kayitNo = 7;
        // 1250.50 covers the 1000 owed for 2026, and the 250.50 left over shows as "alacak
        // 250,50".
        p.amount = 1250.5;
        p.date = QDate(2026, 3, 14);
        p.collector = QStringLiteral("Gülşen Aydın");
        DuesLedger::Pay(folder.path(), p);
        // The second payment reuses `p` with a new amount and payer. Its receipt's series and
        // number are then used to cancel it.
        p.amount = 40;
        p.payer = QStringLiteral("Mehmet Kaya");
        const DuesLedger::Receipt wrong = DuesLedger::Pay(folder.path(), p);
        DuesLedger::CancelReceipt(folder.path(), wrong.series, wrong.number, QStringLiteral("Yanlış üye"));

        QString error;
        const QStringList pages = printedPages(shipped("AlindiBelgesi.qpf"), folder.path(), error);
        QVERIFY2(!pages.isEmpty(), qPrintable(error));
        // Exactly two pages, one receipt each; the cancelled receipt still prints, marked İPTAL.
        QCOMPARE(pages.size(), 2);
        // simplified collapses the column spacing that -layout inserts, so a phrase matches
        // however widely it was printed.
        const auto has = [](const QString &page, const char *what) {
            return page.simplified().contains(QString::fromUtf8(what));
        };
        for (const char *what : {"ALINDI BELGESİ", "Seri: A Sıra No: 1", "Eskişehir Dayanışma Derneği", "26-041-099",
                                 "14.03.2026", "Ayşe Kaya", "1.250,50", "Binikiyüzelli Türk Lirası Elli Kuruş",
                                 "2026 aidatı 1.000,00", "alacak 250,50", "Gülşen Aydın"})
            QVERIFY2(has(pages.at(0), what), qPrintable(QString::fromUtf8(what) + QLatin1String("\n") + pages.at(0)));
        QVERIFY(!has(pages.at(0), "İPTAL"));
        for (const char *what : {"Sıra No: 2", "İPTAL", "Mehmet Kaya", "Kırk Türk Lirası"})
            QVERIFY2(has(pages.at(1), what), qPrintable(QString::fromUtf8(what) + QLatin1String("\n") + pages.at(1)));
    }

    // Active members who owe, with their open years and totals; those who
    // paid everything and those who left are not listed.
    void debtorsListAndRemindersShowOpenYears()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed; make deps installs it");
        QTemporaryDir folder;
        // Three members, each assessed 100 for 2025 and for 2026; Veli left on 30 June 2025.
        prepareDuesRegister(folder.path(), {{1, "Ayşe Kaya", {}}, {2, "Ali Şahin", {}}, {3, "Veli Öz", QDate(2025, 6, 30)}},
                            {QStringLiteral("2025"), QStringLiteral("2026")}, 100);
        // Ayşe pays 30, so she owes 70 for 2025 and 100 for 2026, 170 in all. Ali's 200 covers
        // both years.
        for (const auto &[member, amount] : QList<QPair<double, double>>{{1, 30}, {2, 200}}) {
            DuesLedger::Payment p;
            p.kayitNo = member;
            p.amount = amount;
            DuesLedger::Pay(folder.path(), p);
        }
        QString error;
        const QStringList pages = printedPages(shipped("BorcluUyeler.qpf"), folder.path(), error);
        QVERIFY2(!pages.isEmpty(), qPrintable(error));
        const QString out = pages.join(QLatin1Char(' ')).simplified();
        // "2025 100,00 30,00 70,00" expects the assessed, paid and open amounts together on the
        // 2025 line once the spacing is collapsed.
        for (const char *what : {"BORÇLU ÜYELER", "Eskişehir Dayanışma Derneği", "1 Ayşe Kaya", "2025 100,00 30,00 70,00",
                                 "2026 100,00 0,00 100,00", "Toplam borç: 170,00 TL", "Borçlu üye: 1",
                                 "Genel toplam: 170,00 TL"})
            QVERIFY2(out.contains(QString::fromUtf8(what)), qPrintable(QString::fromUtf8(what) + QLatin1String("\n") + out));
        QVERIFY(!out.contains(QStringLiteral("Ali")));
        // Veli still owes, but he has left, so he is not listed.
        QVERIFY(!out.contains(QStringLiteral("Veli")));

        // The reminder: one letter a debtor, with the open years and total.
        DuesLedger::Payment p;
        p.kayitNo = 2;
        p.amount = 10;
        DuesLedger::Assessment a;
        a.year = QStringLiteral("2027");
        a.amount = 50;
        // The 2027 assessment runs before Ali's payment of 10, so that payment meets 2027. Ayşe
        // then owes 70 + 100 + 50 = 220, and Ali owes 40 of 2027.
        DuesLedger::RunAssessment(folder.path(), a); // Ali owes 40 of 2027 after the payment below
        DuesLedger::Pay(folder.path(), p);
        const QStringList letters = printedPages(shipped("BorcHatirlatma.qpf"), folder.path(), error);
        // Two letters, one each for Ayşe and Ali. Veli, who left, gets none.
        QCOMPARE(letters.size(), 2);
        const QString first = letters.at(0).simplified(), second = letters.at(1).simplified();
        for (const char *what : {"Eskişehir Dayanışma Derneği", "Sayın Ayşe Kaya,", "2025 70,00 TL", "2026 100,00 TL",
                                 "2027 50,00 TL", "Toplam: 220,00 TL", "Gülşen Aydın"})
            QVERIFY2(first.contains(QString::fromUtf8(what)), qPrintable(QString::fromUtf8(what) + QLatin1String("\n") + first));
        for (const char *what : {"Sayın Ali Şahin,", "2027 40,00 TL", "Toplam: 40,00 TL"})
            QVERIFY2(second.contains(QString::fromUtf8(what)), qPrintable(QString::fromUtf8(what) + QLatin1String("\n") + second));
        // Ali's 2025 is paid, so his letter lists only 2027.
        QVERIFY(!second.contains(QStringLiteral("2025")));
    }

    // A real printer leaves a border of a few millimetres unprinted: every
    // object of the portrait templates lies inside the printable area of A4 and at
    // least 10 mm from every edge of the paper.
    void templatesStayInsideThePaper_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("member form") << QStringLiteral("UyeForm.qpf");
        QTest::newRow("member list") << QStringLiteral("UyeList.qpf");
        QTest::newRow("member counts") << QStringLiteral("UyeSayilari.qpf");
        QTest::newRow("receipt") << QStringLiteral("AlindiBelgesi.qpf");
        QTest::newRow("debtors") << QStringLiteral("BorcluUyeler.qpf");
        QTest::newRow("reminder") << QStringLiteral("BorcHatirlatma.qpf");
    }
    void templatesStayInsideThePaper()
    {
        QFETCH(QString, name);
        TqpReport report;
        report.LoadFromFile(QDir(QStringLiteral(SHIPPED_TEMPLATES)).filePath(name));
        // Only the first page is checked against the paper; the other pages are checked through
        // the sub-reports below.
        const TqpPage &page = *report.Pages.GetPages(0);
        const bool landscape = page.Orientation == poLandscape;
        // Takes the shorter and the longer side, so either orientation passes as 210 x 297 mm.
        QCOMPARE(QSize(std::min(page.PaperWidth, page.PaperHeight), std::max(page.PaperWidth, page.PaperHeight)),
                 QSize(2100, 2970)); // A4, tenths of a millimetre
        // The paper in report units of 5/18 mm: 756 x 1069, or turned.
        const QSize sheet = landscape ? QSize(1069, 756) : QSize(756, 1069);
        // Insets the paper by 36 units on each side. For portrait this leaves left 36, top 36,
        // width 684 and height 997.
        const QRect paper = QRect(QPoint(0, 0), sheet).adjusted(kEdgeUnits, kEdgeUnits, -kEdgeUnits, -kEdgeUnits);
        const TqpPrnInfo &prn = page.PrnInfo;
        // Also uses the printer's printable area, from the sheet offsets and print size stored
        // with the page; each object must fit both rectangles.
        const QRect printable(prn.SheetOffsetX, prn.SheetOffsetY, prn.PrintWidth, prn.PrintHeight);
        // More than ten objects keeps an empty or wrongly loaded page from passing.
        QVERIFY(page.Items.size() > 10);
        for (const TqpView *v : page.Items) {
            // Lines have no height: their box is their length.
            const QRect box(v->Left, v->Top, std::max(v->Width, 1), std::max(v->Height, 1));
            QVERIFY2(paper.contains(box) && printable.contains(box),
                     qPrintable(QStringLiteral("%1 at %2,%3 size %4x%5").arg(v->Name).arg(v->Left).arg(v->Top)
                                    .arg(v->Width).arg(v->Height)));
        }
        // The other pages print inside the sub-report objects that show
        // them, so they must fit those objects' width.
        for (const TqpView *v : page.Items) {
            const auto *sub = dynamic_cast<const TqpSubReportView *>(v);
            if (!sub)
                continue;
            // SubPage must name a page other than the first that exists in the report.
            QVERIFY(sub->SubPage > 0 && sub->SubPage < report.Pages.GetCount());
            // Inner objects are placed relative to the sub-report, so each must run from 0 to no
            // more than its width.
            for (const TqpView *inner : report.Pages.GetPages(sub->SubPage)->Items)
                if (!dynamic_cast<const TqpBandView *>(inner)) // a band is a frame in the designer only
                    QVERIFY2(inner->Left >= 0 && inner->Left + inner->Width <= sub->Width,
                             qPrintable(QStringLiteral("%1 at %2 width %3 in %4 wide").arg(inner->Name).arg(inner->Left)
                                            .arg(inner->Width).arg(sub->Width)));
        }
    }

    // The same from the printed result: every word of the PDF that the
    // tool writes lies at least 10 mm inside the paper's edges.
    void printedWordsStayInsideThePaper_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("member form") << QStringLiteral("UyeForm.qpf");
        QTest::newRow("member list") << QStringLiteral("UyeList.qpf");
    }
    void printedWordsStayInsideThePaper()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed; make deps installs it");
        QFETCH(QString, name);
        QString error;
        // Uses the template name as the stem, so files such as UyeForm.qpf.qpp and UyeForm.qpf.pdf
        // land in m_dir.
        const QString pdf = toolPdf(shipped(name.toLatin1().constData()), m_dir.path(), name, error);
        QVERIFY2(!pdf.isEmpty(), qPrintable(error));
        QList<QSizeF> pages;
        const QList<Word> words = pdfWords(pdf, pages);
        QVERIFY(!pages.isEmpty());
        // More than forty words keeps a nearly empty PDF from passing.
        QVERIFY(words.size() > 40);
        // A4 is 595.3 x 841.9 points; a tolerance of one point covers rounding.
        for (const QSizeF &size : std::as_const(pages)) // A4 in points, either way round
            QVERIFY2(qAbs(std::min(size.width(), size.height()) - 595.3) < 1 &&
                         qAbs(std::max(size.width(), size.height()) - 841.9) < 1,
                     qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
        for (const Word &w : words) {
            const QSizeF paper = pages.at(w.page - 1);
            const QRectF inside(kEdgePoints, kEdgePoints, paper.width() - 2 * kEdgePoints, paper.height() - 2 * kEdgePoints);
            QVERIFY2(inside.contains(w.box), qPrintable(QStringLiteral("\"%1\" on page %2 at %3,%4 - %5,%6")
                                                          .arg(w.text).arg(w.page).arg(w.box.left()).arg(w.box.top())
                                                          .arg(w.box.right()).arg(w.box.bottom())));
        }
    }

    // The treasurer's table through the tool: twelve members down the page,
    // the years 2015 to 2024 across, so wide that the last four years and
    // the members' totals go to the page beside the first, at the same
    // heights and after the repeated names. Every cell, every year's total
    // and every member's total is read back from the PDF.
    void duesTableThroughTheTool()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed; make deps installs it");
        QTemporaryDir data;
        MemberStore::PrepareWorkingFolder(data.path());
        // Twelve members and the ten years 2015 to 2024.
        constexpr int members = 12, firstYear = 2015, years = 10;
        generateMembers(QDir(data.path()).filePath(QStringLiteral("Uye.db")), members);
        // Member m pays 10·m + the year's last two digits, except in the
        // years where m + year divides by 3; member 1 paid 2016 in two parts.
        const auto amount = [](int m, int year) { return (m + year) % 3 == 0 ? 0 : 10 * m + year % 100; };
        {
            TTable dues;
            dues.DatabaseName = data.path();
            dues.TableName = QStringLiteral("Aidat.db");
            dues.Open();
            for (int m = 1; m <= members; ++m)
                for (int year = firstYear; year < firstYear + years; ++year) {
                    // For member 1 in 2015, 1 + 2015 = 2016 divides by 3, so nothing is paid and
                    // no row is written. For 2016 the amount is 10 + 16 = 26, written as 21 and 5.
                    // Member 2 in 2015 gives 2017, not a multiple of 3, so 20 + 15 = 35.
                    const int paid = amount(m, year);
                    if (paid == 0)
                        continue;
                    // The two rows for one cell must add up to 26 in print.
                    const QList<int> parts = m == 1 && year == 2016 ? QList<int>{paid - 5, 5} : QList<int>{paid};
                    for (int part : parts) {
                        dues.Append();
                        dues.FieldByName(QStringLiteral("KayitNo"))->setAsFloat(m);
                        dues.FieldByName(QStringLiteral("Yil"))->setAsString(QString::number(year));
                        dues.FieldByName(QStringLiteral("Alinan"))->setAsFloat(part);
                        dues.Post();
                    }
                }
            // A year outside the table counts nowhere.
            dues.Append();
            dues.FieldByName(QStringLiteral("KayitNo"))->setAsFloat(2);
            dues.FieldByName(QStringLiteral("Yil"))->setAsString(QStringLiteral("2010"));
            // 999 for 2010, a year outside the table, must raise no cell and no total.
            dues.FieldByName(QStringLiteral("Alinan"))->setAsFloat(999);
            dues.Post();
        }
        const QString qpf = QDir(data.path()).filePath(QStringLiteral("AidatTablosu.qpf"));
        {
            TqpReport report;
            // qpBuildDuesTable runs with CurReport pointing at this report. The pointer is cleared
            // before `report` goes out of scope.
            CurReport = &report;
            qpBuildDuesTable(report, firstYear, years);
            report.SaveToFile(qpf);
            CurReport = nullptr;
        }
        QString error;
        const QString pdf = toolPdf(qpf, data.path(), QStringLiteral("aidat"), error);
        QVERIFY2(!pdf.isEmpty(), qPrintable(error));
        QList<QSizeF> pages;
        const QList<Word> words = pdfWords(pdf, pages);
        // Exactly two pages, the second carrying the columns that do not fit beside the first.
        QCOMPARE(pages.size(), 2);

        // Rows by the member's name on each page, in the order printed.
        TTable names;
        names.DatabaseName = data.path();
        names.TableName = QStringLiteral("Uye.db");
        MemberStore::ConfigureTable(names);
        names.Open();
        QStringList memberNames;
        // Names are taken in cursor order; the checks below take name m-1 to be member m's.
        for (names.First(); !names.Eof(); names.Next())
            memberNames << names.FieldByName(QStringLiteral("AdiSoyadi"))->AsString();
        QCOMPARE(memberNames.size(), members);
        // The words of one printed line (same baseline) of a page, left to right.
        const auto line = [&](int page, double y) {
            QList<Word> row;
            for (const Word &w : words)
                if (w.page == page && qAbs(w.box.bottom() - y) < 0.5)
                    row << w;
            std::sort(row.begin(), row.end(), [](const Word &a, const Word &b) { return a.box.left() < b.box.left(); });
            QStringList texts;
            for (const Word &w : row)
                texts << w.text;
            return texts;
        };
        const auto money = [](int value) {
            // Turkish form with two decimals, for example 26 becomes "26,00".
            return QLocale(QLocale::Turkish).toString(double(value), 'f', 2);
        };
        double headerY = -1;
        // The header's baseline comes from the word "Üye" on page 1; the last match wins.
        for (const Word &w : words)
            if (w.page == 1 && w.text == QStringLiteral("Üye"))
                headerY = w.box.bottom();
        QVERIFY(headerY > 0);
        // Page 1 holds Üye and the six years 2015 to 2020. Page 2 repeats Üye, then 2021 to 2024
        // and Toplam on the same baseline.
        QCOMPARE(line(1, headerY), (QStringList{"Üye", "2015", "2016", "2017", "2018", "2019", "2020"}));
        QCOMPARE(line(2, headerY), (QStringList{"Üye", "2021", "2022", "2023", "2024", "Toplam"}));

        // Each member's row: the same baseline on both pages.
        QList<int> yearTotals(years);
        int grandTotal = 0;
        for (int m = 1; m <= members; ++m) {
            const QString name = memberNames.at(m - 1);
            double y = -1;
            // The member's row is a page-1 word within 100 pt of the left edge and below the
            // header, where the name begins and the whole line starts with the full name.
            for (const Word &w : words)
                if (w.page == 1 && name.startsWith(w.text) && w.box.left() < 100 && w.box.bottom() > headerY &&
                    line(1, w.box.bottom()).join(QLatin1Char(' ')).startsWith(name))
                    y = w.box.bottom();
            QVERIFY2(y > 0, qPrintable(name));
            // Both pages begin with the name's words. Cells with nothing paid print blank, so only
            // non-zero amounts are expected: years 0 to 5 go to page 1, the rest and the member's
            // total to page 2.
            QStringList left = name.split(QLatin1Char(' ')), right = left;
            int total = 0;
            for (int i = 0; i < years; ++i) {
                const int paid = amount(m, firstYear + i);
                total += paid;
                yearTotals[i] += paid;
                if (paid)
                    (i < 6 ? left : right) << money(paid);
            }
            grandTotal += total;
            right << money(total);
            QCOMPARE(line(1, y), left);
            // Page 2 must print this member on the same baseline as page 1.
            QCOMPARE(line(2, y), right);
        }
        // The totals row under the last member.
        double footerY = -1;
        for (const Word &w : words)
            if (w.page == 1 && w.text == QStringLiteral("toplamı"))
                footerY = w.box.bottom();
        QVERIFY(footerY > 0);
        // "Yıl toplamı" starts the totals row on both pages. The year sums follow, split six and
        // four, and the grand total ends page 2.
        QStringList left{"Yıl", "toplamı"}, right = left;
        for (int i = 0; i < years; ++i)
            (i < 6 ? left : right) << money(yearTotals.at(i));
        right << money(grandTotal);
        QCOMPARE(line(1, footerY), left);
        QCOMPARE(line(2, footerY), right);
    }

    // The photo field holds whatever picture file the operator chose; the
    // tool prepares the shipped member form with it, and the prepared page
    // carries the photo's own bytes.
    // The member list with a row script that never ends, stopped by a
    // signal: status 1, one line, and the earlier output (or none) stays.
    void toolStopsOnSignals_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("earlierOutput");
        QTest::addColumn<QString>("message");
        // The SIGTERM row leaves an earlier output file in place; the SIGINT row starts with none.
        QTest::newRow("SIGTERM, earlier file") << int(SIGTERM) << true << QStringLiteral("qpreport: stopped by SIGTERM");
        QTest::newRow("SIGINT, no file") << int(SIGINT) << false << QStringLiteral("qpreport: stopped by SIGINT");
    }
    void toolStopsOnSignals()
    {
        QFETCH(int, signal);
        QFETCH(bool, earlierOutput);
        QFETCH(QString, message);
        QTemporaryDir out;
        // Builds a copy of the shipped list whose master data band runs a script that never ends,
        // so prepare is still running when the signal comes.
        const QString templateFile = out.filePath(QStringLiteral("sonsuz.qpf"));
        {
            TqpReport report;
            QVERIFY(report.LoadFromFile(shipped("UyeList.qpf")));
            TqpBandView *row = nullptr;
            // The last master data band on the first page gets the script.
            for (TqpView *v : std::as_const(report.Pages.GetPages(0)->Items))
                if (auto *band = dynamic_cast<TqpBandView *>(v); band && band->GetBandType() == btMasterData)
                    row = band;
            QVERIFY(row);
            row->Script = QStringList{QStringLiteral("while 1=1 do begin end")};
            report.SaveToFile(templateFile);
        }
        const QString qpp = out.filePath(QStringLiteral("liste.qpp"));
        // For the SIGTERM row, a file holding "eski" sits where the output goes, and it must
        // survive unchanged.
        if (earlierOutput) {
            QFile earlier(qpp);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("eski");
        }
        QProcess tool;
        tool.start(QStringLiteral(QPREPORT_BIN), {QStringLiteral("prepare"), templateFile, QStringLiteral("--data"),
                                                  m_dir.path(), QStringLiteral("-o"), qpp});
        QVERIFY(tool.waitForStarted());
        // Waits until the tool has its handlers in place. A signal sent earlier would end it by
        // the default action, and the checks below would fail.
        QVERIFY2(catchesStopSignals(tool.processId()), "the tool does not handle SIGINT and SIGTERM");
        // Left alone it would never end.
        QVERIFY(!tool.waitForFinished(300));
        // ::kill returns 0 once the signal is sent to the process.
        QCOMPARE(::kill(pid_t(tool.processId()), signal), 0);
        QVERIFY(tool.waitForFinished(60000));
        // A normal exit with code 1 means the tool ended itself through its handler rather than
        // being killed.
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QCOMPARE(tool.exitCode(), 1);
        // Only lines containing "qpreport" are kept, so other text on standard error is ignored.
        // Exactly one such line, the message, must remain.
        const QStringList lines =
            QString::fromUtf8(tool.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).filter(QStringLiteral("qpreport"));
        QCOMPARE(lines, QStringList{message});
        // Hidden files are listed too, so a dot-named leftover would also show. Only the template
        // and the earlier output, if there was one, may remain.
        const QStringList left = QDir(out.path()).entryList(QDir::Files | QDir::Hidden);
        const QStringList expected = earlierOutput
                                         ? QStringList{QStringLiteral("liste.qpp"), QStringLiteral("sonsuz.qpf")}
                                         : QStringList{QStringLiteral("sonsuz.qpf")};
        QCOMPARE(left, expected);
        if (earlierOutput) {
            QFile earlier(qpp);
            QVERIFY(earlier.open(QIODevice::ReadOnly));
            QCOMPARE(earlier.readAll(), QByteArray("eski"));
        }
    }

    void memberFormPrintsThePhoto_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("kind");
        // A JPEG must come back with kind gkJPEG and a PNG with kind gkBitmap.
        QTest::newRow("camera JPEG") << QByteArray("JPEG") << int(gkJPEG);
        QTest::newRow("PNG") << QByteArray("PNG") << int(gkBitmap);
    }
    void memberFormPrintsThePhoto()
    {
        QFETCH(QByteArray, format);
        QFETCH(int, kind);
        QTemporaryDir data;
        MemberStore::PrepareWorkingFolder(data.path());
        generateMembers(QDir(data.path()).filePath(QStringLiteral("Uye.db")), 3);
        // An 80 x 60 image in one colour, encoded in the row's format into `photo` through a
        // QBuffer.
        QImage image(80, 60, QImage::Format_RGB32);
        image.fill(QColor(0x20, 0x60, 0xA0));
        QByteArray photo;
        QBuffer buffer(&photo);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(image.save(&buffer, format.constData()));
        {
            TTable members;
            members.DatabaseName = data.path();
            members.TableName = QStringLiteral("Uye.db");
            members.Open();
            members.First();
            members.Edit();
            // The encoded bytes go into the Resim blob of the first record, the member the form
            // prints.
            static_cast<TBlobField *>(members.FieldByName(QStringLiteral("Resim")))->setAsBytes(photo);
            members.Post();
        }
        const QString qpp = QDir(data.path()).filePath(QStringLiteral("form.qpp"));
        int rc = -1;
        const QString out = run({QStringLiteral("prepare"), shipped("UyeForm.qpf"), QStringLiteral("--data"), data.path(),
                                 QStringLiteral("-o"), qpp},
                                &rc);
        QVERIFY2(rc == 0, qPrintable(out));
        TqpReport prepared;
        // LoadPreparedReport reads the .qpp the tool wrote, so the picture checked is the one
        // saved in the file.
        prepared.LoadPreparedReport(qpp);
        TqpEMFPages &pages = prepared.GetEMFPages();
        QCOMPARE(pages.GetCount(), 1);
        pages.ObjectsToPage(0);
        const TqpPictureView *printed = nullptr;
        // Takes the last picture view on the prepared page.
        for (const TqpView *v : std::as_const(pages.GetPages(0).Page->Items))
            if (const auto *p = dynamic_cast<const TqpPictureView *>(v))
                printed = p;
        QVERIFY(printed);
        QCOMPARE(int(printed->Picture.Kind()), kind);
        // The printed picture must carry the same bytes, in the same kind, at the same 80 x 60
        // size.
        QCOMPARE(printed->Picture.Data(), photo);
        QCOMPARE(printed->Picture.Size(), QSize(80, 60));
    }
};

// QTEST_MAIN provides main, which creates the Qt application and runs the private slots in
// declaration order.
QTEST_MAIN(TestMemberTemplates)
#include "test_member_templates.moc"
