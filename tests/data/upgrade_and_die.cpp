// Upgrades the register in the folder given, saying each step on stdout; with
// a step number it kills itself as that step begins, as a power cut would.
#include "register_upgrade.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const int killAt = argc > 2 ? std::atoi(argv[2]) : -1;
    int step = 0;
    RegisterUpgrade::Run(QString::fromLocal8Bit(argv[1]), [&](const QString &what) {
        std::puts(what.toUtf8().constData());
        std::fflush(stdout);
        if (step++ == killAt)
            std::raise(SIGKILL);
    });
    std::puts("bitti");
    return 0;
}
