// Members to and from spreadsheets at 100 000 rows: the export to .xlsx
// (time and peak memory) and to CSV; then the import of both files into an
// empty register, a folder's and (the CSV) one on a private server: the
// preview the window shows first, and the whole checked import in one
// transaction.
#include "member_columns.h"
#include "member_export.h"
#include "member_generator.h"
#include "member_import.h"
#include "member_store.h"
#include "peak_memory.h"
#include "pg_server.h"
#include "server/server_connection.h"
#include "server/server_schema.h"
#include "table.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {

const int kMembers = 100000;

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Processor time of the process, so that figures taken on a busy machine
// can be told from the wall-clock ones.
double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Valid and different identity numbers for the generated members, as a real
// list has them (random digits pass the check only one time in a hundred).
void giveIdentityNumbers(const QString &folder)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-ids"));
    db.setDatabaseName(QDir(folder).filePath(QStringLiteral("Uye.db")));
    db.open();
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE Uye SET KimlikNo = ? WHERE KayitNo = ?"));
    for (int no = 1; no <= kMembers; ++no) {
        const QString nine = QString::number(100000000 + qint64(no) * 7919 % 900000000);
        int d[11];
        for (int i = 0; i < 9; ++i)
            d[i] = nine[i].unicode() - '0';
        d[9] = (((d[0] + d[2] + d[4] + d[6] + d[8]) * 7 - (d[1] + d[3] + d[5] + d[7])) % 10 + 10) % 10;
        d[10] = (d[0] + d[1] + d[2] + d[3] + d[4] + d[5] + d[6] + d[7] + d[8] + d[9]) % 10;
        q.addBindValue(nine + QString::number(d[9]) + QString::number(d[10]));
        q.addBindValue(no);
        q.exec();
    }
    q.finish();
    db.commit();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench-ids"));
}

// Imports `file` into the empty register `target`, a folder or a server address.
void importFrom(const QString &file, const QString &what, const QString &target)
{
    QElapsedTimer t;
    t.start();
    double cpu = cpuMs();
    {
        // What the window does on choosing the file.
        const auto reader = SheetReader::Open(file);
        const SheetRows preview = reader->Rows(0, 120);
        const int header = MemberColumns::HeaderRow(preview);
        const MemberImport check(target, preview, header, MemberColumns::GuessAll(preview.value(header)));
        std::printf("%s: preview of %lld rows with their checks in %.0f ms, processor %.0f ms (target 1000 ms)\n",
                    qPrintable(what), qlonglong(check.Rows().size()), ms(t), cpuMs() - cpu);
    }
    t.restart();
    cpu = cpuMs();
    // What the window does on "Aktar": the sheet read and checked row by row.
    const auto reader = SheetReader::Open(file);
    const SheetRows head = reader->Rows(0, MemberColumns::kHeaderSearchRows);
    const int header = MemberColumns::HeaderRow(head);
    const MemberImport import(
        target, [&](const SheetReader::RowSink &take) { reader->ReadRows(0, take); }, header,
        MemberColumns::GuessAll(head.value(header)));
    const double checkMs = ms(t);
    const MemberImport::TSummary s = import.Apply();
    std::printf("%s: import of %d rows in %.0f ms, processor %.0f ms (read and check %.0f, write %.0f; target 30000 ms): "
                "%d added, %d updated, %d skipped; peak memory so far %.0f MB\n",
                qPrintable(what), kMembers, ms(t), cpuMs() - cpu, checkMs, ms(t) - checkMs, s.added, s.updated, s.skipped,
                peakMB());
    for (const QString &line : s.skippedRows.mid(0, 3))
        std::printf("  %s\n", qPrintable(line));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    MemberStore::PrepareWorkingFolder(dir.path());
    generateMembers(QDir(dir.path()).filePath(QStringLiteral("Uye.db")), kMembers);
    giveIdentityNumbers(dir.path());
    TTable members;
    members.DatabaseName = dir.path();
    members.TableName = QStringLiteral("Uye.db");
    members.ReadOnly = true;
    MemberStore::ConfigureTable(members);
    members.Open();
    const double before = peakMB();
    const QString xlsx = QDir(dir.path()).filePath(QStringLiteral("uyeler.xlsx"));
    QElapsedTimer t;
    t.start();
    const double cpu = cpuMs();
    MemberExport::Write(members, xlsx, MemberExport::efXlsx);
    std::printf("export of %d members to .xlsx: %.0f ms, processor %.0f ms (target 10000 ms), %.1f MB; peak memory %.0f MB "
                "(%.0f MB with the register open; target 250 MB)\n",
                kMembers, ms(t), cpuMs() - cpu, QFileInfo(xlsx).size() / 1e6, peakMB(), before);
    const QString csv = QDir(dir.path()).filePath(QStringLiteral("uyeler.csv"));
    t.restart();
    MemberExport::Write(members, csv, MemberExport::efCsvUtf8);
    std::printf("export of %d members to CSV: %.0f ms, %.1f MB\n", kMembers, ms(t), QFileInfo(csv).size() / 1e6);
    members.Close();
    for (const auto &[file, what] : {std::pair{csv, QStringLiteral("CSV")}, std::pair{xlsx, QStringLiteral(".xlsx")}}) {
        QTemporaryDir target;
        MemberStore::PrepareWorkingFolder(target.path());
        importFrom(file, what, target.path());
    }
    // The same CSV into a register on a server of its own, whose commits
    // reach the disk as a folder's do.
    TestPgServer server(true);
    if (!TestPgServer::SkipReason().isEmpty() || !server.Start() || !server.CreateDatabase(QStringLiteral("aktarim"))) {
        std::printf("no server register: %s\n", qPrintable(TestPgServer::SkipReason() + server.Error()));
    } else {
        {
            QSqlDatabase db = ServerConnection::Open(server.Uri(QStringLiteral("aktarim")), QStringLiteral("bench-setup"));
            ServerSchema::Create(db);
        }
        ServerConnection::Close(QStringLiteral("bench-setup"));
        importFrom(csv, QStringLiteral("CSV into a server register"), server.Uri(QStringLiteral("aktarim")));
    }
    std::printf("peak memory of the run: %.0f MB\n", peakMB());
    return 0;
}
