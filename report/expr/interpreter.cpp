/*
 * Compiles a script of begin..end blocks, if/then/else, while/do, repeat/until, for/to/do, goto
 * with numeric labels, assignments and calls into a flat list of lines, and runs that list.
 * Compiler joins the source, strips comments and reads statements by recursive descent, emitting
 * one line per assignment, call or jump. Expressions are only checked and delimited there; their
 * text is cut from the buffer and later turned by convert into the parser's Str2OPZ form. Each
 * line begins with an opcode character, and jump lines carry a two-character address patched once
 * the target is known. DoScript walks the lines with an instruction index, evaluating through
 * CalcOPZ and polling for a stop request, and SplitExpressions hands each line's expression to a
 * function splitter.
 */
#include "report/expr/interpreter.h"

#include "report/core/exceptions.h"
#include "report/core/stop_request.h"
#include "report/core/string_table.h"
#include "report/expr/function_splitter.h"

#include <QList>
#include <QSet>

namespace {

// A conditional jump line holds the opcode, a two-character address and an expression, and it
// jumps when the expression equals 0. A jump line holds the opcode and an address, and a call line
// holds the opcode and an expression evaluated for its effect. A line starting with any other
// character is an assignment, "name value".
constexpr ushort kCondJump = 1;
constexpr ushort kJump = 2;
constexpr ushort kCall = 3;

inline bool isAsciiLetter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

inline bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Characters that continue a designator after its first letter.
inline bool isNameChar(QChar c)
{
    // The dot lets a designator carry a dotted reference such as Table1.Name as one name.
    // Non-ASCII letters are accepted only after the first character, which must pass
    // isAsciiLetter.
    return isAsciiLetter(c) || isDigit(c) || c == QLatin1Char('_') || c == QLatin1Char('.') ||
           (c.unicode() >= 0x80 && c.isLetter());
}

// Low byte first, then high byte, so 16 bits of target fit. Example: 300 is 0x12C, giving
// characters 44 and 1, which DoScript reads back as 44 | 1<<8.
QString address(int a)
{
    return QString(QChar(ushort(a & 0xFF))) + QChar(ushort((a >> 8) & 0xFF));
}

// One compilation: the joined source with comments removed, the reading
// position and what the error message needs to point back into the source.
class Compiler {
public:
    Compiler(const QStringList &source, QStringList &dest, QStringList &errors)
        : m_source(source), m_dest(dest), m_errors(errors)
    {
    }

    bool run();

private:
    // A removed comment's start in the buffer as it stood at removal, and its length, for mapping
    // error positions back to the source.
    struct Comment {
        qsizetype start;
        qsizetype length;
    };
    struct Label {
        QString name;  // digits and ":"
        // Index of the compiled line where the labelled statement starts, which goto jumps to.
        int line;
    };

    // Reading.
    void skipBlanks()
    {
        // Every control character counts as blank, so the CR that run puts after each source line
        // separates words like a space.
        while (m_pos < m_buf.size() && m_buf[m_pos].unicode() <= ' ')
            ++m_pos;
        m_tokenPos = m_pos;
    }
    bool atEnd() const { return m_pos >= m_buf.size(); }
    QChar cur() const { return m_pos < m_buf.size() ? m_buf[m_pos] : QChar(); }
    QChar peekAt(qsizetype k) const { return k < m_buf.size() ? m_buf[k] : QChar(); }
    void advance(qsizetype k = 1)
    {
        // m_tokenEnd moves only over taken characters, so a later skipBlanks does not extend an
        // expression's text.
        m_pos += k;
        m_tokenEnd = m_pos;
    }
    // A keyword as a whole blank-separated word at the current position
    // (after blanks); "end" also when ";" follows it.
    bool isKeyword(const char *word)
    {
        skipBlanks();
        const QLatin1String w(word);
        if (m_buf.size() - m_pos < w.size())
            return false;
        if (QStringView(m_buf).mid(m_pos, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        const QChar after = peekAt(m_pos + w.size());
        // Requiring a blank, the end or ";" after the word keeps "begin(" or "iffy" from being
        // keywords; "if(" is therefore read as an expression.
        return after.isNull() || after.unicode() <= ' ' || (w == QLatin1String("end") && after == QLatin1Char(';'));
    }
    // The identifier at the current position equals word (for or/and/mod/not).
    bool isOperatorWord(const char *word) const
    {
        const QLatin1String w(word);
        if (m_buf.size() - m_pos < w.size())
            return false;
        if (QStringView(m_buf).mid(m_pos, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        // Only a following name character disqualifies, so "order" is not "or" but "or(" is.
        // Callers skip blanks first.
        return !isNameChar(peekAt(m_pos + w.size()));
    }

    // Errors.
    void error(int messageId)
    {
        // Only the first error is recorded; failures while the recursion unwinds add no messages.
        if (m_error)
            return;
        m_error = true;
        int line, col;
        sourcePosition(m_tokenPos, line, col);
        m_errors.append(QStringLiteral("Line %1/%2: ").arg(line).arg(col) + qpLoadStr(messageId));
    }
    void errorText(qsizetype pos, const QString &message)
    {
        if (m_error)
            return;
        m_error = true;
        int line, col;
        sourcePosition(pos, line, col);
        m_errors.append(QStringLiteral("Line %1/%2: ").arg(line).arg(col) + message);
    }
    // A form nothing can read: the statement stops, no message.
    void silentError() { m_error = true; }
    void sourcePosition(qsizetype pos, int &line, int &col) const;

    bool enter()
    {
        // Statements and expressions share one depth counter. It is raised even when the limit is
        // exceeded, so callers call leave() on failure too.
        if (++m_depth > TqpInterpretator::MaxNesting) {
            error(qpMsgScriptNestedTooDeep);
            return false;
        }
        return true;
    }
    void leave() { --m_depth; }

    // Output.
    int addLine(const QString &line, qsizetype exprPos)
    {
        // m_linePos grows in step with m_dest so that convert can point an expression error at its
        // source. Returns -1 when full, which setAddress ignores.
        if (m_dest.size() >= TqpInterpretator::MaxLines) {
            error(qpMsgTooManyLines);
            return -1;
        }
        m_dest.append(line);
        m_linePos.append(exprPos);
        return int(m_dest.size() - 1);
    }
    void setAddress(int lineIndex, int addr)
    {
        if (lineIndex < 0)
            return;
        QString &l = m_dest[lineIndex];
        // Overwrites the two placeholder characters after the opcode once the target line is
        // known.
        l[1] = QChar(ushort(addr & 0xFF));
        l[2] = QChar(ushort((addr >> 8) & 0xFF));
    }
    int nextLine() const { return int(m_dest.size()); }

    void removeComments();
    void statement();
    bool assignment(QString *variable);
    bool expressionText(QString &text, qsizetype &start);
    void expression();
    void simpleExpression();
    void term();
    void factor();
    bool designator(QString &name, QString &index, bool &indexed);
    void convert();

    const QStringList &m_source;
    QStringList &m_dest;
    QStringList &m_errors;
    QString m_buf;
    qsizetype m_pos = 0;
    qsizetype m_tokenPos = 0;  // where the word being read starts
    qsizetype m_tokenEnd = 0;  // just after the last character taken
    QList<Comment> m_comments;
    QList<Label> m_labels;
    QList<qsizetype> m_linePos;  // where each compiled line's expression starts
    QSet<int> m_gotoLines;
    bool m_error = false;
    int m_depth = 0;
    TqpParser m_parser;
};

void Compiler::sourcePosition(qsizetype pos, int &line, int &col) const
{
    // Back to the source: add every removed comment that started at or before pos.
    qsizetype p = pos;
    // Comments are removed in ascending order, each after the earlier ones, so every recorded
    // start is valid in the final buffer and compares directly with pos.
    for (const Comment &c : m_comments)
        if (c.start <= pos)
            p += c.length;
    line = 1;
    qsizetype lineStart = 0;
    for (const QString &l : m_source) {
        if (p < lineStart + l.size() + 1)
            break;
        lineStart += l.size() + 1;
        ++line;
    }
    col = int(p - lineStart + 1);
}

void Compiler::removeComments()
{
    // A word that begins with a single quote is never searched; any other
    // word is, so a brace inside a literal that does not begin the word
    // starts a comment.
    qsizetype p = 0;
    while (p < m_buf.size()) {
        while (p < m_buf.size() && m_buf[p].unicode() <= ' ')
            ++p;
        if (p >= m_buf.size())
            break;
        const qsizetype wordStart = p;
        if (m_buf[p] == QLatin1Char('\'')) {
            while (p < m_buf.size() && m_buf[p].unicode() > ' ')
                ++p;
            continue;
        }
        qsizetype q = p;
        while (q < m_buf.size() && m_buf[q].unicode() > ' ') {
            qsizetype len = 0;
            // A brace comment runs to the next closing brace inclusive, or to the end of the
            // buffer. Example: "x{c}y" becomes "xy", recorded as start 1, length 3.
            if (m_buf[q] == QLatin1Char('{')) {
                const qsizetype e = m_buf.indexOf(QLatin1Char('}'), q + 1);
                len = (e < 0 ? m_buf.size() : e + 1) - q;
            } else if (m_buf[q] == QLatin1Char('/') && peekAt(q + 1) == QLatin1Char('/')) {
                // Up to the end of the line, the line end with it.
                const qsizetype e = m_buf.indexOf(QChar(13), q + 2);
                len = (e < 0 ? m_buf.size() : e + 1) - q;
            }
            // After a removal, q stays put because the text that followed the comment now sits at
            // q.
            if (len == 0) {
                ++q;
                continue;
            }
            m_buf.remove(q, len);
            m_comments.append({q, len});
            if (q == wordStart)
                break;  // the word now begins with what followed the comment: look at it afresh
        }
        p = q;
    }
}

bool Compiler::run()
{
    // The limit counts one line break per line, as the buffer built next does. An over-long script
    // is reported at the source position of MaxSourceLength.
    qsizetype total = 0;
    for (const QString &l : m_source)
        total += l.size() + 1;
    if (total > TqpInterpretator::MaxSourceLength) {
        errorText(TqpInterpretator::MaxSourceLength, qpLoadStr(qpMsgScriptTooLong));
        return false;
    }
    m_buf.reserve(total);
    for (const QString &l : m_source) {
        QString line = l;
        // Tabs become single blanks, so error columns count a tab as one character.
        line.replace(QLatin1Char('\t'), QLatin1Char(' '));
        m_buf += line;
        m_buf += QChar(13);
    }
    removeComments();
    // Statements may follow one another at the top as inside begin..end; a
    // script whose later statements were silently dropped would run half of
    // what its author wrote.
    for (;;) {
        statement();
        if (m_error)
            break;
        skipBlanks();
        if (cur() == QLatin1Char(';')) {
            advance();
            continue;
        }
        if (!atEnd())
            error(qpMsgNeedSemicolonOrEnd);
        break;
    }
    // convert runs even after an error and turns the lines compiled so far.
    convert();
    return !m_error;
}

bool Compiler::designator(QString &name, QString &index, bool &indexed)
{
    const qsizetype start = m_pos;
    // The index bracket must follow the name directly, since no blanks are skipped before it.
    if (!isAsciiLetter(cur()))
        return false;
    advance();
    while (!atEnd() && isNameChar(cur()))
        advance();
    name = m_buf.mid(start, m_pos - start);
    indexed = false;
    if (cur() == QLatin1Char('[')) {
        advance();
        QString text;
        qsizetype exprStart;
        if (!expressionText(text, exprStart))
            return false;
        skipBlanks();
        if (cur() != QLatin1Char(']')) {
            error(qpMsgNeedCloseBracket);
            return false;
        }
        advance();
        index = text;
        indexed = true;
    }
    return true;
}

bool Compiler::expressionText(QString &text, qsizetype &start)
{
    skipBlanks();
    start = m_pos;
    expression();
    if (m_error)
        return false;
    // The text ends just after the last character taken, leaving out blanks skipped while looking
    // for an operator that was not there.
    text = m_buf.mid(start, m_tokenEnd - start);
    return true;
}

void Compiler::expression()
{
    // enter() has raised the depth even when it fails, so leave() is needed on both paths.
    if (!enter()) {
        leave();
        return;
    }
    simpleExpression();
    if (!m_error) {
        skipBlanks();
        const QChar c = cur();
        const QChar d = peekAt(m_pos + 1);
        // At most one comparison (=, <, >, <=, <>, >=) is taken. A second comparison operator is
        // left unread and fails in the caller.
        if (c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>')) {
            const bool twoChars = (c == QLatin1Char('<') && (d == QLatin1Char('=') || d == QLatin1Char('>'))) ||
                                  (c == QLatin1Char('>') && d == QLatin1Char('='));
            advance(twoChars ? 2 : 1);
            simpleExpression();
        }
    }
    leave();
}

void Compiler::simpleExpression()
{
    term();
    while (!m_error) {
        skipBlanks();
        if (cur() == QLatin1Char('+') || cur() == QLatin1Char('-')) {
            advance();
        } else if (isOperatorWord("or")) {
            advance(2);
        } else {
            break;
        }
        term();
    }
}

void Compiler::term()
{
    factor();
    while (!m_error) {
        skipBlanks();
        if (cur() == QLatin1Char('*') || cur() == QLatin1Char('/')) {
            advance();
        } else if (isOperatorWord("and") || isOperatorWord("mod")) {
            advance(3);
        } else {
            break;
        }
        factor();
    }
}

void Compiler::factor()
{
    // These functions only check that an expression is well formed and find where it ends; the
    // parser decides its meaning. So unary +, - and not read a whole expression after them, which
    // only moves where checking stops.
    skipBlanks();
    const QChar c = cur();
    if (c == QLatin1Char('(')) {
        advance();
        expression();
        if (m_error)
            return;
        skipBlanks();
        if (cur() != QLatin1Char(')')) {
            error(qpMsgNeedCloseParen);
            return;
        }
        advance();
        return;
    }
    if (c == QLatin1Char('[')) {
        // Bracketed name: free text up to the matching bracket.
        int depth = 0;
        bool dq = false, sq = false;
        qsizetype k = m_pos;
        for (; k < m_buf.size(); ++k) {
            const QChar ch = m_buf[k];
            if (!dq && !sq) {
                if (ch == QLatin1Char('['))
                    ++depth;
                else if (ch == QLatin1Char(']') && --depth == 0)
                    break;
            }
            if (ch == QLatin1Char('"') && !sq)
                dq = !dq;
            else if (ch == QLatin1Char('\'') && !dq)
                sq = !sq;
        }
        if (k >= m_buf.size()) {
            m_pos = m_buf.size();
            skipBlanks();
            error(qpMsgNeedCloseBracket);
            return;
        }
        advance(k + 1 - m_pos);
        return;
    }
    if (c == QLatin1Char('+') || c == QLatin1Char('-')) {
        advance();
        expression();
        return;
    }
    if (isOperatorWord("not")) {
        advance(3);
        expression();
        return;
    }
    if (isAsciiLetter(c)) {
        QString name, index;
        bool indexed;
        if (!designator(name, index, indexed))
            return;
        // Only an unindexed name directly followed by "(" is a call. Arguments are comma-separated
        // expressions, and "()" is accepted empty.
        if (!indexed && cur() == QLatin1Char('(')) {
            advance();
            skipBlanks();
            if (cur() == QLatin1Char(')')) {
                advance();
                return;
            }
            for (;;) {
                expression();
                if (m_error)
                    return;
                skipBlanks();
                if (cur() == QLatin1Char(',')) {
                    advance();
                    continue;
                }
                if (cur() == QLatin1Char(')')) {
                    advance();
                    return;
                }
                error(qpMsgNeedCommaOrParen);
                return;
            }
        }
        return;
    }
    if (isDigit(c)) {
        // A number is digits with an optional fraction, and a trailing "." with no digits after it
        // is taken too.
        while (isDigit(cur()))
            advance();
        if (cur() == QLatin1Char('.')) {
            advance();
            while (isDigit(cur()))
                advance();
        }
        return;
    }
    if (c == QLatin1Char('\'')) {
        // Two quotes in a row stand for one quote inside the literal. A literal still open at the
        // end of the buffer stops compilation without a message.
        qsizetype k = m_pos + 1;
        for (;;) {
            if (k >= m_buf.size()) {
                silentError();
                return;
            }
            if (m_buf[k] == QLatin1Char('\'')) {
                if (peekAt(k + 1) == QLatin1Char('\'')) {
                    k += 2;
                    continue;
                }
                break;
            }
            ++k;
        }
        advance(k + 1 - m_pos);
        return;
    }
    silentError();
}

bool Compiler::assignment(QString *variable)
{
    skipBlanks();
    QString name, index;
    bool indexed;
    if (!designator(name, index, indexed)) {
        if (!m_error)
            error(qpMsgNeedAssign);
        return false;
    }
    skipBlanks();
    if (!(cur() == QLatin1Char(':') && peekAt(m_pos + 1) == QLatin1Char('='))) {
        error(qpMsgNeedAssign);
        return false;
    }
    advance(2);
    QString value;
    qsizetype start;
    if (!expressionText(value, start))
        return false;
    const QString designatorText = indexed ? name + QLatin1Char('[') + index + QLatin1Char(']') : name;
    if (variable)
        *variable = designatorText;
    // Example: a[i+1] := x becomes SETARRAY(a, i+1, x), and b := 2 becomes "b 2", which DoScript
    // splits at the first blank.
    if (indexed)
        addLine(QChar(kCall) + QLatin1String("SETARRAY(") + name + QLatin1String(", ") + index +
                    QLatin1String(", ") + value + QLatin1Char(')'),
                start);
    else
        addLine(name + QLatin1Char(' ') + value, start);
    // Also false when addLine ran out of room.
    return !m_error;
}

void Compiler::statement()
{
    if (!enter()) {
        leave();
        return;
    }
    // Every return path below calls leave() once, matching the enter() above.
    struct Leave {
        Compiler *c;
        ~Leave() { c->leave(); }
    } leaveGuard{this};

    skipBlanks();
    if (atEnd())
        return;

    if (isKeyword("begin")) {
        advance(5);
        for (;;) {
            statement();
            if (m_error)
                return;
            skipBlanks();
            if (cur() == QLatin1Char(';')) {
                advance();
                continue;
            }
            if (isKeyword("end")) {
                advance(3);  // a ";" after "end" stays for the enclosing list
                return;
            }
            error(qpMsgNeedSemicolonOrEnd);
            return;
        }
    }

    if (isKeyword("if")) {
        advance(2);
        QString cond;
        qsizetype start;
        if (!expressionText(cond, start))
            return;
        // The condition line jumps when the condition is 0, and its address stays a placeholder
        // until the branches end.
        const int condLine = addLine(QChar(kCondJump) + QLatin1String("  ") + cond, start);
        if (m_error)
            return;
        if (!isKeyword("then")) {
            error(qpMsgNeedThen);
            return;
        }
        advance(4);
        statement();
        if (m_error)
            return;
        // With else, a jump placed after the then branch skips the else branch, and the condition
        // jumps to the line just after that jump.
        if (isKeyword("else")) {
            advance(4);
            const int jumpLine = addLine(QChar(kJump) + QLatin1String("  "), m_pos);
            if (m_error)
                return;
            setAddress(condLine, nextLine());
            statement();
            if (m_error)
                return;
            setAddress(jumpLine, nextLine());
        } else {
            setAddress(condLine, nextLine());
        }
        return;
    }

    if (isKeyword("repeat")) {
        advance(6);
        // The until condition comes last and jumps back to loopStart while it is 0. Example:
        // repeat i := i+1 until i > 3 runs until i is 4.
        const int loopStart = nextLine();
        for (;;) {
            statement();
            if (m_error)
                return;
            skipBlanks();
            if (cur() == QLatin1Char(';')) {
                advance();
                continue;
            }
            if (isKeyword("until")) {
                advance(5);
                break;
            }
            error(qpMsgNeedSemicolonOrUntil);
            return;
        }
        QString cond;
        qsizetype start;
        if (!expressionText(cond, start))
            return;
        addLine(QChar(kCondJump) + address(loopStart) + cond, start);
        return;
    }

    if (isKeyword("while")) {
        advance(5);
        // The loop starts at the condition line, so the closing jump re-tests it. The condition is
        // patched to jump past that closing jump.
        const int loopStart = nextLine();
        QString cond;
        qsizetype start;
        if (!expressionText(cond, start))
            return;
        const int condLine = addLine(QChar(kCondJump) + QLatin1String("  ") + cond, start);
        if (m_error)
            return;
        if (!isKeyword("do")) {
            error(qpMsgNeedDo);
            return;
        }
        advance(2);
        statement();
        if (m_error)
            return;
        addLine(QChar(kJump) + address(loopStart), m_pos);
        setAddress(condLine, nextLine());
        return;
    }

    if (isKeyword("for")) {
        advance(3);
        QString var;
        if (!assignment(&var))
            return;
        if (!isKeyword("to")) {
            error(qpMsgNeedTo);
            return;
        }
        advance(2);
        QString limit;
        qsizetype start;
        if (!expressionText(limit, start))
            return;
        const int loopStart = nextLine();
        // Example: for i := 1 to n do S compiles to "i 1", the test i<=n, S, "i i+1", and a jump
        // back to the test, whose exit leads past that jump. n is evaluated again on every pass.
        const int condLine = addLine(QChar(kCondJump) + QLatin1String("  ") + var + QLatin1String("<=") + limit, start);
        if (m_error)
            return;
        if (!isKeyword("do")) {
            error(qpMsgNeedDo);
            return;
        }
        advance(2);
        statement();
        if (m_error)
            return;
        // The increment line reuses the limit's source position for error messages.
        addLine(var + QLatin1Char(' ') + var + QLatin1String("+1"), start);
        addLine(QChar(kJump) + address(loopStart), m_pos);
        setAddress(condLine, nextLine());
        return;
    }

    if (isKeyword("goto")) {
        advance(4);
        skipBlanks();
        const qsizetype start = m_pos;
        while (isDigit(cur()))
            advance();
        if (m_pos == start) {
            error(qpMsgGotoLabelNumber);
            return;
        }
        // The target stays as digit text until convert resolves it; m_gotoLines tells these lines
        // apart from jumps already holding an address.
        const int line = addLine(QChar(kJump) + m_buf.mid(start, m_pos - start), start);
        if (line >= 0)
            m_gotoLines.insert(line);
        return;
    }

    // An empty statement: the word belongs to the enclosing construct.
    if (isKeyword("end") || isKeyword("until") || isKeyword("else") || cur() == QLatin1Char(';'))
        return;

    const qsizetype start = m_pos;
    // Digits followed by ":" label the statement after them. The label is stored with its colon
    // and the next line index, and a repeated label keeps its first position.
    if (isDigit(cur())) {
        qsizetype k = m_pos;
        while (isDigit(peekAt(k)))
            ++k;
        if (peekAt(k) == QLatin1Char(':')) {
            const QString name = m_buf.mid(m_pos, k + 1 - m_pos);
            bool known = false;
            for (const Label &l : m_labels)
                known = known || l.name == name;
            if (!known) {
                if (m_labels.size() >= TqpInterpretator::MaxLabels) {
                    error(qpMsgTooManyLabels);
                    return;
                }
                m_labels.append({name, nextLine()});
            }
            advance(k + 1 - m_pos);
            statement();
            return;
        }
    }

    if (isAsciiLetter(cur())) {
        QString name, index;
        bool indexed;
        if (!designator(name, index, indexed))
            return;
        // A name followed by ":=" is reread from the start as an assignment. A name that ends the
        // statement becomes a call without arguments, e.g. exit becomes exit(0).
        if (cur() != QLatin1Char('(')) {
            const QString designatorText = indexed ? name + QLatin1Char('[') + index + QLatin1Char(']') : name;
            skipBlanks();
            if (cur() == QLatin1Char(':') && peekAt(m_pos + 1) == QLatin1Char('=')) {
                m_pos = start;
                assignment(nullptr);
                return;
            }
            if (atEnd() || cur() == QLatin1Char(';') || isKeyword("end") || isKeyword("else")) {
                // A call without arguments.
                addLine(QChar(kCall) + designatorText + QLatin1String("(0)"), start);
                return;
            }
            error(qpMsgNeedAssign);
            return;
        }
        // A name followed directly by "(" is rewound and compiled as a call expression.
        m_pos = start;
    }

    QString text;
    qsizetype exprStart;
    // Anything else forming an expression is evaluated for its effect.
    if (!expressionText(text, exprStart))
        return;
    addLine(QChar(kCall) + text, exprStart);
}

void Compiler::convert()
{
    for (int k = 0; k < m_dest.size(); ++k) {
        QString &line = m_dest[k];
        if (line.isEmpty())
            continue;
        const ushort code = line[0].unicode();
        if (code == kJump) {
            if (m_gotoLines.contains(k)) {
                const QString label = line.mid(1) + QLatin1Char(':');
                int target = TqpInterpretator::EndAddress;
                for (const Label &l : m_labels)
                    if (l.name == label) {
                        target = l.line;
                        break;
                    }
                line = QChar(kJump) + address(target);
            }
            continue;
        }
        // keep is the prefix left unchanged: opcode and address for a conditional jump, the opcode
        // for a call, and the name and its blank for an assignment. A line without a blank keeps
        // everything.
        qsizetype keep;
        if (code == kCondJump)
            keep = 3;
        else if (code == kCall)
            keep = 1;
        else
            keep = line.indexOf(QLatin1Char(' ')) + 1;
        if (keep <= 0)
            keep = line.size();
        try {
            line = line.left(keep) + m_parser.Str2OPZ(line.mid(keep));
        } catch (const EqpError &e) {
            // Text the statement grammar let through but the expression
            // parser cannot take (a parenthesis inside a bracketed name).
            errorText(m_linePos.value(k), e.message());
            // The line keeps only its prefix, with an empty expression.
            line = line.left(keep);
        }
    }
}

}  // namespace

TqpInterpretator::TqpInterpretator()
{
    m_parser.OnGetValue = [this](const QString &name, Variant &v) { GetValue(name, v); };
    m_parser.OnFunction = [this](const QString &name, const Variant &p1, const Variant &p2, const Variant &p3,
                                 Variant &v) { DoFunction(name, p1, p2, p3, v); };
}

// These versions leave the value untouched and ignore assignments and functions.
void TqpInterpretator::GetValue(const QString &, Variant &) {}
void TqpInterpretator::SetValue(const QString &, const Variant &) {}
void TqpInterpretator::DoFunction(const QString &, const Variant &, const Variant &, const Variant &, Variant &) {}

void TqpInterpretator::PrepareScript(const QStringList &source, QStringList &destination, QStringList &errors)
{
    const QStringList src = source;  // source and destination may be one list
    destination.clear();
    errors.clear();
    Compiler compiler(src, destination, errors);
    // m_error records whether the last preparation failed.
    m_error = !compiler.run();
}

bool TqpInterpretator::Interrupted() { return qpStopRequested(); }

void TqpInterpretator::DoScript(const QStringList &compiled)
{
    const qsizetype count = compiled.size();
    qsizetype i = 0;
    while (i < count) {
        // Every loop of a script runs through here, also a jump to itself.
        if (--m_untilPoll <= 0) {
            m_untilPoll = PollInterval;
            if (Interrupted())
                throw EqpError(qpLoadStr(qpMsgScriptStopped));
        }
        const QString &line = compiled[i];
        if (line.isEmpty()) {
            ++i;
            continue;
        }
        const ushort code = line[0].unicode();
        if (code == kCondJump || code == kJump) {
            // A jump line without its address cannot say where to go: end.
            const qsizetype target = line.size() >= 3
                                         ? qsizetype((line[1].unicode() & 0xFF) | ((line[2].unicode() & 0xFF) << 8))
                                         : count;
            if (code == kJump) {
                i = target;
                continue;
            }
            const Variant v = m_parser.CalcOPZ(line.mid(3));
            // Any value comparing equal to 0 counts as false and takes the jump; anything else
            // falls through.
            if (Variant::compare(v, Variant(0)) == 0) {
                i = target;
                continue;
            }
        } else if (code == kCall) {
            const QString expr = line.mid(1);
            // A call whose text is EXIT(0), in any letter case, ends the script without being
            // evaluated.
            if (expr.compare(QLatin1String("EXIT(0)"), Qt::CaseInsensitive) == 0)
                return;
            m_parser.CalcOPZ(expr);
        } else {
            // The name before the first blank gets the value of the rest through SetValue. A line
            // without a blank assigns the value of an empty expression.
            const qsizetype blank = line.indexOf(QLatin1Char(' '));
            const QString name = blank < 0 ? line : line.left(blank);
            const Variant v = m_parser.CalcOPZ(blank < 0 ? QString() : line.mid(blank + 1));
            SetValue(name, v);
        }
        ++i;
    }
}

void TqpInterpretator::SplitExpressions(const QStringList &compiled, const QStringList &matchFuncs,
                                        QStringList &splitTo, const TqpVariables *variables)
{
    // Each line's expression part is cut the way DoScript cuts it. Plain jumps carry no expression
    // and are skipped.
    TqpFunctionSplitter splitter(&matchFuncs, &splitTo, variables);
    for (const QString &line : compiled) {
        if (line.isEmpty())
            continue;
        const ushort code = line[0].unicode();
        if (code == kJump)
            continue;
        if (code == kCondJump)
            splitter.Split(line.mid(3));
        else if (code == kCall)
            splitter.Split(line.mid(1));
        else
            splitter.Split(line.mid(line.indexOf(QLatin1Char(' ')) + 1));
    }
}
