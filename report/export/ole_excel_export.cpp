#include "ole_excel_export.h"

#include "canvas.h"
#include "report/core/exceptions.h"
#include "report/core/string_table.h"
#include "report/engine/prepared_pages.h"
#include "report/model/line_view.h"
#include "report/model/memo_view.h"
#include "report/model/model_errors.h"
#include "report/model/report.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFontMetricsF>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <limits>

namespace {

// Progress is told, and the cancel button looked at, every so many objects.
constexpr int kProgressStep = 256;

// Text the spreadsheet shows literally inside a number format.
QString quoted(const QString &text)
{
    if (text.isEmpty())
        return text;
    QString inner = text;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

int horizontalAlign(int alignment)
{
    const bool right = alignment & qptaRight, centre = alignment & qptaCenter;
    if (right && centre)
        return xlHAlignJustify;
    if (right)
        return xlHAlignRight;
    return centre ? xlHAlignCenter : xlHAlignLeft;
}

int verticalAlign(int alignment)
{
    if (alignment & qptaMiddle)
        return xlVAlignCenter;
    return (alignment & qptaDown) ? xlVAlignBottom : xlVAlignTop;
}

// A non-text object drawn on a bitmap of its size, one pixel per unit.
QImage renderObject(TqpView *view)
{
    QImage image(view->Width + 1, view->Height + 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const int left = view->Left, top = view->Top;
    view->Left = 0;
    view->Top = 0;
    view->ScaleX = view->ScaleY = 1;
    view->OffsetX = view->OffsetY = 0;
    {
        TCanvas canvas(&image);
        view->Draw(&canvas);
    }
    view->Left = left;
    view->Top = top;
    return image;
}

} // namespace

size_t qHash(const TqpOLEExcelExport::Look &l, size_t seed)
{
    return qHashMulti(seed, l.Font.Name, l.Font.Size, l.Font.Style, l.Font.Color, l.Alignment, l.FrameTyp,
                      l.FillColor);
}

TqpOLEExcelExport::TqpOLEExcelExport(QObject *owner) : TqpExportFilter(owner)
{
    ShowDialog = true;
    qpRegisterExportFilter(this, qpLoadStr(qpMsgExcelDescription), QStringLiteral("*.xlsx"));
}

TqpOLEExcelExport::~TqpOLEExcelExport() = default;

int TqpOLEExcelExport::ShowModal() { return ShowDialog ? RunOptionDialog() : int(mrOk); }

void TqpOLEExcelExport::OnBeginDoc()
{
    // The filter opens the finished workbook itself once the file is in
    // place, before the owner's handler hears of it.
    if (!m_chained)
        m_ownerAfterExport = OnAfterExport;
    m_chained = true;
    OnAfterExport = [this](const QString &fileName) { afterExport(fileName); };
    m_excel.OpenExcel();
    m_lastPage = -1;
    m_layout.Clear();
    m_layout.ScaleY = ScaleY;
    m_items.clear();
    m_texts.clear();
    m_looks.clear();
    m_lookIds.clear();
    m_pictures.clear();
    m_pageFirst = 0;
    m_window.clear();
    m_windowStart = 0;
    m_grownRows.clear();
}

int TqpOLEExcelExport::lookId(const Look &look)
{
    const auto found = m_lookIds.constFind(look);
    if (found != m_lookIds.cend())
        return found.value();
    m_looks.push_back(look);
    return *m_lookIds.insert(look, int(m_looks.size()) - 1);
}

QString TqpOLEExcelExport::Text(const Item &item) const
{
    if (item.Type != Item::Text)
        return {};
    // Its length in bytes, seven bits a byte, then the bytes.
    auto at = m_texts.begin() + qsizetype(item.TextStart);
    size_t length = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = quint8(*at++);
        length |= size_t(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            break;
    }
    const std::string bytes(at, at + qsizetype(length));
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

void TqpOLEExcelExport::keepText(Item &item, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    if (m_texts.size() + size_t(bytes.size()) + 4 > std::numeric_limits<quint32>::max())
        throw EqpError(qpLoadStr(qpMsgExcelTextTooLarge));
    item.TextStart = quint32(m_texts.size());
    for (size_t length = size_t(bytes.size());; length >>= 7) {
        m_texts.push_back(char((length & 0x7F) | (length > 0x7F ? 0x80 : 0)));
        if (length <= 0x7F)
            break;
    }
    m_texts.insert(m_texts.end(), bytes.cbegin(), bytes.cend());
}

bool TqpOLEExcelExport::placedBefore(const Item &a, const Item &b) const
{
    // The texts' lengths decide only between objects at one place.
    if (a.Top == b.Top && a.Left == b.Left)
        return Text(a).size() < Text(b).size();
    return qpPlacedBefore(a.Top, a.Left, 0, b.Top, b.Left, 0);
}

void TqpOLEExcelExport::afterExport(const QString &fileName)
{
    OnAfterExport = m_ownerAfterExport;
    m_chained = false;
    m_excel.Show(fileName);
    m_excel.Quit();
    if (OnAfterExport)
        OnAfterExport(fileName);
}

void TqpOLEExcelExport::OnBeginPage() { m_lastPage = PageIndex; }

void TqpOLEExcelExport::OnData(int x, int y, TqpView *view)
{
    Item item;
    item.Left = view->Left;
    item.Width = view->Width;
    item.Height = view->Height;
    bool keep = true;
    if (auto *memo = dynamic_cast<TqpMemoView *>(view)) {
        keep = !memo->Memo.isEmpty() || memo->FrameTyp != 0;
        // Line breaks as the spreadsheet writes them; code 1 marks a
        // paragraph end of wrapped text and carriage returns are dropped.
        QString text = memo->Memo.join(QLatin1Char('\n'));
        text.remove(QLatin1Char('\r'));
        text.remove(QChar(1));
        while (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        // What a cell cannot hold need not be kept.
        text.truncate(TQpExcel::MaxCellText);
        if (keep)
            keepText(item, text);
        item.Index = quint32(lookId({memo->Font, memo->Alignment, memo->FrameTyp, memo->FillColor}));
    } else if (dynamic_cast<TqpLineView *>(view)) {
        // Drawn as it is printed: a wider than high line along its top, any
        // other along its left side.
        item.Type = Item::Line;
        (item.Width >= item.Height ? item.Height : item.Width) = 0;
    } else if (ExportPictures) {
        item.Type = Item::Picture;
        item.Index = quint32(m_pictures.size());
        m_pictures.push_back(renderObject(view));
    } else {
        keep = false;
    }
    // Every object's edges shape the grid, kept or not.
    item.Top = m_layout.AddObject(view->Left, view->Top, item.Width, item.Height);
    if (keep)
        m_items.push_back(item);
}

void TqpOLEExcelExport::OnEndPage()
{
    m_layout.EndPage(true);
    // In placing order page by page: pages lie one below the other, so
    // the whole list then is too, and needs no index of its own.
    std::stable_sort(m_items.begin() + qsizetype(m_pageFirst), m_items.end(),
                     [this](const Item &a, const Item &b) { return placedBefore(a, b); });
    m_pageFirst = m_items.size();
}

void TqpOLEExcelExport::OnEndDoc()
{
    buildSheet();
    QString error;
    if (!m_excel.Save(*Stream, &error))
        throw EWriteError(qpLoadStr(qpMsgFileNotSaved).arg(FileName, error));
}

QVariant TqpOLEExcelExport::CellValue(const QString &printed, QString &numberFormat)
{
    numberFormat.clear();
    // Prepared pages keep the printed text, not the value: a number is
    // recognised by the form the Turkish settings print it in (thousands
    // ".", decimals ","), optionally with a currency or percent sign after
    // it. A leading zero (a telephone, a code) or more digits than a real
    // holds keep the text as it is, so nothing printed changes.
    static const QRegularExpression number(
        QStringLiteral("^(-?)(0|[1-9]\\d{0,2}(?:\\.\\d{3})+|[1-9]\\d*)(?:,(\\d+))?(\\s?(?:TL|₺|%|\\$|€))?$"));
    static const QRegularExpression date(QStringLiteral("^(\\d{2})\\.(\\d{2})\\.(\\d{4})$"));
    const QString text = printed.trimmed();
    if (const QRegularExpressionMatch m = number.match(text); m.hasMatch()) {
        QString digits = m.captured(2);
        const bool grouped = digits.contains(QLatin1Char('.'));
        digits.remove(QLatin1Char('.'));
        const QString fraction = m.captured(3);
        if (digits.size() + fraction.size() > 15)
            return printed;
        double value = (digits + QLatin1Char('.') + (fraction.isEmpty() ? QStringLiteral("0") : fraction)).toDouble();
        if (!m.captured(1).isEmpty())
            value = -value;
        // Under 1000 grouping would not have shown: grouped, a column of
        // such numbers reads alike.
        numberFormat = grouped || digits.size() < 4 ? QStringLiteral("#,##0") : QStringLiteral("0");
        if (!fraction.isEmpty())
            numberFormat += QLatin1Char('.') + QString(fraction.size(), QLatin1Char('0'));
        numberFormat += quoted(m.captured(4));
        return value;
    }
    if (const QRegularExpressionMatch m = date.match(text); m.hasMatch()) {
        const QDate day(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        // The workbook's calendar starts on 1 January 1900; an earlier day
        // has no serial and stays as printed.
        if (!day.isValid() || day < QDate(1900, 1, 1))
            return printed;
        numberFormat = QStringLiteral("dd.mm.yyyy");
        return QVariant(QDateTime(day, QTime(0, 0)));
    }
    return printed;
}

void TqpOLEExcelExport::progress(int messageId, const QString &detail)
{
    if (qpProgressUi.SetLabel)
        qpProgressUi.SetLabel(qpLoadStr(messageId), qpLoadStr(messageId) + detail);
    else if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void TqpOLEExcelExport::buildSheet()
{
    m_layout.SortEdges();
    const int columns = m_layout.ColumnCount(), rows = m_layout.RowCount();
    if (columns > TQpExcel::MaxColumns || rows > TQpExcel::MaxRows)
        throw EqpError(qpLoadStr(qpMsgExcelTooLarge).arg(columns).arg(rows));
    // Placed in order, equal ones as they were printed. Only objects above
    // their page's top leave the pages' order to be mended here.
    const auto before = [this](const Item &a, const Item &b) { return placedBefore(a, b); };
    if (!std::is_sorted(m_items.begin(), m_items.end(), before))
        std::stable_sort(m_items.begin(), m_items.end(), before);
    m_window.clear();
    m_windowStart = 0;
    progress(qpMsgExcelWait, QString());

    // The paper of the last exported page: orientation, and margins from
    // report units to points.
    if (Report && m_lastPage >= 0 && m_lastPage < Report->GetEMFPages().GetCount()) {
        const TqpPageInfo &page = Report->GetEMFPages().GetPages(m_lastPage);
        m_excel.SetPageMargin(page.Margins.Left / 4.0, page.Margins.Right / 4.0, page.Margins.Top / 4.0,
                              page.Margins.Bottom / 4.0,
                              page.Orientation == poLandscape ? xlLandscape : xlPortrait);
        m_excel.SetPaperSize(page.PaperSize);
    }
    if (Report)
        Report->Terminated = false;

    m_grownRows.clear();
    progress(qpMsgExcelRows, QString::number(rows));
    if (PageBreaks)
        for (int row : m_layout.PageBreakRows())
            m_excel.SetPageBreak(row);
    const std::vector<TObjCell> &x = m_layout.XEdges();
    for (int c = 1; c <= columns; ++c)
        m_excel.SetColSize(c, (x[size_t(c)].Pos - x[size_t(c - 1)].Pos) * ScaleX / 8);
    progress(qpMsgExcelColumns, QString::number(columns));

    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    m_rowsFinished = 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        for (; m_windowStart < i; ++m_windowStart)
            if (!m_window.empty())
                m_window.pop_front();
        const TObjPos pos = cellAt(i);
        const Item &item = m_items[size_t(pos.ObjIndex)];
        // Objects come by their top: nothing from here on reaches above
        // the row before this one's (where a closing rule may draw).
        finishRowsAbove(pos.Row);
        m_excel.SetRange(pos.Col + 1, pos.Row + 1, pos.ColSpan, pos.RowSpan);
        if (item.Type == Item::Text)
            placeText(item, pos, i);
        else if (item.Type == Item::Line)
            placeLine(item, pos);
        else
            m_excel.InsertPicture(m_pictures[size_t(item.Index)], item.Width / 1.5, item.Height / 1.5);
        if ((i + 1) % kProgressStep == 0) {
            // Time still needed, at the pace so far.
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            const qint64 remaining = (now - start) * qint64(m_items.size() - i - 1) / qint64(i + 1);
            progress(qpMsgExcelObjects, QString::number(i + 1) + qpLoadStr(qpMsgExcelRemained) +
                                            QTime(0, 0).addMSecs(int(remaining)).toString(QStringLiteral("HH:mm:ss")));
            if (Report && Report->Terminated)
                break; // what was placed so far is saved
        }
    }
    m_metrics.clear();
    finishRowsAbove(rows + 1);
    m_excel.SetRange(1, 1, 1, 1);
    m_excel.SetVisible(OpenExcelAfterExport);
}

const TObjPos &TqpOLEExcelExport::cellAt(size_t i)
{
    while (m_windowStart + m_window.size() <= i) {
        const size_t index = m_windowStart + m_window.size();
        const Item &item = m_items[index];
        m_window.push_back(m_layout.Place(int(index), item.Left, item.Top, item.Width, item.Height));
    }
    return m_window[i - m_windowStart];
}

double TqpOLEExcelExport::rowPoints(int row) const
{
    const auto grown = m_grownRows.find(row);
    if (grown != m_grownRows.end())
        return grown->second;
    const std::vector<TObjCell> &y = m_layout.YEdges();
    return (y[size_t(row)].Pos - y[size_t(row - 1)].Pos) * ScaleY / 1.3;
}

void TqpOLEExcelExport::finishRowsAbove(int row)
{
    if (row <= m_rowsFinished + 1)
        return;
    for (int r = m_rowsFinished + 1; r < row; ++r)
        m_excel.SetRowSize(r, rowPoints(r));
    m_grownRows.erase(m_grownRows.begin(), m_grownRows.lower_bound(row));
    m_excel.FinishRowsAbove(row);
    m_rowsFinished = row - 1;
}

void TqpOLEExcelExport::placeLine(const Item &item, const TObjPos &pos)
{
    if (!CellsBorders)
        return;
    // Along the cells that start at the line, or, at the sheet's last
    // edge, along those that end there.
    if (item.Height == 0) {
        const bool below = pos.Row < m_layout.RowCount();
        m_excel.SetRange(pos.Col + 1, below ? pos.Row + 1 : pos.Row, std::max(pos.ColSpan, 1), 1);
        m_excel.SetCellFrame(below ? xlFrameTop : xlFrameBottom);
    } else {
        const bool right = pos.Col < m_layout.ColumnCount();
        m_excel.SetRange(right ? pos.Col + 1 : pos.Col, pos.Row + 1, 1, std::max(pos.RowSpan, 1));
        m_excel.SetCellFrame(right ? xlFrameLeft : xlFrameRight);
    }
}

void TqpOLEExcelExport::fitRows(const QString &text, const TqpFont &font, int column, int columns, int row,
                                int rows)
{
    if (text.isEmpty() || font.Size <= 0)
        return;
    // The sheet's column widths in pixels of a 96-dpi screen: seven a
    // character width and five of padding, as the spreadsheet counts them.
    const std::vector<TObjCell> &x = m_layout.XEdges();
    const double width = (x[size_t(column + columns - 1)].Pos - x[size_t(column - 1)].Pos) * ScaleX / 8 * 7 + 5 - 3;
    const QString key = font.Name + QLatin1Char('/') + QString::number(font.Size) + QLatin1Char('/') +
                        QString::number(font.Style & 3);
    std::unique_ptr<QFontMetricsF> &metrics = m_metrics[key];
    if (!metrics) {
        QFont shown(font.Name);
        shown.setPixelSize(qRound(font.Size * 96.0 / 72.0));
        shown.setBold(font.Style & fsBold);
        shown.setItalic(font.Style & fsItalic);
        metrics = std::make_unique<QFontMetricsF>(shown);
    }
    // Most texts are one line that fits: nothing to measure further.
    if (!text.contains(QLatin1Char('\n')) && metrics->horizontalAdvance(text) <= width)
        return;
    const QRectF needed = metrics->boundingRect(QRectF(0, 0, std::max(width, 1.0), 1e6),
                                                   Qt::TextWordWrap | Qt::AlignLeft, text);
    const double points = needed.height() * 72.0 / 96.0 + 2;
    double have = 0;
    for (int r = row; r < row + rows; ++r)
        have += rowPoints(r);
    if (points > have) {
        const int last = row + rows - 1;
        m_grownRows[last] = std::min(rowPoints(last) + points - have, TQpExcel::MaxRowHeight);
    }
}

void TqpOLEExcelExport::placeText(const Item &item, const TObjPos &pos, size_t index)
{
    const Look &look = m_looks[size_t(item.Index)];
    const TqpFont &font = look.Font;
    if (CellsBorders && look.FrameTyp)
        m_excel.SetCellFrame(look.FrameTyp & 0x0F);
    if (CellsFillColor && look.FillColor != clNone)
        m_excel.SetCellFillColor(look.FillColor);
    if (look.Alignment & qptaVertical)
        m_excel.SetCellOrientation(90);
    int colSpan = std::max(pos.ColSpan, 1), rowSpan = std::max(pos.RowSpan, 1);
    if (CellsMerged && (pos.ColSpan > 1 || pos.RowSpan > 1)) {
        // The objects that could cut the merge: those up to the first
        // anchored below its rows.
        for (size_t next = index + 1; next < m_items.size() && cellAt(next).Row < pos.Row + pos.RowSpan;)
            ++next;
        m_layout.MergeSpans(m_window, index - m_windowStart, colSpan, rowSpan);
        if (colSpan > 1 || rowSpan > 1) {
            m_excel.SetRange(pos.Col + 1, pos.Row + 1, colSpan, rowSpan);
            m_excel.MergeCells();
        } else {
            colSpan = rowSpan = 1;
            m_excel.SetRange(pos.Col + 1, pos.Row + 1, 1, 1);
        }
    }
    // A filled heading goes on over the narrow columns its far edge
    // covers, which are not cells of its own, so its shading is not cut.
    if (CellsFillColor && look.FillColor != clNone) {
        const int covered = m_layout.CoveredColumns(pos.Col + colSpan, item.Left, item.Width);
        if (covered > 0 && colSpan == std::max(pos.ColSpan, 1)) {
            m_excel.SetRange(pos.Col + 1 + colSpan, pos.Row + 1, covered, rowSpan);
            m_excel.SetCellFillColor(look.FillColor);
            if (CellsBorders && (look.FrameTyp & (qpftTop | qpftBottom)))
                m_excel.SetCellFrame(look.FrameTyp & (qpftTop | qpftBottom));
            m_excel.SetRange(pos.Col + 1, pos.Row + 1, colSpan, rowSpan);
        }
    }
    const QString text = Text(item);
    if (CellsWrapWords)
        fitRows(text, font, pos.Col + 1, colSpan, pos.Row + 1, rowSpan);
    // A property left out takes the sheet's plain value: no style, 10
    // points, black, left and top.
    m_excel.SetCellFontStyle(CellsFontStyle ? font.Style : 0);
    m_excel.SetCellFontSize(CellsFontSize ? font.Size : 10);
    if (CellsFontName)
        m_excel.SetCellFontName(font.Name);
    m_excel.SetCellHAlign(CellsAlign ? horizontalAlign(look.Alignment) : xlHAlignLeft);
    m_excel.SetCellVAlign(CellsAlign ? verticalAlign(look.Alignment) : xlVAlignTop);
    m_excel.SetCellFontColor(CellsFontColor ? font.Color : 0);
    if (!CellsWrapWords)
        m_excel.SetCellWrap(false);
    QString numberFormat;
    const QVariant value = CellValue(text, numberFormat);
    if (!numberFormat.isEmpty())
        m_excel.SetCellNumberFormat(numberFormat);
    if (!text.isEmpty())
        m_excel.SetCell(pos.Col + 1, pos.Row + 1, value);
}
