#pragma once
// A window that lists members for the operator to look over: an explanation
// above a read-only table, and an OK button. The register upgrade lists the
// entry dates to confirm with it, the member list the identity numbers to
// correct.

#include <QDialog>
#include <QList>
#include <QStringList>

#include "register_upgrade.h"

class QLabel;
class QTableWidget;

class TListeForm1 : public QDialog {
    Q_OBJECT
public:
    TListeForm1(const QString &caption, const QString &explanation, const QStringList &headers,
                const QList<QStringList> &rows, QWidget *parent = nullptr);

    QLabel *Label1;
    QTableWidget *Grid1;
};

// Says that the register was upgraded and where its old files are, then
// lists the members whose entry date is to be confirmed.
void ShowRegisterUpgrade(const RegisterUpgrade::Result &upgrade);
