/*
 * Answers the expression parser's questions about report names: whether a name is a variable or a
 * table field, and what its value is. Variables holds named expressions grouped under category
 * entries whose names begin with a blank. FieldAliases maps real data set names and "data
 * set.field" keys to shown aliases, where an empty alias hides a field, and BandDatasources does
 * the same for band data sources. IsVariable resolves a name through these aliases to a data set
 * and field and caches the pair by name key. GetValue reads that cache first, so a name IsVariable
 * has accepted returns a live field value.
 */
#include "report/expr/data_dictionary.h"

#include "report/core/conversions.h"
#include "report/core/names.h"
#include "report/expr/data_access.h"
#include "report/expr/expr_globals.h"
#include "report/expr/parser.h"
#include "report/expr/report_dataset.h"

#include <algorithm>

namespace {

// A leading blank marks a category entry in Variables; the entries after it, up to the next such
// entry, are that category's variables.
bool isCategory(const QString &entry) { return entry.startsWith(QLatin1Char(' ')); }

// The first name of the list whose value equals the text ignoring case.
QString nameOfValue(const TqpVariables &list, const QString &value)
{
    // Without this check, an empty text would match the first entry whose alias is empty and
    // return that entry's real name.
    if (value.isEmpty())
        return QString(); // an empty alias hides, it names nothing
    for (int i = 0; i < list.Count(); ++i)
        if (qpSameName(list.GetValue(i).toString(), value))
            return list.GetName(i);
    return QString();
}

// Shown names of components: only those listed when the list has entries,
// by their alias when it is not empty.
void applyAliases(const QStringList &names, const TqpVariables &aliases, QStringList &list)
{
    list.clear();
    for (const QString &name : names) {
        // An empty alias list means no filtering. Once any entry exists, only names with an entry
        // are listed. Example: entries Table1=Customers and Table2= (empty) list Customers and
        // Table2, and leave Table3 out.
        if (aliases.Count() == 0) {
            list << name;
            continue;
        }
        if (aliases.IndexOf(name) < 0)
            continue;
        const QString alias = aliases.GetVariable(name).toString();
        list << (alias.isEmpty() ? name : alias);
    }
    // Sorting comes after aliasing, so the shown aliases, not the real names, set the order.
    qpSortComponentNames(list);
}

} // namespace

QObject *TqpDataDictionary::owner() const
{
    // A report bound to this dictionary looks up components on its parent. Otherwise the installed
    // owner function is used, and with neither every lookup gets a null owner.
    if (m_report)
        return m_report->parent();
    return qpReportOwner ? qpReportOwner() : nullptr;
}

void TqpDataDictionary::Clear()
{
    Variables.Clear();
    FieldAliases.Clear();
    BandDatasources.Clear();
}

bool TqpDataDictionary::resolveField(const QString &reference, TDataSet *&dataSet, QString &field) const
{
    // The default data set goes in as the fallback, and qpGetDataSetAndField may replace it. The
    // result counts only when both a data set and a field name came out.
    dataSet = qpDefaultDataSet ? qpDefaultDataSet() : nullptr;
    qpGetDataSetAndField(reference, dataSet, field);
    return dataSet && !field.isEmpty();
}

bool TqpDataDictionary::IsVariable(const QString &name)
{
    // A name resolved before needs no second search. The key comes from qpNameKey, so any spelling
    // with the same key hits.
    if (m_cache.contains(qpNameKey(name)))
        return true;
    TDataSet *dataSet = nullptr;
    QString field;
    const int index = Variables.IndexOf(name);
    // Any dictionary variable counts as a variable, whether or not it resolves. Only one whose
    // stored text holds a dot and names an existing field is cached, so GetValue then returns that
    // field's value instead of calculating the text.
    if (index >= 0) {
        const Variant value = Variables.GetValue(index);
        if (!value.isNull() && value.toString().contains(QLatin1Char('.'))
            && resolveField(value.toString(), dataSet, field))
            AddCacheItem(name, dataSet, field);
        return true;
    }
    QString reference = name;
    // A dotted name may use aliases in both parts. Example: with "Table1"="Customers" and
    // "Table1.CUST"="Customer", the name Customers.Customer becomes Table1."CUST".
    if (name.contains(QLatin1Char('.'))) {
        QString dataSetPart, fieldPart;
        ExtractFieldName(name, dataSetPart, fieldPart);
        dataSetPart = GetRealDataSetName(dataSetPart);
        const QString prefix = dataSetPart + QLatin1Char('.');
        for (int i = 0; i < FieldAliases.Count(); ++i) {
            const QString key = FieldAliases.GetName(i);
            if (qpNameStartsWith(key, prefix) && qpSameName(FieldAliases.GetValue(i).toString(), fieldPart)) {
                fieldPart = key.mid(prefix.size());
                break;
            }
        }
        reference = dataSetPart + QLatin1String(".\"") + fieldPart + QLatin1Char('"');
    }
    // A name without a dot goes to resolveField as it is, against the default data set.
    if (!resolveField(reference, dataSet, field))
        return false;
    AddCacheItem(name, dataSet, field);
    return true;
}

Variant TqpDataDictionary::GetValue(const QString &name)
{
    TDataSet *dataSet = nullptr;
    QString fieldName;
    // Cached fields are read live, and an inactive data set is opened before its field is read.
    if (FindCacheItem(name, dataSet, fieldName)) {
        if (!dataSet->Active())
            dataSet->Open();
        return qpGetFieldValue(dataSet->FieldByName(fieldName));
    }
    const int index = Variables.IndexOf(name);
    // Names that are neither cached fields nor dictionary variables give Null, not an error.
    if (index < 0)
        return Variant::null();
    // A script's assignment to the name outranks the stored expression.
    if (qpVariables && qpVariables->IndexOf(name) >= 0)
        return qpVariables->GetVariable(name);
    // A non-empty string is an expression and is calculated on every read, so its value follows
    // the data. Other stored values come back as stored, and so do all values when no parser is
    // installed.
    const Variant stored = Variables.GetValue(index);
    if (stored.isString() && !stored.stringValue().isEmpty() && qpParser)
        return qpParser->Calc(stored.stringValue());
    return stored;
}

bool TqpDataDictionary::DatasetEnabled(const QString &name) const
{
    // A pattern ending in "*" hides every name that starts, case-sensitively, with the text before
    // the star. Example: "Tmp*" hides TmpOrders and Tmp but not tmpOrders. Other patterns hide one
    // name as qpSameName compares.
    for (const QString &hidden : DisabledDatasets) {
        if (hidden.endsWith(QLatin1Char('*'))) {
            if (name.startsWith(hidden.chopped(1)))
                return false;
        } else if (qpSameName(hidden, name)) {
            return false;
        }
    }
    return true;
}

QString TqpDataDictionary::GetRealDataSetName(const QString &alias) const
{
    // The alias is turned back by searching the values, so the first entry carrying it wins. Text
    // that is no alias is taken as already real.
    const QString name = nameOfValue(FieldAliases, alias);
    return name.isEmpty() ? alias : name;
}

QString TqpDataDictionary::GetRealDataSourceName(const QString &alias) const
{
    const QString name = nameOfValue(BandDatasources, alias);
    return name.isEmpty() ? alias : name;
}

QString TqpDataDictionary::GetRealFieldName(const QString &alias) const
{
    // Example: with "Table1.CUST"="Customer", "Customer" gives CUST. An unknown name comes back
    // whole, because lastIndexOf returns -1 and mid(0) keeps everything.
    const QString name = GetRealDataSetName(alias);
    return name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
}

QString TqpDataDictionary::GetAliasName(const QString &name) const
{
    // Data set and field aliases are checked before band data source aliases. A name with no entry
    // is its own alias.
    if (FieldAliases.IndexOf(name) >= 0)
        return FieldAliases.GetVariable(name).toString();
    if (BandDatasources.IndexOf(name) >= 0)
        return BandDatasources.GetVariable(name).toString();
    return name;
}

void TqpDataDictionary::ExtractFieldName(const QString &text, QString &dataSet, QString &field)
{
    // Scanning from the end finds the last dot outside double quotes. Example: Form1.Table1."A.B"
    // splits into Form1.Table1 and "A.B", which goes to qpRemoveQuotes.
    bool quoted = false;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (text.at(i) == QLatin1Char('"'))
            quoted = !quoted;
        else if (text.at(i) == QLatin1Char('.') && !quoted) {
            dataSet = text.left(i);
            field = qpRemoveQuotes(text.mid(i + 1));
            return;
        }
    }
    dataSet.clear();
    field = qpRemoveQuotes(text);
}

void TqpDataDictionary::GetDatasetList(QStringList &list) const
{
    QStringList names;
    qpGetComponents(owner(), TDataSet::staticMetaObject, names);
    // Disabled data sets are dropped before aliasing, so DisabledDatasets patterns match real
    // component names.
    names.removeIf([this](const QString &name) { return !DatasetEnabled(name); });
    applyAliases(names, FieldAliases, list);
}

void TqpDataDictionary::GetFieldList(const QString &dataSet, QStringList &list) const
{
    list.clear();
    QString realName = dataSet;
    // The name is tried as a real component name first and only then read as an alias.
    auto *ds = qobject_cast<TDataSet *>(qpFindComponent(owner(), realName));
    if (!ds) {
        realName = GetRealDataSetName(dataSet);
        ds = qobject_cast<TDataSet *>(qpFindComponent(owner(), realName));
    }
    if (!ds)
        return;
    QStringList fields;
    qpGetFieldNames(ds, fields);
    // Fields without an alias entry are listed by real name. With an entry, the alias is listed,
    // and an empty alias hides the field.
    for (const QString &field : std::as_const(fields)) {
        const QString key = realName + QLatin1Char('.') + field;
        if (FieldAliases.IndexOf(key) < 0) {
            list << field;
            continue;
        }
        const QString alias = FieldAliases.GetVariable(key).toString();
        if (!alias.isEmpty())
            list << alias;
    }
}

void TqpDataDictionary::GetBandDatasourceList(QStringList &list) const
{
    QStringList names;
    // Only TqpDataset components are offered, filtered and renamed through BandDatasources the way
    // data sets go through FieldAliases.
    qpGetComponents(owner(), TqpDataset::staticMetaObject, names);
    applyAliases(names, BandDatasources, list);
}

void TqpDataDictionary::GetCategoryList(QStringList &list) const
{
    list.clear();
    for (int i = 0; i < Variables.Count(); ++i)
        if (isCategory(Variables.GetName(i)))
            list << Variables.GetName(i).mid(1);
}

void TqpDataDictionary::GetVariablesList(const QString &category, QStringList &list) const
{
    list.clear();
    const QString wanted = QLatin1Char(' ') + category;
    int i = 0;
    // The variables are the entries between the named category and the next one. If the category
    // is missing, i ends at Count and the list stays empty.
    while (i < Variables.Count() && !qpSameName(Variables.GetName(i), wanted))
        ++i;
    for (++i; i < Variables.Count() && !isCategory(Variables.GetName(i)); ++i)
        list << Variables.GetName(i);
}

void TqpDataDictionary::AddCacheItem(const QString &name, TDataSet *dataSet, const QString &fieldName)
{
    m_cache.insert(qpNameKey(name), CacheItem{dataSet, fieldName});
}

bool TqpDataDictionary::FindCacheItem(const QString &name, TDataSet *&dataSet, QString &fieldName) const
{
    const auto it = m_cache.constFind(qpNameKey(name));
    // An entry with a null data set pointer counts as a miss here.
    if (it == m_cache.constEnd() || !it->dataSet)
        return false;
    dataSet = it->dataSet;
    fieldName = it->fieldName;
    return true;
}

void TqpDataDictionary::MarkCategories()
{
    // A list whose first entry already starts with a blank is left alone, so a repeated call does
    // not undo the marking. Otherwise each name is flipped, e.g. [Totals, " Sum"] becomes ["
    // Totals", Sum].
    if (Variables.Count() == 0 || isCategory(Variables.GetName(0)))
        return;
    for (int i = 0; i < Variables.Count(); ++i) {
        const QString name = Variables.GetName(i);
        Variables.SetName(i, isCategory(name) ? name.mid(1) : QLatin1Char(' ') + name);
    }
}

void TqpDataDictionary::DropUnusedAliases()
{
    // Walks backwards so Delete does not shift entries not yet visited. Only empty, hiding aliases
    // are candidates; one is dropped when its data set is not found or has no field of that name.
    for (int i = FieldAliases.Count() - 1; i >= 0; --i) {
        if (!FieldAliases.GetValue(i).toString().isEmpty())
            continue;
        QString dataSetName, field;
        ExtractFieldName(FieldAliases.GetName(i), dataSetName, field);
        auto *ds = qobject_cast<TDataSet *>(qpFindComponent(owner(), dataSetName));
        QStringList fields;
        if (ds)
            qpGetFieldNames(ds, fields);
        if (std::none_of(fields.begin(), fields.end(), [&field](const QString &f) { return qpSameName(f, field); }))
            FieldAliases.Delete(i);
    }
    // Every band data source entry without an alias is dropped.
    for (int i = BandDatasources.Count() - 1; i >= 0; --i)
        if (BandDatasources.GetValue(i).toString().isEmpty())
            BandDatasources.Delete(i);
}
