/*
 * Sends every modal call and every address hand-over through one installed backend, which starts
 * as the desktop backend defined here. SetBackend swaps it and falls back to the desktop backend
 * when given nullptr, so the pointer is never null. ShowMessage and ShowError go through
 * MessageBox, so a test backend answers them too. ShowModal checks the dialog before handing it
 * over. The files folder is read each time a desktop open dialog starts.
 */
#include "modal_seam.h"

#include "invalid_operation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QUrl>

namespace {

class DesktopBackend : public TUiBackend {
public:
    QMessageBox::StandardButton MessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                           const QString &text, QMessageBox::StandardButtons buttons) override
    {
        QMessageBox box(icon, title, text, buttons, parent);
        // The program's own answers, in Turkish whether or not the toolkit's
        // translations are installed.
        for (const auto &[button, caption] : {std::pair(QMessageBox::Yes, "Evet"), std::pair(QMessageBox::No, "Hayır"),
                                              std::pair(QMessageBox::Cancel, "Vazgeç")})
            if (QAbstractButton *b = box.button(button))
                b->setText(QString::fromUtf8(caption));
        // For a standard button, exec returns that button's value, so the cast gives back the
        // button the operator pressed.
        return QMessageBox::StandardButton(box.exec());
    }
    QString OpenFileName(QWidget *parent, const QString &caption, const QString &filter) override
    {
        // The folder is read on each call, so a SetFilesFolder made later applies to the next
        // dialog.
        return QFileDialog::getOpenFileName(parent, caption, UiSeam::FilesFolder(), filter);
    }
    int ShowModal(QDialog *dialog) override { return dialog->exec(); }
    void OpenUrl(const QUrl &url) override { QDesktopServices::openUrl(url); }
};

DesktopBackend g_desktop;
TUiBackend *g_backend = &g_desktop;
QString g_filesFolder;

} // namespace

namespace UiSeam {

TUiBackend *SetBackend(TUiBackend *backend)
{
    TUiBackend *previous = g_backend;
    // Returning the previous backend lets a test put it back when it is done.
    g_backend = backend ? backend : &g_desktop;
    return previous;
}

QMessageBox::StandardButton MessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                       const QString &text, QMessageBox::StandardButtons buttons)
{
    return g_backend->MessageBox(parent, icon, title, text, buttons);
}

void ShowMessage(const QString &text)
{
    MessageBox(QApplication::activeWindow(), QMessageBox::NoIcon, QApplication::applicationName(), text,
               QMessageBox::Ok);
}

void ShowError(const QString &text)
{
    MessageBox(QApplication::activeWindow(), QMessageBox::Critical, QApplication::applicationName(), text,
               QMessageBox::Ok);
}

QString OpenFileName(QWidget *parent, const QString &caption, const QString &filter)
{
    return g_backend->OpenFileName(parent, caption, filter);
}

int ShowModal(QDialog *dialog)
{
    // The check comes before the hand-over, so a scripted backend sees the same refusal as the
    // desktop.
    if (dialog->isVisible())
        throw EInvalidOperation(QStringLiteral("Görünür durumdaki bir pencere modal olarak açılamaz (%1).")
                                    .arg(dialog->windowTitle()));
    return g_backend->ShowModal(dialog);
}

void OpenUrl(const QUrl &url) { g_backend->OpenUrl(url); }

void SetFilesFolder(const QString &folder) { g_filesFolder = folder; }

// With no folder set, the working folder is taken as it is at the moment of the call.
QString FilesFolder() { return g_filesFolder.isEmpty() ? QDir::currentPath() : g_filesFolder; }

} // namespace UiSeam
