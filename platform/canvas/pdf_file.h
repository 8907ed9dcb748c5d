#pragma once
// The object layer of a PDF file written front to back into a stream:
// numbered objects, deflated streams, strings and the cross-reference table
// at the end. Objects may be numbered before they are written, so a page
// can refer to fonts whose subsets are only known when the document ends.

#include <QByteArray>
#include <QString>
#include <cmath>
#include <vector>

class QIODevice;

class TPdfFile {
public:
    explicit TPdfFile(QIODevice *out);

    int reserve();
    void beginObject(int number);
    void write(const QByteArray &bytes);
    void write(const char *text);
    void endObject();
    // A whole stream object; `dict` holds the entries besides its length and filter.
    void writeStream(int number, const QByteArray &dict, const QByteArray &data, bool deflate = true);
    // The table and trailer; `root` and `info` are the catalogue and the document information.
    void finish(int root, int info);
    bool failed() const { return m_failed; }
    void fail() { m_failed = true; }

    // Deflated into `out`, whose room is kept for the next stream.
    static void deflate(const QByteArray &data, QByteArray &out);
    // A text string readers show as is, Turkish letters included.
    static QByteArray textString(const QString &text);
    // A number as PDF writes it: integers plainly, others to 1/10000, onto
    // a QByteArray or a std::string.
    template <class Out> static void appendInt(Out &out, long long value)
    {
        char buf[24];
        char *end = buf + sizeof buf, *p = end;
        unsigned long long v = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                         : static_cast<unsigned long long>(value);
        do {
            *--p = char('0' + v % 10);
            v /= 10;
        } while (v);
        if (value < 0)
            *--p = '-';
        out.append(p, end - p);
    }
    template <class Out> static void appendNumber(Out &out, double value)
    {
        const long long scaled = std::llround(value * 10000.0);
        if (scaled % 10000 == 0) {
            appendInt(out, scaled / 10000);
            return;
        }
        if (scaled < 0)
            out += '-';
        const long long a = scaled < 0 ? -scaled : scaled;
        appendInt(out, a / 10000);
        char frac[5] = {'.', char('0' + a / 1000 % 10), char('0' + a / 100 % 10), char('0' + a / 10 % 10),
                        char('0' + a % 10)};
        int len = 5;
        while (frac[len - 1] == '0')
            --len;
        out.append(frac, len);
    }

private:
    QIODevice *m_out;
    qint64 m_pos = 0;
    std::vector<qint64> m_offsets{0}; // object 0 is the free list's head
    bool m_failed = false;
    QByteArray m_packed;
};
