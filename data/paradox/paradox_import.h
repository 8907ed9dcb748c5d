#pragma once
// Bringing the old program's Paradox tables into a new register. The new
// tables are built in a hidden folder inside the register folder and checked
// against the old ones; only then is the import committed (a marker file),
// and only after that are the old tables moved aside (when they were in the
// register folder itself) and the new ones moved into place. A run cut short
// before the commit leaves the old files as they were and nothing new that
// counts; one cut short after it is finished by Recover.

#include <QDir>
#include <QString>
#include <QStringList>
#include <functional>

namespace ParadoxImport {

// Where refused rows are written, in the register folder.
extern const char *const kErrorFile;
// Where old tables found in the register folder itself are moved.
extern const char *const kOldFolder;

// True when `folder` holds the old program's member table: a Paradox file
// named Uye.db (in any letter case) where our own table would be.
bool HoldsOldTables(const QString &folder);

// Deals with what an import cut short left in `folder`: finishes one that
// was committed, removes the unfinished work of one that was not.
void Recover(const QString &folder);

// Old tables whose header names no code page their texts can be read in:
// a few of their texts read each of the two Turkish ways, for the operator
// to tell which one is right.
struct CodePageQuestion {
    QStringList tables;    // "Uye.db (65535)": the file and its header's code page
    QStringList asDos;     // the texts read as code page 857 (DOS Turkish)
    QStringList asWindows; // the same texts read as 1254 (Windows Turkish)
};
// Answers a CodePageQuestion with 857 or 1254; anything else gives up the import.
using CodePageChoice = std::function<int(const CodePageQuestion &)>;

// Imports the five tables of `oldFolder` into a new register in `folder`
// (created when missing; a folder that already holds a register is
// refused). `progress` receives one line per table (and one about dues
// whose member is missing); `addFiles`, when given, puts further files of a
// new register into the folder it is handed, to arrive together with the
// tables; `chooseCodePage`, when given, decides the code page of tables
// whose header names none we know, which are refused otherwise.
// Rows are taken from the tables' data blocks, whatever their headers count.
// Returns what the new register lacks of the old tables, one line per cause
// (rows refused, listed in kErrorFile; rows a header counts that its blocks
// do not hold): empty when the import is complete. An import into the old
// tables' own folder that would lack anything is not made: they stay where
// they are and the refused rows are listed in kErrorFile beside them.
// Raises EDatabaseError with a reason naming the table and row or block
// (pxlib's own words on a detail line); then the old files are where they
// were and no new table is left behind.
QStringList Run(const QString &oldFolder, const QString &folder, const std::function<void(const QString &)> &progress,
                const std::function<void(const QDir &)> &addFiles = {}, const CodePageChoice &chooseCodePage = {});

} // namespace ParadoxImport
