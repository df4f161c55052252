#pragma once

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace quillbrook {

struct InputOutcome;

// Where the books that failed are remembered: "quillbrook/failed-books" in
// the user's state folder.
QString failedBooksRecord();

// The books that failed in earlier runs, each with its size and modification
// time when it failed and its reason, one line per book in the record file.
// A book that has not changed since it failed can be passed over; one that
// was touched, replaced or grew is tried again.
class FailedBooks {
public:
    explicit FailedBooks(QString recordPath = failedBooksRecord());

    // Reads the record; a missing or unreadable one holds no books.
    void load();
    // True when the book failed before and its size and modification time
    // are still those it failed with.
    bool failedUnchanged(const QString& book) const;
    // Takes in a run's outcomes: a book that failed is remembered as it is
    // now, a converted one is forgotten, stopped and skipped ones stay as they
    // were. The record is read anew first, so runs that end one after
    // another keep each other's books, and books that no longer exist are
    // pruned. It is written to a new private file that then replaces the old
    // one, so a reader never sees half a record. False when it could not be
    // written.
    bool update(const std::vector<InputOutcome>& outcomes);

private:
    struct Entry {
        qint64 size = 0;
        qint64 modified = 0; // nanoseconds since the epoch
        QString reason;
        bool operator==(const Entry&) const = default;
    };
    static std::optional<Entry> entryNow(const QString& book);
    bool write() const;

    const QString recordPath_;
    QHash<QString, Entry> books_;
};

} // namespace quillbrook
