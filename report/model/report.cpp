/*
 * Reads and writes a report template through streams, files, blob fields, rows of a template
 * table, a template file that carries a description and a picture, and the component's form bytes.
 * A full stream holds a version byte (absent in old streams, which are taken as version 21), the
 * pages section, an end-of-pages byte, and then the attributes: seven texts, the hex password, the
 * marker, the protection flag and two dates. File writes are formed in a memory buffer first and
 * then committed through QSaveFile. Loading sets CurReport and qpVersion before the pages are
 * read. LoadFromStream reports bad data through the error box instead of throwing, while the file
 * and form helpers throw.
 */
#include "report/model/report.h"

#include "data/dataset.h"
#include "data/field.h"
#include "report/core/conversions.h"
#include "report/core/names.h"
#include "report/core/string_table.h"
#include "report/core/system_error.h"
#include "report/model/model_errors.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

// Host callbacks: without ErrorBox, errors go to qWarning; without AskPassword, a protected file
// is refused as if the password were wrong.
TqpReportUi qpReportUi;
TqpProgressUi qpProgressUi;
std::function<int(TqpReport *report)> qpDesignerHook;
std::function<void(TqpReport *report, int pageIndex)> qpPageEditHook;

namespace {

TqpCompressor theCompressor;

// Written after the pages section and before the attributes; the QP3 form has neither.
constexpr quint8 kEndOfPages = 252;
// A first byte up to this value is no version byte: the stream is version 21.
constexpr quint8 kLastUnversioned = 20;
// String table ids for qpLoadStr: the file name of an unnamed report, the bad-format message and
// the error box caption.
constexpr int kMsgNoName = 55209, kMsgBadFormat = 55345, kMsgCaption = 55206;

void errorBox(const QString &text)
{
    const QString caption = qpLoadStr(kMsgCaption);
    if (qpReportUi.ErrorBox)
        qpReportUi.ErrorBox(text, caption);
    else
        qWarning("%s: %s", qPrintable(caption), qPrintable(text));
}

// Attribute texts: u16 length and the bytes, without a terminating byte.
void writeAttribute(QIODevice &s, const QByteArray &bytes)
{
    // The length is a u16, so a text of 65536 bytes or more cannot be stored.
    if (bytes.size() > 0xFFFF)
        throw EWriteError(qpLoadStr(qpMsgStringTooLong).arg(bytes.size()));
    qpWriteWord(s, quint16(bytes.size()));
    if (s.write(bytes) != bytes.size())
        throw EWriteError(s.errorString());
}

QByteArray readAttribute(QIODevice &s)
{
    // A short read (say length 10 with 4 bytes left) throws instead of returning a truncated text.
    const int n = qpReadWord(s);
    const QByteArray bytes = s.read(n);
    if (bytes.size() != n)
        throw EReadError(qpLoadStr(qpMsgStreamRead));
    return bytes;
}

void writeDouble(QIODevice &s, double v)
{
    char b[8];
    // The raw IEEE bits are stored little-endian whatever the host's byte order, and readDouble
    // reverses this.
    qToLittleEndian(std::bit_cast<quint64>(v), b);
    if (s.write(b, 8) != 8)
        throw EWriteError(s.errorString());
}

double readDouble(QIODevice &s)
{
    char b[8];
    if (s.read(b, 8) != 8)
        throw EReadError(qpLoadStr(qpMsgStreamRead));
    return std::bit_cast<double>(qFromLittleEndian<quint64>(b));
}

// The password as the file keeps it: every byte as two upper-case hex digits.
QByteArray decodePassword(const QByteArray &hex)
{
    QByteArray bytes;
    // Pairs are taken two at a time and an odd trailing digit is ignored: "0A1F" gives bytes 0x0A
    // and 0x1F, and an empty text gives no bytes.
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        bool ok = false;
        const int b = hex.mid(i, 2).toInt(&ok, 16);
        if (!ok)
            throw EReadError(qpLoadStr(qpMsgStreamRead));
        bytes.append(char(b));
    }
    return bytes;
}

void writeFileAtomically(const QString &fileName, const QByteArray &bytes)
{
    QSaveFile file(fileName);
    // QSaveFile writes to a temporary file and commit replaces the target, so a failure leaves any
    // old file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EWriteError(qpLoadStr(qpMsgFileNotSaved).arg(fileName, qpSystemErrorText(file.errorString())));
}

void openForReading(QFile &file)
{
    if (!file.open(QIODevice::ReadOnly))
        throw EqpError(qpLoadStr(qpMsgFileNotRead).arg(file.fileName(), qpSystemErrorText(file.errorString())));
}

// Document number in the first field, template in the second.
void checkTemplateTable(const TDataSet *dataSet)
{
    if (dataSet->FieldCount() < 2)
        throw EqpError(qpLoadStr(qpMsgNoTemplateFields));
}

bool findDocument(TDataSet *dataSet, int docNumber)
{
    checkTemplateTable(dataSet);
    dataSet->First();
    // A linear scan from the first row; on success the cursor stays on the matching row, which the
    // later Edit or blob read relies on.
    while (!dataSet->Eof() && dataSet->Fields().at(0)->Value().toInt() != docNumber)
        dataSet->Next();
    return !dataSet->Eof();
}

} // namespace

// A plain pointer to the file-local compressor, so it can be pointed at another one.
TqpCompressor *qpCompressor = &theCompressor;

double qpNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    return qpEncodeDateTime(now.date(), now.time());
}

TqpReport::TqpReport(QObject *owner) : QObject(owner), FileName(qpLoadStr(kMsgNoName))
{
    // Sets both dates to now and the marker to qpReportMarker.
    ClearAttribs();
}

TqpReport::~TqpReport()
{
    // The globals are cleared so they do not point at a destroyed report.
    DisconnectParserCallbacks();
    if (CurReport == this)
        CurReport = nullptr;
    if (MasterReport == this)
        MasterReport = nullptr;
}

void TqpReport::resetAttributes()
{
    Description.clear();
    ReportName.clear();
    Author.clear();
    VersionMajor.clear();
    VersionMinor.clear();
    VersionRelease.clear();
    VersionBuild.clear();
    Password.clear();
    // A fresh report is created and last changed at the same moment.
    CreateDate = LastChange = qpNow();
    PasswordProtected = false;
}

void TqpReport::Clear()
{
    Pages.Clear();
    Dictionary.Clear();
    DoublePassReport = false;
    resetAttributes();
}

void TqpReport::ClearAttribs()
{
    resetAttributes();
    // Unlike Clear, this also resets the marker and leaves the pages and the dictionary alone.
    ReportMarker = qpReportMarker;
}

void TqpReport::LoadFromStream(QIODevice &s)
{
    DocMode = dmDesigning;
    // Pages ask the printer for their paper: wait until it has started.
    while (!qpThreadDone)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    CurReport = this;
    Dictionary.Clear();
    // An empty stream clears only the dictionary; the pages stay as they were.
    if (s.size() == 0)
        return;
    quint8 version = 0;
    if (!s.getChar(reinterpret_cast<char *>(&version)))
        return;
    // For example, a first byte of 5 is taken as part of the pages section: the version becomes 21
    // and the stream is rewound so that byte is read again.
    if (version <= kLastUnversioned) {
        version = 21;
        s.seek(0);
    }
    qpVersion = version;
    ErrorFlag = false;
    ErrorStr.clear();
    // A newer version is refused before anything is read, and the pages stay untouched.
    if (version > qpCurrentVersion) {
        errorBox(qpLoadStr(kMsgBadFormat));
        return;
    }
    try {
        Pages.LoadFromStream(s);
        // The attributes are optional: a stream that ends right after the pages gets fresh
        // attributes.
        if (s.pos() < s.size())
            readAttributes(s);
        else
            ClearAttribs();
        if (PasswordProtected)
            askPassword(s);
    } catch (const EClassNotFound &e) {
        errorBox(qpLoadStr(qpMsgNonPlugged) + QLatin1Char('\r') + e.message() + qpLoadStr(qpMsgIncludeComponents));
    } catch (const std::exception &) {
        errorBox(qpLoadStr(kMsgBadFormat));
        Pages.Clear();
        Pages.Add();
    }
}

// Declining the prompt, or entering a different text, resets the attributes and the file name and
// leaves one empty page.
void TqpReport::askPassword(const QIODevice &stream)
{
    // Templates read through memory (blob fields, table rows, the stored
    // form) are trusted; files are asked for.
    if (qobject_cast<const QBuffer *>(&stream))
        return;
    QString typed;
    if (qpReportUi.AskPassword && qpReportUi.AskPassword(typed) && typed == Password)
        return;
    ClearAttribs();
    FileName = qpLoadStr(kMsgNoName);
    Pages.Clear();
    Pages.Add();
}

void TqpReport::readAttributes(QIODevice &s)
{
    // The order must match writeAttributes, since nothing in the stream names the fields.
    for (QString *text : {&Description, &ReportName, &Author, &VersionMajor, &VersionMinor, &VersionRelease,
                          &VersionBuild})
        *text = qpFromAnsi(readAttribute(s));
    Password = qpFromAnsi(decodePassword(readAttribute(s)));
    ReportMarker = qpReadByte(s);
    PasswordProtected = qpReadByte(s) != 0;
    CreateDate = readDouble(s);
    LastChange = readDouble(s);
}

void TqpReport::writeAttributes(QIODevice &s)
{
    for (const QString *text : {&Description, &ReportName, &Author, &VersionMajor, &VersionMinor, &VersionRelease,
                                &VersionBuild})
        writeAttribute(s, qpToAnsi(*text));
    const QByteArray password = qpToAnsi(Password);
    // Hex encoding doubles the length, so 0x7FFF bytes give 0xFFFE digits, which still fits the
    // u16 length; the message reports the doubled size.
    if (password.size() > 0x7FFF)
        throw EWriteError(qpLoadStr(qpMsgStringTooLong).arg(password.size() * 2));
    writeAttribute(s, password.toHex().toUpper());
    qpWriteByte(s, ReportMarker);
    qpWriteByte(s, PasswordProtected ? 1 : 0);
    writeDouble(s, CreateDate);
    // LastChange is restamped on every write, including writes into blob fields and the form.
    LastChange = qpNow();
    writeDouble(s, LastChange);
}

void TqpReport::SaveToStream(QIODevice &s)
{
    CurReport = this;
    // The QP3 form is the pages section alone: no version byte, end byte or attributes, and
    // qpVersion is left as it is.
    if (SavingQP3) {
        Pages.SaveToStream(s);
        return;
    }
    qpVersion = qpCurrentVersion;
    qpWriteByte(s, quint8(qpCurrentVersion));
    Pages.SaveToStream(s);
    qpWriteByte(s, kEndOfPages);
    ReportMarker = qpReportMarker;
    writeAttributes(s);
}

bool TqpReport::LoadFromFile(const QString &fileName)
{
    // A missing file returns false, while one that exists but cannot be opened throws.
    if (!QFile::exists(fileName))
        return false;
    QFile file(fileName);
    openForReading(file);
    LoadFromStream(file);
    FileName = fileName;
    return true;
}

void TqpReport::SaveToFile(const QString &fileName)
{
    // The whole template is formed in memory first: the end positions are
    // patched backwards, and nothing reaches the disk unless it is complete.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    SaveToStream(buffer);
    writeFileAtomically(fileName, buffer.data());
}

void TqpReport::SaveToQP3File(const QString &fileName)
{
    const QFileInfo info(fileName);
    // For example, "/a/b/rep.frf" gives dir "/a/b/" and target "/a/b/rep.qp3"; a name without a
    // dot just gets ".qp3" appended.
    const QString dir = fileName.left(fileName.size() - info.fileName().size());
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString target = dir + (dot < 0 ? name : name.left(dot)) + QLatin1String(".qp3");
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    SavingQP3 = true;
    // The flag is reset on failure so that later saves write the full format.
    try {
        SaveToStream(buffer);
    } catch (...) {
        SavingQP3 = false;
        throw;
    }
    SavingQP3 = false;
    writeFileAtomically(target, buffer.data());
}

void TqpReport::LoadFromBlobField(TField *field)
{
    QBuffer buffer;
    buffer.setData(field->Value().toByteArray());
    buffer.open(QIODevice::ReadOnly);
    LoadFromStream(buffer);
}

void TqpReport::SaveToBlobField(TField *field)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    SaveToStream(buffer);
    field->setValue(buffer.data());
}

void TqpReport::LoadFromDB(TDataSet *dataSet, int docNumber)
{
    if (findDocument(dataSet, docNumber))
        LoadFromBlobField(dataSet->Fields().at(1));
}

void TqpReport::SaveToDB(TDataSet *dataSet, int docNumber)
{
    // The found row is edited or a new row is appended; the number is written either way, which
    // sets it on a new row.
    if (findDocument(dataSet, docNumber))
        dataSet->Edit();
    else
        dataSet->Append();
    dataSet->Fields().at(0)->setValue(docNumber);
    SaveToBlobField(dataSet->Fields().at(1));
    dataSet->Post();
}

void TqpReport::SaveTemplate(const QString &fileName, const QStringList &description, const QImage &picture)
{
    CurReport = this;
    qpVersion = qpCurrentVersion;
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    qpWriteMemo(buffer, description);
    // Patched below with the position after the picture, which is where the pages begin;
    // LoadTemplate seeks there.
    const qint64 placeholder = qpWriteEndPlaceholder(buffer);
    qpWriteByte(buffer, picture.isNull() ? 0 : 1);
    if (!picture.isNull() && !picture.save(&buffer, "BMP"))
        throw EWriteError(qpLoadStr(qpMsgFileNotSaved).arg(fileName, QStringLiteral("BMP")));
    qpPatchEndPosition(buffer, placeholder);
    Pages.SaveToStream(buffer);
    writeFileAtomically(fileName, buffer.data());
}

void TqpReport::LoadTemplate(const QString &fileName, QStringList &description, QImage &picture, bool load)
{
    qpVersion = qpCurrentVersion;
    QFile file(fileName);
    openForReading(file);
    QStringList lines;
    qpReadMemo(file, lines);
    // The stored offset of the pages section also ends the picture.
    const qint64 pagesAt = qpReadEndPosition(file);
    const bool hasPicture = qpReadByte(file) != 0;
    QImage image;
    // The picture is the bytes between the flag and the pages offset; with no flag or no bytes the
    // image stays null.
    if (hasPicture && pagesAt > file.pos())
        image.loadFromData(file.read(pagesAt - file.pos()), "BMP");
    // Without load only the description and picture come back, and the report's pages are not
    // touched.
    if (!load) {
        description = lines;
        picture = image;
        return;
    }
    CurReport = this;
    // What failed before (a build, an unknown class) is not this file's error.
    ErrorFlag = false;
    ErrorStr.clear();
    file.seek(pagesAt);
    Pages.LoadFromStream(file);
}

void TqpReport::SetPrinterTo(const QString &printerName)
{
    if (!PrintToDefault) {
        // With PrintToDefault, or when no name matches, the printer index is kept, but the name is
        // stored anyway.
        for (int i = 0; i < Prn->PrinterNames.size(); ++i)
            if (Prn->PrinterNames.at(i).compare(printerName, Qt::CaseInsensitive) == 0) {
                Prn->SetPrinterIndex(i);
                break;
            }
    }
    PrinterName = printerName;
}

QByteArray TqpReport::ReportForm()
{
    QBuffer form;
    form.open(QIODevice::WriteOnly);
    // Layout: an integer version, then, only with StoreInDFM, the template size and its bytes.
    qpWriteInteger(form, qpCurrentVersion);
    if (StoreInDFM) {
        QBuffer tmpl;
        tmpl.open(QIODevice::ReadWrite);
        SaveToStream(tmpl);
        qpWriteInteger(form, qint32(tmpl.size()));
        form.write(tmpl.data());
    }
    return form.data();
}

void TqpReport::SetReportForm(const QByteArray &bytes)
{
    QBuffer form;
    form.setData(bytes);
    form.open(QIODevice::ReadOnly);
    qpReadInteger(form); // the version it was written with; not needed
    if (!StoreInDFM)
        return;
    const qint32 count = qpReadInteger(form);
    // The size is checked against the bytes that remain, so a damaged form cannot make the read
    // run past its end.
    if (count < 0 || count > form.size() - form.pos())
        throw EReadError(qpLoadStr(qpMsgStreamRead));
    if (!StoredTemplate)
        StoredTemplate = std::make_unique<QBuffer>();
    // QBuffer refuses setData while open, so it is closed first and reopened for reading.
    StoredTemplate->close();
    StoredTemplate->setData(form.read(count));
    StoredTemplate->open(QIODevice::ReadOnly);
}

void TqpReport::Loaded()
{
    // The stored template is dropped after use, so it is loaded at most once.
    if (StoreInDFM && StoredTemplate)
        LoadFromStream(*StoredTemplate);
    StoredTemplate.reset();
}

TqpView *TqpReport::FindObject(const QString &name) const
{
    // Pages are searched in order, then objects in drawing order, and the first match ignoring
    // case wins.
    for (int p = 0; p < Pages.GetCount(); ++p)
        for (TqpView *view : std::as_const(Pages.GetPages(p)->Items))
            if (qpSameName(view->Name, name))
                return view;
    return nullptr;
}

TqpObject *TqpReport::PageAt(int index) const
{
    // An out-of-range index gives null instead of failing.
    return index >= 0 && index < Pages.GetCount() ? Pages.GetPages(index) : nullptr;
}

void TqpReport::InternalOnEnterRect(QStringList &lines, TqpView *view)
{
    // An object bound to a blob field (the member's photo) takes its content.
    if (view->SourceDataSet && !view->SourceField.isEmpty())
        if (auto *blob = dynamic_cast<TBlobField *>(view->SourceDataSet->FindField(view->SourceField)))
            view->GetBlob(blob);
    if (OnBeforePrint)
        OnBeforePrint(lines, view);
}

void TqpReport::InternalOnExportData(TqpView *view)
{
    // Nothing is exported without a filter; data is placed at the object's left and top.
    if (ExportFilter)
        ExportFilter->OnData(view->Left, view->Top, view);
}

void TqpReport::InternalOnExportText(const TRect &drawRect, int x, TqpView *view, int frameTyp, const QString &line,
                                     int y)
{
    // The filter takes y right after x, unlike this method's own parameter order.
    if (ExportFilter)
        ExportFilter->OnText(drawRect, x, y, line, frameTyp, view);
}
