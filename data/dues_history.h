#pragma once
// A cursor over the dues history "Aidat.db" whose posts and deletes go
// through the dues books, so every row the operator changes and the
// member's totals are stored in one transaction, and the books' refusals
// (a row paid by receipts) reach the operator as the cursor's own.

#include "table.h"

#include <functional>

class TDuesHistory : public TTable {
    Q_OBJECT
public:
    explicit TDuesHistory(QObject *parent = nullptr);

    // Told after the books stored a change of the member numbered
    // `kayitNo`, while the post or delete is still under way: the member's
    // totals changed, and when `accountOpened` a carried-over row was added
    // that this cursor has not read.
    std::function<void(double kayitNo, bool accountOpened)> OnBooked;

protected:
    qint64 InternalPost(qint64 id, bool inserting, const QVector<QVariant> &columns,
                        const QVector<bool> &changed) override;
    void InternalDelete(qint64 id) override;

private:
    // The register whose books this table is part of: its folder or server.
    QString where() const;
    void noteVersion(qint64 id);
};
