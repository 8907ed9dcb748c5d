#pragma once
// CSV as Excel and LibreOffice save it: fields separated by ';' (Turkish
// settings) or ',' (or a tab), quoted fields that may hold the separator,
// doubled quotes and line breaks; the text in UTF-8, with or without a byte
// order mark, or in Windows-1254. Separator and encoding are found from the
// bytes; the encoding can be overridden when the guess is wrong.

#include "sheet_reader.h"

#include <QByteArray>

class CsvSheet : public SheetReader {
public:
    enum Encoding { Utf8, Windows1254 };

    explicit CsvSheet(const QString &path);

    QStringList SheetNames() const override { return {QString()}; }
    void ReadRows(int sheet, const RowSink &take) override;

    Encoding DetectedEncoding() const { return m_detected; }
    Encoding CurrentEncoding() const { return m_encoding; }
    void SetEncoding(Encoding encoding) { m_encoding = encoding; }
    char Separator() const { return m_separator; }

    // The encoding of CSV bytes: UTF-8 when they carry its byte order mark or
    // are valid UTF-8 throughout, Windows-1254 otherwise.
    static Encoding Detect(const QByteArray &bytes);

private:
    QByteArray m_bytes; // the file without its byte order mark
    Encoding m_detected = Utf8;
    Encoding m_encoding = Utf8;
    char m_separator = ';';
};
