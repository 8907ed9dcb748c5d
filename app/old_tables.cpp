/*
 * Imports old Paradox tables into a register in two ways: windowless from the command line, and
 * interactively when a register folder holds old tables. Both go through importInto, which gives
 * ParadoxImport::Run a progress callback, a callback that copies the shipped templates, and a code
 * page chooser. On the command line the code page comes from an option, or samples are printed and
 * the chooser gives 0. In a window, askCodePage lets the operator choose by comparing the names
 * read both ways.
 */
#include "old_tables.h"

#include "modal_seam.h"
#include "paradox_import.h"
#include "db_error.h"
#include "template_store.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstring>

const char *const kImportOption = "--import-paradox";
const char *const kCodePageOption = "--kod-sayfasi=";

// Each line is written in the local 8-bit encoding and flushed at once, so lines on stdout and
// stderr appear in the order they were written.
void PrintLine(FILE *stream, const QString &line)
{
    std::fputs(line.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

namespace {

// The import of `oldFolder` into `folder`, with the shipped templates.
QStringList importInto(const QString &oldFolder, const QString &folder, const std::function<void(const QString &)> &progress,
                       const ParadoxImport::CodePageChoice &chooseCodePage)
{
    // The template callback gets the directory Run passes and copies the shipped templates into
    // it, with the register folder as the other argument.
    return ParadoxImport::Run(
        oldFolder, folder, progress, [&](const QDir &into) { CopyShippedTemplates(QDir(folder), into); }, chooseCodePage);
}

// What the import ends with: where, and what the new register lacks.
QString closingLine(const QString &folder, const QStringList &lacking)
{
    // An empty lacking list gives the completion line; otherwise the missing parts are named,
    // joined by "; ".
    if (lacking.isEmpty())
        return QStringLiteral("Aktarım tamamlandı: %1").arg(QDir::toNativeSeparators(folder));
    return QStringLiteral("Aktarım eksik kaldı: %1 (%2)").arg(QDir::toNativeSeparators(folder), lacking.join(QStringLiteral("; ")));
}

// The operator's code page for old tables whose header names none we know:
// a few of their names read both ways, side by side.
int askCodePage(const ParadoxImport::CodePageQuestion &question)
{
    QDialog dialog;
    dialog.setWindowTitle(QApplication::applicationName());
    auto *layout = new QVBoxLayout(&dialog);
    auto *text = new QLabel(
        QStringLiteral("%1: başlıkta bilinen bir kod sayfası yazmıyor, Türkçe harflerin nasıl okunacağı bilinmiyor. "
                       "Aşağıda tablodaki adlar iki Türkçe kod sayfasıyla okunmuş olarak görünüyor; harfleri doğru "
                       "gösteren sütunun düğmesine basın.")
            .arg(question.tables.join(QStringLiteral(", "))));
    text->setWordWrap(true);
    layout->addWidget(text);
    // Created without a parent; addWidget below puts it in the dialog.
    auto *samples = new QTableWidget(int(question.asDos.size()), 2);
    samples->setObjectName(QStringLiteral("samples"));
    samples->setHorizontalHeaderLabels({QStringLiteral("DOS Türkçe (857)"), QStringLiteral("Windows Türkçe (1254)")});
    for (int row = 0; row < question.asDos.size(); ++row) {
        samples->setItem(row, 0, new QTableWidgetItem(question.asDos[row]));
        samples->setItem(row, 1, new QTableWidgetItem(question.asWindows[row]));
    }
    samples->setEditTriggers(QAbstractItemView::NoEditTriggers);
    samples->verticalHeader()->hide();
    samples->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(samples);
    // With no samples the table is empty, and a note says either choice gives the same result.
    if (question.asDos.isEmpty())
        layout->addWidget(new QLabel(QStringLiteral("Tablolarda Türkçe harf içeren bir ad bulunamadı; iki seçim de aynı sonucu verir.")));
    auto *buttons = new QDialogButtonBox;
    // Each button takes its column's header as its label, and clicking it ends the dialog with the
    // code page itself as the result. ShowModal therefore returns 857 or 1254, or 0 when "Vazgeç"
    // rejects.
    for (int codePage : {857, 1254}) {
        QPushButton *button = buttons->addButton(samples->horizontalHeaderItem(codePage == 857 ? 0 : 1)->text(),
                                                 QDialogButtonBox::AcceptRole);
        QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, codePage] { dialog.done(codePage); });
    }
    buttons->addButton(QStringLiteral("Vazgeç"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(560, 320);
    return UiSeam::ShowModal(&dialog);
}

} // namespace

int RunParadoxImportCommand(const QStringList &arguments)
{
    // Drops the program name and the option.
    QStringList folders = arguments.mid(2);
    const bool codePageNamed = !folders.isEmpty() && folders[0].startsWith(QLatin1String(kCodePageOption));
    // "--kod-sayfasi=857" loses its 14-character prefix and gives 857. A non-number gives 0, which
    // fails the check below because the option was named.
    const int codePage = codePageNamed ? folders.takeFirst().mid(int(std::strlen(kCodePageOption))).toInt() : 0;
    // One or two non-blank folders are required, and a named code page must be 857 or 1254:
    // "--kod-sayfasi=850 eski" is refused.
    const bool usable = (folders.size() == 1 || folders.size() == 2)
                        && std::none_of(folders.begin(), folders.end(), [](const QString &f) { return f.trimmed().isEmpty(); })
                        && (!codePageNamed || codePage == 857 || codePage == 1254);
    if (!usable) {
        const QString option = QLatin1String(kCodePageOption);
        PrintLine(stderr, QStringLiteral("Kullanım: zelvan %1 [%2] ESKİ_KLASÖR [KLASÖR]")
                              .arg(QLatin1String(kImportOption), option + QStringLiteral("857|") + option + QStringLiteral("1254")));
        return 1;
    }
    const QString folder = folders.size() == 2 ? QDir(folders[1]).absolutePath()
                                               : QDir(QDir::homePath()).filePath(QStringLiteral("Zelvan"));
    // Without a window to ask in, the texts are shown for the operator to
    // name the right code page on the next run.
    const auto chooseCodePage = [codePage](const ParadoxImport::CodePageQuestion &question) {
        // A code page from the command line answers every question without printing anything.
        if (codePage)
            return codePage;
        PrintLine(stderr, QStringLiteral("Tablolardaki adlar iki Türkçe kod sayfasıyla şöyle okunuyor (857 | 1254):"));
        for (int i = 0; i < question.asDos.size(); ++i)
            PrintLine(stderr, QStringLiteral("  %1 | %2").arg(question.asDos[i], question.asWindows[i]));
        const QString option = QLatin1String(kCodePageOption);
        PrintLine(stderr, QStringLiteral("Doğru olanı seçip yeniden çalıştırın: zelvan %1 %2 (ya da %3) ...")
                              .arg(QLatin1String(kImportOption), option + QStringLiteral("857"), option + QStringLiteral("1254")));
        // 0 means no code page was chosen; the samples above are for the next run.
        return 0;
    };
    try {
        const QStringList lacking = importInto(folders[0], folder, [](const QString &line) { PrintLine(stdout, line); }, chooseCodePage);
        PrintLine(stdout, closingLine(folder, lacking));
        // Status 2 when the import finished with parts lacking.
        return lacking.isEmpty() ? 0 : 2;
    } catch (const EDatabaseError &e) {
        PrintLine(stderr, QStringLiteral("Aktarım yapılamadı: %1").arg(e.message()));
    } catch (const std::exception &e) {
        PrintLine(stderr, QStringLiteral("Aktarım yapılamadı: %1").arg(QString::fromLocal8Bit(e.what())));
    }
    return 1;
}

bool OfferParadoxImport(const QString &folder)
{
    const auto answer = UiSeam::MessageBox(
        nullptr, QMessageBox::Question,
        QStringLiteral("%1 - %2").arg(QApplication::applicationName(), QDir::toNativeSeparators(folder)),
        QStringLiteral("Eski biçimde kayıtlar bulundu. Aktarılsın mı?\n\nEski tabloların içeriği değiştirilmez; aktarım "
                       "tamamlanınca bu klasörün içindeki \"%1\" klasörüne taşınırlar.")
            .arg(QLatin1String(ParadoxImport::kOldFolder)),
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return false;
    const QString heading = QStringLiteral("Eski kayıtlar aktarılıyor...");
    // Range 0 to 5, with no cancel button because the cancel text is empty.
    QProgressDialog progress(heading, QString(), 0, 5);
    progress.setWindowTitle(QApplication::applicationName());
    // A minimum duration of 0 shows the dialog at once.
    progress.setMinimumDuration(0);
    progress.setValue(0);
    // lines[0] is the heading. Each progress line is appended and the bar is set to lines minus
    // one, capped at 5, so the third progress line gives value 3.
    QStringList lines{heading};
    // An import here that would lack rows is not made (it raises), so what
    // ends here is complete.
    importInto(
        folder, folder,
        [&](const QString &line) {
            lines << line;
            progress.setLabelText(lines.join(QLatin1Char('\n')));
            progress.setValue(qMin(int(lines.size()) - 1, progress.maximum()));
            // Lets the dialog repaint while the import runs on this thread.
            QCoreApplication::processEvents();
        },
        askCodePage);
    progress.close();
    // The heading is replaced by the completion line, built with no lacking parts.
    lines[0] = closingLine(folder, {});
    UiSeam::MessageBox(nullptr, QMessageBox::Information, QApplication::applicationName(),
                       lines.join(QLatin1Char('\n'))
                           + QStringLiteral("\nEski tablolar, içerikleri değiştirilmeden \"%1\" klasörüne taşındı.")
                                 .arg(QLatin1String(ParadoxImport::kOldFolder)),
                       QMessageBox::Ok);
    return true;
}
