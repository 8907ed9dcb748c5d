#include "aidat_defteri.h"

#include "db_error.h"
#include "dues_tables.h"
#include "field.h"
#include "format_settings.h"
#include "forms.h"
#include "register_location.h"
#include "table.h"
#include "uyekayit.h"

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QWidget>

namespace AidatDefteri {

// Dues functions take the register itself: a folder, or a server's address.
QString Folder() { return RegisterLocation::IsServer(RegisterLocation::Current()) ? RegisterLocation::Current() : QDir::currentPath(); }

bool SettleMemberWindow() { return UyeKayitForm1->SettleChanges(); }

namespace {

// Every open cursor of every window over the table `file`.
QList<TTable *> openTables(const char *file)
{
    QList<TTable *> tables;
    for (QWidget *window : QApplication::topLevelWidgets())
        for (TTable *table : window->findChildren<TTable *>())
            if (table->Active() && table->TableName.compare(QLatin1String(file), Qt::CaseInsensitive) == 0)
                tables << table;
    return tables;
}

} // namespace

void Reread()
{
    // Members before their dues, so a dues cursor following a member finds
    // it again.
    for (const char *file : {"Uye.db", "Aidat.db"})
        for (TTable *table : openTables(file))
            table->Refresh();
}

void Reread(double kayitNo)
{
    // A payment adds no member and removes none: the member's own row is
    // all that changed among them, and reading every member again would
    // cost seconds in a large register.
    for (TTable *table : openTables("Uye.db"))
        table->RefreshRecords(QStringLiteral("KayitNo"), kayitNo);
    for (TTable *table : openTables("Aidat.db"))
        table->Refresh();
}

void AttachTables() { new TDuesTables(UyeKayitForm1, QString()); }

TDuesTables &Tables() { return *UyeKayitForm1->findChild<TDuesTables *>(); }

void PrintReceipt(const QString &series, int number)
{
    Tables().ShowReceipt(series, number);
    UyeKayitForm1->PrintTemplate(QStringLiteral("AlindiBelgesi.qpf"));
}

void PrintDebtors(const QString &templateFile, const QDate &day, double kayitNo)
{
    Tables().ShowDebtors(day, kayitNo);
    UyeKayitForm1->PrintTemplate(templateFile);
}

double ParseMoney(const QString &text)
{
    QString s = text.simplified();
    if (s.endsWith(QLatin1String("TL"), Qt::CaseInsensitive))
        s = s.chopped(2).trimmed();
    s.remove(QLatin1Char(' '));
    // Digits grouped by points, or a single point with one or two digits
    // after it standing for the comma; a comma with one or two digits.
    static const QRegularExpression grouped(QStringLiteral("^(\\d{1,3}(?:\\.\\d{3})+|\\d+)(?:,(\\d{1,2}))?$"));
    static const QRegularExpression pointed(QStringLiteral("^(\\d+)\\.(\\d{1,2})$"));
    QRegularExpressionMatch m = grouped.match(s);
    if (!m.hasMatch())
        m = pointed.match(s);
    if (!m.hasMatch())
        throw EDatabaseError(QStringLiteral("'%1' geçerli bir tutar değil; örnek: 1.250,50").arg(text.trimmed()));
    QString whole = m.captured(1);
    whole.remove(QLatin1Char('.'));
    const QString kurus = m.captured(2).leftJustified(2, QLatin1Char('0'));
    return whole.toDouble() + kurus.toDouble() / 100;
}

QString MoneyText(double amount) { return formatCurrency(amount); }

QString DateText(const QDate &day) { return day.toString(formatSettings().ShortDateFormat); }

} // namespace AidatDefteri
