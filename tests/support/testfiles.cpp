/*
 * Test helpers that write and read files, turn a thrown Failure into its number, and build byte
 * images of book files. epubShaped prepends a minimal zip local entry to any bytes, and lockedCopy
 * patches one field of an existing MOBI image.
 */
#include "tests/support/testfiles.h"

#include "core/failure.h"

#include <QFile>
#include <QTest>
#include <QtEndian>

namespace quillbrook::test {

void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(content), content.size());
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // The marker makes an unreadable file differ from an empty one in a comparison; readAll below
    // returns empty for both.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int failureNumberOf(const std::function<void()>& action, QString* source) {
    try {
        action();
    } catch (const Failure& failure) {
        if (source)
            *source = failure.source();
        return failure.number();
    }
    // Reached only when the action returns normally; exceptions other than Failure propagate.
    return 0;
}

QByteArray epubShaped(const QByteArray& rest) {
    const QByteArray name("mimetype");
    const QByteArray type("application/epub+zip");
    // A 30-byte zip local header with method 0 (stored). Offsets 18 and 22 are the compressed and
    // uncompressed sizes, both 20 here, and offset 26 is the name length, 8.
    QByteArray header(30, '\0');
    header.replace(0, 4, "PK\x03\x04");
    qToLittleEndian<quint16>(20, header.data() + 4);
    qToLittleEndian<quint32>(quint32(type.size()), header.data() + 18);
    qToLittleEndian<quint32>(quint32(type.size()), header.data() + 22);
    qToLittleEndian<quint16>(quint16(name.size()), header.data() + 26);
    return header + name + type + rest;
}

QByteArray lockedCopy(QByteArray book, quint16 encryptionType) {
    // Assumes the book is long enough: offset 78 holds the first record's big-endian start, and
    // the type is written 12 bytes into that record.
    const auto firstRecord = qFromBigEndian<quint32>(book.constData() + 78);
    qToBigEndian(encryptionType, book.data() + firstRecord + 12);
    return book;
}

} // namespace quillbrook::test
