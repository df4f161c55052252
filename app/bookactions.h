#pragma once

#include "dialogs/commandcontext.h"

#include <QString>
#include <functional>

namespace quillbrook {

// What the list's commands after a run work with.
struct BookActionsSetup {
    // The window's busy state refuses the commands that change the list.
    CommandContext context;
    // "Retry Failed Books".
    WindowCommand retryFailedBooks;
    // The last run's final message; empty before the first.
    std::function<QString()> lastReport;
};

// The commands on the list after a run, in its context menu (also opened by
// the Menu key and Shift+F10) and on keys while the list has the focus: on the
// selected book "Open EPUB" (Ctrl+O), "Show in Folder" (Ctrl+Shift+O) and
// "Open Log" of a failed one (Ctrl+L); for the whole list "Retry Failed
// Books" (Ctrl+R), "Remove Converted Books" and "Copy Report" (Ctrl+Shift+C).
// Files and folders are opened through the dialogs' openLocation.
void addBookActions(const BookActionsSetup& setup);

// Removes every book the last run converted (damaged ones too) from the list,
// in one pass over it.
void removeConvertedBooks(QTreeWidget& list);

} // namespace quillbrook
