/*
 * Passes a TTable's data-set operations to a TTableStore chosen when the table opens. A server
 * store is used when the register location names a server, otherwise an SQLite store over
 * FilePath. The store is held from InternalOpen until InternalClose. The Internal methods use it
 * without a null check, so they rely on the table being open; RowVersion and KeyColumn check for
 * it. The static helpers act on table files directly through the SQLite store.
 */
#include "table.h"

#include "db_error.h"
#include "register_location.h"
#include "server/server_table_store.h"
#include "sqlite_table_store.h"

#include <QDir>

TTable::TTable(QObject *parent) : TDataSet(parent) {}

TTable::~TTable()
{
    Close();
}

QString TTable::FilePath() const
{
    // Example: DatabaseName "/d/reg" and TableName "Uye.db" give "/d/reg/Uye.db"; an empty
    // DatabaseName resolves against the working folder.
    return QDir(DatabaseName.isEmpty() ? QDir::currentPath() : DatabaseName).filePath(TableName);
}

QString TTable::ReadOnlyMessage() const
{
    QString text = QStringLiteral("'%1' tablosu salt okunur açık: değişiklik yapılamaz.").arg(TableName);
    // The store's reason, when given, follows the general refusal.
    if (!ReadOnlyReason.isEmpty())
        text += QLatin1Char(' ') + ReadOnlyReason;
    return text;
}

void TTable::CreateTable(const QString &path, const QList<TColumnDef> &columns, int keyColumn)
{
    TSqliteTableStore::CreateTable(path, columns, keyColumn);
}

int TTable::UserVersion(const QString &path)
{
    return TSqliteTableStore::UserVersion(path);
}

void TTable::SetUserVersion(const QString &path, int version)
{
    TSqliteTableStore::SetUserVersion(path, version);
}

QList<TColumnDef> TTable::InternalOpen(std::vector<Record> &records)
{
    // A table without a folder of its own is the current register's.
    const QString where = DatabaseName.isEmpty() ? RegisterLocation::Current() : DatabaseName;
    std::unique_ptr<TTableStore> store;
    if (RegisterLocation::IsServer(where))
        store = std::make_unique<TServerTableStore>(where, TableName, ReadOnly);
    else
        store = std::make_unique<TSqliteTableStore>(FilePath(), TableName, LockTimeoutMs, ReadOnly);
    // If Open raises, the local unique_ptr frees the store and m_store keeps its earlier value.
    m_columns = store->Open(records);
    // A store can refuse writes even when ReadOnly was false; the table then turns read-only, so
    // CanModify reports it.
    if (const QString why = store->ReadOnlyReason(); !why.isEmpty()) {
        ReadOnly = true;
        ReadOnlyReason = why;
    }
    // The callback captures this, and the store holding it is owned by m_store.
    store->OnChangedElsewhere = [this](const std::vector<qint64> &ids) {
        // Heard between the operator's actions: a failure to read now shows
        // again at the next action that needs the server.
        try {
            RecordsChangedElsewhere(ids);
        } catch (const EDatabaseError &e) {
            qWarning("%s", e.what());
        }
    };
    m_store = std::move(store);
    return m_columns;
}

void TTable::InternalClose()
{
    if (m_store)
        m_store->Close();
    m_store.reset();
}

qint64 TTable::InternalPost(qint64 id, bool inserting, const QVector<QVariant> &columns, const QVector<bool> &changed)
{
    return m_store->Post(id, inserting, columns, changed);
}

void TTable::InternalDelete(qint64 id)
{
    m_store->Delete(id);
}

std::optional<int> TTable::RowVersion(qint64 id) const
{
    // Without an open store there is no version to give.
    return m_store ? m_store->RowVersion(id) : std::nullopt;
}

QByteArray TTable::InternalLoadBlob(qint64 id, int column)
{
    return m_store->LoadBlob(id, column);
}

int TTable::KeyColumn() const
{
    // -1 while closed, the same value as a table kept in order of arrival.
    return m_store ? m_store->KeyColumn() : -1;
}

double TTable::InternalMaxValue(int column) const
{
    return m_store->MaxValue(column);
}

double TTable::InternalNextNumber(int column) const
{
    return m_store->NextNumber(column);
}

void TTable::InternalGiveBackNumber(int column, double number)
{
    m_store->GiveBackNumber(column, number);
}

std::vector<TDataSet::Record> TTable::InternalReadRecords(const std::vector<qint64> &ids)
{
    return m_store->ReadRecords(ids);
}
