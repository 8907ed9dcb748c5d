#pragma once
// Where a table's records are kept: a table file of a folder register, or a
// table of a register on a database server. A TTable reads and writes its
// records through one of these and never knows which.

#include "dataset.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class TTableStore {
public:
    using Record = TDataSet::Record;

    virtual ~TTableStore() = default;

    // Opens the table, returns its columns and fills `records` in stored
    // order. Raises, with nothing left open, when the table cannot be read.
    virtual QList<TColumnDef> Open(std::vector<Record> &records) = 0;
    virtual void Close() = 0;
    // Writes the columns marked in `changed` (all when inserting) and returns
    // the record's id. Raises on refusal, leaving storage as it was.
    virtual qint64 Post(qint64 id, bool inserting, const QVector<QVariant> &columns, const QVector<bool> &changed) = 0;
    virtual void Delete(qint64 id) = 0;
    virtual QByteArray LoadBlob(qint64 id, int column) = 0;
    // The column that orders the records (-1: order of arrival).
    virtual int KeyColumn() const = 0;
    virtual double MaxValue(int column) const = 0;
    // See TDataSet::NextNumber.
    virtual double NextNumber(int column) { return MaxValue(column) + 1.0; }
    // See TDataSet::NextNumber: a number given for a record dropped unstored.
    virtual void GiveBackNumber(int, double) {}
    // The records with these ids as they are now; gone ones are left out.
    virtual std::vector<Record> ReadRecords(const std::vector<qint64> &ids) = 0;
    // Why the table may only be read though it was not opened read-only
    // (the storage refuses this user's changes); empty when it may be written.
    virtual QString ReadOnlyReason() const { return QString(); }
    // The version of the record as read, where the storage keeps versions
    // (a server: its row version), for writes made past the store.
    virtual std::optional<int> RowVersion(qint64) const { return std::nullopt; }

    // Told the ids of records that another writer added, changed or removed
    // while the table is open, when the storage can tell.
    std::function<void(const std::vector<qint64> &ids)> OnChangedElsewhere;
};
