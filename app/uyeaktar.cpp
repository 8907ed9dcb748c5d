/*
 * A member import dialog. LoadFile opens a sheet reader, fills the sheet and encoding choices and
 * reads a preview. readPreview guesses the header row, and fillGrid builds a grid with one field
 * choice per sheet column above the preview rows. showChecks runs a MemberImport over the preview
 * to mark each row as added, updated or skipped. Button2Click builds a second MemberImport over
 * the whole sheet, asks, applies it with progress, and keeps the summary for Button3Click to save.
 * m_filling silences the combo and spin-box handlers while the code itself sets them.
 */
#include "uyeaktar.h"

#include "application.h"
#include "csv_sheet.h"
#include "member_columns.h"
#include "member_import.h"
#include "modal_seam.h"
#include "register_location.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The first entry of each column's combo. It carries no data, so fields() gives an empty string
// for such a column.
const char *const kNotImported = "— aktarılmaz —";

// Dates are shown as dd.MM.yyyy. Doubles use up to 15 significant digits, so 12345.0 shows as
// "12345".
QString shown(const QVariant &cell)
{
    if (cell.typeId() == QMetaType::QDate)
        return cell.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    if (cell.typeId() == QMetaType::Double)
        return QString::number(cell.toDouble(), 'g', 15);
    return cell.toString();
}

} // namespace

TUyeAktarForm1::TUyeAktarForm1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("UyeAktarForm1"));
    setWindowTitle(QStringLiteral("Üye Aktar"));
    resize(900, 560);
    auto *top = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Dosya Seç..."), this);
    ComboBox1 = new QComboBox(this);
    ComboBox2 = new QComboBox(this);
    ComboBox2->addItems({QStringLiteral("UTF-8"), QStringLiteral("Windows-1254 (Türkçe)")});
    SpinEdit1 = new QSpinBox(this);
    // The header row is shown 1-based; headerRow subtracts 1.
    SpinEdit1->setMinimum(1);
    top->addWidget(Button1);
    top->addWidget(new QLabel(QStringLiteral("Sayfa:"), this));
    top->addWidget(ComboBox1, 1);
    top->addWidget(new QLabel(QStringLiteral("Kodlama:"), this));
    top->addWidget(ComboBox2);
    top->addWidget(new QLabel(QStringLiteral("Başlık satırı:"), this));
    top->addWidget(SpinEdit1);
    Label1 = new QLabel(QStringLiteral("Üyelerin bulunduğu Excel, LibreOffice ya da CSV dosyasını seçin."), this);
    Label1->setWordWrap(true);
    Grid1 = new QTableWidget(this);
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid1->verticalHeader()->setDefaultSectionSize(22);
    // The status column holds a row's reasons on one line, cut to its width;
    // the selected row's are shown here in full, one under the other.
    Label2 = new QLabel(this);
    Label2->setWordWrap(true);
    Label2->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Label2->setFrameShape(QFrame::StyledPanel);
    Label2->setMinimumHeight(3 * Label2->fontMetrics().lineSpacing());
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setVisible(false);
    auto *bottom = new QHBoxLayout;
    Button2 = new QPushButton(QStringLiteral("Aktar"), this);
    Button3 = new QPushButton(QStringLiteral("Özeti Kaydet..."), this);
    Button4 = new QPushButton(QStringLiteral("Kapat"), this);
    // Aktar waits for a column mapping, and "Özeti Kaydet" waits for an import summary.
    Button2->setEnabled(false);
    Button3->setEnabled(false);
    bottom->addWidget(ProgressBar1, 1);
    bottom->addStretch();
    bottom->addWidget(Button2);
    bottom->addWidget(Button3);
    bottom->addWidget(Button4);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Label1);
    layout->addWidget(Grid1, 1);
    layout->addWidget(Label2);
    layout->addLayout(bottom);

    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Guarded([this] { Button2Click(); }); });
    connect(Button3, &QPushButton::clicked, this, [this] { Guarded([this] { Button3Click(); }); });
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
    connect(Grid1, &QTableWidget::currentCellChanged, this, &TUyeAktarForm1::showDetail);
    // Called once here, so Label2 shows its hint before any file is loaded.
    showDetail();
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            Guarded([this] { readPreview(); });
    });
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] {
        // Only a CSV reader has an encoding. For other readers the combo is disabled in LoadFile,
        // and a change does nothing.
        if (auto *csv = dynamic_cast<CsvSheet *>(m_reader.get()); csv && !m_filling) {
            csv->SetEncoding(ComboBox2->currentIndex() == 0 ? CsvSheet::Utf8 : CsvSheet::Windows1254);
            Guarded([this] { readPreview(); });
        }
    });
    connect(SpinEdit1, &QSpinBox::valueChanged, this, [this] {
        if (!m_filling)
            Guarded([this] { fillGrid(MemberColumns::GuessAll(m_preview.value(headerRow()))); });
    });
}

TUyeAktarForm1::~TUyeAktarForm1() = default;

void TUyeAktarForm1::Button1Click()
{
    const QString path = UiSeam::OpenFileName(this, QStringLiteral("Üye Dosyası Seç"),
                                              QStringLiteral("Tablolar (*.xlsx *.ods *.xls *.csv *.txt);;Tüm dosyalar (*)"));
    if (!path.isEmpty())
        LoadFile(path);
}

void TUyeAktarForm1::LoadFile(const QString &path)
{
    m_reader = SheetReader::Open(path);
    // Cleared so "Özeti Kaydet" cannot save the summary of an earlier file.
    m_summary.clear();
    Button3->setEnabled(false);
    // Clearing and refilling the combos emits currentIndexChanged. Without the flag, each signal
    // would start its own preview read, and the encoding handler would overwrite the detected
    // encoding.
    m_filling = true;
    ComboBox1->clear();
    ComboBox1->addItems(m_reader->SheetNames());
    ComboBox1->setEnabled(m_reader->SheetNames().size() > 1);
    const auto *csv = dynamic_cast<const CsvSheet *>(m_reader.get());
    ComboBox2->setEnabled(csv != nullptr);
    if (csv)
        ComboBox2->setCurrentIndex(csv->DetectedEncoding() == CsvSheet::Utf8 ? 0 : 1);
    m_filling = false;
    setWindowTitle(QStringLiteral("Üye Aktar - %1").arg(QFileInfo(path).fileName()));
    // One explicit read, made after the flag is cleared.
    readPreview();
}

void TUyeAktarForm1::readPreview()
{
    // Only the rows shown (and the rows a title may take above the header)
    // are read now; the whole sheet is read when the import is confirmed.
    m_preview = m_reader->Rows(ComboBox1->currentIndex(), kPreviewRows + MemberColumns::kHeaderSearchRows);
    // A negative result from HeaderRow is clamped to the first row.
    const int header = qMax(0, MemberColumns::HeaderRow(m_preview));
    m_filling = true;
    // The maximum is at least 1 even for an empty sheet. The value is set under m_filling so
    // fillGrid runs once, from the line below.
    SpinEdit1->setMaximum(qMax(1, int(m_preview.size())));
    SpinEdit1->setValue(header + 1);
    m_filling = false;
    fillGrid(MemberColumns::GuessAll(m_preview.value(header)));
}

int TUyeAktarForm1::headerRow() const
{
    return SpinEdit1->value() - 1;
}

void TUyeAktarForm1::fillGrid(const QStringList &guessed)
{
    const int header = headerRow();
    // The column count is taken from the widest preview row, including the rows above the header.
    int columns = 0;
    for (const QVariantList &row : std::as_const(m_preview))
        columns = qMax(columns, int(row.size()));
    const int first = header + 1;
    // Example: a header at index 2 gives first = 3 and last = min(preview size, 3 + kPreviewRows).
    const int last = qMin(int(m_preview.size()), first + kPreviewRows);
    Grid1->clear();
    Grid1->setColumnCount(columns + 1);
    // Grid row 0 ("Alan") holds the field choices, so sheet row r goes to grid row r - first + 1.
    // Grid column 0 is the status, so sheet column c goes to grid column c + 1.
    Grid1->setRowCount(1 + qMax(0, last - first));
    QStringList titles{QStringLiteral("Durum")};
    for (int c = 0; c < columns; ++c)
        titles << shown(m_preview.value(header).value(c));
    Grid1->setHorizontalHeaderLabels(titles);
    QStringList rowTitles{QStringLiteral("Alan")};
    for (int r = first; r < last; ++r)
        rowTitles << QString::number(r + 1);
    Grid1->setVerticalHeaderLabels(rowTitles);
    for (int c = 0; c < columns; ++c) {
        auto *choice = new QComboBox(Grid1);
        choice->addItem(QString::fromUtf8(kNotImported));
        for (const MemberColumns::TField &f : MemberColumns::Importable())
            choice->addItem(f.caption, f.name);
        // findData returns -1 for an empty or unknown guess. qMax then picks index 0, "not
        // imported".
        choice->setCurrentIndex(qMax(0, choice->findData(guessed.value(c))));
        // Each change of a column's field checks the preview rows again.
        connect(choice, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { showChecks(); }); });
        Grid1->setCellWidget(0, c + 1, choice);
        for (int r = first; r < last; ++r)
            Grid1->setItem(r - first + 1, c + 1, new QTableWidgetItem(shown(m_preview[r].value(c))));
    }
    showChecks();
    // The status column is filled before resizing, then capped at 260 px. Longer reasons are cut
    // there, and Label2 shows them in full.
    Grid1->resizeColumnsToContents();
    Grid1->setColumnWidth(0, qMin(Grid1->columnWidth(0), 260));
}

QStringList TUyeAktarForm1::fields() const
{
    QStringList result;
    // Starts at 1 to skip the status column, giving one entry per sheet column.
    for (int c = 1; c < Grid1->columnCount(); ++c) {
        const auto *choice = qobject_cast<QComboBox *>(Grid1->cellWidget(0, c));
        result << (choice ? choice->currentData().toString() : QString());
    }
    return result;
}

void TUyeAktarForm1::showChecks()
{
    const int header = headerRow();
    const int last = qMin(int(m_preview.size()), header + 1 + kPreviewRows);
    // Only the preview rows up to `last` are checked. The header index and column fields are those
    // currently shown.
    const MemberImport check(RegisterLocation::Current(), m_preview.mid(0, last), header, fields());
    QHash<int, const MemberImport::TRow *> bySheetRow;
    for (const MemberImport::TRow &row : check.Rows())
        bySheetRow.insert(row.sheetRow, &row);
    for (int r = header + 1; r < last; ++r) {
        // TRow::sheetRow is 1-based, hence r + 1. A preview row with no TRow is taken to be empty.
        const MemberImport::TRow *row = bySheetRow.value(r + 1);
        auto *item = new QTableWidgetItem;
        QString detail; // the status with each reason on a line of its own
        if (!row) {
            item->setText(QStringLiteral("boş satır"));
            item->setForeground(Qt::gray);
            detail = QStringLiteral("Boş satır: aktarılmayacak.");
        } else if (row->action == MemberImport::raAdd) {
            // The 'f', 0 format prints the number without decimals.
            item->setText(QStringLiteral("Eklenecek (Kayıt No %1)").arg(row->kayitNo, 0, 'f', 0));
            item->setBackground(QColor(0xdf, 0xf3, 0xdf));
            detail = QStringLiteral("Yeni üye olarak eklenecek (Kayıt No %1).").arg(row->kayitNo, 0, 'f', 0);
        } else if (row->action == MemberImport::raUpdate) {
            item->setText(QStringLiteral("Güncellenecek (Kayıt No %1)").arg(row->kayitNo, 0, 'f', 0));
            item->setBackground(QColor(0xdd, 0xe8, 0xf7));
            detail = QStringLiteral("Kayıt No %1 olan üyenin bilgileri güncellenecek.").arg(row->kayitNo, 0, 'f', 0);
        } else {
            item->setText(QStringLiteral("Aktarılmayacak: %1").arg(row->problems.join(QStringLiteral("; "))));
            item->setBackground(QColor(0xf8, 0xd8, 0xd8));
            detail = QStringLiteral("Aktarılmayacak:");
            for (const QString &problem : row->problems)
                detail += QStringLiteral("\n• ") + problem;
        }
        detail = QStringLiteral("Satır %1 – %2").arg(r + 1).arg(detail);
        item->setToolTip(detail);
        // Stored in UserRole for showDetail, and shown as the tooltip too.
        item->setData(Qt::UserRole, detail);
        // r = header + 1, the first data row, lands in grid row 1, just below the field choices.
        Grid1->setItem(r - header, 0, item);
    }
    const MemberImport::TSummary planned = check.Planned();
    // last - header - 1 is the number of data rows actually checked.
    Label1->setText(QStringLiteral("İlk %1 satırda: %2 üye eklenecek, %3 üye güncellenecek, %4 satır aktarılmayacak. "
                                   "Sütunların alanlarını üstteki listelerden değiştirebilirsiniz.")
                        .arg(last - header - 1)
                        .arg(planned.added)
                        .arg(planned.updated)
                        .arg(planned.skipped));
    // Joining all field names gives an empty string only when every column is "not imported".
    // Aktar stays disabled in exactly that case.
    Button2->setEnabled(!fields().join(QString()).isEmpty());
    // Refreshed because the status items have just been replaced.
    showDetail();
}

void TUyeAktarForm1::showDetail()
{
    // Row 0 holds the field choices and has no status, so only rows after it give a detail.
    const QTableWidgetItem *status = Grid1->currentRow() > 0 ? Grid1->item(Grid1->currentRow(), 0) : nullptr;
    Label2->setText(status ? status->data(Qt::UserRole).toString()
                           : QStringLiteral("Bir satır seçildiğinde, ne olacağı ve neden burada eksiksiz görünür."));
}

void TUyeAktarForm1::Button2Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int sheet = ComboBox1->currentIndex();
    // The whole sheet is read through the ReadRows callback while the import is built, under the
    // wait cursor.
    const MemberImport import(
        RegisterLocation::Current(), [&](const SheetReader::RowSink &take) { m_reader->ReadRows(sheet, take); }, headerRow(), fields());
    QApplication::restoreOverrideCursor();
    const MemberImport::TSummary planned = import.Planned();
    const QString question = QStringLiteral("%1 üye eklenecek, %2 üye güncellenecek, %3 satır aktarılmayacak.\n\nAktarılsın mı?")
                                 .arg(planned.added)
                                 .arg(planned.updated)
                                 .arg(planned.skipped);
    if (UiSeam::MessageBox(this, QMessageBox::Question, windowTitle(), question, QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    ProgressBar1->setVisible(true);
    // At least 1, so the range stays valid even when nothing will be written.
    ProgressBar1->setRange(0, qMax(1, planned.added + planned.updated));
    const MemberImport::TSummary done = import.Apply([this](int written, int) {
        // The bar updates every 500 rows written. Events are processed without user input, so the
        // bar repaints while the buttons cannot be clicked mid-import.
        if (written % 500 == 0) {
            ProgressBar1->setValue(written);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    });
    // The last update may fall short of the end, so the bar is set full here.
    ProgressBar1->setValue(ProgressBar1->maximum());
    m_summary = done.Text();
    Button3->setEnabled(true);
    // Called only when the owner has set it.
    if (AfterImport)
        AfterImport();
    // The rows shown are checked again against the members just written,
    // with the operator's column choices kept.
    showChecks();
    QStringList lines = m_summary.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The message box shows the first 11 lines and a pointer to "Özeti Kaydet". m_summary keeps
    // the full text.
    if (lines.size() > 11)
        lines = lines.mid(0, 11) << QStringLiteral("... (tamamı için \"Özeti Kaydet\")");
    // A warning icon is used when any row was skipped.
    UiSeam::MessageBox(this, done.skipped ? QMessageBox::Warning : QMessageBox::Information, windowTitle(),
                       lines.join(QLatin1Char('\n')), QMessageBox::Ok);
    ProgressBar1->setVisible(false);
}

void TUyeAktarForm1::Button3Click()
{
    QFileDialog dialog(this, QStringLiteral("Aktarım Özetini Kaydet"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDirectory(UiSeam::FilesFolder());
    dialog.setNameFilter(QStringLiteral("Metin dosyası (*.txt)"));
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.selectFile(QStringLiteral("uye-aktarim-ozeti.txt"));
    if (UiSeam::ShowModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QSaveFile file(dialog.selectedFiles().first());
    // QSaveFile writes to a temporary file, and commit replaces the target. A failed open, write
    // or commit shows the error and leaves any existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(m_summary.toUtf8()) < 0 || !file.commit())
        UiSeam::ShowError(QStringLiteral("Özet kaydedilemedi: %1").arg(file.errorString()));
}
