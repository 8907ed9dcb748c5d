#pragma once
// The program's hold on its register folder. One program at a time writes a
// register: the first to open it locks it for its whole run; a second one is
// told who holds it and may open it read-only (browse, search, print,
// export) or quit. Read-only, every editing command is disabled and says why.

#include <QList>
#include <QString>

class QAction;
class QWidget;
class TTable;

namespace RegisterAccess {

// Takes the lock of `folder` for the rest of the run. When another program
// holds it, or it cannot be taken (a read-only folder), the operator is told
// why and chooses: read-only (true, ReadOnly() then holds) or quit (false).
// Asking again for the folder already decided on changes nothing.
bool Open(const QString &folder);
// Lets the lock go; the next program may write the register.
void Close();
// For a command without windows that writes `folder`: takes the lock for the
// rest of the run, or raises a database error saying who holds it.
void HoldForCommand(const QString &folder);

bool ReadOnly();
// One line saying why the register may only be read; empty when writable.
QString ReadOnlyReason();

// Gives a table the register's access: read-only tables refuse every change
// with the reason. Call before opening.
void Configure(TTable &table);
// Disables each command in a read-only register, its tooltip saying why.
void DisableEditing(const QList<QWidget *> &widgets, const QList<QAction *> &actions = {});

} // namespace RegisterAccess
