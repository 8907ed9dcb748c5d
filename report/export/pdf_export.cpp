#include "pdf_export.h"

#include "report/core/string_table.h"
#include "report/engine/prepared_pages.h"
#include "report/model/model_errors.h"

#include <QPageLayout>
#include <QPainter>
#include <QScopeGuard>
#include <algorithm>
#include <canvas.h>
#include <pdf_writer.h>

namespace {

enum : int { kMsgNoPage = 59640, kMsgDescription = 59641 };

QPageLayout layoutOf(const TqpPageInfo &page)
{
    // Paper sizes are kept in tenths of a millimetre; a landscape page keeps
    // them across already, and the layout turns a portrait size itself.
    const QPageSize size(QSizeF(std::min(page.PaperWidth, page.PaperHeight) / 10.0,
                                std::max(page.PaperWidth, page.PaperHeight) / 10.0),
                         QPageSize::Millimeter);
    return QPageLayout(size, page.Orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF());
}

} // namespace

TqpPdfExport::TqpPdfExport(QObject *owner) : TqpExportFilter(owner)
{
    qpRegisterExportFilter(this, qpLoadStr(kMsgDescription), QStringLiteral("*.pdf"));
}

TqpPdfExport::~TqpPdfExport() = default;

void TqpPdfExport::OnBeginDoc()
{
    m_canvas.reset();
    m_writer.reset();
}

void TqpPdfExport::OnEndPage()
{
    TqpEMFPages &pages = Report->GetEMFPages();
    TqpPageInfo &page = pages.GetPages(PageIndex);
    if (!m_writer) {
        // The first page's paper must be set before painting begins.
        m_writer = std::make_unique<TPdfWriter>(Stream);
        m_writer->setCreator(QStringLiteral("Quillpress"));
        // Readers show the document's title in their window and tab.
        m_writer->setTitle(Report->DocumentTitle());
        m_writer->setPageLayout(layoutOf(page));
        m_canvas = std::make_unique<TCanvas>(m_writer.get());
        if (!m_canvas->Painter().isActive())
            throw EWriteError(qpLoadStr(qpMsgFileNotSaved).arg(FileName, QStringLiteral("PDF")));
    } else {
        m_writer->setPageLayout(layoutOf(page));
        m_writer->newPage();
    }
    const TRect dest{0, 0, m_writer->width(), m_writer->height()};
    // Drawn as a page on screen would be, then released again, also when a
    // damaged page stops the drawing.
    const bool onScreen = page.OnScreen;
    page.OnScreen = true;
    const auto restore = qScopeGuard([&pages, &page, onScreen, index = PageIndex] {
        page.OnScreen = onScreen;
        if (!onScreen)
            pages.ReleaseObjects(index);
    });
    pages.Draw(PageIndex, m_canvas.get(), dest);
}

void TqpPdfExport::OnAbortDoc()
{
    // The painter ends into the stream while it still exists; the file is
    // thrown away after.
    m_canvas.reset();
    m_writer.reset();
}

void TqpPdfExport::OnEndDoc()
{
    if (!m_writer)
        throw EWriteError(qpLoadStr(kMsgNoPage).arg(FileName));
    // Ending the painting writes the document into the stream.
    m_canvas.reset();
    const bool written = m_writer->ok();
    m_writer.reset();
    if (!written)
        throw EWriteError(qpLoadStr(qpMsgFileNotSaved).arg(FileName, QStringLiteral("PDF")));
}
