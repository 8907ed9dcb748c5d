#pragma once
// Coming from the old program: its Paradox tables brought into a register,
// from the command line (`zelvan --import-paradox OLD_FOLDER [FOLDER]`) or
// when the program finds them in its working folder.

#include <QDir>
#include <QStringList>
#include <cstdio>

// One line of a command's output, in the terminal's encoding, written at once.
void PrintLine(FILE *stream, const QString &line);

// The option that asks for an import without windows.
extern const char *const kImportOption;

// Runs the import named by `arguments` (the program's name, the option,
// optionally `--kod-sayfasi=857` or `=1254` for tables whose header names no
// code page, the old folder and optionally the register folder, else
// ~/Zelvan): one line per table on standard output, then the closing line.
// Returns 0 when every row came across; 2 when the register was made
// without some (the closing line says which); 1 when nothing was made, with
// the reason on standard error (pxlib's words on a detail line).
int RunParadoxImportCommand(const QStringList &arguments);

// Asks whether the old tables found in `folder` are to be brought in,
// saying that their files move unchanged into "Eski" inside the folder;
// when the operator agrees they are, with a progress window (and a choice
// of code page when their header names none). False when the operator
// declines; raises when the import fails or could not bring every row, and
// then the old tables are where they were.
bool OfferParadoxImport(const QString &folder);

