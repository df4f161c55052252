/*
 * Reads a MOBI book's metadata without loading the whole book. It builds in memory a Palm database
 * holding only the first record, opens that buffer as a stream with fmemopen, and lets libmobi
 * load it. Title, authors, publishing year, language and publisher are then taken from the loaded
 * book.
 */
#include "mobicheck/bookmetadata.h"

#include "mobicheck/regularfile.h"

#include <QByteArray>
#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mobi.h>
#include <unistd.h>

namespace quillbrook {

namespace {

using LoadedBook = std::unique_ptr<MOBIData, decltype(&mobi_free)>;
using MemoryFile = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

// The Palm database header, then one entry of eight bytes per record.
constexpr qsizetype databaseHeaderSize = 78;
// The first four bytes of an entry are the record's offset in the file, in big-endian order.
constexpr qsizetype recordEntrySize = 8;
// More than any first record holds: its MOBI header and EXTH records.
constexpr quint32 mostFirstRecordSize = 1 << 20;

quint32 bigEndian32(const char* bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    // Bytes 00 00 01 00 give 256.
    return quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]);
}

QByteArray readAt(int file, qint64 offset, qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    const ssize_t read = pread(file, bytes.data(), size_t(size), offset);
    // A short read shrinks the result and a failed read empties it, so callers check the size.
    bytes.resize(read < 0 ? 0 : qsizetype(read));
    return bytes;
}

// The book cut to a database of its first record alone: the header, with
// its count of records set to one, that record's entry, and the record.
QByteArray firstRecordDatabase(int file) {
    // Reads both the first and the second record entry, because the second one's offset is where
    // the first record ends.
    QByteArray header = readAt(file, 0, databaseHeaderSize + 2 * recordEntrySize);
    if (header.size() < databaseHeaderSize + recordEntrySize)
        return {};
    const quint32 start = bigEndian32(header.constData() + databaseHeaderSize);
    // With no second entry, the end is assumed 1 MiB past the start, and readAt then stops at the
    // end of the file.
    const quint32 end = header.size() == databaseHeaderSize + 2 * recordEntrySize
                            ? bigEndian32(header.constData() + databaseHeaderSize + recordEntrySize)
                            : start + mostFirstRecordSize;
    // Rejects a reversed range or one over 1 MiB. For example, start 0x100 and end 0x4100 give
    // 16384 bytes.
    if (end <= start || end - start > mostFirstRecordSize)
        return {};
    const QByteArray record = readAt(file, start, qsizetype(end - start));
    header.truncate(databaseHeaderSize + recordEntrySize);
    // Bytes 76 and 77 hold the record count in big-endian order, set here to 1.
    header[76] = 0;
    header[77] = 1;
    // The record's new offset is 78 + 8 + 2 = 88: the header, one entry, and two gap bytes.
    const quint32 newStart = databaseHeaderSize + recordEntrySize + 2;
    for (int i = 0; i < 4; ++i)
        header[databaseHeaderSize + i] = char(newStart >> (24 - 8 * i));
    return header + QByteArray(2, '\0') + record;
}

QString taken(char* text) {
    // Takes ownership of the string libmobi allocated and frees it. A null string gives empty
    // text, and free ignores null.
    QString value = QString::fromUtf8(text).trimmed();
    std::free(text);
    return value;
}

QStringList authorsOf(const MOBIData* book) {
    QStringList authors;
    // Walks the EXTH list in order. Each author record is decoded and trimmed, and empty ones are
    // dropped.
    for (const MOBIExthHeader* record = book->eh; record; record = record->next)
        if (record->tag == EXTH_AUTHOR)
            if (QString author = taken(mobi_decode_exthstring(
                    book, static_cast<const unsigned char*>(record->data), record->size));
                !author.isEmpty())
                authors << author;
    return authors;
}

QString yearOf(const QString& date) {
    static const QRegularExpression year(QStringLiteral("^\\d{4}"));
    // Only four digits at the very start count, so "2015-03-01" gives "2015" and "March 2015"
    // gives empty text.
    return year.match(date).captured();
}

} // namespace

BookMetadata readBookMetadata(const QString& path) {
    const int file = openRegularFile(path);
    if (file < 0)
        return {};
    QByteArray database = firstRecordDatabase(file);
    // The descriptor is closed once the needed bytes have been copied into the buffer.
    close(file);
    const LoadedBook book(mobi_init(), &mobi_free);
    // memory is declared after database and book, so the stream is closed before the buffer it
    // reads and the book are released.
    const MemoryFile memory(
        database.isEmpty() ? nullptr : fmemopen(database.data(), size_t(database.size()), "rb"),
        &std::fclose);
    // A file without a MOBI header counts as no book, so every field stays empty.
    if (!book || !memory || mobi_load_file(book.get(), memory.get()) != MOBI_SUCCESS || !book->mh)
        return {};
    BookMetadata metadata;
    metadata.title = taken(mobi_meta_get_title(book.get()));
    metadata.authors = authorsOf(book.get());
    metadata.year = yearOf(taken(mobi_meta_get_publishdate(book.get())));
    metadata.language = taken(mobi_meta_get_language(book.get()));
    metadata.publisher = taken(mobi_meta_get_publisher(book.get()));
    return metadata;
}

} // namespace quillbrook
