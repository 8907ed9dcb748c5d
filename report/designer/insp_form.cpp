/*
 * Builds the property inspector: a grid of names and values for the selected objects, or for the
 * page when nothing is selected. TProp converts between a value's shown text and a Variant
 * according to its data-type flags. FillInspFields gathers the properties all objects share and
 * adds one row per name through AddProperty. ItemsChanged then sizes the grid and picks the
 * current row through SetItemIndex. SetItemIndex places a single line edit, with its editor and
 * drop-down buttons, over that row. Edits pass through SetItemValue to Commands.OnModify, after
 * which every row is rebuilt. m_applying keeps the designer's change signals from rebuilding rows
 * in the middle of that write.
 */
#include "report/designer/insp_form.h"

#include "platform/modal_seam.h"
#include "report/core/conversions.h"
#include "report/core/exceptions.h"
#include "report/core/names.h"
#include "report/core/string_table.h"
#include "report/designer/color_selector.h"
#include "report/designer/designer_state.h"
#include "report/expr/expr_globals.h"
#include "report/model/page.h"
#include "report/model/report.h"

#include <QColorDialog>
#include <QComboBox>
#include <QHash>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr QRgb kValueColour = qRgb(0, 0, 0x80); // navy
constexpr int kButtonWidth = 14;

// Two decimals with a comma separator: 2.5 becomes "2,50".
QString fixed2(double x) { return QString::number(x, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')); }

// At most four significant digits with a comma separator: 12.5 becomes "12,5".
QString general4(double x) { return QString::number(x, 'g', 4).replace(QLatin1Char('.'), QLatin1Char(',')); }


} // namespace

// Turns a raw value into shown text according to the first matching flag, in the order float,
// boolean, colour, enum. Empty text, and text that does not parse, stays as given. A boolean
// becomes "True" for "true" in any case or any non-zero integer, and "False" for "false" or 0. A
// colour integer found in qpColors shows its name. Any other integer shows "$" and at least six
// upper-case hex digits, so 0x123456 gives "$123456".
void TProp::SetValue(const Variant &v)
{
    Text = v.toString();
    if (Text.isEmpty())
        return;
    if (Has(qpdtFloat)) {
        double x;
        if (qpTryStrToFloat(Text, QLatin1Char(','), x))
            Text = fixed2(x);
    } else if (Has(qpdtBoolean)) {
        int32_t i;
        if (Text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || (qpTryStrToInt(Text, i) && i != 0))
            Text = QStringLiteral("True");
        else if (Text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || (qpTryStrToInt(Text, i) && i == 0))
            Text = QStringLiteral("False");
    } else if (Has(qpdtColor)) {
        int32_t i;
        if (qpTryStrToInt(Text, i)) {
            const quint32 c = quint32(i);
            const auto it = std::find(qpColors, qpColors + qpColorCount, c);
            Text = it != qpColors + qpColorCount ? QLatin1String(qpColorNames[it - qpColors])
                                                 : QStringLiteral("$%1").arg(c, 6, 16, QLatin1Char('0')).toUpper();
        }
    } else if (Has(qpdtEnum) && !EnumValues.isEmpty()) {
        // Looks up the integer among EnumValues and shows the Enum text at the same index. Only
        // indexes present in both lists are searched.
        int32_t i;
        if (qpTryStrToInt(Text, i))
            for (int k = 0; k < EnumValues.size() && k < Enum.size(); ++k)
                if (EnumValues.at(k).toInt() == i) {
                    Text = Enum.at(k);
                    break;
                }
    }
}

// The reverse of SetValue, but the string flag is tested first. A boolean is false only for empty
// text, "0" or "false" in any case. A colour accepts a table name in any case or an integer. Any
// other colour text throws EConvertError, which carries that text. An enum maps its text back to
// EnumValues, or parses the text as an integer when no item matches. A row with none of these
// flags yields null.
Variant TProp::GetValue() const
{
    if (Has(qpdtString) || (Has(qpdtEnum) && EnumValues.isEmpty()))
        return Variant(Text);
    if (Has(qpdtInteger))
        return Variant(qpStrToInt(Text));
    if (Has(qpdtFloat))
        return Variant(qpTypedNumber(Text));
    if (Has(qpdtBoolean))
        return Variant(!(Text.isEmpty() || Text == QLatin1String("0")
                         || Text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0));
    if (Has(qpdtColor)) {
        for (int k = 0; k < qpColorCount; ++k)
            if (Text.compare(QLatin1String(qpColorNames[k]), Qt::CaseInsensitive) == 0)
                return Variant(int(qpColors[k]));
        int32_t i;
        if (!qpTryStrToInt(Text, i))
            throw EConvertError(qpLoadStr(59781).arg(Text));
        return Variant(i);
    }
    if (Has(qpdtEnum)) {
        const int k = Enum.indexOf(Text);
        return k >= 0 && k < EnumValues.size() ? EnumValues.at(k) : Variant(qpStrToInt(Text));
    }
    return Variant::null();
}

// The painted grid of names and values; the edit box and buttons lie over it.
class TqpInspGrid : public QWidget {
public:
    // Takes no focus, so keys reach the line edit. Mouse tracking lets the cursor change over the
    // split line without a button held.
    explicit TqpInspGrid(TqpInspForm *form) : QWidget(form), m_form(form)
    {
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
    }

    // Integer division by the row height: with rows 19 px high, y = 40 is row 2.
    int rowAt(int y) const { return y / m_form->m_rowHeight; }

protected:
    // The current row is drawn sunken, with a dark line above and a light line below. Names are
    // clipped to the column left of the split, values are drawn in navy to its right, and the
    // split line stops at the last row.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        const int h = m_form->m_rowHeight, split = m_form->m_splitPos;
        for (int i = 0; i < m_form->RowCount(); ++i) {
            const QRect row(0, i * h, width(), h);
            if (i == m_form->m_itemIndex) {
                // The current row sunken.
                p.setPen(palette().shadow().color());
                p.drawLine(row.topLeft(), row.topRight());
                p.setPen(palette().light().color());
                p.drawLine(row.bottomLeft(), row.bottomRight());
            } else {
                p.setPen(Qt::gray);
                p.drawLine(row.bottomLeft(), row.bottomRight());
            }
            p.setPen(Qt::black);
            p.drawText(QRect(5, row.top(), split - 7, h), Qt::AlignVCenter | Qt::TextSingleLine,
                       m_form->displayName(i));
            p.setPen(QColor(kValueColour));
            p.drawText(QRect(split + 2, row.top(), width() - split - 2, h), Qt::AlignVCenter | Qt::TextSingleLine,
                       m_form->m_props.at(i).Text);
        }
        p.setPen(Qt::gray);
        p.drawLine(split, 0, split, m_form->RowCount() * h);
    }

    void mousePressEvent(QMouseEvent *e) override
    {
        const int x = int(e->position().x());
        // A press within 2 px of the split line starts dragging it instead of selecting a row.
        if (std::abs(x - m_form->m_splitPos) <= 2) {
            m_dragging = true;
            return;
        }
        const int row = rowAt(int(e->position().y()));
        if (row >= 0 && row < m_form->RowCount()) {
            m_form->SetItemIndex(row);
            m_form->m_edit->setFocus();
        }
    }

    void mouseMoveEvent(QMouseEvent *e) override
    {
        const int x = int(e->position().x());
        if (m_dragging) {
            // The split never goes to 5 px or less. SetSplitPos also ends the automatic widening
            // in ItemsChanged.
            if (x > 5)
                m_form->SetSplitPos(x);
            return;
        }
        setCursor(std::abs(x - m_form->m_splitPos) <= 2 ? Qt::SplitHCursor : Qt::ArrowCursor);
    }

    void mouseReleaseEvent(QMouseEvent *) override { m_dragging = false; }
    // The buttons and edit box sit against the grid's right edge, so they move with every resize.
    void resizeEvent(QResizeEvent *) override { m_form->placeEditor(); }

    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        const int row = rowAt(int(e->position().y()));
        if (row >= 0 && row < m_form->RowCount())
            m_form->RowDoubleClick(row);
    }

private:
    TqpInspForm *m_form;
    bool m_dragging = false;
};

// The edit box and buttons are children of the grid, so they scroll with its rows. The drop list
// is a separate popup window. The object box is editable but read-only, so setEditText can show a
// title that is not one of its items.
TqpInspForm::TqpInspForm(TqpDesignerState *state, QWidget *parent)
    : QWidget(parent), State(state), Commands(state)
{
    setWindowTitle(qpLoadStr(59780));
    setObjectName(QStringLiteral("qpInspForm"));
    m_objectBox = new QComboBox(this);
    m_objectBox->setEditable(true);
    m_objectBox->lineEdit()->setReadOnly(true);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_grid = new TqpInspGrid(this);
    m_scroll->setWidget(m_grid);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(m_objectBox);
    layout->addWidget(m_scroll, 1);

    m_rowHeight = QFontMetrics(font()).height() + 3;
    m_edit = new QLineEdit(m_grid);
    m_edit->setFrame(false);
    m_edit->hide();
    // Keys, double clicks and focus loss on the edit box are handled in eventFilter.
    m_edit->installEventFilter(this);
    m_editorButton = new QToolButton(m_grid);
    m_editorButton->setText(QStringLiteral("…"));
    m_editorButton->setFocusPolicy(Qt::NoFocus);
    m_editorButton->hide();
    m_dropButton = new QToolButton(m_grid);
    m_dropButton->setArrowType(Qt::DownArrow);
    m_dropButton->setFocusPolicy(Qt::NoFocus);
    m_dropButton->hide();
    m_dropList = new QListWidget(this);
    m_dropList->setWindowFlags(Qt::Popup);
    m_dropList->hide();

    connect(m_editorButton, &QToolButton::clicked, this, [this] { openEditor(m_itemIndex); });
    connect(m_dropButton, &QToolButton::clicked, this, [this] {
        if (m_dropList->isVisible())
            m_dropList->hide();
        else
            ShowDropList();
    });
    connect(m_dropList, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        m_dropList->hide();
        SetItemValue(item->text());
    });
    connect(m_objectBox, &QComboBox::activated, this,
            [this](int index) { State->SelectObject(m_objectBox->itemText(index)); });
    // Any change of selection, position or page rebuilds the rows, unless SetItemValue is writing
    // a value at that moment.
    connect(State, &TqpDesignerState::selectionChanged, this, &TqpInspForm::FillInspFields);
    connect(State, &TqpDesignerState::positionChanged, this, &TqpInspForm::FillInspFields);
    connect(State, &TqpDesignerState::pageChanged, this, &TqpInspForm::FillInspFields);
    FillInspFields();
}

QWidget *TqpInspForm::Grid() const { return m_grid; }

// m_names and m_props are parallel lists: index i in each describes row i.
void TqpInspForm::ClearProperties()
{
    m_props.clear();
    m_names.clear();
}

void TqpInspForm::AddProperty(const QString &name, const Variant &value, TqpDataTypes types,
                              const TqpPropEditor &editor, const QStringList &enumItems,
                              const QList<Variant> &enumValues)
{
    TProp prop;
    prop.DataType = types;
    prop.Editor = editor;
    prop.Enum = enumItems;
    prop.EnumValues = enumValues;
    // Must come after the flags and enum lists are set, because SetValue formats the text by them.
    prop.SetValue(value);
    m_names.append(name);
    m_props.append(prop);
}

int TqpInspForm::RowOf(const QString &name) const
{
    for (int i = 0; i < m_names.size(); ++i)
        if (qpSameName(m_names.at(i), name))
            return i;
    return -1;
}

namespace {

// The alias table: messages from 58001 up to the first missing one, each
// "name=alias"; an entry without an alias is left out.
const QHash<QString, QString> &propertyAliases()
{
    // Built once, on first use. For example, "Left=Links" maps Left to Links. An entry such as
    // "Left=", or one starting with "=", is skipped.
    static const QHash<QString, QString> aliases = [] {
        QHash<QString, QString> table;
        for (int id = 58001; qpHasStr(id); ++id) {
            const QString entry = qpLoadStr(id);
            const qsizetype eq = entry.indexOf(QLatin1Char('='));
            if (eq > 0 && eq + 1 < entry.size())
                table.insert(entry.left(eq), entry.mid(eq + 1));
        }
        return table;
    }();
    return aliases;
}

} // namespace

QString TqpInspForm::displayName(int row) const
{
    const QString &name = m_names.at(row);
    // Falls back to the property name when localizing is off or the name has no alias.
    return m_localizedNames ? propertyAliases().value(name, name) : name;
}

void TqpInspForm::SetLocalizedNames(bool on)
{
    m_localizedNames = on;
    m_grid->update();
}

void TqpInspForm::FillInspFields()
{
    // Set while SetItemValue writes through Commands. The designer's signals then arrive here and
    // are ignored; SetItemValue rebuilds the rows itself afterwards.
    if (m_applying)
        return;
    TqpPage *page = State->Page();
    ClearProperties();
    m_titleObject = nullptr;
    m_titleName.clear();
    if (!page) {
        ItemsChanged();
        return;
    }
    const QList<TqpView *> sel = State->Selection();
    QList<TqpObject *> objects;
    for (TqpView *v : sel)
        objects.append(v);
    if (objects.isEmpty())
        objects.append(page);

    // Keeps the first object's named properties that have a non-zero type, then drops every name
    // another object lacks. With two or more objects it also drops properties flagged for one
    // object only. The GetPropRec call there cannot be null, because the names came from that
    // object's list.
    QStringList names;
    for (const TqpPropRec &rec : objects.first()->PropList())
        if (rec.PropType)
            names.append(rec.PropName);
    for (int i = 1; i < objects.size(); ++i)
        names.erase(std::remove_if(names.begin(), names.end(),
                                   [o = objects.at(i)](const QString &n) { return !o->GetPropRec(n); }),
                    names.end());
    if (objects.size() >= 2)
        names.erase(std::remove_if(names.begin(), names.end(),
                                   [o = objects.first()](const QString &n) {
                                       return o->GetPropRec(n)->PropType & (1u << qpdtOneObject);
                                   }),
                    names.end());
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });

    // Only no selection (the page, named by its 1-based index) or a single object gets a title
    // object. A multiple selection leaves it null, so property editors do not open and the object
    // box shows no name.
    if (sel.isEmpty()) {
        m_titleObject = page;
        m_titleName = QStringLiteral("Page%1").arg(State->CurPageIndex + 1);
    } else if (sel.size() == 1) {
        m_titleObject = sel.first();
        m_titleName = sel.first()->Name;
    }

    const bool dialog = page->PageType == ptDialog;
    TqpObject *last = objects.last();
    for (const QString &name : std::as_const(names)) {
        // Type, editor and enum lists come from the last object's record.
        const TqpPropRec *rec = last->GetPropRec(name);
        const bool editorOnly = (rec->PropType & (1u << qpdtHasEditor)) && !(rec->PropType & (1u << qpdtString));
        Variant value(QStringLiteral("-"));
        if (editorOnly) {
            value = Variant(QStringLiteral("(") + name + QStringLiteral(")"));
        } else {
            // Objects that disagree on a value's text show an empty value. For example, two texts
            // at Left 10 and 20 show nothing.
            bool first = true;
            for (TqpObject *o : std::as_const(objects)) {
                const Variant read = o->GetPropValue(name);
                if (first)
                    value = read;
                else if (read.toString() != value.toString())
                    value = Variant(QString());
                first = false;
            }
        }
        TqpDataTypes types = rec->PropType;
        const bool size = types & (1u << qpdtSize);
        // Sizes are converted to the chosen units with two decimals, except on dialog pages or in
        // pixels, where four significant digits are shown.
        const bool inUnits = size && !dialog && State->Units != ruPixels;
        if (size && !value.toString().isEmpty()) {
            const double x = value.toReal();
            value = Variant(inUnits ? fixed2(PointsToUnits(x, State->Units)) : general4(x));
        }
        // A flag set of size alone gets a float or integer flag too, so that TProp's conversions
        // have a branch for it.
        if (types == (1u << qpdtSize))
            types = inUnits ? qpdt({qpdtFloat, qpdtSize}) : qpdt({qpdtInteger, qpdtSize});
        AddProperty(name, value, types, rec->PropEditor, rec->Enum, rec->EnumValues);
        // Sizes are already in their shown form.
        if (size)
            m_props.last().Text = value.toString();
    }
    ItemsChanged();
}

void TqpInspForm::ItemsChanged()
{
    // The minimum height makes the scroll area scroll once the rows outgrow it.
    m_grid->setMinimumHeight(RowCount() * m_rowHeight);
    if (m_splitAuto) {
        // Until the operator places the split himself, the name column grows
        // to the longest name it has shown, so that no name is cut.
        int widest = 0;
        for (int i = 0; i < RowCount(); ++i)
            widest = std::max(widest, m_grid->fontMetrics().horizontalAdvance(displayName(i)));
        // The column only ever widens, and never past kWidestAutoSplit. For example, a widest name
        // of 85 px moves a narrower split to 95.
        if (widest + 10 > m_splitPos)
            placeSplit(std::min(widest + 10, kWidestAutoSplit));
    }
    // The same property stays current across refills. If it is gone, the first row is chosen, or
    // none when there are no rows.
    int row = RowOf(m_currentName);
    if (row < 0)
        row = RowCount() > 0 ? 0 : -1;
    // Cleared so SetItemIndex does not apply a pending edit to an index from the previous row
    // list.
    m_itemIndex = -1;
    SetItemIndex(row);
    refillObjectBox();
    m_grid->update();
}

void TqpInspForm::refillObjectBox()
{
    // The box's signals are blocked while its list and text are rebuilt.
    const QSignalBlocker block(m_objectBox);
    m_objectBox->clear();
    if (TqpPage *page = State->Page())
        for (const TqpView *v : std::as_const(page->Items))
            m_objectBox->addItem(v->Name);
    // Pages follow the current page's objects, named Page1, Page2 and so on.
    for (int i = 1; i <= State->Report->Pages.GetCount(); ++i)
        m_objectBox->addItem(QStringLiteral("Page%1").arg(i));
    QString shown;
    if (auto *v = dynamic_cast<TqpView *>(m_titleObject))
        shown = m_titleName + QStringLiteral(": ") + v->ClassName();
    else if (m_titleObject)
        shown = m_titleName + QStringLiteral(": TqpPage");
    m_objectBox->setEditText(shown);
}

QSize TqpInspForm::sizeHint() const
{
    // The name column plus 150 px for values.
    return QSize(m_splitPos + 150, QWidget::sizeHint().height());
}

void TqpInspForm::Grow()
{
    show();
    raise();
    SetFolded(false);
}

void TqpInspForm::SetFolded(bool folded)
{
    m_folded = folded;
    m_objectBox->setVisible(!folded);
    m_scroll->setVisible(!folded);
    // Only the object box and grid are hidden; the owner is told so it can change the window's
    // height.
    emit heightChanged();
}

void TqpInspForm::SetSplitPos(int pos)
{
    m_splitAuto = false;
    placeSplit(pos);
}

void TqpInspForm::placeSplit(int pos)
{
    // An automatic or dragged split is kept at 20 px or more.
    m_splitPos = std::max(pos, 20);
    placeEditor();
    m_grid->update();
}

// True for rows whose value is typed freely: not boolean, colour, enum or editor-only. Only these
// are applied when focus leaves the edit box.
bool TqpInspForm::typedRow(int row) const
{
    const TProp &p = m_props.at(row);
    const bool editorOnly = p.Has(qpdtHasEditor) && !p.Has(qpdtString);
    return !(p.Has(qpdtBoolean) || p.Has(qpdtColor) || p.Has(qpdtEnum) || editorOnly);
}

void TqpInspForm::SetItemIndex(int index)
{
    // Only a too-large index is clamped. A negative index means no current row and hides the edit
    // box and buttons.
    if (index >= RowCount())
        index = RowCount() - 1;
    // A changed value is written before the current row changes; staying on the same row keeps it
    // pending.
    if (m_itemIndex >= 0 && m_itemIndex < RowCount() && m_edit->isModified() && index != m_itemIndex)
        applyEdit();
    m_itemIndex = index;
    m_dropList->hide();
    if (index < 0) {
        m_edit->hide();
        m_editorButton->hide();
        m_dropButton->hide();
        return;
    }
    m_currentName = m_names.at(index);
    const TProp &p = m_props.at(index);
    m_edit->setText(p.Text);
    m_edit->setModified(false);
    m_edit->selectAll();
    // Editor-only rows are read-only text. Their value changes only through the editor button.
    m_edit->setReadOnly(p.Has(qpdtHasEditor) && !p.Has(qpdtString));
    m_editorButton->setVisible(p.Has(qpdtHasEditor));
    m_dropButton->setVisible(p.Has(qpdtBoolean) || p.Has(qpdtColor) || p.Has(qpdtEnum));
    placeEditor();
    m_edit->show();
    // Scrolls so the row's middle is visible, with a margin of one row height.
    m_scroll->ensureVisible(0, index * m_rowHeight + m_rowHeight / 2, 0, m_rowHeight);
    m_grid->update();
}

void TqpInspForm::placeEditor()
{
    if (m_itemIndex < 0)
        return;
    // Placed one pixel inside the row's lines. Buttons fill from the grid's right edge, 14 px
    // each, the editor button rightmost. For example, width 200, split 80 and both buttons shown
    // gives an edit box at x 82 that is 90 px wide. The box is at least 10 px wide.
    const int top = m_itemIndex * m_rowHeight + 1, h = m_rowHeight - 2;
    int right = m_grid->width();
    for (QToolButton *b : {m_editorButton, m_dropButton})
        if (!b->isHidden()) {
            right -= kButtonWidth;
            b->setGeometry(right, top, kButtonWidth, h);
        }
    m_edit->setGeometry(m_splitPos + 2, top, std::max(right - m_splitPos - 2, 10), h);
}

void TqpInspForm::applyEdit() { SetItemValue(m_edit->text()); }

void TqpInspForm::SetItemValue(const QString &text)
{
    const int row = m_itemIndex;
    if (row < 0)
        return;
    // Cleared first so that the SetItemIndex calls made by the refill below do not write the same
    // text again.
    m_edit->setModified(false);
    const QString name = m_names.at(row);
    TProp &p = m_props[row];
    // An empty Name is not written to the row's text. The row's current name is applied instead.
    if (!(text.isEmpty() && qpSameName(name, QStringLiteral("Name"))))
        p.Text = text;
    try {
        // GetValue may throw for text that does not convert. m_applying is reset on that path too.
        const Variant value = p.GetValue();
        m_applying = true;
        Commands.OnModify(name, p.DataType, value);
        m_applying = false;
    } catch (const EqpError &e) {
        m_applying = false;
        UiSeam::MessageBox(this, QMessageBox::Warning, qpLoadStr(59784), e.message(), QMessageBox::Ok);
    }
    // The grid shows what the objects hold now, whether the value was taken or not.
    m_currentName = name;
    FillInspFields();
    // Falls back to row 0 when the refill left fewer rows.
    SetItemIndex(row < RowCount() ? row : 0);
}

void TqpInspForm::openEditor(int row)
{
    // Needs an editor and a title object, so it does nothing on a multiple selection.
    if (row < 0 || !m_props.at(row).Editor || !m_titleObject)
        return;
    m_props.at(row).Editor(m_titleObject);
    // The editor may have changed the object, so the designer is told and the rows are rebuilt.
    State->AfterChange();
    FillInspFields();
}

void TqpInspForm::RowDoubleClick(int row)
{
    SetItemIndex(row);
    const TProp &p = m_props.at(row);
    // An editor takes precedence over the colour, boolean and enum actions.
    if (p.Has(qpdtHasEditor)) {
        openEditor(row);
    } else if (p.Has(qpdtColor)) {
        QColorDialog dialog(this);
        try {
            dialog.setCurrentColor(qpToQColor(quint32(p.GetValue().toInt())));
        } catch (const EqpError &) {
            // A colour the objects do not share starts the dialog at black.
        }
        if (UiSeam::ShowModal(&dialog) == QDialog::Accepted)
            SetItemValue(
                QStringLiteral("$%1").arg(qpFromQColor(dialog.selectedColor()), 6, 16, QLatin1Char('0')).toUpper());
    } else if (p.Has(qpdtBoolean)) {
        // Any text other than "True", including an empty mixed value, becomes "True".
        SetItemValue(p.Text == QLatin1String("True") ? QStringLiteral("False") : QStringLiteral("True"));
    } else if (p.Has(qpdtEnum) && !p.Enum.isEmpty()) {
        const int k = p.Enum.indexOf(p.Text);
        // Steps to the next item and wraps. Unknown text starts at the first item, so with A, B, C
        // the text C becomes A.
        SetItemValue(p.Enum.at(k < 0 || k + 1 >= p.Enum.size() ? 0 : k + 1));
    }
}

void TqpInspForm::ShowDropList()
{
    if (m_itemIndex < 0)
        return;
    const TProp &p = m_props.at(m_itemIndex);
    QStringList items;
    if (p.Has(qpdtBoolean))
        items = {QStringLiteral("False"), QStringLiteral("True")};
    else if (p.Has(qpdtColor))
        for (int k = 0; k < qpColorCount; ++k)
            items.append(QLatin1String(qpColorNames[k]));
    else if (p.Has(qpdtEnum))
        items = p.Enum;
    if (items.isEmpty())
        return;
    m_dropList->clear();
    m_dropList->addItems(items);
    const int current = items.indexOf(m_edit->text());
    if (current >= 0)
        m_dropList->setCurrentRow(current);
    int widest = 0;
    for (const QString &s : std::as_const(items))
        widest = std::max(widest, m_dropList->fontMetrics().horizontalAdvance(s));
    const int rowH = m_dropList->sizeHintForRow(0);
    // Shows at most eight rows, with 16 px added for the scroll bar when there are more. For
    // example, three items of 16 px give a height of 52.
    const bool scrolled = items.size() > 8;
    const int w = widest + 8 + (scrolled ? 16 : 0);
    const int h = rowH * int(scrolled ? 8 : items.size()) + 4;
    // Opens under the edit box, at the start of the value column. A list wider than that column is
    // moved left to end at the grid's right edge, and it never starts left of screen x 0.
    const QPoint under = m_edit->mapToGlobal(QPoint(0, m_edit->height()));
    int x = m_grid->mapToGlobal(QPoint(m_splitPos, 0)).x();
    if (w > m_grid->width() - m_splitPos)
        x = m_grid->mapToGlobal(QPoint(m_grid->width(), 0)).x() - w;
    m_dropList->setGeometry(std::max(x, 0), under.y(), w, h);
    m_dropList->show();
    m_dropList->setFocus();
}

bool TqpInspForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only the edit box is handled, and only while there is a current row.
    if (watched != m_edit || m_itemIndex < 0)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const TProp &p = m_props.at(m_itemIndex);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter opens the editor on editor rows, and otherwise writes the value only if it was
            // changed.
            if (p.Has(qpdtHasEditor))
                openEditor(m_itemIndex);
            else if (m_edit->isModified())
                applyEdit();
            return true;
        case Qt::Key_Escape:
            // Escape restores the row's text without writing anything.
            m_edit->setText(p.Text);
            m_edit->setModified(false);
            m_edit->selectAll();
            return true;
        case Qt::Key_Up:
            // Up and Down move rows through SetItemIndex, which first writes a changed value.
            if (m_itemIndex > 0)
                SetItemIndex(m_itemIndex - 1);
            return true;
        case Qt::Key_Down:
            if (m_itemIndex + 1 < RowCount())
                SetItemIndex(m_itemIndex + 1);
            return true;
        default:
            break;
        }
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        // A double click in the edit box acts as a double click on its row.
        RowDoubleClick(m_itemIndex);
        return true;
    } else if (event->type() == QEvent::FocusOut) {
        auto *focus = static_cast<QFocusEvent *>(event);
        // Leaving for the drop-down list is not leaving the inspector.
        if (focus->reason() != Qt::PopupFocusReason && m_edit->isModified() && typedRow(m_itemIndex))
            applyEdit();
    }
    return QWidget::eventFilter(watched, event);
}
