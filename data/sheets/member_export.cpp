/*
 * Writes the rows of a member data set to an .xlsx workbook or to a semicolon-separated CSV file.
 * columnsOf fixes the column list once: every field but the photo, in data-set order, then one
 * photo column. Both writers walk the records by index through RecordValues. The CSV writer turns
 * each value to text with textOf; the workbook writes typed cells. Both write to a side file first
 * (QSaveFile for CSV, a renamed partial file for the workbook), raise EDatabaseError on any
 * failure and report progress after each record.
 */
#include "member_export.h"

#include "dataset.h"
#include "db_error.h"
#include "field.h"
#include "member_columns.h"
#include "rtf_code_page.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <xlsxwriter.h>

namespace {

// One output column; the photo column always comes last, wherever the photo sits in the data set.
struct Column {
    int field;       // index in the data set (the photo's for its note; -1: none)
    QString caption;
    TFieldType type;
};

// Without a graphic field the photo column still appears with field -1, and every row then reads
// "Hayır"; with more than one graphic field the last one's index is kept.
QList<Column> columnsOf(const TDataSet &members)
{
    QList<Column> columns;
    int photo = -1;
    for (int i = 0; i < members.FieldCount(); ++i) {
        const TField *f = members.Fields().at(i);
        if (f->DataType() == ftGraphic) {
            photo = i;
            continue;
        }
        columns << Column{i, MemberColumns::CaptionOf(f->FieldName()), f->DataType()};
    }
    columns << Column{photo, QStringLiteral("Fotoğraf"), ftGraphic};
    return columns;
}

// A photo value may arrive as a flag or as the picture's bytes: a Bool counts by its value,
// anything else by having at least one byte, and an invalid value counts as no picture.
bool hasPicture(const QVariant &v)
{
    return v.isValid() && (v.typeId() == QMetaType::Bool ? v.toBool() : !v.toByteArray().isEmpty());
}

// A cell as text, dates and amounts written the Turkish way.
QString textOf(const Column &c, const QVariant &v)
{
    // Checked before validity, so the photo column always reads "Evet" or "Hayır" and is never
    // empty.
    if (c.type == ftGraphic)
        return hasPicture(v) ? QStringLiteral("Evet") : QStringLiteral("Hayır");
    if (!v.isValid())
        return QString();
    switch (c.type) {
    case ftDate: return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    // Two decimals, a comma and no grouping: 1234.5 becomes "1234,50".
    case ftCurrency: return QString::number(v.toDouble(), 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
    // Up to 15 significant digits, so 0.1 gives "0,1" and 12345.5 gives "12345,5".
    case ftFloat: return QString::number(v.toDouble(), 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    default: return v.toString();
    }
}

QVariant valueOf(const Column &c, const QVector<QVariant> &record)
{
    // QVector::value gives an invalid QVariant for an index past the record; the photo column's -1
    // gives one as well.
    return c.field >= 0 ? record.value(c.field) : QVariant();
}

void writeCsv(TDataSet &members, const QList<Column> &columns, const QString &path, bool utf8,
              const std::function<void(int, int)> &progress)
{
    // QSaveFile writes beside the target and replaces it only on commit, so a throw before commit
    // leaves any earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EDatabaseError(QStringLiteral("'%1' yazılamadı: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    // UTF-8 output starts with a byte order mark; the Windows-1254 output has none.
    QByteArray out = utf8 ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    const int count = members.RecordCount();
    // Appends one CSV line to the buffer; `record` is only used in the error text, 0 for the
    // header and 1 onward for members.
    const auto line = [&](const QStringList &cells, int record) {
        QStringList quoted;
        for (const QString &cell : cells) {
            // A cell is quoted when it holds the separator, a quote or a line break, and its
            // quotes are doubled: a"b becomes "a""b".
            const bool needsQuotes = cell.contains(QLatin1Char(';')) || cell.contains(QLatin1Char('"'))
                                     || cell.contains(QLatin1Char('\n')) || cell.contains(QLatin1Char('\r'));
            quoted << (needsQuotes ? QLatin1Char('"') + QString(cell).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"')
                                   : cell);
        }
        const QString text = quoted.join(QLatin1Char(';')) + QStringLiteral("\r\n");
        if (utf8) {
            out += text.toUtf8();
            return;
        }
        // Each character maps to its single Windows-1254 byte; a character with no byte aborts the
        // whole file before anything is committed.
        for (const QChar ch : text) {
            const int b = rtfTurkishByte(ch);
            if (b < 0)
                throw EDatabaseError(QStringLiteral("%1. kayıtta Windows-1254 kod sayfasında olmayan bir karakter var: %2 "
                                                    "(UTF-8 seçilirse her karakter yazılır).")
                                         .arg(record)
                                         .arg(ch));
            out += char(b);
        }
    };
    QStringList header;
    for (const Column &c : columns)
        header << c.caption;
    line(header, 0);
    for (int r = 0; r < count; ++r) {
        const QVector<QVariant> record = members.RecordValues(r);
        QStringList cells;
        for (const Column &c : columns)
            cells << textOf(c, valueOf(c, record));
        line(cells, r + 1);
        // The buffer goes to the file whenever it passes 1 MiB (1 << 20 bytes), so a large
        // register is never held whole in memory.
        if (out.size() > (1 << 20)) {
            file.write(out);
            out.clear();
        }
        if (progress)
            progress(r + 1, count);
    }
    file.write(out);
    // commit also reports errors from the earlier writes, and the target changes only when it
    // succeeds.
    if (!file.commit())
        throw EDatabaseError(QStringLiteral("'%1' yazılamadı: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
}

void writeXlsx(TDataSet &members, const QList<Column> &columns, const QString &path,
               const std::function<void(int, int)> &progress)
{
    const int count = members.RecordCount();
    // Widths from the longest text of each column, read before writing:
    // the rows go to the file one by one and are not kept.
    QList<int> widths;
    for (const Column &c : columns)
        widths << int(c.caption.size()) + 3; // room for the filter button
    // Each text counts its characters plus one, taken from the same textOf as the CSV, so amounts
    // count in their comma form; a 10-character caption starts at 13 and a 25-character name
    // raises it to 26.
    for (int r = 0; r < count; ++r) {
        const QVector<QVariant> record = members.RecordValues(r);
        for (int i = 0; i < columns.size(); ++i)
            widths[i] = qMax(widths[i], int(textOf(columns[i], valueOf(columns[i], record)).size()) + 1);
    }
    // Written next to the target and renamed, so a failed run leaves no half file.
    const QString partial = path + QStringLiteral(".yaziliyor");
    // constant_memory makes libxlsxwriter write each row out as soon as the next one starts, so
    // rows must go in order and cannot be revisited. Its temporary files go to the target's
    // folder, named through a byte array that lives to the end of this function.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray tmpdir = QFile::encodeName(QFileInfo(path).absolutePath());
    options.tmpdir = const_cast<char *>(tmpdir.constData());
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(partial).constData(), &options);
    if (!book)
        throw EDatabaseError(QStringLiteral("'%1' yazılamadı.").arg(QDir::toNativeSeparators(path)));
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Üyeler");
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "dd.mm.yyyy");
    lxw_format *money = workbook_add_format(book);
    format_set_num_format(money, "#,##0.00");
    // Widths are capped at 60 characters.
    for (int i = 0; i < columns.size(); ++i)
        worksheet_set_column(sheet, lxw_col_t(i), lxw_col_t(i), qMin(widths[i], 60), nullptr);
    // Row 0, the header, stays in view while scrolling; the filter spans the header and every data
    // row, rows 1 to count.
    worksheet_freeze_panes(sheet, 1, 0);
    worksheet_autofilter(sheet, 0, 0, lxw_row_t(count), lxw_col_t(columns.size() - 1));
    for (int i = 0; i < columns.size(); ++i)
        worksheet_write_string(sheet, 0, lxw_col_t(i), columns[i].caption.toUtf8().constData(), bold);
    for (int r = 0; r < count; ++r) {
        const QVector<QVariant> record = members.RecordValues(r);
        for (int i = 0; i < columns.size(); ++i) {
            const Column &c = columns[i];
            const QVariant v = valueOf(c, record);
            const lxw_row_t row = lxw_row_t(r + 1);
            const lxw_col_t col = lxw_col_t(i);
            // An empty value leaves the cell blank, except in the photo column, which always gets
            // Evet or Hayır.
            if (c.type != ftGraphic && !v.isValid())
                continue;
            if (c.type == ftDate) {
                const QDate d = v.toDate();
                // Dates become real spreadsheet dates with no time part, shown as dd.mm.yyyy.
                lxw_datetime when{d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(sheet, row, col, &when, date);
            } else if (c.type == ftFloat || c.type == ftCurrency) {
                // Amounts and floats stay numbers, so they can be summed; only amounts get the
                // two-decimal grouped format.
                worksheet_write_number(sheet, row, col, v.toDouble(), c.type == ftCurrency ? money : nullptr);
            } else {
                worksheet_write_string(sheet, row, col, textOf(c, v).toUtf8().constData(), nullptr);
            }
        }
        if (progress)
            progress(r + 1, count);
    }
    // workbook_close writes out the rest and frees the workbook; on failure the partial file is
    // removed and the target is left untouched.
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR) {
        QFile::remove(partial);
        throw EDatabaseError(QStringLiteral("'%1' yazılamadı: %2").arg(QDir::toNativeSeparators(path), QString::fromUtf8(lxw_strerror(error))));
    }
    // The old target is removed first because QFile::rename does not overwrite an existing file.
    QFile::remove(path);
    if (!QFile::rename(partial, path))
        throw EDatabaseError(QStringLiteral("'%1' yazılamadı.").arg(QDir::toNativeSeparators(path)));
}

} // namespace

namespace MemberExport {

// Builds the column list once and hands it to the chosen writer; both CSV formats share writeCsv
// and differ only in the encoding flag.
void Write(TDataSet &members, const QString &path, TFormat format, const std::function<void(int, int)> &progress)
{
    const QList<Column> columns = columnsOf(members);
    if (format == efXlsx)
        writeXlsx(members, columns, path, progress);
    else
        writeCsv(members, columns, path, format == efCsvUtf8, progress);
}

} // namespace MemberExport
