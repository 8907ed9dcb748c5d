/*
 * Sets up the application object: font substitutions at start, exception catching around event
 * delivery, the list of owned windows and their teardown, and termination signals. A signal writes
 * one byte into one end of a socket pair. A QSocketNotifier on the other end reads it in the
 * message loop and runs the stored handler, so the handler never runs in signal context.
 */
#include "application.h"

#include "modal_seam.h"

#include <QFont>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The signal handler may only write a byte; the loop reads it.
int g_signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char byte = 1;
    // write(2) may be called from a signal handler; a failed write is ignored.
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[0], &byte, 1);
}

} // namespace

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // The windows name the classic desktop fonts; on Debian the metric-
    // compatible families stand in for them.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")});
}

TApplication::~TApplication()
{
    DestroyForms();
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        // An exception escaping any event handler is shown, and the event is reported as handled,
        // so the loop keeps running.
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException();
        return true;
    }
}

QList<QWidget *> TApplication::Forms() const
{
    QList<QWidget *> forms;
    for (const Form &f : m_forms)
        forms.append(f.form);
    return forms;
}

void TApplication::DestroyForms()
{
    while (!m_forms.isEmpty()) {
        const Form f = m_forms.takeLast();
        delete f.form;
        // forget sets the caller's pointer to null once the window is deleted.
        f.forget();
    }
    // The run those windows made is over, its request to end with it.
    m_terminated = false;
}

void TApplication::Terminate()
{
    m_terminated = true;
    quit();
}

void HandleException()
{
    QString text;
    try {
        // Rethrows the exception in flight so it can be sorted by type; called outside a catch
        // block, this would end the program.
        throw;
    } catch (const EAbort &) {
        return;
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("Beklenmeyen bir hata oluştu.");
    }
    UiSeam::ShowError(text);
}

void TApplication::CatchTerminationSignals(std::function<void()> handler)
{
    m_onTermination = std::move(handler);
    // Only the first call sets up the socket pair and handlers; later calls only replace the
    // handler.
    if (g_signalPipe[0] >= 0)
        return;
    // On failure, SIGTERM and SIGHUP keep their default action and the handler never runs.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char byte;
        [[maybe_unused]] const ssize_t read = ::read(g_signalPipe[1], &byte, 1);
        if (m_onTermination)
            m_onTermination();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls that the signal interrupts resume instead of failing.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}
