#pragma once
// The object layer of a PDF file written front to back into a stream:
// numbered objects, deflated streams, strings and the cross-reference table
// at the end. Objects may be numbered before they are written, so a page
// can refer to fonts whose subsets are only known when the document ends.

#include <QByteArray>
#include <QString>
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

    // Deflated at a level that halves page streams for a fraction of the
    // default level's time.
    static QByteArray deflate(const QByteArray &data);
    // A text string readers show as is, Turkish letters included.
    static QByteArray textString(const QString &text);
    // A number as PDF writes it: integers plainly, others to 1/10000.
    static void appendNumber(QByteArray &out, double value);
    static void appendInt(QByteArray &out, long long value);

private:
    QIODevice *m_out;
    qint64 m_pos = 0;
    std::vector<qint64> m_offsets{0}; // object 0 is the free list's head
    bool m_failed = false;
};
