#pragma once
// The membership register's five tables: their layout, the first start in an
// empty working folder, and the registration numbering.

#include <QDate>
#include <QString>
#include <QPair>
#include <QStringList>

#include "dataset.h"

class TDataSet;
class TTable;

namespace MemberStore {

// The layout version this program writes. A register keeps its version in
// its member table file (SQLite's user_version); files made before versions
// were kept read as version 1.
constexpr int kSchemaVersion = 3;
constexpr const char *kVersionFile = "Uye.db";
// The version of the register in `where`, a folder (its member table must
// exist) or a server URI (0 for an empty database).
int RegisterVersion(const QString &where);

// The table files, in the order they are created.
const QStringList &TableFiles();
// The 81 provinces as a new register's province table holds them: (Plaka,
// Sehir), by plate code.
const QList<QPair<QString, QString>> &Provinces();
// The first register version that has the table.
int FileVersion(const QString &file);
// Whether a field of a table came with a later version than the first, so
// older tables (and the old program's) lack it; and the field whose value an
// older register's rows take for it (empty: left blank).
bool AddedLater(const QString &file, const QString &field);
QString FilledFrom(const QString &file, const QString &field);

// The fields of one of the register's tables (a name from TableFiles), in
// their stored order, and the column that keys it (-1: none).
const QList<TColumnDef> &Columns(const QString &file);
int KeyColumn(const QString &file);

// Creates one empty table of the register in `folder`, of this program's
// version.
void CreateTable(const QString &folder, const QString &file);

// Makes `folder` ready: when it holds none of the tables they are created
// empty and the province table is filled with the 81 provinces. When only
// some exist, the missing ones are an error: recreating them silently could
// hide lost data; a table that came with a later version than the
// register's is left to the register's upgrade. True when the tables were
// created now.
bool PrepareWorkingFolder(const QString &folder);

// Gives a table of the register its edit masks and, for the members, the
// calculated remainder `Kalan`. Call before opening.
void ConfigureTable(TTable &table);

// `Kalan` := `Aidat` - `Alinan`, blanks counting 0.
void CalcKalan(TDataSet *members);

// The next registration number: the largest `KayitNo` of the whole table
// plus 1, whatever filter the cursor has, so no number is handed out twice;
// on a server the register's own counter gives it, as several users add
// members at once.
double NextKayitNo(const TDataSet &members);

// Whether the dues table of the register in `where` (a folder or a server
// URI) holds a row of the member numbered `kayitNo`, read from the register
// itself whether or not a cursor has the table open.
bool HasDues(const QString &where, double kayitNo);

// A member still belongs to the association on `day` when they have no
// leaving date or one after that day.
bool IsActiveOn(const QVariant &leavingDate, const QDate &day);

// Which members a list shows: those still in the association on the day,
// those who had left by then, or all.
enum TMemberStatus { msActive, msLeft, msAll };
// The restriction of the member cursor for a status (empty for msAll).
TDataSet::TRecordFilter StatusFilter(const TDataSet &members, TMemberStatus status, const QDate &day);

// The member counts of a year, as the associations' yearly declaration asks
// for them, from rows of (Cinsiyeti, GirisTarihi, CikisTarihi, CikisNedeni)
// of every member. Groups: "Bas" members at the year's start (on the last
// day of the year before), "Son" at its end, "Giren" joined during the year,
// "Ayrilan" left during it, and the leavers by reason "Istifa", "Ihrac",
// "Vefat", "Diger"; each split into "Kadin", "Erkek", "Belirsiz" (sex not
// given) and "Toplam". A member without an entry date was never accepted
// and is counted in no group but "Ayrilan" and its reasons. The names are
// group + split ("BasKadin"), in that order, then "SayimYili".
QList<QPair<QString, int>> YearCounts(const QList<QVariantList> &members, int year);

// The association's own details as templates reach them: the dictionary
// category and its variables, each the field of "Dernek.db" that the
// "DernekBilgileri1" window's table holds.
extern const char *const kAssociationCategory;
QList<QPair<QString, QString>> AssociationVariables();

} // namespace MemberStore
