#pragma once

#include "filelist/addfolder.h"

#include <QObject>
#include <QStringList>
#include <functional>

class QMimeData;

namespace quillbrook {

// The paths a drag carries when it is a file list, that is URLs that all name
// local files, in the order the drag source gives them; empty otherwise.
QStringList droppedFileList(const QMimeData* data);

// Takes one path as a drop of it does: a file goes to takeFile as it is, a
// folder to takeFolder. A path that does not exist is passed over; a failure
// is shown in a message and ends that path only.
void takePathAsDropped(const QString& path, Dialogs& dialogs, const FileTaker& takeFile,
                       const FileTaker& takeFolder);

// Adds one path to the list as a drop of it does: a file as it is, a folder
// with every file of its tree that has one of the folder add's extensions
// (folderAddPatterns). A path that does not exist is passed over; a failure
// is shown in a message and ends that path only.
void addPathAsDropped(const CommandContext& context, const QString& path);
// Adds each path as addPathAsDropped does, in their order, until the program
// ends.
void addPathsAsDropped(const CommandContext& context, const QStringList& paths);

// Batches of paths added to the list one after another, in the order they
// arrived. A folder's listing keeps the window live, so a batch that arrives
// meanwhile, or while a folder add started from the window is listing, waits
// its turn: its files come after all of the earlier ones, not among them.
class PathBatchQueue : public QObject {
    Q_OBJECT

public:
    using AddBatch = std::function<void(const QStringList& paths)>;
    // The queue belongs to the parent; adding stops once the program is ending.
    PathBatchQueue(const CommandContext& context, AddBatch addBatch, QObject* parent);

    // The batch is added from the event loop, after the caller has returned.
    void append(const QStringList& paths);

private:
    void addPending();

    CommandContext context_;
    AddBatch addBatch_;
    QList<QStringList> pending_;
    bool adding_ = false;
};

// Takes files and folders dropped on the list from a file manager: a dropped
// file is appended as it is, a dropped folder with every file of its tree
// that has one of the folder add's extensions, in the order of the drop. A drag that is no file
// list is refused, so the pointer shows that it cannot be dropped. The listing of a dropped folder
// is a folder add: the window is busy with it meanwhile, and a drop that arrives during another
// folder add's listing waits until that listing is over.
class FileDrop : public QObject {
    Q_OBJECT

public:
    // Makes the list take drops; the object that handles them belongs to it.
    static void acceptFileDrops(const CommandContext& context);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FileDrop(const CommandContext& context, QObject* parent);

    void ListView1_OLEDragDrop(const QStringList& paths);

    CommandContext context_;
    PathBatchQueue drops_;
};

} // namespace quillbrook
