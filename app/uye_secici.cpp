/*
 * A member picker. Reload copies each stored member's number and name into m_members, sorted by
 * number, with the name in capitals appended. Each change of the search text filters that copy
 * into the table, at most kShownAtMost rows. The selection is read back from the table's items.
 * Changed is emitted when a search changes the selected number, or whenever the selection changes
 * by hand. m_members starts empty, so nothing is found until Reload has run.
 */
#include "uye_secici.h"

#include "forms.h"
#include "table.h"
#include "turkish_text.h"
#include "uyekayit.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// More would only slow the typing down; the operator narrows the search.
constexpr int kShownAtMost = 200;

// With 15 significant digits a whole number prints without decimals, e.g. 1234.0 gives "1234", so
// typed digits can be prefix-matched against it.
QString numberText(double kayitNo) { return QString::number(kayitNo, 'g', 15); }

} // namespace

TUyeSecici::TUyeSecici(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *caption = new QLabel(QStringLiteral("Üye (adı ya da kayıt numarası):"), this);
    Arama = new QLineEdit(this);
    Arama->setObjectName(QStringLiteral("Arama"));
    Arama->setClearButtonEnabled(true);
    caption->setBuddy(Arama);
    Liste = new QTableWidget(0, 2, this);
    Liste->setObjectName(QStringLiteral("UyeListesi"));
    Liste->setHorizontalHeaderLabels({QStringLiteral("Kayıt No"), QStringLiteral("Adı Soyadı")});
    Liste->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Liste->setSelectionBehavior(QAbstractItemView::SelectRows);
    Liste->setSelectionMode(QAbstractItemView::SingleSelection);
    Liste->verticalHeader()->hide();
    Liste->horizontalHeader()->setStretchLastSection(true);
    Liste->setMinimumHeight(110);
    layout->addWidget(caption);
    layout->addWidget(Arama);
    layout->addWidget(Liste);
    connect(Arama, &QLineEdit::textChanged, this, &TUyeSecici::search);
    // Fires on each selection change made by the operator. search blocks it while rebuilding the
    // rows.
    connect(Liste, &QTableWidget::itemSelectionChanged, this, [this] { emit Changed(KayitNo()); });
}

void TUyeSecici::Reload()
{
    // Read through UyeKayitForm1's table, so that form must already exist.
    m_members = UyeKayitForm1->Table1->StoredValues({QStringLiteral("KayitNo"), QStringLiteral("AdiSoyadi")}, true);
    std::sort(m_members.begin(), m_members.end(),
              [](const QVariantList &a, const QVariantList &b) { return a[0].toDouble() < b[0].toDouble(); });
    // Each keystroke compares capitals; they are made once here.
    for (QVariantList &m : m_members)
        m << turkishUpper(m[1].toString());
    // Runs the current search again, so the table shows the freshly read members.
    search(Arama->text());
}

void TUyeSecici::search(const QString &text)
{
    const QString wanted = turkishUpper(text.trimmed());
    bool isNumber = false;
    // Any text that parses as a number, such as "12", searches registration numbers instead of
    // names.
    const double number = wanted.toDouble(&isNumber);
    QList<const QVariantList *> found;
    for (const QVariantList &m : std::as_const(m_members)) {
        // The cap counts matches. m_members is sorted by number, so the lowest-numbered matches
        // are the ones kept, e.g. typing "1" stops after 200 of 1, 10–19, 100–199 and so on.
        if (found.size() == kShownAtMost)
            break;
        // A number finds that member first, then those whose number begins so.
        const bool matches = wanted.isEmpty() || (isNumber ? numberText(m[0].toDouble()).startsWith(wanted)
                                                           : m[2].toString().contains(wanted));
        if (!matches)
            continue;
        // The exact number goes to the front, so it becomes row 0.
        if (isNumber && m[0].toDouble() == number)
            found.prepend(&m);
        else
            found.append(&m);
    }
    // The blocker keeps the rebuild from emitting a selection change for each step. A single
    // Changed is emitted at the end instead.
    const QSignalBlocker quiet(Liste);
    // Read before the rows are replaced, so the comparison below sees the old choice.
    const double before = KayitNo();
    Liste->setRowCount(int(found.size()));
    for (int row = 0; row < found.size(); ++row) {
        auto *no = new QTableWidgetItem(numberText(found[row]->at(0).toDouble()));
        // The number is kept as data in the item, and KayitNo reads it from there rather than
        // parsing the cell text.
        no->setData(Qt::UserRole, found[row]->at(0));
        no->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Liste->setItem(row, 0, no);
        Liste->setItem(row, 1, new QTableWidgetItem(found[row]->at(1).toString()));
    }
    Liste->resizeColumnToContents(0);
    // One member found is the one meant.
    if (found.size() == 1 || (isNumber && !found.isEmpty() && found.first()->at(0).toDouble() == number))
        Liste->selectRow(0);
    else
        Liste->clearSelection();
    if (KayitNo() != before)
        emit Changed(KayitNo());
}

bool TUyeSecici::Choose(double kayitNo)
{
    // Setting the text runs search through textChanged. Success means that search left exactly
    // this number selected.
    Arama->setText(numberText(kayitNo));
    return KayitNo() == kayitNo;
}

double TUyeSecici::KayitNo() const
{
    // With whole-row selection there is one item per column. Column 0 carries the number; when
    // nothing is selected the result is 0.
    const QList<QTableWidgetItem *> chosen = Liste->selectedItems();
    for (const QTableWidgetItem *item : chosen)
        if (item->column() == 0)
            return item->data(Qt::UserRole).toDouble();
    return 0;
}

QString TUyeSecici::AdiSoyadi() const
{
    const QList<QTableWidgetItem *> chosen = Liste->selectedItems();
    for (const QTableWidgetItem *item : chosen)
        if (item->column() == 1)
            return item->text();
    return QString();
}
