#pragma once
// A table file of a folder register, in SQLite form. The file holds one
// table, named as the file without its extension, whose declared column
// types give the field kinds:
//   VARCHAR(n) text of at most n characters   DOUBLE number   MONEY currency
//   DATE date (stored as yyyy-mm-dd)         TEXT memo       GRAPHIC picture
// Every post is its own transaction, synchronously on disk.

#include "table_store.h"

#include <QSqlDatabase>

class TSqliteTableStore : public TTableStore {
public:
    // `fileName` is how messages name the table ("Uye.db").
    TSqliteTableStore(const QString &path, const QString &fileName, int lockTimeoutMs, bool readOnly);
    ~TSqliteTableStore() override;

    QList<TColumnDef> Open(std::vector<Record> &records) override;
    void Close() override;
    qint64 Post(qint64 id, bool inserting, const QVector<QVariant> &columns, const QVector<bool> &changed) override;
    void Delete(qint64 id) override;
    QByteArray LoadBlob(qint64 id, int column) override;
    int KeyColumn() const override { return m_keyColumn; }
    double MaxValue(int column) const override;
    std::vector<Record> ReadRecords(const std::vector<qint64> &ids) override;

    static void CreateTable(const QString &path, const QList<TColumnDef> &columns, int keyColumn);
    static int UserVersion(const QString &path);
    static void SetUserVersion(const QString &path, int version);

private:
    QSqlDatabase database() const;
    void loadRecords(std::vector<Record> &records);
    // Reads every record, or only those whose ids are listed.
    void readRows(std::vector<Record> &records, const std::vector<qint64> *only = nullptr);
    QString quotedTable() const;
    QString quotedColumn(int column) const;

    QString m_path;
    QString m_file;
    int m_lockTimeoutMs;
    bool m_readOnly;
    QString m_connection;
    QString m_sqlTable;
    QList<TColumnDef> m_columns;
    int m_keyColumn = -1;
};
