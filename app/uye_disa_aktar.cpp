/*
 * Exports the members to .xlsx or CSV. A save dialog picks the path and the format. When the
 * list's cursor and a freshly opened read-only table of the whole register hold different counts,
 * a Yes/No/Cancel question decides which one is written. MemberExport::Write then writes it under
 * a wait cursor.
 */
#include "uye_disa_aktar.h"

#include "member_export.h"
#include "member_store.h"
#include "modal_seam.h"
#include "table.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

void ExportMembers(QWidget *parent, TDataSet &shown)
{
    const QStringList filters{QStringLiteral("Excel çalışma kitabı (*.xlsx)"), QStringLiteral("CSV, UTF-8 (*.csv)"),
                              QStringLiteral("CSV, Windows-1254 Türkçe (*.csv)")};
    QFileDialog dialog(parent, QStringLiteral("Üyeleri Dışa Aktar"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    // Offered in the register's own folder (the documents on a server), not
    // wherever the last file dialog was left.
    dialog.setDirectory(UiSeam::FilesFolder());
    dialog.selectFile(QStringLiteral("uyeler.xlsx"));
    if (UiSeam::ShowModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The format comes from the chosen filter's position in `filters`. Example: the Windows-1254
    // entry is at index 2 and gives efCsvWindows1254. Index 0, or -1 for an unmatched filter,
    // gives .xlsx.
    const int kind = int(filters.indexOf(dialog.selectedNameFilter()));
    const MemberExport::TFormat format = kind == 1 ? MemberExport::efCsvUtf8
                                         : kind == 2 ? MemberExport::efCsvWindows1254
                                                     : MemberExport::efXlsx;
    QString path = dialog.selectedFiles().first();
    const QString suffix = format == MemberExport::efXlsx ? QStringLiteral(".xlsx") : QStringLiteral(".csv");
    // The suffix is added only when missing. "uyeler" under a CSV filter becomes "uyeler.csv",
    // while "uyeler.xlsx" under a CSV filter becomes "uyeler.xlsx.csv".
    if (!path.endsWith(suffix, Qt::CaseInsensitive))
        path += suffix;

    shown.CheckBrowseMode();
    TTable all;
    all.TableName = QStringLiteral("Uye.db");
    all.ReadOnly = true;
    MemberStore::ConfigureTable(all);
    all.Open();
    TDataSet *members = &all;
    // The question is asked only when the counts differ. Equal counts write the whole-register
    // table without asking.
    if (shown.RecordCount() != all.RecordCount()) {
        const auto answer = UiSeam::MessageBox(
            parent, QMessageBox::Question, QStringLiteral("Üyeleri Dışa Aktar"),
            QStringLiteral("Üye listesinde şu an %1 üye görünüyor, kayıt defterinde %2 üye var.\n\n"
                           "Evet: yalnız listede görünenler\nHayır: kayıt defterindeki tüm üyeler")
                .arg(shown.RecordCount())
                .arg(all.RecordCount()),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel)
            return;
        if (answer == QMessageBox::Yes)
            members = &shown;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor when the function is left, including when Write throws. It
    // runs only after the closing message box is dismissed.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    MemberExport::Write(*members, path, format);
    UiSeam::MessageBox(parent, QMessageBox::Information, QStringLiteral("Üyeleri Dışa Aktar"),
                       QStringLiteral("%1 üye yazıldı: %2").arg(members->RecordCount()).arg(QDir::toNativeSeparators(path)),
                       QMessageBox::Ok);
}
