#pragma once

#include "filelist/bookstate.h"

#include <QString>
#include <Qt>

class QTreeWidget;
class QTreeWidgetItem;

namespace quillbrook {

// The input list shown in the main window's list, positions 1 to count in
// display order. Each item holds the path of one input file as its text, and
// shows it in columns: the file name, its folder, and the book's state in the
// last run (BookStatus, under statusRole), each with the whole path or the
// whole reason as its tooltip. Each also keeps, unseen, the folder it came
// into the list with (empty for a file added on its own), under
// baseFolderRole; that folder begins the path, and a new path, set on its
// own, comes with no folder.
namespace inputlist {

inline constexpr int baseFolderRole = Qt::UserRole;
inline constexpr int statusRole = Qt::UserRole + 1;
enum Column { fileNameColumn, folderColumn, stateColumn, columnCount };

// Shows the path's file name alone in the first column.
void showFileNames(QTreeWidget& list);

// The folder is kept only when it begins the path.
void append(QTreeWidget& list, const QString& path, const QString& baseFolder = {});
int count(const QTreeWidget& list);
// The text at a position from 1 to count; another position is failure 9.
QString itemText(const QTreeWidget& list, int position);
// The folder the item at a position came with; another position is failure 9.
QString itemBaseFolder(const QTreeWidget& list, int position);
// The book's state at a position from 1 to count; another position is failure 9.
BookStatus status(const QTreeWidget& list, int position);
void setStatus(QTreeWidget& list, int position, const BookStatus& status);
// Exchanges what two items hold: their texts, the folders they came with and
// their states.
void swapItems(QTreeWidgetItem& one, QTreeWidgetItem& other);
void clear(QTreeWidget& list);
// Removes the selected item; nothing happens without one.
void removeSelected(QTreeWidget& list);

} // namespace inputlist

// True when some item's text equals the path exactly, letter case included.
bool IsInList(const QTreeWidget& list, const QString& path);

} // namespace quillbrook
