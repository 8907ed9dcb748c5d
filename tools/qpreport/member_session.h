#pragma once
// The membership program's report components without its windows: a
// container named "UyeKayitForm1" owning the member cursor "Table1" over the
// working folder's Uye.db, "DataSource1", the report data set "qpDBDataSet1"
// and the report "qpReport1" whose main data set it is, and the member's dues
// "Table2" over Aidat.db following the member by number, "DataSource2" and
// "qpDBDataSet2" (the dues table opens only when a template walks it), the
// whole member table "Table3" / "qpDBDataSet3" for the register book, the
// dues receipts "Table4" / "qpDBDataSet4" for the receipt, today's debtors
// "Table5" with their open dues rows "Table6" for the debtors' list, and the
// association's details. A template prepares the same here as in the
// program.

#include <QObject>
#include <QString>

class TTable;
class TDataSource;
class TqpDBDataSet;
class TqpReport;
class TDuesTables;

class TMemberSession {
public:
    // Opens the member table of the register in the folder or on the server
    // (a postgresql:// address); EDatabaseError when it cannot, and for a
    // register of another version than this program's.
    explicit TMemberSession(const QString &folder);
    ~TMemberSession();
    TMemberSession(const TMemberSession &) = delete;
    TMemberSession &operator=(const TMemberSession &) = delete;

    QObject Form;
    TTable *Table1 = nullptr;
    TDataSource *DataSource1 = nullptr;
    TqpDBDataSet *qpDBDataSet1 = nullptr;
    TTable *Table2 = nullptr;
    TDataSource *DataSource2 = nullptr;
    TqpDBDataSet *qpDBDataSet2 = nullptr;
    // Every member in number order, for the register book, as in the program.
    TTable *Table3 = nullptr;
    TDataSource *DataSource3 = nullptr;
    TqpDBDataSet *qpDBDataSet3 = nullptr;
    // The dues receipts ("Table4"), today's debtors ("Table5") and their
    // open dues rows ("Table6").
    TDuesTables *Dues = nullptr;
    // The association's details: a container "DernekBilgileri1" with its
    // "Table1" over Dernek.db, as the program's window of that name.
    QObject Association;
    TqpReport *qpReport1 = nullptr;

    // Loads the template and prepares it; the error text when it fails.
    QString Prepare(const QString &templateFile);
};

class TDataSet;
// Sets the free variables the member counts template prints: the counts of
// `year` over every member of the table (MemberStore::YearCounts).
void SetYearCounts(const TDataSet &members, int year);
