#pragma once
// The member data (not a printed report) written for spreadsheet programs:
// an .xlsx workbook with typed cells (numbers, dates, amounts), its header
// row frozen and filtered and its columns as wide as their contents, or a
// CSV file as Excel with Turkish settings reads it (';', UTF-8 with a byte
// order mark, or Windows-1254). Photos are left out; a "Fotoğraf" column
// says whether a member has one. The headers are the fields' captions, so
// a file written here reads back through the member import.

#include <QString>
#include <functional>

class TDataSet;

namespace MemberExport {

enum TFormat { efXlsx, efCsvUtf8, efCsvWindows1254 };

// Writes the records `members` shows (the member list as filtered, or a
// cursor over the whole register), without moving it. `progress` gets the
// records written and their number. Raises EDatabaseError when the file
// cannot be written, or when Windows-1254 cannot hold a character (the
// member and the character are named; UTF-8 holds every one).
void Write(TDataSet &members, const QString &path, TFormat format, const std::function<void(int, int)> &progress = {});

} // namespace MemberExport
