/*
 * Builds a form of data-aware edits bound through DataSource1 to the one-row table Dernek.db,
 * which the constructor opens. Each show moves to the first row and appends an empty one when the
 * table has none, so the edits always have a row. "Kaydet" posts a pending edit or insert and
 * accepts; "Vazgeç" cancels the table's changes and rejects.
 */
#include "dernekbilgi.h"

#include "application.h"
#include "data_source.h"
#include "db_edit.h"
#include "db_memo.h"
#include "member_store.h"
#include "table.h"
#include "window_position.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>

TDernekBilgileri1::TDernekBilgileri1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DernekBilgileri1"));
    setWindowTitle(QStringLiteral("Dernek Bilgileri"));
    Table1 = new TTable(this);
    Table1->setObjectName(QStringLiteral("Table1"));
    Table1->TableName = QStringLiteral("Dernek.db");
    Table1->Open();
    DataSource1 = new TDataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->setDataSet(Table1);

    auto *layout = new QFormLayout(this);
    // The helper binds each edit to its field through DataSource1 and sets its minimum width; the
    // address is a memo instead, so it is built by hand.
    const auto edit = [&](const char *name, const char *field, const QString &label, int width) {
        auto *e = new TDBEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setDataField(QLatin1String(field));
        e->setDataSource(DataSource1);
        e->setMinimumWidth(width);
        layout->addRow(label, e);
    };
    edit("DBEdit1", "DernekAdi", QStringLiteral("Derneğin Adı:"), 360);
    auto *address = new TDBMemo(this);
    address->setObjectName(QStringLiteral("DBMemo1"));
    address->setDataField(QStringLiteral("DernekAdresi"));
    address->setDataSource(DataSource1);
    // Tab moves focus out of the memo instead of typing a tab into the address.
    address->setTabChangesFocus(true);
    address->setFixedHeight(60);
    layout->addRow(QStringLiteral("Adresi:"), address);
    edit("DBEdit2", "DernekKutukNo", QStringLiteral("Dernek Kütük No:"), 160);
    edit("DBEdit3", "Imzalayan", QStringLiteral("İmzalayan:"), 260);
    edit("DBEdit4", "ImzalayanGorevi", QStringLiteral("Görevi:"), 260);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *save = buttons->addButton(QStringLiteral("Kaydet"), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("ToolButton1"));
    QPushButton *cancel = buttons->addButton(QStringLiteral("Vazgeç"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("ToolButton2"));
    connect(save, &QPushButton::clicked, this, [this] { Guarded([this] { ToolButton1Click(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] { Guarded([this] { ToolButton2Click(); }); });
    layout->addRow(buttons);
}

void TDernekBilgileri1::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CentreOnScreen(this);
    // The one row: entered the first time, edited afterwards.
    Table1->First();
    // On an empty table, Append starts an insert so the edits have a row to fill, and Kaydet then
    // posts it.
    if (Table1->IsEmpty())
        Table1->Append();
}

void TDernekBilgileri1::ToolButton1Click()
{
    // Only a pending edit or insert is posted, and UpdateRecord runs before Post so the values in
    // the bound edits reach the record. Saving with nothing changed just accepts.
    if (Table1->State() == dsEdit || Table1->State() == dsInsert) {
        Table1->UpdateRecord();
        Table1->Post();
    }
    accept();
}

void TDernekBilgileri1::ToolButton2Click()
{
    // Cancel discards a pending edit or the appended empty row, so cancelling the first entry
    // leaves the table empty again.
    Table1->Cancel();
    reject();
}
