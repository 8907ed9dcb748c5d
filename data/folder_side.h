#pragma once
// A folder register as one end of a copy. Read: every table file attached to
// one read-only storage-engine connection inside one read transaction, so
// the tables are read as one state while the program may still post.
// Written: new table files in a hidden work folder inside the target folder,
// filled in one transaction and moved into place in one committed step.

#include "register_side.h"

#include <QDir>

struct sqlite3;

class TFolderSide : public TRegisterSide {
public:
    explicit TFolderSide(const QString &folder);
    ~TFolderSide() override;

    QString Display() const override;
    int OpenForReading() override;
    qint64 CountRows(const QString &file) override;
    void ReadRows(const QString &file, const TRowSink &sink) override;
    QList<QPair<QString, QByteArray>> ReadTemplates() override;
    void CreateForWriting() override;
    std::unique_ptr<TRowWriter> Writer(const QString &file) override;
    void WriteTemplate(const QString &name, const QByteArray &bytes) override;
    void Commit() override;

    // Whether `folder` holds a register, or a part of one.
    static bool HoldsRegister(const QString &folder);

private:
    // Opens the tables of `from` on one connection and begins a transaction.
    void attachTables(const QDir &from, bool readOnly);
    void run(const char *sql);
    void close();

    QDir m_folder;
    QDir m_tables; // where the tables read or written are: the folder, or the work folder
    sqlite3 *m_db = nullptr;
    bool m_writing = false;
};
