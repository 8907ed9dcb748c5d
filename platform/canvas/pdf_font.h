#pragma once
// One font face of a PDF document, embedded as a TrueType subset of the
// glyphs the document shows, addressed by the face's own glyph numbers
// (the subset keeps them), with the characters each glyph stands for so
// that readers can search and copy the text.

#include <QByteArray>
#include <QHash>
#include <QRawFont>
#include <QString>
#include <vector>

class TPdfFile;

class TPdfFont {
public:
    TPdfFont(const QRawFont &face, int number);

    // The object the pages name the font by.
    int number() const { return m_number; }
    // A glyph's advance in thousandths of the font size, as the file declares it.
    int width(quint32 glyph) const;
    // Marks the glyph as shown, for the characters it stands for (first ones kept).
    void use(quint32 glyph, QStringView chars);
    // The font, its descendant, descriptor, subset and character map; false
    // when the face could not be cut down to a subset.
    bool write(TPdfFile &file) const;

private:
    QByteArray subset() const;
    QByteArray toUnicode() const;

    QRawFont m_face;
    int m_number;
    int m_unitsPerEm = 1000;
    std::vector<quint16> m_advances; // font units, by glyph
    QHash<quint32, QString> m_used;
};
