#include "filelist/inputlist.h"

#include "core/failure.h"
#include "filesystem/paths.h"

#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <memory>

namespace quillbrook {

namespace {

// An item that keeps its one text, the path, itself. The stock item keeps its
// text twice, in a list of values per column and in a display list, each a
// heap block of its own; a folder scan can list hundreds of thousands of files.
// The folder the item came with always begins its path, so the item keeps
// only the folder's length: no text, not even a shared one, per item. The
// folder and file name columns are cut from the path when shown, and a state
// is kept only once a run has taken the book.
class InputListItem : public QTreeWidgetItem {
public:
    InputListItem(const QString& path, const QString& baseFolder)
        : QTreeWidgetItem(UserType), path_(path) {
        setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);
        keepBaseFolder(baseFolder);
    }

    QVariant data(int column, int role) const override {
        if (isPathRole(column, role))
            return path_;
        if (column == 0 && role == inputlist::baseFolderRole)
            return path_.left(baseFolderLength_);
        if (role == inputlist::statusRole)
            return status_ ? QVariant::fromValue(*status_) : QVariant();
        if (column == inputlist::stateColumn)
            return stateData(role);
        if (role == Qt::ToolTipRole && column < inputlist::stateColumn)
            return path_;
        if (column == inputlist::folderColumn && role == Qt::DisplayRole)
            return FolderOf(path_);
        if (column == inputlist::fileNameColumn && role == Qt::AccessibleTextRole)
            return FileNameOf(path_);
        return QTreeWidgetItem::data(column, role);
    }

    void setData(int column, int role, const QVariant& value) override {
        if (column == 0 && role == inputlist::baseFolderRole) {
            keepBaseFolder(value.toString());
            return;
        }
        if (role == inputlist::statusRole) {
            status_ =
                value.isValid() ? std::make_unique<BookStatus>(value.value<BookStatus>()) : nullptr;
            emitDataChanged();
            return;
        }
        if (!isPathRole(column, role)) {
            QTreeWidgetItem::setData(column, role, value);
            return;
        }
        const QString path = value.toString();
        if (path == path_)
            return;
        path_ = path;
        baseFolderLength_ = 0;
        emitDataChanged();
    }

private:
    QVariant stateData(int role) const {
        if (!status_)
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return stateWord(*status_);
        case Qt::DecorationRole:
            return stateIcon(status_->state);
        case Qt::ToolTipRole:
        case Qt::AccessibleTextRole:
            return stateDescription(*status_);
        default:
            return {};
        }
    }

    // A folder that does not begin the path is none the item could have come with.
    void keepBaseFolder(const QString& folder) {
        baseFolderLength_ = path_.startsWith(folder) ? int(folder.size()) : 0;
    }

    static bool isPathRole(int column, int role) {
        return column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole);
    }

    QString path_;
    int baseFolderLength_ = 0;
    std::unique_ptr<BookStatus> status_;
};

class FileNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant& value, const QLocale&) const override {
        return FileNameOf(value.toString());
    }
};

QTreeWidgetItem& itemAt(const QTreeWidget& list, int position) {
    QTreeWidgetItem* item = list.topLevelItem(position - 1);
    if (!item)
        throw Failure(SubscriptOutOfRange, QStringLiteral("ListItems"));
    return *item;
}

} // namespace

namespace inputlist {

void showFileNames(QTreeWidget& list) {
    list.setItemDelegateForColumn(fileNameColumn, new FileNameDelegate(&list));
}

void append(QTreeWidget& list, const QString& path, const QString& baseFolder) {
    // Added as a batch of one: adding a single item reserves a list of column
    // values in it that this item never fills.
    list.addTopLevelItems({new InputListItem(path, baseFolder)});
}

int count(const QTreeWidget& list) {
    return list.topLevelItemCount();
}

QString itemText(const QTreeWidget& list, int position) {
    return itemAt(list, position).text(0);
}

QString itemBaseFolder(const QTreeWidget& list, int position) {
    return itemAt(list, position).data(0, baseFolderRole).toString();
}

BookStatus status(const QTreeWidget& list, int position) {
    return itemAt(list, position).data(0, statusRole).value<BookStatus>();
}

void setStatus(QTreeWidget& list, int position, const BookStatus& status) {
    itemAt(list, position).setData(0, statusRole, QVariant::fromValue(status));
}

// The path first: a new path clears the folder, which follows it.
void swapItems(QTreeWidgetItem& one, QTreeWidgetItem& other) {
    const QVariant onePath = one.data(0, Qt::DisplayRole);
    const QVariant oneFolder = one.data(0, baseFolderRole);
    const QVariant oneStatus = one.data(0, statusRole);
    one.setData(0, Qt::DisplayRole, other.data(0, Qt::DisplayRole));
    one.setData(0, baseFolderRole, other.data(0, baseFolderRole));
    one.setData(0, statusRole, other.data(0, statusRole));
    other.setData(0, Qt::DisplayRole, onePath);
    other.setData(0, baseFolderRole, oneFolder);
    other.setData(0, statusRole, oneStatus);
}

void clear(QTreeWidget& list) {
    list.clear();
}

void removeSelected(QTreeWidget& list) {
    const QList<QTreeWidgetItem*> selected = list.selectedItems();
    if (!selected.isEmpty())
        delete selected.constFirst();
}

} // namespace inputlist

bool IsInList(const QTreeWidget& list, const QString& path) {
    const int items = list.topLevelItemCount();
    for (int i = 0; i < items; ++i)
        if (list.topLevelItem(i)->text(0) == path)
            return true;
    return false;
}

} // namespace quillbrook
