#pragma once
// Which register the program works on, named by one string: a folder path or
// a server address postgresql://[user[:password]@][host][:port]/dbname[?param=value&...]
// (postgres:// too; the parameters are libpq's, e.g. sslmode, or host naming
// a socket folder).

#include <QString>

namespace RegisterLocation {

bool IsServer(const QString &where);
// For titles and messages: a server address without any password in it.
QString Display(const QString &where);
// The register this program runs on; empty until set.
void SetCurrent(const QString &where);
QString Current();

} // namespace RegisterLocation
