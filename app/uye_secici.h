#pragma once
// Picking a member: a search box taking a name (any part of it, Turkish
// letters without regard to case) or a registration number, and the
// members found beneath it. The dues windows place it where a member is to
// be chosen.

#include <QList>
#include <QVariantList>
#include <QWidget>

class QLineEdit;
class QTableWidget;

class TUyeSecici : public QWidget {
    Q_OBJECT
public:
    explicit TUyeSecici(QWidget *parent = nullptr);

    QLineEdit *Arama;
    QTableWidget *Liste;

    // Reads the member table again (the list shows what it holds now).
    void Reload();
    // Shows and selects the member; false when there is no such member.
    bool Choose(double kayitNo);

    // The member selected, 0 when none.
    double KayitNo() const;
    QString AdiSoyadi() const;

signals:
    // Another member was selected (0: none).
    void Changed(double kayitNo);

private:
    void search(const QString &text);

    QList<QVariantList> m_members; // KayitNo, AdiSoyadi, the name in capitals
};
