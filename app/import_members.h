#pragma once
// `zelvan --import-members FILE [FOLDER | postgresql://...]`: the members
// of a spreadsheet (CSV, .xlsx, .ods, .xls) brought into the register in
// FOLDER (else ~/Zelvan) or on a server without windows, each column taken
// for the field its header names. A server's password comes from libpq's
// own sources or is asked on the terminal.

#include <QStringList>

extern const char *const kImportMembersOption;

// Runs the import named by `arguments` (the program's name, the option, the
// file and optionally the register). Prints the summary on standard
// output, the rows not imported with their reasons. Exit status: 0 every
// row imported, 2 imported but some rows skipped, 1 nothing written (with a
// one-line reason on standard error).
int RunMemberImportCommand(const QStringList &arguments);
