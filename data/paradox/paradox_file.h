#pragma once
// The bytes of an old Paradox table (.db), checked before pxlib reads them:
// the header's geometry against the file, and the chain of data blocks
// walked link by link (every block inside the file, none twice, each holding
// no more records than fit), counting the records the blocks really hold.
// pxlib follows the chain blindly and loops for ever on a link back, and it
// trusts the header's record count; it is handed a view of the file in which
// that count is the blocks' own.

#include <QFile>
#include <QString>
#include <cstdio>

class ParadoxFile {
public:
    // Opens and checks `path`; raises EDatabaseError naming the table and,
    // for a broken chain, the block.
    explicit ParadoxFile(const QString &path);
    ParadoxFile(const ParadoxFile &) = delete;
    ParadoxFile &operator=(const ParadoxFile &) = delete;

    // Records as the header counts them, and as the data blocks hold them.
    quint32 HeaderRecordCount() const { return m_headerRecords; }
    int BlockRecordCount() const { return m_blockRecords; }

    // A read-only stream over the file in which the header counts the
    // blocks' records; valid while this object lives, closed by the caller.
    FILE *OpenStream() const;

private:
    void checkHeader();
    void walkBlocks();
    QByteArray bytes(qint64 at, int count) const;
    static quint16 word(const QByteArray &b, int at);

    QFile m_file;
    QString m_name;
    qint64 m_size = 0;
    int m_recordSize = 0;
    int m_headerSize = 0;
    qint64 m_blockSize = 0;
    int m_fileBlocks = 0;
    int m_firstBlock = 0;
    quint32 m_headerRecords = 0;
    int m_blockRecords = 0;
};
