#pragma once

#include <QIcon>
#include <QMetaType>
#include <QString>

namespace quillbrook {

// Where a book of the list stands in the last run that took it.
enum class BookState : quint8 {
    none,       // no run has taken it yet
    waiting,    // the run has not started it yet
    converting, // its converter is at work
    converted,
    damaged, // converted, but the book looks damaged
    skipped, // converted already, or failed before and unchanged
    failed,
    stopped, // cut off, or never started, because the run was stopped
};

// A book's state with what goes with it: the plain reason of a failure, the
// damage seen, or the name its EPUB was saved under when that is another;
// the EPUB's path; and the converter's kept log of a failed book.
struct BookStatus {
    BookState state = BookState::none;
    QString detail = {};
    QString output = {};
    QString keptLog = {};
    // Converted under a name other than the book's own.
    bool renamed = false;
};

// The word the list shows for a state, "Converted as NAME" for a renamed
// book; translated.
QString stateWord(const BookStatus& status);
// What a screen reader says for the state: the word, then the reason or the
// damage when there is one.
QString stateDescription(const BookStatus& status);
// The icon beside the word, so that no state is told by colour alone.
QIcon stateIcon(BookState state);

} // namespace quillbrook

Q_DECLARE_METATYPE(quillbrook::BookStatus)
