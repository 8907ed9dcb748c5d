#pragma once
// The dues books as templates walk them, owned by a report's owner so that
// templates find them by name: the receipts "Table4" / "qpDBDataSet4" for
// the receipt, the debtors "Table5" (members who owe and are still in the
// association on a day) with their open dues rows "Table6" for the debtors'
// list and the reminder letter. Every table is read only and opens only
// when a template walks it, so each print reads the books as they are then.

#include <QDate>
#include <QObject>
#include <QString>

class TTable;
class TDataSource;
class TqpDBDataSet;

class TDuesTables : public QObject {
    Q_OBJECT
public:
    // Over the register in `folder` (empty: the working folder).
    TDuesTables(QObject *owner, const QString &folder);

    TTable *Table4;
    TDataSource *DataSource4;
    TqpDBDataSet *qpDBDataSet4;
    TTable *Table5;
    TDataSource *DataSource5;
    TqpDBDataSet *qpDBDataSet5;
    TTable *Table6;
    TDataSource *DataSource6;
    TqpDBDataSet *qpDBDataSet6;

    // Every receipt, or only the one named.
    void ShowAllReceipts();
    void ShowReceipt(const QString &series, int number);
    // The debtors as of `day`: all of them, or the one member when
    // `kayitNo` is not 0. The day is also the free variable below, for the
    // debtors' list to print.
    void ShowDebtors(const QDate &day, double kayitNo = 0);
    static constexpr const char *kDebtorsDay = "BorcTarihi";
};
