#include "import_members.h"

#include "db_error.h"
#include "member_columns.h"
#include "member_import.h"
#include "member_store.h"
#include "old_tables.h"
#include "register_access.h"

#include <QDir>

const char *const kImportMembersOption = "--import-members";

int RunMemberImportCommand(const QStringList &arguments)
{
    if (arguments.size() < 3 || arguments.size() > 4 || arguments[2].trimmed().isEmpty()
        || (arguments.size() == 4 && arguments[3].trimmed().isEmpty())) {
        PrintLine(stderr, QStringLiteral("Kullanım: zelvan %1 DOSYA [KLASÖR]").arg(QLatin1String(kImportMembersOption)));
        return 1;
    }
    const QString folder = arguments.size() == 4 ? QDir(arguments[3]).absolutePath()
                                                 : QDir(QDir::homePath()).filePath(QStringLiteral("Zelvan"));
    try {
        if (!QFileInfo::exists(QDir(folder).filePath(QLatin1String(MemberStore::kVersionFile))))
            throw EDatabaseError(QStringLiteral("%1 bir kayıt defteri değil.").arg(QDir::toNativeSeparators(folder)));
        RegisterAccess::HoldForCommand(folder);
        if (MemberStore::RegisterVersion(folder) != MemberStore::kSchemaVersion)
            throw EDatabaseError(QStringLiteral("%1 bu programın kayıt defteri sürümünde değil; önce programla açın.")
                                     .arg(QDir::toNativeSeparators(folder)));
        const auto reader = SheetReader::Open(arguments[2]);
        // The first sheet with a header that names member fields.
        for (int sheet = 0; sheet < reader->SheetNames().size(); ++sheet) {
            const SheetRows head = reader->Rows(sheet, MemberColumns::kHeaderSearchRows);
            const int header = MemberColumns::HeaderRow(head);
            if (header < 0)
                continue;
            const MemberImport import(
                folder, [&](const SheetReader::RowSink &take) { reader->ReadRows(sheet, take); }, header,
                MemberColumns::GuessAll(head[header]));
            const MemberImport::TSummary summary = import.Apply();
            for (const QString &line : summary.Text().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                PrintLine(stdout, line);
            return summary.skipped ? 2 : 0;
        }
        throw EDatabaseError(QStringLiteral("Dosyada üye alanlarını adlandıran bir başlık satırı bulunamadı."));
    } catch (const EDatabaseError &e) {
        PrintLine(stderr, QStringLiteral("Üyeler aktarılamadı: %1").arg(e.message()));
    } catch (const std::exception &e) {
        PrintLine(stderr, QStringLiteral("Üyeler aktarılamadı: %1").arg(QString::fromLocal8Bit(e.what())));
    }
    return 1;
}
