#pragma once
// SIGINT and SIGTERM do not kill the tool half-way through a file: they ask
// the engine to stop (the report's terminated test and the script
// interpreter see the request), the command ends without committing its
// output, and the tool exits with status 1 and one line saying why.

#include <QString>

void qpCatchStopSignals();
// "stopped by SIGTERM" once a stop signal arrived; empty before.
QString qpStopSignalMessage();
