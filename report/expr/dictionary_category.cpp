/*
 * Puts an application's variables under a dictionary category, first adding the category entry (a
 * blank-led name with an empty value) when it is missing.
 */
#include "dictionary_category.h"

#include "report/expr/data_dictionary.h"

void qpAddDictionaryCategory(TqpDataDictionary &dictionary, const QString &category,
                             const QList<QPair<QString, QString>> &variables)
{
    TqpVariables &list = dictionary.Variables;
    const QString entry = QLatin1Char(' ') + category;
    int at = list.IndexOf(entry);
    if (at < 0) {
        list.SetVariable(entry, Variant(QString()));
        at = list.IndexOf(entry);
    }
    // The category's variables run up to the next category.
    int end = at + 1;
    while (end < list.Count() && !list.GetName(end).startsWith(QLatin1Char(' ')))
        ++end;
    // Names already present anywhere are skipped, so the template's version stays. New ones go at
    // the category's end, in the given order.
    for (const auto &[name, expression] : variables) {
        if (list.IndexOf(name) >= 0)
            continue;
        list.Insert(end, name);
        list.SetVariable(name, Variant(expression));
        ++end;
    }
}
