/*
 * Turns the rows of a member sheet into a plan of additions, updates and skipped rows, and later
 * writes that plan into the register. The constructor reads the register's members once, runs
 * every cell through Value and matches each row to at most one member, by identity number or by
 * name and birth year. It stores the accepted values packed in m_columns order. Planned summarises
 * the plan; Apply opens the register again in a transaction, re-reads it and refuses the whole
 * import if anything the plan relied on has changed since. Otherwise it writes new members through
 * NewMembers and updates row by row, with Connection holding the private database connection.
 */
#include "member_import.h"

#include "db_error.h"
#include "identity_number.h"
#include "member_columns.h"
#include "member_store.h"
#include "register_location.h"
#include "rtf_code_page.h"
#include "server/server_connection.h"
#include "server/server_schema.h"
#include "sheet_values.h"
#include "turkish_text.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QFileInfo>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// File name of the members table in a folder register, and the table name MemberStore is asked for
// its column list.
const QString kMembers = QStringLiteral("Uye.db");

// Null for a name that is not a column of the members table, which makes Value ignore that cell.
const TColumnDef *columnOf(const QString &field)
{
    for (const TColumnDef &c : MemberStore::Columns(kMembers))
        if (c.name == field)
            return &c;
    return nullptr;
}

QString cellText(const QVariant &cell)
{
    // Whole numbers below 1e15 are written with no decimal part, so an 11-digit identity number
    // stored as a number comes out as its digits rather than in exponent form; other numbers get
    // up to 15 significant digits.
    if (cell.typeId() == QMetaType::Double) {
        const double d = cell.toDouble();
        return d == std::floor(d) && std::abs(d) < 1e15 ? QString::number(d, 'f', 0) : QString::number(d, 'g', 15);
    }
    // Dates read as text in the same dd.MM.yyyy form the export writes.
    if (cell.typeId() == QMetaType::QDate)
        return cell.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    return cell.toString().trimmed();
}

// Letters, digits and signs only, in upper case: "A Rh +" -> "ARH+".
QString squeezed(const QString &text)
{
    QString out;
    for (const QChar c : turkishUpper(text))
        if (!c.isSpace() && c != QLatin1Char('(') && c != QLatin1Char(')') && c != QLatin1Char('.'))
            out += c;
    return out;
}

// A blood group as the form's list writes it ("A rh (+)"), from the usual
// spellings: "A Rh+", "a rh pozitif", "0-", "O RH (-)", "AB+"; empty when none.
QString bloodGroup(const QString &text)
{
    // "O RH (-)" squeezes to "ORH-", loses RH to become "O-", and its letter O turns into 0,
    // giving "0 rh (-)"; "a rh pozitif" becomes "A+" and then "A rh (+)". The words are searched
    // in upper case with the dotted capital İ, as turkishUpper writes them.
    QString s = squeezed(text);
    s.replace(QStringLiteral("POZİTİF"), QStringLiteral("+")).replace(QStringLiteral("NEGATİF"), QStringLiteral("-"));
    s.remove(QStringLiteral("RH"));
    // Fewer than two characters, or no sign at the end, means no group, so "+" alone and "AB" are
    // refused.
    if (s.size() < 2 || (!s.endsWith(QLatin1Char('+')) && !s.endsWith(QLatin1Char('-'))))
        return QString();
    QString group = s.left(s.size() - 1);
    if (group == QLatin1String("O"))
        group = QStringLiteral("0");
    if (group != QLatin1String("A") && group != QLatin1String("B") && group != QLatin1String("AB") && group != QLatin1String("0"))
        return QString();
    return QStringLiteral("%1 rh (%2)").arg(group, s.right(1));
}

// A value from a fixed list, matched without regard to case and to the
// dots on i; empty when it is not one of `spellings`.
QString fromList(const QString &text, const QList<QPair<QString, QStringList>> &spellings)
{
    // Both sides are squeezed, so "bay", "BAY" and "B a y" all match the spelling "Bay".
    const QString s = squeezed(text);
    for (const auto &[value, forms] : spellings)
        for (const QString &form : forms)
            if (squeezed(form) == s)
                return value;
    return QString();
}

// A sheet's totals line ("TOPLAM", "Genel Toplam:") in the name column: a
// sum under the list, not a member.
bool isTotalsLine(const QString &name)
{
    // Inner spaces are collapsed and trailing colons dropped, so "Genel  Toplam:" becomes "GENEL
    // TOPLAM".
    QString s = turkishUpper(name.simplified());
    while (s.endsWith(QLatin1Char(':')))
        s.chop(1);
    static const QStringList labels{QStringLiteral("TOPLAM"),      QStringLiteral("GENEL TOPLAM"),
                                    QStringLiteral("ARA TOPLAM"),  QStringLiteral("TOPLAMLAR"),
                                    QStringLiteral("YEKÛN"),       QStringLiteral("YEKUN")};
    return labels.contains(s.trimmed());
}

// The key a member is matched by when no identity number is given.
QString nameKey(const QString &name, double birthYear)
{
    // The year is written without decimals: "a  b" born 1980 gives "A B|1980"; the sheet side and
    // the stored side use the same rules, so they meet on one key.
    return turkishUpper(name.simplified()) + QLatin1Char('|') + QString::number(birthYear, 'f', 0);
}

[[noreturn]] void refused(const QString &what, const QSqlError &error)
{
    // Never returns; `what` names the statement or the sheet rows, and the driver's own text
    // follows.
    throw EDatabaseError(QStringLiteral("Üyeler yazılamadı (%1): %2").arg(what, error.text()));
}

// A stored member as matching needs it: register number, nationality, rowid and version (the
// server's, 0 in a folder).
struct Existing {
    double kayitNo;
    QString nationality;
    qint64 rowid;
    int version;
};

// The register's members as the matching needs them.
struct Members {
    // When two members share an identity number, the last one read is kept.
    QHash<QString, Existing> byNumber;      // by identity number
    QMultiHash<QString, Existing> byName;   // by nameKey
    // Every register number in use, so a sheet's own number that is already taken can be refused.
    QSet<double> numbers;
    // The highest number in use; stays 0 on an empty register.
    double last = 0;
};

// The members a row's values describe: the one with its identity number,
// or, without one, those with its name and birth year.
QList<Existing> described(const Members &members, const QVariantMap &values)
{
    // With an identity number the name is never consulted, so a row with a new number becomes a
    // new member even when its name and birth year match someone.
    const QString number = values.value(QStringLiteral("KimlikNo")).toString();
    if (!number.isEmpty())
        return members.byNumber.contains(number) ? QList<Existing>{members.byNumber.value(number)} : QList<Existing>{};
    const QString name = values.value(QStringLiteral("AdiSoyadi")).toString();
    const QVariant birth = values.value(QStringLiteral("Dyili"));
    // Without a name or a birth year nothing can be matched, and the row is treated as new.
    return name.isEmpty() || !birth.isValid() ? QList<Existing>{} : members.byName.values(nameKey(name, birth.toDouble()));
}

// A private connection to the register: its members file, or its database
// on a server (refused when the role may only read); whatever transaction is
// left open is rolled back on leaving.
class Connection {
public:
    // A UUID in the name keeps this instance's entry in Qt's connection registry apart from every
    // other open one.
    explicit Connection(const QString &where)
        : m_name(QStringLiteral("zelvan-members-import-%1").arg(QUuid::createUuid().toString(QUuid::Id128))),
          m_server(RegisterLocation::IsServer(where))
    {
        // A constructor that throws runs no destructor, so the half-opened connection is released
        // here before the exception goes on.
        try {
            m_server ? openServer(where) : openFolder(where);
        } catch (...) {
            release();
            throw;
        }
    }
    ~Connection() { release(); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // false: the connection is looked up without being opened again.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    bool server() const { return m_server; }
    void begin()
    {
        // m_open is set only once the transaction really started, so release rolls back only a
        // transaction that exists.
        if (!db().transaction())
            refused(QStringLiteral("işlem başlatılamadı"), db().lastError());
        m_open = true;
    }
    void commit()
    {
        if (!db().commit())
            refused(QStringLiteral("işlem tamamlanamadı"), db().lastError());
        m_open = false;
    }

    // Every member's number, identity, name, birth year and nationality,
    // with its row and (on a server) version.
    Members read() const
    {
        Members members;
        QSqlQuery q(db());
        q.setForwardOnly(true);
        // In a folder a constant 0 takes the version's place, so the column positions read below
        // are the same on both kinds of register.
        if (!q.exec(QStringLiteral(R"(SELECT rowid, "KayitNo", "KimlikNo", "AdiSoyadi", "Dyili", "Uyrugu", %1 FROM "Uye")")
                        .arg(m_server ? QStringLiteral("surum") : QStringLiteral("0"))))
            throw EDatabaseError(QStringLiteral("Üyeler okunamadı: %1").arg(q.lastError().text()));
        while (q.next()) {
            // Positions: 0 rowid, 1 number, 2 identity number, 3 name, 4 birth year, 5
            // nationality, 6 version.
            const Existing e{q.value(1).toDouble(), q.value(5).toString(), q.value(0).toLongLong(), q.value(6).toInt()};
            members.numbers.insert(e.kayitNo);
            members.last = qMax(members.last, e.kayitNo);
            // Stored identity numbers are trimmed, and blank ones are left out so they never
            // match.
            if (const QString number = q.value(2).toString().trimmed(); !number.isEmpty())
                members.byNumber.insert(number, e);
            // A member without a birth year cannot be found by name.
            if (!q.value(4).isNull())
                members.byName.insert(nameKey(q.value(3).toString(), q.value(4).toDouble()), e);
        }
        return members;
    }

private:
    void openServer(const QString &uri)
    {
        QSqlDatabase db = ServerConnection::Open(uri, m_name);
        // Checked before any reading, so a read-only role gets this message before a preview is
        // built.
        if (!ServerConnection::CanWrite(db))
            throw EDatabaseError(QStringLiteral("Veritabanı rolünüz yalnızca okuma izni veriyor; kayıt defterine hiçbir üye "
                                                "yazılmadı."));
    }
    void openFolder(const QString &folder)
    {
        const QString path = QDir(folder).filePath(kMembers);
        // Checked first because opening a missing file with SQLite would create an empty database.
        if (!QFileInfo::exists(path))
            throw EDatabaseError(QStringLiteral("%1 içinde üye tablosu yok.").arg(QDir::toNativeSeparators(folder)));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // Waits up to 2000 ms for a lock held by another program instead of failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
        if (!db.open())
            throw EDatabaseError(QStringLiteral("Üye tablosu açılamadı: %1").arg(db.lastError().text()));
    }
    void release()
    {
        {
            // The handle lives in this inner block so it is destroyed before removeDatabase, which
            // expects no copy of the connection to remain; a transaction that was begun and not
            // committed is rolled back.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (m_open && db.isOpen())
                db.rollback();
        }
        if (m_server) {
            ServerConnection::Close(m_name);
        } else {
            QSqlDatabase::database(m_name, false).close();
            QSqlDatabase::removeDatabase(m_name);
        }
    }

    QString m_name;
    bool m_server;
    bool m_open = false;
};

// Dates go to the database as ISO text (yyyy-MM-dd); every other value goes as it is.
QVariant stored(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    return v;
}

// New members written several hundred a statement on a server, where each
// statement costs a round trip, and one a statement into a folder's file,
// which SQLite writes quickest so. A field without a value is written NULL,
// as a row left without it is.
class NewMembers {
public:
    // The prepared statements are reused, so `fields` fixes the column order of every member
    // added.
    NewMembers(const QSqlDatabase &db, const QStringList &fields, bool server)
        : m_db(db), m_fields(fields), m_atOnce(server ? 500 : 1)
    {
    }
    // Takes a member's values; returns how many members were written now.
    int add(const QVariantMap &values, int sheetRow)
    {
        // Values are appended in m_fields order; a field missing from the map gives an invalid
        // QVariant, which is written as NULL.
        for (const QString &f : m_fields)
            m_values << stored(values.value(f));
        m_sheetRows << sheetRow;
        // In a folder m_atOnce is 1, so each member is written as soon as it is added.
        return m_sheetRows.size() == m_atOnce ? flush() : 0;
    }
    // Writes the members taken and not written yet; returns how many.
    int flush()
    {
        const int rows = int(m_sheetRows.size());
        if (rows == 0)
            return 0;
        // Two cached statements: one for full batches and one for a shorter last batch, prepared
        // again only when its row count differs from last time. With 1203 members on a server, two
        // batches of 500 share m_full and the last 203 prepare m_rest.
        std::optional<QSqlQuery> &q = rows == m_atOnce ? m_full : m_rest;
        if (!q || (rows != m_atOnce && rows != m_restRows)) {
            QStringList quoted;
            for (const QString &f : m_fields)
                quoted << ServerSchema::Quoted(f);
            // One placeholder group per row, fields × rows parameters in all: 500 rows of 30
            // fields bind 15000 values.
            const QString row = QLatin1Char('(') + QStringList(m_fields.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
            const QString sql = QStringLiteral(R"(INSERT INTO "Uye" (%1) VALUES %2)")
                                    .arg(quoted.join(QLatin1Char(',')), QStringList(rows, row).join(QLatin1Char(',')));
            q.emplace(m_db);
            if (!q->prepare(sql))
                refused(QStringLiteral("yeni üyeler"), q->lastError());
            if (rows != m_atOnce)
                m_restRows = rows;
        }
        // Positions run through the rows in turn, m_fields.size() values per row, in the order add
        // stored them.
        for (int i = 0; i < m_values.size(); ++i)
            q->bindValue(i, m_values[i]);
        // The error names the sheet rows of the failed statement: one row, or the batch's range.
        if (!q->exec())
            refused(rows == 1 ? QStringLiteral("satır %1").arg(m_sheetRows.first())
                              : QStringLiteral("satır %1–%2").arg(m_sheetRows.first()).arg(m_sheetRows.last()),
                    q->lastError());
        // Cleared only after success; on failure refused throws, and Apply's Connection rolls the
        // transaction back.
        m_values.clear();
        m_sheetRows.clear();
        return rows;
    }

private:
    QSqlDatabase m_db;
    QStringList m_fields;
    int m_atOnce;
    QVariantList m_values;
    QList<int> m_sheetRows;
    std::optional<QSqlQuery> m_full, m_rest; // a full statement's, and the last one's
    int m_restRows = -1;
};

} // namespace

QVariant MemberImport::Value(const QString &field, const QVariant &cell, QString *problem)
{
    // The problem is cleared first, so an empty text on return means the value, or the lack of
    // one, is acceptable.
    problem->clear();
    const TColumnDef *column = columnOf(field);
    const QString text = cellText(cell);
    // Unknown fields, missing cells and blank text give no value and no problem: the row simply
    // leaves the field out.
    if (!column || !cell.isValid() || text.isEmpty())
        return QVariant();
    const QString caption = MemberColumns::CaptionOf(field);
    // Every refusal is prefixed with the field's caption and returns an invalid value.
    const auto wrong = [&](const QString &why) {
        *problem = QStringLiteral("%1: %2").arg(caption, why);
        return QVariant();
    };
    switch (column->type) {
    case ftDate: {
        // Both real date cells and text dates go through SheetValues::ToDate.
        const QDate d = SheetValues::ToDate(cell);
        if (!d.isValid())
            return wrong(QStringLiteral("\"%1\" geçerli bir tarih değil").arg(text));
        return d;
    }
    case ftCurrency: {
        bool ok = false;
        const double amount = SheetValues::ToNumber(cell, &ok);
        return ok ? QVariant(amount) : wrong(QStringLiteral("\"%1\" bir tutar değil").arg(text));
    }
    case ftFloat: {
        if (field == QLatin1String("Dyili")) {
            // A birth date column gives its year.
            const bool dateLike = cell.typeId() == QMetaType::QDate || text.contains(QLatin1Char('.'))
                                  || text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('-'));
            // A numeric cell is never date-like, since cellText writes 1975 with no dot;
            // "12.05.1975" gives 1975 and "1975" is read as an integer. A year outside 1880 to the
            // current year, such as "75", is refused.
            const QDate d = dateLike ? SheetValues::ToDate(cell) : QDate();
            bool ok = false;
            const int year = d.isValid() ? d.year() : text.toInt(&ok);
            if ((!d.isValid() && !ok) || year < 1880 || year > QDate::currentDate().year())
                return wrong(QStringLiteral("\"%1\" geçerli bir doğum yılı değil").arg(text));
            return double(year);
        }
        bool ok = false;
        const double n = SheetValues::ToNumber(cell, &ok);
        // A register number must be whole and at least 1; 12.5 and 0 are refused.
        if (!ok || (field == QLatin1String("KayitNo") && (n < 1 || n != std::floor(n))))
            return wrong(QStringLiteral("\"%1\" geçerli bir sayı değil").arg(text));
        return n;
    }
    // A photo is never taken from a sheet.
    case ftGraphic:
        return QVariant();
    case ftString:
    case ftMemo:
        break;
    }
    // A memo keeps its inner line breaks and only loses outer spaces; a short text has every run
    // of white space collapsed to one space. A cell that is not text, such as a number or date,
    // uses cellText's form instead, so a numeric identity number keeps all its digits. Any column
    // type the switch does not name also ends up here as text.
    QString value = column->type == ftMemo ? cell.toString().trimmed() : text.simplified();
    if (cell.typeId() != QMetaType::QString)
        value = text;
    if (field == QLatin1String("KanGrubu")) {
        value = bloodGroup(value);
        if (value.isEmpty())
            return wrong(QStringLiteral("\"%1\" kan grupları listesinde yok").arg(text));
    } else if (field == QLatin1String("Cinsiyeti")) {
        value = fromList(value, {{QStringLiteral("Kadın"), {QStringLiteral("K"), QStringLiteral("Kadın"), QStringLiteral("Bayan")}},
                                 {QStringLiteral("Erkek"), {QStringLiteral("E"), QStringLiteral("Erkek"), QStringLiteral("Bay")}}});
        if (value.isEmpty())
            return wrong(QStringLiteral("\"%1\" Kadın ya da Erkek değil").arg(text));
    } else if (field == QLatin1String("MedeniHali")) {
        value = fromList(value, {{QStringLiteral("Bekar"), {QStringLiteral("Bekar"), QStringLiteral("Bekâr")}},
                                 {QStringLiteral("Evli"), {QStringLiteral("Evli")}}});
        if (value.isEmpty())
            return wrong(QStringLiteral("\"%1\" Bekar ya da Evli değil").arg(text));
    } else if (field == QLatin1String("KimlikNo")) {
        // Spaces inside an identity number are dropped: "123 456" becomes "123456".
        value.remove(QLatin1Char(' '));
    } else if (field == QLatin1String("Eposta")) {
        static const QRegularExpression plausible(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s.]{2,}$"));
        if (!plausible.match(value).hasMatch())
            return wrong(QStringLiteral("\"%1\" geçerli bir e-posta adresi değil").arg(text));
    }
    // Length is counted in characters against the column's declared size; a size of 0 or less sets
    // no limit.
    if (column->size > 0 && value.size() > column->size)
        return wrong(QStringLiteral("en çok %1 karakter olabilir (%2 karakter yazılmış)").arg(column->size).arg(value.size()));
    // The printed reports use the Turkish code page, as the form insists.
    for (const QChar c : value)
        if (rtfTurkishByte(c) < 0)
            return wrong(QStringLiteral("yazdırılamayan karakter: %1").arg(c));
    return value;
}

MemberImport::MemberImport(const QString &where, const SheetRows &rows, int headerRow, const QStringList &fields,
                           const QDate &today)
    : MemberImport(
          where,
          [&rows](const SheetReader::RowSink &take) {
              // Copies each row of the in-memory sheet to the sink and stops as soon as the sink
              // returns false.
              for (QVariantList row : rows)
                  if (!take(row))
                      return;
          },
          headerRow, fields, today)
{
}

MemberImport::MemberImport(const QString &where, const RowSource &rows, int headerRow, const QStringList &fields,
                           const QDate &today)
    : m_where(where)
{
    // The number goes in beside the values: a new member's is known only
    // once every row has been seen.
    for (const QString &f : fields)
        if (!f.isEmpty() && f != QLatin1String("KayitNo") && !m_columns.contains(f))
            m_columns << f;
    // What the form gives a new member, for the fields the sheet has no
    // column for (an empty cell of a column is the sheet's own say).
    const bool giveDate = !fields.contains(QStringLiteral("Tarih"));
    // GirisTarihi is filled from Tarih only when the sheet has a Tarih column and no GirisTarihi
    // one; with neither column, new members get only today's Tarih.
    const bool giveEntry = !giveDate && !fields.contains(QStringLiteral("GirisTarihi"));
    const bool giveNationality = !fields.contains(QStringLiteral("Uyrugu"));
    // These three are appended to the packed columns when the sheet has no column for them, so the
    // defaults set below have a slot.
    for (const QString &f : {QStringLiteral("Tarih"), QStringLiteral("GirisTarihi"), QStringLiteral("Uyrugu")})
        if (!m_columns.contains(f))
            m_columns << f;
    Members members;
    {
        // The connection lives only in this block and is closed before the sheet is read.
        Connection c(where);
        members = c.read();
        // On a server the counter may be past every number in use (numbers
        // taken for members not saved): the preview numbers as it will.
        if (c.server()) {
            QSqlDatabase db = c.db();
            // PeekNumber gives the counter's next number, so one less counts as the last used:
            // with numbers up to 120 in use and the counter at 131, new members are previewed from
            // 131.
            members.last = qMax(members.last, ServerSchema::PeekNumber(db, QStringLiteral("Uye"), QStringLiteral("KayitNo")) - 1);
        }
    }
    double lastNumber = members.last;
    QHash<QString, int> seen; // match key -> the sheet row that had it
    // Own numbers of accepted new rows, mapped to the sheet row that gave them.
    QHash<double, int> numbersInFile;
    // r is the 0-based sheet row; rows up to headerRow and wholly blank rows are dropped without
    // an entry in m_rows.
    int r = -1;
    rows([&](const QVariantList &cells) {
        if (++r <= headerRow || std::all_of(cells.begin(), cells.end(), [](const QVariant &v) { return cellText(v).isEmpty(); }))
            return true;
        TRow row;
        // 1-based, for the messages.
        row.sheetRow = r + 1;
        QVariantMap values; // field -> value
        // Cells past the mapped fields, and fields past the row's cells, are ignored; a cell with
        // a problem keeps its value out of the map.
        for (int c = 0; c < fields.size() && c < cells.size(); ++c) {
            if (fields[c].isEmpty())
                continue;
            QString problem;
            const QVariant v = Value(fields[c], cells[c], &problem);
            if (!problem.isEmpty())
                row.problems << problem;
            else if (v.isValid())
                values.insert(fields[c], v);
        }
        const QString number = values.value(QStringLiteral("KimlikNo")).toString();
        const QString name = values.value(QStringLiteral("AdiSoyadi")).toString();
        const QVariant birth = values.value(QStringLiteral("Dyili"));
        // The # prefix marks identity-number keys, so they are kept apart from name keys.
        const QString key = !number.isEmpty() ? QStringLiteral("#") + number
                            : !name.isEmpty() && birth.isValid() ? nameKey(name, birth.toDouble()) : QString();
        std::optional<Existing> match;
        // Exactly one member found makes an update; several with the same name and birth year make
        // the row ambiguous, and it is skipped.
        if (const QList<Existing> same = described(members, values); same.size() == 1)
            match = same.first();
        else if (same.size() > 1)
            row.problems << QStringLiteral("Aynı ad ve doğum yılıyla %1 üye var; hangisi olduğu belli değil").arg(same.size());
        // Reported only when no cell had a problem, so a row of nothing but bad cells gets just
        // their messages.
        if (values.isEmpty() && row.problems.isEmpty())
            row.problems << QStringLiteral("Eşlenen sütunlarda değer yok");
        // An empty name is allowed on a row that updates a member; the totals check runs only when
        // the empty-name check did not fire.
        if (!match && name.isEmpty())
            row.problems << QStringLiteral("Adı Soyadı boş");
        else if (isTotalsLine(name))
            row.problems << QStringLiteral("Toplam satırı; üye değil");
        // Nationality for the identity check: the sheet's value, else the matched member's, else
        // empty when the sheet has an Uyrugu column left blank, else the "T.C." a new member would
        // get.
        const QString nationality = values.contains(QStringLiteral("Uyrugu")) ? values.value(QStringLiteral("Uyrugu")).toString()
                                    : match                                ? match->nationality
                                    : fields.contains(QStringLiteral("Uyrugu")) ? QString()
                                                                                : QStringLiteral("T.C.");
        // Identity numbers are checked only for a nationality IdentityNumber counts as Turkish.
        if (!number.isEmpty() && IdentityNumber::IsTurkish(nationality))
            if (const QString problem = IdentityNumber::Problem(number); !problem.isEmpty())
                row.problems << QStringLiteral("Kimlik No: \"%1\" geçerli bir T.C. kimlik numarası değil: %2").arg(number, problem);
        const QDate entry = values.value(QStringLiteral("GirisTarihi")).toDate();
        const QDate leaving = values.value(QStringLiteral("CikisTarihi")).toDate();
        if (entry.isValid() && leaving.isValid() && leaving < entry)
            row.problems << QStringLiteral("Çıkış Tarihi giriş tarihinden önce olamaz");
        // seen holds only rows accepted so far, so a repeat points to the first accepted row with
        // the same key.
        if (!key.isEmpty() && seen.contains(key))
            row.problems << QStringLiteral("%1. satırdaki üyeyle aynı").arg(seen.value(key));
        // An update keeps the matched member's number, rowid and version; a KayitNo column never
        // renumbers an existing member, since KayitNo is not among m_columns.
        if (match) {
            row.action = raUpdate;
            row.kayitNo = match->kayitNo;
            row.rowid = match->rowid;
            row.version = match->version;
        } else if (const QVariant own = values.value(QStringLiteral("KayitNo")); own.isValid()) {
            // A sheet's own number for a new member must be free in the register and not used by
            // an earlier accepted row.
            const double n = own.toDouble();
            if (members.numbers.contains(n))
                row.problems << QStringLiteral("Kayıt No %1 başka bir üyede").arg(n, 0, 'f', 0);
            else if (numbersInFile.contains(n))
                row.problems << QStringLiteral("Kayıt No %1 %2. satırda da var").arg(n, 0, 'f', 0).arg(numbersInFile.value(n));
            row.action = raAdd;
            row.kayitNo = n;
            row.ownNumber = true;
        } else {
            row.action = raAdd;
        }
        // Any problem turns the row into a skip: its values are not packed, and it enters neither
        // seen nor numbersInFile.
        if (!row.problems.isEmpty()) {
            row.action = raSkip;
        } else {
            if (!key.isEmpty())
                seen.insert(key, row.sheetRow);
            if (row.action == raAdd && row.kayitNo > 0)
                numbersInFile.insert(row.kayitNo, row.sheetRow);
            // Defaults go only to new members; updates change just the fields the sheet maps.
            if (row.action == raAdd) {
                if (giveDate)
                    values.insert(QStringLiteral("Tarih"), today);
                else if (giveEntry && values.contains(QStringLiteral("Tarih")))
                    values.insert(QStringLiteral("GirisTarihi"), values.value(QStringLiteral("Tarih")));
                if (giveNationality)
                    values.insert(QStringLiteral("Uyrugu"), QStringLiteral("T.C."));
            }
            // Packed in m_columns order; Values unpacks in the same order.
            QVector<QVariant> packed(m_columns.size());
            for (int c = 0; c < m_columns.size(); ++c)
                packed[c] = values.value(m_columns[c]);
            row.values = PackedRow::pack(packed);
        }
        m_rows << row;
        return true;
    });
    // New members without a number of their own are numbered after every
    // number in use, so none is handed out twice.
    for (double n : numbersInFile.keys())
        lastNumber = qMax(lastNumber, n);
    // With the register up to 130 and an own number of 200 in the file, the rows without a number
    // get 201, 202 and so on, in sheet order.
    for (TRow &row : m_rows)
        if (row.action == raAdd && row.kayitNo <= 0)
            row.kayitNo = ++lastNumber;
}

// A skipped row yields an empty map; an added row also carries its planned KayitNo, which Apply
// may replace.
QVariantMap MemberImport::Values(const TRow &row) const
{
    QVariantMap values;
    const QVector<QVariant> unpacked = row.action == raSkip ? QVector<QVariant>() : row.values.unpack(int(m_columns.size()));
    for (int c = 0; c < unpacked.size(); ++c)
        if (unpacked[c].isValid())
            values.insert(m_columns[c], unpacked[c]);
    if (row.action == raAdd)
        values.insert(QStringLiteral("KayitNo"), row.kayitNo);
    return values;
}

// Counts rows by action and lists each skipped row as "satır N: " followed by its problems joined
// with "; ".
MemberImport::TSummary MemberImport::Planned() const
{
    TSummary s;
    for (const TRow &row : m_rows) {
        switch (row.action) {
        case raAdd: ++s.added; break;
        case raUpdate: ++s.updated; break;
        case raSkip:
            ++s.skipped;
            s.skippedRows << QStringLiteral("satır %1: %2").arg(row.sheetRow).arg(row.problems.join(QStringLiteral("; ")));
            break;
        }
    }
    return s;
}

// The counts line comes first, then the note on changed numbers when Apply set one, then one line
// per skipped row.
QString MemberImport::TSummary::Text() const
{
    QString text = QStringLiteral("%1 üye eklendi, %2 üye güncellendi, %3 satır aktarılmadı.\n").arg(added).arg(updated).arg(skipped);
    if (!numbers.isEmpty())
        text += numbers + QLatin1Char('\n');
    for (const QString &line : skippedRows)
        text += line + QLatin1Char('\n');
    return text;
}

// Writes the plan in one transaction: the register is re-read and compared with the plan, then
// inserts and updates run. Any change found since the preview makes it throw, and Connection rolls
// back whatever was written.
MemberImport::TSummary MemberImport::Apply(const std::function<void(int, int)> &progress) const
{
    TSummary summary = Planned();
    const int total = summary.added + summary.updated;
    int unnumbered = 0;
    double ownLast = 0, plannedFirst = 0;
    // ownLast is the highest number the sheet gave itself; plannedFirst is the number the preview
    // showed for the first new member without one, kept for the note at the end.
    for (const TRow &row : m_rows) {
        if (row.action == raAdd && row.ownNumber)
            ownLast = qMax(ownLast, row.kayitNo);
        else if (row.action == raAdd && unnumbered++ == 0)
            plannedFirst = row.kayitNo;
    }
    Connection c(m_where);
    QSqlDatabase db = c.db();
    // A server's counter hands the new members their numbers now, in a
    // step of its own: other computers adding members meanwhile wait only
    // for it, not for the whole import. Numbers of an import that is then
    // refused stay unused, as those of a new member not saved.
    double first = unnumbered && c.server()
                       ? ServerSchema::TakeNumbers(db, QStringLiteral("Uye"), QStringLiteral("KayitNo"), unnumbered, ownLast + 1)
                       : 0;
    // The transaction starts only after the server's numbers are taken, so that step stays outside
    // it.
    c.begin();
    // The members as they are now, in the transaction that writes: what
    // changed since the preview is not written over.
    const Members members = c.read();
    // In a folder, numbering starts past both the register's highest number and the sheet's own
    // ones, read inside the transaction: highest 130, own up to 200, start at 201.
    if (first <= 0)
        first = qMax(members.last, ownLast) + 1;
    QStringList changed;
    const auto changedSince = [&](const TRow &row, const QString &what) {
        changed << QStringLiteral("satır %1: %2").arg(row.sheetRow).arg(what);
    };
    // Only new members are checked here; an update finds its change when its rowid or version no
    // longer matches.
    for (const TRow &row : m_rows) {
        if (row.action != raAdd)
            continue;
        // Values(row) carries the row's identity number, or its name and birth year, so a member
        // with them added since the preview is found.
        if (row.ownNumber && members.numbers.contains(row.kayitNo))
            changedSince(row, QStringLiteral("Kayıt No %1 önizlemeden sonra başka bir üyeye verildi").arg(row.kayitNo, 0, 'f', 0));
        else if (const QList<Existing> same = described(members, Values(row)); !same.isEmpty())
            changedSince(row, QStringLiteral("aynı üye önizlemeden sonra Kayıt No %1 ile eklendi").arg(same.first().kayitNo, 0, 'f', 0));
    }
    QHash<QString, QSqlQuery> updates; // by the fields they write
    // KayitNo goes last among the insert's columns, after the packed fields.
    NewMembers added(db, QStringList(m_columns) << QStringLiteral("KayitNo"), c.server());
    double next = first;
    int done = 0;
    const auto wrote = [&](int rows) {
        done += rows;
        if (progress && rows)
            progress(done, total);
    };
    for (const TRow &row : m_rows) {
        // Once a new member cannot go in, only the updates are still tried,
        // to tell every member changed meanwhile.
        if (row.action == raSkip || (row.action == raAdd && !changed.isEmpty()))
            continue;
        QVariantMap values = Values(row);
        if (row.action == raAdd) {
            // Numbers are handed out from first in sheet order, so they keep the preview's order
            // even when first has moved.
            if (!row.ownNumber)
                values.insert(QStringLiteral("KayitNo"), next++);
            wrote(added.add(values, row.sheetRow));
            continue;
        }
        const QStringList names = values.keys();
        // QVariantMap keys come out sorted, so rows that write the same set of fields share one
        // prepared update.
        const QString shape = names.join(QLatin1Char(','));
        auto it = updates.find(shape);
        if (it == updates.end()) {
            QStringList marks;
            for (const QString &n : names)
                marks << ServerSchema::Quoted(n) + QStringLiteral(" = ?");
            // An update names the row and, on a server, the version read: a
            // member another computer changed meanwhile is left as it is.
            const QString sql = QStringLiteral(R"(UPDATE "Uye" SET %1 WHERE rowid = ?%2)")
                                    .arg(marks.join(QLatin1Char(',')), c.server() ? QStringLiteral(" AND surum = ?") : QString());
            it = updates.insert(shape, QSqlQuery(db));
            // On failure the SQL itself is given as what was refused.
            if (!it->prepare(sql))
                refused(sql, it->lastError());
        }
        int i = 0;
        for (const QString &n : names)
            it->bindValue(i++, stored(values.value(n)));
        // Bind order follows the statement: the fields, then rowid, then on a server the version.
        it->bindValue(i++, row.rowid);
        if (c.server())
            it->bindValue(i, row.version);
        if (!it->exec())
            refused(QStringLiteral("satır %1").arg(row.sheetRow), it->lastError());
        // No row changed means the member was deleted or, on a server, its version moved on; in a
        // folder it is reported as deleted.
        if (it->numRowsAffected() != 1) {
            // Who changed or deleted it and when, as a server records it.
            QString by, at;
            bool deleted = true;
            if (c.server()) {
                const ERowConflict other = ServerSchema::Conflict(db, QStringLiteral("Uye"), row.rowid, false);
                deleted = other.deleted;
                if (!other.who.isEmpty())
                    by = QStringLiteral(" %1 tarafından").arg(other.who);
                if (other.when.isValid())
                    at = other.when.toLocalTime().toString(QStringLiteral(" dd.MM.yyyy HH:mm")) + QStringLiteral(" tarihinde");
            }
            changedSince(row, QStringLiteral("Kayıt No %1 olan üye önizlemeden sonra%2%3 %4")
                                  .arg(row.kayitNo, 0, 'f', 0)
                                  .arg(by, at, deleted ? QStringLiteral("silindi") : QStringLiteral("değiştirildi")));
        }
        wrote(1);
    }
    // New members still held in NewMembers are written only when nothing has changed.
    if (changed.isEmpty())
        wrote(added.flush());
    // The prepared updates are dropped before the transaction ends.
    updates.clear();
    if (!changed.isEmpty()) {
        // At most ten changed rows are listed: with 13, ten lines follow and then "... ve 3 satır
        // daha".
        const qsizetype shown = 10;
        QString text = QStringLiteral("Önizlemeden sonra kayıt defterinde değişen üyeler yüzünden hiçbir üye yazılmadı; "
                                      "dosyayı yeniden önizleyip aktarın.");
        for (const QString &line : changed.mid(0, shown))
            text += QLatin1Char('\n') + line;
        if (changed.size() > shown)
            text += QStringLiteral("\n... ve %1 satır daha").arg(changed.size() - shown);
        // The transaction is still open here, and Connection's destructor rolls it back, inserts
        // included.
        throw EDatabaseError(text);
    }
    c.commit();
    // The note appears only when the numbers given differ from the preview's; planned 131–133 but
    // given 135–137 produces the range form.
    if (unnumbered && first != plannedFirst)
        summary.numbers = unnumbered == 1
                              ? QStringLiteral("Önizlemeden sonra başka üyeler eklendiği için yeni üye %1 yerine %2 Kayıt No'sunu aldı.")
                                    .arg(plannedFirst, 0, 'f', 0)
                                    .arg(first, 0, 'f', 0)
                              : QStringLiteral("Önizlemeden sonra başka üyeler eklendiği için yeni üyeler %1–%2 yerine %3–%4 "
                                               "Kayıt No'larını aldı.")
                                    .arg(plannedFirst, 0, 'f', 0)
                                    .arg(plannedFirst + unnumbered - 1, 0, 'f', 0)
                                    .arg(first, 0, 'f', 0)
                                    .arg(first + unnumbered - 1, 0, 'f', 0);
    return summary;
}
