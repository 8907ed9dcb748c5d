/*
 * Reads one Paradox table through pxlib. The constructor boots pxlib, creates a document whose
 * error handler collects pxlib's messages into m_messages, opens the stream ParadoxFile supplies
 * and works out each field's byte offset. ReadRecord fills one shared record buffer, and the value
 * readers decode slices of that buffer, so every value belongs to the last record read. detail()
 * turns the collected messages into the second line of the error raised.
 */
#include "paradox_table.h"

#include "db_error.h"

#include <QFileInfo>
#include <cstring>
extern "C" {
#include <paradox.h>
}

// pxlib reports through this handler instead of printing; its English
// words are kept as the detail line of the error we raise.
void paradoxError(px_doc *, int, const char *message, void *data)
{
    // `data` is the `this` handed to PX_new3, so each message lands in the table whose document
    // raised it.
    static_cast<ParadoxTable *>(data)->m_messages << QString::fromLocal8Bit(message);
}

namespace {

// Paradox counts days from 1 January of year 1 (day 1) in the proleptic
// Gregorian calendar; Qt counts Julian days.
constexpr qint64 kJulianDayBeforeYearOne = 1721425;

} // namespace

ParadoxTable::ParadoxTable(const QString &path) : m_raw(path), m_file(QFileInfo(path).fileName())
{
    // A function-local static runs PX_boot only on the first construction in the process.
    static const bool booted = (PX_boot(), true);
    Q_UNUSED(booted);
    m_doc = PX_new3(paradoxError, nullptr, nullptr, nullptr, this);
    if (!m_doc)
        throw EDatabaseError(QStringLiteral("'%1' okunamadı: bellek yetersiz.").arg(m_file));
    // The destructor does not run when the constructor throws, so the catch releases everything
    // itself. `opened` records whether PX_close is owed.
    bool opened = false;
    try {
        m_stream = m_raw.OpenStream();
        opened = PX_open_fp(m_doc, m_stream) >= 0;
        if (!opened)
            throw EDatabaseError(QStringLiteral("'%1' okunamadı: başlığı bozuk ya da bilinmeyen bir Paradox sürümünden.%2")
                                     .arg(m_file, detail()));
        readLayout();
    } catch (...) {
        if (opened)
            PX_close(m_doc);
        PX_delete(m_doc);
        if (m_stream)
            std::fclose(m_stream);
        throw;
    }
}

void ParadoxTable::readLayout()
{
    const pxhead_t *head = m_doc->px_head;
    m_codePage = head->px_doscodepage;
    // Offsets are running sums of field lengths. Fields of 10, 8 and 4 bytes sit at 0, 10 and 18
    // and need a record size of 22; any other header size is refused.
    int offset = 0;
    for (int i = 0; i < head->px_numfields; ++i) {
        const pxfield_t *f = PX_get_field(m_doc, i);
        m_fields.append({QString::fromLatin1(f->px_fname), f->px_ftype, f->px_flen, offset});
        offset += f->px_flen;
    }
    if (offset != head->px_recordsize)
        throw EDatabaseError(QStringLiteral("'%1' bozuk: alanların boyu kayıt boyuna eşit değil.").arg(m_file));
    // Sized once here and reused by every ReadRecord.
    m_record.resize(head->px_recordsize);
}

QString ParadoxTable::detail() const
{
    return m_messages.isEmpty() ? QString() : QStringLiteral("\nAyrıntı (pxlib): ") + m_messages.join(QStringLiteral("; "));
}

ParadoxTable::~ParadoxTable()
{
    PX_close(m_doc);
    PX_delete(m_doc);
    std::fclose(m_stream);
}

int ParadoxTable::FieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool ParadoxTable::IsBlobType(int type)
{
    return type == pxfMemoBLOb || type == pxfBLOb || type == pxfFmtMemoBLOb || type == pxfOLE || type == pxfGraphic;
}

bool ParadoxTable::HasBlobFields() const
{
    for (const ParadoxField &f : m_fields)
        if (IsBlobType(f.type))
            return true;
    return false;
}

void ParadoxTable::ReadRecord(int recno)
{
    // Cleared first so that detail() reports only this read's messages.
    m_messages.clear();
    if (!PX_get_record(m_doc, recno, m_record.data()))
        throw EDatabaseError(QStringLiteral("kayıt okunamadı.%1").arg(detail()));
}

bool ParadoxTable::IsBlank(int field) const
{
    // Works on raw bytes, so it can be checked before Number or Date decodes the field.
    const char *p = Bytes(field);
    for (int i = 0; i < m_fields[field].length; ++i)
        if (p[i])
            return false;
    return true;
}

double ParadoxTable::Number(int field) const
{
    const ParadoxField &f = m_fields[field];
    char *p = const_cast<char *>(Bytes(field));
    switch (f.type) {
    case pxfNumber:
    case pxfCurrency: {
        double d = 0;
        PX_get_data_double(m_doc, p, f.length, &d);
        return d;
    }
    case pxfShort: {
        short s = 0;
        PX_get_data_short(m_doc, p, f.length, &s);
        return s;
    }
    case pxfLong:
    case pxfAutoInc: {
        long l = 0;
        PX_get_data_long(m_doc, p, f.length, &l);
        return double(l);
    }
    // Any type not listed above reads as 0.
    default: return 0;
    }
}

QDate ParadoxTable::Date(int field) const
{
    const ParadoxField &f = m_fields[field];
    char *p = const_cast<char *>(Bytes(field));
    if (f.type == pxfTimestamp) {
        // Milliseconds since the start of year 1, day 1 counting as one.
        double ms = 0;
        PX_get_data_double(m_doc, p, f.length, &ms);
        // Whole days by truncation: 1.5 days' worth of milliseconds gives day 1, Julian day
        // 1721426, which is 1 January of year 1.
        return QDate::fromJulianDay(qint64(ms / 86400000.0) + kJulianDayBeforeYearOne);
    }
    // A date field holds the day count directly: day 1 plus 1721425 is Julian day 1721426.
    long days = 0;
    PX_get_data_long(m_doc, p, f.length, &days);
    return QDate::fromJulianDay(days + kJulianDayBeforeYearOne);
}

QByteArray ParadoxTable::Text(int field) const
{
    const char *p = Bytes(field);
    const int length = m_fields[field].length;
    // qstrnlen stops at the field's length, so a field filled to the end with no zero is read
    // whole and never into the next field.
    return QByteArray(p, int(qstrnlen(p, uint(length))));
}
