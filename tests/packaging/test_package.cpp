// The installable package as `make package` builds it: its files, the
// dependencies it declares, a desktop entry that passes desktop-file-validate,
// and programs that run from where the package puts them.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "zelvan_version.h"

namespace {

// Outcome of one child process. The status stays -1 when the program does not finish within the
// wait or does not exit normally, so a test comparing it with 0 or 1 fails in either case.
struct Run {
    int status = -1;
    QString out;
    QString err;
};

// Starts the program, waits up to two minutes, and collects the exit code and both output streams
// decoded as UTF-8. When a folder is given, the child runs there with HOME pointed at it.
Run run(const QString &program, const QStringList &arguments, const QString &folder = QString())
{
    QProcess p;
    if (!folder.isEmpty()) {
        // The programs' home is the test's folder, never the user's.
        p.setWorkingDirectory(folder);
        // HOME is replaced in a copy of the caller's environment, so every other variable, PATH
        // included, still reaches the child.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), folder);
        p.setProcessEnvironment(env);
    }
    p.start(program, arguments);
    Run r;
    // On timeout neither output stream is read, and the caller gets status -1 with empty text.
    if (!p.waitForFinished(120000))
        return r;
    // A crash counts as -1 rather than the exit code QProcess reports for it.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Returns empty for a file that cannot be opened, so callers check for emptiness where that
// matters.
QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// m_deb holds the built package and m_root the folder it was unpacked into. Both are set in
// initTestCase, used by every later test, and lie inside m_dir.
class TestPackage : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_deb;
    QString m_root;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const Run cpack = run(QStringLiteral(CPACK_COMMAND),
                              {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"), QStringLiteral(CPACK_CONFIG),
                               QStringLiteral("-B"), m_dir.filePath(QStringLiteral("out"))});
        QVERIFY2(cpack.status == 0, qPrintable(cpack.out + cpack.err));
        // Exactly one file may match the name_version_architecture pattern; a leftover second
        // package would make the choice ambiguous.
        const QStringList debs = QDir(m_dir.filePath(QStringLiteral("out"))).entryList({QStringLiteral("zelvan_*_*.deb")});
        QCOMPARE(debs.size(), 1);
        m_deb = m_dir.filePath(QStringLiteral("out/") + debs[0]);
        m_root = m_dir.filePath(QStringLiteral("root"));
        // Unpacks the contents without installing them, so paths under m_root mirror the installed
        // layout.
        const Run extract = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_deb, m_root});
        QVERIFY2(extract.status == 0, qPrintable(extract.err));
    }

    void declaresWhatTheProgramNeeds()
    {
        // dpkg-deb prints the fields in the order asked, which is what the Package-then-Version
        // prefix check below relies on.
        const Run info = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), m_deb, QStringLiteral("Package"), QStringLiteral("Version"),
                                                          QStringLiteral("Depends")});
        QCOMPARE(info.status, 0);
        // The project's one version, as the windows and qpreport give it.
        QVERIFY2(info.out.startsWith(QStringLiteral("Package: zelvan\nVersion: " ZELVAN_VERSION "\n")), qPrintable(info.out));
        // Everything after "Depends: " is split at commas, and each entry is cut at its first
        // blank to drop version bounds: "libc6 (>= 2.34)" gives "libc6".
        const QString depends = info.out.section(QStringLiteral("Depends: "), 1).trimmed();
        QStringList names;
        for (const QString &d : depends.split(QLatin1Char(',')))
            names << d.trimmed().section(QLatin1Char(' '), 0, 0);
        // Linked libraries (found by dpkg-shlibdeps) and what is loaded at run time.
        for (const char *needed : {"libqt6widgets6", "libqt6sql6", "libqt6printsupport6", "libqt6svg6", "pxlib1", "libcups2",
                                   "libemf2svg1", "libsqlite3-0", "libqt6sql6-sqlite", "libqt6sql6-psql", "qt6-qpa-plugins",
                                   "fonts-liberation", "fonts-dejavu-core"})
            QVERIFY2(names.contains(QLatin1String(needed)), qPrintable(QStringLiteral("%1 not in: %2").arg(QLatin1String(needed), depends)));
    }

    void holdsProgramsTemplatesAndMenuEntry()
    {
        const QDir root(m_root);
        // isExecutable reads the mode bits as extracted, so a program packaged without them fails
        // here.
        for (const char *program : {"usr/bin/zelvan", "usr/bin/qpreport"})
            QVERIFY2(QFileInfo(root.filePath(QLatin1String(program))).isExecutable(), program);
        for (const char *name : {"UyeForm.qpf", "UyeList.qpf", "AlindiBelgesi.qpf", "BorcluUyeler.qpf", "BorcHatirlatma.qpf"}) {
            // The installed copy must match the source byte for byte; the emptiness check keeps
            // two failed reads from comparing equal.
            const QByteArray shipped = contentOf(QDir(QStringLiteral(SHIPPED_TEMPLATES)).filePath(QLatin1String(name)));
            QVERIFY(!shipped.isEmpty());
            QCOMPARE(contentOf(root.filePath(QStringLiteral("usr/share/zelvan/templates/") + QLatin1String(name))), shipped);
        }
        const QString desktop = root.filePath(QStringLiteral("usr/share/applications/zelvan.desktop"));
        const QString entry = QString::fromUtf8(contentOf(desktop));
        // Each key is matched together with its newline, so "Exec=zelvan --x" would not pass as
        // "Exec=zelvan".
        for (const char *line : {"Name=Zelvan\n", "Exec=zelvan\n", "Icon=zelvan\n", "Categories=Office;\n", "Type=Application\n"})
            QVERIFY2(entry.contains(QLatin1String(line)), line);
        for (const char *size : {"48x48", "256x256"})
            QVERIFY(QFile::exists(root.filePath(QStringLiteral("usr/share/icons/hicolor/%1/apps/zelvan.png").arg(QLatin1String(size)))));
        const Run validate = run(QStringLiteral("desktop-file-validate"), {desktop});
        // Passing needs exit status 0 and no output at all, so warnings fail the test too.
        QVERIFY2(validate.status == 0 && validate.out.isEmpty() && validate.err.isEmpty(), qPrintable(validate.out + validate.err));
    }

    // The programs find everything they need from where they are installed:
    // the engine's string table and the templates travel inside them.
    void programsRunFromTheirInstalledPlace()
    {
        const QDir root(m_root);
        // Run from the installed path, with the temporary folder as home and working directory.
        const Run calc = run(root.filePath(QStringLiteral("usr/bin/qpreport")), {QStringLiteral("calc"), QStringLiteral("2 * 21")}, m_dir.path());
        QVERIFY2(calc.status == 0 && calc.out.contains(QStringLiteral("42")), qPrintable(calc.out + calc.err));
        const Run version = run(root.filePath(QStringLiteral("usr/bin/qpreport")), {QStringLiteral("--version")}, m_dir.path());
        QCOMPARE(version.status, 0);
        QCOMPARE(version.out, QStringLiteral("qpreport " ZELVAN_VERSION "\n"));
        const QString folder = m_dir.filePath(QStringLiteral("sablonlar"));
        QVERIFY(QDir().mkpath(folder));
        // The target folder is made first; the test then only checks that UyeList.qpf appears in
        // it.
        const Run templates = run(root.filePath(QStringLiteral("usr/bin/qpreport")), {QStringLiteral("templates"), folder}, m_dir.path());
        QVERIFY2(templates.status == 0, qPrintable(templates.err));
        QVERIFY(QFile::exists(QDir(folder).filePath(QStringLiteral("UyeList.qpf"))));
        // Importing from a path that does not exist must end with status 1 and exactly one error
        // line starting with the shown prefix.
        const Run import = run(root.filePath(QStringLiteral("usr/bin/zelvan")),
                               {QStringLiteral("--import-paradox"), m_dir.filePath(QStringLiteral("yok"))}, m_dir.path());
        QCOMPARE(import.status, 1);
        QVERIFY2(import.err.startsWith(QStringLiteral("Aktarım yapılamadı: ")) && import.err.count(QLatin1Char('\n')) == 1,
                 qPrintable(import.err));
    }
};

// Runs the tests under a QCoreApplication rather than a GUI application.
QTEST_GUILESS_MAIN(TestPackage)
#include "test_package.moc"
