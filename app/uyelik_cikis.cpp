/*
 * Builds the leaving question as a form with a date row, a reason row and a button row. The date
 * starts at today, is shown day first and has a calendar popup. Tamam accepts the dialog and
 * Vazgeç rejects it, and the caller reads the two public controls once it is accepted.
 */
#include "uyelik_cikis.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>

TUyelikCikis1::TUyelikCikis1(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("UyelikCikis1"));
    setWindowTitle(QStringLiteral("Üyelikten Çıkar"));
    auto *layout = new QFormLayout(this);
    DateEdit1 = new QDateEdit(QDate::currentDate(), this);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit1->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    DateEdit1->setCalendarPopup(true);
    layout->addRow(QStringLiteral("Çıkış Tarihi:"), DateEdit1);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The reasons are added in this order, so the first, İstifa, is the one chosen until the
    // operator picks another.
    ComboBox1->addItems({QStringLiteral("İstifa"), QStringLiteral("İhraç"), QStringLiteral("Vefat"), QStringLiteral("Diğer")});
    layout->addRow(QStringLiteral("Çıkış Nedeni:"), ComboBox1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Tamam"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Vazgeç"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);
}
