#include "dues_history.h"

#include "dues_ledger.h"
#include "register_location.h"

#include <QFileInfo>

TDuesHistory::TDuesHistory(QObject *parent) : TTable(parent) {}

QString TDuesHistory::where() const
{
    // On a server the books are the register's database, as the table is.
    const QString location = DatabaseName.isEmpty() ? RegisterLocation::Current() : DatabaseName;
    return RegisterLocation::IsServer(location) ? location : QFileInfo(FilePath()).absolutePath();
}

qint64 TDuesHistory::InternalPost(qint64 id, bool inserting, const QVector<QVariant> &columns, const QVector<bool> &)
{
    const auto column = [&](const char *name) {
        for (int i = 0; i < StoredColumns().size(); ++i)
            if (StoredColumns()[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return columns.value(i);
        return QVariant();
    };
    DuesLedger::HistoryRow row;
    row.kayitNo = column("KayitNo").toDouble();
    row.year = column("Yil").toString();
    row.paymentDate = column("OdemeTarihi").toDate();
    row.aidat = column("Aidat").toDouble();
    row.alinan = column("Alinan").toDouble();
    row.payer = column("Odeyen").toString();
    row.rate = column("Oran");
    bool opened = false;
    if (inserting)
        id = DuesLedger::AddHistoryRow(where(), row, &opened);
    else
        DuesLedger::ChangeHistoryRow(where(), id, row, RowVersion(id));
    noteVersion(id);
    if (OnBooked)
        OnBooked(row.kayitNo, opened);
    return id;
}

void TDuesHistory::noteVersion(qint64 id)
{
    // The books wrote the row on a connection of their own: the version this
    // cursor's next save of the row must find is the one they left.
    if (RegisterLocation::IsServer(where()))
        InternalReadRecords({id});
}

void TDuesHistory::InternalDelete(qint64 id)
{
    const double member = DuesLedger::DeleteHistoryRow(where(), id, RowVersion(id));
    if (OnBooked)
        OnBooked(member, false);
}
