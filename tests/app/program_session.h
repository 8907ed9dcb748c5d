#pragma once
// A run of the real program in a temporary working folder, with scripted
// answers standing in for the operator; the window tests share it.

#include "anamenu.h"
#include "application.h"
#include "db_grid.h"
#include "member_store.h"
#include "preview_form.h"
#include "report/engine/prepared_pages.h"
#include "report/model/page.h"
#include "scripted_ui.h"
#include "table.h"

#include <QDir>
#include <QLineEdit>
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

class ProgramSession {
protected:
    // A fresh working folder made current; call from the test's init.
    bool beginSession()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        if (!m_dir->isValid() || !QDir::setCurrent(m_dir->path()))
            return false;
        m_ui = std::make_unique<TScriptedUi>();
        return true;
    }

    // Closes every window and removes the folder; call from the test's cleanup.
    void endSession()
    {
        app()->DestroyForms();
        m_ui.reset();
        QDir::setCurrent(QDir::tempPath());
        m_dir.reset();
    }

    // Starts the program as at launch, after `seed` has filled the member table.
    void startUp(const std::function<void(TTable &members)> &seed = {})
    {
        MemberStore::PrepareWorkingFolder(m_dir->path());
        if (seed) {
            TTable members;
            members.TableName = QStringLiteral("Uye.db");
            members.Open();
            seed(members);
        }
        StartUp(*app(), m_dir->path());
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
};
