/*
 * Routes a report script's name reads and function calls to the global parser's callbacks, the
 * same ones report texts use. It sorts assignments in this order: an existing global variable, a
 * dictionary variable of the current report, the names MODALRESULT, CURY and PROGRESS, an object
 * property, and finally a new global variable. Interrupted lets the progress window's events
 * through at most every 20 ms, and it stops a script once either the master report or the current
 * report is terminated.
 */
#include "report/model/report_interpreter.h"

#include "report/core/conversions.h"
#include "report/expr/expr_globals.h"
#include "report/expr/parser.h"
#include "report/expr/variables.h"
#include "report/model/model_globals.h"
#include "report/model/page.h"
#include "report/model/property_path.h"
#include "report/model/report.h"

// Empty until a dialog page's window installs it; while it is empty, SetValue drops MODALRESULT
// without effect.
std::function<void(int result)> qpDialogModalResult;

namespace {

// How often a long script lets the progress window's events through.
constexpr qint64 kEventIntervalMs = 20;

} // namespace

bool TInterpretator::Interrupted()
{
    // The first call, before the timer has started, always lets events through; after that it does
    // so at most once per kEventIntervalMs, so a tight loop of statements does not pay for event
    // processing on every step.
    if (qpProgressUi.LetEventsThrough && (!m_sinceEvents.isValid() || m_sinceEvents.hasExpired(kEventIntervalMs))) {
        m_sinceEvents.start();
        qpProgressUi.LetEventsThrough();
    }
    auto *master = dynamic_cast<TqpReport *>(MasterReport);
    // A stop requested through the base interpreter is copied onto the master report, so the
    // build's loops outside the script end as well.
    const bool stopRequested = TqpInterpretator::Interrupted();
    if (stopRequested && master)
        master->Terminated = true;
    const auto *current = dynamic_cast<const TqpReport *>(CurReport);
    // A cancel in the progress window terminates a report, so checking both flags also stops a
    // script that runs for a report other than the master.
    return stopRequested || (master && master->Terminated) || (current && current->Terminated);
}

void TInterpretator::GetValue(const QString &name, Variant &value)
{
    // Without a name callback the value stays as the caller passed it.
    if (qpParser->OnGetValue)
        qpParser->OnGetValue(name, value);
}

void TInterpretator::DoFunction(const QString &name, const Variant &p1, const Variant &p2, const Variant &p3,
                                Variant &value)
{
    if (qpParser->OnFunction)
        qpParser->OnFunction(name, p1, p2, p3, value);
}

void TInterpretator::SetValue(const QString &name, const Variant &value)
{
    // An existing global variable wins over a dictionary variable of the same name, and both win
    // over the special names and object properties.
    if (qpVariables->IndexOf(name) >= 0) {
        qpVariables->SetVariable(name, value);
        return;
    }
    if (auto *report = dynamic_cast<TqpReport *>(CurReport); report && report->Dictionary.IsVariable(name)) {
        report->Dictionary.Variables.SetVariable(name, value);
        return;
    }
    // The special names match in any letter case.
    const QString upper = qpUpperCase(name);
    if (upper == QLatin1String("MODALRESULT")) {
        const auto *page = dynamic_cast<const TqpPage *>(CurPage);
        if (page && page->PageType == ptDialog && qpDialogModalResult)
            qpDialogModalResult(value.toInt());
        return;
    }
    if (upper == QLatin1String("CURY")) {
        // Before the page's Y moves, a band with pending break requests is told to keep its
        // current Y.
        if (CurBand && CurBand->HasBreakRequests())
            CurBand->KeepCurrentY();
        if (CurPage)
            CurPage->SetCurY(value.toInt());
        return;
    }
    if (upper == QLatin1String("PROGRESS")) {
        // The value becomes the progress window's label with an empty prefix; it is dropped when
        // no window is installed.
        if (qpProgressUi.SetLabel)
            qpProgressUi.SetLabel(QString(), value.toString());
        return;
    }
    TqpObject *object = nullptr;
    QString property;
    // When the path names no object, or the object has no property record of that name, the value
    // is stored as a global variable under the whole name.
    ResolvePropertyPath(name, object, property);
    if (object && object->GetPropRec(property))
        object->SetPropValue(property, value);
    else
        qpVariables->SetVariable(name, value);
}
