/*
 * Judges MOBI files for damage and DRM. damageOf opens a regular file once, checks its record
 * table on that stream, then rewinds it for libmobi to load and parse the whole book. libmobi's
 * return codes are turned into plain reasons. isLockedWithDrm loads the header only to test for
 * encryption.
 */
#include "mobicheck/mobicheck.h"

#include "mobicheck/recordtable.h"
#include "mobicheck/regularfile.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <mobi.h>
#include <unistd.h>

namespace quillbrook {

namespace {

using BookFile = std::unique_ptr<std::FILE, decltype(&std::fclose)>;
using LoadedBook = std::unique_ptr<MOBIData, decltype(&mobi_free)>;
using ParsedBook = std::unique_ptr<MOBIRawml, decltype(&mobi_free_rawml)>;

// libmobi's error codes in plain words.
QString libmobiReason(MOBI_RET code) {
    // All DRM codes share one message. Unknown codes keep their number in the text.
    switch (code) {
    case MOBI_DATA_CORRUPT:
        return QCoreApplication::translate("Quillbrook", "Corrupted data");
    case MOBI_BUFFER_END:
        return QCoreApplication::translate(
            "Quillbrook", "Corrupted data: a record ends in the middle of its content");
    case MOBI_MALLOC_FAILED:
        return QCoreApplication::translate(
            "Quillbrook", "Corrupted data: it declares sizes too large to be read");
    case MOBI_FILE_UNSUPPORTED:
        return QCoreApplication::translate("Quillbrook", "Unsupported document type");
    case MOBI_FILE_ENCRYPTED:
    case MOBI_DRM_PIDINV:
    case MOBI_DRM_KEYNOTFOUND:
    case MOBI_DRM_UNSUPPORTED:
    case MOBI_DRM_EXPIRED:
        return QCoreApplication::translate("Quillbrook", "Encrypted data that cannot be read");
    default:
        return QCoreApplication::translate("Quillbrook",
                                           "Data that cannot be read (libmobi error %1)")
            .arg(int(code));
    }
}

// Parses the text and index records as libmobi does for the whole book.
MOBI_RET parseWholeBook(const MOBIData* book) {
    const ParsedBook parsed(mobi_init_rawml(book), &mobi_free_rawml);
    // A failed allocation of the parse state is reported as MOBI_MALLOC_FAILED.
    if (!parsed)
        return MOBI_MALLOC_FAILED;
    return mobi_parse_rawml(parsed.get(), book);
}

std::optional<QString> libmobiDamage(std::FILE* file) {
    const LoadedBook book(mobi_init(), &mobi_free);
    if (!book)
        return libmobiReason(MOBI_MALLOC_FAILED);
    // Rewinds because the record-table check has already read from this same stream.
    std::rewind(file);
    if (const MOBI_RET loaded = mobi_load_file(book.get(), file); loaded != MOBI_SUCCESS)
        return libmobiReason(loaded);
    // A protected book's text is unreadable without its key, which is no damage:
    // the converter reports such a book itself.
    if (mobi_is_encrypted(book.get()))
        return std::nullopt;
    if (const MOBI_RET parsed = parseWholeBook(book.get()); parsed != MOBI_SUCCESS)
        return libmobiReason(parsed);
    return std::nullopt;
}

// The file opened for reading when it is a regular file; null with errno set
// otherwise.
BookFile openBook(const QString& mobiPath) {
    const int descriptor = openRegularFile(mobiPath);
    // On success, fclose in BookFile also closes the descriptor. If fdopen fails, nothing owns it,
    // so it is closed here.
    BookFile file(descriptor < 0 ? nullptr : fdopen(descriptor, "rb"), &std::fclose);
    if (descriptor >= 0 && !file)
        close(descriptor);
    return file;
}

} // namespace

std::optional<QString> damageOf(const QString& mobiPath) {
    const BookFile file = openBook(mobiPath);
    // EINVAL from the open is taken as a file that is not regular.
    if (!file && errno == EINVAL)
        return QCoreApplication::translate("Quillbrook", "The file is not a regular file");
    if (!file)
        return QCoreApplication::translate("Quillbrook", "The file cannot be read: ") +
               qt_error_string(errno);
    // A record table that disagrees with the file's size is reported before libmobi reads
    // anything.
    if (auto tableDamage = recordTableDamage(file.get()))
        return tableDamage;
    return libmobiDamage(file.get());
}

bool isLockedWithDrm(const QString& mobiPath) {
    // Files that do not begin as a MOBI book never reach libmobi.
    if (!isMobiBook(mobiPath))
        return false;
    const BookFile file = openBook(mobiPath);
    const LoadedBook book(mobi_init(), &mobi_free);
    return file && book && mobi_load_file(book.get(), file.get()) == MOBI_SUCCESS &&
           mobi_is_encrypted(book.get());
}

QString damagedInputLine(const QString& mobiPath, const QString& reason) {
    // For example, "book.mobi" and "Corrupted data" give "book.mobi (Corrupted data)".
    return mobiPath + QStringLiteral(" (") + reason + QLatin1Char(')');
}

} // namespace quillbrook
