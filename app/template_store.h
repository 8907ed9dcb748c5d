#pragma once
// Where the register's report templates live. In a folder register they are
// files in the working folder, by name; in a server register they are rows
// of the database, so that every computer prints and edits the same ones.
// Every print, every "Düzenle" and the designer's save go through here.

#include <QStringList>

class QDir;
class QSqlDatabase;
class TqpDesigner;
class TqpReport;

namespace TemplateStore {

// The templates the program ships, by file name.
const QStringList &Shipped();

// Loads template `name` ("UyeList.qpf") into `report`, whose FileName then
// is `name` (a folder register: the file's path). False when the register
// has no such template; the report then keeps what it held. An unreadable
// template is reported by the engine in its own box.
bool Load(TqpReport &report, const QString &name);
// Stores `report` as template `name` of a server register (a folder's
// templates are saved by the designer's own file commands); raises when
// it cannot.
void Save(TqpReport &report, const QString &name);
// Says that template `name` is missing and where it was looked for.
QString NotFound(const QString &name);

// A server register's missing shipped templates, stored in `db`.
void StoreShipped(QSqlDatabase &db);

// On a server register the designer opens and saves templates in the
// database instead of files; in a folder register it keeps its file dialogs.
void Attach(TqpDesigner &designer);

} // namespace TemplateStore

// A new register in `folder` gets the shipped print templates, copied into
// `into` (the folder itself, or where an import gathers the register's
// files); templates already in the folder (the operator's own) are left alone.
void CopyShippedTemplates(const QDir &folder, const QDir &into);
