#pragma once
// A member's Aidat and Alinan as the register's member table stores them,
// read through a cursor of their own; (-1, -1) when there is no such member.

#include "table.h"

#include <utility>

inline std::pair<double, double> StoredTotals(const QString &folder, double kayitNo)
{
    TTable t;
    t.DatabaseName = folder;
    t.TableName = QStringLiteral("Uye.db");
    t.Open();
    for (t.First(); !t.Eof(); t.Next())
        if (t.FieldByName(QStringLiteral("KayitNo"))->AsFloat() == kayitNo)
            return {t.FieldByName(QStringLiteral("Aidat"))->AsFloat(), t.FieldByName(QStringLiteral("Alinan"))->AsFloat()};
    return {-1, -1};
}
