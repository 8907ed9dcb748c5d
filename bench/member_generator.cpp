/*
 * Writes benchmark data straight into SQLite table files through short-lived named connections.
 * insertRows opens the connection gen, runs one prepared statement per row inside a single
 * transaction and removes the connection again, so the name is free for the next call; each
 * generator supplies its rows through a lambda. Members come from a generator with a fixed seed,
 * so every run writes the same rows; dues are computed from the row index alone; photos reuse four
 * encoded samples. changeMembers runs one statement on its own connection, change, without a
 * transaction.
 */
#include "member_generator.h"

#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariantList>
#include <functional>

namespace {

// Inserts `count` rows, row(i) giving the values of row i, in one transaction.
void insertRows(const QString &path, const QString &insert, int count, const std::function<QVariantList(int)> &row)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("gen"));
        db.setDatabaseName(path);
        db.open();
        // One transaction for all rows, so the inserts are committed together at the end.
        db.transaction();
        QSqlQuery q(db);
        q.prepare(insert);
        for (int i = 0; i < count; ++i) {
            for (const QVariant &v : row(i))
                q.addBindValue(v);
            q.exec();
        }
        q.finish();
        db.commit();
        db.close();
    }
    // The inner scope has already destroyed the QSqlDatabase and QSqlQuery, so nothing still uses
    // the connection when it is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("gen"));
}

} // namespace

void generateMembers(const QString &path, int count)
{
    // The bounds used below, 16, 14 and 5, match the sizes of these arrays.
    static const char *const first[] = {"Ahmet", "Ayşe", "Şule", "Çağrı", "İsmail", "Ömer", "Ümit", "Işıl",
                                        "Mehmet", "Zeynep", "Şahin", "Gül", "Burak", "Elif", "Hakan", "Derya"};
    static const char *const last[] = {"Yılmaz", "Kaya", "Demir", "Şahin", "Çelik", "Öztürk", "Aydın",
                                       "Arslan", "Doğan", "Kılıç", "Aslan", "Çetin", "Koç", "Kurt"};
    static const char *const blood[] = {"A rh (+)", "A rh (-)", "B rh (+)", "0 rh (+)", "AB rh (-)"};
    // Seed 42 fixes the data; values are drawn in row order, so each row depends on all the draws
    // before it.
    QRandomGenerator rng(42);
    const QString insert = QStringLiteral(
        "INSERT INTO Uye (KayitNo, Tarih, AdiSoyadi, BabaAdi, AnaAdi, Uyrugu, Dyeri, Dyili, EvAdresi, IsAdresi, "
        "Gsm, EvTel, IsTel, KanGrubu, KimlikNo, Vilayet, Kazasi, Nahiyesi, Mahalle, Sokak, EvNo, CiltNo, SayfaNo, "
        "MedeniHali, Referans, Aidat, Alinan, AidatTar, \"Not\") "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    insertRows(path, insert, count, [&rng](int row) {
        // Row 0 becomes KayitNo 1 and KimlikNo 10000000001, so both stay unique up to count.
        const int i = row + 1;
        const QString name = QString::fromUtf8(first[rng.bounded(16)]) + QLatin1Char(' ') + QString::fromUtf8(last[rng.bounded(14)]);
        // Tarih falls within 9000 days after 2000-01-01, the birth year within 1940 to 1999, and
        // Alinan within 0 to the dues of 120.
        const QVariantList values{
            i, QDate(2000, 1, 1).addDays(rng.bounded(9000)).toString(Qt::ISODate), name,
            QString::fromUtf8(first[rng.bounded(16)]), QString::fromUtf8(first[rng.bounded(16)]), "T.C.",
            QString::fromUtf8("Eskişehir"), 1940 + rng.bounded(60),
            QString::fromUtf8("Atatürk Cad. No: %1 Daire 4\nTepebaşı").arg(i), QString::fromUtf8("Sanayi Sitesi 3. Blok"),
            QStringLiteral("0532%1").arg(rng.bounded(10000000)), QStringLiteral("0222%1").arg(rng.bounded(10000000)),
            QStringLiteral("0222%1").arg(rng.bounded(10000000)), blood[rng.bounded(5)],
            QStringLiteral("%1").arg(10000000000LL + i), QString::fromUtf8("Eskişehir"), QString::fromUtf8("Tepebaşı"),
            QString(), QString::fromUtf8("Hoşnudiye"), QString::fromUtf8("Kızılcıklı Sk."), QString::number(rng.bounded(200)),
            QString::number(rng.bounded(300)), QString::number(rng.bounded(500)), "Evli", QString::fromUtf8("Dernek başkanı"),
            120.0, double(rng.bounded(121)), QDate(2024, 1, 15).toString(Qt::ISODate), QString::fromUtf8("Aidatını düzenli öder")};
        return values;
    });
}

void generateDues(const QString &path, int members, int perMember)
{
    insertRows(path,
               QStringLiteral("INSERT INTO Aidat (KayitNo, Yil, OdemeTarihi, Aidat, Alinan, Kalan) VALUES (?, ?, ?, ?, ?, ?)"),
               members * perMember, [perMember](int row) {
                   // With perMember 3, rows 0 to 2 belong to member 1 with years 2022, 2023 and
                   // 2024, and row 4 gives member 2 the year 2023.
                   const int year = 2024 - perMember + 1 + row % perMember;
                   return QVariantList{row / perMember + 1, QString::number(year),
                                       QDate(year, 3, 1).toString(Qt::ISODate), 120.0, 100.0, 20.0};
               });
}

namespace {

QByteArray photo(int seed)
{
    // Red follows x and the seed, green follows y, and blue adds random noise in 96 to 159, so the
    // JPEG at quality 85 does not shrink to almost nothing.
    QImage image(320, 400, QImage::Format_RGB32);
    QRandomGenerator random{quint32(seed)};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x + seed) & 0xFF, (y * 2) & 0xFF, int(random.bounded(64)) + 96));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

} // namespace

void generatePhotos(const QString &path, int members, int photos)
{
    // Only four photos are encoded; rows reuse them in turn by i % 4.
    const QList<QByteArray> samples{photo(1), photo(2), photo(3), photo(4)};
    insertRows(path, QStringLiteral("UPDATE Uye SET Resim = ? WHERE KayitNo = ?"), photos, [&](int row) {
        const int i = row + 1;
        // The step is the integer member count divided by the photo count, e.g. 100000 / 10000 =
        // 10 gives members 10, 20, … 100000.
        return QVariantList{samples[i % samples.size()], double(i * (members / photos))};
    });
}

void changeMembers(const QString &path, const QString &statement, const QVariantList &values)
{
    {
        // The connection is named change, apart from gen, and the single statement runs without an
        // explicit transaction.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("change"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.prepare(statement);
        for (const QVariant &v : values)
            q.addBindValue(v);
        q.exec();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("change"));
}
