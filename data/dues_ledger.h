#pragma once
// The members' dues accounts: the yearly assessment, payments with numbered
// receipts, cancelling a receipt, rows of a member's history typed by hand
// and the check that the books agree.
//
// Every operation is one transaction over the register's member, dues,
// receipt, payment and assessment tables together, so a run cut short at
// any moment leaves all of them as before or all as after. A member with
// rows in the dues history has `Aidat` and `Alinan` equal to the sums of
// those rows, set in the same transaction as every change of the rows.
//
// A payment settles the member's oldest open years first; what is left
// over is kept as the member's credit, which the next assessment uses. Each
// share of a receipt is a row of "Odeme.db": the dues row it paid (its
// row number) or 0 for credit, so cancelling a receipt can reverse exactly
// what it paid.
//
// Every function names the register by `where`: its folder, or its server
// URI (postgresql://...), where two computers may book at once: their
// operations on the books follow one another.

#include "dataset.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace DuesLedger {

struct Assessment {
    QString year;        // "2026"
    double amount = 0;   // full yearly dues
    double rate = 100;   // percentage for members without a rate of their own
    // Rates given to single members now; otherwise a member keeps the rate
    // of their latest dues row, so reduced rates carry to the next year.
    QHash<double, double> memberRates;
    QDate date;          // when the run is made (today when invalid)
};

// What a run would do: members without a row for the year, and their total.
struct Plan {
    int members = 0;
    double total = 0;
};

// A member belongs to the year's assessment when they had entered by its
// end and had not left before its start.
Plan PlanAssessment(const QString &where, const Assessment &assessment);

// Adds the year's row for every such member who has none, using their
// credit; returns the run's number (0 when nobody was missing). `progress`
// hears (done, of) now and then.
int RunAssessment(const QString &where, const Assessment &assessment,
                  const std::function<void(int, int)> &progress = {});

// Takes a run back whole. Refused while a receipt has paid any of its rows.
void TakeBackAssessment(const QString &where, int run);

struct Payment {
    double kayitNo = 0;
    double amount = 0;
    QDate date;          // today when invalid
    QString payer;       // the member's name when empty
    QString collector;
    QString series = QStringLiteral("A");
};

struct Receipt {
    QString series;
    int number = 0;
    QString description; // what it paid, as the receipt prints it
};

// Books a payment and issues its receipt: the next number of the series,
// never one used before.
Receipt Pay(const QString &where, const Payment &payment);

// Marks a receipt cancelled and reverses what it paid. The receipt stays,
// with the reason after what it paid. Refused without a reason.
void CancelReceipt(const QString &where, const QString &series, int number, const QString &reason);

// One row of a member's dues history as the operator typed it.
struct HistoryRow {
    double kayitNo = 0;
    QString year;
    QDate paymentDate;   // none when invalid
    double aidat = 0;
    double alinan = 0;
    QString payer;
    QVariant rate;       // blank when not given
};

// Adds, changes or deletes one row of a member's history (rows are named by
// their row number), the member's `Aidat` and `Alinan` following as the
// sums in the same transaction. A member's first row keeps their earlier
// balance as the carried-over row; `accountOpened` tells the caller so. A
// row that receipts paid may not show less received than they paid, nor
// be deleted, nor move to another member: refused naming the receipts,
// nothing changed. `Kalan` is `Aidat` - `Alinan`.
// On a server, `version` is the row's version as the caller read it: a
// row another computer changed or deleted since is refused (ERowConflict),
// nothing changed.
qint64 AddHistoryRow(const QString &where, const HistoryRow &row, bool *accountOpened = nullptr);
void ChangeHistoryRow(const QString &where, qint64 rowId, const HistoryRow &row, std::optional<int> version = {});
// Deleting returns the number of the member whose row it was.
double DeleteHistoryRow(const QString &where, qint64 rowId, std::optional<int> version = {});

// The member's credit: paid and not yet used by any year.
double Credit(const QString &where, double kayitNo);

// The members whose latest dues row has a rate other than 100: the rate
// the next assessment proposes for them.
QHash<double, double> RememberedRates(const QString &where);

// An assessment run as it stands: its rows for the year and their total.
struct Run {
    int number = 0;
    QString year;
    double amount = 0;
    double rate = 100;
    QDate date;
    int rows = 0;
    double total = 0;
};
QList<Run> Runs(const QString &where);

// A member's dues rows with anything still to pay, in the order a payment
// settles them.
struct DueRow {
    QString year;
    double due = 0;
    double received = 0;
    double open = 0;
};
QList<DueRow> OpenRows(const QString &where, double kayitNo);

// A receipt as the register keeps it; `cancelled` is invalid while it stands.
struct ReceiptRecord {
    QString series;
    int number = 0;
    QDate date;
    double kayitNo = 0;
    QString member;
    QString payer;
    double amount = 0;
    QString description;
    QString collector;
    QDate cancelled;
};
// A member's receipts, the latest first.
QList<ReceiptRecord> Receipts(const QString &where, double kayitNo);
std::optional<ReceiptRecord> FindReceipt(const QString &where, const QString &series, int number);

// Every disagreement between the members' totals, their dues rows and the
// receipts, one line each; empty when the books agree.
QStringList Check(const QString &where);

// The debtors' list: a restriction of a member cursor to the members still
// in the association on `day` who owe anything, and of a dues cursor to its
// rows still open. The cursors may be opened after the restriction is set.
// With `kayitNo` the debtors are that one member, when they owe.
TDataSet::TRecordFilter DebtorFilter(const TDataSet *members, const QDate &day, double kayitNo = 0);
TDataSet::TRecordFilter OpenRowFilter(const TDataSet *dues);
// A receipts cursor restricted to one receipt, for printing it alone.
TDataSet::TRecordFilter ReceiptFilter(const TDataSet *receipts, const QString &series, int number);

} // namespace DuesLedger
