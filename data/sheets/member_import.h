#pragma once
// Members brought in from a spreadsheet: every row checked as the
// registration form checks what the operator types, matched to the member
// it describes (by identity number, else by name and birth year) so that
// it updates that member instead of adding a second one, and then written
// in one transaction: a run cut short leaves the register as it was. On a
// server other computers may change the members between the preview and the
// writing: new members take their numbers from the register's counter when
// written, and a member changed meanwhile is not overwritten.

#include "packed_row.h"
#include "sheet_reader.h"

#include <QDate>
#include <QVariantMap>
#include <functional>

class MemberImport {
public:
    enum TRowAction { raAdd, raUpdate, raSkip };
    struct TRow {
        int sheetRow = 0;      // as the sheet numbers it, from 1
        TRowAction action = raSkip;
        QStringList problems;  // why it is skipped
        // The value to write for each of Columns() (text, number or date),
        // null where nothing is written; packed, as a sheet may have a
        // hundred thousand rows.
        PackedRow values;
        double kayitNo = 0;    // the member it updates, or the number it gets
        bool ownNumber = false; // a new member numbered by the sheet
        qint64 rowid = 0;      // the member it updates, as read: its row
        int version = 0;       // and, on a server, the row's version
    };
    struct TSummary {
        int added = 0, updated = 0, skipped = 0;
        QStringList skippedRows; // "satır N: reasons"
        QString numbers;         // the new members' numbers when they differ from the preview's
        QString Text() const;    // the summary the operator can save
    };

    // Hands a sheet's rows, from its first, to a sink until it says stop.
    using RowSource = std::function<void(const SheetReader::RowSink &)>;

    // Checks the rows below `headerRow` of `rows`, column c filling the
    // field `fields[c]` (empty: ignored), against the members of the
    // register `where` (a folder or a server address) on `today` (new
    // members are registered on it). A server role that may only read is
    // refused.
    MemberImport(const QString &where, const RowSource &rows, int headerRow, const QStringList &fields,
                 const QDate &today = QDate::currentDate());
    MemberImport(const QString &where, const SheetRows &rows, int headerRow, const QStringList &fields,
                 const QDate &today = QDate::currentDate());

    const QList<TRow> &Rows() const { return m_rows; }
    // The fields of the rows' values, in their order.
    const QStringList &Columns() const { return m_columns; }
    // The values of a row by field, without the empty ones.
    QVariantMap Values(const TRow &row) const;
    // What Apply would do, for showing before the operator confirms.
    TSummary Planned() const;
    // Writes the rows that are not skipped in one transaction; `progress`
    // gets the rows written and the rows to write. Raises EDatabaseError
    // with nothing written when the register refuses, or when since the
    // preview a member to update was changed or deleted elsewhere, or a new
    // member's identity, name and birth year or own number came to another
    // member (the operator looks at a new preview and decides again).
    TSummary Apply(const std::function<void(int, int)> &progress = {}) const;

    // A cell's value for a member field, or the reason it cannot be one.
    static QVariant Value(const QString &field, const QVariant &cell, QString *problem);

private:
    QString m_where;
    QStringList m_columns;
    QList<TRow> m_rows;
};
