#pragma once
// Members brought in from a spreadsheet: every row checked as the
// registration form checks what the operator types, matched to the member
// it describes (by identity number, else by name and birth year) so that
// it updates that member instead of adding a second one, and then written
// in one transaction: a run cut short leaves the register as it was.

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
        QVariantMap values;    // field -> value to write (text, number or date)
        double kayitNo = 0;    // the member it updates, or the number it gets
    };
    struct TSummary {
        int added = 0, updated = 0, skipped = 0;
        QStringList skippedRows; // "satır N: reasons"
        QString Text() const;    // the summary the operator can save
    };

    // Checks the rows below `headerRow` of `rows`, column c filling the
    // field `fields[c]` (empty: ignored), against the members of the
    // register in `folder` on `today` (new members are registered on it).
    MemberImport(const QString &folder, const SheetRows &rows, int headerRow, const QStringList &fields,
                 const QDate &today = QDate::currentDate());

    const QList<TRow> &Rows() const { return m_rows; }
    // What Apply would do, for showing before the operator confirms.
    TSummary Planned() const;
    // Writes the rows that are not skipped in one transaction; `progress`
    // gets the rows written and the rows to write. Raises EDatabaseError
    // with nothing written when the register refuses.
    TSummary Apply(const std::function<void(int, int)> &progress = {}) const;

    // A cell's value for a member field, or the reason it cannot be one.
    static QVariant Value(const QString &field, const QVariant &cell, QString *problem);

private:
    QString m_folder;
    QStringList m_fields;
    QList<TRow> m_rows;
};
