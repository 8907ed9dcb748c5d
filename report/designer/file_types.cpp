/*
 * Gives the file dialog's type column a string-table text for files whose suffix matches one of
 * four suffixes, compared case-insensitively; directories and all other files get the base
 * provider's text.
 */
#include "report/designer/file_types.h"

#include "report/core/string_table.h"

#include <QFileInfo>

QString TqpFileIconProvider::type(const QFileInfo &info) const
{
    static const struct {
        const char *suffix;
        int text;
    } kTypes[] = {{"qpf", 55213}, {"qp3", 55481}, {"qpt", 55214}, {"qpd", 55215}};
    if (info.isFile())
        for (const auto &t : kTypes)
            if (info.suffix().compare(QLatin1String(t.suffix), Qt::CaseInsensitive) == 0)
                return qpLoadStr(t.text);
    return QFileIconProvider::type(info);
}
