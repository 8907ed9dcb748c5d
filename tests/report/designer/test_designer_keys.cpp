// The designer window as the operator drives it with keys and the pointer:
// the key table wherever the focus is in the window, Esc that never closes
// it, the popup menu's own items of each kind, the "Kapat" button, pasting
// on a scrolled page, dialog pages in their own window, and the status box.
// Keys go to the widget that has the focus, as the platform sends them.

#include "report/core/string_table.h"
#include "report/designer/designer_commands.h"
#include "report/designer/designer_form.h"
#include "report/designer/designer_page.h"
#include "report/designer/designer_state.h"
#include "report/designer/file_types.h"
#include "report/designer/font_dialog.h"
#include "report/designer/insp_form.h"
#include "report/designer/page_form.h"
#include "report/designer/status_box.h"
#include "report/model/band_view.h"
#include "report/model/memo_view.h"
#include "report/model/object_registry.h"
#include "report/model/page.h"
#include "report/model/report.h"
#include "designer_window_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <functional>
#include <memory>

namespace {

enum FocusPlace { fpCanvas, fpGreyArea, fpToolbarBox };

// What a key does to the open window (Memo2 of Memo1..Memo3 selected),
// and whether the focus place leaves it to the designer.
struct KeyCase {
    int key;
    Qt::KeyboardModifiers mods;
    bool inTextBox; // a text box does not need it itself
    bool undoable;
};

} // namespace

Q_DECLARE_METATYPE(FocusPlace)

class TestDesignerKeys : public QObject, TDesignerWindowFixture {
    Q_OBJECT

    std::unique_ptr<TqpReport> report;
    std::unique_ptr<TqpDesignerForm> form;

    TqpMemoView *memo(const QString &name, int left, int top)
    {
        return addMemo(report->Pages.GetPages(0), name, QRect(left, top, 100, 20));
    }

    TqpBandView *band(const QString &name, int type, int top)
    {
        TqpPage *p = report->Pages.GetPages(0);
        auto *b = static_cast<TqpBandView *>(qpCreateObject(vkBand, QString()));
        b->Name = name;
        b->SetBandType(type);
        b->SetBounds(0, top, 500, 40);
        b->OwnerPage = p;
        p->Items.prepend(b);
        return b;
    }

    // Three text objects in a row on the first of two pages, the window
    // shown and active.
    void open()
    {
        report = std::make_unique<TqpReport>();
        CurReport = report.get();
        for (int i = 0; i < 2; ++i)
            report->Pages.Add()->CreateUniqueName();
        memo(QStringLiteral("Memo1"), 40, 40);
        memo(QStringLiteral("Memo2"), 200, 40);
        memo(QStringLiteral("Memo3"), 360, 40);
        form = std::make_unique<TqpDesignerForm>(report.get(), true);
        form->show();
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    TqpMemoView *item(int index) const
    {
        return static_cast<TqpMemoView *>(report->Pages.GetPages(0)->Items.at(index));
    }

    // The focus put where the operator puts it: a click on the canvas, on
    // the grey area beside the page, or into the font size box.
    void focus(FocusPlace place)
    {
        switch (place) {
        case fpCanvas:
            form->PageCanvas->setFocus(Qt::MouseFocusReason);
            QCOMPARE(QApplication::focusWidget(), form->PageCanvas);
            break;
        case fpGreyArea:
            QTest::mouseClick(form->ScrollBox->viewport(), Qt::LeftButton, {}, QPoint(3, 3));
            QVERIFY(QApplication::focusWidget());
            QVERIFY(QApplication::focusWidget() != form->PageCanvas);
            break;
        case fpToolbarBox:
            QTest::mouseClick(form->FontSizeBox->lineEdit(), Qt::LeftButton);
            QVERIFY(form->FontSizeBox->isAncestorOf(QApplication::focusWidget()) ||
                    QApplication::focusWidget() == form->FontSizeBox);
            break;
        }
    }

    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : form.get();
        QTest::keyClick(target, Qt::Key(key), mods);
    }

    // A report of the objects the keys can change, to compare before and after.
    QString snapshot() const
    {
        QStringList parts;
        for (TqpView *v : report->Pages.GetPages(0)->Items) {
            auto *m = dynamic_cast<TqpMemoView *>(v);
            parts << QStringLiteral("%1 %2,%3 %4x%5 f%6 w%7 s%8 sel%9")
                         .arg(v->Name)
                         .arg(v->Left)
                         .arg(v->Top)
                         .arg(v->Width)
                         .arg(v->Height)
                         .arg(v->FrameTyp)
                         .arg(double(v->FrameWidth))
                         .arg(m ? m->Font.Style : -1)
                         .arg(int(v->Selected));
        }
        return parts.join(QLatin1Char('|'));
    }

private slots:
    void initTestCase() { startGlobals(); }

    void init()
    {
        begin();
        QApplication::clipboard()->clear();
        qpDesignerClipboard.clear();
    }

    void cleanup()
    {
        form.reset();
        report.reset();
        end();
    }

    void cleanupTestCase() { stopGlobals(); }

    void escNeverClosesTheWindow_data()
    {
        QTest::addColumn<FocusPlace>("place");
        QTest::newRow("canvas") << fpCanvas;
        QTest::newRow("grey area") << fpGreyArea;
        QTest::newRow("toolbar box") << fpToolbarBox;
    }

    // Esc goes back to the selection tool and drops the selection; the
    // modified report is neither closed nor asked about.
    void escNeverClosesTheWindow()
    {
        QFETCH(FocusPlace, place);
        open();
        form->SelectObject(QStringLiteral("Memo2"));
        form->SetModified(true);
        focus(place);
        form->ToolActions.value(dtText)->trigger();
        QCOMPARE(form->PageCanvas->Tool, int(dtText));
        press(Qt::Key_Escape);
        QVERIFY(form->isVisible());
        QCOMPARE(form->result(), 0);
        QVERIFY(ui->boxes.isEmpty());
        QCOMPARE(form->State->SelCount(), 0);
        QCOMPARE(form->PageCanvas->Tool, int(dtSelect));
        QVERIFY(form->ToolActions.value(dtSelect)->isChecked());
        // A second Esc with nothing selected closes nothing either.
        press(Qt::Key_Escape);
        QVERIFY(form->isVisible());
        QVERIFY(ui->boxes.isEmpty());
    }

    void keyTable_data()
    {
        QTest::addColumn<FocusPlace>("place");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<bool>("inTextBox");
        QTest::addColumn<bool>("undoable");
        QTest::addColumn<QString>("effect");
        const Qt::KeyboardModifiers C = Qt::ControlModifier, S = Qt::ShiftModifier, A = Qt::AltModifier,
                                    N = Qt::NoModifier;
        // The key table; `effect` names the check below. In a text box the
        // editing keys stay the box's own.
        const struct {
            const char *name;
            KeyCase k;
            const char *effect;
        } rows[] = {
            {"F11", {Qt::Key_F11, N, true, false}, "inspector"},
            {"Ins", {Qt::Key_Insert, N, true, false}, "insfields"},
            {"Del", {Qt::Key_Delete, N, false, true}, "deleted"},
            {"Shift+Del", {Qt::Key_Delete, S, false, true}, "cut"},
            {"Ctrl+Ins", {Qt::Key_Insert, C, false, false}, "copied"},
            {"Shift+Ins", {Qt::Key_Insert, S, false, true}, "pasted"},
            {"Enter", {Qt::Key_Return, N, false, false}, "editor"},
            {"Ctrl+Enter", {Qt::Key_Return, C, false, false}, "editor"},
            {"Ctrl+3", {Qt::Key_3, C, true, true}, "width3"},
            {"Ctrl+9", {Qt::Key_9, C, true, true}, "width9"},
            {"Ctrl+F", {Qt::Key_F, C, true, true}, "allframes"},
            {"Ctrl+D", {Qt::Key_D, C, true, true}, "noframes"},
            {"Ctrl+G", {Qt::Key_G, C, true, false}, "grid"},
            {"Ctrl+B", {Qt::Key_B, C, true, true}, "bold"},
            {"Ctrl+I", {Qt::Key_I, C, true, true}, "italic"},
            {"Ctrl+U", {Qt::Key_U, C, true, true}, "underline"},
            {"PgDn", {Qt::Key_PageDown, N, true, false}, "scrolldown"},
            {"Ctrl+Right", {Qt::Key_Right, C, false, true}, "moved"},
            {"Shift+Down", {Qt::Key_Down, S, false, true}, "taller"},
            {"Right", {Qt::Key_Right, N, false, false}, "nextobject"},
            {"Alt+Right", {Qt::Key_Right, A, false, true}, "snapped"},
        };
        for (FocusPlace place : {fpCanvas, fpGreyArea, fpToolbarBox})
            for (const auto &r : rows) {
                const char *where = place == fpCanvas ? "canvas" : place == fpGreyArea ? "grey area" : "toolbar box";
                QTest::addRow("%s in %s", r.name, where)
                    << place << r.k.key << int(r.k.mods) << r.k.inTextBox << r.k.undoable << QString::fromLatin1(r.effect);
            }
    }

    // Every key of the table works wherever the focus is in the window,
    // except where a text box needs the key itself, and a change it makes
    // is one undo step like its toolbar twin's.
    void keyTable()
    {
        QFETCH(FocusPlace, place);
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(bool, inTextBox);
        QFETCH(bool, undoable);
        QFETCH(QString, effect);
        open();
        report->Pages.GetPages(0)->Items.at(1)->Left = 200;
        form->InspectorDock->hide();
        form->InsFieldsDock->hide();
        form->SelectObject(QStringLiteral("Memo2"));
        if (effect == QLatin1String("pasted")) {
            form->CopyB->trigger();
            QVERIFY(form->PasteB->isEnabled());
        }
        if (effect == QLatin1String("noframes"))
            item(1)->FrameTyp = 15; // lines for Ctrl+D to take off
        focus(place);
        const bool applies = place != fpToolbarBox || inTextBox;
        const QString before = snapshot();
        const int undo = form->State->UndoBuffer.Count();
        const bool grid = form->State->ShowGrid;
        const int scroll = form->ScrollBox->verticalScrollBar()->value();

        press(key, Qt::KeyboardModifiers(mods));

        QVERIFY(form->isVisible());
        const QList<TqpView *> &items = report->Pages.GetPages(0)->Items;
        bool done = false;
        if (effect == QLatin1String("inspector"))
            done = form->InspectorDock->isVisible();
        else if (effect == QLatin1String("insfields"))
            done = form->InsFieldsDock->isVisible();
        else if (effect == QLatin1String("deleted") || effect == QLatin1String("cut"))
            done = items.size() == 2;
        else if (effect == QLatin1String("copied"))
            done = !TqpDesignerCommands::ClipboardStreams().isEmpty();
        else if (effect == QLatin1String("pasted"))
            done = items.size() == 4;
        else if (effect == QLatin1String("editor"))
            done = ui->modalShown.size() == 1;
        else if (effect == QLatin1String("width3"))
            done = item(1)->FrameWidth == 3.0f;
        else if (effect == QLatin1String("width9"))
            done = item(1)->FrameWidth == 9.0f;
        else if (effect == QLatin1String("allframes"))
            done = item(1)->FrameTyp == 15 && form->PropActions.value(ptFrameLeft)->isChecked();
        else if (effect == QLatin1String("noframes"))
            done = item(1)->FrameTyp == 0 && !form->PropActions.value(ptFrameTop)->isChecked();
        else if (effect == QLatin1String("grid"))
            done = form->State->ShowGrid != grid && form->GB1->isChecked() == form->State->ShowGrid;
        else if (effect == QLatin1String("bold"))
            done = item(1)->Font.Style == 1 && form->PropActions.value(ptBold)->isChecked();
        else if (effect == QLatin1String("italic"))
            done = item(1)->Font.Style == 2;
        else if (effect == QLatin1String("underline"))
            done = item(1)->Font.Style == 4;
        else if (effect == QLatin1String("scrolldown"))
            done = form->ScrollBox->verticalScrollBar()->value() == scroll + 200;
        else if (effect == QLatin1String("moved"))
            done = item(1)->Left == 201;
        else if (effect == QLatin1String("taller"))
            done = item(1)->Height == 21;
        else if (effect == QLatin1String("nextobject"))
            done = item(2)->Selected && !item(1)->Selected;
        else if (effect == QLatin1String("snapped"))
            done = item(1)->Left == 260; // against Memo3 at 360
        QCOMPARE(done, applies);
        if (!applies) {
            QCOMPARE(snapshot(), before);
            return;
        }
        if (undoable) {
            QCOMPARE(form->State->UndoBuffer.Count(), undo + 1);
            form->UndoB->trigger();
            // Undo restores the objects; it leaves the selection empty.
            QString restored = snapshot(), expected = before;
            restored.replace(QLatin1String("sel1"), QLatin1String("sel0"));
            expected.replace(QLatin1String("sel1"), QLatin1String("sel0"));
            QCOMPARE(restored, expected);
        }
    }

    // Ctrl+Z right after a value was typed into the inspector undoes that change.
    void undoAfterTypingIntoTheInspector()
    {
        open();
        form->SelectObject(QStringLiteral("Memo1"));
        const int row = form->InspForm->RowOf(QStringLiteral("Left"));
        QVERIFY(row >= 0);
        form->InspForm->SetItemIndex(row);
        QLineEdit *edit = form->InspForm->EditBox();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("100"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(item(0)->Left, 100);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(item(0)->Left, 40);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(item(0)->Left, 100);
        // Typing not yet applied: Ctrl+Z takes back the typing in the box.
        form->InspForm->SetItemIndex(form->InspForm->RowOf(QStringLiteral("Top")));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("77"));
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(edit->text() != QLatin1String("77"));
        QCOMPARE(item(0)->Left, 100);
    }

    // The right button on a text object: after the fixed items its own
    // check items, each showing the state and changing every selected text.
    void popupMenuOfTextObjects()
    {
        open();
        item(0)->Flags = flStretched | flWordWrap;
        item(1)->Flags = flWordWrap;
        item(2)->Flags = flWordWrap;
        item(2)->Restrictions = 0x08; // may not be modified
        form->State->SelectAll();
        form->PageCanvas->setFocus();
        const QPoint at(item(0)->Left + 5, item(0)->Top + 5);
        QTest::mouseClick(form->PageCanvas, Qt::RightButton, {}, at);
        QVERIFY(form->Popup1->isVisible());
        QStringList texts;
        QHash<QString, QAction *> byText;
        for (QAction *a : form->Popup1->actions())
            if (!a->isSeparator()) {
                texts << a->text();
                byText.insert(a->text(), a);
            }
        for (const char *t : {"Sıkıştır", "Satır kaydırma", "Sözcük bölme", "Otomatik genişlik", "Yalnızca metin",
                              "Tekrarlananı gizle", "Sıfırları gizle", "Satır çizgileri", "Sağdan sola okuma",
                              "Görüntü biçimi...", "Font...", "Belirti durumu"})
            QVERIFY2(byText.contains(QString::fromUtf8(t)), t);
        QCOMPARE(texts.indexOf(QStringLiteral("Sıkıştır")), texts.indexOf(qpLoadStr(59828)) + 1);
        // The state is the last selected one's.
        QAction *stretched = byText.value(QStringLiteral("Sıkıştır"));
        QVERIFY(stretched->isCheckable() && !stretched->isChecked());
        QVERIFY(byText.value(QStringLiteral("Satır kaydırma"))->isChecked());
        form->Popup1->hide();
        stretched->trigger();
        QVERIFY(item(0)->Flags & flStretched);
        QVERIFY(item(1)->Flags & flStretched);
        QVERIFY(!(item(2)->Flags & flStretched)); // kept by its restriction
        QVERIFY(form->GetModified());
        byText.value(QStringLiteral("Tekrarlananı gizle"))->trigger();
        QVERIFY((item(0)->Flags & flSuppress) && (item(1)->Flags & flSuppress));
        form->UndoB->trigger();
        QVERIFY(!(item(0)->Flags & flSuppress));
        QVERIFY(item(0)->Flags & flStretched);
        form->UndoB->trigger();
        QCOMPARE(item(1)->Flags, quint16(flWordWrap));
    }

    // A band's menu offers the band flags its type has, with the texts of
    // the band menu; a page footer shows no "Sıkıştır".
    void popupMenuOfBands()
    {
        open();
        TqpBandView *master = band(QStringLiteral("MasterData1"), btMasterData, 100);
        TqpBandView *footer = band(QStringLiteral("PageFooter1"), btPageFooter, 300);
        form->SetCurPage(0);
        const auto menuOf = [this](TqpBandView *b) {
            form->SelectObject(b->Name);
            QTest::mouseClick(form->PageCanvas, Qt::RightButton, {}, QPoint(b->Left + 200, b->Top + 20));
            QStringList texts;
            for (QAction *a : form->Popup1->actions())
                if (!a->isSeparator())
                    texts << a->text();
            form->Popup1->hide();
            return texts.mid(texts.indexOf(qpLoadStr(59828)) + 1);
        };
        QVERIFY(!form->PropActions.value(ptFrameLeft)->isChecked());
        QCOMPARE(menuOf(master), (QStringList{"Sıkıştır", "Yeni sayfa şekli", "Eger detay boş ise yaz", "Koparmak",
                                              "Eger çocuk rapor gizli ise çıkar"}));
        // A band's type is no frame lines: the frame buttons do not show it.
        QVERIFY(!form->PropActions.value(ptFrameLeft)->isChecked() && !form->PropActions.value(ptFrameRight)->isChecked());
        QCOMPARE(menuOf(footer), (QStringList{"İlk sayfa üzerinde", "Son sayfa üzerinde"}));
        // On the footer: its state, toggled and undone.
        form->SelectObject(footer->Name);
        form->Popup1Popup();
        QAction *first = nullptr;
        for (QAction *a : form->Popup1->actions())
            if (a->text() == QStringLiteral("İlk sayfa üzerinde"))
                first = a;
        QVERIFY(first && first->isChecked());
        first->trigger();
        QVERIFY(!(footer->Flags & flOnFirstPage));
        form->UndoB->trigger();
        QVERIFY(footer->Flags & flOnFirstPage);
        // The master band's new-page item.
        form->SelectObject(master->Name);
        form->Popup1Popup();
        for (QAction *a : form->Popup1->actions())
            if (a->text() == QStringLiteral("Yeni sayfa şekli")) {
                QVERIFY(!a->isChecked());
                a->trigger();
            }
        QVERIFY(master->Flags & flFormNewPage);
    }

    // "Kapat" on the standard toolbar closes the window, asking first
    // about a modified report.
    void closeButtonClosesTheWindow()
    {
        open();
        QWidget *button = form->StandardBar->widgetForAction(form->CloseEditorB);
        QVERIFY(button && button->isEnabled() && button->isVisible());
        QCOMPARE(form->CloseEditorB->toolTip(), QStringLiteral("Metin editörünü kapat"));
        form->SetModified(true);
        ui->answers << QMessageBox::Cancel;
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(ui->boxes.size(), 1);
        QVERIFY(form->isVisible());
        ui->answers << QMessageBox::No;
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(ui->boxes.size(), 2);
        QVERIFY(!form->isVisible());
        QCOMPARE(form->result(), int(QDialog::Rejected));
    }

    // Pasted after scrolling down: near the visible top-left corner, on the grid.
    void pasteOnAScrolledPage()
    {
        open();
        form->SelectObject(QStringLiteral("Memo2"));
        form->PageCanvas->setFocus();
        const int x = form->PageCanvas->x();
        press(Qt::Key_C, Qt::ControlModifier);
        for (int i = 0; i < 3; ++i)
            press(Qt::Key_PageDown);
        const int scrolled = form->ScrollBox->verticalScrollBar()->value();
        QVERIFY(scrolled > 300);
        press(Qt::Key_V, Qt::ControlModifier);
        TqpView *pasted = report->Pages.GetPages(0)->Items.last();
        QCOMPARE(pasted->Name, QStringLiteral("Memo4"));
        const int visibleTop = scrolled - 10; // the canvas lies 10 below the scroll box's top
        QVERIFY2(pasted->Top >= visibleTop - 4 && pasted->Top <= visibleTop, qPrintable(QString::number(pasted->Top)));
        QCOMPARE(pasted->Top % form->State->GridSize, 0);
        QCOMPARE(pasted->Left, 0);
        // The page stays where it was.
        QCOMPARE(form->PageCanvas->x(), x);
        QVERIFY(form->StatusBox->Position != QLatin1String("0;0"));
    }

    // A dialog page is designed in a window of its own, with its caption
    // and colour; the report tools give way while it is current.
    void dialogPageInItsOwnWindow()
    {
        open();
        QList<QAction *> reportTools{form->ToolActions.value(dtText), form->ToolActions.value(dtBand),
                                     form->ToolActions.value(dtPicture), form->ToolActions.value(dtSubReport),
                                     form->ToolActions.value(dtLine)};
        // Every added kind has its tool beside them (the rich text object here).
        QVERIFY(qpAddInsCount > 0);
        for (int i = 0; i < qpAddInsCount; ++i) {
            QAction *tool = form->ToolActions.value(dtAddIn + i);
            QVERIFY(tool && form->ObjectsBar->actions().contains(tool));
            QVERIFY(!qpAddIns[i].IsControl);
            reportTools << tool;
        }
        QCOMPARE(form->ToolActions.value(dtAddIn)->text(), qpLoadStr(55223));
        form->ButtonOf(form->PgB4)->trigger();
        QCOMPARE(report->Pages.GetCount(), 3);
        TqpPage *dialog = report->Pages.GetPages(2);
        QCOMPARE(int(dialog->PageType), int(ptDialog));
        QVERIFY(form->PageForm);
        QVERIFY(form->PageForm->isVisible());
        QVERIFY(form->PageForm->isWindow());
        QCOMPARE(form->PageForm->windowTitle(), dialog->Caption);
        QCOMPARE(form->PageCanvas->window(), static_cast<QWidget *>(form->PageForm));
        QCOMPARE(form->PageForm->pos(), QPoint(dialog->Left, dialog->Top));
        QCOMPARE(form->PageForm->size(), QSize(dialog->Width, dialog->Height));
        for (QAction *a : reportTools)
            QVERIFY(!a->isVisible());
        QVERIFY(form->ToolActions.value(dtSelect)->isVisible());
        // Keys in the page's window are the designer's; Esc closes nothing.
        form->PageForm->activateWindow();
        form->PageCanvas->setFocus();
        QTest::keyClick(form->PageCanvas, Qt::Key_Escape);
        QVERIFY(form->PageForm->isVisible() && form->isVisible());
        // The caption follows the page; moving the window moves the page.
        form->SetModified(false);
        dialog->Caption = QStringLiteral("Seçim");
        form->SetCurPage(2);
        QCOMPARE(form->PageForm->windowTitle(), QStringLiteral("Seçim"));
        form->PageForm->move(dialog->Left + 30, dialog->Top + 20);
        QTRY_COMPARE(dialog->Left, 250);
        QCOMPARE(dialog->Top, 140);
        QVERIFY(form->GetModified());
        // Back on a report page: the canvas returns to the scroll box, the tools come back.
        QTest::mouseClick(form->Tab1, Qt::LeftButton, {}, form->Tab1->tabRect(0).center());
        QCOMPARE(form->State->CurPageIndex, 0);
        QVERIFY(!form->PageForm);
        QVERIFY(form->ScrollBox->isAncestorOf(form->PageCanvas));
        for (QAction *a : reportTools)
            QVERIFY(a->isVisible());
        // Closed while a dialog page is current, the window takes its page's window with it.
        QTest::mouseClick(form->Tab1, Qt::LeftButton, {}, form->Tab1->tabRect(2).center());
        QVERIFY(form->PageForm);
        form->PageCanvas->setFocus();
        form->SetModified(false);
        QTest::mouseClick(form->StandardBar->widgetForAction(form->CloseEditorB), Qt::LeftButton);
        QVERIFY(!form->isVisible());
        form.reset();
    }

    // The status box in millimetres writes numbers as the inspector does and
    // keeps its fields apart; off the canvas it tells no pointer position.
    void statusBoxInMillimetres()
    {
        open();
        form->State->SetUnits(ruMM);
        item(0)->SetBounds(1800, 1800, 1800, 1800);
        form->SelectObject(QStringLiteral("Memo1"));
        TqpStatusBox *box = form->StatusBox;
        box->Refresh();
        QCOMPARE(box->Position, QStringLiteral("500,00; 500,00"));
        QCOMPARE(box->Size, QStringLiteral("500,00; 500,00"));
        QVERIFY(box->sizeIconX() >= 20 + box->fontMetrics().horizontalAdvance(box->Position));
        QVERIFY(box->scaleX() >= box->sizeIconX() + 14 + box->fontMetrics().horizontalAdvance(box->Size));
        QVERIFY(box->width() >= box->scaleX());
        // Nothing selected: the pointer's place while it is over the page only.
        form->State->SetUnits(ruPixels);
        form->State->Unselect();
        form->State->SelectionChanged();
        QTest::mouseMove(form->PageCanvas, QPoint(50, 60));
        box->Refresh();
        QVERIFY(!box->Position.isEmpty());
        QTest::mouseMove(form->Tab1, form->Tab1->rect().center());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(form->PageCanvas, &leave);
        box->Refresh();
        QCOMPARE(box->Position, QString());
    }

    // The font dialog offers what a report font has: a bold font shows as
    // bold and nothing else, with its face and size.
    void fontDialogShowsTheObjectsStyle()
    {
        open();
        item(2)->Font.Style = 1; // bold
        item(2)->Font.Size = 14;
        form->SelectObject(QStringLiteral("Memo3"));
        ui->modalActions << [](QDialog *d) {
            auto *dialog = qobject_cast<TqpFontDialog *>(d);
            QVERIFY(dialog);
            QVERIFY(dialog->StyleBox(1)->isChecked());
            for (int bit : {2, 4, 8})
                QVERIFY(!dialog->StyleBox(bit)->isChecked());
            QCOMPARE(dialog->SizeBox()->value(), 14);
            QVERIFY(!dialog->NameBox()->currentText().isEmpty());
            QTest::mouseClick(dialog->StyleBox(1), Qt::LeftButton);
            QTest::mouseClick(dialog->StyleBox(4), Qt::LeftButton);
            dialog->accept();
        };
        form->C2DblClick();
        QCOMPARE(ui->modalShown.size(), 1);
        QCOMPARE(item(2)->Font.Style, 4);
        QCOMPARE(item(2)->Font.Size, 14);
        QCOMPARE(item(2)->Font.Name, QStringLiteral("Arial"));
    }

    // No property name of the page is cut in the inspector's first column,
    // and the inspector shows a text object's properties without scrolling
    // through a dozen rows at a time.
    void inspectorShowsWholeNames()
    {
        open();
        form->State->Unselect();
        form->State->SelectionChanged();
        TqpInspForm *insp = form->InspForm;
        QVERIFY(insp->RowOf(QStringLiteral("BottomMargin")) >= 0);
        QVERIFY(insp->SplitPos() >= insp->Grid()->fontMetrics().horizontalAdvance(QStringLiteral("BottomMargin")) + 7);
        form->SelectObject(QStringLiteral("Memo1"));
        QVERIFY2(form->InspectorDock->height() >= 20 * insp->RowHeight(),
                 qPrintable(QString::number(form->InspectorDock->height() / insp->RowHeight())));
    }

    void fileDialogNamesTheEnginesFiles()
    {
        const TqpFileIconProvider types;
        QTemporaryDir dir;
        const struct {
            const char *name;
            int text;
        } files[] = {{"a.qpf", 55213}, {"b.QP3", 55481}, {"c.qpt", 55214}, {"d.qpd", 55215}};
        for (const auto &f : files) {
            QFile file(dir.filePath(QLatin1String(f.name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            QCOMPARE(types.type(QFileInfo(file.fileName())), qpLoadStr(f.text));
        }
    }
};

QTEST_MAIN(TestDesignerKeys)
#include "test_designer_keys.moc"
