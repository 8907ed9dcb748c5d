#include "stop_signals.h"

#include "report/core/stop_request.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t gSignal = 0;

extern "C" void onStopSignal(int signal)
{
    gSignal = signal;
    qpRequestStop();
}

} // namespace

void qpCatchStopSignals()
{
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Reads and writes the signal interrupts go on; the work stops at its
    // next test of the request.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

QString qpStopSignalMessage()
{
    if (!qpStopRequested())
        return QString();
    return QStringLiteral("stopped by %1").arg(gSignal == SIGINT ? QStringLiteral("SIGINT") : QStringLiteral("SIGTERM"));
}
