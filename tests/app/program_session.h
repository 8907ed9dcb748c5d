#pragma once
// A run of the real program on a register of its own, with scripted answers
// standing in for the operator; the window tests share it. A suite runs on
// a folder register and then again on a register on a private PostgreSQL
// server (RunOnBothKinds); the temporary folder is there for both, as the
// place for the sheets, exports and settings a test makes.

#include "anamenu.h"
#include "application.h"
#include "db_grid.h"
#include "member_store.h"
#include "pg_server.h"
#include "preview_form.h"
#include "register_access.h"
#include "register_location.h"
#include "report/engine/prepared_pages.h"
#include "report/model/page.h"
#include "scripted_ui.h"
#include "server/server_connection.h"
#include "server/server_schema.h"
#include "table.h"
#include "template_store.h"

#include <QDir>
#include <QLineEdit>
#include <QProcessEnvironment>
#include <QTest>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

inline TApplication *app() { return TApplication::instance(); }

// Opens a cell editor on the grid's current row and types ASCII text over
// what the cell holds.
inline QLineEdit *typeIntoCell(TDBGrid *grid, int column, const QString &text)
{
    grid->setCurrentIndex(grid->model()->index(grid->currentIndex().row(), column));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    grid->edit(grid->currentIndex());
    auto *editor = grid->findChild<QLineEdit *>();
    if (editor) {
        editor->selectAll();
        QTest::keyClicks(editor, text);
    }
    return editor;
}

template <class W = QWidget> W *child(QWidget *window, const char *name)
{
    W *w = window->findChild<W *>(QLatin1String(name));
    if (!w)
        qFatal("no %s", name);
    return w;
}

// What the operator sees in the preview, page by page: the texts of each
// page into `pages`, as the preview shows up.
inline std::function<void(QDialog *)> previewPages(QList<QStringList> &pages)
{
    return [&pages](QDialog *dialog) {
        auto *preview = qobject_cast<TqpPreviewForm *>(dialog);
        QVERIFY2(preview, dialog->metaObject()->className());
        TqpEMFPages &prepared = *preview->Pages();
        for (int i = 0; i < prepared.GetCount(); ++i) {
            prepared.ObjectsToPage(i);
            QStringList texts;
            for (const TqpView *v : std::as_const(prepared.GetPages(i).Page->Items))
                texts << v->Memo.join(QLatin1Char(' ')).remove(QChar(1)); // a wrapped line's end mark
            pages << texts;
        }
    };
}

// The same, every page's texts together.
inline std::function<void(QDialog *)> previewTexts(QStringList &texts)
{
    return [&texts](QDialog *dialog) {
        QList<QStringList> pages;
        previewPages(pages)(dialog);
        for (const QStringList &page : std::as_const(pages))
            texts << page;
    };
}

// The folder becomes read-only to this program: its permissions, and for
// root (whom permissions do not stop) file access as an ordinary user.
struct WriteRefused {
    explicit WriteRefused(const QString &path) : folder(QFile::encodeName(path))
    {
        ::chmod(folder.constData(), 0555);
        if (::geteuid() == 0)
            ::setfsuid(65534);
    }
    ~WriteRefused()
    {
        if (::geteuid() == 0)
            ::setfsuid(0);
        ::chmod(folder.constData(), 0700);
    }
    QByteArray folder;
};

// The kind of register the sessions of a suite run on, and the private
// server of a run on a server.
enum class RegisterKind { Folder, Server };
inline RegisterKind &sessionKind()
{
    static RegisterKind kind = RegisterKind::Folder;
    return kind;
}
inline TestPgServer *&sessionServer()
{
    static TestPgServer *server = nullptr;
    return server;
}

// A case that has no server counterpart (the folder's lock file, its
// permissions, its files) says so on a server and stops there.
#define FOLDER_ONLY(why)                                                                                              \
    do {                                                                                                              \
        if (sessionKind() == RegisterKind::Server)                                                                    \
            QSKIP(why);                                                                                               \
    } while (false)

class ProgramSession {
protected:
    bool onServer() const { return sessionKind() == RegisterKind::Server; }

    // A fresh working folder made current, and on a server a fresh empty
    // database; call from the test's init.
    bool beginSession()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        if (!m_dir->isValid() || !QDir::setCurrent(m_dir->path()))
            return false;
        m_ui = std::make_unique<TScriptedUi>();
        m_uri.clear();
        if (onServer()) {
            static int databases = 0;
            const QString name = QStringLiteral("oturum%1").arg(++databases);
            if (!sessionServer()->CreateDatabase(name))
                return false;
            m_uri = sessionServer()->Uri(name);
            // The program works in a folder of the user's cache for a server
            // register, named after the database; names repeat from run to
            // run, so each session has a cache of its own, gone with it.
            qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral(".cache"))));
        }
        return true;
    }

    // Closes every window, lets the register go and removes the folder; call
    // from the test's cleanup.
    void endSession()
    {
        app()->DestroyForms();
        m_ui.reset();
        RegisterAccess::Close();
        RegisterLocation::SetCurrent(QString());
        QDir::setCurrent(QDir::tempPath());
        m_dir.reset();
    }

    // The register the session runs on: the folder, or the server address.
    QString where() const { return onServer() ? m_uri : m_dir->path(); }

    // The register's tables made as the program makes a new register's (on a
    // server with the shipped templates, which a new folder gets from the
    // program itself), without starting the program.
    void prepareRegister()
    {
        if (!onServer()) {
            MemberStore::PrepareWorkingFolder(m_dir->path());
            return;
        }
        const QString connection = QStringLiteral("zelvan-test-setup");
        {
            QSqlDatabase db = ServerConnection::Open(m_uri, connection);
            if (ServerSchema::IsEmpty(db)) {
                ServerSchema::Create(db);
                TemplateStore::StoreShipped(db);
            }
        }
        ServerConnection::Close(connection);
    }

    // Starts the program as at launch, after `seed` has filled the member table.
    void startUp(const std::function<void(TTable &members)> &seed = {})
    {
        prepareRegister();
        if (seed) {
            TTable members;
            members.DatabaseName = where();
            members.TableName = QStringLiteral("Uye.db");
            members.Open();
            seed(members);
        }
        StartUp(*app(), where());
    }

    // The texts of the message boxes shown so far.
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto &box : m_ui->boxes)
            texts << box.text;
        return texts;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TScriptedUi> m_ui;
    QString m_uri; // on a server: the session's database
};

// Runs `suite` on a folder register, then again on registers on a private
// server of its own; the failures of both runs count. ZELVAN_REGISTER_KIND
// set to "folder" or "server" runs only that one.
inline int RunOnBothKinds(QObject &suite, int argc, char **argv)
{
    const QString only = QProcessEnvironment::systemEnvironment().value(QStringLiteral("ZELVAN_REGISTER_KIND"));
    int failed = 0;
    if (only != QLatin1String("server")) {
        qInfo("register kind: folder");
        sessionKind() = RegisterKind::Folder;
        failed += QTest::qExec(&suite, argc, argv);
    }
    if (only == QLatin1String("folder"))
        return failed;
    if (const QString why = TestPgServer::SkipReason(); !why.isEmpty()) {
        qWarning("not run on a server register: %s", qPrintable(why));
        return failed;
    }
    TestPgServer server;
    if (!server.Start()) {
        qCritical("the private server did not start: %s", qPrintable(server.Error()));
        return failed + 1;
    }
    qInfo("register kind: server");
    sessionServer() = &server;
    sessionKind() = RegisterKind::Server;
    failed += QTest::qExec(&suite, argc, argv);
    sessionKind() = RegisterKind::Folder;
    sessionServer() = nullptr;
    return failed;
}
