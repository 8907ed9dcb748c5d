/*
 * Implements the windowless copy command. It checks that exactly two operands follow the option,
 * makes each absolute unless it is a server address, and installs a terminal password prompt. It
 * then calls RegisterCopy::Copy with a progress callback that writes to standard error. The
 * checked result goes to standard output through CopyReportLines, which the copy window also uses.
 * Any exception becomes one line on standard error and exit code 1.
 */
#include "copy_register_command.h"

#include "old_tables.h"
#include "register_access.h"

#include "db_error.h"
#include "register_location.h"
#include "server/server_connection.h"

#include <QDir>
#include <QLocale>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

const char *const kCopyRegisterOption = "--copy-register";

namespace {

// Server addresses pass unchanged; folders become absolute and cleaned, so relative paths and ".."
// never reach the copy or the report.
QString absolute(const QString &where)
{
    return RegisterLocation::IsServer(where) ? where : QDir::cleanPath(QDir(where).absolutePath());
}

// Without windows a password the server wants is asked on the terminal,
// without echo; with no terminal there is nobody to ask.
std::optional<QString> askOnTerminal(const QString &display, const QString &reason)
{
    // When standard input is not a terminal, nullopt means no password is given.
    if (!isatty(STDIN_FILENO))
        return std::nullopt;
    if (!reason.isEmpty())
        PrintLine(stderr, reason);
    std::fputs(QStringLiteral("%1 için parola: ").arg(display).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    // Echo is off only for the read, and the old settings are restored right after fgets whether
    // or not the read succeeded. The newline printed next stands in for the one the operator
    // typed, which was not echoed.
    termios old{};
    tcgetattr(STDIN_FILENO, &old);
    termios silent = old;
    silent.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    char line[1024];
    // A line longer than the buffer is cut at 1023 bytes; end of input counts as no password.
    const bool read = std::fgets(line, sizeof line, stdin) != nullptr;
    tcsetattr(STDIN_FILENO, TCSANOW, &old);
    std::fputc('\n', stderr);
    if (!read)
        return std::nullopt;
    return QString::fromLocal8Bit(line).remove(QLatin1Char('\n'));
}

} // namespace

void AskPasswordsOnTerminal() { ServerConnection::SetPasswordPrompt(askOnTerminal); }

// Each table line pads the file name and its colon to 13 characters (the negative width pads on
// the right) and right-aligns the Turkish-grouped row count in 9. It shows the first 16 characters
// of the target checksum, marked by TableCheck::Equal. Example: 1234 rows print as "    1.234".
QStringList CopyReportLines(const RegisterCopy::Result &result)
{
    const QLocale turkish(QLocale::Turkish);
    QStringList lines;
    for (const RegisterCopy::TableCheck &c : result.tables)
        lines << QStringLiteral("%1 %2 satır, sağlama %3 %4")
                     .arg(c.file + QLatin1Char(':'), -13)
                     .arg(turkish.toString(c.targetRows), 9)
                     .arg(QString::fromLatin1(c.targetSum.left(16)), c.Equal() ? QStringLiteral("(kaynakla aynı)") : QStringLiteral("(FARKLI)"));
    lines << QStringLiteral("Şablonlar: %1").arg(result.templates.isEmpty() ? QStringLiteral("yok") : result.templates.join(QStringLiteral(", ")));
    return lines;
}

int RunCopyRegisterCommand(const QStringList &arguments)
{
    // The first two arguments are the program name and the option, so the operands start at index
    // 2; blank operands count as missing.
    const QStringList operands = arguments.mid(2);
    if (operands.size() != 2 || operands[0].trimmed().isEmpty() || operands[1].trimmed().isEmpty()) {
        PrintLine(stderr, QStringLiteral("Kullanım: zelvan %1 KAYNAK HEDEF (her biri bir kayıt klasörü ya da "
                                         "postgresql://kullanıcı@sunucu/veritabanı)")
                              .arg(QLatin1String(kCopyRegisterOption)));
        return 1;
    }
    const QString from = absolute(operands[0]), to = absolute(operands[1]);
    AskPasswordsOnTerminal();
    try {
        // Only a folder target is created and held; a server target gets neither.
        if (!RegisterLocation::IsServer(to)) {
            // No program may start a register in the target meanwhile.
            if (!QDir().mkpath(to))
                throw EDatabaseError(QStringLiteral("Klasör oluşturulamadı: %1").arg(QDir::toNativeSeparators(to)));
            RegisterAccess::HoldForCommand(to);
        }
        QString shown;
        // A line is printed only when it differs from the last one, so repeated reports of the
        // same percent and step do not flood standard error. The callback always returns true,
        // since the terminal offers no way to stop.
        const RegisterCopy::Result result = RegisterCopy::Copy(from, to, [&shown](int percent, const QString &what) {
            const QString line = QLatin1Char('%') + QString::number(percent) + QLatin1Char(' ') + what;
            if (line != shown)
                PrintLine(stderr, line);
            shown = line;
            return true;
        });
        for (const QString &line : CopyReportLines(result))
            PrintLine(stdout, line);
        PrintLine(stdout, QStringLiteral("Kayıt defteri kopyalandı ve denetlendi: %1 → %2 (sürüm %3)")
                              .arg(RegisterLocation::Display(from), RegisterLocation::Display(to))
                              .arg(result.schemaVersion));
        return 0;
    } catch (const std::exception &e) {
        // simplified() folds a multi-line message onto the single error line.
        PrintLine(stderr, QStringLiteral("Kayıt defteri kopyalanamadı: %1").arg(QString::fromUtf8(e.what()).simplified()));
    }
    return 1;
}
