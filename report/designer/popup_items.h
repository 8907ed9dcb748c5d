#pragma once
// The items a selected object adds to the designer's page popup menu, by
// its kind: "Sıkıştır" for every object that stretches, the flags and the
// display format of a text object, the flags of a band. A check item shows
// the object's state; used, it sets that state on every selected object
// that has the property and may be modified, as one undoable change.

class QMenu;
class TqpDesignerState;
class TqpView;

void qpDefinePopupMenu(QMenu *menu, TqpView *view, TqpDesignerState *state);
