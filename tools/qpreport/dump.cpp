/*
 * Writes a readable listing of a report file to standard output, choosing by extension between a
 * prepared report and a template. A prepared report is listed page by page, and each page's
 * objects are loaded only while that page prints. A template is loaded once with a callback that
 * deletes every object at once and keeps only its stream offset per page. dumpPage then seeks to
 * each offset, reads the object back alone, prints its properties and frees it. Errors and stop
 * signals leave as EqpError for the caller to report.
 */
#include "dump.h"

#include "report/core/conversions.h"
#include "report/core/exceptions.h"
#include "report/core/stop_request.h"
#include "report/engine/prepared_pages.h"
#include "report/model/model_globals.h"
#include "report/model/report.h"

#include <QDateTime>
#include <QFile>
#include <cstdio>
#include <memory>

namespace {

void out(const QString &s)
{
    // Each call writes one UTF-8 line; the newline is appended here, not taken from the text.
    std::fputs(s.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

QString dateText(double days)
{
    QDate d;
    QTime t;
    // qpDecodeDateTime splits the stored day count into a date and a time, printed as an ISO date
    // followed by HH:mm:ss.
    qpDecodeDateTime(days, d, t);
    return d.toString(Qt::ISODate) + QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss"));
}

// Lines one per output line, indented, so multi-line texts stay readable.
void outLines(const QString &indent, const QString &title, const QStringList &lines)
{
    // An empty list prints nothing, not even its title line.
    if (lines.isEmpty())
        return;
    out(indent + title + QLatin1Char(':'));
    for (const QString &line : lines)
        out(indent + QLatin1String("  | ") + line);
}

void dumpObject(TqpView *view)
{
    out(QStringLiteral("    object %1 (%2)").arg(view->Name, view->ClassName()));
    // The property list is the object's own description of its stored
    // settings; lists and scripts follow as lines.
    for (const TqpPropRec &rec : view->PropList()) {
        // Memo is left out of the property loop because it is printed below, one line per entry.
        if (rec.PropName.compare(QLatin1String("Memo"), Qt::CaseInsensitive) == 0)
            continue;
        const Variant v = view->GetPropValue(rec.PropName);
        // Null and empty values are skipped, so only properties that hold something appear.
        if (!v.isNull() && !v.isEmpty())
            out(QStringLiteral("      %1 = %2").arg(rec.PropName, v.toString()));
    }
    outLines(QStringLiteral("      "), QStringLiteral("Memo"), view->Memo);
    outLines(QStringLiteral("      "), QStringLiteral("Script"), view->Script);
}

// A stop signal ends a long listing where it stands.
void checkStop()
{
    // The exception carries no text; main's fail puts the stop signal's own message in its place
    // when one is set.
    if (qpStopRequested())
        throw EqpError(QString());
}

// The page's settings, then its objects read back one at a time from their
// entries in the stream, so the listing never holds more than one object.
void dumpPage(TqpPages &pages, int index, QIODevice &stream, const QList<qint64> &entries)
{
    TqpPage *page = pages.GetPages(index);
    const bool dialog = page->PageType == ptDialog;
    out(QStringLiteral("page %1 \"%2\" %3%4").arg(index).arg(page->Name, dialog ? QStringLiteral("dialog")
                                                                                 : QStringLiteral("report"),
                                                          page->Visible ? QString() : QStringLiteral(" hidden")));
    out(QStringLiteral("  paper %1, %2 x %3 (0.1 mm), %4, bin %5")
            .arg(page->PaperSize)
            .arg(page->PaperWidth)
            .arg(page->PaperHeight)
            .arg(page->Orientation == poLandscape ? QStringLiteral("landscape") : QStringLiteral("portrait"))
            .arg(page->PaperBin == qpDefaultBin ? QStringLiteral("default") : QString::number(page->PaperBin)));
    out(QStringLiteral("  margins %1 %2 %3 %4, use margins %5, columns %6 gap %7, print to previous page %8")
            .arg(page->Margins.Left)
            .arg(page->Margins.Top)
            .arg(page->Margins.Right)
            .arg(page->Margins.Bottom)
            .arg(page->UseMargins ? "yes" : "no")
            .arg(page->ColCount)
            .arg(page->ColGap)
            .arg(page->PrintToPrevPage ? "yes" : "no"));
    out(QStringLiteral("  window \"%1\" at %2,%3 size %4x%5, border %6, position %7, colour 0x%8")
            .arg(page->Caption)
            .arg(page->Left)
            .arg(page->Top)
            .arg(page->Width)
            .arg(page->Height)
            .arg(page->BorderStyle)
            .arg(page->Position)
            .arg(page->Color, 8, 16, QLatin1Char('0')));
    outLines(QStringLiteral("  "), QStringLiteral("script"), page->Script);
    for (const qint64 entry : entries) {
        checkStop();
        // Each entry is an offset recorded during the first load; a seek that fails raises with
        // the device's error text.
        if (!stream.seek(entry))
            throw EqpError(stream.errorString());
        // A null result skips the entry; otherwise the unique_ptr frees the object at the end of
        // this pass.
        std::unique_ptr<TqpView> view(pages.ReadObjectEntry(stream));
        if (!view)
            continue;
        // If reading put the object into the page's items, it is taken out here, so the page keeps
        // no pointer to an object that is about to be deleted.
        page->Items.removeOne(view.get());
        view->Loaded();
        dumpObject(view.get());
    }
}

void dumpEntries(const char *title, const TqpVariables &entries)
{
    // Entries print in the list's order as the title, then the quoted name, then the quoted value.
    for (int i = 0; i < entries.Count(); ++i)
        out(QStringLiteral("  %1 \"%2\" = \"%3\"").arg(QLatin1String(title), entries.GetName(i),
                                                           entries.GetValue(i).toString()));
}

// A prepared report: per page its paper and the objects as they print.
void dumpPrepared(const QString &fileName)
{
    TqpReport report;
    TqpEMFPages &pages = report.GetEMFPages();
    pages.LoadFromFile(fileName);
    out(QStringLiteral("prepared report %1, %2 pages, printer \"%3\"")
            .arg(fileName)
            .arg(pages.GetCount())
            .arg(report.PrinterName));
    // The stop check comes before a page's objects are loaded, so a stop never leaves a page
    // loaded.
    for (int i = 0; i < pages.GetCount(); ++i) {
        checkStop();
        const TqpPageInfo &info = pages.GetPages(i);
        out(QStringLiteral("page %1").arg(i + 1));
        out(QStringLiteral("  paper %1, %2 x %3 (0.1 mm), %4, bin %5")
                .arg(info.PaperSize)
                .arg(info.PaperWidth)
                .arg(info.PaperHeight)
                .arg(info.Orientation == poLandscape ? QStringLiteral("landscape") : QStringLiteral("portrait"))
                .arg(info.PaperBin));
        out(QStringLiteral("  margins %1 %2 %3 %4, use margins %5, sheet %6 x %7")
                .arg(info.Margins.Left)
                .arg(info.Margins.Top)
                .arg(info.Margins.Right)
                .arg(info.Margins.Bottom)
                .arg(info.UseMargins ? "yes" : "no")
                .arg(info.PrnInfo.SheetWidth)
                .arg(info.PrnInfo.SheetHeight));
        // One page's objects at a time, so a long report is dumped in little memory.
        pages.ObjectsToPage(i);
        for (const TqpView *view : std::as_const(info.Page->Items)) {
            out(QStringLiteral("    object %1 (kind %2, %3) at %4,%5 size %6x%7")
                    .arg(view->Name)
                    .arg(view->Kind)
                    .arg(view->ClassName())
                    .arg(view->Left)
                    .arg(view->Top)
                    .arg(view->Width)
                    .arg(view->Height));
            if (!view->Tag.isEmpty())
                out(QStringLiteral("      Tag = %1").arg(view->Tag));
            outLines(QStringLiteral("      "), QStringLiteral("Memo"), view->Memo);
        }
        // This pairs with the ObjectsToPage above for the same index before the next page is
        // loaded.
        pages.ReleaseObjects(i);
    }
}

} // namespace

int cmdDump(const QStringList &args)
{
    // Any other count of arguments is a usage error, thrown so that main prints it as a single
    // line.
    if (args.size() != 1)
        throw EqpError(QStringLiteral("usage: qpreport dump FILE.qpf|FILE.qpp"));
    qpInitModelGlobals();
    qpPrinterStartup();
    // The extension alone, in any letter case, decides the kind: ".qpp" is a prepared report, and
    // any other file is read as a template.
    if (args[0].endsWith(QLatin1String(".qpp"), Qt::CaseInsensitive)) {
        dumpPrepared(args[0]);
        return 0;
    }
    QFile file(args[0]);
    if (!file.open(QIODevice::ReadOnly))
        throw EqpError(QStringLiteral("cannot read %1: %2").arg(args[0], file.errorString()));
    TqpReport report;
    // The first reading keeps the pages, the dictionary and the report's
    // settings, and only where each object's entry starts: a template of
    // many objects is listed in little memory.
    QList<QList<qint64>> entries;
    // During the load each object is freed at once, and only its entry offset is kept, grouped by
    // page index.
    report.Pages.OnObjectRead = [&entries](TqpView *view, int pageIndex, qint64 entry) {
        delete view;
        // The outer list grows up to the page index, e.g. a first object on page 2 appends three
        // lists, so that entries[2] exists; pages with no objects keep empty lists.
        while (entries.size() <= pageIndex)
            entries.append(QList<qint64>());
        entries[pageIndex].append(entry);
        checkStop();
    };
    QString error;
    // The load reports errors through the box rather than throwing, so the last text is kept and
    // raised once the load returns.
    qpReportUi.ErrorBox = [&error](const QString &text, const QString &) { error = text; };
    // The dump shows a protected template without asking, as the stored
    // password is plain hexadecimal anyway.
    qpReportUi.AskPassword = [&report](QString &typed) {
        typed = report.Password;
        return true;
    };
    report.LoadFromStream(file);
    // This is cleared before dumpPage reads the objects again, or the callback would record and
    // delete the objects read back.
    report.Pages.OnObjectRead = nullptr;
    checkStop();
    // A captured load error ends the command before any listing is printed.
    if (!error.isEmpty())
        throw EqpError(args[0] + QLatin1String(": ") + error);
    out(QStringLiteral("template %1, version %2").arg(args[0]).arg(qpVersion));
    out(QStringLiteral("printer \"%1\"%2, two passes %3")
            .arg(report.PrinterName, report.PrintToDefault ? QStringLiteral(" (not switched to)") : QString(),
                 report.DoublePassReport ? QStringLiteral("yes") : QStringLiteral("no")));
    out(QStringLiteral("name \"%1\", author \"%2\", version %3.%4.%5.%6")
            .arg(report.ReportName, report.Author, report.VersionMajor, report.VersionMinor, report.VersionRelease,
                 report.VersionBuild));
    out(QStringLiteral("created %1, changed %2, password protected %3")
            .arg(dateText(report.CreateDate), dateText(report.LastChange),
                 report.PasswordProtected ? QStringLiteral("yes") : QStringLiteral("no")));
    outLines(QString(), QStringLiteral("description"), qpTextLines(report.Description));
    for (int i = 0; i < report.Pages.GetCount(); ++i)
        dumpPage(report.Pages, i, file, entries.value(i));
    out(QStringLiteral("dictionary"));
    dumpEntries("variable", report.Dictionary.Variables);
    dumpEntries("alias", report.Dictionary.FieldAliases);
    dumpEntries("band source", report.Dictionary.BandDatasources);
    return 0;
}
