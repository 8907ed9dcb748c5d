/*
 * Provides the server login dialog and the password prompt built on it. `AskServerPassword` builds
 * the form, shows it modally through `UiSeam` and returns the password text only when the dialog
 * is accepted. The form shows the register's address, an optional red reason line, the user name
 * fixed from the address or the environment, and a masked password field.
 */
#include "sunucu_giris.h"

#include "modal_seam.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// libpq logs in as the operating system's user when the address names none.
QString userOf(const QString &display)
{
    const QString named = QUrl(display).userName();
    if (!named.isEmpty())
        return named;
    // Without one in the address, falls back to `PGUSER`, then to `USER`; the result is empty when
    // neither variable is set.
    return qEnvironmentVariable("PGUSER", qEnvironmentVariable("USER"));
}

} // namespace

TSunucuGirisForm1::TSunucuGirisForm1(const QString &display, const QString &reason, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SunucuGirisForm1"));
    setWindowTitle(QStringLiteral("Sunucuya Giriş"));
    Label1 = new QLabel(QStringLiteral("Kayıt defteri: %1").arg(display), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Sebep = new QLabel(this);
    Sebep->setObjectName(QStringLiteral("Sebep"));
    Sebep->setWordWrap(true);
    Sebep->setStyleSheet(QStringLiteral("color: #a00000"));
    Sebep->setText(reason.trimmed());
    // A reason that is empty or only whitespace hides the label, so a first request with no reason
    // shows no red line.
    Sebep->setVisible(!reason.trimmed().isEmpty());
    Kullanici = new QLineEdit(userOf(display), this);
    Kullanici->setObjectName(QStringLiteral("Kullanici"));
    Kullanici->setReadOnly(true);
    Sifre = new QLineEdit(this);
    Sifre->setObjectName(QStringLiteral("Sifre"));
    Sifre->setEchoMode(QLineEdit::Password);
    Dugmeler = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Dugmeler->setObjectName(QStringLiteral("Dugmeler"));
    Dugmeler->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Tamam"));
    Dugmeler->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Vazgeç"));
    connect(Dugmeler, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Dugmeler, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Kullanıcı:"), Kullanici);
    fields->addRow(QStringLiteral("Parola:"), Sifre);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Sebep);
    layout->addLayout(fields);
    layout->addWidget(Dugmeler);
    // Focus goes to the password field so the operator can type at once; the user field above it
    // is read-only.
    Sifre->setFocus();
    setMinimumWidth(360);
}

std::optional<QString> AskServerPassword(const QString &display, const QString &reason)
{
    TSunucuGirisForm1 form(display, reason);
    // Any result but Accepted, including closing the window, gives `nullopt`; this differs from an
    // accepted empty password, which returns an empty string.
    if (UiSeam::ShowModal(&form) != QDialog::Accepted)
        return std::nullopt;
    return form.Sifre->text();
}
