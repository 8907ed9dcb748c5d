#pragma once
// Bringing a register written by an older version of the program up to this
// version's layout, and refusing one written by a newer version.
//
// The member table is rebuilt beside the old one in the new layout (its new
// fields before the photo, so that reading them never reads a photo
// through) inside one transaction, and then takes the old one's place with
// one rename: that rename is the commit, so a run cut short at any point
// leaves either the old register or the upgraded one, never a mixture.
// Tables that came with the new version are made before the commit; an
// older program never looks at them. Before anything changes, the old files
// are kept in a dated folder inside the register ("Yedek-2026-12-13"); the
// old member table gets there as a second name of the very file where the
// file system allows it, so the upgrade takes no more room than one copy of
// the register.

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

namespace RegisterUpgrade {

// A member whose entry date was taken from the application date.
struct FilledEntry {
    double kayitNo = 0;
    QString name;
    QDate date; // invalid when the member had no application date either
};

struct Result {
    int fromVersion = 0;  // 0: the register was already of this version
    QString backupFolder; // where the old files are kept
    QString listFile;     // the members below, as a text file in the backup folder
    QList<FilledEntry> filled;
};

// Raises when the register in `folder` was written by a newer program;
// nothing is written then.
void CheckNotNewer(const QString &folder);

// Upgrades the register in `folder` when it is older than this program.
// `step` hears each step as it begins. Raises when the register is newer or
// the upgrade cannot be done; the register is then as it was.
Result Run(const QString &folder, const std::function<void(const QString &)> &step = {});

} // namespace RegisterUpgrade
