// Imports the members of a spreadsheet into the register folder given,
// printing each written row's count; with a count it kills itself right
// after writing that row, as a power cut would.
#include "member_columns.h"
#include "member_import.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const int killAt = argc > 3 ? std::atoi(argv[3]) : -1;
    const SheetRows rows = SheetReader::Open(QString::fromLocal8Bit(argv[2]))->Rows(0);
    const int header = MemberColumns::HeaderRow(rows);
    MemberImport import(QString::fromLocal8Bit(argv[1]), rows, header, MemberColumns::GuessAll(rows.value(header)));
    import.Apply([&](int done, int) {
        if (done == killAt) {
            std::printf("%d\n", done);
            std::fflush(stdout);
            std::raise(SIGKILL);
        }
    });
    std::puts("bitti");
    return 0;
}
