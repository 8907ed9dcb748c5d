#pragma once
// The program's hold on its register. One program at a time writes a folder
// register: the first to open it locks it for its whole run; a second one is
// told who holds it and may open it read-only (browse, search, print,
// export) or quit. A register on a server is written by several programs
// at once (the rows carry versions): the program connects, sets up an
// empty database when the operator agrees, and opens it read-only when the
// database role may only read. Read-only, every editing command is
// disabled and says why.

#include <QList>
#include <QSqlDatabase>
#include <QString>

class QAction;
class QWidget;
class TTable;

namespace RegisterAccess {

// Takes the register `where` (a folder or a server address) for the rest
// of the run. A folder is locked; when another program holds it, or it
// cannot be locked (a read-only folder), the operator is told why and
// chooses: read-only (true, ReadOnly() then holds) or quit (false). A
// server is connected to (the password asked in the login window when the
// server wants one); an empty database is set up only when the operator
// agrees (false when not), a register of a newer program is refused
// untouched (raises), and a role that may only read gets the same choice as
// a held folder. Connection failures raise with the reason. Asking again
// for the register already decided on changes nothing.
bool Open(const QString &where);
// Lets the lock or the connection go; the next program may write the register.
void Close();
// The program's own connection to the server register it runs on, for what
// it reads and writes outside the tables (templates).
QSqlDatabase ServerDatabase();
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
