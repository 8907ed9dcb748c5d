// The register on a private PostgreSQL server beside the same register in a
// folder, at 100 000 members (10 000 with a photo): the copy to the server
// and back, opening the member table, a letter tab, posting a member,
// another computer seeing it, the 10 000-member list prepared, and the
// server's backup and restore.
#include "engine_scope.h"
#include "member_generator.h"
#include "member_list_template.h"
#include "member_session.h"
#include "member_store.h"
#include "pg_server.h"
#include "report/engine/prepared_pages.h"
#include "report/model/report.h"
#include "register_backup.h"
#include "register_copy.h"
#include "register_location.h"
#include "table.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// At these sizes generatePhotos spreads the photos with a step of 100000 / 10000 = 10, so members
// 10, 20, … 100000 carry one.
const int kMembers = 100000;
const int kPhotos = 10000;

// Nanoseconds to fractional milliseconds, so sub-millisecond figures such as the letter tab keep
// their decimals in the %.1f output.
double ms(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// All times are in milliseconds; seen stays -1 when the other cursor never shows the new row, and
// main tests seen < 0 for that case.
struct Figures {
    double open = 0, letter = 0, post = 0, seen = -1;
    int rows = 0, shown = 0;
};

// The member cursor's work on one register, as the windows do it; a second
// cursor plays the other computer.
Figures memberTable(const QString &where)
{
    Figures f;
    TTable members, other;
    // Both cursors get the same location, table and configuration, so the second one reads the
    // rows the first one changes.
    for (TTable *t : {&members, &other}) {
        t->DatabaseName = where;
        t->TableName = QStringLiteral("Uye.db");
        MemberStore::ConfigureTable(*t);
    }
    QElapsedTimer t;
    t.start();
    members.Open();
    // Only the first cursor's Open is timed; the second cursor is opened afterwards and outside
    // the measure.
    f.open = ms(t);
    f.rows = members.RecordCount();
    other.Open();
    members.setFilterOptions(foCaseInsensitive);
    const int rounds = 5;
    // The filter is switched on and off five times and each round adds a fifth of its time, so
    // letter ends as the mean of five; shown keeps the count from the last round.
    for (int i = 0; i < rounds; ++i) {
        t.restart();
        members.setFilter(QStringLiteral("[AdiSoyadi]='Ş*'"));
        members.setFiltered(true);
        f.letter += ms(t) / rounds;
        f.shown = members.RecordCount();
        members.setFiltered(false);
    }
    // The count is taken before the post, so the wait below compares against the table as it stood
    // without the new member.
    const int before = other.RecordCount();
    t.restart();
    members.Append();
    members.FieldByName(QStringLiteral("KayitNo"))->setAsFloat(MemberStore::NextKayitNo(members));
    members.FieldByName(QStringLiteral("AdiSoyadi"))->setAsString(QStringLiteral("Şule Yeni"));
    members.Post();
    // The post time covers Append, both field assignments and Post together.
    f.post = ms(t);
    // A folder's other program sees it when it reads the table again; a
    // server's other computer is told.
    if (!RegisterLocation::IsServer(where))
        return f;
    // The timer is not restarted after the post, so the 5000 ms limit and the seen figure both
    // count from when the post began; events are processed in slices of up to 10 ms so the other
    // cursor can receive the change.
    while (t.elapsed() < 5000 && other.RecordCount() == before)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (other.RecordCount() > before)
        f.seen = ms(t);
    return f;
}

// On a failed preparation the error is printed but the time and page count are still returned, so
// main prints figures either way.
double prepareList(const QString &where, const QString &templateFile, int &pages)
{
    TMemberSession session(where);
    QElapsedTimer t;
    t.start();
    const QString error = session.Prepare(templateFile);
    const double took = ms(t);
    if (!error.isEmpty())
        std::printf("  preparation failed: %s\n", qPrintable(error));
    pages = session.qpReport1->GetEMFPages().GetCount();
    return took;
}

} // namespace

int main(int argc, char **argv)
{
    const EngineScope engine(argc, argv);
    TestPgServer server;
    // A server that cannot start ends the run with status 0 and the reason, so a skipped run does
    // not count as a failure.
    if (!server.Start()) {
        std::printf("server benchmarks not run: %s\n", qPrintable(server.SkipReason()));
        return 0;
    }
    QTemporaryDir dir;
    const QDir base(dir.path());
    const QString folder = base.filePath(QStringLiteral("kayit"));
    MemberStore::PrepareWorkingFolder(folder);
    generateMembers(QDir(folder).filePath(QStringLiteral("Uye.db")), kMembers);
    generatePhotos(QDir(folder).filePath(QStringLiteral("Uye.db")), kMembers, kPhotos);
    generateDues(QDir(folder).filePath(QStringLiteral("Aidat.db")), kMembers, 3);

    server.CreateDatabase(QStringLiteral("kayit"));
    const QString uri = server.Uri(QStringLiteral("kayit"));
    QElapsedTimer t;
    t.start();
    // Timed folder to server; the reverse copy goes into a fresh folder, geri, so it does not
    // overwrite the source.
    RegisterCopy::Copy(folder, uri);
    std::printf("copy of %d members with %d photos and %d dues rows, folder to server, checked: %.1f s (target 60 s)\n", kMembers,
                kPhotos, kMembers * 3, ms(t) / 1000);
    t.restart();
    RegisterCopy::Copy(uri, base.filePath(QStringLiteral("geri")));
    std::printf("the same, server to folder, checked: %.1f s\n", ms(t) / 1000);

    // The folder run returns before the wait, so its seen stays -1 and only the server's seen is
    // printed.
    const Figures onFolder = memberTable(folder), onServer = memberTable(uri);
    std::printf("member table open, %d rows: server %.0f ms, folder %.0f ms (target 1000 ms)\n", onServer.rows, onServer.open,
                onFolder.open);
    std::printf("letter tab ([AdiSoyadi]='Ş*', %d rows shown): server %.1f ms, folder %.1f ms (target 50 ms)\n", onServer.shown,
                onServer.letter, onFolder.letter);
    std::printf("posting a member: server %.1f ms, folder %.1f ms (target 20 ms)\n", onServer.post, onFolder.post);
    if (onServer.seen < 0)
        std::printf("another computer seeing the new member: not within 5 s\n");
    else
        std::printf("another computer seeing the new member: %.0f ms after the post began (target 1000 ms)\n", onServer.seen);

    const QString templateFile = base.filePath(QStringLiteral("liste.qpf"));
    writeBenchMemberList(templateFile);
    // A separate 10 000-member register without photos or dues, copied to its own database, so the
    // list is prepared over the same data in both places and the page counts can be compared.
    const QString small = base.filePath(QStringLiteral("kucuk"));
    MemberStore::PrepareWorkingFolder(small);
    generateMembers(QDir(small).filePath(QStringLiteral("Uye.db")), 10000);
    server.CreateDatabase(QStringLiteral("kucuk"));
    RegisterCopy::Copy(small, server.Uri(QStringLiteral("kucuk")));
    int serverPages = 0, folderPages = 0;
    const double listServer = prepareList(server.Uri(QStringLiteral("kucuk")), templateFile, serverPages);
    const double listFolder = prepareList(small, templateFile, folderPages);
    std::printf("10000-member list prepared: server %.0f ms (%d pages), folder %.0f ms (%d pages) (target 1000 ms)\n", listServer,
                serverPages, listFolder, folderPages);

    t.restart();
    // The archive path returned here is what Restore reads, into a newly created database so the
    // restore starts from an empty one.
    const QString archive = RegisterBackup::Make(uri, base.filePath(QStringLiteral("yedek")));
    std::printf("server backup (pg_dump in the archive, tables checksummed): %.1f s (folder: see bench_backup; limit 15 s)\n",
                ms(t) / 1000);
    server.CreateDatabase(QStringLiteral("geri_yukleme"));
    t.restart();
    RegisterBackup::Restore(archive, server.Uri(QStringLiteral("geri_yukleme")), QString());
    std::printf("server restore into an empty database, read back and checked: %.1f s (limit 30 s)\n", ms(t) / 1000);
    // The peak covers everything in the run, including the copies and the backup.
    std::printf("peak memory %.0f MB\n", peakMB());
    return 0;
}
