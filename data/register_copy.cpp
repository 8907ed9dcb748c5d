/*
 * Copies a register between any two sides, folder or server, through the TRegisterSide interface,
 * and proves the copy before keeping it. Copy opens the source, counts its rows and prepares the
 * target. It then streams every table's rows through a TRowChecksum into the target's writer.
 * Afterwards it reads each table back from the target with a fresh checksum, compares both halves,
 * and compares the templates by name and bytes. Commit is called only when nothing differs; any
 * fault, or a progress callback returning false, raises before that. Checksums computes the source
 * half alone for a side already opened.
 */
#include "register_copy.h"

#include "db_error.h"
#include "folder_side.h"
#include "member_store.h"
#include "register_location.h"
#include "server/server_side.h"

#include <QDir>

namespace {

// Parts of the progress: the copy, then the reading back.
constexpr int kCopyShare = 70;
// Rows between two progress reports in both passes, so the callback is not called for every row.
constexpr int kRowsPerReport = 2000;

// Wraps the caller's progress so that a callback returning false becomes an EDatabaseError thrown
// from wherever the report was made, which unwinds Copy before Commit. It holds a reference, so it
// must not outlive the Progress it was given. An empty Progress reports nothing and never stops.
class Tell {
public:
    explicit Tell(const RegisterCopy::Progress &progress) : m_progress(progress) {}
    void operator()(int percent, const QString &what) const
    {
        if (m_progress && !m_progress(percent, what))
            throw EDatabaseError(QStringLiteral("Kopyalama durduruldu; hedefe bir şey yazılmadı."));
    }

private:
    const RegisterCopy::Progress &m_progress;
};

// Folders are compared by cleaned absolute path, so "reg/" and "./reg" seen from one working
// folder match. Server addresses match only by their exact text, and a folder never equals a
// server address.
bool sameRegister(const QString &a, const QString &b)
{
    if (RegisterLocation::IsServer(a) || RegisterLocation::IsServer(b))
        return a == b;
    return QDir::cleanPath(QDir(a).absolutePath()) == QDir::cleanPath(QDir(b).absolutePath());
}

} // namespace

namespace RegisterCopy {

std::unique_ptr<TRegisterSide> SideOf(const QString &where)
{
    if (RegisterLocation::IsServer(where))
        return std::make_unique<TServerSide>(where);
    return std::make_unique<TFolderSide>(where);
}

QList<TableCheck> Checksums(TRegisterSide &side)
{
    QList<TableCheck> checks;
    for (const QString &file : MemberStore::TableFiles()) {
        TRowChecksum sum(MemberStore::Columns(file));
        side.ReadRows(file, [&sum](const TRegisterRow &row) { sum.Add(row); });
        TableCheck c;
        c.file = file;
        c.sourceRows = sum.Rows();
        c.sourceSum = sum.Result();
        checks << c;
    }
    return checks;
}

Result Copy(const QString &from, const QString &to, const Progress &progress)
{
    if (sameRegister(from, to))
        throw EDatabaseError(QStringLiteral("Kaynak ile hedef aynı kayıt defteri."));
    const Tell tell(progress);
    const std::unique_ptr<TRegisterSide> source = SideOf(from);
    const std::unique_ptr<TRegisterSide> target = SideOf(to);
    tell(0, QStringLiteral("%1 okunuyor").arg(source->Display()));
    Result result;
    result.schemaVersion = source->OpenForReading();
    // Counted before the target is prepared, so a source that cannot be opened or counted raises
    // with the target untouched. The total drives the percentages of both passes.
    qint64 total = 0;
    for (const QString &file : MemberStore::TableFiles())
        total += source->CountRows(file);
    tell(0, QStringLiteral("%1 hazırlanıyor").arg(target->Display()));
    target->CreateForWriting();

    // The copy: each row goes through the checksum on its way.
    qint64 done = 0;
    // Progress is start plus the share scaled by rows done: with 10000 rows, 5000 done, share 70
    // and start 0, it gives 35. An empty register (total 0) jumps straight to start plus share
    // instead of dividing by zero.
    const auto percent = [&](int start, int share) { return start + int(total ? done * share / total : share); };
    for (const QString &file : MemberStore::TableFiles()) {
        const QString what = QStringLiteral("%1 kopyalanıyor").arg(file);
        tell(percent(0, kCopyShare), what);
        TRowChecksum sum(MemberStore::Columns(file));
        const std::unique_ptr<TRowWriter> writer = target->Writer(file);
        // Checksum and writer see the same row in the same order, so this half matches a separate
        // Checksums pass over the same source state.
        source->ReadRows(file, [&](const TRegisterRow &row) {
            sum.Add(row);
            writer->Write(row);
            if (++done % kRowsPerReport == 0)
                tell(percent(0, kCopyShare), what);
        });
        writer->Finish();
        TableCheck c;
        c.file = file;
        c.sourceRows = sum.Rows();
        c.sourceSum = sum.Result();
        result.tables << c;
    }
    QList<QPair<QString, QByteArray>> templates = source->ReadTemplates();
    for (const auto &[name, bytes] : templates)
        target->WriteTemplate(name, bytes);

    // The check: what the target holds now, read back by its own reader.
    done = 0;
    // The read-back pass restarts done at zero and fills 70 to 98 percent. Faults are gathered
    // over every table and template, so the message names all that differ, not only the first.
    QStringList faults;
    for (TableCheck &c : result.tables) {
        const QString what = QStringLiteral("%1 denetleniyor").arg(c.file);
        TRowChecksum sum(MemberStore::Columns(c.file));
        target->ReadRows(c.file, [&](const TRegisterRow &row) {
            sum.Add(row);
            if (++done % kRowsPerReport == 0)
                tell(percent(kCopyShare, 98 - kCopyShare), what);
        });
        c.targetRows = sum.Rows();
        c.targetSum = sum.Result();
        if (!c.Equal())
            faults << QStringLiteral("%1 (kaynakta %2 satır, hedefte %3 satır%4)")
                          .arg(c.file)
                          .arg(c.sourceRows)
                          .arg(c.targetRows)
                          .arg(c.sourceRows == c.targetRows ? QStringLiteral(", içerik farklı") : QString());
    }
    QList<QPair<QString, QByteArray>> copied = target->ReadTemplates();
    // Templates are matched by name against what the target reads back. One that is missing or has
    // different bytes is a fault; only the matching ones are listed in the result.
    for (const auto &[name, bytes] : templates) {
        const auto it = std::find_if(copied.cbegin(), copied.cend(), [&](const auto &t) { return t.first == name; });
        if (it == copied.cend() || it->second != bytes)
            faults << name;
        else
            result.templates << name;
    }
    // Thrown before Commit is reached, so nothing of this copy is committed to the target.
    if (!faults.isEmpty())
        throw EDatabaseError(QStringLiteral("Kopya denetimi tutmadı: %1. Hedefe bir şey yazılmadı.").arg(faults.join(QStringLiteral(", "))));
    // This last report can still stop the copy, since a false return throws before Commit.
    tell(99, QStringLiteral("%1 kaydediliyor").arg(target->Display()));
    target->Commit();
    tell(100, QStringLiteral("Kopyalandı"));
    return result;
}

} // namespace RegisterCopy
