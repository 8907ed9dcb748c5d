#pragma once
// A data set over one table of the register: a table file of a folder
// register, or a table of a register on a database server. The kind of
// storage stays out of sight; see TTableStore.

#include "dataset.h"

#include <memory>
#include <optional>

class TTableStore;

class TTable : public TDataSet {
    Q_OBJECT
public:
    explicit TTable(QObject *parent = nullptr);
    ~TTable() override;

    QString DatabaseName;  // folder of the file; empty: the working folder
    QString TableName;     // file name, such as "Uye.db"
    int LockTimeoutMs = 2000; // how long to wait for another program's lock
    bool ReadOnly = false;    // also in force when the file cannot be written
    // Why the table is only read, told when a change is refused.
    QString ReadOnlyReason;

    bool CanModify() const override { return !ReadOnly; }
    QString ReadOnlyMessage() const override;

    QString FilePath() const;

    // Creates a new table file; `keyColumn` (or -1) is the unique key that
    // orders the records. An existing file is never overwritten.
    static void CreateTable(const QString &path, const QList<TColumnDef> &columns, int keyColumn);
    // The number a table file keeps for its owner's use (SQLite's
    // user_version), such as the layout version it was made with; 0 when
    // never set. Raises when the file is missing or not a table file.
    static int UserVersion(const QString &path);
    static void SetUserVersion(const QString &path, int version);

protected:
    QList<TColumnDef> InternalOpen(std::vector<Record> &records) override;
    void InternalClose() override;
    qint64 InternalPost(qint64 id, bool inserting, const QVector<QVariant> &columns,
                        const QVector<bool> &changed) override;
    void InternalDelete(qint64 id) override;
    QByteArray InternalLoadBlob(qint64 id, int column) override;
    int KeyColumn() const override;
    double InternalMaxValue(int column) const override;
    double InternalNextNumber(int column) const override;
    void InternalGiveBackNumber(int column, double number) override;
    std::vector<Record> InternalReadRecords(const std::vector<qint64> &ids) override;
    // The stored columns, in their order: what InternalPost receives.
    const QList<TColumnDef> &StoredColumns() const { return m_columns; }
    // The record's version as read, where the storage keeps versions.
    std::optional<int> RowVersion(qint64 id) const;

private:
    std::unique_ptr<TTableStore> m_store;
    QList<TColumnDef> m_columns;
};
