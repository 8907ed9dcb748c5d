#pragma once
// "Üyeleri dışa aktar": the member data written for spreadsheet programs,
// either the members the list shows now (its letter, search and status
// choice) or the whole register, as .xlsx or CSV.

class QWidget;
class TDataSet;

// Asks for the file and its kind and whether the shown members or all are
// meant, then writes them; `shown` is the member cursor the list shows.
void ExportMembers(QWidget *parent, TDataSet &shown);
