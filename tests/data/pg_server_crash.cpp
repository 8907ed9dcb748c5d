// Starts a private server, says where on stdout, and when told to on stdin
// dies without any clean-up, so a test can see that the server goes away all
// the same.
#include "pg_server.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    auto *server = new TestPgServer; // never destroyed: the process aborts
    if (!server->Start()) {
        std::fprintf(stderr, "%s\n", qPrintable(server->Error()));
        return 2;
    }
    std::printf("%s\n", qPrintable(server->Folder()));
    std::fflush(stdout);
    std::getchar();
    std::abort();
}
