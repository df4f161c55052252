/*
 * Checks a Palm database file, a MOBI or older text book, for a record table that is damaged or
 * cut short, and tells whether a path names such a book by its type and creator. recordTableDamage
 * reads the file size first. It then reads the fixed header to get the record count, and then the
 * header with the whole table, whose offsets go to misplacedRecord. It returns a translated reason
 * for the first fault it finds, or nullopt when the table looks sound or the file cannot be
 * judged. Every read seeks the caller's FILE back to offset 0, so its position is moved.
 */
#include "mobicheck/recordtable.h"

#include "mobicheck/mobicheck.h"
#include "mobicheck/regularfile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QLocale>
#include <QtEndian>
#include <sys/stat.h>
#include <unistd.h>

namespace quillbrook {

namespace {

// The Palm database header: its type and creator, the record count, and the
// table of records after it, eight bytes per record starting with the
// record's offset from the start of the file.
constexpr qint64 typeAndCreatorOffset = 60;
// The record count is a 16-bit big-endian value here, so the table begins right after it, at byte
// 78.
constexpr qint64 recordCountOffset = 76;
constexpr qint64 databaseHeaderSize = 78;
constexpr qint64 tableEntrySize = 8;
const QByteArray mobiBookType = QByteArrayLiteral("BOOKMOBI");
const QByteArray oldTextBookType = QByteArrayLiteral("TEXtREAd");
constexpr qint64 typeAndCreatorSize = 8;

// A MOBI book closes with a four-byte end-of-book record; other databases
// promise only that their last record is not empty.
constexpr qint64 endOfBookRecordSize = 4;

// The count is formatted with US English grouping whatever the interface language, e.g. 12345
// missing bytes reads as "12,345".
QString cutOffReason(qint64 missingBytes) {
    return QCoreApplication::translate("Quillbrook", "The file ends at least %1 bytes early")
        .arg(QLocale(QLocale::English, QLocale::UnitedStates).toString(missingBytes));
}

QString corruptTableReason(const QString& what) {
    return QCoreApplication::translate("Quillbrook", "Corrupted record table: ") + what;
}

// Gives -1 when fstat fails, which recordTableDamage then treats as too short to judge.
qint64 sizeOf(std::FILE* file) {
    struct stat status {};
    return fstat(fileno(file), &status) == 0 ? qint64(status.st_size) : -1;
}

// Returns fewer bytes than asked after a short read, and nothing when the seek fails; callers
// compare the size before using the bytes.
QByteArray readFromStart(std::FILE* file, qint64 length) {
    QByteArray bytes(length, '\0');
    if (std::fseek(file, 0, SEEK_SET) != 0)
        return {};
    bytes.resize(qsizetype(std::fread(bytes.data(), 1, std::size_t(length), file)));
    return bytes;
}

// The caller must make sure that at + 4 lies within bytes.
quint32 bigEndian32(const QByteArray& bytes, qint64 at) {
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

// The offsets in the table that `header` (the database header and its whole
// table) holds.
QList<qint64> recordOffsets(const QByteArray& header, qint64 count) {
    QList<qint64> offsets;
    offsets.reserve(count);
    // Entry i starts at 78 + 8 * i, e.g. entry 2 at byte 94; only its first four bytes, the
    // offset, are read.
    for (qint64 i = 0; i < count; ++i)
        offsets.append(bigEndian32(header, databaseHeaderSize + i * tableEntrySize));
    return offsets;
}

std::optional<QString> misplacedRecord(const QList<qint64>& offsets, qint64 tableEnd,
                                       qint64 fileSize) {
    // A record past the end is reported only when the last record still starts inside the file.
    // With offsets 200, 1200, 900 in a 1000-byte file, record 1 is reported. With 200, 900, 1200,
    // nothing is reported here, and recordTableDamage reports the file as at least 204 bytes
    // short.
    const bool lastInFile = offsets.constLast() < fileSize;
    for (qsizetype i = 0; i < offsets.size(); ++i) {
        if (offsets[i] >= fileSize && lastInFile)
            return corruptTableReason(
                QCoreApplication::translate("Quillbrook", "record %1 lies past the end of the file")
                    .arg(i));
        // Record 0 must not overlap the header or the table.
        if (i == 0 && offsets[i] < tableEnd)
            return corruptTableReason(
                QCoreApplication::translate("Quillbrook", "record 0 starts inside the table"));
        // Equal offsets pass, so empty records are allowed; only a record that moves backwards is
        // refused.
        if (i > 0 && offsets[i] < offsets[i - 1])
            return corruptTableReason(
                QCoreApplication::translate("Quillbrook", "record %1 starts before record %2")
                    .arg(i)
                    .arg(i - 1));
    }
    return std::nullopt;
}

} // namespace

// Only a regular file can pass. A file too short to hold bytes 60 to 67 reads fewer bytes and
// matches neither type.
bool isMobiBook(const QString& path) {
    const int descriptor = openRegularFile(path);
    if (descriptor < 0)
        return false;
    QFile file;
    // When open fails, QFile does not own the descriptor, so it is closed here. After success,
    // AutoCloseHandle lets the QFile close it when it goes out of scope.
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        close(descriptor);
        return false;
    }
    if (!file.seek(typeAndCreatorOffset))
        return false;
    const QByteArray typeAndCreator = file.read(typeAndCreatorSize);
    return typeAndCreator == mobiBookType || typeAndCreator == oldTextBookType;
}

std::optional<QString> recordTableDamage(std::FILE* book) {
    const qint64 fileSize = sizeOf(book);
    if (fileSize == 0)
        return QCoreApplication::translate("Quillbrook", "The file is empty");
    if (fileSize < databaseHeaderSize)
        return std::nullopt; // too short to hold a table: libmobi says what it makes of it
    const QByteArray start = readFromStart(book, databaseHeaderSize);
    if (start.size() < databaseHeaderSize)
        return std::nullopt;
    // At most 65535 records, so tableEnd stays below 600,000 and fits easily.
    const qint64 count = qFromBigEndian<quint16>(start.constData() + recordCountOffset);
    // With no records there are no offsets to check, and constLast below would have nothing to
    // read.
    if (count == 0)
        return std::nullopt;
    // Three records end the table at 78 + 3 * 8 = 102.
    const qint64 tableEnd = databaseHeaderSize + count * tableEntrySize;
    if (fileSize < tableEnd)
        return cutOffReason(tableEnd - fileSize);
    const QByteArray header = readFromStart(book, tableEnd);
    if (header.size() < tableEnd)
        return std::nullopt;
    const QList<qint64> offsets = recordOffsets(header, count);
    if (auto misplaced = misplacedRecord(offsets, tableEnd, fileSize))
        return misplaced;
    // Only BOOKMOBI books must end with the four-byte record. TEXtREAd and every other type need
    // just one byte at the last offset.
    const bool isMobiBook = header.mid(typeAndCreatorOffset, typeAndCreatorSize) == mobiBookType;
    // A MOBI book whose last record starts at 5000 must be at least 5004 bytes long; one that is
    // 5001 bytes long is "at least 3 bytes early".
    const qint64 expectedEnd = offsets.constLast() + (isMobiBook ? endOfBookRecordSize : 1);
    if (fileSize < expectedEnd)
        return cutOffReason(expectedEnd - fileSize);
    return std::nullopt;
}

} // namespace quillbrook
