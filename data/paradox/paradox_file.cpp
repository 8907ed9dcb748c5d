/*
 * Checks an old Paradox table before pxlib parses it and gives pxlib a stream in which the
 * header's record count is replaced. The constructor opens the file, checkHeader() checks the
 * header fields and the file's length against them, and walkBlocks() follows the chain of data
 * blocks from the first one, adding up the records each block holds. OpenStream() wraps the same
 * file descriptor in a FILE through fopencookie. Its read callback puts the counted records over
 * the four header bytes at kRecordCount. All reads use pread with explicit offsets, so the stream
 * keeps its own position and does not move the QFile's.
 */
#include "paradox_file.h"

#include "db_error.h"

#include <QFileInfo>
#include <QSet>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// Offsets in the header.
constexpr int kRecordSize = 0x00;
constexpr int kHeaderSize = 0x02;
constexpr int kFileType = 0x04;
constexpr int kBlockKb = 0x05;
constexpr int kRecordCount = 0x06;
constexpr int kFileBlocks = 0x0C;
constexpr int kFirstBlock = 0x0E;
constexpr int kOldEncryption = 0x25;
constexpr int kVersion = 0x39;
constexpr int kEncryption = 0x5C;  // from version 4 on
// checkHeader reads this many bytes and rejects any file shorter than this.
constexpr int kShortestHeader = 0x78;
constexpr int kFirstVersion3 = 3;  // version ids 3 and 4 are Paradox 3.x,
constexpr int kFirstVersion4 = 5;  // 5 to 9 Paradox 4, 10 and 11 Paradox 5,
constexpr int kLastVersion = 12;   // 12 Paradox 7
constexpr int kBlockHead = 6;      // next block, previous block, offset of the last record
constexpr uint kNotEncrypted3 = 0;
constexpr uint kNotEncrypted4 = 0xFF00FF00; // what version 4 and later may leave in their field

// The stream pxlib reads: the file, with the record count replaced.
struct View {
    // `position` is the stream's own offset into the file. `count` holds the four little-endian
    // bytes that replace the header's record count.
    int fd;
    qint64 size;
    qint64 position;
    uchar count[4];
};

// Reads at most what remains of the file, then overwrites whichever bytes of this read fall in the
// record-count field. For example, at position 4 a read of 8 bytes covers offsets 4 to 11; `i`
// runs from 6 to 9, so buffer[2..5] receive count[0..3].
ssize_t readView(void *cookie, char *buffer, size_t size)
{
    auto *v = static_cast<View *>(cookie);
    // At or past the end this gives 0, and returning 0 bytes tells the stream it has reached the
    // end of the file.
    const qint64 wanted = qBound<qint64>(0, v->size - v->position, qint64(size));
    const ssize_t n = wanted ? ::pread(v->fd, buffer, size_t(wanted), v->position) : 0;
    if (n < 0)
        return -1;
    for (qint64 i = qMax<qint64>(v->position, kRecordCount); i < qMin<qint64>(v->position + n, kRecordCount + 4); ++i)
        buffer[i - v->position] = char(v->count[i - kRecordCount]);
    v->position += n;
    return n;
}

int seekView(void *cookie, off64_t *offset, int whence)
{
    auto *v = static_cast<View *>(cookie);
    // SEEK_END is measured from the size taken when the table was opened.
    const qint64 base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? v->position : v->size;
    // Negative targets fail. A target past the end is accepted and simply reads as the end of the
    // file.
    if (base + *offset < 0)
        return -1;
    v->position = base + *offset;
    *offset = v->position;
    return 0;
}

// The stream owns its View, so closing the stream frees it here.
int closeView(void *cookie)
{
    delete static_cast<View *>(cookie);
    return 0;
}

} // namespace

ParadoxFile::ParadoxFile(const QString &path) : m_file(path), m_name(QFileInfo(path).fileName())
{
    if (!m_file.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("'%1' açılamadı: %2").arg(m_name, m_file.errorString()));
    // The size is taken once and used for every later check and for the stream's end.
    m_size = m_file.size();
    checkHeader();
    walkBlocks();
}

QByteArray ParadoxFile::bytes(qint64 at, int count) const
{
    QByteArray b(count, Qt::Uninitialized);
    // A short read fails in the same way as an error does, so callers always get exactly `count`
    // bytes.
    if (::pread(m_file.handle(), b.data(), size_t(count), at) != count)
        throw EDatabaseError(QStringLiteral("'%1' okunamadı: %2. bayttan %3 bayt okunamıyor.").arg(m_name).arg(at).arg(count));
    return b;
}

quint16 ParadoxFile::word(const QByteArray &b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }

void ParadoxFile::checkHeader()
{
    if (m_size < kShortestHeader)
        throw EDatabaseError(QStringLiteral("'%1' bir Paradox tablosu değil: başlığı bile tam değil (dosya %2 bayt).")
                                 .arg(m_name).arg(m_size));
    const QByteArray head = bytes(0, kShortestHeader);
    // Only file types 0 and 2 are accepted as tables.
    const int type = uchar(head[kFileType]);
    if (type != 0 && type != 2)
        throw EDatabaseError(QStringLiteral("'%1' bir Paradox tablosu değil (başlıktaki dosya türü %2).").arg(m_name).arg(type));
    m_recordSize = word(head, kRecordSize);
    m_headerSize = word(head, kHeaderSize);
    const int blockKb = uchar(head[kBlockKb]);
    m_blockSize = qint64(blockKb) * 1024;
    m_headerRecords = qFromLittleEndian<quint32>(head.constData() + kRecordCount);
    m_fileBlocks = word(head, kFileBlocks);
    m_firstBlock = word(head, kFirstBlock);
    if (blockKb != 1 && blockKb != 2 && blockKb != 3 && blockKb != 4 && blockKb != 8 && blockKb != 16 && blockKb != 32)
        throw EDatabaseError(QStringLiteral("'%1' bozuk: başlıktaki blok boyu (%2 KB) Paradox'ta olmayan bir boy.").arg(m_name).arg(blockKb));
    // A record must fit in a block after the 6-byte block head. With 1 KB blocks, for example, the
    // largest record allowed is 1018 bytes.
    if (m_recordSize == 0 || m_recordSize > m_blockSize - kBlockHead)
        throw EDatabaseError(QStringLiteral("'%1' bozuk: başlıktaki kayıt boyu (%2 bayt) %3 KB'lık bir bloğa sığmıyor.")
                                 .arg(m_name).arg(m_recordSize).arg(blockKb));
    if (m_headerSize < kShortestHeader)
        throw EDatabaseError(QStringLiteral("'%1' bozuk: başlıktaki başlık boyu (%2 bayt) çok küçük.").arg(m_name).arg(m_headerSize));
    // Versions other than these pxlib refuses by itself.
    const int version = uchar(head[kVersion]);
    const bool version4 = version >= kFirstVersion4 && version <= kLastVersion;
    const bool version3 = version >= kFirstVersion3 && version < kFirstVersion4;
    // The encryption field sits at a different header offset for the later versions than for
    // version 3.
    const quint32 encryption = qFromLittleEndian<quint32>(head.constData() + (version4 ? kEncryption : kOldEncryption));
    // Version 3 must hold zero here; later versions may hold zero or kNotEncrypted4. Any other
    // value means the table is password protected.
    if ((version3 && encryption != kNotEncrypted3) || (version4 && encryption != kNotEncrypted3 && encryption != kNotEncrypted4))
        throw EDatabaseError(QStringLiteral("'%1' parolayla şifrelenmiş; şifreli tablolar aktarılamaz. "
                                            "Parolayı eski programda kaldırıp yeniden deneyin.").arg(m_name));
    // A cut-off file: pxlib would read whatever is left as records.
    const qint64 expected = m_headerSize + m_fileBlocks * m_blockSize;
    if (m_size < expected)
        throw EDatabaseError(QStringLiteral("'%1' eksik ya da bozuk: başlığa göre %2 bayt olmalı (başlık ve %3 blok), dosya %4 bayt.")
                                 .arg(m_name).arg(expected).arg(m_fileBlocks).arg(m_size));
}

void ParadoxFile::walkBlocks()
{
    // `seen` stops a chain that links back to an earlier block from looping.
    QSet<int> seen;
    int from = 0; // the block whose link is followed; 0 for the header
    // Block numbers start at 1, and a link of 0 ends the chain.
    for (int block = m_firstBlock; block != 0;) {
        const QString link = from ? QStringLiteral("%1. veri bloğu sonraki blok olarak").arg(from)
                                  : QStringLiteral("başlık ilk veri bloğu olarak");
        if (block > m_fileBlocks)
            throw EDatabaseError(QStringLiteral("'%1' bozuk: %2 %3. bloğu gösteriyor, dosyada %4 blok var.")
                                     .arg(m_name, link).arg(block).arg(m_fileBlocks));
        if (seen.contains(block))
            throw EDatabaseError(QStringLiteral("'%1' bozuk: %2 daha önce okunan %3. bloğu gösteriyor; blok zinciri kendi üstüne dönüyor.")
                                     .arg(m_name, link).arg(block));
        seen.insert(block);
        // Block n starts at headerSize + (n - 1) * blockSize, and only its six-byte head is read.
        const QByteArray blockHead = bytes(m_headerSize + (block - 1) * m_blockSize, kBlockHead);
        // The offset of the block's last record; one record less than none when empty.
        const int last = qint16(word(blockHead, 4));
        const qint64 fits = (m_blockSize - kBlockHead) / m_recordSize;
        // The offset must be a whole number of records and no lower than one record below zero,
        // and the count it implies must fit in the block. For example, with 100-byte records and 2
        // KB blocks, fits = 2042 / 100 = 20: an offset of 1900 means 20 records and passes, 2000
        // would mean 21 and is refused.
        if (last < -m_recordSize || last % m_recordSize != 0 || last / m_recordSize + 1 > fits)
            throw EDatabaseError(QStringLiteral("'%1' bozuk: %2. veri bloğunun kayıt sayısı geçersiz (son kayıt %3. baytta, "
                                                "kayıt boyu %4, bloğa en çok %5 kayıt sığar).")
                                     .arg(m_name).arg(block).arg(last).arg(m_recordSize).arg(fits));
        // The last record's offset divided by the record size, plus 1, gives the block's count. An
        // offset of -recordSize gives -1 + 1 = 0 records.
        m_blockRecords += last / m_recordSize + 1;
        from = block;
        // The link to the next block is the first word of the block head.
        block = word(blockHead, 0);
    }
}

FILE *ParadoxFile::OpenStream() const
{
    // The View keeps this object's file descriptor, which is why the stream is valid only while
    // the ParadoxFile lives.
    auto *view = new View{m_file.handle(), m_size, 0, {}};
    // Stored little-endian, as the header itself holds the count.
    qToLittleEndian<quint32>(quint32(m_blockRecords), view->count);
    // No write callback is given, so the stream is read-only.
    FILE *stream = fopencookie(view, "r", cookie_io_functions_t{readView, nullptr, seekView, closeView});
    if (!stream) {
        // When fopencookie fails it has not taken the View, so the View is freed here.
        delete view;
        throw EDatabaseError(QStringLiteral("'%1' okunamadı: %2").arg(m_name, QString::fromLocal8Bit(strerror(errno))));
    }
    return stream;
}
