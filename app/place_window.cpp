#include "place_window.h"

#include "db_navigator.h"
#include "member_store.h"
#include "register_access.h"
#include "row_conflict.h"
#include "table.h"
#include "window_position.h"

TPlaceWindow::TPlaceWindow(QWidget *parent) : QDialog(parent) {}

void TPlaceWindow::Bind(TDBNavigator *navigator, TDBGrid *grid, const QString &tableFile, const QList<TColumn> &columns)
{
    Table1 = new TTable(this);
    Table1->setObjectName(QStringLiteral("Table1"));
    Table1->TableName = tableFile;
    MemberStore::ConfigureTable(*Table1);
    RegisterAccess::Configure(*Table1);
    Table1->Open();
    // A row another computer changed meanwhile is settled with the operator.
    RowConflict::Attach(*Table1, RowConflict::ColumnTitles(columns));
    DataSource1 = new TDataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->setDataSet(Table1);
    DBNavigator1 = navigator;
    DBGrid1 = grid;
    navigator->setDataSource(DataSource1);
    grid->setColumns(columns);
    grid->setDataSource(DataSource1);
    // The navigator disables its editing buttons itself; they say why.
    for (const char *button : {"nbInsert", "nbDelete", "nbEdit", "nbPost", "nbCancel"})
        if (QWidget *w = navigator->findChild<QWidget *>(QLatin1String(button)); w && RegisterAccess::ReadOnly())
            w->setToolTip(RegisterAccess::ReadOnlyReason());
    // A dialog-style window: fixed width, its height as designed.
    setFixedSize(size());
}

void TPlaceWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CentreOnScreen(this);
}
