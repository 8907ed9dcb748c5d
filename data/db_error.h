#pragma once
// The data layer's one exception type. It derives from std::exception so the
// application's error handler shows it like any other failure.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <exception>

class EDatabaseError : public std::exception {
public:
    explicit EDatabaseError(QString message)
        : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const char *what() const noexcept override { return m_utf8.constData(); }
    const QString &message() const { return m_message; }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Said after a server refused a save: nothing was stored, the form keeps
// what the operator typed.
constexpr const char *kNotSavedTypingKept = "Değişiklikleriniz kaydedilmedi; girdikleriniz formda duruyor.";

// A save or delete refused because another user changed or deleted the
// record after it was read here: who did it and when, for the operator to
// decide what to keep.
class ERowConflict : public EDatabaseError {
public:
    ERowConflict(QString message, QString who, QDateTime when, bool deleted)
        : EDatabaseError(std::move(message)), who(std::move(who)), when(std::move(when)), deleted(deleted) {}
    // The refusal of a save, or of a delete when `deleting`, told to the
    // operator: who changed or deleted the record and when.
    static ERowConflict Of(const QString &who, const QDateTime &when, bool deleted, bool deleting)
    {
        const QString by = who.isEmpty() ? QStringLiteral("başka bir kullanıcı") : who;
        const QString at = when.isValid() ? QLatin1Char(' ') + when.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"))
                                                + QStringLiteral(" tarihinde")
                                          : QString();
        QString text = QStringLiteral("Bu kayıt, siz okuduktan sonra %1 tarafından%2 %3.")
                           .arg(by, at, deleted ? QStringLiteral("silindi") : QStringLiteral("değiştirildi"));
        if (deleting)
            text += deleted ? QStringLiteral(" Silinecek bir kayıt kalmadı.")
                            : QStringLiteral(" Kayıt silinmedi; \"Yenile\" ile diğer değişikliği görüp yeniden karar verebilirsiniz.");
        else
            text += QLatin1Char(' ') + QString::fromUtf8(kNotSavedTypingKept)
                    + (deleted ? QString() : QStringLiteral(" \"Yenile\" ile diğer değişikliği görebilirsiniz."));
        return ERowConflict(text, who, when, deleted);
    }
    QString who;
    QDateTime when;
    bool deleted;
};
