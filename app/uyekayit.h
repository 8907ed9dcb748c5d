#pragma once
// The registration window. It owns the member cursor `Table1` over "Uye.db"
// and its data source `DataSource1`, which the member list and the
// new-member command share, and the dues history `Table2` (a detail of the
// member cursor, open while the window shows, edited in the grid of the
// dues page). It never moves the cursor itself: it shows and edits whatever
// row the cursor is on; closing it with unsaved changes, of the member or
// of a dues row, asks whether to save them.

#include <QDialog>
#include <memory>

class TOpenPictureDialog;
class TDataSource;
class TDuesHistory;
class TField;
class TTable;
class TqpDBDataSet;
class TqpReport;
class TqpOLEExcelExport;
class TqpPdfExport;
class TqpRtfAdvExport;
class TqpTextExport;
class TqpDesigner;
namespace Ui {
class TUyeKayitForm1;
}

class TUyeKayitForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TUyeKayitForm1(QWidget *parent = nullptr);
    ~TUyeKayitForm1() override;

    TTable *Table1;
    TDataSource *DataSource1;
    // A member's dues rows: each change is booked with the member's totals.
    TDuesHistory *Table2;
    TDataSource *DataSource2;
    // The program's one report component, over the member cursor as it is
    // filtered; both windows print through it.
    TqpReport *qpReport1;
    TqpDesigner *qpDesigner1;
    TqpDBDataSet *qpDBDataSet1;
    // The member's dues for templates; a print opens Table2 and closes it again.
    TqpDBDataSet *qpDBDataSet2;
    // Every member ever registered, in number order, whatever the list
    // shows: the register book walks it; a print opens Table3 and closes it.
    TTable *Table3;
    TDataSource *DataSource3;
    TqpDBDataSet *qpDBDataSet3;
    // The export filters: while they exist the preview's save dialog offers
    // their formats, in this order.
    TqpOLEExcelExport *qpOLEExcelExport1;
    TqpTextExport *qpTextExport1;
    TqpRtfAdvExport *qpRtfAdvExport1;
    TqpPdfExport *qpPdfExport1;
    // Opens a photo, with a preview of the file chosen.
    TOpenPictureDialog *OpenPictureDialog1;

    // Binds the three place look-up lists to the place windows' data sources,
    // which exist only once those windows have been created.
    void BindPlaces(TDataSource *provinces, TDataSource *districts, TDataSource *neighbourhoods);

    // Loads the template from the working folder and prepares and previews
    // it; a missing template is said first, and the report goes on with
    // what it holds.
    void PrintTemplate(const QString &fileName);
    // Loads the template and opens the designer on it.
    void EditTemplate(const QString &fileName);

    // Asks whether a member row the operator changed is to be saved, before
    // the window closes or the program ends. True when the caller may go on:
    // nothing was changed, the row was saved, or its changes were dropped.
    // False when the operator chose to stay or the save was refused; the
    // row then keeps everything typed. Without `mayAsk` (nobody is there to
    // answer) a changed row is saved.
    bool SettleChanges(bool mayAsk = true);

    // Every way of closing the window (close button, Esc, a command) ends here.
    void done(int result) override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void ToolButton1Click(); // save
    void ToolButton2Click(); // cancel
    void ToolButton3Click(); // delete
    void ToolButton7Click(); // print the member
    void Dzenle1Click();     // edit the member template
    void ToolButton9Click(); // close
    void SpeedButton1Click(); // application date from the calendar
    void SpeedButton2Click(); // dues date from the calendar
    void DBImage1DblClick(); // add a photo
    void ResimSil1Click();
    void Gster1Click();
    void FormActivate();
    void Table1NewRecord();
    void Table1BeforePost();

    // The legal register: leaving, and the checks of its fields at save.
    void ToolButton11Click(); // record the member's leaving
    void SpeedButton3Click(); // entry date from the calendar
    void SpeedButton4Click(); // leaving date from the calendar
    // Asks for the leaving date and reason and records them; the member
    // stays in the register. False when the operator called it off.
    bool recordLeaving();
    // "Sil" on a member the register book must keep: offers to record the
    // leaving instead. True when that settled the command (leaving recorded
    // or called off); false when the operator chose to delete after all.
    bool offerLeavingInsteadOfDelete();
    // The identity number (when changed), its duplicates, the e-mail
    // address and the dates, checked before the row is stored.
    void checkRegisterFields();
    // Shows the page and control of `field`; refusing also raises `message`.
    void focusField(TField *field);
    [[noreturn]] void refuseField(TField *field, const QString &message);
    // Every template loaded can print the association's details by name.
    void offerAssociationVariables();

    // Stores the member's row; a save refused because another computer
    // changed or deleted it is settled with the operator (RowConflict), and
    // going on typing stops the command (EAbort), nothing lost.
    void saveRow();
    // The member's pending row and then the dues row being edited are
    // stored; dropped in the other order, as dropping the member's row
    // would store the dues row on the way.
    void saveAll();
    void cancelAll();

    // The dues page: adding and deleting rows, and what the page shows
    // around the grid (totals, the member's totals read-only while rows
    // exist, with the note saying why).
    void SpeedButton5Click(); // add a dues row
    void SpeedButton6Click(); // delete the dues row
    void Table2BeforePost();
    void duesBooked(double kayitNo, bool accountOpened);
    void showDuesPage();
    bool m_reloadDues = false; // the books added a carried-over row the cursor has not read
    // The caption of the control that edits `field`, for messages.
    QWidget *controlOf(const TField *field) const;
    QString captionOf(const TField *field) const;

    void pickDate(const char *fieldName);

    void applyReadOnlyRegister();

    std::unique_ptr<Ui::TUyeKayitForm1> ui;
    double m_givenNumber = -1; // the number a new member was given, while it is the one on the form
};
