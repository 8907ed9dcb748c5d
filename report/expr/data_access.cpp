/*
 * Resolves component names to objects and reads data-set fields for report expressions. A plain
 * name is searched among the owner's descendants. A dotted name starts at a registered container
 * or top-level window and descends from there. qpGetDataSetAndField splits a reference into data
 * set and field, and qpGetFieldValue turns a field's value into an expression Variant. The
 * remaining functions are blob, bookmark and text helpers.
 */
#include "report/expr/data_access.h"

#include "report/core/conversions.h"
#include "report/core/exceptions.h"
#include "report/core/names.h"

#include "data/format_settings.h"

#include "report/core/string_table.h"

#include <algorithm>
#include <QApplication>
#include <QIODevice>
#include <QPointer>
#include <QWidget>

// These hooks are empty until assigned; each use below checks the hook before calling it.
std::function<QObject *()> qpReportOwner;
std::function<TDataSet *()> qpDefaultDataSet;
std::function<bool()> qpUseDefaultDataSetName;

namespace {

QList<QPointer<QObject>> &containers()
{
    // QPointer entries read as null once their container is destroyed, and sameName rejects null.
    static QList<QPointer<QObject>> list;
    return list;
}

bool sameName(const QObject *o, const QString &name)
{
    return o && qpSameName(o->objectName(), name);
}

// A component owned by `owner`, at any depth of the ownership tree.
QObject *ownedComponent(QObject *owner, const QString &name)
{
    if (!owner || name.isEmpty())
        return nullptr;
    // findChildren searches recursively, so the first match in its order wins among same-named
    // descendants.
    const QList<QObject *> all = owner->findChildren<QObject *>();
    for (QObject *o : all)
        if (sameName(o, name))
            return o;
    return nullptr;
}

// A window or registered container by name: the global look-up.
QObject *topLevelComponent(const QString &name)
{
    for (const QPointer<QObject> &c : containers())
        if (sameName(c, name))
            return c;
    // Top-level widgets are only asked for under a QApplication, not in a console-only
    // QCoreApplication.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        for (QWidget *w : QApplication::topLevelWidgets())
            if (sameName(w, name))
                return w;
    return nullptr;
}

// Splits at dots from the left; a double quote takes the rest as the last part.
QStringList splitReference(const QString &name, int &dots)
{
    QStringList parts;
    dots = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // Example: Form1.Table1."A.B" gives the parts Form1, Table1 and "A.B" with dots = 2; dots
        // inside the quotes are not counted. At most 255 characters of the quoted rest are kept.
        if (name.at(i) == QLatin1Char('"')) {
            parts << name.mid(i, 255);
            return parts;
        }
        if (name.at(i) == QLatin1Char('.')) {
            parts << name.mid(start, i - start);
            start = i + 1;
            ++dots;
        }
    }
    // A trailing dot adds no empty last part: "Table1." gives only Table1, with dots = 1.
    if (start < name.size())
        parts << name.mid(start);
    return parts;
}

} // namespace

void qpRegisterContainer(QObject *container)
{
    // A container already in the list is not added again; removal takes out every equal entry.
    if (container && !containers().contains(container))
        containers().append(container);
}

void qpUnregisterContainer(QObject *container) { containers().removeAll(container); }

QObject *qpFindComponent(QObject *owner, const QString &name)
{
    try {
        if (!name.contains(QLatin1Char('.')))
            return ownedComponent(owner, name);
        const QStringList parts = name.split(QLatin1Char('.'));
        QObject *c = topLevelComponent(parts[0]);
        // At most two levels below the top-level component are followed: "Form1.Frame1.Table1"
        // resolves Form1, then Frame1, then Table1, and any further parts are ignored.
        for (qsizetype i = 1; c && i < parts.size() && i < 3; ++i)
            c = ownedComponent(c, parts[i]);
        return c;
    } catch (const std::exception &) {
        // A std::exception raised during the look-up is rethrown as EqpError naming the reference.
        throw EqpError(QStringLiteral("Missing ") + name);
    }
}

void qpGetComponents(QObject *owner, const QMetaObject &cls, QStringList &list, QObject *skip)
{
    list.clear();
    QList<QObject *> searched{owner};
    for (const QPointer<QObject> &c : containers())
        searched << c.data();
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        for (QWidget *w : QApplication::topLevelWidgets())
            searched << w;
    QList<QObject *> seen;
    for (QObject *container : std::as_const(searched)) {
        if (!container || container == skip || seen.contains(container))
            continue;
        seen << container;
        // Components of the owner are listed by their bare name; all others as "Container.Name",
        // the form qpFindComponent resolves.
        const QString prefix = container == owner ? QString() : container->objectName() + QLatin1Char('.');
        if (!prefix.isEmpty() && container->objectName().isEmpty())
            continue; // nothing could name a component of an unnamed window
        for (QObject *o : container->findChildren<QObject *>())
            if (o != skip && !o->objectName().isEmpty() && o->metaObject()->inherits(&cls))
                list << prefix + o->objectName();
    }
    // Duplicated containers and the skipped object contribute nothing, and only named objects
    // whose class inherits cls are listed.
    qpSortComponentNames(list);
}

void qpSortComponentNames(QStringList &list)
{
    // Bare names sort before dotted ones, each group case-insensitively, and the stable sort keeps
    // equal names in their found order. Example: Form2.T, b, A becomes A, b, Form2.T.
    std::stable_sort(list.begin(), list.end(), [](const QString &a, const QString &b) {
        const bool aOwn = !a.contains(QLatin1Char('.')), bOwn = !b.contains(QLatin1Char('.'));
        if (aOwn != bOwn)
            return aOwn;
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
}

TDataSet *qpGetDataSet(const QString &name)
{
    // Without an owner hook the owner is null, so an undotted name finds nothing. Any component
    // that is not a TDataSet also gives null.
    return qobject_cast<TDataSet *>(qpFindComponent(qpReportOwner ? qpReportOwner() : nullptr, name));
}

void qpGetDataSetAndField(const QString &name, TDataSet *&dataSet, QString &field)
{
    // dataSet is an in/out argument. With no dot it keeps the caller's data set, and with more
    // than three dots both it and field are left as they were on entry.
    field.clear();
    int dots = 0;
    const QStringList parts = splitReference(name, dots);
    const bool endsWithDot = name.endsWith(QLatin1Char('.'));
    QString last;
    switch (dots) {
    case 0:
        last = name;
        break;
    case 1:
        dataSet = qpGetDataSet(parts.value(0));
        last = parts.value(1);
        break;
    case 2:
        dataSet = qobject_cast<TDataSet *>(qpFindComponent(nullptr, parts.value(0) + QLatin1Char('.') + parts.value(1)));
        last = parts.value(2);
        break;
    case 3:
        dataSet = qobject_cast<TDataSet *>(
            qpFindComponent(nullptr, parts.value(0) + QLatin1Char('.') + parts.value(1) + QLatin1Char('.') + parts.value(2)));
        last = parts.value(3);
        break;
    default:
        return;
    }
    // "Table1." names a data set with no field.
    if (endsWithDot && dots > 0)
        last.clear();
    last = qpRemoveQuotes(last);
    if (dataSet && !last.isEmpty()) {
        QStringList names;
        qpGetFieldNames(dataSet, names);
        // Names are matched with qpSameName, and field takes the data set's own spelling; with
        // several matches the last one wins.
        for (const QString &n : names)
            if (qpSameName(n, last))
                field = n;
    }
}

Variant qpGetFieldValue(TField *field)
{
    TDataSet *ds = field->DataSet();
    // Reading a field opens its data set first if it is not active.
    if (!ds->Active())
        ds->Open();
    const QVariant v = field->Value();
    if (!v.isValid()) {
        // Expressions never meet Null from a field; the value still prints
        // as nothing, not as 0 or 30.12.1899.
        switch (field->DataType()) {
        case ftString:
        case ftMemo: return Variant::blank(Variant(QString()));
        default: return Variant::blank(Variant(0));
        }
    }
    switch (field->DataType()) {
    case ftFloat:
    case ftCurrency: return Variant(v.toDouble());
    // A date becomes a date-time at midnight.
    case ftDate: return Variant::fromDateTime(qpEncodeDateTime(v.toDate(), QTime(0, 0)));
    // Latin-1 maps each byte to one character, so the graphic's bytes reach the expression
    // unchanged.
    case ftGraphic: return Variant(QString::fromLatin1(v.toByteArray()));
    default: return Variant(v.toString());
    }
}

bool qpFieldIsNull(const QString &name)
{
    // The default data set is used only when the hook says its name may be left out; it then
    // serves a field name given without a dot.
    TDataSet *ds = (qpUseDefaultDataSetName && qpUseDefaultDataSetName() && qpDefaultDataSet) ? qpDefaultDataSet() : nullptr;
    QString field;
    qpGetDataSetAndField(name, ds, field);
    if (!ds)
        return true;
    // An unresolved field name is the data layer's field-not-found error.
    return ds->FieldByName(field)->IsNull();
}

bool qpIsDataSet(QObject *component) { return qobject_cast<TDataSet *>(component) != nullptr; }

bool qpIsBlob(const TField *field) { return field && field->IsBlob(); }

void qpAssignBlobTo(TField *field, QStringList &lines)
{
    auto *blob = dynamic_cast<TBlobField *>(field);
    QString text = blob ? QString::fromUtf8(blob->AsBytes()) : field->AsString();
    // Removing carriage returns lets CRLF and LF texts split alike. An empty text gives no lines
    // rather than one empty line.
    text.remove(QLatin1Char('\r'));
    lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void qpAssignBlobTo(TField *field, QByteArray &bytes)
{
    auto *blob = dynamic_cast<TBlobField *>(field);
    bytes = blob ? blob->AsBytes() : field->AsString().toUtf8();
}

void qpAssignBlobTo(TField *field, QIODevice &stream)
{
    QByteArray bytes;
    qpAssignBlobTo(field, bytes);
    stream.write(bytes);
    // The bytes are written at the stream's current position, and the stream is then rewound so a
    // reader starts at its beginning.
    stream.seek(0);
}

void qpGetFieldNames(TDataSet *dataSet, QStringList &names)
{
    names.clear();
    // names is assigned only after FieldNames returns, so an exception from Open or FieldNames
    // leaves it empty.
    try {
        if (!dataSet->Active())
            dataSet->Open();
        names = dataSet->FieldNames();
    } catch (const std::exception &) {
        // The list stays as far as it got.
    }
}

TBookmark qpGetBookmark(TDataSet *dataSet) { return dataSet->GetBookmark(); }
void qpGotoBookmark(TDataSet *dataSet, const TBookmark &bookmark) { dataSet->GotoBookmark(bookmark); }
void qpFreeBookmark(TDataSet *dataSet, TBookmark &bookmark) { dataSet->FreeBookmark(bookmark); }
bool qpIsBookmarksEqual(TDataSet *dataSet, const TBookmark &a, const TBookmark &b)
{
    // Two bookmarks are equal when the data set's comparison returns 0.
    return dataSet->CompareBookmarks(a, b) == 0;
}

double qpStrToFloat(const QString &text)
{
    QString s = text;
    const QChar sep = formatSettings().DecimalSeparator;
    // Both ',' and '.' become the local decimal separator, so "1.5" and "1,5" parse alike. A
    // grouped text such as "1.234,5" reaches the parse with two separators.
    for (QChar &c : s)
        if (c == QLatin1Char(',') || c == QLatin1Char('.'))
            c = sep;
    double v = 0;
    if (!qpTryStrToFloat(s.trimmed(), sep, v))
        throw EConvertError(qpLoadStr(qpMsgInvalidFloat).arg(text));
    return v;
}

QString qpRemoveQuotes(const QString &text)
{
    // Only texts longer than two characters lose their quotes, so '""' is returned unchanged and
    // '"a"' becomes a.
    if (text.size() > 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}

void qpSetCommaText(const QString &text, QStringList &list)
{
    list.clear();
    if (text.isEmpty())
        return;
    // Entries are split at semicolons, and empty entries between separators are kept. One trailing
    // separator adds no empty last entry: "a;" gives a single entry, a.
    list = text.split(QLatin1Char(';'));
    if (text.endsWith(QLatin1Char(';')))
        list.removeLast();
}
