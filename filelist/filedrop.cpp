#include "filelist/filedrop.h"

#include "core/dialogs.h"
#include "core/failure.h"
#include "core/handledoperation.h"
#include "dialogs/busystate.h"
#include "filelist/inputlist.h"
#include "filesystem/attributes.h"
#include "filesystem/nativenames.h"
#include "filesystem/paths.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

namespace quillbrook {

namespace {

// How long a batch of paths waits before it looks again whether a folder add's
// listing is over.
constexpr int waitForFolderAddMs = 50;

// The window is busy with the listing as with any folder add, so the list
// refuses removals and reorders meanwhile and a run does not start in it; the
// default pointer comes back only when no conversion run is going on.
void addFolderAsDropped(const CommandContext& context, const QString& folder) {
    const BusyScope busy(context.window, BusyWork::folderAdd);
    appendFilesOfTree(context, folder, folderAddPatterns(), runStepPlainly);
}

} // namespace

QStringList droppedFileList(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return {};
    QStringList paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        paths.append(url.toLocalFile());
    }
    return paths;
}

PathBatchQueue::PathBatchQueue(const CommandContext& context, AddBatch addBatch, QObject* parent)
    : QObject(parent), context_(context), addBatch_(std::move(addBatch)) {}

void PathBatchQueue::append(const QStringList& paths) {
    pending_.append(paths);
    QMetaObject::invokeMethod(this, &PathBatchQueue::addPending, Qt::QueuedConnection);
}

void PathBatchQueue::addPending() {
    if (adding_ || context_.lifetime.ended())
        return;
    if (isBusyWith(context_.window, BusyWork::folderAdd)) {
        QTimer::singleShot(waitForFolderAddMs, this, &PathBatchQueue::addPending);
        return;
    }
    adding_ = true;
    while (!pending_.isEmpty() && !context_.lifetime.ended())
        addBatch_(pending_.takeFirst());
    adding_ = false;
}

FileDrop::FileDrop(const CommandContext& context, QObject* parent)
    : QObject(parent), context_(context),
      drops_(
          context, [this](const QStringList& paths) { ListView1_OLEDragDrop(paths); }, this) {}

void FileDrop::acceptFileDrops(const CommandContext& context) {
    QWidget* viewport = context.list.viewport();
    viewport->setAcceptDrops(true);
    viewport->installEventFilter(new FileDrop(context, &context.list));
}

bool FileDrop::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList paths = droppedFileList(drop->mimeData());
        if (paths.isEmpty()) {
            drop->setDropAction(Qt::IgnoreAction);
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        // The drag source waits until the drop event returns: the files are
        // added once it has been released.
        if (event->type() == QEvent::Drop)
            drops_.append(paths);
        return true;
    }
    default:
        return false;
    }
}

void FileDrop::ListView1_OLEDragDrop(const QStringList& paths) {
    addPathsAsDropped(context_, paths);
}

void takePathAsDropped(const QString& path, Dialogs& dialogs, const FileTaker& takeFile,
                       const FileTaker& takeFolder) {
    // A name that is no valid UTF-8 cannot be looked at through its text; it
    // is taken as a file, which the run reports.
    if (hasUndecodableBytes(path))
        return takeFile(path);
    // A path removed while it was being dragged is passed over.
    if (!PathExists(path))
        return;
    try {
        if (GetAttr(path) & DirectoryAttribute)
            takeFolder(path);
        else
            takeFile(path);
    } catch (const Failure& failure) {
        dialogs.messageBox(
            QCoreApplication::translate("Quillbrook",
                                        "\"%1\" could not be added to the list completely:\r\n%2")
                .arg(path, failure.description()),
            Dialogs::Buttons::Ok, Dialogs::Icon::Exclamation);
    }
}

void addPathAsDropped(const CommandContext& context, const QString& path) {
    takePathAsDropped(
        path, context.dialogs, [&](const QString& file) { inputlist::append(context.list, file); },
        [&](const QString& folder) { addFolderAsDropped(context, folder); });
}

void addPathsAsDropped(const CommandContext& context, const QStringList& paths) {
    for (const QString& path : paths) {
        if (context.lifetime.ended())
            return;
        addPathAsDropped(context, path);
    }
}

} // namespace quillbrook
