#pragma once
// Cell values as the member fields take them: dates written the Turkish way
// or as spreadsheet serial numbers, money in Turkish or plain notation.

#include <QDate>
#include <QVariant>

namespace SheetValues {

// The day of a spreadsheet serial number. Excel counts from 1 = 1 January
// 1900 and takes 1900 for a leap year (serial 60 is a 29 February that never
// was, so it has no day); from 61 on the count agrees with the calendar.
// With `from1904` (old Mac workbooks) 0 = 1 January 1904. Invalid when the
// number is no day.
QDate SerialDate(double serial, bool from1904 = false);

// A cell as a date: a date cell, a serial number, or text as d.M.yyyy,
// d/M/yyyy, d-M-yyyy (one or two digits for day and month) or yyyy-MM-dd.
// Invalid when it is none of these or no real day.
QDate ToDate(const QVariant &cell);

// A cell as an amount: a number cell, or text in Turkish notation
// ("1.234,50", "1234,5") or plain notation ("1234.50", "1,234.50"), with or
// without a currency sign or "TL". Of two different separators the last is
// the decimal one; a lone comma is decimal (the Turkish way); a lone dot
// before exactly three digits groups thousands ("1.500" is 1500, as Turkish
// offices write it), otherwise it is decimal. `ok` is false when it is no amount.
double ToNumber(const QVariant &cell, bool *ok);

// Whether a cell with Excel number format `id` (its code `code` when the
// workbook defines it) shows a date: built-in formats 14 to 22 and 45 to
// 47, or a code with day, month or year letters outside quoted text and
// brackets.
bool IsDateFormat(int id, const QString &code);

// A true or false cell as the Turkish spreadsheet shows it.
QString BooleanText(bool value);

} // namespace SheetValues
