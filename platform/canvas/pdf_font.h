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
    int width(quint32 glyph) const
    {
        return glyph < m_widths.size() ? m_widths[glyph] : m_widths.empty() ? 0 : m_widths.back();
    }
    // Marks the glyph as shown, for the characters it stands for (first ones kept).
    void use(quint32 glyph, QStringView chars)
    {
        if (glyph < m_seen.size() && m_seen[glyph])
            return;
        note(glyph, chars);
    }
    // The font, its descendant, descriptor, subset and character map; false
    // when the face could not be cut down to a subset.
    bool write(TPdfFile &file) const;

private:
    void note(quint32 glyph, QStringView chars);
    QByteArray subset() const;
    QByteArray toUnicode() const;

    QRawFont m_face;
    int m_number;
    int m_unitsPerEm = 1000;
    std::vector<int> m_widths; // thousandths of the size, by glyph
    std::vector<bool> m_seen;  // glyphs already in m_used, by glyph
    QHash<quint32, QString> m_used;
};
