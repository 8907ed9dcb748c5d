#pragma once
// The register's tables in a PostgreSQL database. Each register table file
// is a table named as the file's base name ("Uye.db" is "Uye"), with the
// file's columns under their exact names (always quoted: "Not" is a keyword)
// and four of the server's own, which the data layer never shows as fields:
// rowid (identity, the key the data layer addresses rows by), surum (the row's
// version, raised by every UPDATE), degistiren and degisme (who changed it
// last, "user (application name)", and when). A trigger notes every deletion
// in "Silinen" and announces every change on the channel zelvan_degisiklik
// as "<Tablo>:<rowid>". "Kayitdefteri" holds the schema version under
// "surum", the sequence "UyeKayitNo" hands out member numbers, and "Sablon"
// holds the templates by file name.

#include "db_error.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace ServerSchema {

constexpr const char *kNotifyChannel = "zelvan_degisiklik";
constexpr const char *kMemberNumbers = "UyeKayitNo";

// The server table of a register table file ("Uye.db" -> "Uye"), and an
// identifier quoted for SQL.
QString TableName(const QString &file);
QString Quoted(const QString &identifier);

// Whether the database holds none of the register's tables.
bool IsEmpty(QSqlDatabase &db);
// The register's schema version; 0 when the database is empty.
int Version(QSqlDatabase &db);
// Sets an empty database up in one transaction: tables, triggers, the member
// number sequence, the 81 provinces, the schema version. Raises when the
// database is not empty. The caller stores the templates.
void Create(QSqlDatabase &db);
// Create's work inside the caller's own transaction, for a copy that sets the
// register up and fills it in one step that commits or leaves nothing.
void CreateInTransaction(QSqlDatabase &db);
// Raises, touching nothing, when the register was written by a newer program.
void CheckNotNewer(QSqlDatabase &db);

// The refusal of a save (or a delete, when `deleting`) of row `rowid` of
// `table` that another user changed or deleted since it was read: who and
// when, read from the row or from the record of deleted rows.
ERowConflict Conflict(QSqlDatabase &db, const QString &table, qint64 rowid, bool deleting);

// A numbered field's counter: the sequence named after its table and field
// ("UyeKayitNo" for the members' "KayitNo"). The number it would give next,
// past every number the field holds, without taking it; 0 when the table has
// no counter.
double PeekNumber(QSqlDatabase &db, const QString &table, const QString &field);
// Takes `count` numbers in a row from the counter and returns the first: past
// the counter, past every number the field holds and not below `atLeast`; 0
// when the table has no counter. Runs in a transaction of its own, under a
// lock, so moving the counter on never crosses another user taking a number.
double TakeNumbers(QSqlDatabase &db, const QString &table, const QString &field, qint64 count = 1, double atLeast = 0);
// Gives `number`, taken by TakeNumbers and not used, back to the counter when
// no later number has been taken since; otherwise it stays a gap.
void GiveBackNumber(QSqlDatabase &db, const QString &table, const QString &field, double number);

// A template by file name ("UyeList.qpf"); empty when there is none.
QByteArray LoadTemplate(QSqlDatabase &db, const QString &name);
void StoreTemplate(QSqlDatabase &db, const QString &name, const QByteArray &bytes);
QStringList TemplateNames(QSqlDatabase &db);

} // namespace ServerSchema
