/*
 * Defines the register's table layouts and the helpers built on them: creating, checking and
 * versioning a folder register's table files, seeding the province table, setting up the member
 * table for editing, and deriving member counts and filters. layouts() is the one list every other
 * function reads; its order gives TableFiles, and layoutOf finds an entry by file name without
 * regard to case. Where a version or the dues table is read, both folder and server registers are
 * handled, each through a named connection that is removed before the function returns or throws.
 */
#include "member_store.h"

#include "db_error.h"
#include "register_location.h"
#include "server_connection.h"
#include "server_schema.h"
#include "table.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QScopeGuard>

namespace {

// Shared by every date field ConfigureTable masks in Uye.db.
const char *const kDateMask = "!99/99/0000;1;_";

struct TableLayout {
    const char *file;
    QList<TColumnDef> columns;
    // Passed to TTable::CreateTable as it stands: 0 for Uye.db and Sehir.db, -1 for the rest.
    int keyColumn;
    int sinceVersion = 1; // the first register version that has the table
};

// The member fields the old program's table never had (version 2), and
// where an older register's values for them come from.
struct AddedField {
    const char *name;
    const char *filledFrom; // nullptr: left blank
};
// Read by AddedLater and FilledFrom; only GirisTarihi names a source, so an older register's entry
// dates come from Tarih.
const AddedField kAddedMemberFields[] = {
    {"Cinsiyeti", nullptr}, {"GirisTarihi", "Tarih"}, {"CikisTarihi", nullptr},
    {"CikisNedeni", nullptr}, {"Meslegi", nullptr},   {"Eposta", nullptr},
};

const QList<TableLayout> &layouts()
{
    // Built once on first call. TableFiles follows this order, so the folder side creates,
    // attaches and counts tables in it, and each column list's order is the order rows carry their
    // values in.
    static const QList<TableLayout> tables{
        {"Uye.db",
         {{"KayitNo", ftFloat}, {"Tarih", ftDate}, {"AdiSoyadi", ftString, 50}, {"BabaAdi", ftString, 30},
          {"AnaAdi", ftString, 30}, {"Uyrugu", ftString, 10}, {"Dyeri", ftString, 30}, {"Dyili", ftFloat},
          {"EvAdresi", ftMemo}, {"IsAdresi", ftMemo}, {"Gsm", ftString, 20}, {"EvTel", ftString, 20},
          {"IsTel", ftString, 20}, {"KanGrubu", ftString, 10}, {"KimlikNo", ftString, 13},
          {"Vilayet", ftString, 30}, {"Kazasi", ftString, 30}, {"Nahiyesi", ftString, 30},
          {"Mahalle", ftString, 30}, {"Sokak", ftString, 30}, {"EvNo", ftString, 10}, {"CiltNo", ftString, 10},
          {"SayfaNo", ftString, 10}, {"MedeniHali", ftString, 10}, {"Referans", ftString, 100},
          {"Aidat", ftCurrency}, {"Alinan", ftCurrency}, {"AidatTar", ftDate}, {"Not", ftString, 255},
          // Before the photo, so that reading them never reads a photo through.
          {"Cinsiyeti", ftString, 5}, {"GirisTarihi", ftDate}, {"CikisTarihi", ftDate}, {"CikisNedeni", ftString, 20},
          {"Meslegi", ftString, 30}, {"Eposta", ftString, 60}, {"Resim", ftGraphic}},
         0},
        {"Aidat.db",
         {{"KayitNo", ftFloat}, {"Yil", ftString, 5}, {"OdemeTarihi", ftDate}, {"Aidat", ftCurrency},
          {"Alinan", ftCurrency}, {"Kalan", ftCurrency}, {"Odeyen", ftString, 50}, {"Oran", ftFloat}},
         -1},
        {"Sehir.db", {{"Plaka", ftString, 2}, {"Sehir", ftString, 30}, {"Ilce", ftString, 50}}, 0},
        {"Ilce.db", {{"Ilce", ftString, 50}, {"Ilce1", ftString, 50}, {"Sehir", ftString, 30}, {"Plaka", ftFloat}}, -1},
        {"Mahal.db", {{"Ilce", ftString, 50}, {"Mahalle", ftString, 50}, {"Plaka", ftFloat}, {"Sehir", ftString, 30}}, -1},
        // The association's own details, one row, printed in the reports' headings.
        {"Dernek.db",
         {{"DernekAdi", ftString, 100}, {"DernekAdresi", ftMemo}, {"DernekKutukNo", ftString, 30},
          {"Imzalayan", ftString, 50}, {"ImzalayanGorevi", ftString, 50}},
         -1, 2},
        // The dues books: receipts, the share of each receipt in the dues rows
        // it paid (row 0: kept as credit) and the yearly assessment runs with
        // the dues rows each added.
        {"Makbuz.db",
         {{"Seri", ftString, 5}, {"MakbuzNo", ftFloat}, {"Tarih", ftDate}, {"KayitNo", ftFloat},
          {"Odeyen", ftString, 50}, {"Tutar", ftCurrency}, {"Aciklama", ftString, 255}, {"Tahsilci", ftString, 50},
          {"Iptal", ftDate}},
         -1, 3},
        {"Odeme.db",
         {{"Seri", ftString, 5}, {"MakbuzNo", ftFloat}, {"AidatSatir", ftFloat}, {"Tutar", ftCurrency},
          {"Tahakkuk", ftFloat}},
         -1, 3},
        {"Tahakkuk.db",
         {{"TahakkukNo", ftFloat}, {"Yil", ftString, 5}, {"Tutar", ftCurrency}, {"Oran", ftFloat}, {"Tarih", ftDate},
          {"IlkSatir", ftFloat}, {"SonSatir", ftFloat}},
         -1, 3},
    };
    return tables;
}

// Plate codes 01 to 81 in order.
const char *const kProvinces[] = {
    "Adana", "Adıyaman", "Afyonkarahisar", "Ağrı", "Amasya", "Ankara", "Antalya", "Artvin", "Aydın",
    "Balıkesir", "Bilecik", "Bingöl", "Bitlis", "Bolu", "Burdur", "Bursa", "Çanakkale", "Çankırı", "Çorum",
    "Denizli", "Diyarbakır", "Edirne", "Elazığ", "Erzincan", "Erzurum", "Eskişehir", "Gaziantep", "Giresun",
    "Gümüşhane", "Hakkari", "Hatay", "Isparta", "Mersin", "İstanbul", "İzmir", "Kars", "Kastamonu", "Kayseri",
    "Kırklareli", "Kırşehir", "Kocaeli", "Konya", "Kütahya", "Malatya", "Manisa", "Kahramanmaraş", "Mardin",
    "Muğla", "Muş", "Nevşehir", "Niğde", "Ordu", "Rize", "Sakarya", "Samsun", "Siirt", "Sinop", "Sivas",
    "Tekirdağ", "Tokat", "Trabzon", "Tunceli", "Şanlıurfa", "Uşak", "Van", "Yozgat", "Zonguldak", "Aksaray",
    "Bayburt", "Karaman", "Kırıkkale", "Batman", "Şırnak", "Bartın", "Ardahan", "Iğdır", "Yalova", "Karabük",
    "Kilis", "Osmaniye", "Düzce"};
// Plate codes come from position, so the list must hold exactly 81 names.
static_assert(std::size(kProvinces) == 81);

// Fills Sehir with plate and name only, leaving Ilce null, in one transaction through a temporary
// named connection. The handle lives in the inner block so it is gone before removeDatabase; on
// failure it is reset and the connection removed before the throw.
void seedProvinces(const QString &path)
{
    const QString connection = QStringLiteral("zelvan-seed");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        QString error;
        // When open or the transaction fails, the error text is taken from the connection.
        if (db.open() && db.transaction()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT INTO Sehir (Plaka, Sehir) VALUES (?, ?)"));
            for (const auto &[plate, name] : MemberStore::Provinces()) {
                q.addBindValue(plate);
                q.addBindValue(name);
                if (!q.exec()) {
                    error = q.lastError().text();
                    break;
                }
            }
            // Releases the prepared query before commit and close.
            q.finish();
            if (error.isEmpty() && !db.commit())
                error = db.lastError().text();
        } else {
            error = db.lastError().text();
        }
        db.close();
        if (!error.isEmpty()) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connection);
            throw EDatabaseError(QStringLiteral("İller tablosu doldurulamadı: %1").arg(error));
        }
    }
    QSqlDatabase::removeDatabase(connection);
}

} // namespace

namespace MemberStore {

const QList<QPair<QString, QString>> &Provinces()
{
    // Index 0 becomes '01' and index 80 '81': plate i+1, zero-padded to two digits.
    static const QList<QPair<QString, QString>> provinces = [] {
        QList<QPair<QString, QString>> list;
        for (int i = 0; i < int(std::size(kProvinces)); ++i)
            list.append({QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')), QString::fromUtf8(kProvinces[i])});
        return list;
    }();
    return provinces;
}

const QStringList &TableFiles()
{
    static const QStringList files = [] {
        QStringList f;
        for (const TableLayout &t : layouts())
            f << QString::fromLatin1(t.file);
        return f;
    }();
    return files;
}

namespace {

// Case-insensitive, so 'uye.DB' finds Uye.db; a name outside the layouts throws rather than
// returning a default.
const TableLayout &layoutOf(const QString &file)
{
    for (const TableLayout &t : layouts())
        if (file.compare(QLatin1String(t.file), Qt::CaseInsensitive) == 0)
            return t;
    throw EDatabaseError(QStringLiteral("'%1' kayıt defterinin bir tablosu değil.").arg(file));
}

} // namespace

const QList<TColumnDef> &Columns(const QString &file) { return layoutOf(file).columns; }

int KeyColumn(const QString &file) { return layoutOf(file).keyColumn; }

// The file is created under the layout's own spelling, not the caller's; only the version file has
// the current schema version stamped on it.
void CreateTable(const QString &folder, const QString &file)
{
    const TableLayout &t = layoutOf(file);
    const QString path = QDir(folder).filePath(QString::fromLatin1(t.file));
    TTable::CreateTable(path, t.columns, t.keyColumn);
    if (file.compare(QLatin1String(kVersionFile), Qt::CaseInsensitive) == 0)
        TTable::SetUserVersion(path, kSchemaVersion);
}

int FileVersion(const QString &file)
{
    return layoutOf(file).sinceVersion;
}

// True only for the version file and a name in kAddedMemberFields, compared without case; other
// tables never report added fields.
bool AddedLater(const QString &file, const QString &field)
{
    if (file.compare(QLatin1String(kVersionFile), Qt::CaseInsensitive) != 0)
        return false;
    for (const AddedField &f : kAddedMemberFields)
        if (field.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// 'GirisTarihi' yields 'Tarih'; fields with no source, and fields not added later, yield an empty
// string.
QString FilledFrom(const QString &file, const QString &field)
{
    if (AddedLater(file, field))
        for (const AddedField &f : kAddedMemberFields)
            if (f.filledFrom && field.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
                return QLatin1String(f.filledFrom);
    return QString();
}

// Returns true when no table file existed and a new register was created and seeded, false when an
// existing one passed the check. One present table makes the folder count as existing, so missing
// tables then throw instead of being recreated beside partial data.
bool PrepareWorkingFolder(const QString &folder)
{
    const QDir dir(folder);
    QStringList missing, present;
    for (const QString &file : TableFiles())
        (QFileInfo::exists(dir.filePath(file)) ? present : missing) << file;
    if (present.isEmpty()) {
        if (!dir.exists() && !QDir().mkpath(dir.absolutePath()))
            throw EDatabaseError(QStringLiteral("Çalışma klasörü oluşturulamadı: %1").arg(dir.absolutePath()));
        for (const QString &file : TableFiles())
            CreateTable(dir.path(), file);
        seedProvinces(dir.filePath(QStringLiteral("Sehir.db")));
        return true;
    }
    // A table newer than the register is made by its upgrade, not missed.
    const int version = QFileInfo::exists(dir.filePath(QLatin1String(kVersionFile))) ? RegisterVersion(dir.path()) : 1;
    missing.removeIf([version](const QString &file) { return FileVersion(file) > version; });
    if (!missing.isEmpty())
        throw EDatabaseError(QStringLiteral("Tablo dosyası bulunamadı: %1 (%2). Diğer tablolar yerinde olduğu için "
                                            "eksik tablo yeniden oluşturulmadı.")
                                 .arg(missing.join(QStringLiteral(", ")), dir.absolutePath()));
    return false;
}

int RegisterVersion(const QString &where)
{
    // A server register's version is read through a short-lived named connection; the guard drops
    // the handle before closing the connection, on return or throw. A folder register's version is
    // the version file's user version, raised to at least 1.
    if (RegisterLocation::IsServer(where)) {
        const QString connection = QStringLiteral("zelvan-version");
        QSqlDatabase db = ServerConnection::Open(where, connection);
        const auto close = qScopeGuard([&] {
            db = QSqlDatabase();
            ServerConnection::Close(connection);
        });
        return ServerSchema::Version(db);
    }
    // Tables made before versions were kept say 0.
    return std::max(1, TTable::UserVersion(QDir(where).filePath(QLatin1String(kVersionFile))));
}

void ConfigureTable(TTable &table)
{
    const QString file = QFileInfo(table.TableName).fileName();
    // Only Uye.db and Sehir.db get any setup, matched by file name alone, so a table opened from
    // any folder is set up the same way.
    if (file.compare(QLatin1String("Uye.db"), Qt::CaseInsensitive) == 0) {
        table.AddCalcField(QStringLiteral("Kalan"), ftCurrency, QStringLiteral("Alinan"));
        table.SetFieldEditMask(QStringLiteral("Tarih"), QLatin1String(kDateMask));
        for (const char *date : {"AidatTar", "GirisTarihi", "CikisTarihi"})
            table.SetFieldEditMask(QLatin1String(date), QLatin1String(kDateMask));
        table.OnCalcFields = CalcKalan;
    } else if (file.compare(QLatin1String("Sehir.db"), Qt::CaseInsensitive) == 0) {
        table.SetFieldEditMask(QStringLiteral("Plaka"), QStringLiteral("00"));
    }
}

void CalcKalan(TDataSet *members)
{
    // Example: Aidat 100 and Alinan 40 give Kalan 60.
    members->FieldByName(QStringLiteral("Kalan"))
        ->setAsFloat(members->FieldByName(QStringLiteral("Aidat"))->AsFloat()
                     - members->FieldByName(QStringLiteral("Alinan"))->AsFloat());
}

double NextKayitNo(const TDataSet &members)
{
    return members.NextNumber(QStringLiteral("KayitNo"));
}

bool HasDues(const QString &where, double kayitNo)
{
    // Errors are collected rather than thrown, so the inner block can end and destroy the handle
    // and the connection is closed or removed before the throw. A folder register's Aidat.db is
    // opened read-only.
    const QString connection = QStringLiteral("zelvan-dues-check");
    bool found = false;
    QString error;
    {
        QSqlDatabase db;
        if (RegisterLocation::IsServer(where)) {
            db = ServerConnection::Open(where, connection);
        } else {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(QDir(where).filePath(QStringLiteral("Aidat.db")));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (!db.open())
                error = db.lastError().text();
        }
        if (error.isEmpty()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral(R"(SELECT EXISTS (SELECT 1 FROM "Aidat" WHERE "KayitNo" = ?))"));
            q.addBindValue(kayitNo);
            if (q.exec() && q.next())
                found = q.value(0).toBool();
            else
                error = q.lastError().text();
        }
    }
    if (RegisterLocation::IsServer(where))
        ServerConnection::Close(connection);
    else
        QSqlDatabase::removeDatabase(connection);
    if (!error.isEmpty())
        throw EDatabaseError(QStringLiteral("Aidat tablosu okunamadı: %1").arg(error));
    return found;
}

bool IsActiveOn(const QVariant &leavingDate, const QDate &day)
{
    // A leaving date that converts to no valid date, such as null, means still a member; one equal
    // to day means no longer active on it.
    const QDate left = leavingDate.toDate();
    return !left.isValid() || left > day;
}

QList<QPair<QString, int>> YearCounts(const QList<QVariantList> &members, int year)
{
    // Each member row is read as (sex, entry date, leaving date, leaving reason). The result holds
    // 32 counts named group then split, in group order such as 'BasKadin', followed by 'SayimYili'
    // with the year.
    const QDate first(year, 1, 1), last(year, 12, 31), before = first.addDays(-1);
    static const char *const groups[] = {"Bas", "Son", "Giren", "Ayrilan", "Istifa", "Ihrac", "Vefat", "Diger"};
    static const char *const reasons[] = {"İstifa", "İhraç", "Vefat", "Diğer"};
    static const char *const splits[] = {"Kadin", "Erkek", "Belirsiz", "Toplam"};
    int counts[8][4] = {};
    // On a day means entered on or before it and active on it; a member with no valid entry date
    // is never counted as on.
    const auto memberOn = [](const QDate &entry, const QVariant &leaving, const QDate &day) {
        return entry.isValid() && entry <= day && IsActiveOn(leaving, day);
    };
    for (const QVariantList &m : members) {
        const QString sex = m.value(0).toString().trimmed();
        // Anything but the exact trimmed 'Kadın' or 'Erkek' goes to the third split, so a blank
        // sex counts there.
        const int split = sex == QStringLiteral("Kadın") ? 0 : sex == QStringLiteral("Erkek") ? 1 : 2;
        const QDate entry = m.value(1).toDate(), leaving = m.value(2).toDate();
        // Bas counts members on the last day of the previous year and Son on the last day of the
        // year; the next two flag entry and leaving within the year, and the reason groups stay
        // false unless set below.
        bool in[8] = {memberOn(entry, m.value(2), before), memberOn(entry, m.value(2), last),
                      entry.isValid() && entry >= first && entry <= last,
                      leaving.isValid() && leaving >= first && leaving <= last};
        if (in[3]) {
            // A reason not among the four counts as "Diğer".
            int reason = 3;
            // Only the first three reasons are compared; reason stays 3 for 'Diğer' and for any
            // other or empty text. Example: 'Vefat' matches r = 2 and sets in[6].
            for (int r = 0; r < 3; ++r)
                if (m.value(3).toString().trimmed() == QString::fromUtf8(reasons[r]))
                    reason = r;
            in[4 + reason] = true;
        }
        for (int g = 0; g < 8; ++g)
            if (in[g]) {
                // Each hit counts in its split and in the total, column 3.
                ++counts[g][split];
                ++counts[g][3];
            }
    }
    QList<QPair<QString, int>> result;
    for (int g = 0; g < 8; ++g)
        for (int s = 0; s < 4; ++s)
            result.append({QLatin1String(groups[g]) + QLatin1String(splits[s]), counts[g][s]});
    result.append({QStringLiteral("SayimYili"), year});
    return result;
}

const char *const kAssociationCategory = "Dernek Bilgileri";

// One pair per Dernek.db column, in layout order: the column name and a quoted field reference
// built from it.
QList<QPair<QString, QString>> AssociationVariables()
{
    QList<QPair<QString, QString>> variables;
    for (const TColumnDef &c : layoutOf(QStringLiteral("Dernek.db")).columns)
        variables.append({c.name, QStringLiteral("DernekBilgileri1.Table1.\"%1\"").arg(c.name)});
    return variables;
}

TDataSet::TRecordFilter StatusFilter(const TDataSet &members, TMemberStatus status, const QDate &day)
{
    // msAll gives an empty filter. Otherwise the leaving-date index is found once and captured,
    // and a record passes when its activity on day matches the wanted state, so any status but
    // msActive selects members not active on day.
    if (status == msAll)
        return {};
    const int leaving = members.FieldByName(QStringLiteral("CikisTarihi"))->Index();
    const bool active = status == msActive;
    return [leaving, day, active](const std::function<QVariant(int)> &value) {
        return IsActiveOn(value(leaving), day) == active;
    };
}

} // namespace MemberStore
