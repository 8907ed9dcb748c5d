/*
 * Holds report pages and reads and writes the pages section of a report. A TqpPage keeps paper,
 * margins, columns, dialog fields and a script, owns the objects in Items, answers named
 * properties and writes one page record; loading a record ends by handing the paper to the
 * printer, which may adjust it. TqpPages owns the page list and writes a header with the printer,
 * one marked record per page, then each object with kind, page index and end position, then the
 * dictionary. Loading reads entries until the end, and from version 24 on an object that fails to
 * load is skipped through its end position.
 */
#include "report/model/page.h"

#include "report/core/conversions.h"
#include "report/core/rounding.h"
#include "report/core/string_table.h"
#include <QSet>
#include "report/model/memo_view.h"
#include "report/model/model_errors.h"
#include "report/model/object_registry.h"
#include "report/model/qp3_writer.h"
#include "report/model/report.h"

namespace {

// Entry markers of the pages section.
constexpr quint8 kPageMarker = 255, kDictionaryMarker = 254, kDataManagerMarker = 253, kEndMarker = 252;
// Object entries start with their kind, 0 to 10; a larger byte is one of the markers above or
// invalid.
constexpr quint8 kLastObjectCode = 10;
// A record starting with -1 has the newer layout with a script; older records start with the paper
// size.
constexpr qint32 kPageRecordMarker = -1;
// The virtual printer travels as the one-character string 1, whatever its
// name is in the current language.
const QString kVirtualPrinterTag = QString(QChar(1));

// 2100 tenths become 210 × 18 / 5 = 756 units, and unitsToTenths(756) = 756 × 50 / 18 = 2100 back.
int tenthsToUnits(int tenths) { return qpRound(tenths / 10.0 * 18 / 5); }
int unitsToTenths(double units) { return qpRound(units * 10 * 5 / 18); }

// A record the format cannot carry is refused with the name of its page or
// object, so the user knows what to change.
template<typename Write>
void writeNamed(const QString &name, Write write)
{
    // Only EWriteError is re-thrown with the name added; other exceptions pass through unchanged.
    try {
        write();
    } catch (const EWriteError &e) {
        throw EWriteError(qpLoadStr(qpMsgObjectNotSaved).arg(name, e.message()));
    }
}

// Every structural read failure here throws the same stream-read message.
[[noreturn]] void readStop() { throw EReadError(qpLoadStr(qpMsgStreamRead)); }

} // namespace

// ---------------------------------------------------------------- TqpPage

TqpPage::TqpPage(int paperSize, int paperWidth, int paperHeight, int paperBin, TPrinterOrientation orientation)
{
    // The paper fields end up as the printer accepted them, not as passed.
    ChangePaper(paperSize, paperWidth, paperHeight, paperBin, orientation);
}

// The page owns its objects and deletes them.
TqpPage::~TqpPage() { Clear(); }

void TqpPage::ChangePaper(int paperSize, int paperWidth, int paperHeight, int paperBin,
                          TPrinterOrientation orientation)
{
    try {
        // Any exception from the printer falls back to a custom paper of the requested size with
        // bin -1.
        Prn->SetPrinterInfo(paperSize, paperWidth, paperHeight, paperBin, orientation, false);
        Prn->FillPrnInfo(PrnInfo);
    } catch (const std::exception &) {
        // A printer that refuses the paper gets the same size as a custom one.
        Prn->SetPrinterInfo(qpPaperCustom, paperWidth, paperHeight, -1, orientation, false);
        Prn->FillPrnInfo(PrnInfo);
    }
    PaperSize = Prn->PaperSize;
    PaperWidth = Prn->PaperWidth;
    PaperHeight = Prn->PaperHeight;
    Orientation = quint8(Prn->Orientation);
    // A bin whose low 16 bits are all set, such as -1, stands for the default bin; otherwise the
    // printer's bin is kept.
    PaperBin = (paperBin & 0xFFFF) == 0xFFFF ? qpDefaultBin : quint32(Prn->PaperBin);
}

void TqpPage::Clear()
{
    // Removes from the front until empty; Delete deletes each object as it leaves the list.
    while (!Items.isEmpty())
        Delete(0);
}

void TqpPage::Delete(int index)
{
    delete Items.takeAt(index);
}

int TqpPage::FindObjectByID(quint32 id) const
{
    // Index of the first object with the ID, or -1.
    for (int i = 0; i < Items.size(); ++i)
        if (Items.at(i)->ID == id)
            return i;
    return -1;
}

void TqpPage::CreateUniqueName()
{
    Name = QStringLiteral("Page");
    QSet<QString> taken;
    // Collects the names of the report's other pages; PageAt returning null ends the walk.
    if (CurReport)
        for (int i = 0; TqpObject *page = CurReport->PageAt(i); ++i)
            if (auto *p = dynamic_cast<TqpPage *>(page); p && p != this)
                taken.insert(p->Name);
    // Takes the first free name from Page1 to Page10000; without a report Page1 is free, and if
    // all are taken the name stays Page.
    for (int i = 1; i <= 10000; ++i) {
        const QString candidate = QStringLiteral("Page") + QString::number(i);
        if (!taken.contains(candidate)) {
            Name = candidate;
            return;
        }
    }
}

void TqpPage::SetPropValue(const QString &name, const Variant &value)
{
    // Only fields are stored, the paper is not handed to the printer here, and unknown names are
    // ignored.
    const QString n = qpUpperCase(name);
    // Dialog pages keep Width and Height as given; report pages turn them into the paper size in
    // tenths.
    const bool dialog = PageType == ptDialog;
    if (n == QLatin1String("LEFT"))
        Left = value.toInt();
    else if (n == QLatin1String("TOP"))
        Top = value.toInt();
    else if (n == QLatin1String("WIDTH")) {
        if (dialog)
            Width = value.toInt();
        else
            PaperWidth = unitsToTenths(value.toReal());
    } else if (n == QLatin1String("HEIGHT")) {
        if (dialog)
            Height = value.toInt();
        else
            PaperHeight = unitsToTenths(value.toReal());
    } else if (n == QLatin1String("TYPE"))
        PageType = quint8(value.toInt());
    else if (n == QLatin1String("BORDERSTYLE"))
        BorderStyle = quint8(value.toInt());
    else if (n == QLatin1String("CAPTION"))
        Caption = value.toString();
    else if (n == QLatin1String("NAME"))
        Name = value.toString();
    else if (n == QLatin1String("COLOR"))
        Color = quint32(value.toInt());
    else if (n == QLatin1String("POSITION"))
        Position = quint8(value.toInt());
    else if (n == QLatin1String("SIZE"))
        PaperSize = value.toInt();
    else if (n == QLatin1String("LEFTMARGIN"))
        Margins.Left = value.toInt();
    else if (n == QLatin1String("TOPMARGIN"))
        Margins.Top = value.toInt();
    else if (n == QLatin1String("RIGHTMARGIN"))
        Margins.Right = value.toInt();
    else if (n == QLatin1String("BOTTOMMARGIN"))
        Margins.Bottom = value.toInt();
    else if (n == QLatin1String("ORIENTATION"))
        Orientation = quint8(value.toInt());
    else if (n == QLatin1String("PRINTTOPREVPAGE"))
        PrintToPrevPage = value.toBool();
    else if (n == QLatin1String("STRETCHTOPRINTABLE"))
        UseMargins = !value.toBool();
    else if (n == QLatin1String("COLUMNS"))
        ColCount = value.toInt();
    else if (n == QLatin1String("COLUMNGAP"))
        ColGap = value.toInt();
    else if (n == QLatin1String("COLUMNWIDTH"))
        ColWidth = value.toInt();
    else if (n == QLatin1String("VISIBLE"))
        Visible = value.toBool();
}

Variant TqpPage::GetPropValue(const QString &name)
{
    const QString n = qpUpperCase(name);
    const bool dialog = PageType == ptDialog;
    const bool printing = DocMode == dmPrinting;
    if (n == QLatin1String("LEFT"))
        return Left;
    if (n == QLatin1String("TOP"))
        return Top;
    if (n == QLatin1String("WIDTH"))
        return dialog ? Width : tenthsToUnits(PaperWidth);
    if (n == QLatin1String("HEIGHT"))
        return dialog ? Height : tenthsToUnits(PaperHeight);
    if (n == QLatin1String("TYPE"))
        return int(PageType);
    if (n == QLatin1String("BORDERSTYLE"))
        return int(BorderStyle);
    if (n == QLatin1String("CAPTION"))
        return Caption;
    if (n == QLatin1String("NAME"))
        return Name;
    if (n == QLatin1String("COLOR"))
        return int(Color);
    if (n == QLatin1String("POSITION"))
        return int(Position);
    if (n == QLatin1String("SIZE"))
        return PaperSize;
    // While printing, margins are the effective positions from the margin methods; otherwise the
    // stored values, where 0 means the printer's printable area.
    if (n == QLatin1String("LEFTMARGIN"))
        return printing ? LeftMargin() : Margins.Left;
    if (n == QLatin1String("TOPMARGIN"))
        return printing ? TopMargin() : Margins.Top;
    if (n == QLatin1String("RIGHTMARGIN"))
        return printing ? RightMargin() : Margins.Right;
    if (n == QLatin1String("BOTTOMMARGIN"))
        return printing ? BottomMargin() : Margins.Bottom;
    if (n == QLatin1String("ORIENTATION"))
        return int(Orientation);
    if (n == QLatin1String("PRINTTOPREVPAGE"))
        return PrintToPrevPage;
    if (n == QLatin1String("STRETCHTOPRINTABLE"))
        return !UseMargins;
    if (n == QLatin1String("COLUMNS"))
        return ColCount;
    if (n == QLatin1String("COLUMNGAP"))
        return ColGap;
    if (n == QLatin1String("VISIBLE"))
        return Visible;
    return Variant::null();
}

void TqpPage::DefineProperties()
{
    // Both script properties open this page's Script in the same editor.
    const TqpPropEditor scriptEditor = [this](TqpObject *) { ScriptEditor(); };
    AddEnumProperty(QStringLiteral("Type"), QStringLiteral("ptReport;ptDialog"), {0, 1});
    AddProperty(QStringLiteral("Visible"), 0);
    // Dialog pages list only their window properties and end here.
    if (PageType == ptDialog) {
        AddEnumProperty(QStringLiteral("BorderStyle"), QStringLiteral("bsDialog;bsSizeable"), {3, 2});
        AddProperty(QStringLiteral("Caption"), qpdt({qpdtString}));
        AddProperty(QStringLiteral("Color"), qpdt({qpdtColor}));
        AddProperty(QStringLiteral("Left"), qpdt({qpdtSize}));
        AddProperty(QStringLiteral("Top"), qpdt({qpdtSize}));
        AddProperty(QStringLiteral("Width"), qpdt({qpdtInteger}));
        AddProperty(QStringLiteral("Height"), qpdt({qpdtInteger}));
        AddEnumProperty(QStringLiteral("Position"), QStringLiteral("poDesigned;poScreenCenter"), {0, 4});
        AddProperty(QStringLiteral("OnActivate"), qpdt({qpdtHasEditor, qpdtOneObject}), scriptEditor);
        return;
    }
    // Size choices are the printer's paper titles joined with ';' and paired with its paper codes;
    // with no papers a single placeholder entry is listed.
    if (Prn && Prn->PaperCount > 0) {
        QList<Variant> codes;
        for (int i = 0; i < Prn->PaperCount; ++i)
            codes.append(Prn->PaperCodes.value(i));
        AddEnumProperty(QStringLiteral("Size"), Prn->PaperTitles.mid(0, Prn->PaperCount).join(QLatin1Char(';')), codes);
    } else {
        AddEnumProperty(QStringLiteral("Size"), QStringLiteral("No data"), {});
    }
    for (const char *size : {"Width", "Height", "LeftMargin", "TopMargin", "RightMargin", "BottomMargin"})
        AddProperty(QString::fromLatin1(size), qpdt({qpdtSize}));
    AddEnumProperty(QStringLiteral("Orientation"), QStringLiteral("poPortrait;poLandscape"), {0, 1});
    AddProperty(QStringLiteral("PrintToPrevPage"), qpdt({qpdtBoolean}));
    AddProperty(QStringLiteral("StretchToPrintable"), qpdt({qpdtBoolean}));
    AddProperty(QStringLiteral("Columns"), qpdt({qpdtInteger}));
    AddProperty(QStringLiteral("ColumnWidth"), 0);
    AddProperty(QStringLiteral("ColumnGap"), qpdt({qpdtSize}));
    AddProperty(QStringLiteral("OnBeforePrint"), qpdt({qpdtHasEditor, qpdtOneObject}), scriptEditor);
}

void TqpPage::ScriptEditor()
{
    // The text editor works on an object's lines; a throw-away text object
    // carries the script there and back.
    if (!qpMemoEditor)
        return;
    TqpMemoView carrier;
    carrier.Memo = Script;
    qpMemoEditor(&carrier);
    Script = carrier.Memo;
}

int TqpPage::TopMargin() const
{
    // Without margins the page starts at the sheet edge; a stored 0 takes the printer's sheet
    // offset.
    if (!UseMargins)
        return 0;
    return Margins.Top ? Margins.Top : PrnInfo.SheetOffsetY;
}

int TqpPage::BottomMargin() const
{
    // A position from the sheet top: without margins the sheet height, with a stored margin the
    // sheet height less it, with 0 the end of the printable area; while printing the page footer's
    // height comes off too.
    int bottom = PrnInfo.SheetHeight;
    if (UseMargins)
        bottom = Margins.Bottom ? PrnInfo.SheetHeight - Margins.Bottom : PrnInfo.SheetOffsetY + PrnInfo.PrintHeight;
    if (DocMode == dmPrinting && Formation)
        bottom -= Formation->PageFooterHeight();
    return bottom;
}

void TqpPage::ShowBandByName(const QString &name)
{
    if (Formation)
        Formation->ShowBandByName(name);
}

int TqpPage::LeftMargin() const
{
    if (!UseMargins)
        return 0;
    return Margins.Left ? Margins.Left : PrnInfo.SheetOffsetX;
}

int TqpPage::RightMargin() const
{
    // A position as well: SheetWidth 2100 with a stored 100 gives 2000, and 0 ends at the
    // printable width.
    if (!UseMargins)
        return PrnInfo.SheetWidth;
    return Margins.Right ? PrnInfo.SheetWidth - Margins.Right : PrnInfo.SheetOffsetX + PrnInfo.PrintWidth;
}

void TqpPage::LoadFromStream(QIODevice &s)
{
    // -1 is followed by the paper size; any other value is the paper size of an older record.
    const qint32 first = qpReadInteger(s);
    const bool marked = first == kPageRecordMarker;
    PaperSize = marked ? qpReadInteger(s) : first;
    PaperWidth = qpReadInteger(s);
    PaperHeight = qpReadInteger(s);
    Margins.Left = qpReadInteger(s);
    Margins.Top = qpReadInteger(s);
    Margins.Right = qpReadInteger(s);
    Margins.Bottom = qpReadInteger(s);
    Orientation = qpReadByte(s);
    // Records before version 23 hold six bytes that are not used.
    if (qpVersion < 23 && s.skip(6) != 6)
        readStop();
    // Records up to version 23 have no bin and get -1, which ChangePaper treats as the default
    // bin.
    PaperBin = qpVersion > 23 ? quint32(qpReadInteger(s)) : quint32(-1);
    PrintToPrevPage = qpReadWord(s) != 0;
    UseMargins = qpReadWord(s) != 0;
    ColCount = qpReadInteger(s);
    ColGap = qpReadInteger(s);
    if (qpVersion >= 24) {
        PageType = qpReadByte(s);
        Name = qpReadString(s);
        const quint8 border = qpReadByte(s);
        // Bytes 0 and 1 map to the dialog and sizeable styles; other values, including the style
        // values SaveToStream writes, are kept.
        BorderStyle = border == 0 ? quint8(bsDialog) : border == 1 ? quint8(bsSizeable) : border;
        Caption = qpReadString(s);
        Color = quint32(qpReadInteger(s));
        Left = qpReadInteger(s);
        Top = qpReadInteger(s);
        Width = qpReadInteger(s);
        Height = qpReadInteger(s);
        // Any non-zero position byte centres the window on screen.
        Position = qpReadByte(s) ? poScreenCenter : poDesigned;
        if (marked)
            qpReadMemo(s, Script);
    } else {
        // Records before version 24 carry no name, so a free PageN name is chosen.
        CreateUniqueName();
    }
    // Stored orientations other than landscape are read as portrait.
    ChangePaper(PaperSize, PaperWidth, PaperHeight, int(PaperBin),
                Orientation == poLandscape ? poLandscape : poPortrait);
}

void TqpPage::SaveToStream(QIODevice &s)
{
    // Always writes the newest layout, starting with the record marker so the script is read back.
    qpWriteInteger(s, kPageRecordMarker);
    qpWriteInteger(s, PaperSize);
    qpWriteInteger(s, PaperWidth);
    qpWriteInteger(s, PaperHeight);
    qpWriteInteger(s, Margins.Left);
    qpWriteInteger(s, Margins.Top);
    qpWriteInteger(s, Margins.Right);
    qpWriteInteger(s, Margins.Bottom);
    qpWriteByte(s, Orientation);
    qpWriteInteger(s, qint32(PaperBin));
    qpWriteWord(s, PrintToPrevPage ? 0xFFFF : 0);
    qpWriteWord(s, UseMargins ? 0xFFFF : 0);
    qpWriteInteger(s, ColCount);
    qpWriteInteger(s, ColGap);
    qpWriteByte(s, PageType);
    qpWriteString(s, Name);
    // Only sizeable stays sizeable; any other style is saved as dialog.
    qpWriteByte(s, BorderStyle == bsSizeable ? bsSizeable : bsDialog);
    qpWriteString(s, Caption);
    qpWriteInteger(s, qint32(Color));
    qpWriteInteger(s, Left);
    qpWriteInteger(s, Top);
    qpWriteInteger(s, Width);
    qpWriteInteger(s, Height);
    qpWriteByte(s, Position ? poScreenCenter : poDesigned);
    qpWriteMemo(s, Script);
}

// ---------------------------------------------------------------- TqpPages

TqpPage *TqpPages::Add()
{
    // The page gets the default paper, zero sizes, bin -1 and portrait, and the list owns it.
    m_pages.append(new TqpPage(qpDefaultPaper, 0, 0, -1, poPortrait));
    return m_pages.last();
}

void TqpPages::Delete(int index)
{
    delete m_pages.takeAt(index);
}

void TqpPages::Move(int from, int to)
{
    m_pages.move(from, to);
}

void TqpPages::Clear()
{
    qDeleteAll(m_pages);
    // Deletes every page and, with it, each page's objects.
    m_pages.clear();
}

void TqpPages::Append(TqpPage *page)
{
    // The list takes the page and deletes it on Clear or Delete.
    m_pages.append(page);
}

TqpPage *TqpPages::Take(TqpPage *page)
{
    // Removes the page without deleting it, so the caller then owns it; a page not in the list
    // gives null.
    return m_pages.removeOne(page) ? page : nullptr;
}

void TqpPages::RefreshObjects()
{
    // Draws each band-aligned object of every page on the measuring canvas, with CurPage set to
    // its page.
    for (TqpPage *page : std::as_const(m_pages)) {
        CurPage = page;
        for (TqpView *view : std::as_const(page->Items))
            if (view->BandAlign != baNone)
                view->Draw(&TempBitmap->Canvas);
    }
}

void TqpPages::SaveToStream(QIODevice &s)
{
    // Saving in the QP3 format writes a different layout and none of what follows.
    if (Parent->SavingQP3) {
        SaveToQP3Stream(Parent, s);
        return;
    }
    // The page count is checked before anything is written.
    if (m_pages.size() > qpMaxPages)
        throw EWriteError(qpLoadStr(qpMsgTooManyPages).arg(m_pages.size()).arg(qpMaxPages));
    qpWriteWord(s, Parent->PrintToDefault ? 0xFFFF : 0);
    qpWriteWord(s, Parent->DoublePassReport ? 0xFFFF : 0);
    qpWriteString(s, Prn->IsVirtual() ? kVirtualPrinterTag : Prn->PrinterNames.value(Prn->PrinterIndex));
    // All page records come before any object, since loading an object needs its page to exist.
    for (TqpPage *page : std::as_const(m_pages)) {
        qpWriteByte(s, kPageMarker);
        writeNamed(page->Name, [&] { page->SaveToStream(s); });
    }
    // Each object entry holds kind, class name for add-ins, a one-byte page index and an end
    // position patched after the record, letting a reader jump past an object it cannot load.
    for (int p = 0; p < m_pages.size(); ++p)
        for (TqpView *view : std::as_const(m_pages.at(p)->Items)) {
            qpWriteByte(s, view->Kind);
            if (view->Kind == vkAddIn)
                qpWriteString(s, view->ClassName());
            qpWriteByte(s, quint8(p));
            const qint64 placeholder = qpWriteEndPlaceholder(s);
            // smQPF makes the object write its full record, including fields such as the text
            // object's highlight.
            view->SaveMode = smQPF;
            writeNamed(view->Name, [&] { view->SaveToStream(s); });
            qpPatchEndPosition(s, placeholder);
        }
    // No end marker follows the dictionary; loading stops at the end of the stream.
    qpWriteByte(s, kDictionaryMarker);
    Parent->Dictionary.SaveToStream(s);
}

void TqpPages::LoadFromStream(QIODevice &s)
{
    // Loading replaces the whole report content.
    Parent->Clear();
    Parent->PrintToDefault = qpReadWord(s) != 0;
    Parent->DoublePassReport = qpReadWord(s) != 0;
    QString printer = qpReadVersionString(s);
    // The tag is turned back into the virtual printer's name in the current language.
    if (printer == kVirtualPrinterTag)
        printer = qpLoadStr(55007);
    Parent->SetPrinterTo(printer);
    // Entries are read until the stream ends or an end or data-manager marker stops the loop.
    while (s.pos() < s.size()) {
        const qint64 entry = s.pos();
        const quint8 marker = qpReadByte(s);
        if (marker == kPageMarker) {
            Add()->LoadFromStream(s);
        } else if (marker == kDictionaryMarker) {
            Parent->Dictionary.LoadFromStream(s);
        } else if (marker == kDataManagerMarker) {
            // No data-manager hook exists here, so its record cannot be
            // skipped: the loop ends as it does after such a record.
            qpReadByte(s);
            break;
        } else if (marker == kEndMarker) {
            break;
        } else if (marker > kLastObjectCode) {
            // Any other byte above the object codes aborts loading.
            throw EqpError(QString());
        } else {
            // The entry's start offset travels along for OnObjectRead.
            readObjectEntry(s, marker, entry);
        }
    }
    // Missing classes are reported once, after all entries are read.
    if (ErrorFlag)
        throw EClassNotFound(ErrorStr);
    // Loaded is called on each object only after every entry is read.
    for (TqpPage *page : std::as_const(m_pages))
        for (TqpView *view : std::as_const(page->Items))
            view->Loaded();
}

TqpView *TqpPages::ReadObjectEntry(QIODevice &s)
{
    const qint64 entry = s.pos();
    const quint8 code = qpReadByte(s);
    // Only object codes are accepted here, not section markers.
    if (code > kLastObjectCode)
        readStop();
    return readObjectEntry(s, code, entry);
}

TqpView *TqpPages::readObjectEntry(QIODevice &s, quint8 code, qint64 entry)
{
    qint64 end = -1;
    bool endReached = false;
    TqpView *view = nullptr;
    int pageIndex = 0;
    try {
        QString className;
        bool framedMemo = false;
        // Two lookup class names are read as TqpDBLookupControl, and a framed text object is read
        // as an ordinary text object whose eight extra bytes are skipped after it.
        if (code == vkAddIn) {
            className = qpReadVersionString(s);
            const QString upper = className.toUpper();
            if (upper == QLatin1String("TQPBDELOOKUPCONTROL") || upper == QLatin1String("TQPIBXLOOKUPCONTROL"))
                className = QStringLiteral("TqpDBLookupControl");
            else if (upper == QLatin1String("TQPFRAMEDMEMOVIEW")) {
                framedMemo = true;
                code = vkText;
            }
        }
        pageIndex = qpReadByte(s);
        // An entry naming a page that was never read has nowhere to go.
        if (pageIndex >= m_pages.size())
            readStop();
        TqpPage *page = m_pages.at(pageIndex);
        CurPage = page;
        view = qpCreateObject(code, className);
        // The object joins its page before loading, so the page owns it even if loading fails; a
        // null object is not added.
        if (view) {
            view->OwnerPage = page;
            page->Items.append(view);
        }
        // From version 24 each entry carries its end position; endReached records that reading it
        // was attempted.
        if (qpVersion > 23) {
            endReached = true;
            end = qpReadEndPosition(s);
        }
        if (view) {
            view->SaveMode = smQPF;
            try {
                view->LoadFromStream(s);
            } catch (...) {
                // The name is applied through SetPropValue on failure too, before the exception
                // goes on.
                view->SetPropValue(QStringLiteral("Name"), view->Name);
                throw;
            }
            view->SetPropValue(QStringLiteral("Name"), view->Name);
        }
        if (framedMemo && s.skip(8) != 8)
            readStop();
        // After a successful load the stream moves to the recorded end, so fields the object did
        // not read are skipped.
        if (end >= 0 && !s.seek(end))
            readStop();
    } catch (const std::exception &) {
        // Before version 24 there is no end position: the failure is dropped and the object is
        // handed over as far as it was read.
        if (qpVersion < 24)
            return handOver(view, pageIndex, entry);
        // An end position that is itself unreadable leaves nowhere to go on from.
        if (end < 0 && endReached)
            throw;
        // A failure before the end position was read reads it now, and reading goes on after the
        // entry.
        if (end < 0)
            end = qpReadEndPosition(s);
        if (!s.seek(end))
            readStop();
    }
    return handOver(view, pageIndex, entry);
}

TqpView *TqpPages::handOver(TqpView *view, int pageIndex, qint64 entry)
{
    // An object read as far as it could be is handed over as it stays on
    // its page otherwise.
    if (!view || !OnObjectRead)
        return view;
    // Without an object or a callback the object stays on its page and is returned; otherwise it
    // leaves the page's list, so the page no longer deletes it, goes to OnObjectRead with its page
    // index and entry offset, and null is returned.
    m_pages.at(pageIndex)->Items.removeOne(view);
    OnObjectRead(view, pageIndex, entry);
    return nullptr;
}
