#pragma once
// What an old Excel workbook (.xls, BIFF8 records in the "Workbook" stream
// of a compound document) holds beside its plain cells: the values saved
// with its formulas (a number, a date, a text, a truth value or an error)
// and its merged ranges. The cells themselves are read by libfreexl, which
// leaves these out. Other BIFF versions and encrypted workbooks give none.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <array>

class BiffWorkbook {
public:
    struct TSheet {
        QHash<quint32, QVariant> formulas;      // by row << 16 | column, from 0
        QList<std::array<int, 4>> merged;       // first row, first column, last row, last column
        int lastRow = -1, lastColumn = -1;      // of the formula cells
    };

    // Parses the records of a Workbook stream; damaged records are passed over.
    explicit BiffWorkbook(const QByteArray &stream);
    // The Workbook stream of the compound document `file` (its bytes); empty
    // when there is none.
    static QByteArray WorkbookStream(const QByteArray &file);

    // The sheet named `name`; an empty one when there is none.
    const TSheet &Sheet(const QString &name) const;

private:
    void readSheet(QByteArrayView stream, qsizetype offset, TSheet &sheet) const;
    QVariant formulaNumber(double value, int xf) const;

    QHash<QString, TSheet> m_sheets;
    QList<int> m_xfFormats;        // number format of each cell style
    QHash<int, QString> m_formats; // number format codes the workbook defines
    bool m_date1904 = false;
};
