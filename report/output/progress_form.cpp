/*
 * Provides the single progress window that qpInstallProgressForm creates and plugs into
 * qpProgressUi, so report code can run long work inside a modal window without touching the
 * widget. Show_Modal posts kBeforeModal to the form before going modal. When the modal loop
 * delivers it, customEvent runs OnBeforeModal, and that work calls SetLabel or LetEventsThrough to
 * keep the window painted and Cancel live, then Close. Cancel sets the report's Terminated flag
 * for the work to notice. An exception from the work is stored, ends the modal loop and is
 * rethrown by Show_Modal.
 */
#include "progress_form.h"

#include "modal_seam.h"
#include "report/core/string_table.h"
#include "report/model/report.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>

TqpProgressForm *qpProgressForm = nullptr;

namespace {

// The message the window posts to itself before it goes modal.
constexpr QEvent::Type kBeforeModal = QEvent::Type(1025);
enum : int { kMsgCancel = 55001 };
enum : int { kModalCancel = 2 };

} // namespace

TqpProgressForm::TqpProgressForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("qpProgressForm"));
    setFixedSize(278, 106);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(8, 12, 262, 17);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setGeometry(8, 32, 262, 17);
    Button1 = new QPushButton(qpLoadStr(kMsgCancel), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(101, 68, 75, 25);
    connect(Button1, &QPushButton::clicked, this, &TqpProgressForm::Button1Click);
}

int TqpProgressForm::Show_Modal(TqpReport *report)
{
    Button1->setText(qpLoadStr(kMsgCancel));
    m_report = report;
    Label2->clear();
    m_error = nullptr;
    // Posted rather than called, so the work starts only once the modal loop runs and the window
    // is showing.
    QCoreApplication::postEvent(this, new QEvent(kBeforeModal));
    const int result = UiSeam::ShowModal(this);
    // A message not yet delivered (the window never got going) must not
    // start the work later.
    QCoreApplication::removePostedEvents(this, kBeforeModal);
    m_report = nullptr;
    if (m_error)
        std::rethrow_exception(std::exchange(m_error, nullptr));
    return result;
}

void TqpProgressForm::customEvent(QEvent *event)
{
    if (event->type() == kBeforeModal)
        CMBeforeModal();
    else
        QDialog::customEvent(event);
}

void TqpProgressForm::CMBeforeModal()
{
    if (!OnBeforeModal)
        return;
    try {
        OnBeforeModal();
    } catch (...) {
        // The error belongs to whoever asked for the work; the window must
        // not stay open waiting for work that has ended.
        m_error = std::current_exception();
        // Ends the modal loop so that Show_Modal can rethrow.
        done(kModalCancel);
    }
}

void TqpProgressForm::Button1Click()
{
    // m_report is set only during Show_Modal; outside it there is no report to stop.
    if (m_report)
        m_report->Terminated = true;
    done(kModalCancel);
}

// Escape goes through Cancel, so it also stops the work.
void TqpProgressForm::reject() { Button1Click(); }

void TqpProgressForm::showEvent(QShowEvent *event)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void qpInstallProgressForm()
{
    if (qpProgressForm)
        return;
    // Created once; later calls keep the existing window.
    qpProgressForm = new TqpProgressForm;
    qpProgressUi.ShowModal = [](TqpReport *report, const QString &caption, const QString &prefix,
                                const QString &label, const std::function<void()> &work) {
        TqpProgressForm &form = *qpProgressForm;
        form.setWindowTitle(caption);
        form.FirstCaption = prefix;
        form.Label1->setText(label);
        form.OnBeforeModal = work;
        // Cleared on every exit, including a throw, so an old work function cannot run again.
        const auto forget = qScopeGuard([&form] { form.OnBeforeModal = nullptr; });
        return form.Show_Modal(report);
    };
    qpProgressUi.SetLabel = [](const QString &prefix, const QString &label) {
        qpProgressForm->FirstCaption = prefix;
        qpProgressForm->Label1->setText(label);
        // Lets the new text paint and lets Cancel clicks through.
        QCoreApplication::processEvents();
    };
    qpProgressUi.LetEventsThrough = [] {
        if (qpProgressForm->isVisible())
            QCoreApplication::processEvents();
    };
    qpProgressUi.Close = [](int result) {
        // After the cancel button the window is already closed with cancel.
        if (qpProgressForm->isVisible())
            qpProgressForm->done(result);
    };
}

void qpFreeProgressForm()
{
    // The callbacks are reset before the delete, so none can reach the deleted window.
    qpProgressUi = TqpProgressUi();
    delete qpProgressForm;
    qpProgressForm = nullptr;
}
