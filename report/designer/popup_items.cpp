/*
 * Builds a selected object's popup items from two tables of property names and string ids, one for
 * text objects and one for bands, plus the shared stretch flag. addFlag adds a check item only
 * when the object has the property. When triggered, it records one undo action and sets the new
 * value on each target that has the property and is not restricted. It then redraws and reports a
 * selection change.
 */
#include "report/designer/popup_items.h"

#include "report/core/string_table.h"
#include "report/designer/designer_state.h"
#include "report/model/band_view.h"
#include "report/model/model_globals.h"
#include "report/model/view.h"

#include <QMenu>

namespace {

// A bit in a view's Restrictions. Views that have it set are left out of a flag change, and the
// display format item is disabled for them.
constexpr quint8 kModifyRestriction = 0x08;

struct FlagItem {
    const char *property;
    int text;
};

// The text object's flags after "Sıkıştır", then its display format.
constexpr FlagItem kTextFlags[] = {
    {"WordWrap", 59760},  {"WordBreak", 59761}, {"AutoWidth", 59762},  {"TextOnly", 59763},
    {"Suppress", 59764},  {"HideZeros", 59765}, {"Underlines", 59766}, {"RTLReading", 59767},
};
constexpr int kDisplayFormat = 59768;

// The band's flags; the first three concern every selected object, the
// others the band the menu was opened on.
constexpr FlagItem kBandFlags[] = {
    {"FormNewPage", 55194}, {"PrintIfSubsetEmpty", 55195}, {"Breaked", 55196},
    {"OnFirstPage", 55231}, {"OnLastPage", 55232},         {"RepeatHeader", 55233},
    {"PrintChildIfInvisible", 55440},
};
constexpr int kSharedBandFlags = 3;
constexpr FlagItem kStretched{"Stretched", 55190};

bool hasProperty(TqpView *v, const QString &name)
{
    // A band's list follows its type, which may have changed since it was made.
    v->ClearPropList();
    return v->GetPropRec(name) != nullptr;
}

void addFlag(QMenu *menu, TqpDesignerState *state, TqpView *view, const FlagItem &item, bool wholeSelection)
{
    const QString name = QLatin1String(item.property);
    if (!hasProperty(view, name))
        return;
    QAction *a = menu->addAction(qpLoadStr(item.text));
    a->setCheckable(true);
    a->setChecked(view->GetPropValue(name).toBool());
    a->setEnabled(!qpDesignerRestricted(qpdrDontModifyObj));
    // The menu is the connection's context, so the handler goes away with the menu.
    QObject::connect(a, &QAction::triggered, menu, [state, view, name, wholeSelection](bool on) {
        QList<TqpView *> targets;
        for (TqpView *v : wholeSelection ? state->Selection() : QList<TqpView *>{view})
            if (!(v->Restrictions & kModifyRestriction) && hasProperty(v, name))
                targets << v;
        // With no target left, no undo action is recorded and nothing changes.
        if (targets.isEmpty())
            return;
        // One undo action covers every target of this change.
        state->AddUndoAction(acEdit, targets);
        for (TqpView *v : targets)
            v->SetPropValue(name, Variant(on));
        state->Redraw();
        state->SelectionChanged();
    });
}

} // namespace

void qpDefinePopupMenu(QMenu *menu, TqpView *view, TqpDesignerState *state)
{
    menu->addSeparator();
    // A page footer band gets a second separator instead of the stretch flag.
    if (view->Kind == vkBand && view->FrameTyp == btPageFooter)
        menu->addSeparator();
    else
        addFlag(menu, state, view, kStretched, true);
    if (view->Kind == vkText) {
        for (const FlagItem &item : kTextFlags)
            addFlag(menu, state, view, item, true);
        QAction *format = menu->addAction(qpLoadStr(kDisplayFormat));
        format->setEnabled(!qpDesignerRestricted(qpdrDontModifyObj) && !(view->Restrictions & kModifyRestriction));
        // The same editor as the inspector's "DisplayFormat" row.
        QObject::connect(format, &QAction::triggered, menu, [view] {
            // The editor hook may be unset, in which case the item does nothing.
            if (qpMemoEditor)
                qpMemoEditor(view);
        });
    } else if (view->Kind == vkBand) {
        for (int i = 0; i < int(std::size(kBandFlags)); ++i)
            addFlag(menu, state, view, kBandFlags[i], i < kSharedBandFlags);
    }
}
