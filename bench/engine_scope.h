#pragma once
// What every report benchmark starts with: an offscreen application with the
// engine's globals and the printer set up for the run, and the peak memory.

#include "report/expr/expr_globals.h"
#include "report/model/model_globals.h"
#include "report/printer/printer.h"

#include <QApplication>
#include <QFile>
#include <sys/resource.h>

// The peak resident memory of this process's own address space. Not
// getrusage's maximum: Linux carries that across exec, so a child started to
// measure one export would report its parent's size at the fork.
inline double peakMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

class EngineScope {
public:
    EngineScope(int &argc, char **argv) : m_app(offscreen(argc), argv)
    {
        qpInitExpressionGlobals();
        qpInitModelGlobals();
        qpPrinterStartup();
    }
    ~EngineScope()
    {
        qpPrinterShutdown();
        qpDoneModelGlobals();
        qpDoneExpressionGlobals();
    }
    EngineScope(const EngineScope &) = delete;
    EngineScope &operator=(const EngineScope &) = delete;

private:
    // Set before the application picks its platform.
    static int &offscreen(int &argc)
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }
    QApplication m_app;
};
