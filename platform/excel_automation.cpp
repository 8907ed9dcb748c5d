/*
 * Builds an .xlsx workbook with libxlsxwriter behind a call-by-call interface: callers pick a
 * range, put values and styles into it, then save. Cells and row heights wait in memory, keyed by
 * row and column, until FinishRowsAbove writes every row above a given one in order, as the
 * library's constant-memory mode needs. m_finished marks the last written row, and writes to that
 * row or any above it are refused with a recorded error. Styles are interned into ids, and Book
 * turns each id into a library format once, on first use. Save finishes the book, closes it into a
 * temporary file and copies that file to the caller's device.
 */
#include "excel_automation.h"

#include "modal_seam.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>
#include <algorithm>
#include <climits>
#include <deque>
#include <xlsxwriter.h>

// Mixes every style field the format is built from, so m_styleIds can look a style up by its
// content and give equal styles one id.
size_t qHash(const TQpExcel::Style &s, size_t seed)
{
    return qHashMulti(seed, s.FontName, s.FontSize, s.FontColor, s.FontStyle, s.HAlign, s.VAlign, s.Rotation, s.Wrap,
                      s.Borders, s.Filled, s.FillColor, s.NumberFormat);
}

namespace {

// Date-time values count days from 30 December 1899, as the spreadsheet's do.
const QDateTime kEpoch(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
// Serials before this day come out one too high when counted from kEpoch; SetCell corrects them.
const QDate kFirstTrueSerialDay(1900, 3, 1);

// Swaps the low and high bytes: red held in the low byte, 0x0000FF, becomes 0xFF0000, with red in
// the high byte as the library takes it.
lxw_color_t rgbOf(quint32 bgr) { return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF); }

// Unknown values map to LXW_ALIGN_NONE, which is zero in the library's enum, so format() sets no
// alignment for them.
uint8_t horizontalOf(int value)
{
    switch (value) {
    case xlHAlignLeft: return LXW_ALIGN_LEFT;
    case xlHAlignRight: return LXW_ALIGN_RIGHT;
    case xlHAlignCenter: return LXW_ALIGN_CENTER;
    case xlHAlignJustify: return LXW_ALIGN_JUSTIFY;
    default: return LXW_ALIGN_NONE;
    }
}

uint8_t verticalOf(int value)
{
    switch (value) {
    case xlVAlignTop: return LXW_ALIGN_VERTICAL_TOP;
    case xlVAlignCenter: return LXW_ALIGN_VERTICAL_CENTER;
    case xlVAlignBottom: return LXW_ALIGN_VERTICAL_BOTTOM;
    default: return LXW_ALIGN_NONE;
    }
}

} // namespace

// Owns the library's workbook and its one worksheet for one OpenExcel-to-Quit session; the
// temporary file the workbook is written into lives exactly as long as the Book.
struct TQpExcel::Book {
    // The library writes files only: the workbook is made in a temporary
    // one and copied to the output when saved.
    QTemporaryFile file{QDir(QDir::tempPath()).filePath(QStringLiteral("qpexcel.XXXXXX.xlsx"))};
    // Kept for the workbook's whole life because options.tmpdir points into these bytes.
    QByteArray tempDir = QFile::encodeName(QDir::tempPath());
    lxw_workbook *workbook = nullptr;
    lxw_worksheet *sheet = nullptr;
    std::vector<lxw_format *> formats;  // by style id, made when first used
    // A deque, so appending never moves the bytes that earlier pointers refer to.
    std::deque<QByteArray> keepAlive;   // bytes the library may point to until the workbook is closed
    lxw_error result = LXW_NO_ERROR;    // the first thing that went wrong
    // Why the workbook could not be made; finishBook reports it at save time.
    QString openError;

    Book()
    {
        // Opening creates the unique name; closing at once leaves the file for the library to
        // write at that path, and QTemporaryFile still removes it when the Book is destroyed.
        if (!file.open()) {
            openError = file.errorString();
            return;
        }
        file.close();
        lxw_workbook_options options{};
        options.tmpdir = tempDir.data();
        options.use_zip64 = LXW_TRUE;
        // Finished rows go to a temporary file instead of staying in
        // memory; rows must then come in order, each with its height.
        options.constant_memory = LXW_TRUE;
        // Either failure leaves sheet null and sets openError; a null workbook is what finishBook
        // checks for.
        workbook = workbook_new_opt(QFile::encodeName(file.fileName()).constData(), &options);
        if (workbook)
            sheet = workbook_add_worksheet(workbook, nullptr);
        if (!sheet)
            openError = QString::fromUtf8(lxw_strerror(LXW_ERROR_CREATING_XLSX_FILE));
    }
    // Closes a workbook that was never saved, as after Quit; finishBook nulls the pointer after
    // its own close, so no workbook is closed twice.
    ~Book()
    {
        if (workbook)
            workbook_close(workbook);
    }
    // Only the first error is kept, so later results cannot hide what went wrong first.
    void check(lxw_error e)
    {
        if (e != LXW_NO_ERROR && result == LXW_NO_ERROR)
            result = e;
    }
    lxw_format *format(const std::vector<Style> &styles, int id);
};

// styles only grows, so the cache is stretched to match, and id must index styles. Example: with
// three styles and a cache of one entry, the cache grows to three nulls after the first; style 2's
// format is then built now and reused afterwards.
lxw_format *TQpExcel::Book::format(const std::vector<Style> &styles, int id)
{
    if (formats.size() < styles.size())
        formats.resize(styles.size(), nullptr);
    if (formats[size_t(id)])
        return formats[size_t(id)];
    const Style &s = styles[size_t(id)];
    lxw_format *f = workbook_add_format(workbook);
    if (!s.FontName.isEmpty()) {
        keepAlive.push_back(s.FontName.toUtf8());
        format_set_font_name(f, keepAlive.back().constData());
    }
    if (s.FontSize > 0)
        format_set_font_size(f, s.FontSize);
    if (s.FontColor != 0)
        format_set_font_color(f, rgbOf(s.FontColor));
    if (s.FontStyle & 1)
        format_set_bold(f);
    if (s.FontStyle & 2)
        format_set_italic(f);
    if (s.FontStyle & 4)
        format_set_underline(f, LXW_UNDERLINE_SINGLE);
    // Horizontal and vertical alignment are separate settings of one format, so both calls can
    // take effect.
    if (const uint8_t h = horizontalOf(s.HAlign))
        format_set_align(f, h);
    if (const uint8_t v = verticalOf(s.VAlign))
        format_set_align(f, v);
    if (s.Rotation)
        format_set_rotation(f, int16_t(s.Rotation));
    if (s.Wrap)
        format_set_text_wrap(f);
    if (s.Borders & xlFrameLeft)
        format_set_left(f, LXW_BORDER_THIN);
    if (s.Borders & xlFrameRight)
        format_set_right(f, LXW_BORDER_THIN);
    if (s.Borders & xlFrameTop)
        format_set_top(f, LXW_BORDER_THIN);
    if (s.Borders & xlFrameBottom)
        format_set_bottom(f, LXW_BORDER_THIN);
    if (s.Filled) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        // The library takes 0 for "no colour"; black is its nearest neighbour.
        format_set_fg_color(f, rgbOf(s.FillColor) ? rgbOf(s.FillColor) : 0x000001);
    }
    if (!s.NumberFormat.isEmpty()) {
        keepAlive.push_back(s.NumberFormat.toUtf8());
        format_set_num_format(f, keepAlive.back().constData());
    }
    formats[size_t(id)] = f;
    return f;
}

TQpExcel::TQpExcel() = default;

TQpExcel::~TQpExcel() = default;

// Quit empties the style table first, so the wrapped style gets id 0. m_open becomes true even
// when the Book failed to open; that failure appears only in Save, through openError.
void TQpExcel::OpenExcel()
{
    Quit();
    Style wrapped;
    wrapped.Wrap = true;
    styleId(wrapped); // id 0: what every cell starts with
    m_book = std::make_unique<Book>();
    m_open = true;
}

// Destroying the Book closes any unsaved workbook and removes its temporary file; margins go back
// to -1, which finishBook reads as not set.
void TQpExcel::Quit()
{
    m_book.reset();
    m_finished = 0;
    m_open = false;
    m_visible = false;
    m_range = Range();
    m_styles.clear();
    m_styleIds.clear();
    m_cells.clear();
    m_columnWidths.clear();
    m_rowHeights.clear();
    m_merges.clear();
    m_pageBreaks.clear();
    std::fill(std::begin(m_margins), std::end(m_margins), -1.0);
    m_orientation = xlPortrait;
    m_paper = 0;
}

// Ignored until OpenExcel; Show opens the saved file only when this was set.
void TQpExcel::SetVisible(bool visible)
{
    if (m_open)
        m_visible = visible;
}

// Bijective base 26 with A as 1: for 28, (28-1)%26 gives B, then n becomes 1 and gives A, so the
// result is "AB". Column 0 or below gives an empty string.
QString TQpExcel::Pos2Str(int column)
{
    QString letters;
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

// For example, (28, 5) gives "AB5".
QString TQpExcel::IntToCoord(int column, int row) { return Pos2Str(column) + QString::number(row); }

// The range is inclusive: SetRange(2, 3, 4, 2) spans columns 2..5 and rows 3..4. A zero or
// negative size leaves the previous range in place.
void TQpExcel::SetRange(int column, int row, int columns, int rows)
{
    if (columns <= 0 || rows <= 0)
        return;
    m_range = Range{column, row, column + columns - 1, row + rows - 1};
}

// Equal styles share one id and a new style is appended, so ids index m_styles and stay fixed
// until Quit.
int TQpExcel::styleId(const Style &style)
{
    const auto found = m_styleIds.constFind(style);
    if (found != m_styleIds.cend())
        return found.value();
    const int id = int(m_styles.size());
    m_styles.push_back(style);
    m_styleIds.insert(style, id);
    return id;
}

// A row after m_finished gets its pending cell, created if new, so merely restyling a cell makes
// it; a finished row gets a cleared scratch cell, so the caller's change is lost and only the
// error remains.
TQpExcel::Cell &TQpExcel::cell(int column, int row)
{
    if (row > m_finished)
        return m_cells[key(column, row)];
    // As the library itself answers a write above the rows it has written.
    if (m_book)
        m_book->check(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
    m_scratch = Cell();
    return m_scratch;
}

// Walks the range row by row and looks a style up only when a cell's old id differs from the
// previous cell's. E.g. ten cells all with id 0 and a bold change: one lookup gives the new id,
// say 3, and all ten take it.
template <typename Change>
void TQpExcel::restyle(int c0, int r0, int c1, int r1, Change change)
{
    // Cells of a range mostly share one style: the last change is reused.
    int lastOld = -1, lastNew = -1;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            Cell &target = cell(c, r);
            if (target.StyleId != lastOld) {
                lastOld = target.StyleId;
                Style style = m_styles[size_t(lastOld)];
                change(style);
                lastNew = styleId(style);
            }
            target.StyleId = lastNew;
        }
}

void TQpExcel::SetCell(int column, int row, const QVariant &value)
{
    // Example: noon on 1 March 1900 is 61.5 days after the epoch and stays so; 28 February 1900
    // counts 60 and becomes 59.
    if (value.typeId() == QMetaType::QDateTime) {
        // Calendar days and clock time as shown, whatever the local zone's offsets.
        const QDateTime shown = value.toDateTime();
        double serial = double(kEpoch.msecsTo(QDateTime(shown.date(), shown.time(), Qt::UTC))) / 86400000.0;
        // The workbook format counts a 29 February 1900 that never was:
        // serials of the days before 1 March 1900 are one less.
        if (shown.date() < kFirstTrueSerialDay)
            serial -= 1;
        cell(column, row).Value = serial;
        return;
    }
    // Longer text is cut to MaxCellText characters rather than refused.
    if (value.typeId() == QMetaType::QString && value.toString().size() > MaxCellText) {
        cell(column, row).Value = value.toString().left(MaxCellText);
        return;
    }
    cell(column, row).Value = value;
}

// Widths wait until finishBook, since columns are not bound by the row order.
void TQpExcel::SetColSize(int column, double width) { m_columnWidths[column] = width; }

// A height for a finished row is refused with the recorded error; any other height is clamped to
// MaxRowHeight and written just before its row's cells.
void TQpExcel::SetRowSize(int row, double height)
{
    if (row <= m_finished) {
        if (m_book)
            m_book->check(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
        return;
    }
    m_rowHeights[row] = std::min(height, MaxRowHeight);
}

// A one-cell range counts as merged. False, with nothing merged, means overlap with a pending
// merge, a range starting in a finished row, or no book.
bool TQpExcel::MergeCells()
{
    const Range r = m_range;
    if (r.c0 == r.c1 && r.r0 == r.r1)
        return true;
    // Merges that ended above the unfinished rows cannot meet this one.
    for (const Range &m : m_merges)
        if (m.c0 <= r.c1 && r.c0 <= m.c1 && m.r0 <= r.r1 && r.r0 <= m.r1)
            return false;
    if (r.r0 <= m_finished || !m_book) {
        if (m_book)
            m_book->check(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
        return false;
    }
    m_merges.push_back(r);
    // Without a format the library only records the range; its cells come
    // with their own formats when their rows are written.
    m_book->check(worksheet_merge_range(m_book->sheet, lxw_row_t(r.r0 - 1), lxw_col_t(r.c0 - 1),
                                        lxw_row_t(r.r1 - 1), lxw_col_t(r.c1 - 1), "", nullptr));
    return true;
}

// Cells are kept in key order, row above bit 16 and column in the low 16 bits, so the loop stops
// at the first cell of `row`. Example: m_finished 0, row 3, cells in rows 1 and 2, heights for
// rows 2 and 5: row 1's cell, row 2's height and row 2's cell are written, row 5's height waits,
// and m_finished becomes 2.
void TQpExcel::FinishRowsAbove(int row)
{
    if (!m_book || row - 1 <= m_finished)
        return;
    Book &book = *m_book;
    auto height = m_rowHeights.begin();
    // The heights of the rows up to `last`, each before its cells.
    const auto heightsUpTo = [&](int last) {
        for (; height != m_rowHeights.end() && height->first <= last; ++height)
            book.check(worksheet_set_row(book.sheet, lxw_row_t(height->first - 1), height->second, nullptr));
    };
    auto next = m_cells.begin();
    for (; next != m_cells.end() && int(next->first >> 16) < row; ++next) {
        const int r = int(next->first >> 16);
        heightsUpTo(r);
        writeCell(int(next->first & 0xFFFF), r, next->second);
    }
    m_cells.erase(m_cells.begin(), next);
    // Rows that have a height but no cells still get their height.
    heightsUpTo(row - 1);
    m_rowHeights.erase(m_rowHeights.begin(), height);
    m_finished = row - 1;
    // Merges already fully written cannot overlap a new one, so MergeCells stops checking them.
    std::erase_if(m_merges, [this](const Range &m) { return m.r1 <= m_finished; });
}

// Int, LongLong and Double values, dates included once SetCell has converted them, are written as
// numbers and non-empty text as strings. An empty string or any other type becomes a blank that
// still carries its format, so cells that were only styled keep their borders and fills.
void TQpExcel::writeCell(int column, int row, const Cell &cell)
{
    Book &book = *m_book;
    const auto r = lxw_row_t(row - 1);
    const auto c = lxw_col_t(column - 1);
    lxw_format *f = book.format(m_styles, cell.StyleId);
    switch (cell.Value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        book.check(worksheet_write_number(book.sheet, r, c, cell.Value.toDouble(), f));
        break;
    case QMetaType::QString:
        if (!cell.Value.toString().isEmpty()) {
            book.check(worksheet_write_string(book.sheet, r, c, cell.Value.toString().toUtf8().constData(), f));
            break;
        }
        [[fallthrough]];
    default: book.check(worksheet_write_blank(book.sheet, r, c, f));
    }
}

// Margins are in points and become inches in finishBook.
void TQpExcel::SetPageMargin(double left, double right, double top, double bottom, int orientation)
{
    m_margins[0] = left;
    m_margins[1] = right;
    m_margins[2] = top;
    m_margins[3] = bottom;
    m_orientation = orientation;
}

// Duplicates are dropped; finishBook sorts the rows, so their order here does not matter.
void TQpExcel::SetPageBreak(int row)
{
    if (!m_pageBreaks.contains(row))
        m_pageBreaks.append(row);
}

void TQpExcel::SetCellFontName(const QString &name)
{
    if (!name.isEmpty())
        restyleRange([&name](Style &s) { s.FontName = name; });
}

void TQpExcel::SetCellFontSize(double size)
{
    restyleRange([size](Style &s) { s.FontSize = size; });
}

void TQpExcel::SetCellFontColor(quint32 colour)
{
    restyleRange([colour](Style &s) { s.FontColor = colour; });
}

void TQpExcel::SetCellFontStyle(int style)
{
    restyleRange([style](Style &s) { s.FontStyle = quint8(style & 7); });
}

void TQpExcel::SetCellHAlign(int value)
{
    restyleRange([value](Style &s) { s.HAlign = value; });
}

void TQpExcel::SetCellVAlign(int value)
{
    restyleRange([value](Style &s) { s.VAlign = value; });
}

void TQpExcel::SetCellOrientation(int degrees)
{
    restyleRange([degrees](Style &s) { s.Rotation = degrees; });
}

void TQpExcel::SetCellWrap(bool wrap)
{
    restyleRange([wrap](Style &s) { s.Wrap = wrap; });
}

// Each bit borders only its own edge of the range: left on the first column, bottom on the last
// row, and so on. Bits are added and never cleared, so edges framed before stay framed.
void TQpExcel::SetCellFrame(int bits)
{
    const Range r = m_range;
    const auto edge = [this](int c0, int r0, int c1, int r1, quint8 bit) {
        restyle(c0, r0, c1, r1, [bit](Style &s) { s.Borders |= bit; });
    };
    if (bits & xlFrameLeft)
        edge(r.c0, r.r0, r.c0, r.r1, xlFrameLeft);
    if (bits & xlFrameRight)
        edge(r.c1, r.r0, r.c1, r.r1, xlFrameRight);
    if (bits & xlFrameTop)
        edge(r.c0, r.r0, r.c1, r.r0, xlFrameTop);
    if (bits & xlFrameBottom)
        edge(r.c0, r.r1, r.c1, r.r1, xlFrameBottom);
}

void TQpExcel::SetCellFillColor(quint32 colour)
{
    restyleRange([colour](Style &s) {
        s.Filled = true;
        s.FillColor = colour;
    });
}

void TQpExcel::SetCellNumberFormat(const QString &code)
{
    restyleRange([&code](Style &s) { s.NumberFormat = code; });
}

// Anchors the picture at the range's top-left cell. Example: 72 points wide from a 192-pixel image
// gives x_scale 96/192 = 0.5.
void TQpExcel::InsertPicture(const QImage &image, double width, double height)
{
    if (image.isNull() || width <= 0 || height <= 0 || !m_book)
        return;
    QImage picture = image;
    // 96 dots per inch: the library then takes one pixel for one screen pixel.
    picture.setDotsPerMeterX(3780);
    picture.setDotsPerMeterY(3780);
    // The PNG bytes stay in keepAlive until the book is destroyed, since the library is handed a
    // pointer to them.
    QByteArray &png = m_book->keepAlive.emplace_back();
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // Points to pixels at 96 per inch, relative to the bitmap's own size.
    lxw_image_options o{};
    o.x_scale = width * 96.0 / 72.0 / picture.width();
    o.y_scale = height * 96.0 / 72.0 / picture.height();
    o.description = const_cast<char *>("");
    m_book->check(worksheet_insert_image_buffer_opt(m_book->sheet, lxw_row_t(m_range.r0 - 1),
                                                    lxw_col_t(m_range.c0 - 1),
                                                    reinterpret_cast<const unsigned char *>(png.constData()),
                                                    size_t(png.size()), &o));
}

// error must point to a string, since it is written without a test. The temporary file is copied
// in 1 MiB chunks, and a short write stops the copy with the device's error.
bool TQpExcel::Save(QIODevice &out, QString *error)
{
    if (!finishBook(error))
        return false;
    QFile &temp = m_book->file;
    if (!temp.open(QIODevice::ReadOnly)) {
        *error = temp.errorString();
        return false;
    }
    while (!temp.atEnd()) {
        const QByteArray chunk = temp.read(1 << 20);
        if (out.write(chunk) != chunk.size()) {
            *error = out.errorString();
            return false;
        }
    }
    temp.close();
    return true;
}

// Opens the saved file as an absolute local URL through UiSeam, only if SetVisible(true) came
// after OpenExcel.
void TQpExcel::Show(const QString &fileName) const
{
    if (m_visible)
        UiSeam::OpenUrl(QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()));
}

// Order matters: all pending rows go first, then column widths, page settings and the selection,
// and only then the close, which writes the file. Errors recorded along the way are reported after
// the close.
bool TQpExcel::finishBook(QString *error)
{
    if (!m_book || !m_book->workbook) {
        *error = m_book ? m_book->openError : QString::fromUtf8(lxw_strerror(LXW_ERROR_CREATING_XLSX_FILE));
        return false;
    }
    FinishRowsAbove(INT_MAX);
    Book &book = *m_book;
    lxw_worksheet *sheet = book.sheet;
    for (const auto &[column, width] : m_columnWidths)
        book.check(worksheet_set_column(sheet, lxw_col_t(column - 1), lxw_col_t(column - 1), width, nullptr));
    if (!m_pageBreaks.isEmpty()) {
        QList<int> rows = m_pageBreaks;
        std::sort(rows.begin(), rows.end());
        // The spreadsheet keeps at most 1023 manual breaks; they end with 0.
        std::vector<lxw_row_t> breaks;
        // Rows of 1 or less are skipped, because row 1 would become 0, which ends the list; only
        // the first MaxPageBreaks sorted rows are kept.
        for (int row : std::as_const(rows))
            if (row > 1 && breaks.size() < size_t(MaxPageBreaks))
                breaks.push_back(lxw_row_t(row - 1));
        breaks.push_back(0);
        book.check(worksheet_set_h_pagebreaks(sheet, breaks.data()));
    }
    if (m_margins[0] >= 0)
        worksheet_set_margins(sheet, m_margins[0] / 72.0, m_margins[1] / 72.0, m_margins[2] / 72.0,
                              m_margins[3] / 72.0);
    // The paper code is passed as a byte, so only 1..255 are sent; 0 leaves the library's default.
    if (m_paper > 0 && m_paper < 256)
        worksheet_set_paper(sheet, uint8_t(m_paper));
    if (m_orientation == xlLandscape)
        worksheet_set_landscape(sheet);
    else
        worksheet_set_portrait(sheet);
    // Selects the first cell, A1.
    worksheet_set_selection(sheet, 0, 0, 0, 0);

    // The pointer is cleared right after the close, so the destructor does not close the workbook
    // a second time.
    const lxw_error closed = workbook_close(book.workbook);
    book.workbook = nullptr;
    book.check(closed);
    if (book.result != LXW_NO_ERROR) {
        *error = QString::fromUtf8(lxw_strerror(book.result));
        return false;
    }
    return true;
}
