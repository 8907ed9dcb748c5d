/*
 * A report options dialog: the constructor fills its controls from the report, and nothing reaches
 * the report until Apply copies the name, author, description, version parts, printer choice,
 * flags and password back. While the dialog is open the password is held in m_password.
 * askPassword replaces it only when two prompts agree, and at Apply the check box decides whether
 * it is stored or cleared.
 */
#include "report/designer/report_options_form.h"

#include "platform/modal_seam.h"
#include "report/core/string_table.h"
#include "report/designer/dialog_buttons.h"
#include "report/model/report.h"
#include "report/output/passw_form.h"
#include "report/printer/printer.h"

#include <QDialogButtonBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {
constexpr int kCaption = 53370, kAskPrinter = 53372, kTwoPass = 53374, kProtected = 55657, kRetype = 55655,
              kName = 59900, kAuthor = 59901, kDescription = 59902, kVersion = 59903, kPrinter = 59904;
}

TqpDocOptForm::TqpDocOptForm(TqpReport *report, QWidget *parent) : QDialog(parent), Report(report)
{
    setObjectName(QStringLiteral("TqpDocOptForm"));
    setWindowTitle(qpLoadStr(kCaption));
    auto *form = new QFormLayout(this);
    NameE = new QLineEdit(report->ReportName);
    AuthorE = new QLineEdit(report->Author);
    DescriptionE = new QPlainTextEdit(report->Description);
    auto *versions = new QHBoxLayout;
    const QString parts[4] = {report->VersionMajor, report->VersionMinor, report->VersionRelease,
                              report->VersionBuild};
    for (int i = 0; i < 4; ++i) {
        VersionE[i] = new QLineEdit(parts[i]);
        versions->addWidget(VersionE[i]);
    }
    PrinterCB = new QComboBox;
    PrinterCB->addItems(Prn->PrinterNames);
    // Shows the printer currently selected, which Apply compares against to see whether the choice
    // changed.
    PrinterCB->setCurrentIndex(Prn->PrinterIndex);
    CB1 = new QCheckBox(qpLoadStr(kAskPrinter));
    CB1->setChecked(!report->PrintToDefault);
    CB2 = new QCheckBox(qpLoadStr(kTwoPass));
    CB2->setChecked(report->DoublePassReport);
    PasswordCB = new QCheckBox(qpLoadStr(kProtected));
    PasswordCB->setChecked(!report->Password.isEmpty());
    m_password = report->Password;
    // clicked fires only for the operator's clicks, not for the setChecked calls in askPassword.
    // Unticking asks nothing and keeps m_password, which Apply then drops.
    connect(PasswordCB, &QCheckBox::clicked, this, [this](bool on) {
        if (on)
            askPassword();
    });
    form->addRow(qpLoadStr(kName), NameE);
    form->addRow(qpLoadStr(kAuthor), AuthorE);
    form->addRow(qpLoadStr(kDescription), DescriptionE);
    form->addRow(qpLoadStr(kVersion), versions);
    form->addRow(qpLoadStr(kPrinter), PrinterCB);
    form->addRow(CB1);
    form->addRow(CB2);
    form->addRow(PasswordCB);
    form->addRow(qpOkCancelButtons(this));
}

void TqpDocOptForm::askPassword()
{
    QString first;
    for (int pass = 0; pass < 2; ++pass) {
        TqpPasswForm prompt(this);
        if (pass == 1)
            prompt.Label1->setText(qpLoadStr(kRetype));
        // Cancelling either prompt returns the box to what m_password says, so a password already
        // set stays in place.
        if (UiSeam::ShowModal(&prompt) != QDialog::Accepted) {
            PasswordCB->setChecked(!m_password.isEmpty());
            return;
        }
        // The first prompt's text is kept. On the second prompt only an equal, non-empty text
        // replaces m_password, so two different texts leave the old password, and the box then
        // shows whether one is still held.
        if (pass == 0)
            first = prompt.Edit1->text();
        else if (prompt.Edit1->text() == first && !first.isEmpty())
            m_password = first;
    }
    PasswordCB->setChecked(!m_password.isEmpty());
}

void TqpDocOptForm::Apply()
{
    Report->ReportName = NameE->text();
    Report->Author = AuthorE->text();
    Report->Description = DescriptionE->toPlainText();
    Report->VersionMajor = VersionE[0]->text();
    Report->VersionMinor = VersionE[1]->text();
    Report->VersionRelease = VersionE[2]->text();
    Report->VersionBuild = VersionE[3]->text();
    Report->PrintToDefault = !CB1->isChecked();
    Report->DoublePassReport = CB2->isChecked();
    Report->Password = PasswordCB->isChecked() ? m_password : QString();
    // Protection follows the stored password rather than the box alone: a ticked box with no
    // agreed password stores none.
    Report->PasswordProtected = !Report->Password.isEmpty();
    // ChangePrinter gets both the old and the new index, and is called only when a printer is
    // selected and it differs from the current one.
    if (PrinterCB->currentIndex() >= 0 && PrinterCB->currentIndex() != Prn->PrinterIndex)
        Report->ChangePrinter(Prn->PrinterIndex, PrinterCB->currentIndex());
}
