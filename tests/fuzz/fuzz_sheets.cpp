// libFuzzer target for the spreadsheet readers: any bytes, read as a file
// (CSV, a zip package taken for an .xlsx or .ods workbook, a compound
// document taken for an .xls one), must give rows or be refused with
// EDatabaseError, never crash.

#include "db_error.h"
#include "sheet_reader.h"

#include <QDir>
#include <QFile>
#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // The readers open files by name.
    static const QString path = QDir::temp().filePath(QStringLiteral("fuzz-sheet-%1").arg(getpid()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        abort();
    file.close();
    try {
        const auto reader = SheetReader::Open(path);
        for (int sheet = 0; sheet < reader->SheetNames().size() && sheet < 4; ++sheet) {
            if (reader->Rows(sheet, 20).size() > 20)
                abort();
            int rows = 0;
            reader->ReadRows(sheet, [&](QVariantList &row) {
                // Rows are trimmed: a last cell is never empty.
                if (!row.isEmpty() && !row.constLast().isValid())
                    abort();
                return ++rows < 200000;
            });
        }
    } catch (const EDatabaseError &) {
    }
    return 0;
}
