/*
 * Builds the association's report templates in code: a member form with a dues sub-report, a
 * member list, a yearly dues table, a register book, yearly member counts, a receipt, a debtors
 * list and a reminder letter. The anonymous Builder wraps one TqpReport; its constructor empties
 * the pages and starts Page1, and its helpers create bands, text objects, rules, pictures and
 * sub-reports on whichever page addPage made last, in report units inside a 40-unit margin. Each
 * qpBuild function creates its Builder before touching the report, then adds each band followed by
 * the objects that lie within its vertical span. Data bands name their data set in FormatStr, and
 * text objects hold bracketed expressions over Table1 to Table6 fields and report variables.
 * qpWriteMemberTemplates runs seven of the builders on fresh reports and saves each one under a
 * fixed file name.
 */
#include "member_templates.h"

#include "dues_tables.h"

#include "member_store.h"
#include "report/expr/dictionary_category.h"
#include "report/model/band_view.h"
#include "report/model/line_view.h"
#include "report/model/memo_view.h"
#include "report/model/picture_view.h"
#include "report/model/report.h"
#include "report/model/subreport_view.h"

#include <QDir>

namespace {

// A field of the member cursor, as the registration window names it.
QString field(const QString &name) { return QStringLiteral("[Table1.\"%1\"]").arg(name); }

// Display formats: category in bits 24-27, variant 16-23, decimals 8-15,
// decimal separator 0-7.
constexpr quint32 kWholeNumber = (1u << 24) | (0u << 16) | (0u << 8) | ',';
// Same packing as kWholeNumber but with variant 3 and two decimals; the currency is not part of
// the format, so every money cell appends " TL" in its memo text.
constexpr quint32 kMoney = (1u << 24) | (3u << 16) | (2u << 8) | ',';
// Carries no decimals or separator; every object given this format here also gets kDatePicture as
// its FormatStr, which supplies the actual layout.
constexpr quint32 kCustomDate = (2u << 24) | (4u << 16);
// Day, month and four-digit year with dots, shared by every date cell and every "[DATE]" print
// date below.
const QString kDatePicture = QStringLiteral("dd.mm.yyyy");

// Fill behind headings, column captions and the filler cells beside them.
constexpr quint32 kHeadingFill = 0xEEE4D9; // pale blue-grey (blue in the high byte)
// Grey used for the bottom rule under form values and table cells, and for the picture frame.
constexpr quint32 kRuleColour = 0xB0B0B0;

// Passed as the paper code to ChangePaper in both addPage and landscape, so every page of every
// template is the same sheet.
constexpr int kA4 = 9;

// Sheet layout in report units of 5/18 mm: A4 is 756 units wide and 1069
// high. Everything stays 40 units (11 mm) inside every edge, clear of the
// 10 mm that a printer's unprintable border may take.
constexpr int kSheetWidth = 756;
// Landscape builders swap these two, taking 1069 as the width and 756 as the height.
constexpr int kSheetHeight = 1069;
constexpr int kMargin = 40;
// 756 - 2 * 40 = 676; the portrait column sets below add up to exactly this, e.g. the dues page's
// 80 + 122 + 158 + 158 + 158.
constexpr int kContentWidth = kSheetWidth - 2 * kMargin;
// 1069 - 40 = 1029; the member form's last object ends at 1026, just above it.
constexpr int kContentBottom = kSheetHeight - kMargin;

// A field of one of the printing session's tables, as a text object holds it.
QString tableField(const char *table, const char *name)
{
    // tableField("Table4", "Tutar") gives [Table4."Tutar"]; callers that nest a field inside
    // another expression strip the outer brackets with mid(1).chopped(1).
    return QStringLiteral("[%1.\"%2\"]").arg(QLatin1String(table), QLatin1String(name));
}

// Gives a report its title and the association's details to print.
void associationReport(TqpReport &report, const QString &title)
{
    // Title is also copied to ReportName by the builders that want it carried with the template.
    report.Title = title;
    // Adds the association category from MemberStore to the report's dictionary, so the saved
    // template carries the variables MemberStore::AssociationVariables lists.
    qpAddDictionaryCategory(report.Dictionary, QLatin1String(MemberStore::kAssociationCategory),
                            MemberStore::AssociationVariables());
}

// Places report objects on the current page of one report; every helper positions in report units
// and, apart from text and picture, starts at kMargin on the left.
class Builder {
public:
    // Must run before anything else is added to the report, because it clears all pages; the
    // orientation applies to every page addPage creates.
    explicit Builder(TqpReport &report, TPrinterOrientation orientation = poPortrait) : m_report(report), m_orientation(orientation)
    {
        // Removes any earlier pages so Page1 is index 0, which qpBuildDuesTable relies on when it
        // reads GetPages(0).
        m_report.Pages.Clear();
        addPage(QStringLiteral("Page1"));
        // Fixed document dates keep regenerated files byte for byte the same.
        m_report.CreateDate = m_report.LastChange = 46000.0;
        m_report.Author = QStringLiteral("Zelvan");
    }

    // Objects made from now on go to a new page of the same paper.
    void addPage(const QString &name)
    {
        // The new page becomes current; objects already on earlier pages stay where they are.
        m_page = m_report.Pages.Add();
        m_page->Name = name;
        // Uses the Builder's orientation, so a landscape Builder gives landscape pages from the
        // start, whereas landscape() changes only the page that is current.
        m_page->ChangePaper(kA4, 0, 0, -1, m_orientation);
        // The same 40-unit margin on all four sides as the layout constants assume.
        m_page->Margins = {kMargin, kMargin, kMargin, kMargin};
    }

    // The current page turned sideways.
    void landscape() { m_page->ChangePaper(kA4, 0, 0, -1, poLandscape); }

    // SubPage is the index of the page the sub-report prints; the member form passes 1, which is
    // the page addDuesPage adds after Page1.
    void subReport(const QString &name, int subPage, int left, int top, int width, int height)
    {
        auto *s = add<TqpSubReportView>(name);
        s->SetBounds(left, top, width, height);
        s->SubPage = subPage;
    }

    // Left edge is always kMargin; the width defaults to the portrait content width, so landscape
    // reports pass or set their own 989.
    TqpBandView *band(const QString &name, int type, int top, int height, quint16 flags = 0,
                      int width = kContentWidth)
    {
        auto *b = add<TqpBandView>(name);
        b->SetBandType(type);
        b->Flags = flags;
        b->SetBounds(kMargin, top, width, height);
        return b;
    }

    // The memo is split at each newline, so "Sıra\nNo" becomes two memo lines; font is Arial at
    // the given size and style, and Flags is reset to 0 so callers set their own flags afterwards.
    TqpMemoView *text(const QString &name, const QString &memo, int left, int top, int width, int height,
                      int size = 9, int style = 0, int alignment = 0)
    {
        auto *m = add<TqpMemoView>(name);
        m->SetBounds(left, top, width, height);
        m->Memo = memo.split(QLatin1Char('\n'));
        m->Font.Name = QStringLiteral("Arial");
        m->Font.Size = size;
        m->Font.Style = style;
        m->Alignment = alignment | 8; // vertically centred in the cell
        m->Flags = 0;
        return m;
    }

    // A zero-height line whose top frame, 1.5 wide, draws the rule across the portrait content
    // width; it is only used by the portrait templates.
    void rule(const QString &name, int top)
    {
        auto *l = add<TqpLineView>(name);
        l->SetBounds(kMargin, top, kContentWidth, 0);
        l->FrameTyp = qpftTop;
        l->FrameWidth = 1.5f;
    }

    // The memo holds the field expression of the image, e.g. [Table1."Resim"]; the object is
    // framed on all four sides in the rule colour.
    void picture(const QString &name, const QString &memo, int left, int top, int width, int height)
    {
        auto *p = add<TqpPictureView>(name);
        p->SetBounds(left, top, width, height);
        p->Memo = {memo};
        p->FrameTyp = qpftLeft | qpftTop | qpftRight | qpftBottom;
        p->FrameColor = kRuleColour;
    }

    // A shaded heading across the given width.
    void heading(const QString &name, const QString &caption, int top, int width = kContentWidth)
    {
        // Always starts at kMargin, 22 high in bold size 11, with a 6-unit inner gap on the left
        // of the caption.
        TqpMemoView *h = text(name, caption, kMargin, top, width, 22, 11, fsBold);
        h->FillColor = kHeadingFill;
        h->GapX = 6;
    }

    // Label and value on one line; the value is ruled below like a form.
    TqpMemoView *row(const QString &name, const QString &label, const QString &value, int top, int width,
                     int left = kMargin)
    {
        // The label takes 140 units and the value starts 5 units to its right; with width 541 the
        // value runs from left + 145 for 396 units. Only the value is returned, so callers format
        // the value, not the label.
        text(name + QStringLiteral("Etiket"), label, left, top, 140, 20, 9, fsBold);
        TqpMemoView *v = text(name, value, left + 145, top, width - 145, 20);
        v->FrameTyp = qpftBottom;
        v->FrameColor = kRuleColour;
        return v;
    }

private:
    // Creates the object, names it and appends it to the current page's Items; m_page is set by
    // the constructor's addPage, so this never runs on a null page.
    template<typename T>
    T *add(const QString &name)
    {
        T *v = new T;
        v->Name = name;
        m_page->Items.append(v);
        return v;
    }

    // Held by reference, so a Builder must not outlive the report it fills.
    TqpReport &m_report;
    TPrinterOrientation m_orientation;
    // The page that band, text and the other helpers append to; replaced on each addPage.
    TqpPage *m_page = nullptr;
};

} // namespace

namespace {

// The page of the dues sub-report: a column heading, one row per year of
// the member's dues and the totals, at the left of the sub-report object.
void addDuesPage(Builder &b)
{
    // In the member form this becomes page index 1, the page the sub-report object's SubPage
    // points at, so it must be added after Page1.
    b.addPage(QStringLiteral("AidatSayfasi"));
    // A field of the dues table, e.g. due("Kalan") gives [Table2."Kalan"].
    const auto due = [](const QString &name) { return QStringLiteral("[Table2.\"%1\"]").arg(name); };
    struct Column {
        QString name, caption;
        int left, width;
    };
    // Left edges here start at 0, not at kMargin; the last column ends at 518 + 158 = 676.
    const QList<Column> columns = {
        {QStringLiteral("Yil"), QStringLiteral("Yıl"), 0, 80},
        {QStringLiteral("OdemeTarihi"), QStringLiteral("Ödeme Tarihi"), 80, 122},
        {QStringLiteral("Aidat"), QStringLiteral("Aidat"), 202, 158},
        {QStringLiteral("Alinan"), QStringLiteral("Alınan"), 360, 158},
        {QStringLiteral("Kalan"), QStringLiteral("Kalan"), 518, 158},
    }; // across the sub-report's width, kContentWidth
    // The headings come again above the rows a long history continues with.
    b.band(QStringLiteral("AidatBasligi"), btMasterHeader, 0, 22, flRepeatHeader);
    // Each dues row comes from the data set named here; the header band before it repeats on later
    // pages.
    b.band(QStringLiteral("AidatSatiri"), btMasterData, 30, 20)->FormatStr = QStringLiteral("qpDBDataSet2");
    // Holds the totals row and the "Toplam" label at top 60.
    b.band(QStringLiteral("AidatToplami"), btMasterFooter, 60, 22);
    for (const Column &c : columns) {
        // The money columns are recognised by their left edge: 202, 360 and 518 are Aidat, Alinan
        // and Kalan, so moving a column changes which ones get the money format and totals.
        const bool money = c.left >= 202;
        const int align = money ? qptaRight : 0;
        TqpMemoView *caption = b.text(c.name + QStringLiteral("Baslik"), c.caption, c.left, 0, c.width, 22, 9, fsBold,
                                      align);
        caption->FillColor = kHeadingFill;
        caption->GapX = 4;
        // For the Aidat column this makes an object named AidatAidat holding [Table2."Aidat"] TL;
        // the date and year columns get no currency suffix.
        TqpMemoView *value = b.text(QStringLiteral("Aidat") + c.name, due(c.name) + (money ? QStringLiteral(" TL") : QString()),
                                    c.left, 30, c.width, 20, 9, 0, align);
        value->GapX = 4;
        value->FrameTyp = qpftBottom;
        value->FrameColor = kRuleColour;
        if (money) {
            value->Format = kMoney;
            // One total per money column, e.g. "[SUM(Table2.Kalan)] TL", placed in the footer band
            // at top 60.
            TqpMemoView *total = b.text(QStringLiteral("Toplam") + c.name,
                                        QStringLiteral("[SUM(Table2.%1)] TL").arg(c.name), c.left, 60, c.width, 22,
                                        9, fsBold, align);
            total->Format = kMoney;
            total->GapX = 4;
        } else if (c.name == QLatin1String("OdemeTarihi")) {
            value->Format = kCustomDate;
            value->FormatStr = kDatePicture;
        }
    }
    // Spans the first two columns, 0 to 202, beside the three money totals.
    b.text(QStringLiteral("ToplamEtiketi"), QStringLiteral("Toplam"), 0, 60, 202, 22, 9, fsBold)->GapX = 4;
}

} // namespace

// The form prints one member: a title band and a chain of child bands, with a dues history
// sub-report whose rows are laid out on a second page.
void qpBuildMemberForm(TqpReport &report)
{
    // Created first, since its constructor clears any pages the report had.
    Builder b(report);
    associationReport(report, QStringLiteral("Üye Formu"));
    // Stored with the template: the progress window and the print job
    // carry it whichever component prints it.
    report.ReportName = report.Title;
    // The current member once, not a walk over the cursor: a report title
    // band and its chain of child bands. The long fields have bands of their
    // own that grow with the text and split across pages.
    TqpBandView *title = b.band(QStringLiteral("Baslik"), btReportTitle, kMargin, 1000);
    // The title band starts 1000 units tall; the first chain call trims it to end just above the
    // first child band.
    TqpBandView *last = title;
    // Points the previous band at the new child, trims its height and makes the new band the last
    // one. The first call, at y 476, makes the title band min(1000, 476 - 40 - 1) = 435 tall, so
    // it ends at 475.
    const auto chain = [&b, &last](const QString &name, int top, int height, quint16 flags = 0) {
        last->ChildBand = name;
        // Leaves one unit between bands so they never overlap; the height only shrinks, so a band
        // already short enough keeps its own height (41 for each address band).
        last->Height = std::min(last->Height, top - last->Top - 1);
        last = b.band(name, btChild, top, height, flags);
    };
    // Given to the address and note bands, which grow with their text and may split across pages.
    constexpr quint16 kGrowing = quint16(flStretched) | quint16(flBreaked);
    b.text(QStringLiteral("DernekAdi"), QStringLiteral("[DernekAdi]"), kMargin, 40, kContentWidth, 18, 10, fsBold);
    b.text(QStringLiteral("FormBasligi"), QStringLiteral("ÜYE KAYIT FORMU"), kMargin, 58, 420, 24, 16, fsBold);
    // Right-aligned so that its right edge is the content's right edge, kMargin + 676.
    TqpMemoView *date = b.text(QStringLiteral("BaskiTarihi"), QStringLiteral("Baskı tarihi: [DATE]"),
                               kMargin + kContentWidth - 260, 60, 260, 20, 9, 0, qptaRight);
    date->Format = kCustomDate;
    date->FormatStr = kDatePicture;
    // Drawn under the form title, which ends at 58 + 24 = 82.
    b.rule(QStringLiteral("UstCizgi"), 82);

    // Details beside the photograph.
    constexpr int besidePhoto = kContentWidth - 135;
    // The photo occupies 596 to 716 across and 96 to 246 down; rows of width besidePhoto (541) end
    // at 581, 15 units clear of it.
    b.picture(QStringLiteral("Resim"), field(QStringLiteral("Resim")), kMargin + kContentWidth - 120, 96, 120, 150);
    b.heading(QStringLiteral("UyeBilgileri"), QStringLiteral("Üye Bilgileri"), 96, besidePhoto);
    // First row sits 6 units below the heading, which ends at 96 + 22 = 118.
    int y = 124;
    // Returns the current y and then advances it; the default step of 22 leaves 2 units between
    // 20-high rows.
    const auto next = [&y](int step = 22) {
        const int top = y;
        y += step;
        return top;
    };
    // Whole-number format for the register number.
    b.row(QStringLiteral("KayitNo"), QStringLiteral("Kayıt No:"), field(QStringLiteral("KayitNo")), next(), besidePhoto)
        ->Format = kWholeNumber;
    TqpMemoView *tarih = b.row(QStringLiteral("Tarih"), QStringLiteral("Müracaat Tarihi:"),
                               field(QStringLiteral("Tarih")), next(), besidePhoto);
    tarih->Format = kCustomDate;
    tarih->FormatStr = kDatePicture;
    // Two fields on one line, each in half of the given width.
    const auto pair = [&b](const QString &name, const QString &label, const QString &otherName,
                           const QString &otherLabel, int top, int width) {
        // Splits the width with a 10-unit gap; with 541 each half is 265 and the second row starts
        // at kMargin + 275, with 676 each half is 333.
        const int half = (width - 10) / 2;
        return std::pair{b.row(name, label, field(name), top, half),
                         b.row(otherName, otherLabel, field(otherName), top, half, kMargin + half + 10)};
    };
    // Entry and leaving: the register book's dates.
    const auto [entry, leaving] = pair(QStringLiteral("GirisTarihi"), QStringLiteral("Giriş Tarihi:"),
                                       QStringLiteral("CikisTarihi"), QStringLiteral("Çıkış Tarihi:"), next(),
                                       besidePhoto);
    // Both register book dates get the same date picture.
    for (TqpMemoView *date : {entry, leaving}) {
        date->Format = kCustomDate;
        date->FormatStr = kDatePicture;
    }
    const QList<QPair<QString, QString>> personal = {
        {QStringLiteral("KimlikNo"), QStringLiteral("Kimlik No:")},
        {QStringLiteral("AdiSoyadi"), QStringLiteral("Adı Soyadı:")},
        {QStringLiteral("BabaAdi"), QStringLiteral("Baba Adı:")},
        {QStringLiteral("AnaAdi"), QStringLiteral("Ana Adı:")},
        {QStringLiteral("Uyrugu"), QStringLiteral("Uyruğu:")},
        {QStringLiteral("Cinsiyeti"), QStringLiteral("Cinsiyeti:")},
        {QStringLiteral("KanGrubu"), QStringLiteral("Kan Grubu:")},
        {QStringLiteral("Dyeri"), QStringLiteral("Doğum Yeri:")},
    };
    // Eight rows from y 190 to 344, leaving y at 366.
    for (const auto &[name, label] : personal)
        b.row(name, label, field(name), next(), besidePhoto);
    b.row(QStringLiteral("Dyili"), QStringLiteral("Doğum Yılı:"), field(QStringLiteral("Dyili")), next(), besidePhoto)
        ->Format = kWholeNumber;
    // From here on rows use the full content width; this one is at y 388.
    b.row(QStringLiteral("CikisNedeni"), QStringLiteral("Çıkış Nedeni:"), field(QStringLiteral("CikisNedeni")), next(),
          kContentWidth);
    pair(QStringLiteral("EvTel"), QStringLiteral("Ev Telefonu:"), QStringLiteral("IsTel"), QStringLiteral("İş Telefonu:"),
         next(), kContentWidth);
    pair(QStringLiteral("Gsm"), QStringLiteral("Gsm:"), QStringLiteral("Eposta"), QStringLiteral("E-posta:"), next(),
         kContentWidth);
    b.row(QStringLiteral("Meslegi"), QStringLiteral("Mesleği:"), field(QStringLiteral("Meslegi")), next(),
          kContentWidth);
    for (const auto &[name, label] : {QPair<QString, QString>{QStringLiteral("EvAdresi"), QStringLiteral("Ev Adresi:")},
                                      QPair<QString, QString>{QStringLiteral("IsAdresi"), QStringLiteral("İş Adresi:")}}) {
        // Each address gets its own 41-high band at the current y (476, then 518); the row below
        // advances by 42, so the next chain call at y + 42 leaves this band at 41.
        chain(name + QStringLiteral("Bandi"), y, 41, kGrowing);
        TqpMemoView *address = b.row(name, label, field(name), next(42), kContentWidth);
        // 38 high inside the 41-high band; stretching lets a long address grow the band.
        address->Height = 38;
        address->Alignment = 0; // addresses run from the top of their box
        address->Flags = quint16(flStretched) | quint16(flWordWrap);
    }
    // Placeholder height, trimmed to 944 - 560 - 1 = 383 when the note band is chained at 944.
    chain(QStringLiteral("NufusBandi"), y, 1000);

    // A 10-unit gap before each section heading; the heading itself advances y by 28, its 22 units
    // plus 6.
    y += 10;
    b.heading(QStringLiteral("NufusBilgileri"), QStringLiteral("Nüfus Hüviyet Bilgileri"), next(28));
    const QList<QPair<QString, QString>> registry = {
        {QStringLiteral("Vilayet"), QStringLiteral("Vilayeti / İli:")},
        {QStringLiteral("Kazasi"), QStringLiteral("Kazası / İlçesi:")},
        {QStringLiteral("Nahiyesi"), QStringLiteral("Nahiyesi:")},
        {QStringLiteral("Mahalle"), QStringLiteral("Mahalle:")},
        {QStringLiteral("Sokak"), QStringLiteral("Sokak:")},
        {QStringLiteral("EvNo"), QStringLiteral("Ev No:")},
        {QStringLiteral("CiltNo"), QStringLiteral("Cilt No:")},
        {QStringLiteral("SayfaNo"), QStringLiteral("Sayfa No:")},
        {QStringLiteral("MedeniHali"), QStringLiteral("Medeni Hali:")},
        {QStringLiteral("Referans"), QStringLiteral("Referans:")},
    };
    // Ten rows from y 598 to 796, leaving y at 818.
    for (const auto &[name, label] : registry)
        b.row(name, label, field(name), next(), kContentWidth);

    y += 10;
    // At y 828; the payment date and the three money rows follow at 856, 878, 900 and 922.
    b.heading(QStringLiteral("AidatBilgileri"), QStringLiteral("Aidat Bilgileri"), next(28));
    TqpMemoView *aidatTar = b.row(QStringLiteral("AidatTar"), QStringLiteral("Aidat Tarihi:"),
                                  field(QStringLiteral("AidatTar")), next(), kContentWidth);
    aidatTar->Format = kCustomDate;
    aidatTar->FormatStr = kDatePicture;
    for (const auto &[name, label] : {QPair<QString, QString>{QStringLiteral("Aidat"), QStringLiteral("Aidat:")},
                                      QPair<QString, QString>{QStringLiteral("Alinan"), QStringLiteral("Alınan:")},
                                      QPair<QString, QString>{QStringLiteral("Kalan"), QStringLiteral("Kalan:")}})
        b.row(name, label, field(name) + QStringLiteral(" TL"), next(), kContentWidth)->Format = kMoney;
    // The note gets its own growing band at y 944, 21 high for its 20-high row.
    chain(QStringLiteral("NotBandi"), y, 21, kGrowing);
    TqpMemoView *note = b.row(QStringLiteral("Not"), QStringLiteral("Not:"), field(QStringLiteral("Not")), next(),
                              kContentWidth);
    note->Alignment = 0;
    note->Flags = quint16(flStretched) | quint16(flWordWrap);

    // The dues history: a sub-report over the member's dues on page 2.
    y += 10;
    // Placeholder height; the real height is set after the heading and sub-report are placed.
    chain(QStringLiteral("AidatGecmisiBandi"), y, 60);
    b.heading(QStringLiteral("AidatGecmisi"), QStringLiteral("Aidat Geçmişi"), next(28));
    // At y 1004, 20 high; SubPage 1 is the page addDuesPage adds below.
    b.subReport(QStringLiteral("AidatAltRaporu"), 1, kMargin, next(), kContentWidth, 20);
    // 1026 - 976 = 50, covering the heading and the sub-report object, with no chain call left to
    // trim it.
    last->Height = y - last->Top;
    // Must come last: every object added after this lands on the dues page, not on Page1.
    addDuesPage(b);
}

// A landscape list of all members with a repeated page heading, one row per member, a count and
// page numbers.
void qpBuildMemberList(TqpReport &report)
{
    Builder b(report);
    associationReport(report, QStringLiteral("Üye Listesi"));
    // Same title carried in ReportName, as in the member form.
    report.ReportName = report.Title;
    // Two passes so that every page can say how many pages there are.
    report.DoublePassReport = true;
    // Sideways: a name of the field's usual length, two telephones written
    // as "0 (212) 818 69 53" and a neighbourhood of the field's 30
    // characters side by side need more than a portrait sheet's width.
    b.landscape();
    // The landscape sheet swaps the portrait dimensions: 1069 wide and 756 high, giving 989 of
    // content width and a content bottom at 716.
    constexpr int sheetWidth = kSheetHeight, sheetHeight = kSheetWidth;
    constexpr int contentWidth = sheetWidth - 2 * kMargin, contentBottom = sheetHeight - kMargin;

    // Columns of the list, side by side across the content width: field,
    // caption, width, alignment; the left edges follow.
    struct Column {
        QString name, caption;
        int width, alignment;
        int left = 0;
    };
    // Widths add up to 70 + 300 + 125 + 125 + 280 + 89 = 989, the landscape content width.
    QList<Column> columns = {
        {QStringLiteral("KayitNo"), QStringLiteral("Kayıt No"), 70, qptaRight},
        {QStringLiteral("AdiSoyadi"), QStringLiteral("Adı Soyadı"), 300, 0},
        {QStringLiteral("EvTel"), QStringLiteral("Ev Telefonu"), 125, 0},
        {QStringLiteral("Gsm"), QStringLiteral("Gsm"), 125, 0},
        {QStringLiteral("Mahalle"), QStringLiteral("Mahalle"), 280, 0},
        {QStringLiteral("KanGrubu"), QStringLiteral("Kan Grubu"), 89, 0},
    };
    // Running left edges: 40, 110, 410, 535, 660 and 940, ending at 1029.
    int left = kMargin;
    for (Column &c : columns) {
        c.left = left;
        left += c.width;
    }
    // Catches a width change that would no longer fill the content width exactly.
    Q_ASSERT(left == kMargin + contentWidth);

    // The page header runs from 40 to 116 and holds the title lines and the captions at 92 to 114.
    b.band(QStringLiteral("SayfaBasi"), btPageHeader, kMargin, 76, flOnFirstPage, contentWidth);
    b.text(QStringLiteral("DernekAdi"), QStringLiteral("[DernekAdi]"), kMargin, 40, contentWidth, 20, 11, fsBold);
    b.text(QStringLiteral("ListeBasligi"), QStringLiteral("ÜYE LİSTESİ"), kMargin, 60, 420, 28, 16, fsBold);
    // Right edge at kMargin + 989, so the date sits at 769 to 1029.
    TqpMemoView *date = b.text(QStringLiteral("BaskiTarihi"), QStringLiteral("Baskı tarihi: [DATE]"),
                               kMargin + contentWidth - 260, 64, 260, 20, 9, 0, qptaRight);
    date->Format = kCustomDate;
    date->FormatStr = kDatePicture;
    for (const Column &c : columns) {
        TqpMemoView *caption = b.text(c.name + QStringLiteral("Baslik"), c.caption, c.left, 92, c.width, 22, 9,
                                      fsBold, c.alignment);
        caption->FillColor = kHeadingFill;
        caption->FrameTyp = qpftTop | qpftBottom;
        caption->GapX = 4;
    }

    // One row per record of the member cursor; cells hold Table1 fields through field().
    b.band(QStringLiteral("MasterData1"), btMasterData, 130, 20, 0, contentWidth)->FormatStr =
        QStringLiteral("qpDBDataSet1");
    for (const Column &c : columns) {
        TqpMemoView *cell = b.text(c.name, field(c.name), c.left, 130, c.width, 20, 9, 0, c.alignment);
        cell->FrameTyp = qpftBottom;
        cell->FrameColor = kRuleColour;
        cell->GapX = 4;
        // Only the register number gets a number format; the other columns print as text.
        if (c.name == QLatin1String("KayitNo"))
            cell->Format = kWholeNumber;
    }

    // Printed after the last row, with the count 6 units below the band's top.
    b.band(QStringLiteral("Ozet"), btReportSummary, 170, 30, 0, contentWidth);
    // COUNT names the data band MasterData1 added above.
    TqpMemoView *count = b.text(QStringLiteral("UyeSayisi"), QStringLiteral("Toplam üye sayısı: [COUNT(MasterData1)]"),
                                kMargin, 176, contentWidth, 22, 10, fsBold);
    count->FrameTyp = qpftTop;

    // The page footer sits on the bottom margin.
    constexpr int footerHeight = 30;
    // 716 - 30 = 686, so the footer ends exactly on the bottom margin.
    constexpr int footerTop = contentBottom - footerHeight;
    b.band(QStringLiteral("SayfaSonu"), btPageFooter, footerTop, footerHeight, flOnFirstPage | flOnLastPage,
           contentWidth);
    // [TOTALPAGES] is the reason the report is set to two passes.
    TqpMemoView *pageNo = b.text(QStringLiteral("SayfaNo"), QStringLiteral("Sayfa [PAGE#] / [TOTALPAGES]"), kMargin,
                                 footerTop + 6, contentWidth, 20, 8, 0, qptaCenter);
    pageNo->FrameTyp = qpftTop;
    pageNo->FrameColor = kRuleColour;
}

// A cross-tab of payments per member and year: rows come from the member data set, and years
// columns start at firstYear.
void qpBuildDuesTable(TqpReport &report, int firstYear, int years)
{
    // No association details are added here; the title is set directly.
    Builder b(report);
    report.Title = QStringLiteral("Aidat Tablosu");
    // Strips: the member's name, one column a year, the member's total.
    constexpr int nameWidth = 200, yearWidth = 70, totalWidth = 90;
    // yearLeft is 240 and totalLeft is 310.
    constexpr int yearLeft = kMargin + nameWidth, totalLeft = yearLeft + yearWidth;
    // Cross bands span the whole sheet height; SetBounds replaces the bounds band() gave.
    b.band(QStringLiteral("UyeSutunu"), btCrossHeader, 0, kSheetHeight, flRepeatHeader)
        ->SetBounds(kMargin, 0, nameWidth, kSheetHeight);
    b.band(QStringLiteral("YilSutunu"), btCrossData, 0, kSheetHeight)->SetBounds(yearLeft, 0, yearWidth, kSheetHeight);
    // Items.last() is the YilSutunu band just added, so its FormatStr holds the number of year
    // columns, e.g. "10".
    report.Pages.GetPages(0)->Items.last()->FormatStr = QString::number(years);
    b.band(QStringLiteral("ToplamSutunu"), btCrossFooter, 0, kSheetHeight)
        ->SetBounds(totalLeft, 0, totalWidth, kSheetHeight);

    // What the member paid in the column's year, summed for the totals.
    const QString paid = QStringLiteral("LOOKUPSUM('Table2.Alinan', 'Yil', %1 + COLUMN#)").arg(firstYear - 1);
    // Wraps the yearly amount in SUM, used for totals in the footer row and the total strip.
    const QString sum = QStringLiteral("SUM(%1)").arg(paid);
    // Adds the name, year and total cells of one row; the total cell is always bold, and the three
    // cells are returned in that order for callers to adjust.
    const auto cells = [&](const QString &row, int top, int height, const QString &name, const QString &year,
                           const QString &total, int style) {
        TqpMemoView *n = b.text(row + QStringLiteral("Ad"), name, kMargin, top, nameWidth, height, 9, style);
        TqpMemoView *y = b.text(row + QStringLiteral("Yil"), year, yearLeft, top, yearWidth, height, 9, style, qptaRight);
        TqpMemoView *t = b.text(row + QStringLiteral("Toplam"), total, totalLeft, top, totalWidth, height, 9,
                                fsBold, qptaRight);
        // Every cell gets a bottom rule; the header and footer rows then replace it with top and
        // bottom rules.
        for (TqpMemoView *m : {n, y, t}) {
            m->FrameTyp = qpftBottom;
            m->FrameColor = kRuleColour;
            m->GapX = 4;
        }
        return QList<TqpMemoView *>{n, y, t};
    };

    // Only the title line; the column captions are in the repeated master header.
    b.band(QStringLiteral("SayfaBasi"), btPageHeader, kMargin, 40, flOnFirstPage);
    b.text(QStringLiteral("TabloBasligi"), QStringLiteral("AİDAT ÖDEMELERİ"), kMargin, 44, 420, 30, 16, fsBold);

    // The year caption of each column is computed, e.g. "[2014 + COLUMN#]" for firstYear 2015.
    b.band(QStringLiteral("UstSatir"), btMasterHeader, 90, 22, flRepeatHeader);
    for (TqpMemoView *m : cells(QStringLiteral("Ust"), 90, 22, QStringLiteral("Üye"),
                                QStringLiteral("[%1 + COLUMN#]").arg(firstYear - 1), QStringLiteral("Toplam"), fsBold)) {
        m->FillColor = kHeadingFill;
        m->FrameTyp = qpftTop | qpftBottom;
    }

    // Member rows read the member data set; their cells show the name, the year's payment and the
    // member's total.
    b.band(QStringLiteral("UyeSatiri"), btMasterData, 120, 20)->FormatStr = QStringLiteral("qpDBDataSet1");
    const QList<TqpMemoView *> member = cells(QStringLiteral("Uye"), 120, 20, field(QStringLiteral("AdiSoyadi")),
                                              QStringLiteral("[%1]").arg(paid), QStringLiteral("[%1]").arg(sum), 0);
    // Index 1 is the year cell.
    member.at(1)->Flags |= flHideZeros; // a year not paid stays blank

    // Under each year the year's total; at the end of the row the totals of
    // the years summed once more.
    b.band(QStringLiteral("AltSatir"), btMasterFooter, 150, 22);
    // Year cells total the column as "[SUM(LOOKUPSUM(...))]" and the corner cell sums those totals
    // once more.
    for (TqpMemoView *m : cells(QStringLiteral("Alt"), 150, 22, QStringLiteral("Yıl toplamı"),
                                QStringLiteral("[%1]").arg(sum), QStringLiteral("[SUM(%1)]").arg(sum), fsBold)) {
        m->FrameTyp = qpftTop | qpftBottom;
    }
    // Gives the money format to every memo on the page whose text contains LOOKUPSUM: the member
    // and footer year and total cells. The header's year caption has no LOOKUPSUM and stays a
    // plain number.
    for (TqpView *v : std::as_const(report.Pages.GetPages(0)->Items))
        if (auto *m = dynamic_cast<TqpMemoView *>(v); m && m->Memo.join(QString()).contains(QLatin1String("LOOKUPSUM")))
            m->Format = kMoney;
}

// The register book: every registered member on landscape pages with a page heading, captions, a
// count and a signature.
void qpBuildRegisterBook(TqpReport &report)
{
    // The landscape Builder makes Page1 landscape when it is created, unlike the member list,
    // which turns it afterwards.
    Builder b(report, poLandscape);
    associationReport(report, QStringLiteral("Üye Kayıt Defteri"));
    report.DoublePassReport = true; // "page n / total" on every page
    // A4 across: 1069 units wide, 989 between the margins.
    constexpr int sheetWidth = kSheetHeight, contentWidth = sheetWidth - 2 * kMargin;
    constexpr int sheetHeight = kSheetWidth;
    // A field of the register table, e.g. book("Meslegi") gives [Table3."Meslegi"].
    const auto book = [](const QString &name) { return QStringLiteral("[Table3.\"%1\"]").arg(name); };
    struct Column {
        QString name, caption, value;
        int width;
        bool date = false;
    };
    // Widths add up to 989, the landscape content width. Only the sequence column holds an
    // expression, [LINE#], and its caption splits into two memo lines.
    const QList<Column> columns = {
        {QStringLiteral("SiraNo"), QStringLiteral("Sıra\nNo"), QStringLiteral("[LINE#]"), 40},
        {QStringLiteral("AdiSoyadi"), QStringLiteral("Adı Soyadı"), book(QStringLiteral("AdiSoyadi")), 150},
        {QStringLiteral("KimlikNo"), QStringLiteral("T.C. Kimlik No"), book(QStringLiteral("KimlikNo")), 95},
        {QStringLiteral("Uyrugu"), QStringLiteral("Tabiiyeti"), book(QStringLiteral("Uyrugu")), 60},
        {QStringLiteral("AnaAdi"), QStringLiteral("Anne Adı"), book(QStringLiteral("AnaAdi")), 85},
        {QStringLiteral("Cinsiyeti"), QStringLiteral("Cinsiyeti"), book(QStringLiteral("Cinsiyeti")), 50},
        {QStringLiteral("GirisTarihi"), QStringLiteral("Giriş Tarihi"), book(QStringLiteral("GirisTarihi")), 70, true},
        {QStringLiteral("CikisTarihi"), QStringLiteral("Çıkış Tarihi"), book(QStringLiteral("CikisTarihi")), 70, true},
        {QStringLiteral("Meslegi"), QStringLiteral("Mesleği"), book(QStringLiteral("Meslegi")), 95},
        {QStringLiteral("EvAdresi"), QStringLiteral("Yerleşim Yeri"), book(QStringLiteral("EvAdresi")), 144},
        {QStringLiteral("Eposta"), QStringLiteral("E-posta"), book(QStringLiteral("Eposta")), 130},
    };

    // The heading of every page: the association, the book's name, its
    // register number and the page; then the column captions.
    b.band(QStringLiteral("SayfaBasi"), btPageHeader, kMargin, 100, flOnFirstPage)->Width = contentWidth;
    // Leaves the last 200 units for the page number at the same height.
    b.text(QStringLiteral("DernekAdi"), QStringLiteral("[DernekAdi]"), kMargin, 42, contentWidth - 200, 24, 12, fsBold);
    b.text(QStringLiteral("DefterAdi"), QStringLiteral("ÜYE KAYIT DEFTERİ"), kMargin, 66, 400, 22, 11, fsBold);
    // Runs from kMargin + 400 for 389 units, ending where the page number starts at kMargin + 789.
    b.text(QStringLiteral("KutukNo"), QStringLiteral("Dernek Kütük No: [DernekKutukNo]"), kMargin + 400, 66,
           contentWidth - 600, 22, 9);
    b.text(QStringLiteral("SayfaNo"), QStringLiteral("Sayfa [PAGE#] / [TOTALPAGES]"), kMargin + contentWidth - 200, 42,
           200, 24, 9, 0, qptaRight);
    int left = kMargin;
    for (const Column &c : columns) {
        TqpMemoView *caption = b.text(c.name + QStringLiteral("Baslik"), c.caption, left, 106, c.width, 30, 8, fsBold,
                                      qptaCenter);
        caption->FillColor = kHeadingFill;
        caption->FrameTyp = qpftLeft | qpftTop | qpftRight | qpftBottom;
        // Flags here replace the 0 that text() set, so the captions wrap inside their 30-unit
        // height.
        caption->Flags = flWordWrap;
        left += c.width;
    }
    // Guards the same sum as in the member list: the columns must fill 989 exactly.
    Q_ASSERT(left == kMargin + contentWidth);

    // One row a member, every member ever registered, in number order.
    TqpBandView *row = b.band(QStringLiteral("UyeSatiri"), btMasterData, 150, 20, flStretched);
    // band() used the portrait width of 676; the row needs the full 989.
    row->Width = contentWidth;
    row->FormatStr = QStringLiteral("qpDBDataSet3");
    left = kMargin;
    for (const Column &c : columns) {
        // Only the sequence number is right-aligned.
        TqpMemoView *cell = b.text(c.name, c.value, left, 150, c.width, 20, 8, 0, c.name == QLatin1String("SiraNo") ? qptaRight : 0);
        // Cells have no top frame; the row above or the caption box supplies that edge.
        cell->FrameTyp = qpftLeft | qpftRight | qpftBottom;
        cell->FrameColor = kRuleColour;
        cell->GapX = 3;
        // Only the address wraps and makes its row taller: measuring every
        // cell for wrapping would triple the time a long book takes.
        cell->Flags = c.name == QLatin1String("EvAdresi") ? quint16(flStretched) | quint16(flWordWrap) : 0;
        // The two register dates share the date picture.
        if (c.date) {
            cell->Format = kCustomDate;
            cell->FormatStr = kDatePicture;
        }
        left += c.width;
    }

    // COUNT below names the data band UyeSatiri.
    b.band(QStringLiteral("Ozet"), btReportSummary, 190, 60)->Width = contentWidth;
    b.text(QStringLiteral("KayitSayisi"), QStringLiteral("Kayıtlı üye sayısı: [COUNT(UyeSatiri)]"), kMargin, 196, 400, 22,
           9, fsBold);
    // Signatory name and duty as two memo lines, at the right of the summary.
    b.text(QStringLiteral("Imza"), QStringLiteral("[Imzalayan]\n[ImzalayanGorevi]"), kMargin + contentWidth - 300, 196, 300,
           40, 9, 0, qptaCenter)
        ->Flags = flWordWrap;

    // 756 - 40 - 20 = 696, so the 20-high footer ends on the bottom margin.
    constexpr int footerTop = sheetHeight - kMargin - 20;
    b.band(QStringLiteral("SayfaSonu"), btPageFooter, footerTop, 20, flOnFirstPage | flOnLastPage)->Width = contentWidth;
    TqpMemoView *printed = b.text(QStringLiteral("BaskiTarihi"), QStringLiteral("Baskı tarihi: [DATE]"), kMargin, footerTop,
                                  contentWidth, 20, 7, 0, qptaRight);
    printed->Format = kCustomDate;
    printed->FormatStr = kDatePicture;
}

// A one-page table of member counts for a year, split by gender, filled from report variables.
void qpBuildMemberCounts(TqpReport &report)
{
    Builder b(report);
    associationReport(report, QStringLiteral("Üye Sayıları"));
    // Printed once: a report title band holding the whole table.
    b.band(QStringLiteral("Baslik"), btReportTitle, kMargin, 460);
    // Header lines and the table all lie within the title band, which runs from 40 to 500.
    b.text(QStringLiteral("DernekAdi"), QStringLiteral("[DernekAdi]"), kMargin, 44, kContentWidth, 24, 12, fsBold);
    b.text(QStringLiteral("KutukNo"), QStringLiteral("Dernek Kütük No: [DernekKutukNo]"), kMargin, 68, kContentWidth, 20, 9);
    // [SayimYili] supplies the year in the report heading.
    b.text(QStringLiteral("RaporAdi"), QStringLiteral("ÜYE SAYILARI - [SayimYili] YILI"), kMargin, 96, kContentWidth, 30, 14,
           fsBold);
    b.rule(QStringLiteral("UstCizgi"), 130);
    struct Row {
        const char *group, *caption;
    };
    // Indented captions mark the four ways of leaving as parts of the row above them.
    const Row rows[] = {
        {"Bas", "Yıl başında üye sayısı"}, {"Giren", "Yıl içinde giren üye"}, {"Ayrilan", "Yıl içinde ayrılan üye"},
        {"Istifa", "    İstifa ile"},     {"Ihrac", "    İhraç ile"},         {"Vefat", "    Vefat ile"},
        {"Diger", "    Diğer nedenlerle"}, {"Son", "Yıl sonunda üye sayısı"},
    };
    // splits and splitCaptions pair by index; the same index c picks the column position.
    const char *const splits[] = {"Kadin", "Erkek", "Belirsiz", "Toplam"};
    const char *const splitCaptions[] = {"Kadın", "Erkek", "Belirtilmemiş", "Toplam"};
    // numberWidth is (676 - 276) / 4 = 100, so the columns start at 316, 416, 516 and 616 and the
    // last ends at 716.
    constexpr int captionWidth = 276, numberWidth = (kContentWidth - captionWidth) / 4;
    int y = 144;
    // Column captions at y 144, each right-aligned over its numbers.
    for (int c = 0; c < 4; ++c) {
        TqpMemoView *h = b.text(QStringLiteral("Baslik%1").arg(QLatin1String(splits[c])), QString::fromUtf8(splitCaptions[c]),
                                kMargin + captionWidth + c * numberWidth, y, numberWidth, 24, 9, fsBold, qptaRight);
        h->FillColor = kHeadingFill;
        h->GapX = 6;
    }
    // Empty caption cell over the row labels, filled so the heading band is continuous.
    b.text(QStringLiteral("BaslikGrup"), QString(), kMargin, y, captionWidth, 24)->FillColor = kHeadingFill;
    y += 28;
    for (const Row &r : rows) {
        // The opening and closing count rows are printed in bold.
        const bool total = qstrcmp(r.group, "Bas") == 0 || qstrcmp(r.group, "Son") == 0;
        TqpMemoView *label = b.text(QStringLiteral("Satir%1").arg(QLatin1String(r.group)), QString::fromUtf8(r.caption),
                                    kMargin, y, captionWidth, 22, 10, total ? fsBold : 0);
        label->FrameTyp = qpftBottom;
        label->FrameColor = kRuleColour;
        for (int c = 0; c < 4; ++c) {
            // Both the object name and the variable it prints come from group and split, e.g.
            // GirenKadin printing [GirenKadin].
            const QString name = QLatin1String(r.group) + QLatin1String(splits[c]);
            TqpMemoView *n = b.text(name, QStringLiteral("[%1]").arg(name), kMargin + captionWidth + c * numberWidth, y,
                                    numberWidth, 22, 10, total || c == 3 ? fsBold : 0, qptaRight);
            n->FrameTyp = qpftBottom;
            n->FrameColor = kRuleColour;
            n->GapX = 6;
            n->Format = kWholeNumber;
        }
        // Eight rows from y 172, leaving y at 364.
        y += 24;
    }
    // The note at 372 and the signature at 414 to 454 both end above the band's bottom at 500.
    b.text(QStringLiteral("Aciklama"),
           QStringLiteral("Yıl başı: bir önceki yılın son günü; giriş tarihi olmayan kayıtlar üye sayılmaz."), kMargin, y + 8,
           kContentWidth, 20, 8);
    b.text(QStringLiteral("Imza"), QStringLiteral("[Imzalayan]\n[ImzalayanGorevi]"), kMargin + kContentWidth - 300, y + 50, 300,
           40, 9, 0, qptaCenter)
        ->Flags = flWordWrap;
}

// One receipt per record of the receipt data set, each on its own page.
void qpBuildReceipt(TqpReport &report)
{
    Builder b(report);
    associationReport(report, QStringLiteral("Alındı Belgesi"));
    // A field of the receipt table, e.g. receipt("Seri") gives [Table4."Seri"].
    const auto receipt = [](const char *name) { return tableField("Table4", name); };
    // One receipt a page, in the upper half of the sheet as on the printed
    // forms; every object can be moved onto an office's own forms.
    TqpBandView *band = b.band(QStringLiteral("Makbuz"), btMasterData, kMargin, 470, flFormNewPage);
    // Each record of this data set prints one receipt; flFormNewPage starts a page for each.
    band->FormatStr = QStringLiteral("qpDBDataSet4");
    const int top = kMargin;
    // An empty memo used only for its four-sided frame, 40 to 500 down, inside the 470-high band.
    TqpMemoView *frame = b.text(QStringLiteral("Cerceve"), QString(), kMargin, top, kContentWidth, 460);
    frame->FrameTyp = qpftLeft | qpftTop | qpftRight | qpftBottom;
    b.text(QStringLiteral("DernekAdi"), QStringLiteral("[DernekAdi]"), kMargin + 10, top + 10, 440, 24, 12, fsBold);
    b.text(QStringLiteral("KutukNo"), QStringLiteral("Dernek Kütük No: [DernekKutukNo]"), kMargin + 10, top + 34, 440, 20, 9);
    // Produces "Seri: [Table4."Seri"]   Sıra No: [Table4."MakbuzNo"]", two fields in one
    // right-aligned line.
    b.text(QStringLiteral("SeriNo"), QStringLiteral("Seri: %1   Sıra No: %2").arg(receipt("Seri"), receipt("MakbuzNo")),
           kMargin + kContentWidth - 230, top + 10, 220, 24, 11, fsBold, qptaRight);
    b.text(QStringLiteral("Baslik"), QStringLiteral("ALINDI BELGESİ"), kMargin, top + 64, kContentWidth, 30, 16, fsBold,
           qptaCenter);
    // A cancelled receipt stays in the books and says so.
    b.text(QStringLiteral("Iptal"), QStringLiteral("[IF(FIELDISNULL('Table4.Iptal'), '', 'İPTAL')]"),
           kMargin + kContentWidth - 200, top + 64, 190, 30, 16, fsBold, qptaRight)
        ->Font.Color = 0x0000C0; // red (blue in the high byte)
    // Label rows start 110 below the band's top, at 150.
    int y = top + 110;
    const int width = kContentWidth - 20;
    // Each line is a form row 30 apart; the width of 656 leaves the value 511 units, and values
    // may wrap.
    const auto line = [&](const QString &name, const QString &label, const QString &value) {
        TqpMemoView *v = b.row(name, label, value, y, width);
        v->Flags = flWordWrap;
        y += 30;
        return v;
    };
    TqpMemoView *date = line(QStringLiteral("Tarih"), QStringLiteral("Tarih"), receipt("Tarih"));
    date->Format = kCustomDate;
    date->FormatStr = kDatePicture;
    line(QStringLiteral("Odeyen"), QStringLiteral("Ödeyen"), receipt("Odeyen"));
    line(QStringLiteral("UyeNo"), QStringLiteral("Üye Kayıt No"), receipt("KayitNo"))->Format = kWholeNumber;
    line(QStringLiteral("Tutar"), QStringLiteral("Tutar (rakamla)"), receipt("Tutar"))->Format = kMoney;
    // The field loses its brackets so it can sit inside the function: [YAZIYLA(Table4."Tutar")].
    line(QStringLiteral("Yaziyla"), QStringLiteral("Tutar (yazıyla)"), QStringLiteral("[YAZIYLA(%1)]").arg(receipt("Tutar").mid(1).chopped(1)));
    line(QStringLiteral("Aciklama"), QStringLiteral("Ne için alındığı"), QStringLiteral("Üye aidatı: %1").arg(receipt("Aciklama")));
    // After six lines y is 330; the extra 20 places the signature area at 350.
    y += 20;
    b.text(QStringLiteral("TahsilEden"), QStringLiteral("Tahsil Eden\n%1").arg(receipt("Tahsilci")), kMargin + 10, y, 300, 40, 9,
           fsBold, qptaCenter)
        ->Flags = flWordWrap;
    b.text(QStringLiteral("Imza"), QStringLiteral("İmza"), kMargin + kContentWidth - 310, y, 300, 20, 9, fsBold, qptaCenter);
    // A 200-wide signing line: only the bottom frame of an empty 10-high memo is drawn.
    TqpMemoView *sign = b.text(QStringLiteral("ImzaYeri"), QString(), kMargin + kContentWidth - 260, y + 60, 200, 10);
    sign->FrameTyp = qpftBottom;
}

// Members who owe dues, with each open year under the name, a per-member total and a grand total.
void qpBuildDebtors(TqpReport &report)
{
    Builder b(report);
    associationReport(report, QStringLiteral("Borçlu Üyeler"));
    // member reads the debtor table and due its years, e.g. [Table5."Kalan"] and [Table6."Kalan"].
    const auto member = [](const char *name) { return tableField("Table5", name); };
    const auto due = [](const char *name) { return tableField("Table6", name); };
    b.band(QStringLiteral("SayfaBasi"), btPageHeader, kMargin, 70, flOnFirstPage);
    b.text(QStringLiteral("DernekAdi"), QStringLiteral("[DernekAdi]"), kMargin, 42, kContentWidth - 200, 24, 12, fsBold);
    b.text(QStringLiteral("Baslik"), QStringLiteral("BORÇLU ÜYELER"), kMargin, 70, 400, 26, 14, fsBold);
    // The day the list is drawn up for, which the program sets.
    b.text(QStringLiteral("Tarih"), QStringLiteral("[FORMATDATETIME('dd.mm.yyyy', %1)] tarihi itibarıyla")
                                        .arg(QLatin1String(TDuesTables::kDebtorsDay)),
           kMargin + kContentWidth - 260, 70, 260, 26, 9, 0, qptaRight);
    // A member, then each open year below the name, then the member's total.
    // A member whose balance predates the dues history has no year rows
    // and is listed all the same.
    b.band(QStringLiteral("Uye"), btMasterData, 130, 24, flPrintIfSubsetEmpty)->FormatStr = QStringLiteral("qpDBDataSet5");
    struct Column {
        const char *name, *caption;
        int left, width;
    };
    // Left edges are offsets from kMargin; the three columns run from 200 to 560.
    const Column columns[] = {{"Aidat", "Aidat", 200, 120}, {"Alinan", "Alınan", 320, 120}, {"Kalan", "Kalan", 440, 120}};
    // The member's name, with the captions of the year columns beside it.
    b.heading(QStringLiteral("UyeAdi"), QStringLiteral("%1  %2").arg(member("KayitNo"), member("AdiSoyadi")), 130, 200);
    // Captions share the heading band's top, 130, beside the 200-wide name heading.
    for (const Column &c : columns) {
        TqpMemoView *caption = b.text(QStringLiteral("Baslik%1").arg(QLatin1String(c.name)), QString::fromUtf8(c.caption),
                                      kMargin + c.left, 130, c.width, 22, 9, fsBold, qptaRight);
        caption->FillColor = kHeadingFill;
    }
    // Fills the rest of the heading line from kMargin + 560 to the right edge.
    b.text(QStringLiteral("BaslikBosluk"), QString(), kMargin + 560, 130, kContentWidth - 560, 22)->FillColor = kHeadingFill;
    // The year rows come from the second data set, under the member band.
    b.band(QStringLiteral("Yil"), btDetailData, 170, 20)->FormatStr = QStringLiteral("qpDBDataSet6");
    // Indented 20 units so the year sits under the name.
    b.text(QStringLiteral("YilNo"), due("Yil"), kMargin + 20, 170, 160, 20);
    for (const Column &c : columns) {
        TqpMemoView *v = b.text(QStringLiteral("Yil%1").arg(QLatin1String(c.name)), due(c.name), kMargin + c.left, 170,
                                c.width, 20, 9, 0, qptaRight);
        v->Format = kMoney;
        v->FrameTyp = qpftBottom;
        v->FrameColor = kRuleColour;
    }
    b.band(QStringLiteral("UyeToplami"), btDetailFooter, 210, 30);
    // The member's total comes from the debtor table, not from summing the year rows, so a member
    // with no year rows still shows a total.
    TqpMemoView *total = b.text(QStringLiteral("UyeBorcu"), QStringLiteral("Toplam borç: %1 TL").arg(member("Kalan")),
                                kMargin + 200, 210, 360, 22, 9, fsBold, qptaRight);
    total->Format = kMoney;
    // COUNT(Uye) below names the member band.
    b.band(QStringLiteral("Ozet"), btReportSummary, 260, 40);
    b.rule(QStringLiteral("OzetCizgisi"), 262);
    b.text(QStringLiteral("BorcluSayisi"), QStringLiteral("Borçlu üye: [COUNT(Uye)]"), kMargin, 268, 300, 24, 10, fsBold);
    // The stripped field gives "Genel toplam: [SUM(Table5."Kalan")] TL".
    TqpMemoView *all = b.text(QStringLiteral("GenelToplam"),
                              QStringLiteral("Genel toplam: [SUM(%1)] TL").arg(member("Kalan").mid(1).chopped(1)),
                              kMargin + 300, 268, kContentWidth - 300, 24, 10, fsBold, qptaRight);
    all->Format = kMoney;
}

// A reminder letter per debtor, each starting on a new page.
void qpBuildReminder(TqpReport &report)
{
    Builder b(report);
    associationReport(report, QStringLiteral("Borç Hatırlatma"));
    const auto member = [](const char *name) { return tableField("Table5", name); };
    // A letter a debtor: the association's heading, the member's address,
    // the open years, the total and the signature.
    b.band(QStringLiteral("Uye"), btMasterData, kMargin, 330, flFormNewPage | flPrintIfSubsetEmpty)->FormatStr =
        QStringLiteral("qpDBDataSet5");
    // The letter's objects up to the year captions lie in the member band, 40 to 370.
    b.text(QStringLiteral("DernekAdi"), QStringLiteral("[DernekAdi]"), kMargin, kMargin, kContentWidth, 26, 13, fsBold, qptaCenter);
    b.text(QStringLiteral("DernekAdresi"), QStringLiteral("[DernekAdresi]"), kMargin, kMargin + 26, kContentWidth, 20, 9, 0,
           qptaCenter);
    b.rule(QStringLiteral("BaslikCizgisi"), kMargin + 50);
    // Today's date, formatted in the expression itself rather than with a display format.
    b.text(QStringLiteral("Tarih"), QStringLiteral("[FORMATDATETIME('dd.mm.yyyy', DATE)]"), kMargin + kContentWidth - 150,
           kMargin + 60, 150, 20, 10, 0, qptaRight);
    // Name and home address as two memo lines, wrapping within 320 units.
    b.text(QStringLiteral("Alici"), QStringLiteral("%1\n%2").arg(member("AdiSoyadi"), member("EvAdresi")), kMargin, kMargin + 90,
           320, 70, 10)
        ->Flags = flWordWrap;
    b.text(QStringLiteral("Konu"), QStringLiteral("Konu: Üyelik aidatı borcu"), kMargin, kMargin + 175, kContentWidth, 20, 10, fsBold);
    // %1 becomes [Table5."AdiSoyadi"], and the newline splits the salutation from the body into
    // two memo lines.
    b.text(QStringLiteral("Metin"),
           QStringLiteral("Sayın %1,\nDerneğimizin kayıtlarına göre aşağıdaki yıllara ait üyelik aidatınız ödenmemiş "
                          "görünmektedir. Borcunuzu en kısa zamanda ödemenizi rica ederiz. Ödemenizi bu yazıdan önce "
                          "yaptıysanız yazımızı dikkate almayınız.")
               .arg(member("AdiSoyadi")),
           kMargin, kMargin + 205, kContentWidth, 80, 10)
        ->Flags = flWordWrap;
    // Captions at 340 to 362, above the year rows of the detail band.
    TqpMemoView *yearCaption = b.text(QStringLiteral("YilBaslik"), QStringLiteral("Yıl"), kMargin + 100, kMargin + 300, 150, 22, 10,
                                      fsBold);
    TqpMemoView *owedCaption = b.text(QStringLiteral("KalanBaslik"), QStringLiteral("Ödenmemiş tutar"), kMargin + 250,
                                      kMargin + 300, 180, 22, 10, fsBold, qptaRight);
    for (TqpMemoView *m : {yearCaption, owedCaption})
        m->FillColor = kHeadingFill;
    // One row per open year from the second data set, 400 to 422.
    b.band(QStringLiteral("Yil"), btDetailData, 400, 22)->FormatStr = QStringLiteral("qpDBDataSet6");
    b.text(QStringLiteral("YilNo"), QStringLiteral("[Table6.\"Yil\"]"), kMargin + 100, 400, 150, 22, 10);
    TqpMemoView *open = b.text(QStringLiteral("YilKalan"), QStringLiteral("[Table6.\"Kalan\"] TL"), kMargin + 250, 400, 180, 22,
                               10, 0, qptaRight);
    open->Format = kMoney;
    open->FrameTyp = qpftBottom;
    open->FrameColor = kRuleColour;
    // The footer runs from 440 to 600 and holds the total and the signature at 500.
    b.band(QStringLiteral("Toplam"), btDetailFooter, 440, 160);
    TqpMemoView *total = b.text(QStringLiteral("ToplamBorc"), QStringLiteral("Toplam: %1 TL").arg(member("Kalan")), kMargin + 100,
                                440, 330, 24, 10, fsBold, qptaRight);
    total->Format = kMoney;
    b.text(QStringLiteral("Imza"), QStringLiteral("[Imzalayan]\n[ImzalayanGorevi]"), kMargin + kContentWidth - 300, 500, 300, 40,
           10, 0, qptaCenter)
        ->Flags = flWordWrap;
}

// Writes the seven templates into folder; an existing file of the same name is saved over by
// SaveToFile.
void qpWriteMemberTemplates(const QString &folder)
{
    const QDir dir(folder);
    const QList<QPair<void (*)(TqpReport &), const char *>> templates{
        {qpBuildMemberForm, "UyeForm.qpf"},         {qpBuildMemberList, "UyeList.qpf"},
        {qpBuildRegisterBook, "UyeKayitDefteri.qpf"}, {qpBuildMemberCounts, "UyeSayilari.qpf"},
        {qpBuildReceipt, "AlindiBelgesi.qpf"},      {qpBuildDebtors, "BorcluUyeler.qpf"},
        {qpBuildReminder, "BorcHatirlatma.qpf"},
    };
    for (const auto &[build, file] : templates) {
        // A fresh report for each template, so no page, dictionary or flag such as
        // DoublePassReport carries over between them.
        TqpReport report;
        build(report);
        // The file name is joined to the folder by QDir::filePath.
        report.SaveToFile(dir.filePath(QLatin1String(file)));
    }
}
