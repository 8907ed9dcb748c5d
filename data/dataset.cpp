/*
 * Keeps a data set's records in memory as packed rows read through the Internal* storage calls,
 * and lays a view over them. The view holds the indices of the records that pass the record
 * filter, the filter expression and, for a detail, the master link, optionally ordered by the
 * index field. One record is current at a time; its values sit in m_buffer, which editing and
 * inserting change in place. Post writes the buffer through InternalPost and places the stored row
 * by key; Cancel fetches the stored values again. Fields are made on Open, and m_fieldColumn maps
 * each to its stored column or to -1 for a calculated field. Changes end in notify.
 */
#include "dataset.h"

#include "data_source.h"
#include "db_error.h"
#include "filter_expr.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace {
// Orders stored values: no value first, then numbers, dates and texts.
int compareValues(const QVariant &a, const QVariant &b)
{
    // An invalid value orders before any valid one: invalid against valid gives 0 - 1 = -1, and
    // two invalid values are equal.
    if (!a.isValid() || !b.isValid())
        return int(a.isValid()) - int(b.isValid());
    // Values QVariant cannot order, such as unrelated types, count as equal.
    const QPartialOrdering o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Less)
        return -1;
    if (o == QPartialOrdering::Greater)
        return 1;
    return 0;
}
} // namespace

TDataSet::TDataSet(QObject *parent) : QObject(parent) {}

TDataSet::~TDataSet()
{
    // The data set owns its fields.
    qDeleteAll(m_fields);
}

// ---------------------------------------------------------------- opening

void TDataSet::Open()
{
    if (Active())
        return;
    std::vector<Record> records;
    // Records are read before any field exists; they stay in a local vector until the fields and
    // the filter are built.
    const QList<TColumnDef> columns = InternalOpen(records);
    try {
        createFields(columns);
        // A filter set while closed is parsed only now, because field indices exist only after
        // createFields.
        if (!m_filterText.isEmpty())
            m_filter = std::make_unique<TFilterExpr>(m_filterText, [this](const QString &n) {
                const TField *f = FindField(n);
                return f ? f->Index() : -1;
            });
    } catch (...) {
        // On failure the storage is closed and the fields are deleted; the records read are
        // dropped with the local vector.
        InternalClose();
        qDeleteAll(m_fields);
        m_fields.clear();
        throw;
    }
    m_records = std::move(records);
    m_state = dsBrowse;
    rebuildView();
    // Opening puts the cursor on the first visible row, or on none when the view is empty.
    setCurrent(0);
    notify(true, nullptr, true);
}

void TDataSet::Close()
{
    if (!Active())
        return;
    // A record still pending is dropped, as closing a window drops it.
    m_state = dsBrowse;
    InternalClose();
    m_state = dsInactive;
    m_records.clear();
    m_detailIndex.clear();
    m_view.clear();
    m_cur = -1;
    m_buffer.clear();
    m_filter.reset();
    m_changedWhileEdited.clear();
    // The state and data notifications are sent while the fields still exist; they are deleted
    // only afterwards.
    recordsChanged();
    notify(true, nullptr, true);
    qDeleteAll(m_fields);
    m_fields.clear();
}

void TDataSet::AddCalcField(const QString &name, TFieldType type, const QString &after)
{
    // Takes effect at the next createFields, that is, the next Open.
    m_calcDefs.append({name, type, after});
}

void TDataSet::SetFieldEditMask(const QString &name, const QString &mask)
{
    // Kept by lowercase name, so the mask reaches a field of any case now and on every later open.
    m_editMasks.insert(name.toLower(), mask);
    if (TField *f = FindField(name))
        f->EditMask = mask;
}

void TDataSet::createFields(const QList<TColumnDef> &columns)
{
    auto make = [this](const QString &name, TFieldType type, int size, TFieldKind kind) -> TField * {
        switch (type) {
        case ftString: return new TStringField(this, name, size, kind);
        case ftFloat: return new TFloatField(this, name, kind);
        case ftCurrency: return new TCurrencyField(this, name, kind);
        case ftDate: return new TDateField(this, name, kind);
        case ftMemo: return new TMemoField(this, name, kind);
        case ftGraphic: return new TGraphicField(this, name, kind);
        }
        return nullptr;
    };
    qDeleteAll(m_fields);
    m_fields.clear();
    m_fieldColumn.clear();
    // A calculated field follows the stored column named in its `after`, matched
    // case-insensitively. For example, columns A and B with calc C after "a" and calc D after "z"
    // give A, C, B, D, with m_fieldColumn [0, -1, 1, -1].
    auto addCalcAfter = [&](const QString &name) {
        for (const CalcDef &c : m_calcDefs)
            if (c.after.compare(name, Qt::CaseInsensitive) == 0) {
                m_fields.append(make(c.name, c.type, 0, fkCalculated));
                m_fieldColumn.append(-1);
            }
    };
    for (int col = 0; col < columns.size(); ++col) {
        m_fields.append(make(columns[col].name, columns[col].type, columns[col].size, fkData));
        m_fieldColumn.append(col);
        addCalcAfter(columns[col].name);
    }
    // Calculated fields whose `after` matched no column, and whose name no field already has, go
    // at the end.
    for (const CalcDef &c : m_calcDefs)
        if (!FindField(c.name)) {
            m_fields.append(make(c.name, c.type, 0, fkCalculated));
            m_fieldColumn.append(-1);
        }
    for (int i = 0; i < m_fields.size(); ++i) {
        // Index() is each field's position in m_fields, which is also its slot in m_buffer and in
        // every value vector.
        m_fields[i]->m_index = i;
        m_fields[i]->EditMask = m_editMasks.value(m_fields[i]->FieldName().toLower());
    }
}

// ---------------------------------------------------------------- fields

TField *TDataSet::FindField(const QString &name) const
{
    for (TField *f : m_fields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

TField *TDataSet::FieldByName(const QString &name) const
{
    if (TField *f = FindField(name))
        return f;
    throw EDatabaseError(QStringLiteral("'%1' alanı bulunamadı").arg(name));
}

QStringList TDataSet::FieldNames() const
{
    QStringList names;
    for (const TField *f : m_fields)
        names.append(f->FieldName());
    return names;
}

QVariant TDataSet::fieldValue(const TField *field)
{
    const int i = field->Index();
    if (i < 0 || i >= m_buffer.size())
        return QVariant();
    QVariant &v = m_buffer[i];
    // A blob is read from storage the first time the current record needs it.
    if (field->IsBlob() && v.typeId() == QMetaType::Bool) {
        v = m_bufferId >= 0 ? field->coerce(InternalLoadBlob(m_bufferId, m_fieldColumn[i])) : QVariant();
    }
    return v;
}

void TDataSet::setFieldValue(TField *field, const QVariant &value)
{
    checkActive();
    // A calculated field may be written inside OnCalcFields or while the record is pending; any
    // other write requires edit or insert state.
    const bool calcWrite = field->Calculated() && (m_inCalc || m_state == dsEdit || m_state == dsInsert);
    if (!calcWrite)
        checkEditing();
    const int i = field->Index();
    m_buffer[i] = field->coerce(value);
    // Inside a calculation only the value is stored: no change mark, no recalculation, no signal.
    if (m_inCalc)
        return;
    if (field->Calculated()) {
        notify(false, field);
        return;
    }
    // A stored field's write marks the field and the record changed, so settle posts rather than
    // cancels.
    m_changed[i] = true;
    m_modified = true;
    recordsChanged();
    runCalc(m_buffer);
    notify(false, field);
    // Calculated fields follow every change, and so must what shows them.
    if (OnCalcFields)
        for (TField *f : m_fields)
            if (f->Calculated())
                notify(false, f);
}

void TDataSet::runCalc(QVector<QVariant> &values)
{
    if (!OnCalcFields || m_inCalc)
        return;
    // Calculated fields are cleared first, so a handler that skips one leaves it null rather than
    // stale.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i]->Calculated())
            values[i] = QVariant();
    // Field reads go to m_buffer, so the row being calculated is swapped in and the current buffer
    // is parked in `values` until the swap back, which also runs when the handler raises.
    std::swap(values, m_buffer);
    const TDataSetState saved = m_state;
    m_state = dsCalcFields;
    m_inCalc = true;
    try {
        OnCalcFields(this);
    } catch (...) {
        m_inCalc = false;
        m_state = saved;
        std::swap(values, m_buffer);
        throw;
    }
    m_inCalc = false;
    m_state = saved;
    std::swap(values, m_buffer);
}

QVector<QVariant> TDataSet::decode(const Record &rec) const
{
    QVector<QVariant> values(m_fields.size());
    // Stored columns are unpacked in storage order, so calculated fields stay invalid until
    // runCalc.
    const QVector<QVariant> stored = rec.data.unpack(int(std::count_if(m_fieldColumn.begin(), m_fieldColumn.end(), [](int c) { return c >= 0; })));
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fieldColumn[i] >= 0)
            values[i] = stored[m_fieldColumn[i]];
    return values;
}

QVector<QVariant> TDataSet::columnsOf(const QVector<QVariant> &values) const
{
    QVector<QVariant> columns;
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fieldColumn[i] >= 0)
            columns.append(values[i]);
    return columns;
}

QVector<QVariant> TDataSet::RecordValues(int row)
{
    // The pending inserted row shows the insert buffer.
    if (m_state == dsInsert && row == m_insertPos)
        return m_buffer;
    // Rows past the pending row are one lower in the view; for example, with an insert at 3, row 6
    // reads view row 5.
    if (m_state == dsInsert && row > m_insertPos)
        --row;
    // A row outside the view gets a row of nulls, one per field.
    if (row < 0 || row >= int(m_view.size()))
        return QVector<QVariant>(m_fields.size());
    // The current record shows its buffer, so unposted edits show in every row reader.
    if (row == m_cur && m_state != dsInsert)
        return m_buffer;
    QVector<QVariant> values = decode(m_records[m_view[row]]);
    const qint64 savedId = m_bufferId;
    m_bufferId = -1; // a calculation for another row must not read this row's blobs
    try {
        runCalc(values);
    } catch (...) {
        m_bufferId = savedId;
        throw;
    }
    m_bufferId = savedId;
    return values;
}

int TDataSet::storedColumn(const QString &fieldName) const
{
    // FieldByName raises for an unknown name, and a calculated field raises below, so callers
    // always get a stored column.
    const int col = m_fieldColumn[FieldByName(fieldName)->Index()];
    if (col < 0)
        throw EDatabaseError(QStringLiteral("'%1' hesaplanan bir alan").arg(fieldName));
    return col;
}

double TDataSet::MaxValue(const QString &fieldName) const
{
    checkActive();
    return InternalMaxValue(storedColumn(fieldName));
}

double TDataSet::NextNumber(const QString &fieldName) const
{
    checkActive();
    const int column = storedColumn(fieldName);
    const double number = InternalNextNumber(column);
    // Only a number taken during an insert is remembered, so Cancel, or a Post under another
    // number, can give it back.
    if (m_state == dsInsert)
        m_numberTaken = {column, number};
    return number;
}

void TDataSet::giveBackNumber()
{
    if (!m_numberTaken)
        return;
    // A number not taken back (the storage out of reach) is only a gap in
    // the numbering, never one given twice: the cancel or post goes on.
    try {
        InternalGiveBackNumber(m_numberTaken->first, m_numberTaken->second);
    } catch (const EDatabaseError &) {
    }
    m_numberTaken.reset();
}

QList<QVariantList> TDataSet::StoredValues(const QStringList &fieldNames, bool exceptPending) const
{
    checkActive();
    QList<int> columns;
    for (const QString &name : fieldNames)
        columns << storedColumn(name);
    // With exceptPending, the record being edited is skipped by its id. Rows follow storage order
    // and include records the view hides.
    const bool pending = exceptPending && (m_state == dsEdit || m_state == dsInsert);
    QList<QVariantList> rows;
    rows.reserve(qsizetype(m_records.size()));
    for (const Record &rec : m_records) {
        if (pending && rec.id == m_bufferId)
            continue;
        QVariantList row;
        for (int col : columns)
            row << rec.data.value(col);
        rows << row;
    }
    return rows;
}

QVariant TDataSet::OldValue(const TField *field) const
{
    // A new record or a calculated field has no stored value.
    if (m_state == dsInsert || field->Calculated())
        return QVariant();
    const int rec = findRecordIndex(m_bufferId);
    return rec < 0 ? QVariant() : m_records[rec].data.value(m_fieldColumn[field->Index()]);
}

void TDataSet::Refresh()
{
    // The current record is remembered by id across the reopen. When it is gone or hidden, the
    // cursor stays on the first row, where Open puts it.
    const TBookmark mark = GetBookmark();
    Close();
    Open();
    if (BookmarkValid(mark))
        GotoBookmark(mark);
}

void TDataSet::RefreshRecords(const QString &fieldName, const QVariant &value)
{
    checkActive();
    const int col = storedColumn(fieldName);
    // The value is coerced to the field's type so that it compares equal to stored values.
    const QVariant wanted = FieldByName(fieldName)->coerce(value);
    std::vector<qint64> ids;
    for (const Record &rec : m_records)
        if (compareValues(rec.data.value(col), wanted) == 0)
            ids.push_back(rec.id);
    readAgain(ids);
}

void TDataSet::RefreshRecord()
{
    checkActive();
    if (m_state == dsInsert || m_cur < 0 || m_view.empty())
        return;
    readAgain({m_records[m_view[m_cur]].id});
}

void TDataSet::readAgain(const std::vector<qint64> &ids)
{
    if (ids.empty())
        return;
    // A record removed underneath stays as it was read.
    bool current = false, others = false;
    for (Record &fresh : InternalReadRecords(ids)) {
        m_records[findRecordIndex(fresh.id)].data = std::move(fresh.data);
        (fresh.id == m_bufferId ? current : others) = true;
    }
    if (!current && !others)
        return;
    m_detailIndex.clear(); // the link values may have changed
    recordsChanged();
    QList<TField *> changed;
    if (current) {
        const QVector<QVariant> stored = decode(m_records[findRecordIndex(m_bufferId)]);
        const bool pending = m_state == dsEdit;
        for (int i = 0; i < m_fields.size(); ++i) {
            // A loaded picture stays; only its presence is in the record.
            if (m_fieldColumn[i] < 0 || m_fields[i]->IsBlob() || (pending && m_changed[i]) || m_buffer[i] == stored[i])
                continue;
            m_buffer[i] = stored[i];
            changed << m_fields[i];
        }
        runCalc(m_buffer);
        // When any stored value changed, every calculated field is announced as well, since each
        // may depend on it.
        if (OnCalcFields && !changed.isEmpty())
            for (TField *f : m_fields)
                if (f->Calculated())
                    changed << f;
    }
    for (TField *f : changed)
        notify(false, f);
    // A change to other records only repaints; details are not told, because the current record is
    // unchanged.
    if (others && m_disableCount == 0)
        emit notifyData();
}

void TDataSet::RecordsChangedElsewhere(const std::vector<qint64> &ids)
{
    if (!Active())
        return;
    std::vector<qint64> wanted;
    for (qint64 id : ids) {
        // The record under edit is not read now. It is kept for Cancel to apply, while Post clears
        // it because its save supersedes the change.
        if (m_state == dsEdit && id == m_bufferId) {
            if (std::find(m_changedWhileEdited.begin(), m_changedWhileEdited.end(), id) == m_changedWhileEdited.end())
                m_changedWhileEdited.push_back(id);
        } else {
            wanted.push_back(id);
        }
    }
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    if (wanted.empty())
        return;
    // A wanted id missing from the fresh read was deleted elsewhere; its drop mark below is never
    // cleared.
    std::vector<Record> fresh = InternalReadRecords(wanted);

    // Where the cursor stands, by record rather than by position.
    const auto idAt = [this](int viewPos) { return viewPos >= 0 && viewPos < int(m_view.size()) ? m_records[m_view[viewPos]].id : -1; };
    // The cursor and the insert position are remembered by record id, since positions shift below.
    const qint64 currentId = m_state == dsEdit ? m_bufferId : idAt(m_cur);
    const bool inserting = m_state == dsInsert;
    // A pending row past the last record stays at the end whatever arrives.
    const bool insertingAtEnd = inserting && m_insertPos >= int(m_view.size());
    const qint64 insertBefore = inserting ? idAt(m_insertPos) : -1;
    const int oldCur = m_cur;

    std::unordered_map<qint64, int> at;
    at.reserve(m_records.size());
    for (int i = 0; i < int(m_records.size()); ++i)
        at.emplace(m_records[i].id, i);
    std::vector<bool> drop(m_records.size(), false);
    for (qint64 id : wanted)
        if (const auto it = at.find(id); it != at.end())
            drop[it->second] = true; // unless it is still there, below
    const int key = KeyColumn();
    std::vector<Record> placed;
    bool currentChanged = false;
    for (Record &rec : fresh) {
        currentChanged |= rec.id == currentId;
        const auto it = at.find(rec.id);
        if (it == at.end()) {
            placed.push_back(std::move(rec));
            continue;
        }
        Record &old = m_records[it->second];
        // A record whose key changed is removed and placed again, keeping m_records ordered by
        // key.
        if (key >= 0 && compareValues(old.data.value(key), rec.data.value(key)) != 0) {
            placed.push_back(std::move(rec)); // its new key puts it elsewhere
            continue;
        }
        old.data = std::move(rec.data);
        drop[it->second] = false;
    }
    currentChanged |= std::find(wanted.begin(), wanted.end(), currentId) != wanted.end();
    int kept = 0;
    for (int i = 0; i < int(m_records.size()); ++i)
        if (!drop[i])
            m_records[kept++] = std::move(m_records[i]);
    m_records.resize(kept);
    for (Record &rec : placed) {
        // insertPositionFor relies on m_records being ordered by key; without a key, new records
        // go to the end.
        const int pos = key >= 0 ? insertPositionFor(rec.data.value(key)) : int(m_records.size());
        m_records.insert(m_records.begin() + pos, std::move(rec));
    }
    m_detailIndex.clear(); // positions moved
    rebuildView();

    const auto viewPosOf = [this](qint64 id) {
        for (int i = 0; i < int(m_view.size()); ++i)
            if (m_records[m_view[i]].id == id)
                return i;
        return -1;
    };
    const int cur = viewPosOf(currentId);
    const int n = int(m_view.size());
    if (m_state == dsBrowse) {
        // The record that takes a removed one's place becomes current.
        setCurrent(cur >= 0 ? cur : oldCur);
    } else {
        // While a record is pending, its buffer is kept; only the position is moved, clamped to
        // the last row.
        m_cur = cur >= 0 ? cur : std::min(oldCur, n - 1);
        if (inserting) {
            const int before = viewPosOf(insertBefore);
            m_insertPos = insertingAtEnd || before < 0 ? n : before;
        }
    }
    // Details follow the current record only when it is the one that changed.
    if (currentChanged && m_state == dsBrowse)
        notify(true);
    else if (m_disableCount == 0)
        emit notifyData();
}

// ---------------------------------------------------------------- view

// The master's field the link follows, and the detail's stored column it is
// compared with; null when the link shows no record at all.
const TField *TDataSet::masterLink(int &column) const
{
    TDataSet *master = m_masterSource->DataSet();
    if (!master || !master->Active() || master->IsEmpty())
        return nullptr;
    const TField *mf = master->FindField(MasterFields);
    // The detail's field is IndexFieldNames when set, otherwise the field named like the master's.
    // With no usable link, rebuildView leaves the view empty.
    const TField *df = FindField(IndexFieldNames.isEmpty() ? MasterFields : IndexFieldNames);
    if (!mf || !df || df->Calculated())
        return nullptr;
    column = m_fieldColumn[df->Index()];
    return mf;
}

bool TDataSet::passesFilter(const Record &rec) const
{
    // The record filter reads stored values by field index; calculated fields read as null for it.
    if (m_recordFilter && !m_recordFilter([&](int i) { return m_fieldColumn[i] < 0 ? QVariant() : rec.data.value(m_fieldColumn[i]); }))
        return false;
    if (!m_filtered || !m_filter)
        return true;
    const std::vector<int> &used = m_filter->fields();
    // The values are decoded and calculated only when the expression uses a calculated field.
    const bool needsCalc = std::any_of(used.begin(), used.end(), [this](int i) { return m_fieldColumn[i] < 0; });
    if (needsCalc) {
        QVector<QVariant> values = decode(rec);
        const_cast<TDataSet *>(this)->runCalc(values);
        return m_filter->matches([&](int i) { return m_fields[i]->textOf(values[i]); },
                                 [&](int i) { return !values[i].isValid(); },
                                 m_filterOptions & foCaseInsensitive, !(m_filterOptions & foNoPartialCompare));
    }
    return m_filter->matches([&](int i) { return m_fields[i]->textOf(rec.data.value(m_fieldColumn[i])); },
                             [&](int i) { return !rec.data.value(m_fieldColumn[i]).isValid(); },
                             m_filterOptions & foCaseInsensitive, !(m_filterOptions & foNoPartialCompare));
}

void TDataSet::rebuildView()
{
    recordsChanged();
    m_view.clear();
    if (!m_masterSource) {
        m_view.reserve(m_records.size());
        for (int i = 0; i < int(m_records.size()); ++i)
            if (passesFilter(m_records[i]))
                m_view.push_back(i);
    } else if (int col = -1; const TField *mf = masterLink(col)) {
        // A report follows the master through every record, so the rows of a
        // link value are looked up, not searched for among all the rows.
        const QVariant key = mf->Value();
        // rowsFor may return null, in which case every record is compared with the link value.
        const std::vector<int> *rows = m_detailIndex.rowsFor(key, col, int(m_records.size()),
                                                             [&](int i) { return m_records[i].data.value(col); });
        if (rows) {
            for (int i : *rows)
                if (passesFilter(m_records[i]))
                    m_view.push_back(i);
        } else {
            for (int i = 0; i < int(m_records.size()); ++i)
                if (compareValues(m_records[i].data.value(col), key) == 0 && passesFilter(m_records[i]))
                    m_view.push_back(i);
        }
    }
    // A detail is ordered by its index field; records stay in arrival order otherwise.
    const TField *order = IndexFieldNames.isEmpty() ? nullptr : FindField(IndexFieldNames);
    // Records are already kept in key order, so ordering by the key column is skipped; the stable
    // sort keeps key order among equal values.
    if (order && !order->Calculated() && m_fieldColumn[order->Index()] != KeyColumn()) {
        const int col = m_fieldColumn[order->Index()];
        std::stable_sort(m_view.begin(), m_view.end(), [&](int a, int b) {
            return compareValues(m_records[a].data.value(col), m_records[b].data.value(col)) < 0;
        });
    }
}

int TDataSet::findRecordIndex(qint64 id) const
{
    for (int i = 0; i < int(m_records.size()); ++i)
        if (m_records[i].id == id)
            return i;
    return -1;
}

int TDataSet::insertPositionFor(const QVariant &key) const
{
    const int col = KeyColumn();
    if (col < 0)
        return int(m_records.size());
    // Goes after any equal keys: for keys 1, 3, 3, 5, a new 3 goes at position 3.
    const auto it = std::upper_bound(m_records.begin(), m_records.end(), key, [&](const QVariant &k, const Record &r) {
        return compareValues(k, r.data.value(col)) < 0;
    });
    return int(it - m_records.begin());
}

void TDataSet::setCurrent(int viewPos)
{
    const int n = int(m_view.size());
    // Clamps into the view: with 5 rows, 9 gives 4. An empty view gives -1.
    m_cur = n == 0 ? -1 : std::clamp(viewPos, 0, n - 1);
    m_bof = m_cur <= 0;
    // Eof is set here only for an empty view; Last and MoveBy set it when a move reaches past the
    // end.
    m_eof = n == 0;
    fetchCurrent();
}

void TDataSet::fetchCurrent()
{
    // A newly fetched record starts unchanged.
    m_changed = QVector<bool>(m_fields.size(), false);
    m_modified = false;
    if (m_cur < 0) {
        m_buffer = QVector<QVariant>(m_fields.size());
        m_bufferId = -1;
        return;
    }
    const Record &rec = m_records[m_view[m_cur]];
    m_buffer = decode(rec);
    m_bufferId = rec.id;
    runCalc(m_buffer);
}

// ---------------------------------------------------------------- moving

void TDataSet::checkActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("Bu işlem kapalı bir veri kümesinde yapılamaz"));
}

void TDataSet::checkEditing() const
{
    if (m_state != dsEdit && m_state != dsInsert)
        throw EDatabaseError(QStringLiteral("Veri kümesi düzenleme ya da ekleme durumunda değil"));
}

QString TDataSet::ReadOnlyMessage() const
{
    return QStringLiteral("Veri kümesi salt okunur: değişiklik yapılamaz.");
}

void TDataSet::checkModifiable() const
{
    if (!CanModify())
        throw EDatabaseError(ReadOnlyMessage());
}

void TDataSet::settle()
{
    if (m_state == dsEdit || m_state == dsInsert) {
        // Open editors write their text first, which may mark the record modified. An unmodified
        // pending record is then cancelled, so an insert with nothing typed vanishes.
        emit notifyUpdateRecord();
        if (m_modified)
            Post();
        else
            Cancel();
    }
}

void TDataSet::CheckBrowseMode()
{
    checkActive();
    settle();
}

void TDataSet::First()
{
    CheckBrowseMode();
    setCurrent(0);
    m_bof = true;
    notify(true);
}

void TDataSet::Last()
{
    CheckBrowseMode();
    setCurrent(int(m_view.size()) - 1);
    m_eof = true;
    m_bof = m_view.empty();
    notify(true);
}

void TDataSet::Next() { MoveBy(1); }

void TDataSet::Prior() { MoveBy(-1); }

int TDataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    const int n = int(m_view.size());
    if (n == 0) {
        m_bof = m_eof = true;
        return 0;
    }
    const int target = std::clamp(m_cur + distance, 0, n - 1);
    const int moved = target - m_cur;
    // Bof and Eof are set only when the move ran past an end. With 5 rows, cursor 3 and a distance
    // of 4, the cursor reaches 4, moved is 1 and Eof is set.
    m_bof = distance < 0 && m_cur + distance < 0;
    m_eof = distance > 0 && m_cur + distance > n - 1;
    if (moved != 0) {
        m_cur = target;
        fetchCurrent();
        notify(true);
    }
    return moved;
}

int TDataSet::RecNo() const
{
    // While inserting, the pending row's position counts as the record number.
    if (m_state == dsInsert)
        return m_insertPos + 1;
    return m_cur + 1;
}

void TDataSet::setRecNo(int recNo)
{
    CheckBrowseMode();
    setCurrent(recNo - 1);
    notify(true);
}

// ---------------------------------------------------------------- editing

void TDataSet::Append()
{
    checkActive();
    checkModifiable();
    CheckBrowseMode();
    // The pending row goes after the last row. m_cur stays on the last stored row, or -1, so
    // Cancel's setCurrent lands there.
    m_insertPos = int(m_view.size());
    m_cur = m_view.empty() ? -1 : int(m_view.size()) - 1;
    m_buffer = QVector<QVariant>(m_fields.size());
    m_bufferId = -1;
    m_changed = QVector<bool>(m_fields.size(), false);
    m_state = dsInsert;
    m_numberTaken.reset();
    recordsChanged();
    m_bof = m_eof = false;
    // A detail record belongs to the master's current record.
    if (m_masterSource && m_masterSource->DataSet()) {
        TField *df = FindField(IndexFieldNames.isEmpty() ? MasterFields : IndexFieldNames);
        const TField *mf = m_masterSource->DataSet()->FindField(MasterFields);
        // A new detail record starts with the master's link value.
        if (df && mf)
            m_buffer[df->Index()] = df->coerce(mf->Value());
    }
    if (OnNewRecord)
        OnNewRecord(this);
    runCalc(m_buffer);
    // Cleared after OnNewRecord, so default values alone do not make settle post the record.
    m_modified = false;
    notify(true, nullptr, true);
}

void TDataSet::Insert()
{
    // The pending row takes the current row's place, or row 0 when there is none.
    const int pos = std::max(m_cur, 0);
    Append();
    m_insertPos = pos;
    m_cur = m_view.empty() ? -1 : pos;
    recordsChanged();
    notify(true);
}

void TDataSet::Edit()
{
    checkActive();
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    checkModifiable();
    // Editing an empty view starts a new record instead.
    if (m_view.empty()) {
        Append();
        return;
    }
    m_state = dsEdit;
    m_modified = false;
    m_changed = QVector<bool>(m_fields.size(), false);
    // Only the state changes; no data or detail signal is sent.
    notify(false, nullptr, true);
}

void TDataSet::Post()
{
    checkActive();
    checkEditing();
    emit notifyUpdateRecord();
    // BeforePost may raise, which leaves the record pending.
    if (BeforePost)
        BeforePost(this);
    runCalc(m_buffer);
    const bool inserting = m_state == dsInsert;
    QVector<bool> changedColumns;
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fieldColumn[i] >= 0)
            changedColumns.append(inserting || m_changed[i]);
    const QVector<QVariant> columns = columnsOf(m_buffer);
    qint64 id;
    try {
        id = InternalPost(m_bufferId, inserting, columns, changedColumns);
    } catch (const EDatabaseError &refusal) {
        if (!OnPostError)
            throw;
        OnPostError(this, refusal);
        // The handler may settle the record itself, for example by cancelling it. In that case the
        // refusal ends here; otherwise it is raised again.
        if (m_state == dsEdit || m_state == dsInsert)
            throw;
        return;
    }
    // The save went through the other writer's check, so this copy is current.
    m_changedWhileEdited.clear();
    // A record stored under another number than the one taken for it (typed
    // over, or carried from a row stored again) leaves that number unused.
    if (m_numberTaken && columns.value(m_numberTaken->first).toDouble() != m_numberTaken->second)
        giveBackNumber();
    m_numberTaken.reset();

    // In memory a blob is kept only as present or not; its bytes stay on disk.
    QVector<QVariant> kept = columns;
    // Blob bytes were written by InternalPost; memory keeps only Bool true for a present blob.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fieldColumn[i] >= 0 && m_fields[i]->IsBlob() && kept[m_fieldColumn[i]].isValid())
            kept[m_fieldColumn[i]] = true;
    Record rec{id, PackedRow::pack(kept)};
    const int old = inserting ? -1 : findRecordIndex(id);
    if (old >= 0)
        m_records.erase(m_records.begin() + old);
    // A table without a key keeps its records in order of arrival, so an
    // edited record stays where it was, as it is read back from the file.
    const int key = KeyColumn();
    // Without a key, an edited record returns to its index, for example 7. With a key, it goes
    // after equal keys, and a new record without a key goes to the end.
    const int at = key < 0 && old >= 0 ? old : insertPositionFor(key >= 0 ? kept[key] : QVariant());
    m_records.insert(m_records.begin() + at, std::move(rec));
    m_detailIndex.clear(); // positions moved

    m_state = dsBrowse;
    m_insertPos = -1;
    rebuildView();
    // The posted record stays current when it is visible; when the filter now
    // hides it, the record that took its place is current.
    auto it = std::find(m_view.begin(), m_view.end(), at);
    if (it == m_view.end())
        it = std::find_if(m_view.begin(), m_view.end(), [at](int r) { return r > at; });
    setCurrent(int(it - m_view.begin()));
    notify(true, nullptr, true);
}

void TDataSet::Cancel()
{
    checkActive();
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    // A number taken for this insert is returned before the record is dropped.
    giveBackNumber();
    m_state = dsBrowse;
    m_insertPos = -1;
    recordsChanged();
    // Fetches the stored values again, dropping the buffer's edits.
    setCurrent(m_cur);
    notify(true, nullptr, true);
    // What another writer did to the record meanwhile shows now.
    if (!m_changedWhileEdited.empty())
        RecordsChangedElsewhere(std::exchange(m_changedWhileEdited, {}));
}

void TDataSet::Delete()
{
    checkActive();
    checkModifiable();
    if (m_state == dsInsert) {
        // Deleting a pending insert only drops it.
        Cancel();
        return;
    }
    if (m_view.empty())
        throw EDatabaseError(QStringLiteral("Boş veri kümesinde bu işlem yapılamaz"));
    const int pos = m_cur;
    const qint64 id = m_records[m_view[pos]].id;
    try {
        InternalDelete(id);
    } catch (const EDatabaseError &refusal) {
        if (!OnDeleteError)
            throw;
        OnDeleteError(this, refusal);
        // The handler may resolve the refusal. When the record is gone it stops here; when it is
        // still there, the refusal is raised again.
        if (findRecordIndex(id) >= 0)
            throw;
        return;
    }
    m_records.erase(m_records.begin() + m_view[pos]);
    m_detailIndex.clear(); // positions moved
    m_state = dsBrowse;
    rebuildView();
    // The next row takes the deleted row's place, clamped to the last.
    setCurrent(pos);
    notify(true, nullptr, true);
}

// ---------------------------------------------------------------- filter

void TDataSet::setFilter(const QString &expression)
{
    if (!Active()) {
        // Kept to be parsed at Open, once fields exist.
        m_filterText = expression;
        return;
    }
    settle();
    // Parsed before either member changes, so if parsing raises, the old text and filter stay.
    auto parsed = std::make_unique<TFilterExpr>(expression, [this](const QString &n) {
        const TField *f = FindField(n);
        return f ? f->Index() : -1;
    });
    m_filterText = expression;
    m_filter = std::move(parsed);
    // A parsed filter changes the view only while filtering is on.
    if (m_filtered) {
        rebuildView();
        setCurrent(0);
        notify(true);
    }
}

void TDataSet::setFiltered(bool on)
{
    if (!Active()) {
        m_filtered = on;
        return;
    }
    settle();
    m_filtered = on;
    rebuildView();
    setCurrent(0);
    notify(true);
}

void TDataSet::setRecordFilter(TRecordFilter filter)
{
    // A pending row that will not settle leaves the restriction as it was.
    if (Active())
        settle();
    // Set even when the pending row did not settle.
    m_recordFilter = std::move(filter);
    if (!Active())
        return;
    rebuildView();
    setCurrent(0);
    notify(true);
}

void TDataSet::setFilterOptions(TFilterOptions options)
{
    if (options == m_filterOptions)
        return;
    m_filterOptions = options;
    // Options matter only while an active data set is filtered.
    if (Active() && m_filtered) {
        settle();
        rebuildView();
        setCurrent(0);
        notify(true);
    }
}

// ---------------------------------------------------------------- master link

void TDataSet::setMasterSource(TDataSource *source)
{
    // Only the previous master's connection is dropped.
    if (m_masterConnection)
        disconnect(m_masterConnection);
    m_masterSource = source;
    if (source)
        m_masterConnection = connect(source, &TDataSource::masterRecordChanged, this, &TDataSet::masterChanged);
    // The view is rebuilt at once, for the new master or for no master.
    masterChanged();
}

void TDataSet::masterChanged()
{
    if (!Active())
        return;
    // The master moved: the detail's pending record belongs to the old master.
    if (m_state == dsEdit || m_state == dsInsert) {
        // Settles like settle() but without first asking editors to write their text.
        if (m_modified)
            Post();
        else
            Cancel();
    }
    rebuildView();
    setCurrent(0);
    notify(true);
}

// ---------------------------------------------------------------- bookmarks

TBookmark TDataSet::GetBookmark() const
{
    if (!Active() || m_cur < 0)
        return {};
    // A bookmark is the current record's id; with no current record it is invalid.
    return {m_records[m_view[m_cur]].id, true};
}

bool TDataSet::BookmarkValid(const TBookmark &bookmark) const
{
    if (!bookmark.valid || !Active())
        return false;
    const int r = findRecordIndex(bookmark.id);
    // A record that exists but is hidden by the view is not valid.
    return r >= 0 && std::find(m_view.begin(), m_view.end(), r) != m_view.end();
}

void TDataSet::GotoBookmark(const TBookmark &bookmark)
{
    CheckBrowseMode();
    const int r = bookmark.valid ? findRecordIndex(bookmark.id) : -1;
    // A record outside the view, or an invalid bookmark, raises.
    const auto it = std::find(m_view.begin(), m_view.end(), r);
    if (r < 0 || it == m_view.end())
        throw EDatabaseError(QStringLiteral("Kayıt bulunamadı"));
    setCurrent(int(it - m_view.begin()));
    notify(true);
}

int TDataSet::CompareBookmarks(const TBookmark &a, const TBookmark &b) const
{
    if (!a.valid || !b.valid)
        return int(a.valid) - int(b.valid);
    const int ra = findRecordIndex(a.id), rb = findRecordIndex(b.id);
    const auto pa = std::find(m_view.begin(), m_view.end(), ra), pb = std::find(m_view.begin(), m_view.end(), rb);
    const auto da = pa - m_view.begin(), db = pb - m_view.begin();
    // Invalid bookmarks order first, then by view position. Records outside the view share the end
    // position and are ordered by storage index.
    return da < db ? -1 : (da > db ? 1 : (ra < rb ? -1 : (ra > rb ? 1 : 0)));
}

// ---------------------------------------------------------------- notifications

void TDataSet::EnableControls()
{
    // Calls nest: only the call that brings the count to 0 sends the full notification.
    if (m_disableCount > 0 && --m_disableCount == 0)
        notify(true, nullptr, true);
}

void TDataSet::notify(bool data, TField *field, bool state)
{
    // Details follow even while controls are disabled.
    if (data)
        emit notifyDetails();
    if (m_disableCount > 0)
        return;
    // The order is state, then data, then field.
    if (state)
        emit notifyState();
    if (data)
        emit notifyData();
    if (field)
        emit notifyField(field);
}
