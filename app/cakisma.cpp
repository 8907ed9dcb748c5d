/*
 * Builds the conflict dialog and records which way the operator went. It starts with only the
 * message and the "Yenile" and "Sonra karar ver" buttons. "Yenile" calls the differences function,
 * fills the three-column table, appends a note to the message, and only then shows the decision
 * buttons. The caller reads choice() afterwards: KeepMine or TakeTheirs when one of those buttons
 * accepted, KeepTyping when the dialog was rejected.
 */
#include "cakisma.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TCakismaForm1::TCakismaForm1(const QString &message, bool deleted, bool deleting,
                             std::function<QList<Difference>()> differences, QWidget *parent)
    : QDialog(parent), m_differences(std::move(differences)), m_deleted(deleted), m_deleting(deleting)
{
    setObjectName(QStringLiteral("CakismaForm1"));
    setWindowTitle(QStringLiteral("Kayıt Başka Bir Bilgisayarda Değişti"));
    Mesaj = new QLabel(message, this);
    Mesaj->setObjectName(QStringLiteral("Mesaj"));
    Mesaj->setWordWrap(true);
    Farklar = new QTableWidget(0, 3, this);
    Farklar->setObjectName(QStringLiteral("Farklar"));
    Farklar->setHorizontalHeaderLabels({QStringLiteral("Alan"), QStringLiteral("Sizin"), QStringLiteral("Sunucuda")});
    Farklar->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    Farklar->verticalHeader()->hide();
    Farklar->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Farklar->hide();
    Yenile = new QPushButton(QStringLiteral("Yenile"), this);
    Yenile->setObjectName(QStringLiteral("Yenile"));
    // The caption follows the refused command first, then the other computer's action: a refused
    // delete gives "Yine de sil", a row deleted elsewhere gives "Benimkini yeniden kaydet", and
    // anything else gives "Benimkini kaydet".
    Benimki = new QPushButton(deleting  ? QStringLiteral("Yine de sil")
                              : deleted ? QStringLiteral("Benimkini yeniden kaydet")
                                        : QStringLiteral("Benimkini kaydet"),
                              this);
    Benimki->setObjectName(QStringLiteral("Benimki"));
    // For a row deleted elsewhere, taking the server's side means accepting the deletion, hence
    // the different caption.
    Sunucudaki = new QPushButton(deleted ? QStringLiteral("Silinmesini kabul et") : QStringLiteral("Sunucudakini al"),
                                 this);
    Sunucudaki->setObjectName(QStringLiteral("Sunucudaki"));
    Kapat = new QPushButton(QStringLiteral("Sonra karar ver"), this);
    Kapat->setObjectName(QStringLiteral("Kapat"));
    // Nothing is decided before the operator has seen the other change.
    Benimki->hide();
    Sunucudaki->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Yenile);
    buttons->addStretch(1);
    buttons->addWidget(Benimki);
    buttons->addWidget(Sunucudaki);
    buttons->addWidget(Kapat);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Mesaj);
    layout->addWidget(Farklar, 1);
    layout->addLayout(buttons);
    setMinimumWidth(520);

    connect(Yenile, &QPushButton::clicked, this, &TCakismaForm1::YenileClick);
    // Each decision button sets m_choice before accept(), so choice() is already set when the
    // dialog closes; rejecting leaves it at KeepTyping.
    connect(Benimki, &QPushButton::clicked, this, [this] {
        m_choice = KeepMine;
        accept();
    });
    connect(Sunucudaki, &QPushButton::clicked, this, [this] {
        m_choice = TakeTheirs;
        accept();
    });
    connect(Kapat, &QPushButton::clicked, this, &QDialog::reject);
}

void TCakismaForm1::YenileClick()
{
    // The server's row is read only here, and only once per dialog, because Yenile is disabled at
    // the end of this method.
    const QList<Difference> rows = m_differences();
    Farklar->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        Farklar->setItem(i, 0, new QTableWidgetItem(rows[i].field));
        Farklar->setItem(i, 1, new QTableWidgetItem(rows[i].mine));
        Farklar->setItem(i, 2, new QTableWidgetItem(rows[i].theirs));
    }
    // Every differing field in sight without scrolling, up to a screenful.
    int height = Farklar->horizontalHeader()->height() + 2 * Farklar->frameWidth();
    for (int i = 0; i < Farklar->rowCount(); ++i)
        height += Farklar->rowHeight(i);
    Farklar->setMinimumHeight(qMin(height, 400));
    Farklar->show();
    // The note is appended to the original message. No rows means the server's row equals the
    // operator's. With differences and a row deleted elsewhere, the note says the server has no
    // row, in words that depend on whether a delete was refused.
    if (rows.isEmpty())
        Mesaj->setText(Mesaj->text() + QStringLiteral("\n\nSunucudaki kayıt sizinkiyle aynı."));
    else if (m_deleted)
        Mesaj->setText(Mesaj->text() + (m_deleting ? QStringLiteral("\n\nKayıt sunucuda yok; sizdeki hâli aşağıda.")
                                                   : QStringLiteral("\n\nKayıt sunucuda yok; sizin girdikleriniz aşağıda.")));
    // A row already gone cannot be deleted again.
    Benimki->setVisible(!(m_deleting && m_deleted));
    Sunucudaki->show();
    Yenile->setEnabled(false);
    // adjustSize lets the window grow to fit the table and buttons that have just become visible.
    adjustSize();
}
