#pragma once
// The association's own details, kept in the register ("Dernek.db", one
// row) so that every computer that opens it prints the same: the name, the
// address, the register number ("Dernek Kütük No") and who signs. Reached
// from "Tanımlar"; the templates print them through the dictionary's
// "Dernek Bilgileri" variables, which read this window's table.

#include <QDialog>

class TDataSource;
class TTable;

class TDernekBilgileri1 : public QDialog {
    Q_OBJECT
public:
    explicit TDernekBilgileri1(QWidget *parent = nullptr);

    TTable *Table1;
    TDataSource *DataSource1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ToolButton1Click(); // save
    void ToolButton2Click(); // cancel
};
