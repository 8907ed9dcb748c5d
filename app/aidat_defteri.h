#pragma once
// What the dues windows share: the register's folder, settling the member
// window before the books change and reading the changed tables again after,
// printing the receipt and the debtors' templates through the registration
// window's report, and money as the operator types it.

#include <QDate>
#include <QString>

class TDuesTables;

namespace AidatDefteri {

// The folder of the register the program holds.
QString Folder();

// A member row the operator is changing is saved or dropped first, as they
// answer, so a change of the books never meets a half-typed row. False
// when the operator chose to stay.
bool SettleMemberWindow();
// Every window's open cursor over the members or their dues reads the
// tables again, on the row it was on, so the totals shown are the books'.
void Reread();
// The same after a change of one member's books (a payment): the members'
// cursors read that member's row alone, the dues cursors read theirs again.
void Reread(double kayitNo);

// Gives the registration window's report the dues tables to print from;
// called once, at start-up.
void AttachTables();
TDuesTables &Tables();

// The receipt alone, in the preview.
void PrintReceipt(const QString &series, int number);
// The debtors' list or the reminder letters as of `day`, for every debtor
// or for the one member when `kayitNo` is not 0.
void PrintDebtors(const QString &templateFile, const QDate &day, double kayitNo = 0);

// An amount in Turkish notation: "1.250,50", "1250,5", "1250 TL"; a point
// groups thousands, unless it is the only one and one or two digits follow
// it. Raises with a Turkish message for anything else, and for fractions
// of a kuruş.
double ParseMoney(const QString &text);
// "1.250,50 TL".
QString MoneyText(double amount);
// "13.12.2026".
QString DateText(const QDate &day);

} // namespace AidatDefteri
