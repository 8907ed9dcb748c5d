/*
 * Maps spreadsheet column headers onto the member register's field names. Headers are folded to
 * plain lower-case ASCII and looked up in a table of known spellings. GuessAll gives each header
 * cell its field and leaves repeats unassigned, and HeaderRow uses it to pick the row among the
 * first few that names the most fields. Importable lists the fields an import can fill, with their
 * Turkish captions, in a fixed order.
 */
#include "member_columns.h"

#include <QHash>

namespace {

// Letters folded to plain ASCII lower case, everything else dropped:
// "T.C. Kimlik No" -> "tckimlikno", "ADI SOYADI" -> "adisoyadi".
QString folded(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        // The Turkish letters are mapped before the ASCII test below, which would otherwise drop
        // them; any other non-ASCII letter is dropped.
        case 0x0130: case 0x0131: case 'I': out += QLatin1Char('i'); continue; // İ ı I
        case 0x015E: case 0x015F: out += QLatin1Char('s'); continue;           // Ş ş
        case 0x011E: case 0x011F: out += QLatin1Char('g'); continue;           // Ğ ğ
        case 0x00DC: case 0x00FC: out += QLatin1Char('u'); continue;           // Ü ü
        case 0x00D6: case 0x00F6: out += QLatin1Char('o'); continue;           // Ö ö
        case 0x00C7: case 0x00E7: out += QLatin1Char('c'); continue;           // Ç ç
        case 0x00C2: case 0x00E2: out += QLatin1Char('a'); continue;           // Â â
        default: break;
        }
        // Spaces, dots and other signs are dropped, so "Ad-Soyad" and "ad soyad" fold alike.
        if (c.isLetterOrNumber() && c.unicode() < 128)
            out += c.toLower();
    }
    return out;
}

// Folded header spellings and the field each names.
const QHash<QString, QString> &spellings()
{
    // Built once, on first use. Spellings are folded before insertion, so a mixed-case entry such
    // as "adveSoyad" still matches. A spelling listed under two fields would map to the later one.
    static const QHash<QString, QString> table = [] {
        const QList<QPair<const char *, QStringList>> names{
            {"KayitNo", {"kayitno", "uyeno", "uyenumarasi", "kayitnumarasi", "sicilno"}},
            {"Tarih", {"tarih", "kayittarihi", "basvurutarihi"}},
            {"AdiSoyadi", {"adisoyadi", "adsoyad", "adisoyad", "adsoyadi", "isimsoyisim", "isimsoyad", "adveSoyad", "adivesoyadi",
                           "uyeadisoyadi", "isim", "uye", "uyeadi"}},
            {"BabaAdi", {"babaadi", "baba", "babasininadi"}},
            {"AnaAdi", {"anaadi", "anneadi", "ana", "anne", "annesininadi"}},
            {"Uyrugu", {"uyrugu", "uyruk", "uyruklugu"}},
            {"Dyeri", {"dogumyeri", "dyeri"}},
            {"Dyili", {"dogumyili", "dyili", "dogumtarihi", "dtarihi"}},
            {"EvAdresi", {"evadresi", "adres", "adresi", "ikametgah", "ikametadresi", "evadres"}},
            {"IsAdresi", {"isadresi", "isadres"}},
            {"Gsm", {"gsm", "cep", "ceptel", "ceptelefonu", "cepno", "ceptelefon", "telefon", "tel", "telefonu", "cepnumarasi"}},
            {"EvTel", {"evtel", "evtelefonu", "evtelefon"}},
            {"IsTel", {"istel", "istelefonu", "istelefon"}},
            {"KanGrubu", {"kangrubu", "kan"}},
            {"KimlikNo", {"kimlikno", "tc", "tckimlikno", "tckn", "tcno", "tckimlik", "tckimliknumarasi", "kimliknumarasi",
                          "tcnumarasi"}},
            {"Vilayet", {"vilayet", "vilayeti", "il", "ili", "sehir", "vilayetiili"}},
            {"Kazasi", {"kaza", "kazasi", "ilce", "ilcesi", "kazasiilcesi"}},
            {"Nahiyesi", {"nahiye", "nahiyesi"}},
            {"Mahalle", {"mahalle", "mahallesi", "mah"}},
            {"Sokak", {"sokak", "sokagi", "cadde", "caddesokak"}},
            {"EvNo", {"evno", "kapino", "binano"}},
            {"CiltNo", {"ciltno"}},
            {"SayfaNo", {"sayfano"}},
            {"MedeniHali", {"medenihali", "medenidurum", "medenidurumu"}},
            {"Referans", {"referans", "referansi", "tavsiyeeden"}},
            {"Aidat", {"aidat", "aidatborcu", "aidattutari", "borc"}},
            {"Alinan", {"alinan", "odenen", "odenenaidat", "alinanaidat", "odeme", "tahsilat"}},
            {"AidatTar", {"aidattar", "aidattarihi", "odemetarihi"}},
            {"Not", {"not", "notlar", "aciklama", "aciklamalar"}},
            {"Cinsiyeti", {"cinsiyet", "cinsiyeti"}},
            {"GirisTarihi", {"giristarihi", "uyeliktarihi", "uyegiristarihi", "kabultarihi"}},
            {"CikisTarihi", {"cikistarihi", "ayrilistarihi", "uyelikbitistarihi"}},
            {"CikisNedeni", {"cikisnedeni", "ayrilisnedeni"}},
            {"Meslegi", {"meslek", "meslegi"}},
            {"Eposta", {"eposta", "email", "mail", "epostaadresi", "emailadresi"}},
        };
        QHash<QString, QString> t;
        for (const auto &[field, spelled] : names)
            for (const QString &s : spelled)
                t.insert(folded(s), QString::fromLatin1(field));
        return t;
    }();
    return table;
}

} // namespace

namespace MemberColumns {

const QList<TField> &Importable()
{
    // Built once, and the order here is the order in which an import offers the fields.
    static const QList<TField> fields{
        {QStringLiteral("KayitNo"), QStringLiteral("Kayıt No")},        {QStringLiteral("Tarih"), QStringLiteral("Kayıt Tarihi")},
        {QStringLiteral("AdiSoyadi"), QStringLiteral("Adı Soyadı")},    {QStringLiteral("BabaAdi"), QStringLiteral("Baba Adı")},
        {QStringLiteral("AnaAdi"), QStringLiteral("Ana Adı")},          {QStringLiteral("Uyrugu"), QStringLiteral("Uyruğu")},
        {QStringLiteral("Dyeri"), QStringLiteral("Doğum Yeri")},        {QStringLiteral("Dyili"), QStringLiteral("Doğum Yılı")},
        {QStringLiteral("EvAdresi"), QStringLiteral("Ev Adresi")},      {QStringLiteral("IsAdresi"), QStringLiteral("İş Adresi")},
        {QStringLiteral("Gsm"), QStringLiteral("Gsm")},                 {QStringLiteral("EvTel"), QStringLiteral("Ev Telefonu")},
        {QStringLiteral("IsTel"), QStringLiteral("İş Telefonu")},       {QStringLiteral("KanGrubu"), QStringLiteral("Kan Grubu")},
        {QStringLiteral("KimlikNo"), QStringLiteral("Kimlik No")},      {QStringLiteral("Vilayet"), QStringLiteral("Vilayeti/İli")},
        {QStringLiteral("Kazasi"), QStringLiteral("Kazası/İlçesi")},    {QStringLiteral("Nahiyesi"), QStringLiteral("Nahiyesi")},
        {QStringLiteral("Mahalle"), QStringLiteral("Mahalle")},         {QStringLiteral("Sokak"), QStringLiteral("Sokak")},
        {QStringLiteral("EvNo"), QStringLiteral("Ev No")},              {QStringLiteral("CiltNo"), QStringLiteral("Cilt No")},
        {QStringLiteral("SayfaNo"), QStringLiteral("Sayfa No")},        {QStringLiteral("MedeniHali"), QStringLiteral("Medeni Hali")},
        {QStringLiteral("Referans"), QStringLiteral("Referans")},       {QStringLiteral("Aidat"), QStringLiteral("Aidat")},
        {QStringLiteral("Alinan"), QStringLiteral("Alınan")},           {QStringLiteral("AidatTar"), QStringLiteral("Aidat Tarihi")},
        {QStringLiteral("Not"), QStringLiteral("Not")},                 {QStringLiteral("Cinsiyeti"), QStringLiteral("Cinsiyeti")},
        {QStringLiteral("GirisTarihi"), QStringLiteral("Giriş Tarihi")}, {QStringLiteral("CikisTarihi"), QStringLiteral("Çıkış Tarihi")},
        {QStringLiteral("CikisNedeni"), QStringLiteral("Çıkış Nedeni")}, {QStringLiteral("Meslegi"), QStringLiteral("Mesleği")},
        {QStringLiteral("Eposta"), QStringLiteral("E-posta")},
    };
    return fields;
}

QString CaptionOf(const QString &field)
{
    for (const TField &f : Importable())
        if (f.name == field)
            return f.caption;
    // An unknown field name is returned unchanged as its own caption.
    return field;
}

QString Guess(const QString &header)
{
    // An unknown header gives an empty name.
    return spellings().value(folded(header));
}

QStringList GuessAll(const QVariantList &header)
{
    QStringList fields;
    for (const QVariant &cell : header) {
        // Non-text cells, such as numbers, name no field.
        QString field = cell.typeId() == QMetaType::QString ? Guess(cell.toString()) : QString();
        // Only the first column naming a field keeps it, so the field is never filled twice; for
        // example, "Telefon" then "Cep" both fold to Gsm, and the second is left empty. The result
        // has one entry per header cell.
        if (fields.contains(field))
            field.clear();
        fields << field;
    }
    return fields;
}

int HeaderRow(const SheetRows &rows)
{
    int best = -1, bestCount = 0;
    // Only the first kHeaderSearchRows rows are tried, and the row naming the most distinct fields
    // wins.
    for (int r = 0; r < rows.size() && r < kHeaderSearchRows; ++r) {
        const QStringList fields = GuessAll(rows[r]);
        const int count = int(fields.size() - fields.count(QString()));
        // Strict comparison keeps the earlier row on a tie; with rows naming 1, 5 and 5 fields,
        // row 1 is chosen. With no field recognised in any row, the answer is -1.
        if (count > bestCount) {
            best = r;
            bestCount = count;
        }
    }
    return best;
}

} // namespace MemberColumns
