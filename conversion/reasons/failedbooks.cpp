/*
 * Keeps an on-disk record of the inputs that failed to convert, so a later run can pass over a
 * book whose size and modification time have not changed. load() fills a hash keyed by the book's
 * path, reading one text line per book. update() reads the record again, applies a run's outcomes,
 * prunes books that are gone and writes the record back through write(). entryNow() is the one
 * place where a book's present size and time are read.
 */
#include "conversion/reasons/failedbooks.h"

#include "conversion/reasons/keptlogs.h"
#include "conversion/reasons/runoutcomes.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <sys/stat.h>

namespace quillbrook {

namespace {

// Slashes stay as they are in encoded paths, while spaces and line breaks are percent-encoded, so
// splitting the record on ' ' and '\n' never cuts a field.
const QByteArray keptInPath("/");

QByteArray encoded(const QString& book) {
    return QFile::encodeName(book).toPercentEncoding(keptInPath);
}

} // namespace

QString failedBooksRecord() {
    return stateFolder() + QStringLiteral("/quillbrook/failed-books");
}

FailedBooks::FailedBooks(QString recordPath) : recordPath_(std::move(recordPath)) {}

void FailedBooks::load() {
    books_.clear();
    QFile record(recordPath_);
    if (!record.open(QIODevice::ReadOnly))
        return;
    // Each line: size, modification time, book, reason; the last two percent-encoded.
    for (const QByteArray& line : record.readAll().split('\n')) {
        // A line without exactly four fields is passed over, such as the empty piece after the
        // final line break.
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() != 4)
            continue;
        bool sizeRead = false;
        bool timeRead = false;
        const Entry entry{fields[0].toLongLong(&sizeRead), fields[1].toLongLong(&timeRead),
                          QString::fromUtf8(QByteArray::fromPercentEncoding(fields[3]))};
        // A book whose size or time does not parse is dropped, not kept with zero values.
        if (sizeRead && timeRead)
            books_.insert(QFile::decodeName(QByteArray::fromPercentEncoding(fields[2])), entry);
    }
}

std::optional<FailedBooks::Entry> FailedBooks::entryNow(const QString& book) {
    struct stat status {};
    // stat() follows links, so a link to a regular file counts as that file. A missing path, or
    // anything that is not a regular file, gives no entry.
    if (::stat(QFile::encodeName(book).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    // Seconds and nanoseconds are joined into one number: 12 s and 5 ns give 12000000005.
    return Entry{qint64(status.st_size),
                 qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec, QString()};
}

bool FailedBooks::failedUnchanged(const QString& book) const {
    const auto found = books_.constFind(book);
    if (found == books_.constEnd())
        return false;
    const std::optional<Entry> now = entryNow(book);
    return now && now->size == found->size && now->modified == found->modified;
}

bool FailedBooks::update(const std::vector<InputOutcome>& outcomes) {
    load();
    for (const InputOutcome& outcome : outcomes) {
        if (outcome.input.isEmpty() || outcome.skipped || wasStopped(outcome))
            continue;
        // A converted book, or a failed one that is gone or is no longer a regular file, leaves no
        // entry and is forgotten.
        std::optional<Entry> now = outcome.converted ? std::nullopt : entryNow(outcome.input);
        if (!now) {
            books_.remove(outcome.input);
            continue;
        }
        now->reason = outcome.error;
        books_.insert(outcome.input, *now);
    }
    books_.removeIf([](const auto& book) { return !entryNow(book.key()); });
    // With nothing to remember and no record yet, no empty file is made.
    if (books_.isEmpty() && !QFile::exists(recordPath_))
        return true;
    return write();
}

// QSaveFile writes a new file beside the record and renames it over the
// record only once it is complete; the state folder is the user's own.
bool FailedBooks::write() const {
    if (!QDir().mkpath(QFileInfo(recordPath_).path()))
        return false;
    QSaveFile record(recordPath_);
    if (!record.open(QIODevice::WriteOnly))
        return false;
    // Only the owner may read or write the record.
    record.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (auto book = books_.constBegin(); book != books_.constEnd(); ++book)
        record.write(QByteArray::number(book->size) + ' ' + QByteArray::number(book->modified) +
                     ' ' + encoded(book.key()) + ' ' + book->reason.toUtf8().toPercentEncoding() +
                     '\n');
    // commit() also gives false when an earlier write failed, and the old record then stays.
    return record.commit();
}

} // namespace quillbrook
