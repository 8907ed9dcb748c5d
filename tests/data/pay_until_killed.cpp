// Books payments of 1,00 for member 1 of the register in the folder given,
// one after another, saying each receipt number on stdout, until killed.
#include "dues_ledger.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (;;) {
        DuesLedger::Payment p;
        p.kayitNo = 1;
        p.amount = 1;
        std::printf("%d\n", DuesLedger::Pay(folder, p).number);
        std::fflush(stdout);
    }
}
