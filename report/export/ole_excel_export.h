#pragma once
// TqpOLEExcelExport: the prepared pages as one Excel worksheet. Nothing is
// written while the pages are replayed: the filter collects the objects and
// their edges (TqpExcelLayout), and at the end of the document builds the
// sheet through TQpExcel in one pass: column widths and row heights from the
// edges, each text object in its anchor cell (merged over the cells it
// covers) with its font, alignment, frame lines and fill, every other object
// as a picture at its cell, manual page breaks between the pages. Printed
// numbers and dates stay numbers and dates, so the sheet can compute.

#include "excel_automation.h"
#include "excel_layout.h"
#include "export_filter.h"
#include "report/model/stream_utils.h"

#include <QHash>
#include <QImage>
#include <QVariant>
#include <deque>
#include <map>
#include <memory>
#include <vector>

// Message ids of the Excel export.
enum qpExcelMessageId : int {
    qpMsgExcelDescription = 54840,
    qpMsgExcelObjects = 54841,
    qpMsgExcelRemained = 54842,
    qpMsgExcelWait = 54843,
    qpMsgExcelRows = 54865,
    qpMsgExcelColumns = 54866,
    qpMsgExcelTooLarge = 54867, // %1 columns, %2 rows
    qpMsgExcelTextTooLarge = 54868,
};

class QFontMetricsF;

class TqpOLEExcelExport : public TqpExportFilter {
    Q_OBJECT

public:
    explicit TqpOLEExcelExport(QObject *owner = nullptr);
    ~TqpOLEExcelExport() override;

    // Published.
    bool CellsAlign = true;
    bool CellsBorders = true;
    bool CellsFillColor = true;
    bool CellsFontColor = true;
    bool CellsFontName = true;
    bool CellsFontSize = true;
    bool CellsFontStyle = true;
    bool CellsMerged = true;
    bool CellsWrapWords = true;
    bool ExportPictures = true;
    double LeftMargin = 0;
    double TopMargin = 0;
    bool OpenExcelAfterExport = false;
    bool PageBreaks = true;
    // Scales of column widths and row heights.
    double ScaleX = 1.0;
    double ScaleY = 1.0;

    int ShowModal() override;
    void OnBeginDoc() override;
    void OnBeginPage() override;
    void OnData(int x, int y, TqpView *view) override;
    void OnEndPage() override;
    void OnEndDoc() override;

    // How a text object looks; objects share one entry each look.
    struct Look {
        TqpFont Font;
        int Alignment = 0;
        int FrameTyp = 0;
        quint32 FillColor = 0;
        bool operator==(const Look &) const = default;
    };
    // An object as the sheet needs it, its top in sheet units. Kept small:
    // a long list has hundreds of thousands of them.
    struct Item {
        enum Kind : quint32 { Text, Line, Picture };
        int Left = 0, Top = 0, Width = 0, Height = 0;
        quint32 TextStart = 0; // where a text's text lies in the text store
        // A text's look, a picture's index among the pictures.
        quint32 Index : 30 = 0;
        quint32 Type : 2 = Text;
    };
    // What the last export collected, for looking at after it: the grid,
    // the objects in the order they were placed and the pictures drawn of them.
    const TqpExcelLayout &Layout() const { return m_layout; }
    const std::deque<Item> &Items() const { return m_items; }
    const std::vector<QImage> &Pictures() const { return m_pictures; }
    QString Text(const Item &item) const;

    // The value a text's cell gets: a number where the text is a printed
    // number (the format code `numberFormat` shows it as printed), a date
    // where it is a printed date, the text otherwise.
    static QVariant CellValue(const QString &text, QString &numberFormat);

private:
    friend size_t qHash(const Look &look, size_t seed);
    int lookId(const Look &look);
    void keepText(Item &item, const QString &text);
    // By top, then left, then the length of the text.
    bool placedBefore(const Item &a, const Item &b) const;
    // A row's height in points: from its edges, or as a wrapped text grew it.
    double rowPoints(int row) const;
    void buildSheet();
    void placeText(const Item &item, const TObjPos &pos, size_t index);
    void placeLine(const Item &item, const TObjPos &pos);
    // Grows the last of the rows a wrapped text covers to the height its
    // lines need.
    void fitRows(const QString &text, const TqpFont &font, int column, int columns, int row, int rows);
    // Sends the rows above `row` to the workbook, each with its height.
    void finishRowsAbove(int row);
    // The cells of the i-th object in placing order. Only those from the
    // object in hand on are kept, as far as asked: all at once would cost
    // as much as the objects themselves.
    const TObjPos &cellAt(size_t i);
    void progress(int messageId, const QString &detail);
    void afterExport(const QString &fileName);

    TQpExcel m_excel;
    TqpExcelLayout m_layout;
    // Blocks that never move, so a growing list is never held twice.
    std::deque<Item> m_items;
    std::deque<char> m_texts;     // every text in UTF-8 after its length
    size_t m_pageFirst = 0;       // the first object of the page in hand
    std::vector<Look> m_looks;
    QHash<Look, int> m_lookIds;
    std::vector<QImage> m_pictures;
    std::deque<TObjPos> m_window;  // cells of m_items[m_windowStart] on
    size_t m_windowStart = 0;
    std::map<int, double> m_grownRows; // heights of rows grown for wrapped texts
    int m_rowsFinished = 0;          // rows already in the workbook
    std::map<QString, std::unique_ptr<QFontMetricsF>> m_metrics; // by font, while the sheet is built
    int m_lastPage = -1;
    // The handler the owner set, fired after the filter's own.
    std::function<void(const QString &)> m_ownerAfterExport;
    bool m_chained = false;
};
