#pragma once
// One end of a register copy: a folder or a server, read as one consistent
// state or written in one step that is invisible until it is committed.

#include "register_rows.h"

#include <QList>
#include <QPair>
#include <QString>
#include <memory>

// Takes the rows of one table, in rowid order.
class TRowWriter {
public:
    virtual ~TRowWriter() = default;
    virtual void Write(const TRegisterRow &row) = 0;
    // Everything written has reached the table (still uncommitted).
    virtual void Finish() = 0;
};

class TRegisterSide {
public:
    virtual ~TRegisterSide() = default;

    // The register as messages name it.
    virtual QString Display() const = 0;

    // Starts reading one consistent state of the register and returns its
    // schema version. Raises when there is no register, or one of another
    // version than this program's.
    virtual int OpenForReading() = 0;
    virtual qint64 CountRows(const QString &file) = 0;
    // Every row of the table file `file`, in rowid order. A target reads what
    // it was given, before it is committed.
    virtual void ReadRows(const QString &file, const TRowSink &sink) = 0;
    // The print templates: file name and bytes, by name.
    virtual QList<QPair<QString, QByteArray>> ReadTemplates() = 0;

    // Refuses a target that already holds a register; otherwise sets up the
    // empty tables of this program's version, not yet visible.
    virtual void CreateForWriting() = 0;
    virtual std::unique_ptr<TRowWriter> Writer(const QString &file) = 0;
    virtual void WriteTemplate(const QString &name, const QByteArray &bytes) = 0;
    // Makes what was written the register; a side destroyed before this
    // leaves the target as it was.
    virtual void Commit() = 0;
};
