/*
 * Adds a context menu and list-focused shortcuts for acting on a run's results, and removes
 * converted books from the list in one pass. addBookActions creates a BookActions object whose
 * QObject parent is the list, so it lives as long as the list. Its constructor creates six
 * QActions, attaches them to the list and connects the list's custom context-menu signal. Each
 * time the menu opens, showMenu enables the entries from the selected book's status, the statuses
 * of the whole list and the window's busy state. Each handler checks its own condition again
 * before it acts.
 */
#include "app/bookactions.h"

#include "core/dialogs.h"
#include "core/failure.h"
#include "dialogs/busystate.h"
#include "filelist/inputlist.h"
#include "filesystem/paths.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QTreeWidget>
#include <QUrl>
#include <memory>

namespace quillbrook {

namespace {

// A damaged book counts as converted for opening, showing in its folder and removal.
bool isConverted(const BookStatus& status) {
    return status.state == BookState::converted || status.state == BookState::damaged;
}

class BookActions : public QObject {
public:
    // Members are initialized in declaration order, and add() uses s_.context.list, so s_ must
    // stay declared before the action members.
    explicit BookActions(const BookActionsSetup& setup)
        : QObject(&setup.context.list), s_(setup),
          openEpub_(add(QT_TRANSLATE_NOOP("Quillbrook", "Open EPUB"),
                        QKeySequence(Qt::CTRL | Qt::Key_O), [this] { openSelected(false); })),
          showInFolder_(add(QT_TRANSLATE_NOOP("Quillbrook", "Show in Folder"),
                            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
                            [this] { openSelected(true); })),
          openLog_(add(QT_TRANSLATE_NOOP("Quillbrook", "Open Log"),
                       QKeySequence(Qt::CTRL | Qt::Key_L), [this] { openLog(); })),
          retry_(add(QT_TRANSLATE_NOOP("Quillbrook", "Retry Failed Books"),
                     QKeySequence(Qt::CTRL | Qt::Key_R),
                     [this] { s_.retryFailedBooks(s_.context); })),
          removeConverted_(add(QT_TRANSLATE_NOOP("Quillbrook", "Remove Converted Books"), {},
                               [this] { removeConverted(); })),
          copyReport_(add(QT_TRANSLATE_NOOP("Quillbrook", "Copy Report"),
                          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
                          [this] { copyReport(); })) {
        // With CustomContextMenu, Qt emits customContextMenuRequested instead of showing a default
        // menu. For a scroll area such as the tree, the position it reports is in viewport
        // coordinates.
        s_.context.list.setContextMenuPolicy(Qt::CustomContextMenu);
        connect(&s_.context.list, &QWidget::customContextMenuRequested, this,
                &BookActions::showMenu);
    }

private:
    // text is a source string marked with QT_TRANSLATE_NOOP and is translated here in the
    // "Quillbrook" context. An empty key sequence leaves the action without a shortcut.
    QAction* add(const char* text, const QKeySequence& keys, std::function<void()> handler) {
        auto* action = new QAction(QCoreApplication::translate("Quillbrook", text), this);
        action->setShortcut(keys);
        // The keys work only while the list or one of its children has the focus, so Ctrl+O and
        // the others do nothing elsewhere in the window.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, std::move(handler));
        // An action's shortcut is active only on a widget it was added to; the menu shows these
        // same QAction objects.
        s_.context.list.addAction(action);
        return action;
    }

    // Only the first selected item counts. inputlist positions are 1-based, so the 0-based
    // top-level index gets +1. The result is empty when nothing is selected.
    std::optional<BookStatus> selected() const {
        const QList<QTreeWidgetItem*> items = s_.context.list.selectedItems();
        if (items.isEmpty())
            return std::nullopt;
        return inputlist::status(s_.context.list,
                                 s_.context.list.indexOfTopLevelItem(items.constFirst()) + 1);
    }

    // Only what the menu offers is enabled; the keys check again when pressed.
    void showMenu(const QPoint& position) {
        const std::optional<BookStatus> book = selected();
        const bool converted = book && isConverted(*book);
        openEpub_->setEnabled(converted);
        showInFolder_->setEnabled(converted);
        openLog_->setEnabled(book && !book->keptLog.isEmpty());
        const bool busy = isBusy(s_.context.window);
        // anyOf stops at the first match and returns false for an empty list, so both whole-list
        // commands are disabled when the list has no books.
        const auto anyOf = [&](auto test) {
            for (int position = 1; position <= inputlist::count(s_.context.list); ++position)
                if (test(inputlist::status(s_.context.list, position)))
                    return true;
            return false;
        };
        // Retry and Remove change the list, so they are disabled while the window is busy with
        // anything.
        retry_->setEnabled(!busy && anyOf([](const BookStatus& status) {
            return status.state == BookState::failed;
        }));
        removeConverted_->setEnabled(!busy && anyOf(isConverted));
        copyReport_->setEnabled(!s_.lastReport().isEmpty());
        // exec runs a nested event loop until the menu closes. The actions stay owned by this
        // object when the stack menu is destroyed.
        QMenu menu(&s_.context.list);
        menu.addActions({openEpub_, showInFolder_, openLog_});
        menu.addSeparator();
        menu.addActions({retry_, removeConverted_, copyReport_});
        menu.exec(s_.context.list.viewport()->mapToGlobal(position));
    }

    // With folder true, the folder holding the book's output is opened instead of the EPUB itself.
    void openSelected(bool folder) {
        const std::optional<BookStatus> book = selected();
        if (book && isConverted(*book))
            open(folder ? FolderOf(book->output) : book->output);
    }

    void openLog() {
        const std::optional<BookStatus> book = selected();
        if (book && !book->keptLog.isEmpty())
            open(book->keptLog);
    }

    // A folder goes as it is, a file as its URL, so the desktop picks the
    // program for its type.
    void open(const QString& path) {
        const QFileInfo file(path);
        // The file may have been deleted or moved since the run, so it is checked before anything
        // is handed to the desktop.
        if (!file.exists()) {
            s_.context.dialogs.messageBox(
                QCoreApplication::translate("Quillbrook", "%1 no longer exists.").arg(path));
            return;
        }
        // openLocation reports failure by throwing Failure; it is turned into a message here
        // rather than leaving the slot.
        try {
            s_.context.dialogs.openLocation(file.isDir() ? path
                                                         : QUrl::fromLocalFile(path).toString());
        } catch (const Failure&) {
            s_.context.dialogs.messageBox(
                QCoreApplication::translate("Quillbrook", "No program could open %1.").arg(path));
        }
    }

    void removeConverted() {
        // The busy state is checked again when the command runs.
        if (!isBusy(s_.context.window))
            removeConvertedBooks(s_.context.list);
    }

    void copyReport() {
        // An empty report means no run has ended yet, and then the clipboard is left alone.
        if (const QString report = s_.lastReport(); !report.isEmpty())
            QGuiApplication::clipboard()->setText(report);
    }

    BookActionsSetup s_;
    QAction* openEpub_;
    QAction* showInFolder_;
    QAction* openLog_;
    QAction* retry_;
    QAction* removeConverted_;
    QAction* copyReport_;
};

} // namespace

// The object's only owner is the list, through its QObject parent; no pointer to it is kept.
void addBookActions(const BookActionsSetup& setup) {
    new BookActions(setup);
}

// Taking every item out and putting the rest back is linear; removing items
// one by one from a long list is not.
void removeConvertedBooks(QTreeWidget& list) {
    // takeChildren empties the list in one step. For example, A (converted), B (failed) and C
    // (waiting) become kept = [B, C], re-added in that order while A is deleted.
    QList<QTreeWidgetItem*> items = list.invisibleRootItem()->takeChildren();
    QList<QTreeWidgetItem*> kept;
    for (QTreeWidgetItem* item : items) {
        // Each item's status is stored in column 0 under inputlist::statusRole.
        if (isConverted(item->data(0, inputlist::statusRole).value<BookStatus>()))
            delete item;
        else
            kept.append(item);
    }
    list.addTopLevelItems(kept);
}

} // namespace quillbrook
