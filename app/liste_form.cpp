/*
 * Provides TListeForm1, a read-only table dialog filled from header labels and rows of strings. It
 * also provides ShowRegisterUpgrade, which first reports the upgrade in a message box and then,
 * only when entries were filled, shows them in that dialog modally.
 */
#include "liste_form.h"

#include "member_store.h"
#include "modal_seam.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

TListeForm1::TListeForm1(const QString &caption, const QString &explanation, const QStringList &headers,
                         const QList<QStringList> &rows, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ListeForm1"));
    setWindowTitle(caption);
    resize(560, 420);
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(explanation, this);
    Label1->setWordWrap(true);
    layout->addWidget(Label1);
    // The grid is sized rows by headers before it is filled.
    Grid1 = new QTableWidget(int(rows.size()), int(headers.size()), this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setHorizontalHeaderLabels(headers);
    Grid1->verticalHeader()->hide();
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Cells beyond the header count are dropped and short rows leave trailing cells empty; a
    // four-cell row under three headers shows its first three.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size() && c < headers.size(); ++c)
            Grid1->setItem(r, c, new QTableWidgetItem(rows[r][c]));
    // Columns take their content's width first, then the last one stretches to the remaining
    // space.
    Grid1->resizeColumnsToContents();
    Grid1->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(Grid1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

void ShowRegisterUpgrade(const RegisterUpgrade::Result &upgrade)
{
    UiSeam::MessageBox(nullptr, QMessageBox::Information, QApplication::applicationName(),
                       QStringLiteral("Kayıt defteri programın bu sürümüne yükseltildi (sürüm %1'den %2'ye). Eski "
                                      "dosyaların kopyası: %3")
                           .arg(upgrade.fromVersion)
                           .arg(MemberStore::kSchemaVersion)
                           .arg(QDir::toNativeSeparators(upgrade.backupFolder)),
                       QMessageBox::Ok);
    // With no filled entries, only the message box appears.
    if (upgrade.filled.isEmpty())
        return;
    QList<QStringList> rows;
    for (const RegisterUpgrade::FilledEntry &e : upgrade.filled)
        rows << QStringList{QString::number(e.kayitNo, 'g', 15), e.name,
                            e.date.isValid() ? e.date.toString(QStringLiteral("dd.MM.yyyy")) : QString()};
    TListeForm1 list(QStringLiteral("Giriş Tarihleri"),
                     QStringLiteral("Bu üyelerin giriş tarihi (yönetim kurulunun kabul tarihi) müracaat tarihlerinden "
                                    "alındı. Lütfen denetleyin; yanlış olanları üye kayıt formunda düzeltin. Liste "
                                    "ayrıca şu dosyada: %1")
                         .arg(QDir::toNativeSeparators(upgrade.listFile)),
                     {QStringLiteral("Kayıt No"), QStringLiteral("Adı Soyadı"), QStringLiteral("Giriş Tarihi")}, rows);
    // The list lives on the stack, so ShowModal must block until it is closed.
    UiSeam::ShowModal(&list);
}
