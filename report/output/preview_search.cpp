/*
 * Builds the text-search dialog and runs the search over prepared pages. TqpSearchState keeps the
 * search text, upper-cased when case does not count, and the page and text output to go on from;
 * StartFromFirst or StartFromCurrent picks the start before a search. FindInEMF first asks mayShow
 * whether a page's stored bytes could hold the text, and only then renders the page onto a
 * recording canvas and scans its text outputs from StartRecord on. One surface and canvas are kept
 * between calls and replaced only when the sheet size changes.
 */
#include "report/output/preview_search.h"

#include "canvas.h"
#include "data/turkish_text.h"
#include "report/core/code_page.h"
#include "report/core/string_table.h"
#include "report/engine/prepared_pages.h"
#include "report/model/object_registry.h"
#include "report/output/preview_form.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

TqpPreviewSearchForm::TqpPreviewSearchForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("qpPreviewSearchForm"));
    setWindowTitle(qpLoadStr(qpMsgPreviewFind));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Label1 = new QLabel(qpLoadStr(qpMsgSearchText), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFixedWidth(253);
    Label1->setBuddy(Edit1);
    GroupBox1 = new QGroupBox(qpLoadStr(qpMsgSearchOptions), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    CB1 = new QCheckBox(qpLoadStr(qpMsgSearchCase), GroupBox1);
    CB1->setObjectName(QStringLiteral("CB1"));
    (new QVBoxLayout(GroupBox1))->addWidget(CB1);
    GroupBox2 = new QGroupBox(qpLoadStr(qpMsgSearchStart), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    RB1 = new QRadioButton(qpLoadStr(qpMsgSearchFromFirst), GroupBox2);
    RB1->setObjectName(QStringLiteral("RB1"));
    RB1->setChecked(true);
    RB2 = new QRadioButton(qpLoadStr(qpMsgSearchFromCurrent), GroupBox2);
    RB2->setObjectName(QStringLiteral("RB2"));
    auto *starts = new QVBoxLayout(GroupBox2);
    starts->addWidget(RB1);
    starts->addWidget(RB2);
    Button1 = new QPushButton(qpLoadStr(55000), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(qpLoadStr(55001), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    auto *groups = new QHBoxLayout;
    groups->addWidget(GroupBox1);
    groups->addWidget(GroupBox2);
    layout->addLayout(groups);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    // The design's client area; longer captions may widen it.
    resize(262, 158);
    // With SetFixedSize the dialog takes its layout's size hint and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TqpPreviewSearchForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centres the dialog on the available area of its own screen; with no screen it stays where
    // the window system put it.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    Edit1->setFocus();
    // Selecting the field's text lets typing replace it at once.
    Edit1->selectAll();
}

// ---------------------------------------------------------------- state

void TqpSearchState::SetText(const QString &text, bool caseSensitive)
{
    CaseSensitive = caseSensitive;
    // Text that ignores case is upper-cased with the same Turkish rules as the searcher's table
    // and FindInEMF, so both sides compare in one form.
    Text = caseSensitive ? text : turkishUpper(text);
}

void TqpSearchState::StartFromFirst()
{
    Page = 0;
    StartRecord = 0;
}

void TqpSearchState::StartFromCurrent(int currentPage)
{
    // On the page of the last match the search goes on after it.
    if (currentPage != Page + 1) {
        // Page is 0-based and currentPage 1-based. If the last match left Page 4 and the current
        // page is 5, nothing changes and the search resumes after that match. A current page of 3
        // sets Page 2 and starts at its first output.
        Page = currentPage - 1;
        StartRecord = 0;
    }
}

// ---------------------------------------------------------------- search

TqpPageSearcher::TqpPageSearcher()
{
    // Each byte maps once to its character and to that character's upper case, so mayShow can
    // compare stored bytes without converting the whole stream.
    for (int b = 0; b < 256; ++b) {
        m_plain[b] = qpAnsiToChar(uchar(b));
        m_upper[b] = turkishUpper(m_plain[b]);
    }
}

bool TqpPageSearcher::mayShow(TqpEMFPages &pages, int index, const TqpSearchState &state) const
{
    const QString &text = state.Text;
    // A word broken at the line's end gets a hyphen the stored line lacks.
    if (text.isEmpty() || text.contains(QLatin1Char('-')))
        return true;
    // Objects already read may have been changed since they were stored.
    const TqpPageInfo &info = pages.GetPages(index);
    // A page whose objects are already in memory is always rendered.
    if (info.Page)
        return true;
    const QByteArray &bytes = info.Stream->data();
    // A registered add-in class name anywhere in the stream means the page may draw text its bytes
    // do not hold.
    for (int i = 0; i < qpAddInsCount; ++i) {
        const QString &name = qpAddIns[i].ClassRef.ClassName;
        if (!name.isEmpty() && bytes.contains(name.toLatin1()))
            return true;
    }
    const std::array<QChar, 256> &chars = state.CaseSensitive ? m_plain : m_upper;
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype n = bytes.size(), m = text.size();
    const QChar first = text.at(0);
    // Start positions run while the whole text still fits: a 3-character text in 10 bytes is tried
    // at positions 0 to 7.
    for (qsizetype i = 0; i + m <= n; ++i) {
        if (chars[data[i]] != first)
            continue;
        qsizetype j = 1;
        while (j < m && chars[data[i + j]] == text.at(j))
            ++j;
        if (j == m)
            return true;
    }
    return false;
}

TqpPageSearcher::~TqpPageSearcher() = default;

void TqpPageSearcher::render(TqpEMFPages &pages, int index)
{
    TqpPageInfo &info = pages.GetPages(index);
    // Sheet sizes of zero or less become 1, so the image is never empty.
    const QSize sheet(std::max(info.PrnInfo.SheetWidth, 1), std::max(info.PrnInfo.SheetHeight, 1));
    // One surface for every page of a size; nothing is drawn on it, the
    // canvas only logs what would be.
    if (!m_surface || m_surface->size() != sheet) {
        // The canvas goes first because it was made on the old surface.
        m_canvas.reset();
        m_surface = std::make_unique<QImage>(sheet, QImage::Format_RGB32);
        m_canvas = std::make_unique<TCanvas>(m_surface.get());
        m_canvas->setRecording(true, false);
    }
    // Records left from the previous page are dropped before this one is drawn.
    m_canvas->clearRecords();
    info.OnScreen = true;
    pages.Draw(index, m_canvas.get(), TRect{0, 0, sheet.width(), sheet.height()});
}

int TqpPageSearcher::FindInEMF(TqpEMFPages &pages, int index, const TqpSearchState &state, QRect &found)
{
    if (!mayShow(pages, index, state))
        return -1;
    render(pages, index);
    const QList<TCanvas::TextRecord> &texts = m_canvas->texts();
    // A negative StartRecord counts as 0.
    for (int i = std::max(state.StartRecord, 0); i < texts.size(); ++i) {
        const TCanvas::TextRecord &t = texts.at(i);
        // The text must lie whole within one output, upper-cased like the state's text when case
        // does not count.
        if (!(state.CaseSensitive ? t.text : turkishUpper(t.text)).contains(state.Text))
            continue;
        // Setting the record's font makes TextHeight give that output's height.
        m_canvas->Font = t.font;
        const int height = m_canvas->TextHeight();
        // A text turned upwards runs from its starting point to the top.
        found = t.font.Orientation == 900 ? QRect(t.pos.x(), t.pos.y() - t.width, height, t.width)
                                          : QRect(t.pos.x(), t.pos.y(), t.width, height);
        // A clipped output's bounds are cut to its clip rectangle.
        if (!t.clip.isEmpty())
            found &= t.clip;
        // A match in output 4 returns 5, so the next search on this page can begin after it.
        return i + 1;
    }
    return -1;
}
