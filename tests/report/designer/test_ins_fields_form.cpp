// The designer window's insert-fields window and the inspector's caption,
// reached as the operator reaches them: the data sets and fields of the
// report's owner, a field dragged onto a band, the Ins and F11 keys, and a
// double click on the inspector's caption.

#include "data/table.h"
#include "report/designer/designer_form.h"
#include "report/designer/designer_page.h"
#include "report/designer/designer_state.h"
#include "report/designer/field_chooser.h"
#include "report/designer/ins_fields_form.h"
#include "report/designer/insp_form.h"
#include "report/expr/expr_globals.h"
#include "report/model/band_view.h"
#include "report/model/memo_view.h"
#include "report/model/model_globals.h"
#include "report/model/object_registry.h"
#include "report/model/page.h"
#include "report/model/report.h"
#include "report/printer/printer.h"
#include "owner_tables_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Tests of the insert-fields window and the inspector caption. The members owner, report and form
// used below are not declared in this class, and table(), makeTables(), closeAll(), startGlobals()
// and stopGlobals() are not defined in it.
class TestInsFieldsForm : public QObject, TOwnerTablesFixture {
    Q_OBJECT

    TqpBandView *masterData = nullptr;

    // A report page with a master data band and a text object, a dialog
    // page, the member table on the owner; the window shown and active.
    void open()
    {
        // Each test calls open() itself, so every test starts from a fresh owner, report and
        // designer window.
        owner = std::make_unique<QWidget>();
        owner->setObjectName(QStringLiteral("UyeListeForm1"));
        table(QStringLiteral("Table1"), QStringLiteral("Uye.db"));
        // The report is parented to the owner, so it lives as long as the owner does.
        report = new TqpReport(owner.get());
        // The report is made current before any page or object is added to it.
        CurReport = report;
        TqpPage *page = report->Pages.Add();
        page->CreateUniqueName();
        // qpCreateObject returns the base view type. The cast relies on vkBand making a band view.
        masterData = static_cast<TqpBandView *>(qpCreateObject(vkBand, QString()));
        masterData->Name = QStringLiteral("MasterData1");
        masterData->SetBandType(btMasterData);
        // The band spans the sheet's width from y 120 to 180. A drop at Top + 24 (y 144) therefore
        // lands inside it.
        masterData->SetBounds(0, 120, page->SheetWidth(), 60);
        masterData->OwnerPage = page;
        page->Items.append(masterData);
        // The memo covers x 40..140 and y 40..60. The inspector test clicks at (60, 50) to select
        // it.
        auto *memo = static_cast<TqpMemoView *>(qpCreateObject(vkText, QString()));
        memo->Name = QStringLiteral("Memo1");
        memo->SetBounds(40, 40, 100, 20);
        memo->OwnerPage = page;
        page->Items.append(memo);
        // The second page (index 1) is a dialog page. Tests switch to it with SetCurPage(1) to see
        // what changes off a report page.
        TqpPage *dialog = report->Pages.Add();
        dialog->CreateUniqueName();
        dialog->PageType = ptDialog;
        // The designer window is built only after both pages and their objects exist.
        form = std::make_unique<TqpDesignerForm>(report, true);
        form->show();
        // The test waits until the window is exposed and active, so synthetic key and mouse events
        // reach it and focus calls take effect.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        // Focus starts on the canvas, so Ins and F11 key clicks sent there are handled as the
        // designer's own keys.
        form->PageCanvas->setFocus();
        QCoreApplication::processEvents();
    }

    TqpFieldList *list() const { return form->InsFieldsForm->List; }

    // Returns the item texts in row order, so comparisons also check the listing order.
    QStringList texts(const QListWidget *w) const
    {
        QStringList all;
        for (int i = 0; i < w->count(); ++i)
            all << w->item(i)->text();
        return all;
    }

    // Returns the data-set combo's texts in their listed order.
    QStringList dataSets() const
    {
        QStringList all;
        for (int i = 0; i < list()->DataSets->count(); ++i)
            all << list()->DataSets->itemText(i);
        return all;
    }

    // The point of a field's entry in the list, scrolled into view.
    QPoint pointOf(const QString &text) const
    {
        // The list is scrolled to the item first, so visualItemRect gives a point inside the
        // viewport where a click lands on the item. Callers treat an x of -1 as "entry not
        // listed".
        QListWidget *fields = form->InsFieldsForm->FieldList();
        const QList<QListWidgetItem *> found = fields->findItems(text, Qt::MatchExactly);
        if (found.isEmpty())
            return {-1, -1};
        fields->scrollToItem(found.constFirst());
        return fields->visualItemRect(found.constFirst()).center();
    }

    // Lets the dock layout follow hidden contents and new size limits.
    void settle()
    {
        // Events handled in one pass can post further layout requests. Three passes let those run
        // before sizes are read.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Only page 0 is searched. A memo's lines are joined with '\n' and compared whole, and the
    // first match is returned, or nullptr when none matches.
    TqpMemoView *memoHolding(const QString &text) const
    {
        for (TqpView *v : std::as_const(report->Pages.GetPages(0)->Items))
            if (auto *m = dynamic_cast<TqpMemoView *>(v); m && m->Memo.join(QLatin1Char('\n')) == text)
                return m;
        return nullptr;
    }

    void doubleClickCaption(int y)
    {
        // The y coordinate is relative to the inspector dock, and x is fixed at 30. Sizes are read
        // after settle(), once the dock has relaid itself.
        QTest::mouseDClick(form->InspectorDock, Qt::LeftButton, {}, QPoint(30, y));
        settle();
    }

private slots:
    void initTestCase() { startGlobals(); }
    // The fixture's tables are made before each test, and closeAll() runs after each one.
    void init() { makeTables(); }
    void cleanup() { closeAll(); }
    void cleanupTestCase() { stopGlobals(); }

    void windowListsDataSetsAndFields()
    {
        open();
        QVERIFY(form->InsFieldsDock->isVisible());
        QCOMPARE(form->InsFieldsDock->widget(), form->InsFieldsForm);
        QCOMPARE(dataSets(), QStringList{QStringLiteral("Table1")});
        // The fields are expected in this exact order, not sorted.
        QCOMPARE(texts(form->InsFieldsForm->FieldList()),
                 (QStringList{QStringLiteral("AdiSoyadi"), QStringLiteral("UyeNo"), QStringLiteral("Adres Satiri")}));
        // Dragging is enabled when the designer opens on a report page.
        QVERIFY(form->InsFieldsForm->FieldList()->dragEnabled());
    }

    // An entry dragged from the list and dropped on the master data band
    // becomes a text object there holding the entry's reference.
    void draggedEntryBecomesTextObject_data()
    {
        // Each row gives the data-set combo entry, the list entry dragged and the single memo line
        // it must produce.
        QTest::addColumn<QString>("dataSet");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("memo");
        QTest::newRow("field") << QStringLiteral("Table1") << QStringLiteral("UyeNo")
                               << QStringLiteral("[Table1.\"UyeNo\"]");
        // A field name containing a blank still goes inside the double quotes.
        QTest::newRow("field with a blank") << QStringLiteral("Table1") << QStringLiteral("Adres Satiri")
                                            << QStringLiteral("[Table1.\"Adres Satiri\"]");
        // Both the data set and the field appear under their dictionary aliases in the list and in
        // the inserted reference.
        QTest::newRow("aliased data set and field") << QStringLiteral("Üyeler") << QStringLiteral("Adı Soyadı")
                                                    << QStringLiteral("[Üyeler.\"Adı Soyadı\"]");
        // A variable is chosen through a data-set entry built from its category, and it is
        // inserted as a bare bracketed name with no data set.
        QTest::newRow("variable") << QStringLiteral("Değişkenler: Toplamlar") << QStringLiteral("UyeSayisi")
                                  << QStringLiteral("[UyeSayisi]");
    }

    void draggedEntryBecomesTextObject()
    {
        QFETCH(QString, dataSet);
        QFETCH(QString, entry);
        QFETCH(QString, memo);
        open();
        // The dictionary's aliases and variables, read by the next refresh
        // (switching to the dialog page and back).
        report->Dictionary.FieldAliases.SetVariable(QStringLiteral("Table1"), Variant(QStringLiteral("Üyeler")));
        report->Dictionary.FieldAliases.SetVariable(QStringLiteral("Table1.AdiSoyadi"),
                                                    Variant(QStringLiteral("Adı Soyadı")));
        // Both aliases are set first, then removed again unless the aliased row is running. Every
        // other row therefore sees the table's own names.
        if (dataSet != QStringLiteral("Üyeler")) {
            report->Dictionary.FieldAliases.Delete(report->Dictionary.FieldAliases.IndexOf(QStringLiteral("Table1")));
            report->Dictionary.FieldAliases.Delete(
                report->Dictionary.FieldAliases.IndexOf(QStringLiteral("Table1.AdiSoyadi")));
        }
        // The blank-led name with an empty value is added before UyeSayisi, and the variable row
        // looks it up by the entry built from it.
        report->Dictionary.Variables.SetVariable(QStringLiteral(" Toplamlar"), Variant());
        report->Dictionary.Variables.SetVariable(QStringLiteral("UyeSayisi"), Variant(QStringLiteral("COUNT(1)")));
        form->SetCurPage(1);
        form->SetCurPage(0);

        const int setIndex = list()->DataSets->findText(dataSet);
        // On failure, the message lists the combo entries that were offered.
        QVERIFY2(setIndex >= 0, qPrintable(dataSets().join(QLatin1Char('|'))));
        list()->DataSets->setCurrentIndex(setIndex);
        QListWidget *fields = form->InsFieldsForm->FieldList();
        const QPoint at = pointOf(entry);
        QVERIFY2(at.x() >= 0, qPrintable(texts(fields).join(QLatin1Char('|'))));
        // A real click selects the entry, so selectedIndexes() below holds exactly that item.
        QTest::mouseClick(fields->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(fields->currentItem()->text(), entry);

        // What a drag of the selected entry carries, made by the list
        // itself, delivered to the canvas as the platform delivers it.
        std::unique_ptr<QMimeData> data(fields->model()->mimeData(fields->selectionModel()->selectedIndexes()));
        QVERIFY(data);
        QVERIFY(data->hasFormat(QLatin1String(qpFieldMimeType)));
        TqpDesignerPage *canvas = form->PageCanvas;
        // With the band at y 120, the drop point is (200, 144).
        const QPoint drop(masterData->Left + 200, masterData->Top + 24);
        // Enter, move and drop are sent in that order. The enter and move events must be accepted,
        // or a real drag would never deliver the drop.
        QDragEnterEvent enter(drop, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(canvas, &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(drop, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(canvas, &move);
        QVERIFY(move.isAccepted());
        QDropEvent dropped(QPointF(drop), Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(canvas, &dropped);

        TqpMemoView *made = memoHolding(memo);
        QVERIFY2(made, qPrintable(memo));
        const int grid = form->State->GridSize;
        // The new object must lie within one grid step of the point 4 pixels up and left of the
        // drop. For a drop at (200, 144) that point is (196, 140).
        QVERIFY2(qAbs(made->Left - (drop.x() - 4)) <= grid && qAbs(made->Top - (drop.y() - 4)) <= grid,
                 qPrintable(QStringLiteral("%1,%2").arg(made->Left).arg(made->Top)));
        // The object's top must fall inside the band (120..180), so the field is placed on that
        // band.
        QVERIFY(made->Top >= masterData->Top && made->Top < masterData->Top + masterData->Height);
        // The drop must mark the report as modified.
        QVERIFY(form->GetModified());
    }

    void dialogPageOffersNoDrag()
    {
        open();
        form->SetCurPage(1);
        // On the dialog page, dragging from the field list is turned off. Returning to page 0
        // turns it on again.
        QVERIFY(!form->InsFieldsForm->FieldList()->dragEnabled());
        form->SetCurPage(0);
        QVERIFY(form->InsFieldsForm->FieldList()->dragEnabled());
    }

    // Ins shows the window and puts the focus in its field list, only on a
    // report page and only without Shift, Ctrl or Alt.
    void insShowsWindow_data()
    {
        // The modifiers are kept as int in the test data and turned back into flags for the key
        // click.
        QTest::addColumn<int>("mods");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("shown");
        QTest::newRow("Ins") << int(Qt::NoModifier) << 0 << true;
        QTest::newRow("Shift+Ins") << int(Qt::ShiftModifier) << 0 << false;
        QTest::newRow("Ctrl+Ins") << int(Qt::ControlModifier) << 0 << false;
        QTest::newRow("Alt+Ins") << int(Qt::AltModifier) << 0 << false;
        QTest::newRow("dialog page") << int(Qt::NoModifier) << 1 << false;
    }

    void insShowsWindow()
    {
        QFETCH(int, mods);
        QFETCH(int, page);
        QFETCH(bool, shown);
        open();
        form->SetCurPage(page);
        // The dock is hidden first, so a visible dock afterwards can only be the Ins key's doing.
        // Focus then goes back to the canvas, because the key click is sent there.
        form->InsFieldsDock->hide();
        form->PageCanvas->setFocus();
        QTest::keyClick(form->PageCanvas, Qt::Key_Insert, Qt::KeyboardModifiers(mods));
        QCOMPARE(form->InsFieldsDock->isVisible(), shown);
        // The field list must gain focus exactly when the window is shown.
        QCOMPARE(form->InsFieldsForm->FieldList()->hasFocus(), shown);
    }

    void insFocusesVisibleWindow()
    {
        open();
        QVERIFY(form->InsFieldsDock->isVisible());
        // Typed into the inspector's edit box the key still reaches the window.
        form->InspForm->SetItemIndex(0);
        form->InspForm->EditBox()->setFocus();
        QTest::keyClick(form->InspForm->EditBox(), Qt::Key_Insert);
        QVERIFY(form->InsFieldsForm->FieldList()->hasFocus());
    }

    void captionDoubleClickFoldsAndUnfolds()
    {
        open();
        QDockWidget *dock = form->InspectorDock;
        // The starting height must be at least 31. A folded dock is then told apart from an
        // unfolded one by being below 31.
        const int height = dock->height();
        QVERIFY(height >= 31);
        // The inspector form's top within the dock marks where the contents start. Half that value
        // lands in the caption strip above it, and 20 below it lands in the contents.
        const int caption = form->InspForm->y();
        QVERIFY(caption > 0);

        // Within the contents nothing folds.
        doubleClickCaption(caption + 20);
        QVERIFY(!form->InspForm->IsFolded());
        QCOMPARE(dock->height(), height);

        doubleClickCaption(caption / 2);
        QVERIFY(form->InspForm->IsFolded());
        QVERIFY(!dock->isFloating());
        // Folding shrinks the docked window below 31 pixels without floating it.
        QVERIFY2(dock->height() < 31, qPrintable(QString::number(dock->height())));
        QVERIFY(form->InspForm->ObjectBox()->isHidden());
        // The grid counts as hidden either by itself or through a hidden parent.
        QVERIFY(form->InspForm->Grid()->isHidden() || !form->InspForm->Grid()->isVisible());

        doubleClickCaption(caption / 2);
        QVERIFY(!form->InspForm->IsFolded());
        QVERIFY(!dock->isFloating());
        QVERIFY(form->InspForm->ObjectBox()->isVisible());
        // Unfolding restores the earlier height to within 2 pixels.
        QVERIFY2(qAbs(dock->height() - height) <= 2,
                 qPrintable(QStringLiteral("%1 -> %2").arg(height).arg(dock->height())));
    }

    void f11GrowsInspector()
    {
        open();
        QDockWidget *dock = form->InspectorDock;
        const int height = dock->height();
        // The inspector is folded and then hidden, so F11 must both show it and unfold it.
        doubleClickCaption(form->InspForm->y() / 2);
        QVERIFY(form->InspForm->IsFolded());
        dock->hide();
        form->PageCanvas->setFocus();
        QTest::keyClick(form->PageCanvas, Qt::Key_F11);
        settle();
        QVERIFY(dock->isVisible());
        QVERIFY(!form->InspForm->IsFolded());
        QVERIFY(form->InspForm->ObjectBox()->isVisible());
        // F11 must bring back the unfolded height, within 2 pixels.
        QVERIFY2(qAbs(dock->height() - height) <= 2,
                 qPrintable(QStringLiteral("%1 -> %2").arg(height).arg(dock->height())));
    }

    // After an inspector edit the window reads the dictionary again: a new
    // data set appears and the chosen one stays chosen while it exists.
    void inspectorEditRefreshesWindow()
    {
        open();
        QCOMPARE(dataSets(), QStringList{QStringLiteral("Table1")});
        table(QStringLiteral("Table2"), QStringLiteral("Aidat.db"));
        // A table added to the owner shows up only after the window next reads the dictionary.
        QCOMPARE(dataSets(), QStringList{QStringLiteral("Table1")}); // nothing read yet

        const auto editLeft = [this](const QString &value) {
            // (60, 50) lies inside Memo1 (x 40..140, y 40..60), so the click selects exactly that
            // one object.
            const QPoint memo(60, 50);
            QTest::mouseClick(form->PageCanvas, Qt::LeftButton, {}, memo);
            QCOMPARE(form->State->SelCount(), 1);
            // The Left row is looked up by name rather than by a fixed index. Its edit box is
            // filled and committed with Return.
            form->InspForm->SetItemIndex(form->InspForm->RowOf(QStringLiteral("Left")));
            QLineEdit *edit = form->InspForm->EditBox();
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, value);
            QTest::keyClick(edit, Qt::Key_Return);
        };
        // The values 44, 48 and 52 differ from each other and from the initial 40, so each commit
        // changes Left.
        editLeft(QStringLiteral("44"));
        QCOMPARE(dataSets(), (QStringList{QStringLiteral("Table1"), QStringLiteral("Table2")}));

        // Index 1 is Table2 here, since the list read after the first edit was Table1, Table2.
        list()->DataSets->setCurrentIndex(1);
        QCOMPARE(texts(form->InsFieldsForm->FieldList()), (QStringList{QStringLiteral("Tutar"), QStringLiteral("Yil")}));
        // A third table opens the same file as Table2. The chosen entry must stay Table2 after the
        // next refresh.
        table(QStringLiteral("Table0"), QStringLiteral("Aidat.db"));
        editLeft(QStringLiteral("48"));
        QCOMPARE(dataSets().size(), 3);
        QCOMPARE(list()->DataSets->currentText(), QStringLiteral("Table2"));
        QCOMPARE(texts(form->InsFieldsForm->FieldList()), (QStringList{QStringLiteral("Tutar"), QStringLiteral("Yil")}));

        // The chosen data set gone: the first one is chosen.
        delete owner->findChild<QObject *>(QStringLiteral("Table2"));
        editLeft(QStringLiteral("52"));
        QCOMPARE(dataSets().size(), 2);
        QCOMPARE(list()->DataSets->currentIndex(), 0);
        QVERIFY(!texts(form->InsFieldsForm->FieldList()).isEmpty());
    }
};

QTEST_MAIN(TestInsFieldsForm)
#include "test_ins_fields_form.moc"
