/*
 * Builds the copy window and runs the copy on the GUI thread inside CopyNow. The progress callback
 * updates the bar and the step label and pumps the event loop so clicks arrive. It returns false
 * once reject has set m_stop, which asks RegisterCopy::Copy to stop. m_copying blocks a second
 * copy and turns reject into a stop request while a copy runs. Afterwards the controls are enabled
 * again and the close button gets back its "Kapat" caption.
 */
#include "copy_register_window.h"

#include "copy_register_command.h"

#include "register_copy.h"
#include "register_location.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

// The widgets created in the initializer list have no parent until the layout below adds them,
// which reparents them to the dialog.
TKayitKopyalaForm1::TKayitKopyalaForm1(const QString &source, QWidget *parent)
    : QDialog(parent), m_source(source), m_target(new QLineEdit), m_bar(new QProgressBar), m_step(new QLabel),
      m_result(new QPlainTextEdit), m_copy(new QPushButton(QStringLiteral("Kopyala"))), m_close(new QPushButton(QStringLiteral("Kapat")))
{
    setObjectName(QStringLiteral("KayitKopyalaForm1"));
    setWindowTitle(QStringLiteral("Kayıt defterini kopyala"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Kaynak: %1").arg(RegisterLocation::Display(source))));
    layout->addWidget(new QLabel(QStringLiteral("Hedef: boş bir klasör ya da boş bir PostgreSQL veritabanı "
                                                "(postgresql://kullanıcı@sunucu/veritabanı)")));
    auto *target = new QHBoxLayout;
    m_target->setObjectName(QStringLiteral("Hedef"));
    target->addWidget(m_target, 1);
    auto *folder = new QPushButton(QStringLiteral("Klasör..."));
    folder->setObjectName(QStringLiteral("KlasorSec"));
    target->addWidget(folder);
    layout->addLayout(target);
    m_bar->setObjectName(QStringLiteral("Ilerleme"));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    layout->addWidget(m_bar);
    m_step->setObjectName(QStringLiteral("Adim"));
    layout->addWidget(m_step);
    m_result->setObjectName(QStringLiteral("Sonuc"));
    m_result->setReadOnly(true);
    // A fixed-width font keeps the padded columns from CopyReportLines aligned.
    m_result->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 9));
    layout->addWidget(m_result, 1);
    auto *buttons = new QDialogButtonBox;
    m_copy->setObjectName(QStringLiteral("Kopyala"));
    m_close->setObjectName(QStringLiteral("Vazgec"));
    buttons->addButton(m_copy, QDialogButtonBox::ActionRole);
    buttons->addButton(m_close, QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(folder, &QPushButton::clicked, this, &TKayitKopyalaForm1::chooseFolder);
    connect(m_copy, &QPushButton::clicked, this, &TKayitKopyalaForm1::CopyNow);
    connect(m_close, &QPushButton::clicked, this, &TKayitKopyalaForm1::reject);
    resize(640, 420);
}

void TKayitKopyalaForm1::chooseFolder()
{
    // A cancelled folder dialog returns an empty string and leaves the typed target unchanged.
    const QString dir = QFileDialog::getExistingDirectory(this, QStringLiteral("Hedef klasör"), QDir::homePath());
    if (!dir.isEmpty())
        m_target->setText(QDir::toNativeSeparators(dir));
}

void TKayitKopyalaForm1::reject()
{
    // While copying, "Vazgeç" and closing the window stop the copy.
    if (m_copying) {
        m_stop = true;
        return;
    }
    QDialog::reject();
}

bool TKayitKopyalaForm1::CopyNow()
{
    const QString typed = m_target->text().trimmed();
    // An empty target, or a call while a copy runs, does nothing and returns false.
    if (typed.isEmpty() || m_copying)
        return false;
    // The same normalisation as the command: server addresses as typed, folders absolute and
    // cleaned.
    const QString target = RegisterLocation::IsServer(typed) ? typed : QDir::cleanPath(QDir(typed).absolutePath());
    m_copying = true;
    m_stop = false;
    m_copy->setEnabled(false);
    m_target->setEnabled(false);
    m_close->setText(QStringLiteral("Vazgeç"));
    // The previous run's report is cleared so a failure never shows beside old results.
    m_result->clear();
    bool copied = false;
    try {
        const RegisterCopy::Result result = RegisterCopy::Copy(m_source, target, [this](int percent, const QString &what) {
            m_bar->setValue(percent);
            m_step->setText(what);
            // The window stays painted and "Vazgeç" is heard.
            QCoreApplication::processEvents();
            // Returning false once m_stop is set asks the copy to stop.
            return !m_stop;
        });
        m_result->setPlainText(CopyReportLines(result).join(QLatin1Char('\n')));
        m_step->setText(QStringLiteral("Kayıt defteri kopyalandı ve denetlendi: %1").arg(RegisterLocation::Display(target)));
        copied = true;
    } catch (const std::exception &e) {
        // On failure the bar resets and the exception text replaces the report.
        m_bar->setValue(0);
        m_step->setText(QStringLiteral("Kopyalanmadı."));
        m_result->setPlainText(QString::fromUtf8(e.what()));
    }
    // These steps run after both success and failure, so the window is usable again and reject
    // closes it normally.
    m_copying = false;
    m_copy->setEnabled(true);
    m_target->setEnabled(true);
    m_close->setText(QStringLiteral("Kapat"));
    return copied;
}
