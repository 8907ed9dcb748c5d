#include "scripted_ui.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

TScriptedUi::TScriptedUi() : m_previous(UiSeam::SetBackend(this)) {}

TScriptedUi::~TScriptedUi() { UiSeam::SetBackend(m_previous); }

QStringList TScriptedUi::errors() const
{
    QStringList texts;
    for (const Box &b : boxes)
        if (b.icon == QMessageBox::Critical)
            texts.append(b.text);
    return texts;
}

QMessageBox::StandardButton TScriptedUi::MessageBox(QWidget *, QMessageBox::Icon icon, const QString &title,
                                                    const QString &text, QMessageBox::StandardButtons buttons)
{
    boxes.append({icon, title, text, buttons});
    if (!answers.isEmpty())
        return answers.takeFirst();
    if (buttons & QMessageBox::Ok)
        return QMessageBox::Ok;
    return buttons & QMessageBox::No ? QMessageBox::No : QMessageBox::Cancel;
}

QString TScriptedUi::OpenFileName(QWidget *, const QString &, const QString &)
{
    return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
}

int TScriptedUi::ShowModal(QDialog *dialog)
{
    modalShown.append(dialog);
    dialog->setResult(QDialog::Rejected);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    QApplication::setActiveWindow(dialog);
    QApplication::processEvents();
    if (!modalActions.isEmpty()) {
        modalActions.takeFirst()(dialog);
    } else if (auto *files = qobject_cast<QFileDialog *>(dialog); files && !fileNames.isEmpty()) {
        // A file dialog takes the next scripted name, typed into its name
        // box, as the operator's choice.
        ChooseFile(files, fileNames.takeFirst());
    }
    if (dialog->isVisible())
        dialog->close();
    dialog->setWindowModality(Qt::NonModal);
    return dialog->result();
}

void TScriptedUi::ChooseFile(QFileDialog *dialog, const QString &fileName)
{
    if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        name->setText(fileName);
    else
        dialog->selectFile(fileName); // the system's own dialog has no box of ours
    // A file gone by now was there when the operator chose it: the dialog's
    // own check is passed over, as it was passed then.
    if (fileName.isEmpty() || QFileInfo::exists(fileName))
        QMetaObject::invokeMethod(dialog, "accept");
    else
        QMetaObject::invokeMethod(dialog, "done", Q_ARG(int, QDialog::Accepted));
}
