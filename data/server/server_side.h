#pragma once
// A server register as one end of a copy, through libpq's COPY under the
// program's connection. Read: one REPEATABLE READ, read-only transaction, so
// every table is read in the same state while other computers work on.
// Written: the schema set up and every table filled in one transaction,
// committed only when asked, so a failed or stopped copy leaves the
// database empty as it was.

#include "register_side.h"

#include <QSqlDatabase>
#include <QString>

struct pg_conn;

class TServerSide : public TRegisterSide {
public:
    explicit TServerSide(const QString &uri);
    ~TServerSide() override;

    QString Display() const override;
    int OpenForReading() override;
    qint64 CountRows(const QString &file) override;
    void ReadRows(const QString &file, const TRowSink &sink) override;
    QList<QPair<QString, QByteArray>> ReadTemplates() override;
    void CreateForWriting() override;
    std::unique_ptr<TRowWriter> Writer(const QString &file) override;
    void WriteTemplate(const QString &name, const QByteArray &bytes) override;
    void Commit() override;

    // Raises unless the database is empty and the role may set a register
    // up in it (the message names the role needed).
    void CheckCanSetUp();

    // The connection, for the caller's own questions in the same transaction.
    QSqlDatabase Database() const;

    // The id of the state being read, for pg_dump --snapshot: a dump made
    // with it holds exactly what ReadRows reads.
    QString ExportSnapshot();

private:
    pg_conn *connect();
    QString role();
    void run(const QByteArray &sql);
    QByteArray value(const QByteArray &sql);

    QString m_uri;
    QString m_connection;
    pg_conn *m_pg = nullptr;
    bool m_inTransaction = false;
};
