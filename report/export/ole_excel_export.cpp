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
#include <numeric>

namespace {

// Progress is told, and the cancel button looked at, every so many objects.
constexpr int kProgressStep = 256;

// Report names and fonts repeat on every row; one shared copy of each keeps
// the collected objects small.
const QString &shared(const QString &text)
{
    static QHash<QString, QString> pool;
    auto found = pool.find(text);
    if (found == pool.end())
        found = pool.insert(text, text);
    return found.value();
}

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
    m_cells.clear();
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
        item.IsText = true;
        // Line breaks as the spreadsheet writes them; code 1 marks a
        // paragraph end of wrapped text and carriage returns are dropped.
        QString text = memo->Memo.join(QLatin1Char('\n'));
        text.remove(QLatin1Char('\r'));
        text.remove(QChar(1));
        while (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        item.Text = text;
        item.Font = memo->Font;
        item.Font.Name = shared(memo->Font.Name);
        item.Alignment = memo->Alignment;
        item.FrameTyp = memo->FrameTyp;
        item.FillColor = memo->FillColor;
    } else if (dynamic_cast<TqpLineView *>(view)) {
        // Drawn as it is printed: a wider than high line along its top, any
        // other along its left side.
        item.IsLine = true;
        (item.Width >= item.Height ? item.Height : item.Width) = 0;
        item.FrameTyp = item.Height == 0 ? qpftTop : qpftLeft;
    } else if (ExportPictures) {
        item.Picture = renderObject(view);
    } else {
        keep = false;
    }
    // Every object's edges shape the grid, kept or not.
    item.Top = m_layout.AddObject(view->Left, view->Top, item.Width, item.Height);
    if (keep)
        m_items.push_back(std::move(item));
}

void TqpOLEExcelExport::OnEndPage() { m_layout.EndPage(true); }

void TqpOLEExcelExport::OnEndDoc()
{
    buildSheet();
    QString error;
    if (!m_excel.Save(*Stream, &error))
        throw EWriteError(qpLoadStr(qpMsgFileNotSaved).arg(FileName, error));
}

QVariant TqpOLEExcelExport::CellValue(const Item &item, QString &numberFormat)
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
    const QString text = item.Text.trimmed();
    if (const QRegularExpressionMatch m = number.match(text); m.hasMatch()) {
        QString digits = m.captured(2);
        const bool grouped = digits.contains(QLatin1Char('.'));
        digits.remove(QLatin1Char('.'));
        const QString fraction = m.captured(3);
        if (digits.size() + fraction.size() > 15)
            return item.Text;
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
            return item.Text;
        numberFormat = QStringLiteral("dd.mm.yyyy");
        return QVariant(QDateTime(day, QTime(0, 0)));
    }
    return item.Text;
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
    // Placed in order, equal ones as they were printed; the objects stay
    // where they are, only their indices are sorted.
    std::vector<int> order(m_items.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int i, int j) {
        const Item &a = m_items[size_t(i)], &b = m_items[size_t(j)];
        return qpPlacedBefore(a.Top, a.Left, a.Text.size(), b.Top, b.Left, b.Text.size());
    });
    m_cells.clear();
    m_cells.reserve(order.size());
    for (const int i : order) {
        const Item &item = m_items[size_t(i)];
        m_cells.push_back(m_layout.Place(i, item.Left, item.Top, item.Width, item.Height));
    }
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

    const std::vector<TObjCell> &y = m_layout.YEdges();
    m_rowPoints.assign(size_t(rows) + 1, 0.0);
    for (int r = 1; r <= rows; ++r)
        m_rowPoints[size_t(r)] = (y[size_t(r)].Pos - y[size_t(r - 1)].Pos) * ScaleY / 1.3;
    progress(qpMsgExcelRows, QString::number(rows));
    if (PageBreaks)
        for (int row : m_layout.PageBreakRows())
            m_excel.SetPageBreak(row);
    const std::vector<TObjCell> &x = m_layout.XEdges();
    for (int c = 1; c <= columns; ++c)
        m_excel.SetColSize(c, (x[size_t(c)].Pos - x[size_t(c - 1)].Pos) * ScaleX / 8);
    progress(qpMsgExcelColumns, QString::number(columns));

    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    for (size_t i = 0; i < m_cells.size(); ++i) {
        const TObjPos &pos = m_cells[i];
        const Item &item = m_items[size_t(pos.ObjIndex)];
        m_excel.SetRange(pos.Col + 1, pos.Row + 1, pos.ColSpan, pos.RowSpan);
        if (item.IsText)
            placeText(item, pos, i);
        else if (item.IsLine)
            placeLine(item, pos);
        else
            m_excel.InsertPicture(item.Picture, item.Width / 1.5, item.Height / 1.5);
        if ((i + 1) % kProgressStep == 0) {
            // Time still needed, at the pace so far.
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            const qint64 remaining = (now - start) * qint64(m_cells.size() - i - 1) / qint64(i + 1);
            progress(qpMsgExcelObjects, QString::number(i + 1) + qpLoadStr(qpMsgExcelRemained) +
                                            QTime(0, 0).addMSecs(int(remaining)).toString(QStringLiteral("HH:mm:ss")));
            if (Report && Report->Terminated)
                break; // what was placed so far is saved
        }
    }
    m_metrics.clear();
    for (int r = 1; r <= rows; ++r)
        m_excel.SetRowSize(r, m_rowPoints[size_t(r)]);
    m_excel.SetRange(1, 1, 1, 1);
    m_excel.SetVisible(OpenExcelAfterExport);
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

void TqpOLEExcelExport::fitRows(const Item &item, int column, int columns, int row, int rows)
{
    if (item.Text.isEmpty() || item.Font.Size <= 0)
        return;
    // The sheet's column widths in pixels of a 96-dpi screen: seven a
    // character width and five of padding, as the spreadsheet counts them.
    const std::vector<TObjCell> &x = m_layout.XEdges();
    const double width = (x[size_t(column + columns - 1)].Pos - x[size_t(column - 1)].Pos) * ScaleX / 8 * 7 + 5 - 3;
    const QString key = item.Font.Name + QLatin1Char('/') + QString::number(item.Font.Size) + QLatin1Char('/') +
                        QString::number(item.Font.Style & 3);
    std::unique_ptr<QFontMetricsF> &metrics = m_metrics[key];
    if (!metrics) {
        QFont font(item.Font.Name);
        font.setPixelSize(qRound(item.Font.Size * 96.0 / 72.0));
        font.setBold(item.Font.Style & fsBold);
        font.setItalic(item.Font.Style & fsItalic);
        metrics = std::make_unique<QFontMetricsF>(font);
    }
    // Most texts are one line that fits: nothing to measure further.
    if (!item.Text.contains(QLatin1Char('\n')) && metrics->horizontalAdvance(item.Text) <= width)
        return;
    const QRectF needed = metrics->boundingRect(QRectF(0, 0, std::max(width, 1.0), 1e6),
                                                   Qt::TextWordWrap | Qt::AlignLeft, item.Text);
    const double points = needed.height() * 72.0 / 96.0 + 2;
    double have = 0;
    for (int r = row; r < row + rows; ++r)
        have += m_rowPoints[size_t(r)];
    if (points > have) {
        double &last = m_rowPoints[size_t(row + rows - 1)];
        last = std::min(last + points - have, TQpExcel::MaxRowHeight);
    }
}

void TqpOLEExcelExport::placeText(const Item &item, const TObjPos &pos, size_t index)
{
    if (CellsBorders && item.FrameTyp)
        m_excel.SetCellFrame(item.FrameTyp & 0x0F);
    if (CellsFillColor && item.FillColor != clNone)
        m_excel.SetCellFillColor(item.FillColor);
    if (item.Alignment & qptaVertical)
        m_excel.SetCellOrientation(90);
    int colSpan = std::max(pos.ColSpan, 1), rowSpan = std::max(pos.RowSpan, 1);
    if (CellsMerged && (pos.ColSpan > 1 || pos.RowSpan > 1)) {
        m_layout.MergeSpans(m_cells, index, colSpan, rowSpan);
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
    if (CellsFillColor && item.FillColor != clNone) {
        const int covered = m_layout.CoveredColumns(pos.Col + colSpan, item.Left, item.Width);
        if (covered > 0 && colSpan == std::max(pos.ColSpan, 1)) {
            m_excel.SetRange(pos.Col + 1 + colSpan, pos.Row + 1, covered, rowSpan);
            m_excel.SetCellFillColor(item.FillColor);
            if (CellsBorders && (item.FrameTyp & (qpftTop | qpftBottom)))
                m_excel.SetCellFrame(item.FrameTyp & (qpftTop | qpftBottom));
            m_excel.SetRange(pos.Col + 1, pos.Row + 1, colSpan, rowSpan);
        }
    }
    if (CellsWrapWords)
        fitRows(item, pos.Col + 1, colSpan, pos.Row + 1, rowSpan);
    // A property left out takes the sheet's plain value: no style, 10
    // points, black, left and top.
    m_excel.SetCellFontStyle(CellsFontStyle ? item.Font.Style : 0);
    m_excel.SetCellFontSize(CellsFontSize ? item.Font.Size : 10);
    if (CellsFontName)
        m_excel.SetCellFontName(item.Font.Name);
    m_excel.SetCellHAlign(CellsAlign ? horizontalAlign(item.Alignment) : xlHAlignLeft);
    m_excel.SetCellVAlign(CellsAlign ? verticalAlign(item.Alignment) : xlVAlignTop);
    m_excel.SetCellFontColor(CellsFontColor ? item.Font.Color : 0);
    if (!CellsWrapWords)
        m_excel.SetCellWrap(false);
    QString numberFormat;
    const QVariant value = CellValue(item, numberFormat);
    if (!numberFormat.isEmpty())
        m_excel.SetCellNumberFormat(numberFormat);
    if (!item.Text.isEmpty())
        m_excel.SetCell(pos.Col + 1, pos.Row + 1, value);
}
