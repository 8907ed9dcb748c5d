// Function libraries: the standard functions with their edge cases, the
// dialogs through the scripted seam, FIELDISNULL over a member table, the
// report's dispatch order, the description registry, library registration,
// the band side of the aggregates and the aggregate splitter.

#include "report/core/exceptions.h"
#include "report/core/string_table.h"
#include "report/expr/aggregate_splitter.h"
#include "report/expr/data_access.h"
#include "report/expr/expr_globals.h"
#include "report/expr/function_library.h"
#include "report/expr/interpreter.h"
#include "report/expr/parser.h"
#include "report/expr/std_functions.h"
#include "report/expr/variables.h"
#include "report/model/band_view.h"
#include "report/model/memo_view.h"
#include "report/model/model_globals.h"
#include "report/model/report.h"

#include "data/member_store.h"
#include "data/table.h"
#include "scripted_ui.h"

#include <QInputDialog>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// Renders a value as its kind name, a space and its text, so one comparison checks both type and
// content. A Null value gives the kind name with a lone trailing space, as in "Null ".
QString describe(const Variant &v)
{
    return QLatin1String(Variant::kindName(v.kind())) + QLatin1Char(' ') + v.toString();
}

// Evaluates through the shared global parser. Whatever handlers a test installs on qpParser, and
// the current report, page, band and view globals, all shape the result; cleanup resets them after
// each slot.
Variant calc(const QString &expression)
{
    return qpParser->Calc(expression);
}

// An aggregate key: every field followed by the character 1.
QString key(const QStringList &fields)
{
    // Each field adds its own separator, even an empty one. Four fields with an empty last one
    // give four separators, so the aggregate keys below still end with the character 1 after the
    // empty fourth field.
    QString k;
    for (const QString &f : fields)
        k += f + QChar(1);
    return k;
}

QString code(TqpAggregateCode c)
{
    // The code's numeric value is used directly as the single character that sits between the band
    // name and the expression in a key.
    return QString(QChar(c));
}

// Band double for the aggregate and dispatch tests. Every geometry answer is zero, while type,
// name and cross flag are set per test. Aggregate values go into the band's own variable table,
// and new-page requests are only counted, so a test can see that NEWPAGE reached the current band.
class StubBand : public TqpBandBase {
public:
    StubBand(int type, const QString &name) : type(type), name(name) {}
    int type;
    QString name;
    bool cross = false;
    TqpBandBase *aggregateBand = nullptr;
    // Holds the aggregate values when this band serves as another band's aggregate band; tests
    // read Count, GetName and GetValue from it directly.
    TqpVariables table;
    // Incremented by each RequestNewPage; dispatchOrder checks it to tell whether the script
    // function NEWPAGE ran.
    int newPages = 0;

    int BandTop() const override { return 0; }
    int CalculatedHeight() const override { return 0; }
    int BandWidth() const override { return 0; }
    int BandType() const override { return type; }
    bool IsStretched() const override { return false; }
    QString BandName() const override { return name; }
    bool HasCross() const override { return cross; }
    TqpBandBase *AggregateBand() const override { return aggregateBand; }
    void SetAggregateBand(TqpBandBase *band) override { aggregateBand = band; }
    void AddAggregateValue(const QString &k, const Variant &value) override { table.SetVariable(k, value); }
    Variant GetAggregateValue(const QString &k) override { return table.GetVariable(k); }
    void RequestNewPage() override { ++newPages; }
};

// Page double. ColumnNo supplies the column prefix of cross-tab aggregate keys, and ShowBandByName
// only records the names it receives, so SHOWBAND can be checked.
class StubPage : public TqpPageBase {
public:
    QList<TqpView *> objects;
    int column = 0;
    QStringList shown;
    const QList<TqpView *> &Objects() const override { return objects; }
    int LeftMargin() const override { return 0; }
    int RightMargin() const override { return 0; }
    int SheetWidth() const override { return 0; }
    int SheetHeight() const override { return 0; }
    int ColumnNo() const override { return column; }
    void ShowBandByName(const QString &name) override { shown << name; }
};

// A library whose class name and answer are chosen by the test.
class NamedLibrary : public TqpFunctionLibrary {
public:
    NamedLibrary(const QString &className, const QString &answer) : m_class(className), m_answer(answer) {}
    QString ClassName() const override { return m_class; }
    // Ignores the function index and all three arguments and always answers the fixed string, so a
    // result shows which library handled the call.
    void DoFunction(int, const Variant &, const Variant &, const Variant &, Variant &value) override
    {
        value = m_answer;
    }

private:
    QString m_class, m_answer;
};

// Builds a registration entry whose factory creates a new NamedLibrary on each call, lists one
// function name and adds one description in the category Deneme, named after the class plus _FN.
// dispatchOrder removes its library with an entry that has the same class name but empty function
// and answer, and the later count checks still hold.
TqpFunctionLibraryClass namedLibrary(const QString &className, const QString &function, const QString &answer)
{
    return {className, [=] {
                auto *library = new NamedLibrary(className, answer);
                library->List << function;
                library->AddFunctionDesc(className + QLatin1String("_FN"), QStringLiteral("Deneme"),
                                         className + QLatin1String("_FN()/deneme"));
                return library;
            }};
}

// Records what scripts assign.
class RecordingInterpretator : public TqpInterpretator {
public:
    TqpVariables assigned;
    // Stores assignments instead of performing them, so INC and DEC can be checked without a real
    // script context.
    void SetValue(const QString &name, const Variant &value) override { assigned.SetVariable(name, value); }
};

} // namespace

// Each private slot drives the global parser and registries. initTestCase builds the globals once,
// and cleanup resets every hook, current object and free variable a slot may have set, so one
// slot's state does not leak into the next.
class TestFunctions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qpInitExpressionGlobals();
        qpInitModelGlobals();
    }

    void cleanupTestCase()
    {
        // Torn down in the reverse order of setup, model globals first.
        qpDoneModelGlobals();
        qpDoneExpressionGlobals();
    }

    void cleanup()
    {
        // Restores the default dispatcher over the function libraries; dispatchOrder and
        // scriptFunctions replace it with a report's handler.
        qpParser->OnFunction = qpCallFunctionLibraries;
        qpParser->OnGetValue = nullptr;
        CurReport = nullptr;
        CurPage = nullptr;
        CurBand = nullptr;
        CurView = nullptr;
        // If registration mode were left on, later aggregate calls would register into a band
        // instead of reading a value.
        qpRegisteringAggregates = false;
        qpAggregateTargetBand = nullptr;
        // SETARRAY stores its elements here, so it must be emptied between slots.
        qpVariables->Clear();
    }

    void standardFunctions_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");
        // The expression text doubles as the row name, so a failing row names its own expression.
        auto row = [](const char *e, const QString &x) { QTest::newRow(e) << QString::fromUtf8(e) << x; };
        row("UPPERCASE('abc')", "String ABC");
        // Upper case follows Turkish rules: i becomes dotted İ and dotless ı becomes I, so 'ığdır'
        // comes out as 'IĞDIR'.
        row("UPPERCASE('istanbul ığdır')", QString::fromUtf8("String İSTANBUL IĞDIR"));
        row("LOWERCASE('IŞIK İZMİR')", QString::fromUtf8("String ışık izmir"));
        row("LENGTH('')", "Integer 0");
        row("LENGTH('çağrı')", "Integer 5");
        row("LENGTH(12.5)", "Integer 4");  // the text of the value, 12,5
        row("POS('b', 'abc')", "Integer 2");
        row("POS('x', 'abc')", "Integer 0");
        // An empty search text finds nothing, giving 0 rather than position 1.
        row("POS('', 'abc')", "Integer 0");
        row("POS('B', 'abc')", "Integer 0");  // case counts
        // Only the first character is capitalised, in Turkish letter case.
        row("NAMECASE('aYŞE ILGIN')", QString::fromUtf8("String Ayşe ılgın"));
        row("NAMECASE('iSTANBUL')", QString::fromUtf8("String İstanbul"));
        // An empty name stays empty; the kind is still String.
        row("NAMECASE('')", "String ");
        // Ties give the second argument: a number and a string that compare equal.
        row("MAXNUM(2, '2')", "String 2");
        row("MINNUM('2', 2)", "Double 2");
        // The comparison is numeric, not textual. As text '3' would beat '10', but the result is
        // 10, and it comes back as a Double even from integer literals.
        row("MAXNUM(3, 10)", "Double 10");
        row("MINNUM('a', 'b')", "String a");
        row("MAXNUM('a', 'b')", "String b");
        // Control characters such as tab and the characters 1 and 2 are stripped along with spaces
        // at both ends; the single inner space survives.
        row("TRIM('\t\x01  a b \x02 ')", "String a b");
        row("TRIM('')", "String ");
        row("DAYOF(STRTODATE('05.03.2004'))", "Integer 5");
        row("MONTHOF(STRTODATE('05.03.2004'))", "Integer 3");
        row("YEAROF(STRTODATE('05.03.2004'))", "Integer 2004");
        // DAYOF also accepts a date written as a string, without STRTODATE.
        row("DAYOF('29.02.2004')", "Integer 29");
        row("FORMATDATETIME('dd.mm.yyyy hh:nn', STRTODATE('05.03.2004') + STRTOTIME('14:30'))",
            "String 05.03.2004 14:30");
        // A missing argument evaluates to 0: the date-time 0.
        row("FORMATDATETIME('dd.mm.yyyy')", "String 30.12.1899");
        // Output uses a dot for thousands and a comma for decimals: 1234.5 becomes 1.234,50. A
        // string argument is read with the same comma, so '2,25' is 2.25 and prints as 2,3 with
        // one decimal.
        row("FORMATFLOAT('#,##0.00', 1234.5)", "String 1.234,50");
        row("FORMATFLOAT('0.0', '2,25')", "String 2,3");
        // Each 0 or 9 in the mask takes the next digit of the text; every other mask character is
        // copied as is.
        row("FORMATTEXT('000-00-00', '1234567')", "String 123-45-67");
        row("FORMATTEXT('(999) 999', '312555')", "String (312) 555");
        // A name no library knows is not taken: without a report nothing answers.
        row("NOSUCHFUNCTION(1)", "Null ");
    }

    // Compares kind and text together, so a row fails on a wrong type even when the text matches.
    void standardFunctions()
    {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        QCOMPARE(describe(calc(expression)), expected);
    }

    void argumentsThatDoNotConvertRaise_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::newRow("number") << QStringLiteral("FORMATFLOAT('0.00', 'abc')");
        // 31 February is not a date, so the string does not convert.
        QTest::newRow("date") << QStringLiteral("DAYOF('31.02.2004')");
        // The third argument must be numeric flags; 'c' is not.
        QTest::newRow("buttons") << QStringLiteral("MESSAGEBOX('a', 'b', 'c')");
        // Raises at parse time: the digit run is followed by letters with no operator between
        // them.
        QTest::newRow("expression") << QStringLiteral("LENGTH(2abc)");
        QTest::newRow("amount in words") << QStringLiteral("YAZIYLA('abc')");
        // 1e20 is beyond the largest amount the spelling can express.
        QTest::newRow("amount beyond words") << QStringLiteral("YAZIYLA(1e20)");
    }

    void argumentsThatDoNotConvertRaise()
    {
        QFETCH(QString, expression);
        // While this object lives it records the message boxes and dialogs the code opens, and
        // supplies any scripted answers.
        TScriptedUi ui;
        QVERIFY_THROWS_EXCEPTION(EqpError, calc(expression));
        // No box was shown, so MESSAGEBOX rejects bad flags before it asks anything.
        QVERIFY(ui.boxes.isEmpty());
    }

    void inputAsksThroughTheSeam()
    {
        TScriptedUi ui;
        QString label, shownDefault, caption;
        // Actions are used one per dialog, in order. This one inspects the first INPUT's dialog
        // and accepts it with new text; the second INPUT below finds no action queued, and its
        // dialog ends cancelled.
        ui.modalActions << [&](QDialog *d) {
            auto *input = qobject_cast<QInputDialog *>(d);
            QVERIFY(input);
            label = input->labelText();
            shownDefault = input->textValue();
            caption = input->windowTitle();
            input->setTextValue(QStringLiteral("Veli"));
            input->accept();
        };
        // The prompt argument is evaluated before the dialog opens, so the label shows the joined
        // text 'Adınız:'.
        QCOMPARE(describe(calc(QStringLiteral("INPUT('Adınız' + ':', 'Ali')"))), QStringLiteral("String Veli"));
        QCOMPARE(label, QStringLiteral("Adınız:"));
        QCOMPARE(shownDefault, QStringLiteral("Ali"));
        // INPUT takes no title, so the dialog caption stays empty.
        QCOMPARE(caption, QString());

        // Cancelled: the default text; without a default the box starts empty.
        QCOMPARE(describe(calc(QStringLiteral("INPUT('Ad', 'Ali')"))), QStringLiteral("String Ali"));
        // This action only reads the text and never accepts, so the dialog ends without an answer.
        // With no default given, the result is an empty string.
        ui.modalActions << [&](QDialog *d) { shownDefault = qobject_cast<QInputDialog *>(d)->textValue(); };
        QCOMPARE(describe(calc(QStringLiteral("INPUT('Ad')"))), QStringLiteral("String "));
        QCOMPARE(shownDefault, QString());
        // Three dialogs were shown in all, including the cancelled one.
        QCOMPARE(ui.modalShown.size(), 3);
    }

    void messageBoxAsksThroughTheSeam_data()
    {
        // The flags become MESSAGEBOX's third argument. The answer is the button the scripted box
        // reports, buttons and icon are what the box must have been given, and result is the
        // integer MESSAGEBOX returns.
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("result");
        using B = QMessageBox;
        QTest::newRow("mb_Ok") << 0 << int(B::Ok) << int(B::Ok) << int(B::NoIcon) << 1;
        QTest::newRow("mb_OkCancel+error") << 17 << int(B::Cancel) << int(B::Ok | B::Cancel) << int(B::Critical) << 2;
        QTest::newRow("mb_YesNo+question") << 36 << int(B::Yes) << int(B::Yes | B::No) << int(B::Question) << 6;
        QTest::newRow("mb_YesNoCancel+warning")
            << 51 << int(B::No) << int(B::Yes | B::No | B::Cancel) << int(B::Warning) << 7;
        QTest::newRow("information") << 64 << int(B::Ok) << int(B::Ok) << int(B::Information) << 1;
    }

    void messageBoxAsksThroughTheSeam()
    {
        QFETCH(int, flags);
        QFETCH(int, answer);
        QFETCH(int, buttons);
        QFETCH(int, icon);
        QFETCH(int, result);
        TScriptedUi ui;
        // The scripted answer stands in for the user's click on this single box.
        ui.answers << QMessageBox::StandardButton(answer);
        const Variant v = calc(QStringLiteral("MESSAGEBOX('Emin misiniz?', 'Soru', %1)").arg(flags));
        QCOMPARE(describe(v), QStringLiteral("Integer %1").arg(result));
        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(ui.boxes[0].text, QStringLiteral("Emin misiniz?"));
        QCOMPARE(ui.boxes[0].title, QStringLiteral("Soru"));
        QCOMPARE(int(ui.boxes[0].buttons), buttons);
        QCOMPARE(int(ui.boxes[0].icon), icon);
    }

    void messageBoxWithoutTitle()
    {
        TScriptedUi ui;
        // Only the text is given. There is no title, and with no scripted answer queued the result
        // is 1, the same as the Ok-only row.
        QCOMPARE(describe(calc(QStringLiteral("MESSAGEBOX('Bitti')"))), QStringLiteral("Integer 1"));
        QCOMPARE(ui.boxes.size(), 1);
        QCOMPARE(ui.boxes[0].title, QString());
    }

    void fieldIsNullOverAMemberTable()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Runs in a temporary folder, so the member table is created fresh and removed with the
        // folder.
        MemberStore::PrepareWorkingFolder(dir.path());
        QObject form;
        form.setObjectName(QStringLiteral("UyeKayitForm1"));
        // Parented to the form, so QObject ownership deletes the table when the form goes out of
        // scope.
        auto *table = new TTable(&form);
        table->setObjectName(QStringLiteral("Table1"));
        table->DatabaseName = dir.path();
        table->TableName = QStringLiteral("Uye.db");
        // Defines the member table's fields. BabaAdi is never set in the appended row, so it stays
        // null, while AdiSoyadi holds a value.
        MemberStore::ConfigureTable(*table);
        table->Open();
        table->Append();
        table->FieldByName(QStringLiteral("KayitNo"))->setAsFloat(1);
        table->FieldByName(QStringLiteral("AdiSoyadi"))->setAsString(QStringLiteral("Ali"));
        table->Post();
        // Registering the form lets a 'Table1.Field' path be resolved by the table's object name.
        qpRegisterContainer(&form);
        qpReportOwner = [&] { return &form; };
        qpDefaultDataSet = [&] { return table; };
        // With these three hooks a bare field name such as 'BabaAdi' also resolves against Table1,
        // as the third check shows.
        qpUseDefaultDataSetName = [] { return true; };
        // [NAME] hands the field's name over as a value.
        qpParser->OnGetValue = [](const QString &name, Variant &v) {
            if (name == QLatin1String("NAME"))
                v = QStringLiteral("Table1.AdiSoyadi");
        };

        QCOMPARE(describe(calc(QStringLiteral("FIELDISNULL('Table1.BabaAdi')"))), QStringLiteral("Boolean True"));
        QCOMPARE(describe(calc(QStringLiteral("FIELDISNULL('Table1.AdiSoyadi')"))), QStringLiteral("Boolean False"));
        QCOMPARE(describe(calc(QStringLiteral("FIELDISNULL('BabaAdi')"))), QStringLiteral("Boolean True"));
        // [NAME] evaluates to the path string through OnGetValue, so FIELDISNULL takes its
        // argument as a value rather than as literal text.
        QCOMPARE(describe(calc(QStringLiteral("FIELDISNULL([NAME])"))), QStringLiteral("Boolean False"));
        QVERIFY(calc(QStringLiteral("IF(FIELDISNULL('Table1.BabaAdi'), 'boş', 'dolu')")).toString()
                == QStringLiteral("boş"));

        // Clears the hooks before the form and the table are destroyed at scope end, then
        // unregisters the container.
        qpReportOwner = nullptr;
        qpDefaultDataSet = nullptr;
        qpUseDefaultDataSetName = nullptr;
        qpUnregisterContainer(&form);
    }

    void dispatchOrder()
    {
        TqpReport report;
        QStringList userCalls;
        // Receives the value computed so far. It records the name and that value, and only ASK
        // overrides the result with its trimmed first argument.
        report.OnUserFunction = [&](const QString &name, const Variant &p1, const Variant &, const Variant &,
                                    Variant &value) {
            userCalls << name + QLatin1Char('=') + describe(value);
            if (name == QLatin1String("ASK"))
                value = p1.toString().trimmed();
        };
        // Routes every function call through the report's dispatcher instead of the libraries
        // directly.
        qpParser->OnFunction = [&](const QString &name, const Variant &p1, const Variant &p2, const Variant &p3,
                                   Variant &value) { report.OnGetParsFunction(name, p1, p2, p3, value); };
        StubBand band(btMasterData, QStringLiteral("MasterData1"));
        // NEWPAGE acts on the current band, so the stub must be current for its counter to move.
        CurBand = &band;

        // A library function ends the dispatch.
        QCOMPARE(describe(calc(QStringLiteral("UPPERCASE('x')"))), QStringLiteral("String X"));
        QVERIFY(userCalls.isEmpty());

        // A script function, then the event with the result so far.
        calc(QStringLiteral("NEWPAGE(0)"));
        QCOMPARE(band.newPages, 1);
        // The event still runs after the script function, and sees the string "0" as the value so
        // far.
        QCOMPARE(userCalls, QStringList{QStringLiteral("NEWPAGE=String 0")});

        // Nothing knows it and there is no current view: the string "0",
        // unless the event answers.
        userCalls.clear();
        QCOMPARE(describe(calc(QStringLiteral("NOSUCH(1)"))), QStringLiteral("String 0"));
        QCOMPARE(describe(calc(QStringLiteral("ASK(42)"))), QStringLiteral("String 42"));
        // Both calls reach the event, each seeing "String 0" before any answer.
        QCOMPARE(userCalls, (QStringList{QStringLiteral("NOSUCH=String 0"), QStringLiteral("ASK=String 0")}));

        // With a current view, a method of the view; one it lacks gives Null.
        TqpMemoView memo;
        memo.Memo = QStringList{QStringLiteral("a")};
        // Once a view is current, unknown names are tried as methods of the view before the event.
        CurView = &memo;
        userCalls.clear();
        // HIDE clears the view's Visible property and returns Null, which the event then sees.
        QCOMPARE(describe(calc(QStringLiteral("HIDE(0)"))), QStringLiteral("Null "));
        QVERIFY(!memo.GetPropValue(QStringLiteral("Visible")).toBool());
        // A dotted name calls a method on the view's Memo list: 'a' sits at index 0.
        QCOMPARE(describe(calc(QStringLiteral("MEMO.INDEXOF('a')"))), QStringLiteral("Integer 0"));
        QCOMPARE(userCalls, (QStringList{QStringLiteral("HIDE=Null "), QStringLiteral("MEMO.INDEXOF=Integer 0")}));

        // A library takes precedence over a script function of the same name.
        qpRegisterFunctionLibrary(namedLibrary(QStringLiteral("TPageLibrary"), QStringLiteral("NEWPAGE"),
                                               QStringLiteral("kitaplık")));
        // The library's answer wins, and the band's counter stays at 1, so the script NEWPAGE did
        // not run as well.
        QCOMPARE(describe(calc(QStringLiteral("NEWPAGE(0)"))), QStringLiteral("String kitaplık"));
        QCOMPARE(band.newPages, 1);
        qpUnRegisterFunctionLibrary(namedLibrary(QStringLiteral("TPageLibrary"), {}, {}));
    }

    void scriptFunctions()
    {
        TqpReport report;
        qpParser->OnFunction = [&](const QString &name, const Variant &p1, const Variant &p2, const Variant &p3,
                                   Variant &value) { report.OnGetParsFunction(name, p1, p2, p3, value); };
        // A minimal report whose Terminate only sets a flag, so STOPREPORT can be observed.
        class : public TqpReportBase {
        public:
            bool terminated = false;
            TqpView *FindObject(const QString &) const override { return nullptr; }
            TqpObject *PageAt(int) const override { return nullptr; }
            void InternalOnGetValue(const QString &, QString &) override {}
            void Terminate() override { terminated = true; }
        } current;
        CurReport = &current;
        StubPage page;
        CurPage = &page;

        // STOPREPORT ends in Terminate on the current report.
        calc(QStringLiteral("STOPREPORT(0)"));
        QVERIFY(current.terminated);
        // The bare identifier reaches the page unevaluated, as the band name 'Footer1'.
        calc(QStringLiteral("SHOWBAND(Footer1)"));
        QCOMPARE(page.shown, QStringList{QStringLiteral("Footer1")});

        // Arrays live in the free variables, a string index unchanged.
        calc(QStringLiteral("SETARRAY(Total, 3, 2 * 5)"));
        calc(QStringLiteral("SETARRAY(Total, 'x', 'y')"));
        QCOMPARE(describe(qpVariables->GetVariable(QStringLiteral("Arr_Total_3"))), QStringLiteral("Double 10"));
        // The index expression 1 + 2 is evaluated to 3 and reads the same variable.
        QCOMPARE(describe(calc(QStringLiteral("Total[1 + 2]"))), QStringLiteral("Double 10"));
        QCOMPARE(describe(calc(QStringLiteral("Total['x']"))), QStringLiteral("String y"));
        // An index never set reads as Null.
        QCOMPARE(describe(calc(QStringLiteral("Total[4]"))), QStringLiteral("Null "));

        // INC and DEC read like expressions and assign like scripts.
        RecordingInterpretator recorder;
        TqpInterpretator *previous = qpInterpretator;
        // Swaps the global interpretator for the recorder, and restores the previous one at the
        // end of the slot.
        qpInterpretator = &recorder;
        qpParser->OnGetValue = [](const QString &name, Variant &v) {
            if (name == QLatin1String("Count"))
                v = 41;
        };
        // OnGetValue always reads Count as 41 and the recorder never feeds assignments back. So
        // INC stores 41 + 1 = 42, and DEC afterwards stores 41 - 1 = 40, not 41.
        calc(QStringLiteral("INC(Count)"));
        QCOMPARE(describe(recorder.assigned.GetVariable(QStringLiteral("Count"))), QStringLiteral("Integer 42"));
        calc(QStringLiteral("DEC(Count)"));
        QCOMPARE(describe(recorder.assigned.GetVariable(QStringLiteral("Count"))), QStringLiteral("Integer 40"));
        qpInterpretator = previous;
    }

    // LOOKUPSUM over a dues table: the sum of one member's payments of a
    // year, every year without a key, the cursor back where it was, and
    // names that are no field of a data set as clear errors.
    void lookupSumOverADuesTable()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        MemberStore::PrepareWorkingFolder(dir.path());
        QObject form;
        form.setObjectName(QStringLiteral("UyeKayitForm1"));
        auto *dues = new TTable(&form);
        dues->setObjectName(QStringLiteral("Table2"));
        dues->DatabaseName = dir.path();
        dues->TableName = QStringLiteral("Aidat.db");
        dues->Open();
        // The rows total 40 + 60 = 100 for 2023, 25.5 for 2024 and 10 for 2022, which is 135.5 in
        // all.
        const QList<QPair<const char *, double>> paid{{"2023", 40}, {"2024", 25.5}, {"2023", 60}, {"2022", 10}};
        for (const auto &[year, amount] : paid) {
            dues->Append();
            dues->FieldByName(QStringLiteral("KayitNo"))->setAsFloat(1);
            dues->FieldByName(QStringLiteral("Yil"))->setAsString(QString::fromLatin1(year));
            dues->FieldByName(QStringLiteral("Alinan"))->setAsFloat(amount);
            dues->Post();
        }
        // Leaves the cursor on the second row (25.5), so the checks below can show the lookup puts
        // the cursor back.
        dues->First();
        dues->Next();
        const double current = dues->FieldByName(QStringLiteral("Alinan"))->AsFloat();
        qpRegisterContainer(&form);
        qpReportOwner = [&] { return &form; };
        // With no default data set, every field name must carry its table's name.
        qpDefaultDataSet = nullptr;
        qpUseDefaultDataSetName = nullptr;

        // The numeric key 2023 matches the string year field, like the quoted '2024' in the next
        // line.
        QCOMPARE(calc(QStringLiteral("LOOKUPSUM('Table2.Alinan', 'Yil', 2023)")).toReal(), 100.0);
        QCOMPARE(calc(QStringLiteral("LOOKUPSUM('Table2.Alinan', 'Yil', '2024')")).toReal(), 25.5);
        // The key argument is evaluated first: 2020 + 2 selects the single 2022 row.
        QCOMPARE(calc(QStringLiteral("LOOKUPSUM('Table2.Alinan', 'Yil', 2020 + 2)")).toReal(), 10.0);
        // No matching row gives 0, not Null or an error.
        QCOMPARE(calc(QStringLiteral("LOOKUPSUM('Table2.Alinan', 'Yil', 1999)")).toReal(), 0.0);
        // An empty key field sums every row: 40 + 25.5 + 60 + 10 = 135.5.
        QCOMPARE(calc(QStringLiteral("LOOKUPSUM('Table2.Alinan', '', 0)")).toReal(), 135.5);
        QCOMPARE(dues->FieldByName(QStringLiteral("Alinan"))->AsFloat(), current);
        // These are a field without its table, a field the table lacks, and a key field the table
        // lacks. Each raises some std::exception.
        for (const char *bad : {"LOOKUPSUM('Alinan', 'Yil', 2023)", "LOOKUPSUM('Table2.Yok', 'Yil', 2023)",
                                "LOOKUPSUM('Table2.Alinan', 'Yok', 2023)"})
            QVERIFY_THROWS_EXCEPTION(std::exception, calc(QString::fromLatin1(bad)));
        // The cursor is back on the second row even after the failed lookups.
        QCOMPARE(dues->FieldByName(QStringLiteral("Alinan"))->AsFloat(), current);
        // A walk that had reached the end stays at the end.
        dues->Last();
        dues->Next();
        QVERIFY(dues->Eof());
        QCOMPARE(calc(QStringLiteral("LOOKUPSUM('Table2.Alinan', 'Yil', 2023)")).toReal(), 100.0);
        // A walk that had already run off the end is not moved back onto a row.
        QVERIFY(dues->Eof());

        // The default data set was never set here, so only the owner hook and the container need
        // undoing.
        qpReportOwner = nullptr;
        qpUnregisterContainer(&form);
    }

    // Receipt spelling: the lira part one word, "Bin" and "Yüz" without
    // "Bir", kuruş only when there are any, in Turkish capitals.
    void amountInWords_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");
        auto row = [](const char *e, const char *x) { QTest::newRow(e) << QString::fromUtf8(e) << QString::fromUtf8(x); };
        row("YAZIYLA(0)", "Sıfır Türk Lirası");
        row("YAZIYLA(1)", "Bir Türk Lirası");
        row("YAZIYLA(10)", "On Türk Lirası");
        // Parts join into one word: 11 is On + bir, written Onbir.
        row("YAZIYLA(11)", "Onbir Türk Lirası");
        row("YAZIYLA(100)", "Yüz Türk Lirası");
        row("YAZIYLA(101)", "Yüzbir Türk Lirası");
        // 1000 has no leading Bir, but a million does: Birmilyon, and 1001000 is Birmilyonbin.
        row("YAZIYLA(1000)", "Bin Türk Lirası");
        row("YAZIYLA(1001)", "Binbir Türk Lirası");
        row("YAZIYLA(2000)", "İkibin Türk Lirası");
        row("YAZIYLA(1000000)", "Birmilyon Türk Lirası");
        row("YAZIYLA(1001000)", "Birmilyonbin Türk Lirası");
        // Each group is spelled and joined with its scale word: 123 million, 456 thousand and 789
        // become one word.
        row("YAZIYLA(123456789)", "Yüzyirmiüçmilyondörtyüzellialtıbinyediyüzseksendokuz Türk Lirası");
        row("YAZIYLA(2000000000)", "İkimilyar Türk Lirası");
        // The comma separates arguments, so 50 is a separate kuruş amount. The next row reaches
        // the same text through the decimal .5, which is 50 kuruş.
        row("YAZIYLA(1250,50)", "Binikiyüzelli Türk Lirası Elli Kuruş");
        row("YAZIYLA(1250.5)", "Binikiyüzelli Türk Lirası Elli Kuruş");
        // The second argument is 5 kuruş, not half a lira, so the text is Beş Kuruş rather than
        // Elli.
        row("YAZIYLA(0,5)", "Sıfır Türk Lirası Beş Kuruş");
        row("YAZIYLA(0.01)", "Sıfır Türk Lirası Bir Kuruş");
        row("YAZIYLA(99,99)", "Doksandokuz Türk Lirası Doksandokuz Kuruş");
        // 12.345 is 1234.5 kuruş, which rounds to 1235 and gives 12 lira and 35 kuruş.
        row("YAZIYLA(12.345)", "Oniki Türk Lirası Otuzbeş Kuruş");  // rounded to the kuruş
        // 99.9 kuruş rounds to 100, which carries into a whole lira, so no kuruş part is written.
        row("YAZIYLA(0.999)", "Bir Türk Lirası");
        // The string amount is converted, and 150 kuruş adds one lira and 50 kuruş: 1251 lira and
        // 50 kuruş.
        row("YAZIYLA('1250', 150)", "Binikiyüzellibir Türk Lirası Elli Kuruş");  // kuruş carry over
        // A negative amount is spelled as its absolute value with Eksi in front.
        row("YAZIYLA(-5)", "Eksi Beş Türk Lirası");
    }

    void amountInWords()
    {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        QCOMPARE(describe(calc(expression)), QLatin1String("String ") + expected);
    }

    void descriptionsByCategory()
    {
        QStringList categories;
        // Categories come back in this order, each exactly once.
        qpInstalledFunctions.GetCategoryList(categories);
        QCOMPARE(categories, QString::fromUtf8("Database|Digerleri|Mantıksal|Matemetiksel|Metin|Report info|"
                                               "Tarih ve Saat|Ünite|Yorumlamalar")
                                 .split(QLatin1Char('|')));

        QStringList names;
        // Category lookup ignores case with Turkish letters: 'ünite' finds 'Ünite'.
        qpInstalledFunctions.GetFunctionList(QString::fromUtf8("ünite"), names);
        QCOMPARE(names, QStringList({"AVG", "COUNT", "MAX", "MIN", "SUM"}));
        qpInstalledFunctions.GetFunctionList(QStringLiteral("Database"), names);
        QCOMPARE(names, QStringList({"FIELDISNULL", "LOOKUPSUM"}));
        qpInstalledFunctions.GetFunctionList(QStringLiteral("Mantıksal"), names);
        QCOMPARE(names, QStringList({"AND", "FALSE", "NOT", "OR", "TRUE"}));
        qpInstalledFunctions.GetFunctionList(QStringLiteral("Tarih ve Saat"), names);
        QCOMPARE(names, QStringList({"DATE", "DAYOF", "MONTHOF", "STRTODATE", "STRTOTIME", "TIME", "YEAROF"}));

        // Every name, from either the all-functions category or none; each
        // description's syntax part names its function.
        QStringList all, none;
        // The all-functions category name and an empty category both list every function.
        qpInstalledFunctions.GetFunctionList(qpLoadStr(qpMsgAllFunctions), all);
        qpInstalledFunctions.GetFunctionList(QString(), none);
        QCOMPARE(all, none);
        for (const char *n : {"IF", "INPUT", "PAGE#", "REPORTLASTCHANGE", "DEC", "FIELDISNULL", "MESSAGEBOX"})
            QVERIFY2(all.contains(QLatin1String(n)), n);
        for (const QString &name : std::as_const(all)) {
            const QString desc = qpInstalledFunctions.GetFunctionDesc(name);
            const qsizetype slash = desc.indexOf(QLatin1Char('/'));
            // Every description holds a '/' after its first character, and the part before it
            // contains the function's name.
            QVERIFY2(slash > 0 && desc.left(slash).contains(name), qPrintable(name + QLatin1String(": ") + desc));
        }
        // The name lookup ignores case: 'length' finds LENGTH.
        QCOMPARE(qpInstalledFunctions.GetFunctionDesc(QStringLiteral("length")),
                 QString::fromUtf8("LENGTH(<Metin>)/Metnin kaç harf oldugunu hesaplama <Metin>."));
        QCOMPARE(qpInstalledFunctions.GetFunctionDesc(QStringLiteral("STOPREPORT")),
                 QString::fromUtf8("STOPREPORT/Raporun hazırlanmasını durdurur."));
        QCOMPARE(qpInstalledFunctions.GetFunctionDesc(QStringLiteral("TOTALPAGES")),
                 QStringLiteral("TOTALPAGES/Toplam sayfa sayisi."));
        QCOMPARE(qpInstalledFunctions.GetFunctionDesc(QStringLiteral("FIELDISNULL")),
                 QStringLiteral("FIELDISNULL(<FieldName>)/Returns 'true' if DB-field is null"));
        const QString words = qpInstalledFunctions.GetFunctionDesc(QStringLiteral("yaziyla"));
        QVERIFY2(words.startsWith(QString::fromUtf8("YAZIYLA(<Tutar> [,Kuruş])/")), qPrintable(words));
        qpInstalledFunctions.GetFunctionList(QStringLiteral("Metin"), names);
        QVERIFY(names.contains(QStringLiteral("YAZIYLA")));
        // An unknown name gives an empty description.
        QCOMPARE(qpInstalledFunctions.GetFunctionDesc(QStringLiteral("NOSUCH")), QString());
    }

    void descriptionRules()
    {
        TqpInstalledFunctions registry;
        // An entry with no category gets no description; the lookup below finds nothing for F.
        registry.Add(nullptr, QStringLiteral("F"), QString(), QStringLiteral("F/no category"));
        registry.Add(nullptr, QStringLiteral("G"), QStringLiteral("C"), QStringLiteral("G/first"));
        registry.Add(nullptr, QStringLiteral("G"), QStringLiteral("D"), QStringLiteral("G/second"));
        registry.Add(nullptr, QStringLiteral("g"), QStringLiteral("D"), QStringLiteral("g/other case"));
        QCOMPARE(registry.GetFunctionDesc(QStringLiteral("F")), QString());
        // The first description added under a name wins, and 'g' counts as the same name as 'G'.
        QCOMPARE(registry.GetFunctionDesc(QStringLiteral("g")), QStringLiteral("G/first"));
        QStringList list;
        registry.GetFunctionList(QStringLiteral("d"), list);
        // Category lookup ignores case. The two D entries, added as G and then g, list as the
        // single name g.
        QCOMPARE(list, QStringList{QStringLiteral("g")});
    }

    void registrationKeepsOrder()
    {
        const int base = qpFunctionsCount;
        // Only the standard and database libraries exist after the globals are set up, in that
        // order.
        QCOMPARE(base, 2);
        QCOMPARE(qpFunctions[0]->ClassName(), QStringLiteral("TqpStdFunctionLibrary"));
        QCOMPARE(qpFunctions[1]->ClassName(), QStringLiteral("TDatabaseFunctionLibrary"));

        // The same class a second time changes nothing.
        QStringList before, after;
        qpInstalledFunctions.GetFunctionList(QString(), before);
        // Registering a class already present adds no library and no descriptions.
        qpRegisterFunctionLibrary(qpLibraryClassOf<TqpStdFunctionLibrary>());
        qpInstalledFunctions.GetFunctionList(QString(), after);
        QCOMPARE(qpFunctionsCount, base);
        QCOMPARE(after, before);

        // The first registered library that knows a name computes it.
        const auto a = namedLibrary(QStringLiteral("TLibA"), QStringLiteral("ONE"), QStringLiteral("a"));
        // TLibB lists the name in lower case; after TLibA is removed, ONE() still reaches it, so
        // name matching ignores case.
        const auto b = namedLibrary(QStringLiteral("TLibB"), QStringLiteral("one"), QStringLiteral("b"));
        qpRegisterFunctionLibrary(a);
        qpRegisterFunctionLibrary(b);
        // The duplicate of TLibA is ignored: two libraries added, not three.
        qpRegisterFunctionLibrary(a);
        QCOMPARE(qpFunctionsCount, base + 2);
        // Both libraries know ONE, and the earlier one, TLibA, answers.
        QCOMPARE(describe(calc(QStringLiteral("ONE()"))), QStringLiteral("String a"));
        QVERIFY(!qpInstalledFunctions.GetFunctionDesc(QStringLiteral("TLibA_FN")).isEmpty());

        // Unregistering removes the descriptions and closes the gap in order.
        qpUnRegisterFunctionLibrary(a);
        QCOMPARE(qpFunctionsCount, base + 1);
        // TLibB moves up into the freed slot.
        QCOMPARE(qpFunctions[base]->ClassName(), QStringLiteral("TLibB"));
        QCOMPARE(qpInstalledFunctions.GetFunctionDesc(QStringLiteral("TLibA_FN")), QString());
        QVERIFY(!qpInstalledFunctions.GetFunctionDesc(QStringLiteral("TLibB_FN")).isEmpty());
        QCOMPARE(describe(calc(QStringLiteral("ONE()"))), QStringLiteral("String b"));
        qpUnRegisterFunctionLibrary(a);  // not registered: nothing
        qpUnRegisterFunctionLibrary(b);
        QCOMPARE(qpFunctionsCount, base);
        // The standard library is untouched by the removals.
        QCOMPARE(describe(calc(QStringLiteral("UPPERCASE('a')"))), QStringLiteral("String A"));
    }

    void registryHoldsSixtyFourLibraries()
    {
        QList<TqpFunctionLibraryClass> extra;
        // Fills from the current count up to qpMaxFunctionLibraries, keeping each entry so all can
        // be removed afterwards.
        for (int i = qpFunctionsCount; i < qpMaxFunctionLibraries; ++i) {
            extra << namedLibrary(QStringLiteral("TLib%1").arg(i), QStringLiteral("F%1").arg(i), QString());
            qpRegisterFunctionLibrary(extra.last());
        }
        QCOMPARE(qpFunctionsCount, qpMaxFunctionLibraries);
        const auto overflow = namedLibrary(QStringLiteral("TOverflow"), QStringLiteral("X"), QString());
        // One library past the limit raises, and neither the count nor the descriptions change.
        QVERIFY_THROWS_EXCEPTION(EqpError, qpRegisterFunctionLibrary(overflow));
        QCOMPARE(qpFunctionsCount, qpMaxFunctionLibraries);
        QCOMPARE(qpInstalledFunctions.GetFunctionDesc(QStringLiteral("TOverflow_FN")), QString());
        for (const TqpFunctionLibraryClass &cls : std::as_const(extra))
            qpUnRegisterFunctionLibrary(cls);
        // Removing the extras leaves the two built-in libraries.
        QCOMPARE(qpFunctionsCount, 2);
    }

    void globalsRegisterAndUnregisterTheLibraries()
    {
        // Tearing down leaves no libraries and an empty category registry.
        qpDoneExpressionGlobals();
        QCOMPARE(qpFunctionsCount, 0);
        QStringList list;
        qpInstalledFunctions.GetCategoryList(list);
        QVERIFY(list.isEmpty());
        // Setting up again restores both libraries in order, leaving the globals ready for the
        // slots that follow.
        qpInitExpressionGlobals();
        QCOMPARE(qpFunctionsCount, 2);
        QCOMPARE(qpFunctions[0]->ClassName(), QStringLiteral("TqpStdFunctionLibrary"));
        QCOMPARE(qpFunctions[1]->ClassName(), QStringLiteral("TDatabaseFunctionLibrary"));
        // Turkish upper case still applies after the rebuild: i becomes İ.
        QCOMPARE(describe(calc(QStringLiteral("UPPERCASE('i')"))), QString::fromUtf8("String İ"));
    }

    void aggregatesRegister_data()
    {
        QTest::addColumn<int>("footerType");
        QTest::addColumn<bool>("footerCross");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expectedKey");  // empty: nothing registered
        QTest::addColumn<QString>("expectedValue");
        const QString f = QStringLiteral("MasterFooter1");
        // The key fields are the footer's name, the code, the expression text and an empty fourth
        // field; a new sum starts as Integer 0.
        QTest::newRow("sum") << int(btMasterFooter) << false << QStringLiteral("SUM([Qty])")
                             << key({f, code(qpAggSum), QStringLiteral("[Qty]"), QString()}) << "Integer 0";
        // MIN starts at 1E300, so the first real value replaces it.
        QTest::newRow("min starts high") << int(btMasterFooter) << false << QStringLiteral("MIN([Qty])")
                                         << key({f, code(qpAggMin), QStringLiteral("[Qty]"), QString()})
                                         << "Double 1E300";
        // The band name matches despite case and spaces. The third argument's raw text, ' 1',
        // keeps its leading space in the key.
        QTest::newRow("named band, invisible too")
            << int(btMasterFooter) << false << QStringLiteral("AVG([Qty] * 2, masterdata1 , 1)")
            << key({f, code(qpAggAvg), QStringLiteral("[Qty] * 2"), QStringLiteral(" 1")}) << "Integer 0";
        // COUNT's first argument is the band itself, and its name fills the expression field of
        // the key.
        QTest::newRow("count") << int(btMasterFooter) << false << QStringLiteral("COUNT(MasterData1, 1)")
                               << key({f, code(qpAggCount), QStringLiteral("MasterData1"), QStringLiteral(" 1")})
                               << "Integer 0";
        // Naming a band other than the registering data band registers nothing.
        QTest::newRow("another band") << int(btMasterFooter) << false << QStringLiteral("SUM([Qty], DetailData1)")
                                       << QString() << QString();
        // A report summary with no band argument falls back to the master data band, and the key
        // still begins with the footer's name.
        QTest::newRow("summary defaults to master data")
            << int(btReportSummary) << false << QStringLiteral("MAX([Qty])")
            << key({f, code(qpAggMax), QStringLiteral("[Qty]"), QString()}) << "Integer 0";
        // The fallback here is a detail data band, which the master-data stub is not, so nothing
        // registers.
        QTest::newRow("detail footer defaults to detail data")
            << int(btDetailFooter) << false << QStringLiteral("SUM([Qty])") << QString() << QString();
        QTest::newRow("page header has no default") << int(btPageHeader) << false << QStringLiteral("SUM([Qty])")
                                                    << QString() << QString();
        // A cross footer's key starts with a column number, here "0".
        QTest::newRow("cross-tab cells") << int(btMasterFooter) << true << QStringLiteral("SUM([Qty])")
                                         << key({QStringLiteral("0"), f, code(qpAggSum), QStringLiteral("[Qty]"),
                                                 QString()})
                                         << "Integer 0";
    }

    void aggregatesRegister()
    {
        QFETCH(int, footerType);
        QFETCH(bool, footerCross);
        QFETCH(QString, expression);
        QFETCH(QString, expectedKey);
        QFETCH(QString, expectedValue);
        StubBand data(btMasterData, QStringLiteral("MasterData1"));
        StubBand footer(footerType, QStringLiteral("MasterFooter1"));
        footer.cross = footerCross;
        qpRegisteringAggregates = true;
        qpAggregateTargetBand = &data;
        CurBand = &footer;
        // While registering, every aggregate answers the string "0", whether or not it registered.
        QCOMPARE(describe(calc(expression)), QStringLiteral("String 0"));
        if (expectedKey.isEmpty()) {
            QCOMPARE(data.table.Count(), 0);
            // A call that registers nothing does not link the footer to the data band.
            QVERIFY(!footer.aggregateBand);
            return;
        }
        QCOMPARE(data.table.Count(), 1);
        QCOMPARE(data.table.GetName(0), expectedKey);
        QCOMPARE(describe(data.table.GetValue(0)), expectedValue);
        // Registration also makes the data band the footer's aggregate band, which is where later
        // reads look.
        QCOMPARE(footer.aggregateBand, &data);
    }

    void aggregatesReadWhileBuilding()
    {
        StubBand data(btMasterData, QStringLiteral("MasterData1"));
        StubBand footer(btMasterFooter, QStringLiteral("Footer1"));
        CurBand = &footer;
        // No aggregate band yet: the string "0".
        QCOMPARE(describe(calc(QStringLiteral("SUM([Qty])"))), QStringLiteral("String 0"));

        // Reads use the footer's aggregate band and a key built from the footer's name, as in
        // registration.
        footer.aggregateBand = &data;
        data.table.SetVariable(key({QStringLiteral("Footer1"), code(qpAggSum), QStringLiteral("[Qty]"), QString()}),
                               Variant(12.5));
        data.table.SetVariable(key({QStringLiteral("Footer1"), code(qpAggCount), QStringLiteral("MasterData1"),
                                    QString()}),
                               Variant(3));
        // The stored 12.5 is read back and takes part in the expression: 12.5 * 2 = 25.
        QCOMPARE(describe(calc(QStringLiteral("SUM([Qty]) * 2"))), QStringLiteral("Double 25"));
        QCOMPARE(describe(calc(QStringLiteral("COUNT(MasterData1)"))), QStringLiteral("Integer 3"));

        // A cross data band reads through its row band, per column.
        StubBand row(btMasterData, QStringLiteral("Row1"));
        StubBand cross(btCrossData, QStringLiteral("Cross1"));
        // Links the cross band to the row band, and the row band to the data band, so a read goes
        // through both.
        row.aggregateBand = &data;
        cross.aggregateBand = &row;
        StubPage page;
        page.column = 3;
        CurPage = &page;
        CurBand = &cross;
        // The key begins with the page's column, 3, and the row band's name, not the cross band's.
        data.table.SetVariable(
            key({QStringLiteral("3"), QStringLiteral("Row1"), code(qpAggSum), QStringLiteral("[Qty]"), QString()}),
            Variant(7));
        QCOMPARE(describe(calc(QStringLiteral("SUM([Qty])"))), QStringLiteral("Integer 7"));
        row.aggregateBand = nullptr;
        // With the row band's link removed, the read has no band to use and gives "0".
        QCOMPARE(describe(calc(QStringLiteral("SUM([Qty])"))), QStringLiteral("String 0"));
    }

    void splitterFindsAggregatesInTexts()
    {
        TqpVariables dictionary;
        dictionary.SetVariable(QStringLiteral("Toplam"), QStringLiteral("SUM([Tutar])"));
        dictionary.SetVariable(QStringLiteral("Ortalama"), QStringLiteral("Toplam / COUNT(MasterData1)"));
        QStringList found;
        TAggregateFunctionsSplitter splitter(&found, &dictionary);
        // [Name] holds no aggregate and the unclosed '[x' is skipped. Nested calls are found inner
        // first, lower-case max counts, and text inside quotes is ignored.
        splitter.SplitMemo({QStringLiteral("Adet: [SUM([Qty])] [Name] [x"),
                            QStringLiteral("[AVG([Price], MasterData1)]/[MAX(MIN([a]) + max([b]))]"),
                            QStringLiteral("['SUM(1)'] [Toplam] [Ortalama * 2]"), QString()});
        // Dictionary names expand recursively: Ortalama gives Toplam, which gives SUM([Tutar]),
        // then COUNT. The text after an operator keeps its leading space, as in ' max([b])'.
        QCOMPARE(found, QStringList({"SUM([Qty])", "AVG([Price], MasterData1)", "MIN([a])", " max([b])",
                                     "MAX(MIN([a]) + max([b]))", "SUM([Tutar])", "SUM([Tutar])",
                                     " COUNT(MasterData1)"}));
    }

    void splitterFindsAggregatesInScripts()
    {
        TqpVariables dictionary;
        dictionary.SetVariable(QStringLiteral("Toplam"), QStringLiteral("SUM([Tutar])"));
        QStringList compiled, errors, found;
        TqpInterpretator compiler;
        // The script is compiled first; the splitter works on the compiled lines.
        compiler.PrepareScript({QStringLiteral("begin"), QStringLiteral("  if SUM([a]) > 0 then x := AVG([b], Band1);"),
                                QStringLiteral("  y := Toplam + 1; NewPage"), QStringLiteral("end")},
                               compiled, errors);
        QCOMPARE(errors, QStringList());
        TAggregateFunctionsSplitter splitter(&found, &dictionary);
        splitter.SplitScript(compiled);
        // NewPage is not an aggregate, and Toplam expands through the dictionary.
        QCOMPARE(found, QStringList({"SUM([a])", "AVG([b], Band1)", "SUM([Tutar])"}));
        // An empty script adds nothing, and the list keeps the three earlier finds.
        splitter.SplitScript({});
        QCOMPARE(found.size(), 3);
    }
};

// Generates main, which creates the application object the dialogs need and runs the private slots
// in declaration order.
QTEST_MAIN(TestFunctions)
#include "test_functions.moc"
