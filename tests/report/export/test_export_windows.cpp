// The export filters in the windows: the preview's save dialog offers the
// registered formats after the prepared-report type and exports through
// the chosen one, with its option dialog; what the option dialogs read
// back, and what their cancel and their bad values do.

#include "export_fixtures.h"
#include "export_tests.h"
#include "export_ui.h"
#include "pdf_export.h"
#include "report/core/exceptions.h"
#include "report/core/settings_store.h"
#include "report/output/preview_form.h"
#include "rtf_export.h"
#include "rtf_export_form.h"
#include "ole_excel_set.h"
#include "scripted_ui.h"
#include "text_export.h"
#include "text_export_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The operator picks the type, types a name into the save dialog and confirms.
void saveAs(QDialog *d, const QString &type, const QString &path)
{
    // The modal is cast to the save dialog without a check; the type is chosen by its full filter
    // text as nameFilters() lists it, e.g. "Metin dosyası (*.txt)".
    auto *dialog = static_cast<QFileDialog *>(d);
    dialog->selectNameFilter(type);
    dialog->setDirectory(QFileInfo(path).path());
    // This object name belongs to the line edit of Qt's own widget-based file dialog, so the name
    // can only be typed when that dialog is in use; otherwise the check fails the case.
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    edit->setText(QFileInfo(path).fileName());
    // Accepting takes the typed name and the selected filter as the dialog's result, as the
    // operator's OK would.
    static_cast<QDialog *>(dialog)->accept();
}

} // namespace

// Each case queues one action per modal dialog it expects, in the order the dialogs open, and
// reads back what the filters or files hold afterwards.
class TestExportWindows : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Made anew in init(), so every case starts with no queued actions and an empty modalShown.
    std::unique_ptr<TScriptedUi> ui;

    // All cases write into the one temporary directory, so each case uses its own file names.
    QString path(const QString &name) const { return dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // Installed once for the whole object, before any case opens a dialog.
        qpInstallExportUi();
    }
    void init()
    {
        ui = std::make_unique<TScriptedUi>();
        qpOpenSettings()->clear(); // no remembered choices between cases
    }
    void cleanup() { ui.reset(); }

    void saveDialogOffersEveryFilter()
    {
        auto report = numberedReport(3);
        TqpTextExport text;
        TqpRtfAdvExport rtf;
        // Held by pointer so it can be destroyed midway, to show its type leaving the save dialog.
        auto pdf = std::make_unique<TqpPdfExport>();
        TqpPreviewForm form;
        form.Connect(report.get());
        form.InitButtons();
        form.show();

        QStringList types;
        ui->modalActions << [&](QDialog *d) {
            types = static_cast<QFileDialog *>(d)->nameFilters();
            // Index 0 is the report's own type, so 1 is the text filter; the name is typed as
            // liste.dat, and the file is read back as liste.txt, so the chosen filter's extension
            // replaces the typed one.
            saveAs(d, types.value(1), path(QStringLiteral("liste.dat")));
        };
        // The text filter's options: frames on, no page breaks.
        ui->modalActions << [](QDialog *d) {
            auto *form = qobject_cast<TqpTXTExportForm *>(d);
            QVERIFY(form);
            // CB4 only becomes usable once CB3, the frames option, is checked.
            QVERIFY(!form->CB4->isEnabled());
            form->CB3->setChecked(true);
            QVERIFY(form->CB4->isEnabled());
            form->CB5->setChecked(false);
            form->OkButton->click();
        };
        // One click consumes both queued actions: first the save dialog, then the text filter's
        // options.
        form.SaveBtnClick();
        QCOMPARE(types, (QStringList{"Rapor dosyasi (*.qpp)", "Metin dosyası (*.txt)",
                                     "Zengin metin belgesi (*.rtf)", "PDF dosyası (*.pdf)"}));
        QVERIFY(text.ExportFrames);
        const QByteArray txt = fileBytes(path(QStringLiteral("liste.txt")));
        // CB5 was unchecked, which turns PageBreaks off, so no form feed may appear between the
        // three pages.
        QCOMPARE(txt.count('\f'), 0);
        QVERIFY2(txt.contains("Sayfa 1") && txt.contains("Sayfa 3"), txt.constData());
        // The pages came back to the preview.
        QCOMPARE(form.PageCount(), 3);

        // RTF with a page range typed into its dialog.
        ui->modalActions << [&](QDialog *d) { saveAs(d, types.value(2), path(QStringLiteral("liste"))); };
        // The name was typed without an extension and is read back as liste.rtf; the scale edits
        // show percentages, so a scale of 1 reads "100".
        ui->modalActions << [](QDialog *d) {
            auto *form = qobject_cast<TqpRtfExpSet *>(d);
            QVERIFY(form);
            QCOMPARE(form->E_ScaleX->text(), QStringLiteral("100"));
            // Only pages 2 and 3 are to be written, so page 1's text must be missing from the
            // file.
            form->E_Range->setText(QStringLiteral("2-3"));
            form->OkButton->click();
        };
        form.SaveBtnClick();
        const QString back = unrtf(path(QStringLiteral("liste.rtf")));
        QVERIFY2(back.contains(QLatin1String("Sayfa 2")) && back.contains(QLatin1String("Sayfa 3")) &&
                     !back.contains(QLatin1String("Sayfa 1")),
                 qPrintable(back));

        // PDF has no options.
        ui->modalActions << [&](QDialog *d) { saveAs(d, types.value(3), path(QStringLiteral("liste.pdf"))); };
        // Only the save dialog's action is queued, as PDF opens no options dialog; the five modals
        // counted next are 2 for text, 2 for RTF and 1 for PDF.
        form.SaveBtnClick();
        QVERIFY(fileBytes(path(QStringLiteral("liste.pdf"))).startsWith("%PDF"));
        QCOMPARE(ui->modalShown.size(), 5);

        // A filter that goes takes its type with it.
        pdf.reset();
        // Only reads the list and does not pick a file.
        ui->modalActions << [&](QDialog *d) { types = static_cast<QFileDialog *>(d)->nameFilters(); };
        form.SaveBtnClick();
        // Three left: the report type, text and RTF.
        QCOMPARE(types.size(), 3);
        QVERIFY(!types.contains(QStringLiteral("PDF dosyası (*.pdf)")));
    }

    // A comma and a point both read as the decimal sign; text that is not a number, and zero, both
    // fall back to a scale of 1.0.
    void textOptionsReadBack_data()
    {
        QTest::addColumn<QString>("scale");
        QTest::addColumn<double>("expected");
        QTest::newRow("comma") << QStringLiteral("1,5") << 1.5;
        QTest::newRow("point") << QStringLiteral("0.5") << 0.5;
        QTest::newRow("not a number") << QStringLiteral("abc") << 1.0;
        QTest::newRow("zero") << QStringLiteral("0") << 1.0;
    }

    void textOptionsReadBack()
    {
        QFETCH(QString, scale);
        QFETCH(double, expected);
        TqpTextExport filter;
        // Set before the dialog opens, so E2 must show "2" and, untouched, come back as 2.0.
        filter.ScaleY = 2;
        ui->modalActions << [&](QDialog *d) {
            auto *form = static_cast<TqpTXTExportForm *>(d);
            QCOMPARE(form->E2->text(), QStringLiteral("2"));
            QCOMPARE(form->windowTitle(), QStringLiteral("TXT ihraç özellikleri"));
            // As stored, or wider where the font's texts need it; none is cut.
            QCOMPARE(form->height(), 209);
            QVERIFY(form->width() >= 229);
            for (const QCheckBox *cb : {form->CB1, form->CB3, form->CB4, form->CB5})
                QVERIFY(cb->width() >= cb->sizeHint().width());
            // The encoding is named, and the whole name fits.
            QCOMPARE(form->Label4->text(), QStringLiteral("&Karakter kodlaması:"));
            QCOMPARE(form->CBEncoding->currentText(), QStringLiteral("UTF-8 (Linux, güncel programlar)"));
            QVERIFY(form->CBEncoding->width() >= form->CBEncoding->sizeHint().width());
            QVERIFY(form->CBEncoding->geometry().right() < form->GroupBox1->width());
            form->E1->setText(scale);
            form->CB1->setChecked(false);
            // The enum value is used as the combo's index, so its items must stay in the enum's
            // order for Encoding to come back as teDos857.
            form->CBEncoding->setCurrentIndex(teDos857);
            form->CB5->setChecked(false);
            form->OkButton->click();
        };
        QCOMPARE(filter.ShowModal(), int(mrOk));
        QCOMPARE(filter.ScaleX, expected);
        QCOMPARE(filter.ScaleY, 2.0);
        QVERIFY(!filter.KillEmptyLines && filter.Encoding == teDos857 && !filter.PageBreaks);
        // Without the dialog nothing is asked.
        filter.ShowDialog = false;
        // With ShowDialog off no action is consumed and the result is still mrOk, so modalShown
        // stays at the one dialog from before.
        QCOMPARE(filter.ShowModal(), int(mrOk));
        QCOMPARE(ui->modalShown.size(), 1);
    }

    // The encoding chosen with OK is where the next export's dialog starts;
    // one chosen and cancelled is not remembered.
    void encodingRemembered()
    {
        // Cleared here and at the end too, since the remembered encoding would otherwise reach the
        // cases and test objects that follow.
        qpOpenSettings()->clear();
        // Queues an action that picks the encoding by index and closes with OK or Cancel.
        const auto choose = [this](int index, bool ok) {
            ui->modalActions << [index, ok](QDialog *d) {
                auto *form = static_cast<TqpTXTExportForm *>(d);
                form->CBEncoding->setCurrentIndex(index);
                (ok ? form->OkButton : form->CancelButton)->click();
            };
        };
        TqpTextExport first;
        choose(teWindows1254, true);
        first.ShowModal();
        // Cancelled, so the stored choice must stay Windows-1254.
        choose(teDos857, false);
        first.ShowModal();
        // A fresh filter, so what its dialog starts with can only come from the stored settings,
        // not from the first filter's fields.
        TqpTextExport next;
        // Starts at -1 so that a dialog that never opened fails the comparison.
        int shown = -1;
        ui->modalActions << [&shown](QDialog *d) {
            auto *form = static_cast<TqpTXTExportForm *>(d);
            shown = form->CBEncoding->currentIndex();
            form->OkButton->click();
        };
        QCOMPARE(next.ShowModal(), int(mrOk));
        QCOMPARE(shown, int(teWindows1254));
        QCOMPARE(next.Encoding, teWindows1254);
        qpOpenSettings()->clear();
    }

    // Every caption of the option dialogs, in Turkish, is wide enough for
    // its text and inside the dialog: none is cut.
    void optionDialogTextsFit()
    {
        TqpTXTExportForm text;
        TqpRtfExpSet rtf;
        TqpOLEExcelSet excel;
        QStringList cut;
        // The dialogs are built but never shown; their layout as constructed is what is measured.
        for (QDialog *dialog : std::initializer_list<QDialog *>{&text, &rtf, &excel}) {
            for (QWidget *w : dialog->findChildren<QWidget *>()) {
                // Only captions are checked: labels and buttons.
                if (!qobject_cast<QLabel *>(w) && !qobject_cast<QAbstractButton *>(w))
                    continue;
                // A wrapped label's hint does not ask for its text on one line, so its width is no
                // measure of a cut.
                if (auto *label = qobject_cast<QLabel *>(w); label && label->wordWrap())
                    continue;
                // A push button's hint has a minimum of its own; its text is what must fit.
                const auto *push = qobject_cast<QPushButton *>(w);
                // The & only marks the mnemonic and is not drawn, so it is removed; 8 pixels are
                // added for the frame, e.g. a text 60 pixels wide needs a button 68 wide.
                const int needed = push ? push->fontMetrics().horizontalAdvance(QString(push->text()).remove(QLatin1Char('&'))) + 8
                                        : w->sizeHint().width();
                // Mapped into the dialog's coordinates so that a widget nested in a group box is
                // checked against the dialog's own rectangle.
                const QRect inDialog(w->mapTo(dialog, QPoint(0, 0)), w->size());
                if (w->width() < needed || !dialog->rect().contains(inDialog))
                    cut << QStringLiteral("%1 %2: %3 wide, needs %4").arg(dialog->objectName(), w->objectName())
                               .arg(w->width()).arg(needed);
            }
        }
        // All cut captions are gathered first, so one failure names every one of them.
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String("; "))));
    }

    void cancelledDialogWritesNothing()
    {
        auto report = numberedReport(1);
        TqpTextExport filter;
        ui->modalActions << [](QDialog *d) {
            auto *form = static_cast<TqpTXTExportForm *>(d);
            form->CB3->setChecked(true);
            form->CancelButton->click();
        };
        // Cancelling makes ExportTo return false before any file is created.
        QVERIFY(!report->ExportTo(&filter, path(QStringLiteral("vazgecildi.txt"))));
        QVERIFY(!QFile::exists(path(QStringLiteral("vazgecildi.txt"))));
        // What was typed still became the options.
        QVERIFY(filter.ExportFrames);
    }

    // Each row puts bad text into one edit, named as the form's object name: a word for a scale, a
    // letter for a margin, and an empty part between two commas in a range.
    void rtfBadValuesWriteNothing_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("value");
        QTest::newRow("scale") << QStringLiteral("E_ScaleX") << QStringLiteral("yüz");
        QTest::newRow("margin") << QStringLiteral("E_TMargin") << QStringLiteral("x");
        QTest::newRow("range") << QStringLiteral("E_Range") << QStringLiteral("1,,2");
    }

    void rtfBadValuesWriteNothing()
    {
        QFETCH(QString, edit);
        QFETCH(QString, value);
        auto report = numberedReport(2);
        TqpRtfAdvExport filter;
        ui->modalActions << [&](QDialog *d) {
            auto *form = static_cast<TqpRtfExpSet *>(d);
            QCOMPARE(form->windowTitle(), QStringLiteral("RTF belgesine aktarma"));
            // The edit is found by its object name, so the data rows must use the form's names
            // exactly.
            form->findChild<QLineEdit *>(edit)->setText(value);
            form->OkButton->click();
        };
        const QString name = path(QStringLiteral("bozuk.rtf"));
        // The bad value is only read after OK, and EConvertError leaves ExportTo before the file
        // is created.
        QVERIFY_THROWS_EXCEPTION(EConvertError, report->ExportTo(&filter, name));
        QVERIFY(!QFile::exists(name));
    }

    void rtfOptionsReadBack()
    {
        TqpRtfAdvExport filter;
        // Shown as a percentage cut, not rounded: 0.755 shows "75", not 76, and comes back as
        // 0.75.
        filter.ScaleY = 0.755;
        ui->modalActions << [](QDialog *d) {
            auto *form = static_cast<TqpRtfExpSet *>(d);
            QCOMPARE(form->E_ScaleY->text(), QStringLiteral("75"));
            QVERIFY(form->CB_PageBreaks->isChecked() && form->CB_Pictures->isChecked());
            form->E_ScaleX->setText(QStringLiteral("50"));
            // A comma is read as the decimal sign here too, giving 1.5.
            form->E_LMargin->setText(QStringLiteral("1,5"));
            form->CB_PageBreaks->setChecked(false);
            form->CB_Pictures->setChecked(false);
            form->CancelButton->click();
        };
        // Even when cancelled, the dialog's values become the filter's options; only the result
        // says mrCancel.
        QCOMPARE(filter.ShowModal(), int(mrCancel));
        QCOMPARE(filter.ScaleX, 0.5);
        QCOMPARE(filter.ScaleY, 0.75);
        QCOMPARE(filter.LeftMargin, 1.5);
        QVERIFY(!filter.PageBreaks && !filter.ExportPictures);
    }
};

EXPORT_TEST(TestExportWindows)
#include "test_export_windows.moc"
