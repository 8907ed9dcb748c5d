#pragma once
// Variables an application offers to every template it loads: a category of
// the report's dictionary with named expressions, added where a template
// lacks them, so that the designer lists them and the template's own
// variables of those names stay as the template has them.

#include <QList>
#include <QPair>
#include <QString>

class TqpDataDictionary;

// Adds the category (when missing) and, after its last variable, each
// variable the dictionary does not hold yet, with its expression.
void qpAddDictionaryCategory(TqpDataDictionary &dictionary, const QString &category,
                             const QList<QPair<QString, QString>> &variables);
