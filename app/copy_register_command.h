#pragma once
// Moving a register without windows: `zelvan --copy-register FROM TO`, each
// a folder or a postgresql:// address. Progress goes to standard error, the
// checked result to standard output.

#include "register_copy.h"

#include <QString>
#include <QStringList>

extern const char *const kCopyRegisterOption;

// Runs the copy named by `arguments` (the program's name, the option, the
// source, the target). Returns 0 when the copy was made and every table and
// template read back equal; 1 with the reason on standard error otherwise
// (the target is then as it was, the source always is).
int RunCopyRegisterCommand(const QStringList &arguments);

// Without windows, a password a server wants is asked on the terminal
// (without echo); with no terminal the command fails with the server's reason.
void AskPasswordsOnTerminal();

// The checked result as lines for the operator: one per table, then the
// templates.
QStringList CopyReportLines(const RegisterCopy::Result &result);
