/*
 * Implements the text object: named property access, measuring and wrapping lines, drawing them
 * straight or rotated, computing the height a band needs, writing the laid-out entry to a stream
 * (possibly in parts), and reading and writing the object's record. CalcHeight expands the
 * designed Memo into ExpandedMemo, applies the highlight, wraps into SMemo and returns TextHeight.
 * It also marks DrawMode so that a following StreamOut reuses those lines instead of expanding
 * them again. Draw wraps the stored lines at scale 1 and then draws them scaled. Wrapping, drawing
 * and streaming share ExpandedMemo, SMemo, LineStep, TextHeight, LinesDrawn and LastValue, so the
 * order of these calls matters.
 */
#include "report/model/memo_view.h"

#include "report/core/conversions.h"
#include "report/core/rounding.h"
#include "report/expr/expr_globals.h"
#include "report/expr/parser.h"
#include "report/model/qp3_writer.h"
#include "report/model/text_wrap.h"

#include <cmath>

namespace {

// Font and fill colour as they were before a highlight, put back on leaving.
class HighlightScope {
public:
    // Captures the current font and fill colour, and the destructor writes them back, so a
    // highlight applied after construction lasts only until the enclosing CalcHeight or StreamOut
    // leaves, on any path including a thrown exception.
    explicit HighlightScope(TqpMemoView &v) : m_view(v), m_font(v.Font), m_fill(v.FillColor) {}
    ~HighlightScope()
    {
        m_view.Font = m_font;
        m_view.FillColor = m_fill;
    }

private:
    TqpMemoView &m_view;
    TqpFont m_font;
    quint32 m_fill;
};

// Counts plain spaces and non-breaking spaces (code 160), the gaps that SetTextJustification
// spreads extra width over; "a b c" gives 2, and 0 means the line is drawn unjustified.
int countBlanks(const QString &line)
{
    int n = 0;
    for (QChar c : line)
        if (c == QLatin1Char(' ') || c.unicode() == 160)
            ++n;
    return n;
}

// Upper-case names for each boolean flag bit, shared by SetPropValue and GetPropValue so both
// accept the same names.
const struct {
    const char *name;
    quint16 bit;
} kFlagProps[] = {
    {"WORDWRAP", flWordWrap},   {"WORDBREAK", flWordBreak},   {"AUTOWIDTH", flAutoWidth},
    {"TEXTONLY", flTextOnly},   {"SUPPRESS", flSuppress},     {"HIDEZEROS", flHideZeros},
    {"UNDERLINES", flUnderlines}, {"RTLREADING", flRTLReading},
};

} // namespace

TqpMemoView::TqpMemoView()
{
    Kind = vkText;
    BaseName = QStringLiteral("Memo");
    // New text objects stretch with their content and wrap words.
    Flags = quint16(flStretched) | flWordWrap;
    Font.Charset = qpCharset;
}

void TqpMemoView::SetPropValue(const QString &name, const Variant &value)
{
    // The base class sees every name first, including those handled below, and its handling does
    // not stop the lookup here.
    TqpStretcheable::SetPropValue(name, value);
    const QString n = qpUpperCase(name);
    if (SetFontProp(Font, n, value))
        return;
    // Names matched nowhere are ignored; a flag name sets or clears just its own bit from the
    // value's truth.
    if (n == QLatin1String("ALIGNMENT"))
        Alignment = value.toInt();
    else if (n == QLatin1String("LINESPACING"))
        LineSpacing = value.toInt();
    else if (n == QLatin1String("CHARSPACING"))
        CharSpacing = value.toInt();
    else
        for (const auto &f : kFlagProps)
            if (n == QLatin1String(f.name))
                Flags = value.toBool() ? (Flags | f.bit) : (Flags & ~f.bit);
}

Variant TqpMemoView::GetPropValue(const QString &name)
{
    // A non-null base result wins, so a name the base class answers is never taken from this
    // object's fields.
    Variant result = TqpStretcheable::GetPropValue(name);
    if (!result.isNull())
        return result;
    const QString n = qpUpperCase(name);
    result = GetFontProp(Font, n);
    if (!result.isNull())
        return result;
    if (n == QLatin1String("ALIGNMENT"))
        return Alignment;
    if (n == QLatin1String("LINESPACING"))
        return LineSpacing;
    if (n == QLatin1String("CHARSPACING"))
        return CharSpacing;
    // Counts the designed lines in Memo, not the expanded or wrapped ones.
    if (n == QLatin1String("LINES.COUNT"))
        return int(Memo.size());
    for (const auto &f : kFlagProps)
        if (n == QLatin1String(f.name))
            return (Flags & f.bit) != 0;
    // Null tells the caller the name is unknown here.
    return Variant::null();
}

Variant TqpMemoView::DoMethod(const QString &method, const Variant &a1, const Variant &a2, const Variant &a3)
{
    Variant result = TqpStretcheable::DoMethod(method, a1, a2, a3);
    // Methods the base class leaves unanswered are tried as list methods on Memo under the LINES
    // prefix.
    if (result.isNull())
        result = LinesMethod(Memo, method, QStringLiteral("LINES"), a1, a2, a3);
    return result;
}

void TqpMemoView::DefineProperties()
{
    TqpStretcheable::DefineProperties();
    for (const char *p : {"Font.Name", "Font.Size", "Font.Style", "Font.Color"})
        AddProperty(QLatin1String(p), 0);
    AddProperty(QStringLiteral("Font"), qpdt({qpdtHasEditor}), qpEditorSlot(qpFontEditor));
    AddProperty(QStringLiteral("Alignment"), 0);
    // The display format is edited in the designer's text editor, which has
    // the format boxes.
    AddProperty(QStringLiteral("DisplayFormat"), qpdt({qpdtHasEditor}), qpEditorSlot(qpMemoEditor));
    AddProperty(QStringLiteral("Highlight"), qpdt({qpdtHasEditor}), qpEditorSlot(qpHighlightEditor));
    for (const char *p : {"LineSpacing", "CharSpacing", "GapX", "GapY"})
        AddProperty(QLatin1String(p), qpdt({qpdtInteger}));
    for (const char *p : {"Stretched", "WordWrap", "WordBreak", "AutoWidth", "TextOnly", "Suppress", "HideZeros"})
        AddProperty(QLatin1String(p), qpdt({qpdtBoolean}));
    AddProperty(QStringLiteral("Lines.Count"), 0);
    for (const char *p : {"Underlines", "RTLReading"})
        AddProperty(QLatin1String(p), qpdt({qpdtBoolean}));
}

// Size 10 gives 10 × 96 / 72 ≈ 13.33, rounded to 13 and returned as -13; LineSpacing minus this is
// the step between lines, 15 with the default spacing of 2.
int TqpMemoView::screenFontHeight() const { return -qpRound(Font.Size * 96.0 / 72.0); }

int TqpMemoView::lineOffset(int index, double scale) const
{
    // Rounds once for the whole distance instead of adding rounded steps, so errors do not build
    // up down the text: step 15, index 3 and scale 2 give 90.
    return qpRound(index * double(LineSpacing - screenFontHeight()) * scale);
}

TFont TqpMemoView::canvasFont(int height, int orientation) const
{
    TFont f;
    f.Name = Font.Name;
    f.Height = height;
    f.Style = Font.Style;
    f.Color = Font.Color;
    f.Orientation = orientation;
    return f;
}

void TqpMemoView::AssignFont(TCanvas *canvas)
{
    canvas->OpaqueBackground = false;
    int height;
    if (IsPrinting) {
        // Printing uses the device's vertical resolution, so the font keeps its physical size on
        // any printer.
        height = -qpRound(Font.Size * double(canvas->PixelsPerInchY()) / 72.0);
    } else {
        const double h = Font.Size * 96.0 / 72.0 * ScaleY;
        // At scale 1 the height is rounded as in measuring; at other scales it is truncated, so
        // size 10 at scale 1.1 gives 14.67 and a height of -14, not -15.
        height = -(ScaleY == 1.0 ? qpRound(h) : int(std::trunc(h)));
    }
    canvas->Font = canvasFont(height, 0);
}

void TqpMemoView::prepareMeasuring(bool rotated)
{
    TCanvas &mc = TempBitmap->Canvas;
    // Measuring uses the unscaled screen height and unscaled character spacing, so wrapping and
    // TextHeight are in designed units at any zoom.
    mc.Font = canvasFont(screenFontHeight(), rotated ? 900 : 0);
    mc.CharacterExtra = CharSpacing;
}

void TqpMemoView::ExpandMemoVariables()
{
    ExpandedMemo.clear();
    for (const QString &line : std::as_const(Memo)) {
        QString text = line;
        // TextOnly objects keep bracketed text as written; empty lines skip expansion and still
        // stay one line.
        if (!text.isEmpty() && !(Flags & flTextOnly))
            ExpandVariables(text);
        // A value holding line breaks becomes several lines.
        if (text.isEmpty())
            ExpandedMemo.append(QString());
        else
            ExpandedMemo += qpTextLines(text);
    }
}

void TqpMemoView::applyHighlight()
{
    if (HighlightCondition.isEmpty())
        return;
    try {
        // Any result other than the value 0 counts as true; the caller's HighlightScope undoes
        // these changes.
        if (!(qpParser->CalcOPZ(HighlightCondition) == Variant(0))) {
            Font.Style = qpSetFontStyle(Highlight.FontStyle);
            Font.Color = Highlight.FontColor;
            FillColor = Highlight.FillColor;
        }
    } catch (const std::exception &) {
        // A condition that cannot be evaluated leaves the text as designed.
    }
}

void TqpMemoView::WrapMemo()
{
    // Rotated text runs along the object's height, so the room for a line is Height less the
    // vertical gaps instead of Width less the horizontal ones.
    const bool rotated = Alignment & qptaVertical;
    prepareMeasuring(rotated);
    TCanvas &mc = TempBitmap->Canvas;
    SMemo.clear();
    LineStep = LineSpacing - screenFontHeight();
    const int width = rotated ? Height - 2 * GapY : Width - 2 * GapX;
    // Applies only in the designer, to a single line starting with a bracket that is wider than
    // the room; showHorizontal right-aligns that same line.
    if (DocMode == dmDesigning && ExpandedMemo.size() == 1 && ExpandedMemo.first().startsWith(QLatin1Char('[')) &&
        mc.TextWidth(ExpandedMemo.first()) > width) {
        // A long expression stays on one line in the designer.
        SMemo.append(ExpandedMemo.first());
    } else {
        for (const QString &line : std::as_const(ExpandedMemo)) {
            // Lines already carrying paragraph marks come from an earlier wrap and are kept as
            // they are; unwrapped lines get a mark so each designed line ends a paragraph, which
            // keeps justification off it.
            if (Preformatted)
                SMemo.append(line);
            else if (Flags & flWordWrap)
                qpWrapLine(mc, line, width, Flags & flWordBreak, SMemo);
            else
                SMemo.append(line + qpParagraphMark);
        }
    }
    // TextHeight spans both gaps plus one step per wrapped line: GapY 2, LineStep 15 and 3 lines
    // give p = Top + 47 and TextHeight 49.
    const int p = (rotated ? Left + GapX : Top + GapY) + LineStep * int(SMemo.size());
    TextHeight = rotated ? p + GapX - Left : p + GapY - Top;
}

int TqpMemoView::frameBitsOfLine(qsizetype index) const
{
    // Frame sides for one exported line, so lines exported one by one join into a single frame:
    // the first line drops its bottom side, the last its top, inner lines both, and a lone line
    // keeps all.
    const qsizetype n = ExpandedMemo.size();
    if (n == 1)
        return FrameTyp;
    if (index == 0)
        return FrameTyp & ~qpftBottom;
    if (index == n - 1)
        return FrameTyp & ~qpftTop;
    return FrameTyp & ~(qpftBottom | qpftTop);
}

void TqpMemoView::showHorizontal(const TRect &clip)
{
    const int first = Top + GapY;
    const int span = DrawRect.Right - DrawRect.Left;
    LinesDrawn = 0;
    // Only horizontal bits remain, since rotated text is drawn by showRotated.
    int align = Alignment & 7;
    if (DocMode == dmDesigning && ExpandedMemo.size() == 1 && ExpandedMemo.first().startsWith(QLatin1Char('[')) &&
        Canvas->TextWidth(ExpandedMemo.first()) > clip.Width())
        align = qptaRight;
    for (qsizetype i = 0; i < ExpandedMemo.size(); ++i) {
        const int y = first + lineOffset(int(i), ScaleY);
        // While streaming, drawing stops before the first line whose bottom would pass the clip,
        // so LinesDrawn ends as the number of lines that fit, which StreamOut uses to split the
        // text.
        if (Streaming && first + lineOffset(int(i) + 1, ScaleY) > clip.Bottom)
            break;
        QString line = ExpandedMemo.at(i);
        bool paragraphEnd = line.isEmpty();
        if (line.endsWith(qpParagraphMark)) {
            line.chop(1);
            paragraphEnd = true;
        }
        const int tw = Canvas->TextWidth(line);
        int x = Left + GapX;
        bool justified = false;
        if (align == qptaRight) {
            // Right alignment ends the text one unit inside the right gap.
            x = span + Left - 1 - GapX - tw;
        } else if (align == qptaCenter) {
            // Span 100, GapX 2, text 40 wide and Left 10 give x = (100 - 4 - 40) / 2 + 10 + 2 =
            // 40.
            x = (span - 2 * GapX - tw) / 2 + Left + GapX;
        } else if (align == qptaJustify && !Exporting && !paragraphEnd) {
            // Justified lines keep x at the left gap and widen their blanks to fill the line; a
            // paragraph's last line and exported text stay unjustified.
            if (const int blanks = countBlanks(line)) {
                Canvas->SetTextJustification(DrawRect.Width() - 2 * GapX - tw, blanks);
                justified = true;
            }
        }
        // Exporting hands each line with its frame sides to the report instead of drawing it; with
        // no current report the line goes nowhere.
        if (!Exporting)
            Canvas->TextRect(clip.toQRect(), x, y, line, Flags & flRTLReading);
        else if (CurReport)
            CurReport->InternalOnExportText(DrawRect, x, this, frameBitsOfLine(i), line, y);
        // Justification is reset after each line so it never carries over to the next.
        if (justified)
            Canvas->SetTextJustification(0, 0);
        ++LinesDrawn;
    }
}

void TqpMemoView::showRotated()
{
    // Uses the same orientation as prepareMeasuring; lines advance rightwards across the width.
    Canvas->Font.Orientation = 900;
    const int first = Left + GapX;
    LinesDrawn = 0;
    for (QString line : std::as_const(ExpandedMemo)) {
        bool paragraphEnd = line.isEmpty();
        if (line.endsWith(qpParagraphMark)) {
            line.chop(1);
            paragraphEnd = true;
        }
        // LinesDrawn counts the lines already drawn, so it serves as the line index; no clip check
        // stops this loop.
        const int x = first + lineOffset(LinesDrawn, ScaleX);
        const int tw = Canvas->TextWidth(line);
        int y;
        bool justified = false;
        // Alignment & 7 keeps the rotation bit 4 plus the horizontal choice: 4 left, 5 right, 6
        // centre, 7 justified. Text starts at the bottom, so right alignment places it to end at
        // the top gap.
        switch (Alignment & 7) {
        case 5:
            y = tw + Top + GapY;
            break;
        case 6:
            y = DrawRect.Bottom - 1 - GapY - (DrawRect.Height() - 2 * GapY - tw) / 2;
            break;
        case 7:
            y = DrawRect.Height() + Top - GapY;
            // Justified rotated text starts at the bottom gap and spreads its extra length over
            // the blanks, with the same paragraph and export exceptions as horizontal text.
            if (!Exporting && !paragraphEnd)
                if (const int blanks = countBlanks(line)) {
                    Canvas->SetTextJustification(DrawRect.Height() - 2 * GapY - tw, blanks);
                    justified = true;
                }
            break;
        default:
            y = DrawRect.Bottom - GapY;
            break;
        }
        // Rotated lines are drawn whole with TextOut, not clipped, and are exported with no frame
        // sides.
        if (!Exporting)
            Canvas->TextOut(x, y, line);
        else if (CurReport)
            CurReport->InternalOnExportText(DrawRect, x, this, 0, line, y);
        if (justified)
            Canvas->SetTextJustification(0, 0);
        ++LinesDrawn;
    }
}

void TqpMemoView::ShowMemo()
{
    AssignFont(Canvas);
    // Unlike measuring, drawing scales character spacing with ScaleX.
    Canvas->CharacterExtra = qpRound(CharSpacing * ScaleX);
    const TRect clip{DrawRect.Left + 1, DrawRect.Top, DrawRect.Right - 2, DrawRect.Bottom - 1};
    // TextHeight came from WrapMemo in designed units and is scaled here to match DrawRect.
    TextHeight = qpRound(TextHeight * ScaleY);
    const int savedAlignment = Alignment, savedLeft = Left, savedTop = Top;
    const int vertical = Alignment & (qptaMiddle | qptaDown);
    const bool rotated = Alignment & qptaVertical;
    // Vertical centre or bottom is done by moving Left or Top and clearing those bits while
    // drawing; all three are restored afterwards. DrawRect height 100 and TextHeight 49 move Top
    // down by 25.
    if (vertical) {
        Alignment &= ~(qptaMiddle | qptaDown);
        if (rotated) {
            if (vertical == qptaMiddle)
                Left += (DrawRect.Width() - TextHeight) / 2;
            else if (vertical == qptaDown)
                Left = DrawRect.Right - TextHeight;
        } else if (!Streaming) {
            // Streamed horizontal text is not shifted and is drawn from the top, where the count
            // of fitting lines starts.
            if (vertical == qptaMiddle)
                Top += (DrawRect.Height() - TextHeight) / 2;
            else if (vertical == qptaDown)
                Top = DrawRect.Bottom - TextHeight - 1;
        }
    }
    if (rotated)
        showRotated();
    else
        showHorizontal(clip);
    if (vertical) {
        Alignment = savedAlignment;
        Left = savedLeft;
        Top = savedTop;
    }
}

void TqpMemoView::ShowUnderLines()
{
    if (!(Flags & flUnderlines))
        return;
    AssignFont(Canvas);
    Canvas->Pen = TPen{FrameColor, qpRound(FrameWidth), psSolid};
    // A rule two units under the font's height on every line place, with
    // the lines' own step, so rules and text agree on every device.
    const int step = LineSpacing - screenFontHeight();
    // A step of zero or less holds no line, and the loop below divides by it.
    if (step <= 0)
        return;
    const int rule = 2 - screenFontHeight();
    // One rule per whole step that fits: Height 60, step 15 and ScaleY 1 give rules 15, 30, 45 and
    // 60 below the top gap at size 10 with default spacing.
    for (int i = 0; i < int(Height / (step * ScaleY)); ++i) {
        const int y = Top + GapY + qpRound((double(i) * step + rule) * ScaleY);
        Canvas->MoveTo(Left, y);
        Canvas->LineTo(Left + Width - 1, y);
    }
}

int TqpMemoView::CalcWidth(const QStringList &lines)
{
    // Measures all lines as one text, with paragraph marks removed and one trailing line break
    // dropped.
    QString text = qpListText(lines);
    text.remove(qpParagraphMark);
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    TCanvas &mc = TempBitmap->Canvas;
    AssignFont(&mc);
    // Spacing is scaled for measuring and reset afterwards, so the shared measuring canvas is left
    // without it.
    mc.CharacterExtra = qpRound(CharSpacing * ScaleX);
    const int measured = mc.MultiLineExtent(text).width();
    mc.CharacterExtra = 0;
    // Back in designed units plus frame, both gaps and one unit: 150 measured at ScaleX 1.5 with
    // FrameWidth 1 and GapX 2 gives 100 + 1 + 4 + 1 = 106.
    return qpRound(measured / ScaleX + FrameWidth + 2 * GapX + 1);
}

void TqpMemoView::Draw(TCanvas *canvas)
{
    const bool autoWidth = (Flags & flAutoWidth) && DocMode == dmPrinting;
    if (autoWidth && !Memo.isEmpty()) {
        const int w = CalcWidth(Memo);
        // Rotated text takes the width as its height; right-aligned text moves Left to keep its
        // right edge: Width 200 and a measured 120 move it by 80.
        if (Alignment & qptaVertical) {
            Height = w;
        } else {
            if (Alignment & qptaRight)
                Left += Width - w;
            Width = w;
        }
    }
    BeginDraw(canvas);
    // Not streaming, so every line is drawn and none stops at the clip.
    Streaming = false;
    ExpandedMemo = Memo;
    if (!ExpandedMemo.isEmpty()) {
        // Lines holding a paragraph mark are already wrapped, such as part lines written by
        // StreamOut, and WrapMemo keeps them.
        Preformatted = std::any_of(ExpandedMemo.cbegin(), ExpandedMemo.cend(),
                                   [](const QString &l) { return l.contains(qpParagraphMark); });
        // A last line holding only the mark StreamOut appends is not drawn as a line.
        if (ExpandedMemo.last() == QString(qpParagraphMark))
            ExpandedMemo.removeLast();
        // Wrap at the designed size; drawing scales the wrapped lines.
        const double sx = ScaleX, sy = ScaleY;
        ScaleX = ScaleY = 1.0;
        CalcGaps();
        // The wrap gets 100 units more than the measured width, so lines CalcWidth found to fit
        // are not broken again.
        if (autoWidth)
            Width += 100;
        WrapMemo();
        ScaleX = sx;
        ScaleY = sy;
        RestoreCoord();
        ExpandedMemo = SMemo;
    }
    CalcGaps();
    if (!Exporting) {
        ShowBackground();
        ShowFrame();
        ShowUnderLines();
    }
    if (!ExpandedMemo.isEmpty())
        ShowMemo();
    Canvas->CharacterExtra = 0;
    RestoreCoord();
}

int TqpMemoView::CalcHeight()
{
    int result = 0;
    // Marks the lines as expanded and wrapped, so the next StreamOut uses ExpandedMemo as it
    // stands.
    DrawMode = drAfterCalcHeight;
    BeginDraw(&TempBitmap->Canvas);
    RunScript();
    if (!Visible)
        return 0;
    ExpandedMemo = Memo;
    if (CurReport)
        CurReport->InternalOnEnterRect(ExpandedMemo, this);
    // Variables are expanded only when the report's enter-rect handler left the lines unchanged;
    // replaced lines are used as given.
    if (ExpandedMemo == Memo)
        ExpandMemoVariables();
    HighlightScope scope(*this);
    // The highlight is active while wrapping, since its style can change text widths.
    applyHighlight();
    CalcGaps();
    if (!ExpandedMemo.isEmpty()) {
        WrapMemo();
        ExpandedMemo = SMemo;
        const QString text = qpListText(ExpandedMemo);
        const bool suppress = Flags & flSuppress;
        // With Suppress set, text equal to the last printed value takes no height; LastValue
        // changes here only when CurReport->CountingPass() is true.
        if (!(suppress && text == LastValue))
            result = TextHeight;
        if (suppress && CurReport && CurReport->CountingPass())
            LastValue = text;
    }
    RestoreCoord();
    return result;
}

int TqpMemoView::MinHeight()
{
    LineStep = LineSpacing - screenFontHeight();
    // FrameWidth 1, GapY 2 and LineStep 15 give 2 + 4 + 15 = 21.
    return qpRound(2 * FrameWidth) + 2 * GapY + LineStep;
}

int TqpMemoView::LostSpace()
{
    LineStep = LineSpacing - screenFontHeight();
    const int frame = qpRound(2 * FrameWidth);
    // A step of zero or less holds no line at all: nothing is lost to rounding.
    const int rest = LineStep > 0 ? (Height - frame - 2 * GapY) % LineStep : 0;
    // Height 100, frame 2, GapY 2 and step 15 give 94 % 15 = 4, and 4 + 4 + 2 = 10.
    return rest + 2 * GapY + frame;
}

void TqpMemoView::StreamOut(QIODevice &stream)
{
    BeginDraw(&TempBitmap->Canvas);
    Streaming = true;
    if (DrawMode == drAll)
        RunScript();
    // After CalcHeight the lines are already expanded and wrapped, so they are not expanded twice.
    bool expand = DrawMode != drAfterCalcHeight;
    // With a before-print handler the lines are taken afresh from Memo and expanded only when the
    // handler left them unchanged.
    if (DrawMode == drAll && CurReport && CurReport->HasOnBeforePrint()) {
        ExpandedMemo = Memo;
        CurReport->InternalOnEnterRect(ExpandedMemo, this);
        expand = ExpandedMemo == Memo;
    }
    // A part entry continues lines the previous part left in ExpandedMemo, which are not expanded
    // again.
    if (DrawMode != drPart && expand)
        ExpandMemoVariables();
    if (!Visible) {
        // DrawMode returns to drAll on every exit, so each call starts in full mode unless it is
        // set again.
        DrawMode = drAll;
        return;
    }
    HighlightScope scope(*this);
    applyHighlight();
    if (DrawMode == drPart) {
        // Keep what fits into the current height; the rest waits in SMemo.
        CalcGaps();
        ShowMemo();
        SMemo = ExpandedMemo;
        // Keeps the first LinesDrawn lines and adds a paragraph mark when none is present, so Draw
        // treats the written lines as wrapped and drops that lone mark.
        ExpandedMemo.resize(std::min<qsizetype>(LinesDrawn, ExpandedMemo.size()));
        if (!qpListText(ExpandedMemo).contains(qpParagraphMark))
            ExpandedMemo.append(QString(qpParagraphMark));
        RestoreCoord();
    }
    const QString savedTag = Tag;
    const quint8 savedBandAlign = BandAlign;
    const quint32 savedFormat = Format;
    Format = 0; // tag values are never formatted
    // Only a tag holding a bracket is expanded; the designed tag is restored after writing.
    if (Tag.contains(QLatin1Char('[')))
        ExpandVariables(Tag);
    Format = savedFormat;
    // Bottom alignment is cleared in the written entry; top alignment moves the object to the
    // current band's top; width alignment in a cross band takes the band's width and is cleared.
    if (BandAlign == baBottom) {
        BandAlign = baNone;
    } else if (BandAlign == baTop && CurBand) {
        Top = CurBand->BandTop();
    } else if (BandAlign == baWidth && CurBand && qpIsCrossBand(CurBand->BandType())) {
        Width = CurBand->BandWidth();
        BandAlign = baNone;
    }
    const QString text = qpListText(ExpandedMemo);
    // With Suppress set, text equal to LastValue is not written at all.
    if (!((Flags & flSuppress) && text == LastValue)) {
        WriteEntry(stream);
        if (Flags & flSuppress)
            LastValue = text;
    }
    // The unwritten lines become the next part's text.
    if (DrawMode == drPart)
        ExpandedMemo = SMemo.mid(LinesDrawn);
    Tag = savedTag;
    BandAlign = savedBandAlign;
    DrawMode = drAll;
}

void TqpMemoView::ExportData()
{
    TqpStretcheable::ExportData();
    // Exporting routes each line to the report's export handler and skips background, frame and
    // rules.
    Exporting = true;
    Draw(&TempBitmap->Canvas);
    Exporting = false;
}

void TqpMemoView::ShowEditor()
{
    if (qpMemoEditor)
        qpMemoEditor(this);
}

void TqpMemoView::LoadFromStream(QIODevice &stream)
{
    TqpStretcheable::LoadFromStream(stream);
    const bool tmpl = SaveMode == smQPF;
    // Fields are read in the order SaveToStream writes them; the highlight fields exist only in
    // smQPF records.
    Font.Name = qpReadVersionString(stream);
    Font.Size = qpReadInteger(stream);
    Font.Style = qpSetFontStyle(qpReadWord(stream));
    Font.Color = quint32(qpReadInteger(stream));
    Alignment = qpReadInteger(stream);
    // Only the low byte holds the character set, and records before version 23 get the default
    // set.
    Font.Charset = qpReadWord(stream) & 0xFF;
    if (qpVersion < 23)
        Font.Charset = qpCharset;
    if (tmpl) {
        Highlight.FontStyle = qpReadWord(stream);
        Highlight.FontColor = quint32(qpReadInteger(stream));
        Highlight.FillColor = quint32(qpReadInteger(stream));
        HighlightCondition = qpReadVersionString(stream);
    }
    // Spacing exists only after version 23; older records keep the values the object held, 2 and 0
    // for a new one.
    if (qpVersion > 23) {
        LineSpacing = qpReadInteger(stream);
        CharSpacing = qpReadInteger(stream);
    }
    // Version 21 records always wrap.
    if (qpVersion == 21)
        Flags |= flWordWrap;
}

void TqpMemoView::SaveToStream(QIODevice &stream)
{
    // Writes the current layout, spacing included, and the highlight only in smQPF mode, matching
    // LoadFromStream.
    TqpStretcheable::SaveToStream(stream);
    const bool tmpl = SaveMode == smQPF;
    qpWriteString(stream, Font.Name);
    qpWriteInteger(stream, Font.Size);
    qpWriteWord(stream, quint16(qpGetFontStyle(Font.Style)));
    qpWriteInteger(stream, qint32(Font.Color));
    qpWriteInteger(stream, Alignment);
    qpWriteWord(stream, quint16(Font.Charset & 0xFF));
    if (tmpl) {
        qpWriteWord(stream, Highlight.FontStyle);
        qpWriteInteger(stream, qint32(Highlight.FontColor));
        qpWriteInteger(stream, qint32(Highlight.FillColor));
        qpWriteString(stream, HighlightCondition);
    }
    qpWriteInteger(stream, LineSpacing);
    qpWriteInteger(stream, CharSpacing);
}

void TqpMemoView::SaveToQP3Stream(QIODevice &stream)
{
    TqpStretcheable::SaveToQP3Stream(stream);
    if (Flags & flStretched)
        qp3Attr(stream, "StretchMode", QStringLiteral("smMaxHeight"));
    qp3Flag(stream, "WordWrap", !(Flags & flWordWrap), false);
    qp3Flag(stream, "AutoWidth", Flags & flAutoWidth, true);
    qp3Flag(stream, "AllowExpressions", Flags & flTextOnly, false);
    qp3Flag(stream, "SuppressRepeated", Flags & flSuppress, true);
    qp3Flag(stream, "HideZeros", Flags & flHideZeros, true);
    qp3Flag(stream, "Underlines", Flags & flUnderlines, true);
    qp3Flag(stream, "RTLReading", Flags & flRTLReading, true);
    qp3Attr(stream, "Font.Name", Font.Name);
    // Written as the negative pixel height at 96 pixels per inch.
    qp3Attr(stream, "Font.Height", screenFontHeight());
    qp3Attr(stream, "Font.Color", qint32(Font.Color));
    qp3Attr(stream, "Font.Style", Font.Style);
    qp3Text(stream, "Highlight.Condition", HighlightCondition);
    // The successor numbers the highlight's style as every font style (bold 1, italic 2).
    qp3Attr(stream, "Highlight.Font.Style", qpSetFontStyle(Highlight.FontStyle));
    qp3Attr(stream, "Highlight.Font.Color", qint32(Highlight.FontColor));
    qp3Attr(stream, "Highlight.Color", qint32(Highlight.FillColor));
    qp3Attr(stream, "LineSpacing", LineSpacing);
    qp3Attr(stream, "CharSpacing", CharSpacing);
    // HAlign is the two horizontal bits, 0 to 3; VAlign is 1 for middle, 2 for bottom and 0
    // otherwise, including both bits set; Rotation appears only for rotated text.
    qp3Attr(stream, "HAlign", Alignment & 3);
    const int vertical = Alignment & (qptaMiddle | qptaDown);
    qp3Attr(stream, "VAlign", vertical == qptaMiddle ? 1 : vertical == qptaDown ? 2 : 0);
    if (Alignment & qptaVertical)
        qp3Attr(stream, "Rotation", QStringLiteral("90"));
}
