// Editing one prepared page from the preview in the designer: the preview's
// items, Ctrl+E and the double click, the page stored back only when the
// operator keeps the changes, the template untouched, and the edit kept in
// the saved prepared report. The real preview and designer windows run;
// their modal loops are answered by the scripted modal seam.

#include "report/designer/designer_form.h"
#include "report/designer/designer_state.h"
#include "report/designer/memo_editor.h"
#include "report/engine/prepared_pages.h"
#include "report/expr/expr_globals.h"
#include "report/model/memo_view.h"
#include "report/model/model_globals.h"
#include "report/model/object_registry.h"
#include "report/model/page.h"
#include "report/model/report.h"
#include "report/output/preview_form.h"
#include "report/output/preview_search.h"
#include "report/printer/printer.h"
#include "scripted_ui.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSettings>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// A report whose template holds one text "Şablon", with `count` A4 prepared
// pages, each with one text "Sayfa N metni".
std::unique_ptr<TqpReport> makeReport(int count)
{
    // The template page keeps one text named Sablon, so a test can tell whether the report holds
    // the template or an edited prepared page by looking that name up.
    auto report = std::make_unique<TqpReport>();
    TqpPage *templatePage = report->Pages.Add();
    templatePage->CreateUniqueName();
    auto *title = static_cast<TqpMemoView *>(qpCreateObject(vkText, QString()));
    title->Name = QStringLiteral("Sablon");
    title->Memo = QStringList{QStringLiteral("Şablon")};
    title->OwnerPage = templatePage;
    templatePage->Items.append(title);
    TqpEMFPages &pages = report->GetEMFPages();
    // Each Add starts a new prepared page with this one paper description; the loop's view lives
    // only for one iteration and is written into that page's stream before it goes.
    TqpPage paper(9, 2100, 2970, -1, poPortrait);
    for (int i = 0; i < count; ++i) {
        pages.Add(&paper);
        TqpMemoView view;
        view.Name = QStringLiteral("Memo1");
        view.Memo = QStringList{QStringLiteral("Sayfa %1 metni").arg(i + 1)};
        view.SetBounds(60, 60, 400, 40);
        view.SaveMode = smQPP;
        // ExpandedMemo is set equal to Memo so that both carry the same text when the entry is
        // written with SaveMode smQPP.
        view.ExpandedMemo = view.Memo;
        view.WriteEntry(pages.CurrentStream());
    }
    return report;
}

std::unique_ptr<TqpPreviewForm> previewOf(TqpReport &report)
{
    // The form is sized, shown and redrawn before it is returned, so the page box has a layout
    // when pageCentre reads PreviewRect and when mouse events reach PBox.
    auto form = std::make_unique<TqpPreviewForm>();
    form->Connect(&report);
    form->InitButtons();
    form->resize(800, 650);
    form->show();
    form->RedrawAll(true);
    return form;
}

void sendMouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button)
{
    // A release reports no buttons held, while a press or double click reports the pressed button
    // as held, as Qt reports real mouse events.
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The middle of a page in the page box.
QPoint pageCentre(const TqpPreviewForm &form, int page)
{
    // Pages are counted from 1 here but GetPages counts from 0; subtracting the scroll values
    // turns page box content coordinates into PBox widget coordinates, e.g. Left 10, Right 610 and
    // HScrollBar at 0 give x 310.
    const TRect &r = form.Pages()->GetPages(page - 1).PreviewRect;
    return QPoint((r.Left + r.Right) / 2 - form.HScrollBar->value(), (r.Top + r.Bottom) / 2 - form.VScrollBar->value());
}

} // namespace

class TestPreparedPageEdit : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // A fresh TScriptedUi for each test: modalActions answer modal dialogs in order, answers
    // supply message box results, boxes records each message box and modalShown counts the dialogs
    // shown.
    std::unique_ptr<TScriptedUi> ui;

    // The page number the search lands on, 0 when the text is on no page.
    int pageOf(TqpPreviewForm &form, const QString &text)
    {
        // The action has to be queued before FindBtnClick, because the search dialog runs its
        // modal loop inside that call.
        ui->modalActions << [text](QDialog *d) {
            auto *f = qobject_cast<TqpPreviewSearchForm *>(d);
            QVERIFY(f);
            f->Edit1->setText(text);
            f->RB1->setChecked(true);
            f->Button1->click();
        };
        form.FindBtnClick();
        // FoundFlag decides between the page the search moved to and 0, so a text missing from
        // every page reads as 0.
        return form.Search().FoundFlag ? form.CurrentPage() : 0;
    }

    // What the operator does in the designer: checks it shows the page in
    // page-edit mode, rewrites Memo1 through the text editor, closes it.
    std::function<void(QDialog *)> rewrite(const QString &expected, const QString &text, QString *seen = nullptr)
    {
        // The designer must hold a one-page report without Sablon but with Memo1, which shows that
        // it edits a copy of the prepared page and not the template.
        return [this, expected, text, seen](QDialog *d) {
            auto *designer = qobject_cast<TqpDesignerForm *>(d);
            QVERIFY(designer);
            QVERIFY(!designer->FullMode);
            QCOMPARE(qpDesigner, designer);
            QCOMPARE(designer->Tab1->count(), 1);
            QCOMPARE(designer->CurDocName, QStringLiteral("İsimsiz"));
            TqpReport *report = designer->Report;
            QCOMPARE(report->Pages.GetCount(), 1);
            QVERIFY(!report->FindObject(QStringLiteral("Sablon")));
            auto *memo = static_cast<TqpMemoView *>(report->FindObject(QStringLiteral("Memo1")));
            QVERIFY(memo);
            QCOMPARE(memo->Memo, QStringList{expected});
            if (seen)
                *seen = memo->Memo.join(QLatin1Char('\n'));
            // A null text only inspects and closes the designer, so nothing is modified and no
            // save question follows.
            if (!text.isNull()) {
                designer->SelectObject(QStringLiteral("Memo1"));
                // prepend makes the text editor, opened inside the designer's modal loop, take the
                // next action ahead of any action already queued.
                ui->modalActions.prepend([text](QDialog *e) {
                    auto *editor = qobject_cast<TqpMemoEditorForm *>(e);
                    QVERIFY(editor);
                    editor->MemoText->setPlainText(text);
                    editor->accept();
                });
                designer->State->ShowEditor();
                QVERIFY(designer->GetModified());
            }
            // After ShowEditor the designer reports itself modified, so closing it here leads to
            // the save question answered from ui->answers.
            designer->ExitBClick();
        };
    }

    void checkTemplateBack(TqpReport &report)
    {
        // After the edit the report must be back on its template, with its single page, Sablon
        // present, Memo1 absent and no designer current.
        QCOMPARE(report.Pages.GetCount(), 1);
        QVERIFY(report.FindObject(QStringLiteral("Sablon")));
        QVERIFY(!report.FindObject(QStringLiteral("Memo1")));
        QVERIFY(!qpDesigner);
    }

private slots:
    void initTestCase()
    {
        qpPrinterStartup();
        qpInitExpressionGlobals();
        qpInitModelGlobals();
        // qpInstallDesigner sets the hooks and the class that cleanupTestCase sets back to null.
        qpInstallDesigner();
    }

    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        // Settings go to the per-test temporary folder, and the zoom is reset, so each preview
        // starts with the same zoom and page places.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir->filePath(QStringLiteral("config")));
        ui = std::make_unique<TScriptedUi>();
        SavedZoom = 1;
        SavedZoomMode = mdNone;
    }

    void cleanup()
    {
        // ui is released before the folder that holds the settings; the current report and page
        // globals are cleared so no test sees the report of the one before.
        ui.reset();
        dir.reset();
        CurReport = MasterReport = nullptr;
        CurPage = nullptr;
    }

    void cleanupTestCase()
    {
        qpDesignerHook = nullptr;
        qpPageEditHook = nullptr;
        qpDesignerClass = nullptr;
        qpDoneModelGlobals();
        qpDoneExpressionGlobals();
    }

    void itemsShowWithADesignerWhereTheReportAllows()
    {
        // With the report's default settings the right-click menu shows all four page items.
        auto report = makeReport(2);
        auto form = previewOf(*report);
        sendMouse(form->PBox, QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton);
        form->ProcMenu->hide();
        for (QAction *a : {form->EditSeparator, form->EditPageItem, form->NewPageItem, form->DelPageItem})
            QVERIFY(a->isVisible());
        QCOMPARE(form->EditPageItem->text(), QStringLiteral("Sayfayı düzelt"));
        // "Sayfa sil" only while more than one page is left.
        QVERIFY(form->DelPageItem->isEnabled());
        // The Yes answers the confirmation that deleting a page asks for.
        ui->answers << QMessageBox::Yes;
        form->DelPageItem->trigger();
        QCOMPARE(form->PageCount(), 1);
        // With one page left the delete item is disabled; adding a page enables it again.
        QVERIFY(!form->DelPageItem->isEnabled());
        form->NewPageItem->trigger();
        QCOMPARE(form->PageCount(), 2);
        QVERIFY(form->DelPageItem->isEnabled());
        form->SetCurrentPage(2);
        form->ZoomBtnClick();
        form->ProcMenu->hide();
        // The zoom menu leaves the edit item hidden.
        QVERIFY(!form->EditPageItem->isVisible());
        // The zoom menu hid the item for a while; Ctrl+E still edits.
        ui->modalActions << rewrite(QStringLiteral("Sayfa 2 metni"), QString());
        QTest::keyClick(form.get(), Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(ui->modalShown.size(), 1);
        // With ModifyPrepared off the page items stay hidden, and Ctrl+E, the double click and
        // EditBtnClick open nothing: modalShown stays at the single designer shown before.
        report->ModifyPrepared = false;
        sendMouse(form->PBox, QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton);
        form->ProcMenu->hide();
        for (QAction *a : {form->EditSeparator, form->EditPageItem, form->NewPageItem, form->DelPageItem})
            QVERIFY(!a->isVisible());
        QTest::keyClick(form.get(), Qt::Key_E, Qt::ControlModifier);
        sendMouse(form->PBox, QEvent::MouseButtonDblClick, pageCentre(*form, 1), Qt::LeftButton);
        form->EditBtnClick();
        QCOMPARE(ui->modalShown.size(), 1);
    }

    void editedPageIsStoredAndSaved()
    {
        auto report = makeReport(3);
        auto form = previewOf(*report);
        form->SetCurrentPage(2);
        // One rewrite action and one Yes serve this Ctrl+E: the designer and its editor run, then
        // the save question is answered.
        ui->modalActions << rewrite(QStringLiteral("Sayfa 2 metni"), QStringLiteral("Düzeltilmiş başlık"));
        ui->answers << QMessageBox::Yes;
        QTest::keyClick(form.get(), Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(ui->boxes.size(), 1);
        QCOMPARE(ui->boxes.at(0).title, QStringLiteral("Onaylama"));
        QCOMPARE(ui->boxes.at(0).text, QStringLiteral("Degişiklikleri kaydet?"));
        QCOMPARE(ui->boxes.at(0).icon, QMessageBox::Question);
        QCOMPARE(ui->boxes.at(0).buttons, QMessageBox::Yes | QMessageBox::No);
        checkTemplateBack(*report);
        QVERIFY(form->Pages());
        QCOMPARE(form->PageCount(), 3);
        QCOMPARE(form->CurrentPage(), 2);
        QCOMPARE(pageOf(*form, QStringLiteral("Düzeltilmiş başlık")), 2);
        // The old text is found nowhere while page 3 is untouched, so only page 2 was replaced.
        QCOMPARE(pageOf(*form, QStringLiteral("Sayfa 2 metni")), 0);
        QCOMPARE(pageOf(*form, QStringLiteral("Sayfa 3 metni")), 3);

        const QString path = dir->filePath(QStringLiteral("liste.qpp"));
        // Saving and reloading checks that the replaced page is what goes into the .qpp file.
        form->SaveToFile(path);
        TqpReport reopened;
        reopened.LoadPreparedReport(path);
        auto again = previewOf(reopened);
        QCOMPARE(again->PageCount(), 3);
        QCOMPARE(pageOf(*again, QStringLiteral("Düzeltilmiş başlık")), 2);
        // The reopened page opens in the designer with the edited text.
        again->SetCurrentPage(2);
        ui->modalActions << rewrite(QStringLiteral("Düzeltilmiş başlık"), QString());
        again->EditBtnClick();
        QCOMPARE(ui->boxes.size(), 1); // unchanged: nothing asked
        QCOMPARE(reopened.Pages.GetCount(), 0); // a report from a file has no template, before and after
    }

    void doubleClickEditsTheClickedPageAndNoKeepsIt()
    {
        auto report = makeReport(3);
        // Page 1 is current, so the double click, not the current page, has to pick page 2.
        auto form = previewOf(*report);
        QCOMPARE(form->CurrentPage(), 1);
        ui->modalActions << rewrite(QStringLiteral("Sayfa 2 metni"), QStringLiteral("Atılacak metin"));
        // No discards the rewrite; page 2 keeps its old text and the template still comes back.
        ui->answers << QMessageBox::No;
        sendMouse(form->PBox, QEvent::MouseButtonDblClick, pageCentre(*form, 2), Qt::LeftButton);
        QCOMPARE(ui->modalShown.size(), 2); // the designer and its text editor
        QCOMPARE(ui->boxes.size(), 1);
        QCOMPARE(form->CurrentPage(), 2);
        checkTemplateBack(*report);
        QCOMPARE(pageOf(*form, QStringLiteral("Atılacak metin")), 0);
        QCOMPARE(pageOf(*form, QStringLiteral("Sayfa 2 metni")), 2);
    }

    void anOpenDesignerIsCurrentAgainAfterThePageEdit()
    {
        auto report = makeReport(1);
        CurReport = report.get();
        // The outer designer becomes qpDesigner as it is shown; the page edit opens a second one
        // and must hand the role back afterwards.
        TqpDesignerForm outer(report.get(), true);
        outer.show();
        QCOMPARE(qpDesigner, &outer);
        auto form = previewOf(*report);
        ui->modalActions << rewrite(QStringLiteral("Sayfa 1 metni"), QString());
        form->EditBtnClick();
        QCOMPARE(qpDesigner, &outer);
        // The outer designer is on the template's first page again, and Sablon is still in the
        // report.
        QCOMPARE(outer.Page, report->Pages.GetPages(0));
        QVERIFY(report->FindObject(QStringLiteral("Sablon")));
    }
};

QTEST_MAIN(TestPreparedPageEdit)
#include "test_prepared_page_edit.moc"
