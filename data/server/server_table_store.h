#pragma once
// A table of a register kept on a database server, which several users
// change at once. Each row carries a version number that the server raises
// on every change; a save or delete names the version it read, so a row that
// another user changed or deleted meanwhile is refused (ERowConflict) rather
// than overwritten. The server announces every change, and the rows another
// user changed are read again while the table is open.

#include "table_store.h"

#include <QSqlDatabase>
#include <QTimer>

#include <functional>
#include <memory>
#include <unordered_map>

class QSocketNotifier;
struct pg_conn;

class TServerTableStore : public TTableStore {
public:
    // `fileName` names the register's table as a folder register's file does
    // ("Uye.db"); on the server the table is its base name ("Uye").
    TServerTableStore(const QString &uri, const QString &fileName, bool readOnly);
    ~TServerTableStore() override;

    QList<TColumnDef> Open(std::vector<Record> &records) override;
    void Close() override;
    qint64 Post(qint64 id, bool inserting, const QVector<QVariant> &columns, const QVector<bool> &changed) override;
    void Delete(qint64 id) override;
    QByteArray LoadBlob(qint64 id, int column) override;
    int KeyColumn() const override { return m_keyColumn; }
    double MaxValue(int column) const override;
    double NextNumber(int column) override;
    void GiveBackNumber(int column, double number) override;
    std::vector<Record> ReadRecords(const std::vector<qint64> &ids) override;
    QString ReadOnlyReason() const override { return m_readOnlyReason; }
    std::optional<int> RowVersion(qint64 id) const override;

private:
    class Result;
    using RowReader = std::function<void(const Result &result, int row)>;
    pg_conn *connection() const;
    // Runs one statement with its values passed apart from its text, and
    // hands each row of its answer to `eachRow` as it arrives, when given;
    // raises with a Turkish message when the server refuses it.
    Result run(const QByteArray &sql, const QVector<QVariant> &values, bool binaryResult = false,
               const RowReader &eachRow = {}) const;
    [[noreturn]] void fail(const Result &result) const;
    QList<TColumnDef> catalogColumns();
    void readRows(std::vector<Record> &records, const std::vector<qint64> *only);
    // Raises the refusal of a save or delete whose row changed since it was read.
    [[noreturn]] void conflict(qint64 id, bool deleting);
    void listen();
    // Collects the server's change announcements for this table.
    void takeNotifications() const;
    QByteArray quotedTable() const;
    QByteArray quotedColumn(int column) const;

    QString m_uri;
    QString m_file;
    QString m_table;
    bool m_readOnly;
    QString m_connection;
    QString m_readOnlyReason;
    QList<TColumnDef> m_columns;
    int m_keyColumn = -1;
    bool m_keyNotNull = false;
    std::unordered_map<qint64, int> m_versions; // row version as read, by id
    std::unique_ptr<QSocketNotifier> m_notifier;
    mutable QTimer m_announce;                // hands the changes over once the event loop is free
    mutable std::vector<qint64> m_changedIds; // announced, not yet handed over
};
