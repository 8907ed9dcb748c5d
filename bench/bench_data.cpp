// Member table at 100 000 members: open, letter filter on and off, a durable
// new member, and the peak memory of the whole run. Then a walk over the
// members with their dues following, at two sizes, to show it grows with
// the members only.
#include "member_generator.h"
#include "data_source.h"
#include "member_store.h"
#include "peak_memory.h"
#include "table.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Member count used only when the tables are generated; an existing folder passed as the first
// argument keeps whatever rows it holds, and the open line prints the real count from RecordCount.
const int kMembers = 100000;

// Converts the timer's nanoseconds to milliseconds without stopping it; for example, 2 500 000 ns
// gives 2.5 ms.
double ms(QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// Every member once, reading each of the member's 10 dues rows, as a
// report with a dues sub-report does.
void walkWithDues(int count)
{
    // The folder and its tables are deleted when the function returns, so each size starts from
    // freshly generated tables.
    QTemporaryDir dir;
    MemberStore::PrepareWorkingFolder(dir.path());
    generateMembers(QDir(dir.path()).filePath(QStringLiteral("Uye.db")), count);
    // Ten dues rows for each member, so 1000 members give 10 000 dues rows.
    generateDues(QDir(dir.path()).filePath(QStringLiteral("Aidat.db")), count, 10);
    auto open = [&](TTable &t, const char *file) {
        t.DatabaseName = dir.path();
        t.TableName = QString::fromLatin1(file);
        MemberStore::ConfigureTable(t);
        t.Open();
    };
    TTable members, dues;
    open(members, "Uye.db");
    open(dues, "Aidat.db");
    TDataSource source;
    source.setDataSet(&members);
    // Dues follow the current member through KayitNo, set both as the master field and as the
    // index, with the member table reached through the data source.
    dues.MasterFields = dues.IndexFieldNames = QStringLiteral("KayitNo");
    dues.setMasterSource(&source);
    QElapsedTimer t;
    t.start();
    // Counts the dues rows whose Yil is not empty, and prints the count beside the time so it can
    // be checked against ten times the member count.
    long rows = 0;
    for (members.First(); !members.Eof(); members.Next())
        for (dues.First(); !dues.Eof(); dues.Next())
            rows += dues.FieldByName(QStringLiteral("Yil"))->AsString().isEmpty() ? 0 : 1;
    const double took = ms(t);
    // Time per member is took × 1000 / count; for example, 50 ms over 1000 members prints 50 us,
    // and a similar figure at 4000 members shows growth with the members only.
    std::printf("members walked with their dues following, %d members, %ld dues rows: %.1f ms (%.1f us per member)\n",
                count, rows, took, took * 1000.0 / count);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // An optional folder keeps the generated tables, for trying the program on them.
    QTemporaryDir temporary;
    // Without an argument the temporary folder is used, and it disappears when main returns.
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path());
    // A kept folder that already has Uye.db is reused as it is, including the new members appended
    // by earlier runs.
    if (!dir.exists(QStringLiteral("Uye.db"))) {
        QDir().mkpath(dir.path());
        MemberStore::PrepareWorkingFolder(dir.path());
        generateMembers(dir.filePath(QStringLiteral("Uye.db")), kMembers);
        // One member in ten has left.
        changeMembers(dir.filePath(QStringLiteral("Uye.db")),
                      QStringLiteral("UPDATE Uye SET CikisTarihi = '2020-01-01', CikisNedeni = 'İstifa' WHERE KayitNo % 10 = 0"), {});
    }

    TTable members;
    members.DatabaseName = dir.path();
    members.TableName = QStringLiteral("Uye.db");
    MemberStore::ConfigureTable(members);
    QElapsedTimer t;
    t.start();
    // Only Open is timed; naming and configuring the table come before the clock starts.
    members.Open();
    std::printf("member table open, %d rows: %.1f ms (target 500 ms)\n", members.RecordCount(), ms(t));

    members.setFilterOptions(foCaseInsensitive);
    double on = 0, off = 0;
    const int rounds = 5;
    // Each round times switching on and switching off separately, and the sums are divided by
    // rounds for the printed means.
    for (int i = 0; i < rounds; ++i) {
        t.restart();
        members.setFilter(QStringLiteral("[AdiSoyadi]='Ş*'"));
        members.setFiltered(true);
        on += ms(t);
        t.restart();
        members.setFiltered(false);
        off += ms(t);
    }
    // Switched on again outside the timing only to print how many rows the filter shows.
    members.setFiltered(true);
    std::printf("letter filter on ([AdiSoyadi]='Ş*', %d rows shown): %.1f ms (target 50 ms)\n", members.RecordCount(), on / rounds);
    std::printf("letter filter off: %.1f ms (target 50 ms)\n", off / rounds);
    members.setFiltered(false);

    // The member list's status choice, alone and with a letter tab.
    double status = 0, statusOff = 0, both = 0;
    for (int i = 0; i < rounds; ++i) {
        t.restart();
        // An empty record filter, as on the next timed line, removes the status filter.
        members.setRecordFilter(MemberStore::StatusFilter(members, MemberStore::msActive, QDate::currentDate()));
        status += ms(t);
        t.restart();
        members.setRecordFilter({});
        statusOff += ms(t);
    }
    members.setRecordFilter(MemberStore::StatusFilter(members, MemberStore::msActive, QDate::currentDate()));
    std::printf("status filter on (members still in, %d rows shown): %.1f ms (target 50 ms)\n", members.RecordCount(), status / rounds);
    std::printf("status filter off: %.1f ms (target 50 ms)\n", statusOff / rounds);
    // The status filter stays on through these rounds, so each one times the letter filter over
    // the members still in.
    for (int i = 0; i < rounds; ++i) {
        t.restart();
        members.setFilter(QStringLiteral("[AdiSoyadi]='Ş*'"));
        members.setFiltered(true);
        both += ms(t);
        members.setFiltered(false);
    }
    members.setFiltered(true);
    std::printf("letter filter with the status filter (%d rows shown): %.1f ms (target 50 ms)\n", members.RecordCount(), both / rounds);
    members.setFiltered(false);
    // Both filters are cleared so the appends below run on the whole table.
    members.setRecordFilter({});

    const int posts = 20;
    double worst = 0, total = 0;
    for (int i = 0; i < posts; ++i) {
        t.restart();
        // Each timed post includes moving to the last row and finding the next number, as well as
        // appending and posting.
        members.Last();
        const double no = MemberStore::NextKayitNo(members);
        members.Append();
        members.FieldByName(QStringLiteral("KayitNo"))->setAsFloat(no);
        members.FieldByName(QStringLiteral("AdiSoyadi"))->setAsString(QStringLiteral("Yeni Üye %1").arg(i));
        members.Post();
        const double took = ms(t);
        total += took;
        worst = std::max(worst, took);
    }
    std::printf("Last + Append + Post (durable), mean of %d: %.1f ms, worst %.1f ms (target 20 ms)\n", posts, total / posts, worst);

    walkWithDues(1000);
    walkWithDues(4000);

    // Read last, so the figure covers every step above, the dues walks included.
    std::printf("peak memory: %.1f MB (target 200 MB)\n", peakMB());
    return 0;
}
