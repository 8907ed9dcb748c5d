#pragma once
// "Üye aktar": members from a spreadsheet. The file's first rows are shown
// as a table with the field each column fills (guessed from its header,
// changeable, or not imported) and what will happen to each row: added,
// updating the member it matches, or skipped and why. Nothing is written
// until the operator confirms; then every row goes in one transaction with
// a progress bar, and the summary can be saved as a file.

#include "sheet_reader.h"

#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

class TUyeAktarForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TUyeAktarForm1(QWidget *parent = nullptr);
    ~TUyeAktarForm1() override;

    // How many rows the table shows.
    static constexpr int kPreviewRows = 100;

    // Opens `path` and shows its first rows; raises when it cannot be read.
    void LoadFile(const QString &path);

    void Button1Click(); // choose the file
    void Button2Click(); // import
    void Button3Click(); // save the summary

    QComboBox *ComboBox1;    // sheet
    QComboBox *ComboBox2;    // encoding of a CSV file
    QSpinBox *SpinEdit1;     // header row
    QTableWidget *Grid1;     // the preview: field choices, then the rows
    QLabel *Label1;          // the file, then the counts
    QLabel *Label2;          // the selected row's status in full
    QProgressBar *ProgressBar1;
    QPushButton *Button1, *Button2, *Button3, *Button4;

    // Called after members were written, so the windows show them.
    std::function<void()> AfterImport;

private:
    void readPreview();
    void fillGrid(const QStringList &fields);
    void showChecks();
    void showDetail();
    QStringList fields() const;
    int headerRow() const;

    std::unique_ptr<SheetReader> m_reader;
    SheetRows m_preview;
    QString m_summary;
    bool m_filling = false;
};
