/*
 * Converts the five old Paradox tables of the membership register into the register's SQLite
 * tables, built in a staging folder and then moved into place. Run() first refuses a target that
 * already holds a register, or other files with the tables' names. It then opens every old table
 * through a TableImport, which maps each new column to an old field and checks their types, and
 * settles the code page, asking the caller when a header names none it can read. Each table is
 * written with its refused rows collected for an error file, then read back to compare keys and
 * blob lengths. Only when every step succeeds does StagedReplace commit the staging folder, moving
 * old tables that were in the register folder into Eski.
 */
#include "paradox_import.h"

#include "db_error.h"
#include "mb_file.h"
#include "member_store.h"
#include "paradox_table.h"
#include "rtf_code_page.h"
#include "staged_replace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
extern "C" {
#include <paradox.h>
}

namespace ParadoxImport {

const char *const kErrorFile = "aktarim-hatalari.txt";
const char *const kOldFolder = "Eski";

} // namespace ParadoxImport

namespace {

// The name of the staging folder, inside the register folder, that StagedReplace builds the new
// tables in and that Recover looks for.
const char *const kWorkFolder = ".zelvan-aktarim";
// Places first and the members last, so the long part comes at the end.
const char *const kImportOrder[] = {"Sehir.db", "Ilce.db", "Mahal.db", "Aidat.db", "Uye.db"};
// Texts shown to the operator choosing a code page.
constexpr int kCodePageSamples = 6;
// Member numbers named in the line about dues without their member.
constexpr int kNumbersShown = 20;

// Compares the first 16 bytes with SQLite's file header, so a register table can be told apart
// from an old Paradox table with the same name.
bool isOurTable(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

// The file of `dir` named `name` in any letter case (the old program ran
// where case does not count); empty when there is none.
QString findFile(const QDir &dir, const QString &name)
{
    // Hidden files are listed too. When several entries differ only in letter case, the first one
    // listed wins.
    for (const QString &entry : dir.entryList(QDir::Files | QDir::Hidden))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return QString();
}

// The files of the five old tables in a folder: the tables with their
// indexes, blob files and the like, whatever the letter case.
QStringList oldTableFiles(const QDir &dir)
{
    // The base names are lowercased ("uye", "aidat" and so on), so every file sharing one of them,
    // whatever its extension or case, is returned, for example "UYE.MB".
    QSet<QString> bases;
    for (const char *file : kImportOrder)
        bases.insert(QFileInfo(QString::fromLatin1(file)).completeBaseName().toLower());
    QStringList files;
    for (const QString &entry : dir.entryList(QDir::Files))
        if (bases.contains(QFileInfo(entry).completeBaseName().toLower()))
            files << entry;
    return files;
}

// A picture as its file's own bytes. Older tools put an 8-byte header of
// their own in front of the picture; it is recognised by a picture that
// begins after it.
QByteArray pictureBytes(const QByteArray &blob)
{
    // Checks up to 8 bytes at offset `at` against the fixed picture signatures listed here.
    const auto isPicture = [](const QByteArray &b, qsizetype at) {
        const QByteArray head = b.mid(at, 8);
        return head.startsWith("BM") || head.startsWith("\xFF\xD8\xFF") || head.startsWith("\x89PNG")
               || head.startsWith("GIF8") || head.startsWith(QByteArray("\0\0\1\0", 4))
               || head.startsWith("\xD7\xCD\xC6\x9A") || head.startsWith(QByteArray("\1\0\0\0", 4));
    };
    // The first 8 bytes are dropped only when the blob does not already start as a picture but
    // does at offset 8. Any other blob is kept whole.
    if (blob.size() > 8 && !isPicture(blob, 0) && isPicture(blob, 8))
        return blob.mid(8);
    return blob;
}

// Turkish names of the old field types, used in the error raised for a field that cannot be
// imported.
QString typeName(int type)
{
    switch (type) {
    case pxfAlpha: return QStringLiteral("metin");
    case pxfDate: return QStringLiteral("tarih");
    case pxfShort: case pxfLong: case pxfAutoInc: return QStringLiteral("tamsayı");
    case pxfCurrency: return QStringLiteral("para");
    case pxfNumber: return QStringLiteral("sayı");
    case pxfMemoBLOb: return QStringLiteral("not (memo)");
    case pxfGraphic: return QStringLiteral("resim");
    case pxfBLOb: return QStringLiteral("ikili blob");
    case pxfTimestamp: return QStringLiteral("zaman damgası");
    default: return QStringLiteral("tür %1").arg(type);
    }
}

// Code pages our decoder reads. Any other value in a header (0xFFFF, or none
// at all) would be read as Latin-1, turning "Şükrü" into "Þükrü".
bool knownCodePage(int codePage)
{
    return (codePage >= 1250 && codePage <= 1258) || codePage == 437 || codePage == 850 || codePage == 857
           || codePage == 874 || codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950
           || codePage == 10000;
}

// Which old field types may feed each of our column types. Text may go into number columns (parsed
// later, per row), and numbers into text columns. A pairing not listed here is refused.
bool accepts(TFieldType ours, int old)
{
    const bool number = old == pxfNumber || old == pxfCurrency || old == pxfShort || old == pxfLong || old == pxfAutoInc;
    switch (ours) {
    case ftString: return old == pxfAlpha || number;
    case ftFloat:
    case ftCurrency: return number || old == pxfAlpha;
    case ftDate: return old == pxfDate || old == pxfTimestamp;
    case ftMemo: return old == pxfMemoBLOb || old == pxfBLOb || old == pxfAlpha;
    case ftGraphic: return old == pxfGraphic || old == pxfBLOb;
    }
    return false;
}

// A row the new layout cannot take; the row goes to the error file.
struct RefusedRow {
    QString reason;
};

// One old table on its way into the new register.
class TableImport {
public:
    // Everything that can refuse the whole table happens here, before anything is written: finding
    // the file, matching columns, type checks and the blob file.
    TableImport(const QDir &oldDir, const QString &file) : m_file(file)
    {
        const QString db = findFile(oldDir, file);
        if (db.isEmpty())
            throw EDatabaseError(QStringLiteral("'%1' eski klasörde bulunamadı (%2).")
                                     .arg(file, QDir::toNativeSeparators(oldDir.absolutePath())));
        m_table = std::make_unique<ParadoxTable>(db);
        m_columns = MemberStore::Columns(file);
        m_key = MemberStore::KeyColumn(file);
        for (const TColumnDef &c : m_columns) {
            int i = m_table->FieldIndex(c.name);
            // A field the old program never had takes what the old table
            // holds for it, if anything; it is not reported missing.
            const bool added = MemberStore::AddedLater(file, c.name);
            // A field added later that the old table lacks under its own name is looked up under
            // the field FilledFrom names, when there is one.
            if (i < 0 && added && !MemberStore::FilledFrom(file, c.name).isEmpty())
                i = m_table->FieldIndex(MemberStore::FilledFrom(file, c.name));
            // A field whose type cannot feed the column stops the whole import, not just the row.
            if (i >= 0 && !accepts(c.type, m_table->Fields()[i].type))
                throw EDatabaseError(QStringLiteral("'%1' tablosunun '%2' alanı %3 alanı; bu alana aktarılamaz.")
                                         .arg(file, c.name, typeName(m_table->Fields()[i].type)));
            // Only columns the old program should have had count as missing; added ones are simply
            // left blank.
            if (i < 0 && !added)
                m_missing << c.name;
            // m_source stays aligned with m_columns: one entry per column, -1 when no old field
            // feeds it.
            m_source << i;
        }
        // m_unused lists the old fields that no column reads, so the progress line can name them.
        for (const ParadoxField &f : m_table->Fields())
            if (!m_source.contains(m_table->FieldIndex(f.name)))
                m_unused << f.name;
        // Before anything is written: a table with blob fields needs its blob file.
        if (m_table->HasBlobFields()) {
            const QString mb = findFile(oldDir, QFileInfo(db).completeBaseName() + QStringLiteral(".mb"));
            if (mb.isEmpty())
                throw EDatabaseError(QStringLiteral("'%1' tablosunun blob dosyası '%2' bulunamadı.")
                                         .arg(file, QFileInfo(file).completeBaseName() + QStringLiteral(".mb")));
            m_blobs = std::make_unique<MbFile>(mb);
        } else {
            m_blobs = std::make_unique<MbFile>();
        }
        // 0 marks the table as undecided, so decideCodePage will ask for its code page.
        m_codePage = knownCodePage(m_table->CodePage()) ? m_table->CodePage() : 0;
    }

    const QString &file() const { return m_file; }

    // 0 while undecided: the header names no code page we can read.
    int codePage() const { return m_codePage; }
    int headerCodePage() const { return m_table->CodePage(); }
    void setCodePage(int codePage) { m_codePage = codePage; }

    // Up to `count` different texts beyond ASCII, one per row at most, as
    // their bytes; a row that cannot be read ends the search (the import
    // names it later).
    QList<QByteArray> samples(int count) const
    {
        QList<QByteArray> found;
        try {
            // The loop stops once `count` samples are found. A row gives at most one sample, since
            // the search moves to the next row after the first text with a byte of 0x80 or above.
            for (int recno = 0; recno < m_table->RecordCount() && found.size() < count; ++recno) {
                m_table->ReadRecord(recno);
                for (int i = 0; i < m_table->Fields().size(); ++i) {
                    // Only text fields are looked at; any other field type gives an empty array,
                    // which never matches.
                    const QByteArray text = m_table->Fields()[i].type == pxfAlpha ? m_table->Text(i) : QByteArray();
                    if (std::any_of(text.begin(), text.end(), [](char c) { return uchar(c) >= 0x80; })) {
                        if (!found.contains(text))
                            found << text;
                        break;
                    }
                }
            }
        } catch (const EDatabaseError &) {
        }
        return found;
    }

    // Rows the header counts that the data blocks do not hold (the chain may
    // have lost blocks); empty when there are none.
    QString unfoundRows() const
    {
        // A header counting the same as or fewer than the blocks hold is not reported here.
        if (m_table->HeaderRecordCount() <= quint32(m_table->RecordCount()))
            return QString();
        return QStringLiteral("%1: başlık %2 kayıt sayıyor, veri bloklarında yalnızca %3 kayıt var")
            .arg(m_file).arg(m_table->HeaderRecordCount()).arg(m_table->RecordCount());
    }

    // The values of the checked column (the key, else the first) of the
    // rows written, in order, and that column's name.
    const std::vector<QVariant> &written() const { return m_expected; }
    const QString &writtenColumn() const { return m_columns[m_key >= 0 ? m_key : 0].name; }

    // Writes the rows into `folder`, the refused ones into `refused`; checks
    // what was written. Returns the progress line.
    QString writeInto(const QString &folder, QTextStream &refused, int &refusedCount)
    {
        // The table is first created empty with this program's layout, then filled through a
        // connection named after the file, so the five imports never share a connection name.
        MemberStore::CreateTable(folder, m_file);
        const QString path = QDir(folder).filePath(m_file);
        const QString connection = QStringLiteral("zelvan-import-%1").arg(m_file);
        int written = 0;
        int refusedHere = 0;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(path);
            // The handle must be closed and released before removeDatabase, or Qt keeps the
            // connection in use. The guard does both on every exit, thrown errors included.
            const auto closeDb = qScopeGuard([&] {
                db.close();
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(connection);
            });
            // All of a table's rows go into one transaction, committed only after the last record.
            if (!db.open() || !db.transaction())
                throw EDatabaseError(QStringLiteral("'%1' yazılamadı: %2").arg(m_file, db.lastError().text()));
            QSqlQuery insert(db);
            QStringList marks;
            for (int i = 0; i < m_columns.size(); ++i)
                marks << QStringLiteral("?");
            // The table is named by the file's base name ("Uye" for Uye.db), and values are bound
            // by position, so m_columns must be in the same order as the columns CreateTable
            // makes.
            if (!insert.prepare(QStringLiteral("INSERT INTO \"%1\" VALUES (%2)")
                                    .arg(QFileInfo(m_file).completeBaseName(), marks.join(QLatin1Char(',')))))
                throw EDatabaseError(QStringLiteral("'%1' yazılamadı: %2").arg(m_file, insert.lastError().text()));
            // Keys are compared as text. Numeric keys are printed with 17 significant digits, so
            // 12 and 12.0 match while any two different doubles stay apart.
            QSet<QString> keys;
            QVector<QVariant> values(m_columns.size());
            for (int recno = 0; recno < m_table->RecordCount(); ++recno) {
                try {
                    m_table->ReadRecord(recno);
                    readValues(values);
                    if (m_key >= 0) {
                        const QVariant &key = values[m_key];
                        const QString keyText = m_columns[m_key].type == ftString ? key.toString()
                                                                                   : QString::number(key.toDouble(), 'g', 17);
                        // A row with a null or empty key is refused rather than written.
                        if (key.isNull() || keyText.isEmpty())
                            throw RefusedRow{QStringLiteral("%1 boş").arg(m_columns[m_key].name)};
                        if (keys.contains(keyText))
                            throw RefusedRow{QStringLiteral("%1 %2 daha önceki bir kayıtta da var")
                                                 .arg(m_columns[m_key].name, keyText)};
                        keys.insert(keyText);
                    }
                    for (int c = 0; c < values.size(); ++c)
                        insert.bindValue(c, storedForm(values[c], m_columns[c].type));
                    if (!insert.exec())
                        throw EDatabaseError(insert.lastError().text());
                    // What verify will expect is recorded only after the insert succeeds, so
                    // refused rows are left out. The blob lengths are appended one per blob
                    // column, giving each row a run of equal length.
                    m_expected.push_back(values[m_key >= 0 ? m_key : 0]);
                    for (int c = 0; c < values.size(); ++c)
                        if (m_columns[c].type == ftMemo || m_columns[c].type == ftGraphic)
                            m_expectedLengths.push_back(blobLength(values[c], m_columns[c].type));
                    ++written;
                } catch (const RefusedRow &r) {
                    // Each refused row gets one line: the file, its 1-based record number, the
                    // reason and the values read up to the point of refusal.
                    refused << m_file << QStringLiteral(", kayıt ") << recno + 1 << QStringLiteral(": ") << r.reason
                            << QStringLiteral("; aktarılmadı. ") << describe(values) << '\n';
                    ++refusedHere;
                } catch (const EDatabaseError &e) {
                    throw EDatabaseError(QStringLiteral("%1, kayıt %2: %3").arg(m_file).arg(recno + 1).arg(e.message()));
                }
            }
            insert.finish();
            if (!db.commit())
                throw EDatabaseError(QStringLiteral("'%1' yazılamadı: %2").arg(m_file, db.lastError().text()));
        }
        // The check runs after the commit and after the connection is closed, reading what
        // actually reached the file.
        verify(path, written);
        refusedCount += refusedHere;
        QString line = QStringLiteral("%1: %2 kayıt aktarıldı").arg(m_file).arg(written);
        // The rows were taken from the blocks; the header's count was wrong.
        if (m_table->HeaderRecordCount() != quint32(m_table->RecordCount()))
            line += QStringLiteral("; başlık %1 kayıt sayıyor, veri bloklarında %2 kayıt var")
                        .arg(m_table->HeaderRecordCount()).arg(m_table->RecordCount());
        if (refusedHere)
            line += QStringLiteral(", %1 kayıt aktarılamadı (%2)").arg(refusedHere).arg(QLatin1String(ParadoxImport::kErrorFile));
        if (!m_missing.isEmpty())
            line += QStringLiteral("; eski tabloda olmayan alanlar boş: %1").arg(m_missing.join(QStringLiteral(", ")));
        if (!m_unused.isEmpty())
            line += QStringLiteral("; aktarılmayan eski alanlar: %1").arg(m_unused.join(QStringLiteral(", ")));
        return line;
    }

private:
    void readValues(QVector<QVariant> &values) const
    {
        for (int c = 0; c < m_columns.size(); ++c) {
            const int i = m_source[c];
            // Each column starts as null, so nothing is left over from the previous row.
            values[c] = QVariant();
            if (i < 0)
                continue;
            const ParadoxField &f = m_table->Fields()[i];
            // Blank non-blob fields stay null. Blob fields are always read, and an empty blob
            // leaves the value null further down.
            if (!ParadoxTable::IsBlobType(f.type) && m_table->IsBlank(i))
                continue;
            switch (m_columns[c].type) {
            case ftString:
                // Numbers going into a text column are printed with 15 significant digits.
                values[c] = f.type == pxfAlpha ? text(m_table->Text(i))
                                               : QString::number(m_table->Number(i), 'g', 15);
                break;
            case ftFloat:
            case ftCurrency:
                if (f.type == pxfAlpha)
                    values[c] = numberFromText(m_columns[c].name, text(m_table->Text(i)));
                else
                    values[c] = m_table->Number(i);
                break;
            case ftDate: {
                const QDate d = m_table->Date(i);
                // Blank dates were already skipped, so only a date that is present but cannot be
                // read refuses the row.
                if (!d.isValid())
                    throw RefusedRow{QStringLiteral("%1 geçerli bir tarih değil").arg(m_columns[c].name)};
                values[c] = d;
                break;
            }
            case ftMemo: {
                // A memo may also come from an old text field, which is read directly rather than
                // through the blob file.
                const QByteArray bytes = f.type == pxfAlpha ? m_table->Text(i) : m_blobs->Blob(m_table->Bytes(i), f.length);
                if (!bytes.isEmpty())
                    values[c] = text(bytes);
                break;
            }
            case ftGraphic: {
                const QByteArray bytes = m_blobs->Blob(m_table->Bytes(i), f.length);
                if (!bytes.isEmpty())
                    values[c] = pictureBytes(bytes);
                break;
            }
            }
            // An empty text becomes null, whatever its source.
            if (values[c].typeId() == QMetaType::QString && values[c].toString().isEmpty())
                values[c] = QVariant();
        }
    }

    QString text(const QByteArray &bytes) const { return rtfDecode(bytes, m_codePage); }

    // When the text holds a comma, the comma is taken as the decimal separator and dots as
    // thousands separators. For example, "1.234,50" becomes "1234.50", which is 1234.5, while
    // "12.5" stays 12.5; text that still does not parse refuses the row.
    static QVariant numberFromText(const QString &field, QString s)
    {
        s = s.trimmed();
        if (s.isEmpty())
            return QVariant();
        if (s.contains(QLatin1Char(',')))
            s = s.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (!ok)
            throw RefusedRow{QStringLiteral("%1 bir sayı değil: \"%2\"").arg(field, s)};
        return d;
    }

    static QVariant storedForm(const QVariant &v, TFieldType type)
    {
        // A null is bound as a null of QByteArray kind for pictures and of QString kind for
        // everything else.
        if (v.isNull())
            return type == ftGraphic ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(QMetaType::fromType<QString>());
        if (type == ftDate)
            return v.toDate().toString(Qt::ISODate);
        return v;
    }

    // -1 for null matches the CASE expression in verify. Memos count their UTF-8 bytes because
    // SQLite's length() of a value cast to BLOB counts bytes.
    static qint64 blobLength(const QVariant &v, TFieldType type)
    {
        if (v.isNull())
            return -1;
        return type == ftMemo ? v.toString().toUtf8().size() : v.toByteArray().size();
    }

    // Null values are skipped, and line breaks in texts are flattened so the refused row stays on
    // a single line of the error file.
    QString describe(const QVector<QVariant> &values) const
    {
        QStringList parts;
        for (int c = 0; c < values.size(); ++c) {
            if (values[c].isNull())
                continue;
            QString shown;
            if (m_columns[c].type == ftGraphic)
                shown = QStringLiteral("(resim, %1 bayt)").arg(values[c].toByteArray().size());
            else if (m_columns[c].type == ftDate)
                shown = values[c].toDate().toString(QStringLiteral("dd.MM.yyyy"));
            else if (values[c].typeId() == QMetaType::Double)
                shown = QString::number(values[c].toDouble(), 'g', 15);
            else
                shown = values[c].toString().replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
            parts << QStringLiteral("%1=%2").arg(m_columns[c].name, shown);
        }
        return parts.join(QStringLiteral("; "));
    }

    // Reads the new table back: as many rows as were written, each with its
    // key (or first field) and every blob at its length, in the order written.
    void verify(const QString &path, int written) const
    {
        // A second, read-only connection under its own name, separate from the one that wrote the
        // table.
        const QString connection = QStringLiteral("zelvan-import-check-%1").arg(m_file);
        QString problem;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(path);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            // The select lists the checked column first, then one length per blob column in column
            // order, the same order in which m_expectedLengths was filled.
            QStringList select{QStringLiteral("\"%1\"").arg(m_columns[m_key >= 0 ? m_key : 0].name)};
            for (const TColumnDef &c : m_columns)
                if (c.type == ftMemo || c.type == ftGraphic)
                    select << QStringLiteral("CASE WHEN \"%1\" IS NULL THEN -1 ELSE length(CAST(\"%1\" AS BLOB)) END").arg(c.name);
            if (!db.open()) {
                problem = db.lastError().text();
            } else {
                QSqlQuery q(db);
                q.setForwardOnly(true);
                if (!q.exec(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY rowid")
                                .arg(select.join(QStringLiteral(", ")), QFileInfo(m_file).completeBaseName()))) {
                    problem = q.lastError().text();
                } else {
                    // The number of blob columns per row, which is also the stride into
                    // m_expectedLengths.
                    const int blobs = int(select.size()) - 1;
                    int row = 0;
                    while (problem.isEmpty() && q.next()) {
                        if (row >= written) {
                            problem = QStringLiteral("yazılandan fazla kayıt var");
                            break;
                        }
                        const QVariant want = m_expected[size_t(row)];
                        const QVariant got = q.value(0);
                        // A null matches only a null. Otherwise a text key is compared as text and
                        // a numeric key as a double.
                        const bool sameKey = want.isNull() ? got.isNull()
                                             : m_columns[m_key >= 0 ? m_key : 0].type == ftString
                                                 ? got.toString() == want.toString()
                                                 : got.toDouble() == want.toDouble();
                        if (!sameKey)
                            problem = QStringLiteral("%1. kayıt okunan değerle aynı değil").arg(row + 1);
                        for (int b = 0; b < blobs && problem.isEmpty(); ++b)
                            if (q.value(b + 1).toLongLong() != m_expectedLengths[size_t(row) * blobs + b])
                                problem = QStringLiteral("%1. kaydın blob uzunluğu tutmuyor").arg(row + 1);
                        ++row;
                    }
                    // This catches a table that came back with fewer rows than were written.
                    if (problem.isEmpty() && row != written)
                        problem = QStringLiteral("%1 kayıt yazıldı, %2 kayıt okundu").arg(written).arg(row);
                }
            }
            db.close();
        }
        // removeDatabase comes after the block, once the QSqlDatabase handle has gone out of
        // scope.
        QSqlDatabase::removeDatabase(connection);
        if (!problem.isEmpty())
            throw EDatabaseError(QStringLiteral("%1: yazılan tablo denetlenirken: %2").arg(m_file, problem));
    }

    QString m_file;
    std::unique_ptr<ParadoxTable> m_table;
    std::unique_ptr<MbFile> m_blobs;
    QList<TColumnDef> m_columns;
    QList<int> m_source; // old field of each of our columns, -1 when absent
    QStringList m_missing;
    QStringList m_unused;
    int m_key = -1;
    int m_codePage = 0;
    std::vector<QVariant> m_expected;
    std::vector<qint64> m_expectedLengths;
};

using Tables = std::vector<std::unique_ptr<TableImport>>;

// Looks up the import of `file` with no check that it was found; the calls shown pass "Uye.db" and
// "Aidat.db", both of which are in kImportOrder.
const TableImport &tableOf(const Tables &tables, const char *file)
{
    return **std::find_if(tables.begin(), tables.end(), [&](const auto &t) { return t->file() == QLatin1String(file); });
}

// Asks for the code page of the tables whose header names none we can read,
// showing the members' names first.
void decideCodePage(const Tables &tables, const ParadoxImport::CodePageChoice &choose)
{
    ParadoxImport::CodePageQuestion question;
    // The tables are walked in reverse, so the member table, last in kImportOrder, gives its
    // samples first. The kCodePageSamples quota is shared, so each later table gets only what
    // remains.
    for (auto t = tables.rbegin(); t != tables.rend(); ++t) {
        if ((*t)->codePage())
            continue;
        question.tables << QStringLiteral("%1 (%2)").arg((*t)->file()).arg((*t)->headerCodePage());
        for (const QByteArray &text : (*t)->samples(kCodePageSamples - int(question.asDos.size()))) {
            // Each sample is decoded both as code page 857 and as 1254, so the operator can see
            // which reading is right. Samples whose 857 reading was already shown are skipped.
            const QString dos = rtfDecode(text, 857);
            if (question.asDos.contains(dos))
                continue; // the same place in two tables
            question.asDos << dos;
            question.asWindows << rtfDecode(text, 1254);
        }
    }
    if (question.tables.isEmpty())
        return;
    // Without a chooser the answer counts as 0. Anything but 857 or 1254 refuses the whole import.
    const int chosen = choose ? choose(question) : 0;
    if (chosen != 857 && chosen != 1254)
        throw EDatabaseError(QStringLiteral("%1: başlıktaki kod sayfası bilinmiyor; Türkçe harfler yanlış okunacağından aktarım yapılmadı.")
                                 .arg(question.tables.join(QStringLiteral(", "))));
    // The choice applies to every table still undecided.
    for (const auto &t : tables)
        if (!t->codePage())
            t->setCodePage(chosen);
}

// The dues rows whose member did not come across, named by member number;
// empty when every row has its member.
QString duesWithoutMember(const Tables &tables)
{
    const TableImport &members = tableOf(tables, "Uye.db");
    const TableImport &dues = tableOf(tables, "Aidat.db");
    Q_ASSERT(members.writtenColumn() == QLatin1String("KayitNo") && dues.writtenColumn() == QLatin1String("KayitNo"));
    QSet<double> present;
    for (const QVariant &no : members.written())
        present.insert(no.toDouble());
    QStringList numbers;
    QSet<QString> named;
    int rows = 0;
    // A null member number counts as a missing member and is shown as "boş". Each row adds to
    // `rows`, but each number is named once: three dues rows of missing member 7 give 3 rows and
    // the list "7".
    for (const QVariant &no : dues.written()) {
        if (!no.isNull() && present.contains(no.toDouble()))
            continue;
        ++rows;
        const QString shown = no.isNull() ? QStringLiteral("boş") : QString::number(no.toDouble(), 'g', 15);
        if (!named.contains(shown)) {
            named.insert(shown);
            numbers << shown;
        }
    }
    if (!rows)
        return QString();
    // Names at most kNumbersShown numbers and gives only a count for the rest.
    QString list = numbers.mid(0, kNumbersShown).join(QStringLiteral(", "));
    if (numbers.size() > kNumbersShown)
        list += QStringLiteral(" ve %1 numara daha").arg(numbers.size() - kNumbersShown);
    return QStringLiteral("%1: %2 aidat kaydının üyesi aktarılan üyeler arasında yok (KayitNo %3)").arg(dues.file()).arg(rows).arg(list);
}

} // namespace

namespace ParadoxImport {

// A quick test on the first six bytes of Uye.db, in whatever letter case it is found, without
// opening the table through pxlib.
bool HoldsOldTables(const QString &folder)
{
    const QString uye = findFile(QDir(folder), QStringLiteral("Uye.db"));
    if (uye.isEmpty())
        return false;
    // The start of a Paradox table's header: record size, header size (whole
    // kilobytes), file type (0 or 2 for a table), block size in kilobytes.
    QFile f(uye);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(6);
    if (head.size() < 6)
        return false;
    const auto *b = reinterpret_cast<const uchar *>(head.constData());
    const int recordSize = b[0] | b[1] << 8;
    const int headerSize = b[2] | b[3] << 8;
    const int blockKb = b[5];
    // The header size must be a whole multiple of 1024 and no larger than the file.
    return recordSize > 0 && headerSize > 0 && headerSize % 0x400 == 0 && f.size() >= headerSize
           && (b[4] == pxfFileTypIndexDB || b[4] == pxfFileTypNonIndexDB)
           && (blockKb == 1 || blockKb == 2 || blockKb == 3 || blockKb == 4 || blockKb == 8 || blockKb == 16 || blockKb == 32);
}

void Recover(const QString &folder)
{
    StagedReplace::Recover(QDir(folder), QLatin1String(kWorkFolder));
}

QStringList Run(const QString &oldFolder, const QString &folder, const std::function<void(const QString &)> &progress,
                const std::function<void(const QDir &)> &addFiles, const CodePageChoice &chooseCodePage)
{
    const QDir oldDir(QDir::cleanPath(QDir(oldFolder).absolutePath()));
    const QDir dir(QDir::cleanPath(QDir(folder).absolutePath()));
    if (!oldDir.exists())
        throw EDatabaseError(QStringLiteral("Eski tabloların klasörü yok: %1").arg(QDir::toNativeSeparators(oldDir.path())));
    // A staging folder left by an interrupted run is dealt with before anything else is checked.
    if (dir.exists())
        Recover(dir.path());
    // True when the old and new folders are the same directory after resolving links; files with
    // the tables' names are then expected there and are not refused.
    const bool inPlace = dir.exists() && QFileInfo(oldDir.path()).canonicalFilePath() == QFileInfo(dir.path()).canonicalFilePath();

    // Refusals first, before anything is written.
    for (const QString &file : MemberStore::TableFiles()) {
        const QString present = findFile(dir, file);
        if (present.isEmpty())
            continue;
        // A file there that is already SQLite means a register exists, whether or not the import
        // is in place.
        if (isOurTable(present))
            throw EDatabaseError(QStringLiteral("%1 zaten bir kayıt defteri içeriyor; aktarım yalnızca boş bir klasöre yapılır.")
                                     .arg(QDir::toNativeSeparators(dir.path())));
        if (!inPlace)
            throw EDatabaseError(QStringLiteral("%1 içinde başka bir '%2' dosyası var; aktarım yalnızca boş bir klasöre yapılır.")
                                     .arg(QDir::toNativeSeparators(dir.path()), QFileInfo(present).fileName()));
    }
    QStringList oldFiles;
    if (inPlace) {
        // The old files are gathered now so that Commit can move them into Eski later.
        oldFiles = oldTableFiles(dir);
        // A list of refused rows left by an earlier try that was not made.
        QFile::remove(dir.filePath(QLatin1String(kErrorFile)));
        const QDir old(dir.filePath(QLatin1String(kOldFolder)));
        // Each old file must be missing from Eski, or moving it there later would meet a file of
        // the same name.
        for (const QString &name : oldFiles)
            if (QFileInfo::exists(old.filePath(name)))
                throw EDatabaseError(QStringLiteral("'%1' klasöründe zaten bir '%2' var; eski tablolar oraya taşınamaz.")
                                         .arg(QDir::toNativeSeparators(old.path()), name));
    }
    Tables tables;
    // Building every TableImport opens and checks all five old tables before the target folder is
    // even created.
    for (const char *file : kImportOrder)
        tables.push_back(std::make_unique<TableImport>(oldDir, QString::fromLatin1(file)));
    decideCodePage(tables, chooseCodePage);

    if (!dir.exists() && !QDir().mkpath(dir.path()))
        throw EDatabaseError(QStringLiteral("Klasör oluşturulamadı: %1").arg(QDir::toNativeSeparators(dir.path())));
    // All tables are built in the staging folder; the register folder itself is left alone until
    // Commit.
    QDir work = StagedReplace::Begin(dir, QLatin1String(kWorkFolder));
    QStringList lacking;
    try {
        QString refusedText;
        QTextStream refusedRows(&refusedText);
        int refused = 0;
        for (const auto &t : tables) {
            progress(t->writeInto(work.path(), refusedRows, refused));
            // The tables' unfoundRows lines are gathered into `lacking`.
            if (!t->unfoundRows().isEmpty())
                lacking << t->unfoundRows();
        }
        const QString orphans = duesWithoutMember(tables);
        if (!orphans.isEmpty())
            progress(orphans);
        // Destroys the TableImports, and with them their ParadoxTable and MbFile objects, before
        // the old files are moved.
        tables.clear();
        // The register's tables the old program did not have start empty.
        for (const QString &file : MemberStore::TableFiles())
            if (MemberStore::FileVersion(file) > 1)
                MemberStore::CreateTable(work.path(), file);
        const QString errorPath = dir.filePath(QLatin1String(kErrorFile));
        if (refused)
            lacking.prepend(QStringLiteral("%1 kayıt aktarılamadı (bkz. %2)").arg(refused).arg(QDir::toNativeSeparators(errorPath)));
        // Old tables stay in their place unless all they hold came across;
        // the list of refused rows then goes beside them.
        const bool leaveOld = inPlace && !lacking.isEmpty();
        if (refused) {
            // When the old tables stay, the error file goes straight into the register folder.
            // Otherwise it is written into the staging folder and arrives with the commit.
            QSaveFile errors(leaveOld ? errorPath : work.filePath(QLatin1String(kErrorFile)));
            if (!errors.open(QIODevice::WriteOnly) || errors.write(refusedText.toUtf8()) < 0 || !errors.commit())
                throw EDatabaseError(QStringLiteral("'%1' yazılamadı: %2").arg(QLatin1String(kErrorFile), errors.errorString()));
        }
        // When the import is in place and some rows are lacking, this throws after writing the
        // error file. The catch below removes the staging folder, so the register folder changes
        // only by that file.
        if (leaveOld)
            throw EDatabaseError(QStringLiteral("%1. Eski tablolar ancak bütün kayıtları aktarılınca \"%2\" klasörüne taşınır; "
                                                "yerlerinde, değiştirilmeden bırakıldılar ve kayıt defteri kurulmadı. Eksik kayıtlarla "
                                                "aktarmak için tabloları başka bir klasöre aktarın: zelvan --import-paradox ESKİ_KLASÖR YENİ_KLASÖR")
                                     .arg(lacking.join(QStringLiteral("; ")), QLatin1String(kOldFolder)));
        // The caller may add files to the staging folder so that they arrive in the same commit.
        if (addFiles)
            addFiles(work);
    } catch (...) {
        // Clearing comes first so the old tables are released, then the staging folder is removed
        // and the error is thrown again.
        tables.clear();
        work.removeRecursively();
        throw;
    }
    // The old tables (when they were in the register folder) go to Eski.
    StagedReplace::Commit(dir, QLatin1String(kWorkFolder), QLatin1String(ParadoxImport::kOldFolder), oldFiles);
    return lacking;
}

} // namespace ParadoxImport
