/*
 * Runs, one after another under a single QApplication, every test object whose factory is in
 * exportTests(). Printer, model and expression globals are set up before the first object and torn
 * down after the last.
 */
#include "export_tests.h"
#include "report/expr/expr_globals.h"
#include "report/model/model_globals.h"
#include "report/printer/printer.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

// A function-local static, so factories added from other files' static initialisers find it
// constructed.
std::vector<std::function<std::unique_ptr<QObject>()>> &exportTests()
{
    static std::vector<std::function<std::unique_ptr<QObject>()>> tests;
    return tests;
}

int main(int argc, char **argv)
{
    // Settings the option dialogs remember stay out of the user's own.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QApplication app(argc, argv);
    qpPrinterStartup();
    qpInitModelGlobals();
    qpInitExpressionGlobals();
    int failed = 0;
    for (const auto &make : exportTests()) {
        const std::unique_ptr<QObject> test = make();
        failed += QTest::qExec(test.get(), argc, argv);
    }
    qpDoneExpressionGlobals();
    qpDoneModelGlobals();
    qpPrinterShutdown();
    // The summed failure counts are reduced to an exit code of 0 or 1.
    return failed ? 1 : 0;
}
