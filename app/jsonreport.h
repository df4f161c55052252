#pragma once

#include <QByteArray>
#include <QString>

namespace quillbrook {

struct InputOutcome;

// What became of one book, as --json names it: "converted", "failed",
// "skipped" (already converted, or failed before and unchanged) or "stopped"
// (cut off by a stop or a signal, or never started because of one).
enum class BookStatus { converted, failed, skipped, stopped };

BookStatus statusOf(const InputOutcome& outcome);

// How many books of a run came to each status.
struct BookCounts {
    int converted = 0;
    int failed = 0;
    int skipped = 0;
    int stopped = 0;

    void count(BookStatus status);
    int total() const { return converted + failed + skipped + stopped; }
};

// A JSON string of the bytes, quoted. Valid UTF-8 is kept as it is, with
// quotes, backslashes and control characters escaped; every byte that is no
// part of valid UTF-8 (a file name in another encoding) becomes the escape
// "\udcXX" of its value XX, as Python's surrogateescape writes it, so no
// byte of a name is lost and the output stays valid UTF-8.
QByteArray jsonString(const QByteArray& bytes);

// One line: the book's object, {"input":..., "output":..., "status":...,
// "reason":..., "seconds":...}, with the paths as the list holds them, the
// reason without its lead-in (null for a converted book) and the seconds from
// the book's start to its end (0 for a book never started).
QByteArray jsonBookLine(const InputOutcome& outcome, const QString& reason);

// The last line: {"summary":true,"books":...,"converted":...,"failed":...,
// "skipped":...,"stopped":...}.
QByteArray jsonSummaryLine(const BookCounts& counts);

} // namespace quillbrook
