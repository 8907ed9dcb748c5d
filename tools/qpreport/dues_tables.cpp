/*
 * Builds three read-only tables over one register folder, each chained to a data source and a
 * report data set that share its number, so templates find them by name. Record filters narrow
 * them: Table4 to all receipts or one, Table5 to the debtors of a day, and Table6 to the open rows
 * that follow Table5's current member through KayitNo. The constructor starts on today's debtors,
 * and ShowDebtors also publishes its day as a report variable.
 */
#include "dues_tables.h"

#include "data_source.h"
#include "dues_ledger.h"
#include "member_store.h"
#include "report/expr/expr_globals.h"
#include "report/expr/report_dataset.h"
#include "report/expr/variables.h"
#include "table.h"

namespace {

// A read-only table with its data source and report data set, named with `n`.
TTable *addTable(QObject *owner, const QString &folder, const char *file, int n, TDataSource *&source, TqpDBDataSet *&dataSet)
{
    auto *table = new TTable(owner);
    table->setObjectName(QStringLiteral("Table%1").arg(n));
    table->DatabaseName = folder;
    table->TableName = QLatin1String(file);
    table->ReadOnly = true;
    // Only the file named MemberStore::kVersionFile gets MemberStore's table configuration; the
    // other files keep the table's defaults.
    if (table->TableName == QLatin1String(MemberStore::kVersionFile))
        MemberStore::ConfigureTable(*table);
    source = new TDataSource(owner);
    source->setObjectName(QStringLiteral("DataSource%1").arg(n));
    source->setDataSet(table);
    dataSet = new TqpDBDataSet(owner);
    dataSet->setObjectName(QStringLiteral("qpDBDataSet%1").arg(n));
    dataSet->setDataSource(source);
    // The data set is set up here but no table is opened; each stays closed until something walks
    // it.
    dataSet->CloseDataSource = true;
    return table;
}

} // namespace

TDuesTables::TDuesTables(QObject *owner, const QString &folder) : QObject(owner)
{
    setObjectName(QStringLiteral("AidatTablolari"));
    Table4 = addTable(this, folder, "Makbuz.db", 4, DataSource4, qpDBDataSet4);
    Table5 = addTable(this, folder, "Uye.db", 5, DataSource5, qpDBDataSet5);
    Table6 = addTable(this, folder, "Aidat.db", 6, DataSource6, qpDBDataSet6);
    Table6->IndexFieldNames = QStringLiteral("KayitNo");
    Table6->MasterFields = QStringLiteral("KayitNo");
    // With the index and master fields above, Table6 holds only the Aidat.db rows whose KayitNo
    // equals that of the current Table5 record.
    Table6->setMasterSource(DataSource5);
    Table6->setRecordFilter(DuesLedger::OpenRowFilter(Table6));
    // kayitNo takes its default of 0, so every debtor is shown, and the day variable is set as
    // well.
    ShowDebtors(QDate::currentDate());
}

// An empty filter lifts any single-receipt selection.
void TDuesTables::ShowAllReceipts() { Table4->setRecordFilter({}); }

void TDuesTables::ShowReceipt(const QString &series, int number)
{
    Table4->setRecordFilter(DuesLedger::ReceiptFilter(Table4, series, number));
}

void TDuesTables::ShowDebtors(const QDate &day, double kayitNo)
{
    Table5->setRecordFilter(DuesLedger::DebtorFilter(Table5, day, kayitNo));
    // Dates are days since 30.12.1899 in expressions.
    qpVariables->SetVariable(QLatin1String(kDebtorsDay), Variant::fromDateTime(double(QDate(1899, 12, 30).daysTo(day))));
}
