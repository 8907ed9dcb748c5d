#include "register_location.h"

#include <QUrl>

namespace {

QString &current()
{
    static QString where;
    return where;
}

// The query without its password parameters (libpq decodes the keywords, so
// "pass%77ord" is one too).
QString withoutPassword(const QString &query)
{
    QStringList kept;
    for (const QString &param : query.split(QLatin1Char('&'))) {
        const QString key = QUrl::fromPercentEncoding(param.section(QLatin1Char('='), 0, 0).toUtf8());
        if (key.compare(QLatin1String("password"), Qt::CaseInsensitive) != 0)
            kept << param;
    }
    return kept.join(QLatin1Char('&'));
}

} // namespace

namespace RegisterLocation {

bool IsServer(const QString &where)
{
    return where.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
           || where.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

QString Display(const QString &where)
{
    if (!IsServer(where))
        return where;
    // Read as libpq reads it: user information ends at the first "@" before
    // any "/", and its password starts at the first ":" in it.
    const int start = where.indexOf(QLatin1String("://")) + 3;
    QString head = where.left(start);
    QString rest = where.mid(start);
    const int at = rest.indexOf(QLatin1Char('@'));
    const int slash = rest.indexOf(QLatin1Char('/'));
    if (at >= 0 && (slash < 0 || at < slash)) {
        const int colon = rest.left(at).indexOf(QLatin1Char(':'));
        if (colon >= 0)
            rest.remove(colon, at - colon);
    }
    const int question = rest.indexOf(QLatin1Char('?'));
    if (question >= 0) {
        const QString query = withoutPassword(rest.mid(question + 1));
        rest = rest.left(question) + (query.isEmpty() ? QString() : QLatin1Char('?') + query);
    }
    return head + rest;
}

void SetCurrent(const QString &where) { current() = where; }

QString Current() { return current(); }

} // namespace RegisterLocation
