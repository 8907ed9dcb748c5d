#pragma once
// The login window of a register on a server: the server asks for the
// user's password, libpq found none (~/.pgpass, PGPASSWORD, a service
// file). The password lives in the field and in what the prompt returns;
// the program never writes it anywhere.

#include <QDialog>
#include <optional>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

class TSunucuGirisForm1 : public QDialog {
    Q_OBJECT
public:
    // `display` names the register (no password in it); `reason` says why
    // the password is asked (wanted, or the last one refused).
    TSunucuGirisForm1(const QString &display, const QString &reason, QWidget *parent = nullptr);

    QLabel *Label1;      // which register
    QLabel *Sebep;       // why asked
    QLineEdit *Kullanici; // shown, not edited: the user is part of the register's address
    QLineEdit *Sifre;
    QDialogButtonBox *Dugmeler;
};

// The program's password prompt for server connections: shows the login
// window modally; nullopt when the operator chose "Vazgeç".
std::optional<QString> AskServerPassword(const QString &display, const QString &reason);
