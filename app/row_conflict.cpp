#include "row_conflict.h"

#include "application.h"
#include "cakisma.h"
#include "db_error.h"
#include "db_grid.h"
#include "format_settings.h"
#include "modal_seam.h"
#include "register_access.h"
#include "server/server_schema.h"
#include "table.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>

namespace {

bool blank(const QVariant &v) { return !v.isValid() || v.isNull() || v.toString().isEmpty(); }

bool sameValue(TFieldType type, const QVariant &mine, const QVariant &theirs)
{
    if (blank(mine) || blank(theirs))
        return blank(mine) == blank(theirs);
    switch (type) {
    case ftDate:
        return mine.toDate() == theirs.toDate();
    case ftFloat:
    case ftCurrency:
        return qAbs(mine.toDouble() - theirs.toDouble()) < 0.005;
    default:
        return mine.toString() == theirs.toString();
    }
}

QString serverText(TFieldType type, const QVariant &v)
{
    if (blank(v))
        return QString();
    switch (type) {
    case ftDate:
        return v.toDate().toString(formatSettings().ShortDateFormat);
    case ftCurrency:
        return formatCurrency(v.toDouble());
    case ftFloat:
        return QString::number(v.toDouble(), 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    default:
        return v.toString();
    }
}

// A field of the refused row as this computer has it.
struct Mine {
    const TField *field;
    QVariant value;
    QString text;
};

// The row as the command found it, before the server's announcements of
// the other change, which go on arriving while the operator decides, make
// a browsed row the server's.
QList<Mine> rowAsRefused(const TTable &table)
{
    QList<Mine> row;
    for (const TField *f : table.Fields())
        if (!f->Calculated() && f->DataType() != ftGraphic)
            row.append({f, f->Value(), f->DisplayText()});
    return row;
}

// The fields where `mine` and the server's row `id` differ; a row the
// server no longer has shows every field this one fills.
QList<TCakismaForm1::Difference> differences(const TTable &table, qint64 id, const QList<Mine> &mine,
                                             const RowConflict::Captions &captions)
{
    QSqlQuery row(RegisterAccess::ServerDatabase());
    row.prepare(QStringLiteral("SELECT * FROM \"%1\" WHERE rowid = ?").arg(ServerSchema::TableName(table.TableName)));
    row.addBindValue(id);
    if (!row.exec())
        throw EDatabaseError(QStringLiteral("Sunucudaki kayıt okunamadı: %1").arg(row.lastError().text()));
    const bool found = row.next();
    QList<TCakismaForm1::Difference> result;
    for (const Mine &m : mine) {
        const TFieldType type = m.field->DataType();
        const QVariant theirs = found ? row.value(m.field->FieldName()) : QVariant();
        if (found ? sameValue(type, m.value, theirs) : blank(m.value))
            continue;
        result.append({captions(m.field), m.text, found ? serverText(type, theirs) : QStringLiteral("(silindi)")});
    }
    return result;
}

// The operator's answer, once they have seen the refusal.
TCakismaForm1::Choice ask(TTable &table, const RowConflict::Captions &captions, const ERowConflict &conflict,
                          bool deleting)
{
    const qint64 id = table.GetBookmark().id;
    const QList<Mine> mine = rowAsRefused(table);
    TCakismaForm1 form(conflict.message(), conflict.deleted, deleting,
                       [&] { return differences(table, id, mine, captions); }, QApplication::activeWindow());
    UiSeam::ShowModal(&form);
    return form.choice();
}

void settleSave(TTable &table, const RowConflict::Captions &captions, const ERowConflict &conflict)
{
    switch (ask(table, captions, conflict, false)) {
    case TCakismaForm1::KeepTyping:
        // The command that saved stops here; the row keeps what was typed.
        throw EAbort();
    case TCakismaForm1::TakeTheirs:
        table.Cancel();
        if (conflict.deleted)
            table.Refresh();
        else
            table.RefreshRecord();
        return;
    case TCakismaForm1::KeepMine:
        if (conflict.deleted) {
            // Stored again as a new row, with everything the operator's row
            // holds. Reading the table again makes its fields anew: kept by name.
            QList<QPair<QString, QVariant>> values;
            for (TField *f : table.Fields())
                if (!f->Calculated())
                    values.append({f->FieldName(), f->Value()});
            table.Cancel();
            table.Refresh();
            table.Append();
            for (const auto &[name, value] : values)
                table.FieldByName(name)->setValue(value);
        } else {
            // The server's row, with the operator's changes over it: fields
            // only the other computer changed keep its values.
            table.RefreshRecord();
        }
        table.Post();
        return;
    }
}

void settleDelete(TTable &table, const RowConflict::Captions &captions, const ERowConflict &conflict)
{
    switch (ask(table, captions, conflict, true)) {
    case TCakismaForm1::KeepTyping:
        throw EAbort();
    case TCakismaForm1::TakeTheirs:
        if (conflict.deleted) {
            // Gone already, as the operator wanted; but this computer deleted
            // nothing, so the command does not report a deletion of its own.
            table.Refresh();
            throw EAbort();
        }
        // The row stays, as the other computer left it.
        table.RefreshRecord();
        throw EAbort();
    case TCakismaForm1::KeepMine:
        // Deleted as the server holds it now.
        table.RefreshRecord();
        table.Delete();
        return;
    }
}

} // namespace

namespace RowConflict {

void Attach(TTable &table, Captions captions, bool deletes)
{
    // Any other refusal is left to the cursor, which raises it.
    table.OnPostError = [&table, captions](TDataSet *, const EDatabaseError &refusal) {
        if (const auto *conflict = dynamic_cast<const ERowConflict *>(&refusal))
            settleSave(table, captions, *conflict);
    };
    if (deletes)
        table.OnDeleteError = [&table, captions](TDataSet *, const EDatabaseError &refusal) {
            if (const auto *conflict = dynamic_cast<const ERowConflict *>(&refusal))
                settleDelete(table, captions, *conflict);
        };
}

Captions ColumnTitles(const QList<TColumn> &columns)
{
    return [columns](const TField *field) {
        for (const TColumn &c : columns)
            if (c.FieldName.compare(field->FieldName(), Qt::CaseInsensitive) == 0 && !c.Title.isEmpty())
                return c.Title;
        return field->FieldName();
    };
}

} // namespace RowConflict
