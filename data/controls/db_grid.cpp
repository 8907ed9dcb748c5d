/*
 * Binds a QTableView to a data set. TDBGridModel shows the data set's records as rows, and the
 * configured columns (or, with none set, every field) as columns, reading the values of one row at
 * a time through a one-row cache. TDBGridDelegate opens a line editor on a cell of the current
 * record and writes its text back into the field. TDBGrid listens to the data source's signals and
 * refreshes the model. It keeps the view's current index on the data set's cursor, and turns the
 * view's moves and keys into cursor moves, inserts, deletes and cancels. A pending inserted record
 * counts as one extra row at its insert position, so grid row numbers and RecNo() - 1 agree.
 */
#include "db_grid.h"

#include "application.h"
#include "db_error.h"
#include "edit_mask.h"
#include "modal_seam.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QHelpEvent>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <optional>

// The rows and columns of the grid, read from the data set on demand.
class TDBGridModel : public QAbstractTableModel {
public:
    explicit TDBGridModel(QObject *parent) : QAbstractTableModel(parent) {}

    // A QPointer, so a destroyed data source leaves it null; dataSet() then returns null and every
    // reader below sees an empty grid.
    QPointer<TDataSource> source;
    // Empty means one column per field of the data set, built anew on each call of
    // effectiveColumns.
    QList<TColumn> columns;
    // Set by TDBGrid::applyOptions: false when the grid is read-only or selects whole rows.
    bool editable = true;

    TDataSet *dataSet() const
    {
        TDataSet *ds = source ? source->DataSet() : nullptr;
        // A closed data set counts as none, so a closed grid has no rows, no fields and no
        // editable cells.
        return ds && ds->Active() ? ds : nullptr;
    }

    QList<TColumn> effectiveColumns() const
    {
        // Configured columns win; the fallback below gives each field an empty title and width 64,
        // so headers fall back to the field's label or name.
        if (!columns.isEmpty())
            return columns;
        QList<TColumn> all;
        if (const TDataSet *ds = dataSet())
            for (const TField *f : ds->Fields())
                all.append({f->FieldName(), QString(), 64});
        return all;
    }

    TField *fieldAt(int column) const
    {
        const TDataSet *ds = dataSet();
        const QList<TColumn> cols = effectiveColumns();
        // The field is looked up by name on every call. A column naming a field the data set lacks
        // yields null, so its cells stay empty and cannot be edited.
        return ds && column >= 0 && column < cols.size() ? ds->FindField(cols[column].FieldName) : nullptr;
    }

    int currentRow() const
    {
        const TDataSet *ds = dataSet();
        // RecNo is 1-based. While inserting it reports the insert position, so the indicator sits
        // on the pending row.
        return ds ? ds->RecNo() - 1 : -1;
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        const TDataSet *ds = dataSet();
        if (parent.isValid() || !ds)
            return 0;
        // A pending insert adds one row. For example, 10 records with an insert at position 3 give
        // 11 rows: row 3 is the new record, and rows 4 to 10 show stored rows 3 to 9.
        return ds->RecordCount() + (ds->InsertPosition() >= 0 ? 1 : 0);
    }

    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(effectiveColumns().size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const TField *f = fieldAt(index.column());
        if (!f)
            return QVariant();
        switch (role) {
        case Qt::DisplayRole:
            // Both roles read through values(), so painting every column of one row decodes that
            // row once. Display shows the formatted text, while the editor gets the plain text.
            return f->displayTextOf(values(index.row()).value(f->Index()));
        case Qt::EditRole:
            return f->textOf(values(index.row()).value(f->Index()));
        case Qt::TextAlignmentRole:
            // Float and currency values are right-aligned; every other type is left-aligned.
            return f->DataType() == ftFloat || f->DataType() == ftCurrency ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                                           : int(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return QVariant();
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return QVariant();
        if (orientation == Qt::Vertical) {
            // Only the current record's header carries a symbol; every other row header is blank.
            if (section != currentRow())
                return QString();
            switch (source ? source->State() : dsInactive) {
            case dsEdit: return QStringLiteral("I");
            case dsInsert: return QStringLiteral("*");
            default: return QStringLiteral("▶");
            }
        }
        const QList<TColumn> cols = effectiveColumns();
        if (section < 0 || section >= cols.size())
            return QVariant();
        // A header takes the column's title first, then the field's DisplayLabel, then the
        // column's field name.
        if (!cols[section].Title.isEmpty())
            return cols[section].Title;
        const TField *f = fieldAt(section);
        return f && !f->DisplayLabel.isEmpty() ? f->DisplayLabel : cols[section].FieldName;
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        const TField *f = fieldAt(index.column());
        // Only a cell of the current record can be edited, and only for a stored, non-blob field
        // of a modifiable data set. A non-null field implies a non-null dataSet().
        if (editable && f && !f->Calculated() && !f->IsBlob() && index.row() == currentRow()
            && dataSet()->CanModify())
            flags |= Qt::ItemIsEditable;
        return flags;
    }

    // Raises when the field refuses the text.
    void writeCell(const QModelIndex &index, const QString &text)
    {
        TField *f = fieldAt(index.column());
        TDataSet *ds = dataSet();
        // A row other than the current record is ignored without a word, so a stale index never
        // writes into another record.
        if (!f || !ds || index.row() != currentRow())
            return;
        // Typing into a browsed record starts editing it; setAsString below may then raise on
        // refused text.
        if (ds->State() == dsBrowse)
            ds->Edit();
        f->setAsString(text);
    }

    // Follows the data set: a change in the number of rows rebuilds the
    // view; a change of the records repaints it, so an open cell editor
    // survives the record entering edit state; a mere move repaints the row
    // left and the row reached. Only those two row headers ever change (the
    // indicator), so only they are announced: a header change costs the
    // view a walk over every row.
    void refresh()
    {
        // Any notification may mean new values, so the cached row is dropped before anything is
        // read again.
        m_cache.reset();
        const TDataSet *ds = dataSet();
        const quint64 version = ds ? ds->RecordsVersion() : 0;
        const int indicator = currentRow();
        // A changed row or column count needs a reset. The stored version and indicator are taken
        // over here, so the finer announcements below do not fire again for the same change.
        if (rowCount() != m_rows || columnCount() != m_columns) {
            beginResetModel();
            m_rows = rowCount();
            m_columns = columnCount();
            m_version = version;
            m_indicator = indicator;
            endResetModel();
            return;
        }
        // A record change (new version) repaints every cell without a reset, so an open cell
        // editor is kept.
        if (version != m_version) {
            m_version = version;
            if (m_rows > 0 && m_columns > 0)
                emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
        } else if (indicator != m_indicator) {
            refreshRow(m_indicator);
            refreshRow(indicator);
        }
        // The indicator's own row is announced even when it stays: its
        // symbol follows the editing state.
        if (m_indicator != indicator && m_indicator >= 0 && m_indicator < m_rows)
            emit headerDataChanged(Qt::Vertical, m_indicator, m_indicator);
        if (indicator >= 0 && indicator < m_rows)
            emit headerDataChanged(Qt::Vertical, indicator, indicator);
        m_indicator = indicator;
    }

    void refreshCurrentRow()
    {
        m_cache.reset();
        refreshRow(currentRow());
    }

private:
    // Rows outside 0..m_rows-1, such as -1 when there is no current record, are ignored.
    void refreshRow(int row)
    {
        if (row >= 0 && row < m_rows && m_columns > 0)
            emit dataChanged(index(row, 0), index(row, m_columns - 1));
    }

    QVector<QVariant> values(int row) const
    {
        // The view paints row by row, so a one-row cache serves all the columns of a row from a
        // single RecordValues call.
        if (!m_cache || m_cache->first != row) {
            TDataSet *ds = dataSet();
            m_cache.emplace(row, ds ? ds->RecordValues(row) : QVector<QVariant>());
        }
        return m_cache->second;
    }

    // Mutable because data(), which is const, fills it.
    mutable std::optional<std::pair<int, QVector<QVariant>>> m_cache;
    int m_rows = 0;
    int m_columns = 0;
    quint64 m_version = 0; // the data set's records as last shown
    int m_indicator = -1;  // the row whose header shows the indicator
};

// Cell editors: a line editor carrying the field's edit mask and size.
class TDBGridDelegate : public QStyledItemDelegate {
public:
    // The model is not owned here; both objects are children of the same grid.
    TDBGridDelegate(TDBGridModel *model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const TField *f = m_model->fieldAt(index.column());
        TDataSet *ds = m_model->dataSet();
        if (!f || !ds)
            return nullptr;
        // Opening a cell for typing starts editing the record.
        bool editing = false;
        // Edit may be refused. Editing is read inside the same call, so when the record does not
        // reach edit or insert state, it stays false and no editor opens.
        Guarded([&] {
            if (ds->State() == dsBrowse)
                ds->Edit();
            editing = ds->State() == dsEdit || ds->State() == dsInsert;
        });
        if (!editing)
            return nullptr;
        auto *editor = new QLineEdit(parent);
        editor->setFrame(false);
        editor->setInputMask(QtInputMask(f->EditMask));
        // A mask fixes its own length, so the field size limits the text only for an unmasked
        // string field with a positive size.
        if (editor->inputMask().isEmpty() && f->DataType() == ftString && f->Size() > 0)
            editor->setMaxLength(f->Size());
        // Remembered so that UpdateRecord can write an editor still open, and so that a data
        // change can close it.
        m_editor = editor;
        m_index = index;
        return editor;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *line = static_cast<QLineEdit *>(editor);
        // Text already typed is kept. Entering edit state repaints every cell, and without this
        // check that repaint would overwrite the operator's typing with the stored value.
        if (!line->isModified())
            line->setText(index.data(Qt::EditRole).toString());
    }

    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        // setModelData runs write() under Guarded.
        Guarded([&] { write(static_cast<QLineEdit *>(editor), index); });
    }

    // Writes the open editor's text, if the operator typed any.
    void writeOpenEditor() const
    {
        // Reached through UpdateRecord, which setDataSource connects to the source's updateRecord
        // signal.
        if (m_editor && m_index.isValid())
            write(m_editor, m_index);
    }

    QLineEdit *openEditor() const { return m_editor; }
    void editorClosed() { m_editor = nullptr; }

private:
    void write(QLineEdit *editor, const QModelIndex &index) const
    {
        // Untouched text writes nothing, so opening and leaving a cell neither changes the field
        // nor marks the record modified.
        if (!editor->isModified())
            return;
        ValidateMaskedText(*editor);
        m_model->writeCell(index, editor->text());
        // The flag is cleared only after a successful write, so a second call for the same editor
        // does nothing. A refused text stays marked, so it is written again on the next try.
        editor->setModified(false);
    }

    TDBGridModel *m_model;
    // A QPointer, so an editor deleted by the view reads as null.
    mutable QPointer<QLineEdit> m_editor;
    // A persistent index, so it follows the model until a reset invalidates it.
    mutable QPersistentModelIndex m_index;
};

TDBGrid::TDBGrid(QWidget *parent)
    : QTableView(parent), m_model(new TDBGridModel(this)), m_delegate(new TDBGridDelegate(m_model, this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of the font height plus 4 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setMinimumWidth(12);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(false);
    // applyOptions sets the edit triggers and selection behavior before any data source is
    // attached.
    applyOptions();
    // A reset follows every change in the row or column count, so fitted widths are measured again
    // then.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TDBGrid::applyWidths);
    // A reset drops open editors without a word to the delegate.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_delegate->editorClosed(); });
}

TDBGrid::~TDBGrid() = default;

TDataSet *TDBGrid::dataSet() const { return m_model->dataSet(); }

TDataSource *TDBGrid::DataSource() const { return m_model->source; }

void TDBGrid::setDataSource(TDataSource *source)
{
    // Every connection from the previous source to this grid is dropped, including the lambdas
    // below.
    if (m_model->source)
        disconnect(m_model->source, nullptr, this, nullptr);
    m_model->source = source;
    if (source) {
        // The editor is closed before the refresh so that its text is not written into whatever
        // record now sits at its row.
        connect(source, &TDataSource::dataChanged, this, [this] {
            // The record under an open cell editor may have moved or been
            // dropped: its text no longer belongs anywhere.
            if (QLineEdit *editor = m_delegate->openEditor(); editor && state() == QAbstractItemView::EditingState)
                closeEditor(editor, QAbstractItemDelegate::NoHint);
            m_model->refresh();
            widenToCurrentRow();
            syncToCursor();
        });
        // A state change leaves an open editor alone, so entering edit state does not close the
        // cell being typed into.
        connect(source, &TDataSource::stateChanged, this, [this] {
            m_model->refresh();
            syncToCursor();
        });
        // An assigned field can change only the current record, so only that row is repainted.
        connect(source, &TDataSource::fieldChanged, this, [this] { m_model->refreshCurrentRow(); });
        connect(source, &TDataSource::updateRecord, this, &TDBGrid::UpdateRecord);
    }
    m_model->refresh();
    // Fitted widths depend on the fields, known only now.
    applyWidths();
    syncToCursor();
}

void TDBGrid::setColumns(const QList<TColumn> &columns)
{
    // A changed column count makes refresh() reset the model.
    m_model->columns = columns;
    m_model->refresh();
    applyWidths();
}

void TDBGrid::setRowSelect(bool on)
{
    m_rowSelect = on;
    applyOptions();
}

void TDBGrid::setReadOnly(bool on)
{
    m_readOnly = on;
    applyOptions();
}

void TDBGrid::applyOptions()
{
    // Whole-row selection also turns off in-place editing.
    m_model->editable = !m_readOnly && !m_rowSelect;
    setSelectionBehavior(m_rowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    // Editing starts on any key, a double click or the platform edit key, but only when editable.
    setEditTriggers(m_model->editable ? QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                                            | QAbstractItemView::EditKeyPressed
                                      : QAbstractItemView::NoEditTriggers);
}

void TDBGrid::applyWidths()
{
    // Widths are applied only to configured columns; with none set, the loop does nothing and the
    // view keeps its own widths.
    const QList<TColumn> &cols = m_model->columns;
    const QVector<int> fitted = fittingWidths();
    for (int i = 0; i < cols.size(); ++i)
        setColumnWidth(i, cols[i].Width == TColumn::FitWidth ? fitted[i] : cols[i].Width);
}

void TDBGrid::widenToCurrentRow()
{
    // An edited value may need more room; a full measure waits for the
    // next change of the rows, so the grid does not walk every record on
    // each keystroke.
    const QList<TColumn> &cols = m_model->columns;
    const int row = m_model->currentRow();
    if (row < 0 || row >= m_model->rowCount())
        return;
    for (int i = 0; i < cols.size(); ++i) {
        const TField *f = m_model->fieldAt(i);
        if (cols[i].Width != TColumn::FitWidth || !f)
            continue;
        // The cell is measured against the column's full-size width and only ever widens the
        // column. For example, text measuring 90 in a column of 80 with a full size of 120 sets
        // 90.
        const int wanted = std::min(cellWidth(m_model->index(row, i).data().toString()), fullSizeWidth(f));
        if (wanted > columnWidth(i))
            setColumnWidth(i, wanted);
    }
}

int TDBGrid::cellWidth(const QString &text) const
{
    // Measured the way the cells are painted, with room for the grid line.
    QStyleOptionViewItem option;
    // initViewItemOption takes the view's font, style and decoration settings, so the measure
    // matches the painted cell.
    initViewItemOption(&option);
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = text;
    return style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), this).width() + (showGrid() ? 1 : 0);
}

int TDBGrid::fullSizeWidth(const TField *f) const
{
    QString value;
    // Each type gets a sample of its widest value: a string of Size characters, a date whose day
    // and month both take two digits, and the largest float and signed currency values shown. Memo
    // and graphic fields get 10 characters.
    switch (f->DataType()) {
    case ftString:
        value = QString(f->Size(), QLatin1Char('0'));
        break;
    case ftDate:
        value = f->displayTextOf(QDate(2000, 12, 28));
        break;
    case ftFloat:
        value = f->displayTextOf(9999999999.0);
        break;
    case ftCurrency:
        value = f->displayTextOf(-9999999.99);
        break;
    case ftMemo:
    case ftGraphic:
        value = QString(10, QLatin1Char('0'));
        break;
    }
    return cellWidth(value);
}

QVector<int> TDBGrid::fittingWidths() const
{
    const QList<TColumn> &cols = m_model->columns;
    QVector<int> widths(cols.size(), 0);
    QVector<const TField *> fields(cols.size(), nullptr);
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].Width == TColumn::FitWidth)
            fields[i] = m_model->fieldAt(i);
    // With no fitted column, the zeros returned are never read, because applyWidths uses fitted[i]
    // only for FitWidth columns.
    if (std::none_of(fields.cbegin(), fields.cend(), [](const TField *f) { return f; }))
        return widths;
    // Only the longest texts can be the widest: the rows are walked once,
    // row by row as the model reads them, for lengths, and a few
    // candidates of each column are measured.
    constexpr int kCandidates = 8;
    QVector<QList<QString>> longest(cols.size());
    const int rows = m_model->rowCount();
    for (int row = 0; row < rows; ++row)
        for (int i = 0; i < cols.size(); ++i) {
            if (!fields[i])
                continue;
            QList<QString> &kept = longest[i];
            QString text = m_model->index(row, i).data().toString();
            // kept is ordered longest first. Once it holds 8 texts, a text no longer than the
            // shortest kept one cannot be among the widest, so it is skipped without a search.
            if (kept.size() == kCandidates && text.size() <= kept.constLast().size())
                continue;
            // The comparator orders by descending length, and upper_bound inserts after texts of
            // equal length, so earlier rows stay ahead. For example, lengths [9,7,7] and a new 7
            // give position 3.
            const auto at = std::upper_bound(kept.begin(), kept.end(), text,
                                             [](const QString &a, const QString &b) { return a.size() > b.size(); });
            kept.insert(at, std::move(text));
            if (kept.size() > kCandidates)
                kept.removeLast();
        }
    for (int i = 0; i < cols.size(); ++i) {
        // A column that is not fitted still gets its caption's size hint, though applyWidths
        // ignores that value.
        const int caption = horizontalHeader()->sectionSizeHint(i);
        if (!fields[i]) {
            widths[i] = caption;
            continue;
        }
        int widest = 0;
        for (const QString &text : std::as_const(longest[i]))
            widest = std::max(widest, cellWidth(text));
        // The caption wins over a narrow value, and the full-size sample caps a wide one. For
        // example, caption 60, widest 140 and full size 120 give 120.
        widths[i] = std::max(caption, std::min(widest, fullSizeWidth(fields[i])));
    }
    return widths;
}

int TDBGrid::FullWidth() const
{
    // Row header, both frame edges and a vertical scroll bar, whether or not one is shown.
    int width = verticalHeader()->sizeHint().width() + 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int i = 0; i < m_model->columnCount(); ++i)
        width += columnWidth(i);
    return width;
}

bool TDBGrid::viewportEvent(QEvent *event)
{
    // A value cut short by its column shows whole under the mouse.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        const QString text = index.isValid() ? index.data().toString() : QString();
        if (!text.isEmpty() && cellWidth(text) > columnWidth(index.column()))
            QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
        else
            QToolTip::hideText();
        // Every tooltip event is consumed here, so the base class shows no tooltip of its own.
        return true;
    }
    return QTableView::viewportEvent(event);
}

void TDBGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    // A new font or style changes every measure, so the widths are fitted again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        applyWidths();
}

void TDBGrid::UpdateRecord() { m_delegate->writeOpenEditor(); }

void TDBGrid::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The delegate forgets the editor before the base class closes it, so writeOpenEditor never
    // reaches a closed editor.
    m_delegate->editorClosed();
    QTableView::closeEditor(editor, hint);
}

void TDBGrid::syncToCursor()
{
    const int row = m_model->currentRow();
    // Marks the move as coming from the data set, so currentChanged does not send it back.
    m_syncing = true;
    if (row >= 0 && row < m_model->rowCount()) {
        // The column in use is kept; with no current index, column 0 is used.
        const int column = std::max(currentIndex().column(), 0);
        setCurrentIndex(m_model->index(row, column));
        scrollTo(currentIndex());
    } else {
        setCurrentIndex(QModelIndex());
    }
    m_syncing = false;
}

void TDBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Only a move by the operator to a different row moves the cursor.
    if (m_syncing || !current.isValid() || current.row() == m_model->currentRow())
        return;
    Guarded([&] { moveCursorTo(current.row()); });
    // Whatever the data set decided (or refused), the grid shows its row.
    syncToCursor();
}

void TDBGrid::moveCursorTo(int row)
{
    TDataSet *ds = dataSet();
    if (!ds)
        return;
    // While inserting, grid rows after the pending row are one higher than the data set's rows.
    if (ds->State() == dsInsert) {
        // The inserted row leaves the grid's numbering when it is settled. A
        // posted row stays current; a dropped one gives way to the target.
        const int pending = ds->InsertPosition();
        const int before = ds->RecordCount();
        ds->CheckBrowseMode();
        if (ds->RecordCount() != before)
            return;
        // For example, with an insert pending at row 3, the operator clicks row 6. If the
        // unmodified record is dropped, row 6 becomes the data set's row 5, so RecNo 6 is set. If
        // it was posted, the record count grows and the posted record stays current.
        if (row > pending)
            --row;
    }
    ds->setRecNo(row + 1);
}

void TDBGrid::keyPressEvent(QKeyEvent *event)
{
    TDataSet *ds = dataSet();
    const bool editable = m_model->editable && ds;
    // These keys act only while no cell editor is open; an open editor gets Escape and Delete
    // itself.
    if (ds && state() != QAbstractItemView::EditingState) {
        // Escape drops the pending edit or insert.
        if (event->key() == Qt::Key_Escape && (ds->State() == dsEdit || ds->State() == dsInsert)) {
            Guarded([ds] { ds->Cancel(); });
            return;
        }
        if (editable && event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
            Guarded([ds] { ds->Insert(); });
            return;
        }
        // Ctrl+Delete deletes the current record, after a Yes when ConfirmDelete is set; a No
        // leaves the record untouched.
        if (editable && event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
            Guarded([&] {
                if (ConfirmDelete
                    && UiSeam::MessageBox(this, QMessageBox::Question, window()->windowTitle(),
                                          QStringLiteral("Kayıt silinsin mi?"), QMessageBox::Yes | QMessageBox::No)
                           != QMessageBox::Yes)
                    return;
                ds->Delete();
            });
            return;
        }
        // In browse state, Down on the last row appends instead of moving.
        if (editable && event->key() == Qt::Key_Down && ds->State() == dsBrowse
            && m_model->currentRow() == m_model->rowCount() - 1) {
            // Going down from the last row opens a new one, as in any data grid.
            Guarded([ds] { ds->Append(); });
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void TDBGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base class first starts a cell editor if its triggers allow, then DblClick is emitted.
    QTableView::mouseDoubleClickEvent(event);
    emit DblClick();
}
