#pragma once
// The peak resident memory of a benchmark's own address space.

#include <QFile>

// Read from the process's status rather than getrusage's maximum: Linux
// carries that across exec, so a child started to measure one run would
// report its parent's size at the fork.
inline double peakMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}
