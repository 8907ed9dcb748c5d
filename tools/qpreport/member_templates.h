#pragma once
// The two templates the membership program prints with: the member form
// ("UyeForm.qpf", the current member on one A4 page) and the member list
// ("UyeList.qpf", every member the cursor sees). They are built here with
// the engine's own objects so that they can be regenerated and checked.

#include <QString>

class TqpReport;

// Fills an empty report; CurReport must be that report while it runs.
void qpBuildMemberForm(TqpReport &report);
void qpBuildMemberList(TqpReport &report);

// A treasurer's table over the member tables: members down the page, the
// dues years from `firstYear` across (spreading over the pages beside when
// they do not fit), each cell what the member paid that year, the year's
// total under each column and the member's total at the end of each row.
// Not shipped; printed through the tool.
void qpBuildDuesTable(TqpReport &report, int firstYear, int years);

// The association's register book ("UyeKayitDefteri.qpf"), A4 across: every
// member ever registered in number order, from the registration window's
// "qpDBDataSet3" over the whole member table, with the columns the
// associations' regulation asks for, the association and the page in each
// page's heading.
void qpBuildRegisterBook(TqpReport &report);

// The member counts of a year ("UyeSayilari.qpf"): members at the year's
// start and end, joined and left (by reason), each by sex, from the free
// variables the printing program sets (MemberStore::YearCounts).
void qpBuildMemberCounts(TqpReport &report);

// The receipt for a dues payment ("AlindiBelgesi.qpf"), one a page over
// the receipts "Table4": series and number, the association, date, payer,
// the amount in figures and in words, what it paid, the collector and a
// place to sign; "İPTAL" on a cancelled one.
void qpBuildReceipt(TqpReport &report);

// The debtors' list ("BorcluUyeler.qpf") as of today: each active member
// who owes, their open years and total, and the overall total.
void qpBuildDebtors(TqpReport &report);

// The reminder letter ("BorcHatirlatma.qpf"), one page a debtor: the
// association's heading, the member's address, the open years and total.
void qpBuildReminder(TqpReport &report);

// Builds them all and saves them as "UyeForm.qpf", "UyeList.qpf",
// "UyeKayitDefteri.qpf", "UyeSayilari.qpf", "AlindiBelgesi.qpf", "BorcluUyeler.qpf" and
// "BorcHatirlatma.qpf" in the folder.
void qpWriteMemberTemplates(const QString &folder);
