#pragma once
// The zip package of an .xlsx or .ods workbook (libzip), its XML parts read
// as a stream of tokens so that a large sheet is never held whole.

#include <QString>
#include <QXmlStreamReader>
#include <functional>

struct zip;

class ZipPackage {
public:
    explicit ZipPackage(const QString &path);
    ~ZipPackage();
    ZipPackage(const ZipPackage &) = delete;
    ZipPackage &operator=(const ZipPackage &) = delete;

    bool Has(const QString &entry) const;
    // Feeds the part `entry` through a QXmlStreamReader, calling `token` after
    // each token read until it returns false or the part ends; then, when
    // `after` is given, it gets the rest of the part piece by piece, until
    // it returns false (the first piece may repeat bytes already parsed).
    // The part arrives in pieces, so `token` must not read ahead itself, as
    // readElementText would, past the piece it is in. Raises EDatabaseError
    // when the part is missing or not well-formed XML.
    void Parse(const QString &entry, const std::function<bool(QXmlStreamReader &)> &token,
               const std::function<bool(const QByteArray &)> &after = {}) const;
    // Gives the bytes of the part `entry` to `chunk`, piece by piece, until
    // it returns false or the part ends.
    void Read(const QString &entry, const std::function<bool(const QByteArray &)> &chunk) const;

private:
    QString m_path;
    struct zip *m_zip = nullptr;
};
