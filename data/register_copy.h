#pragma once
// Moving a register between a folder and a server (either way, or folder to
// folder): every table with its rows' identities (the dues rows refer to
// them), photos, print templates, the member and receipt numbering and the
// schema version. The source is only read, as one consistent state. The
// target must hold no register; it is written in one step that becomes
// visible only after every table's row count and checksum and every
// template's bytes were read back from it and found equal to the source's,
// so a copy that fails or is stopped leaves the target as it was.

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class TRegisterSide;

namespace RegisterCopy {

// One table's figures on the two sides: the rows and the SHA-256 of the
// rows' canonical lines in rowid order.
struct TableCheck {
    QString file;
    qint64 sourceRows = 0, targetRows = 0;
    QByteArray sourceSum, targetSum;
    bool Equal() const { return sourceRows == targetRows && sourceSum == targetSum; }
};

struct Result {
    int schemaVersion = 0;
    QList<TableCheck> tables;
    QStringList templates; // copied and read back byte for byte
};

// Hears how far the copy is (0..100) and what it does; returning false stops
// it, and the target is left as it was.
using Progress = std::function<bool(int percent, const QString &what)>;

// The side for a register string: a folder or a server URI.
std::unique_ptr<TRegisterSide> SideOf(const QString &where);

// Copies the register `from` into `to`. Raises EDatabaseError with the
// reason (a target holding a register, a source of another version, a
// value the target cannot keep, a check that failed, a stop); the target is
// then unchanged and the source always is.
Result Copy(const QString &from, const QString &to, const Progress &progress = {});

// Each table's rows and checksum, read from an opened side (the source
// half of the checks).
QList<TableCheck> Checksums(TRegisterSide &side);

} // namespace RegisterCopy
