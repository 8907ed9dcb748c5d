/*
 * Translates the C library's text of a file error into the message table's wording: the reason is
 * compared with strerror's text for each of twelve error numbers, and the first match's message is
 * returned.
 */
#include "report/core/system_error.h"

#include "report/core/string_table.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

QString qpSystemErrorText(const QString &reason)
{
    // Qt words these reasons with strerror, in the C library's language.
    static constexpr std::array<std::pair<int, int>, 12> kReasons{{
        {EACCES, 59650},
        {EPERM, 59651},
        {ENOENT, 59652},
        {ENOSPC, 59653},
        {EROFS, 59654},
        {EISDIR, 59655},
        {ENOTDIR, 59656},
        {EDQUOT, 59657},
        {EIO, 59658},
        {ENAMETOOLONG, 59659},
        {EBUSY, 59660},
        {EFBIG, 59661},
    }};
    for (const auto &[error, id] : kReasons)
        if (reason == QString::fromLocal8Bit(std::strerror(error)))
            return qpLoadStr(id);
    // Any other reason comes back unchanged.
    return reason;
}
