#pragma once
// The rows of a register as they travel between a folder and a server, in
// one form that both kinds read and write the same way: each value in its
// canonical text, so that a row reads alike whichever register it came from
// and a table's checksum can be compared across kinds.
//
// Canonical values: text and memos in UTF-8; dates yyyy-mm-dd; numbers in
// the shortest form that reads back to the same double; money to the kuruş
// ("-12.50"), the precision the server keeps; pictures their bytes.

#include "field.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <functional>
#include <optional>

struct TColumnDef;

struct TRegisterRow {
    qint64 rowid = 0;                        // the row's identity, which the dues rows refer to
    QList<std::optional<QByteArray>> values; // one per stored column; nullopt is blank
};

namespace RegisterRows {

// "rowid" and the quoted stored columns of a register table file, in order:
// what both kinds of register read and write a row as.
QByteArray ColumnList(const QString &file);
// The quoted table of a register table file ("Uye.db" is "Uye").
QByteArray Table(const QString &file);

QByteArray Number(double value);
QByteArray Money(double value);
// The canonical form of a value read as text from either kind of register
// (a number or money in any notation, a date); nullopt when a date or a
// number is not one, which makes the copy refuse the row.
std::optional<QByteArray> Canonical(TFieldType type, const QByteArray &text);

// The row as one line of the server's COPY text format (tab-separated,
// backslash escapes, \N for blank, pictures as \\x and hex digits), ending
// in a newline. This line is also what a table's checksum hashes.
void AppendCopyLine(QByteArray &out, const TRegisterRow &row, const QList<TColumnDef> &columns);
// Reads one such line (without its newline) back; raises EDatabaseError
// when it does not hold the columns.
TRegisterRow ParseCopyLine(const QByteArray &line, const QList<TColumnDef> &columns);

} // namespace RegisterRows

// Counts and hashes the rows of one table, in the order they come (rowid).
class TRowChecksum {
public:
    explicit TRowChecksum(const QList<TColumnDef> &columns);
    void Add(const TRegisterRow &row);
    qint64 Rows() const { return m_rows; }
    // Hex SHA-256 of every row's line.
    QByteArray Result();

private:
    QList<TColumnDef> m_columns;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    QByteArray m_line;
    qint64 m_rows = 0;
};

// Hears each row read from a register table.
using TRowSink = std::function<void(const TRegisterRow &)>;
