#include "app/runbooks.h"

#include "conversion/reasons/runoutcomes.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QTreeWidget>

namespace quillbrook {

namespace {

BookStatus endedStatus(const InputOutcome& outcome) {
    if (outcome.skipped)
        return {
            BookState::skipped,
            outcome.failedBefore
                ? QCoreApplication::translate("Quillbrook", "It failed before and has not changed.")
                : QCoreApplication::translate("Quillbrook", "Its EPUB is newer than the book.")};
    if (outcome.converted && !outcome.damage.isEmpty())
        return {BookState::damaged, outcome.damage};
    if (outcome.converted)
        return {BookState::converted, outcome.renamedTo};
    return {wasStopped(outcome) ? BookState::stopped : BookState::failed, outcome.error};
}

} // namespace

BookStatus statusOf(const InputOutcome& outcome, const QString& keptLog) {
    BookStatus status = endedStatus(outcome);
    status.output = outcome.output;
    status.keptLog = keptLog;
    status.renamed = outcome.converted && !outcome.renamedTo.isEmpty();
    return status;
}

ConvertingRowFollower::ConvertingRowFollower(QTreeWidget& list) : QObject(&list), list_(&list) {
    connect(list.verticalScrollBar(), &QScrollBar::valueChanged, this,
            &ConvertingRowFollower::scrolled);
}

void ConvertingRowFollower::follow(int row) {
    row_ = row;
    if (!following_ || !list_)
        return;
    // Brought to the middle when it leaves the view, so the list scrolls once
    // for half a view of books rather than for each one.
    QTreeWidgetItem* item = list_->topLevelItem(row);
    if (list_->viewport()->rect().contains(list_->visualItemRect(item)))
        return;
    scrolling_ = true;
    list_->scrollToItem(item, QAbstractItemView::PositionAtCenter);
    scrolling_ = false;
}

// A scroll of the user's own: the list follows only while the converting row
// is still in view.
void ConvertingRowFollower::scrolled() {
    if (scrolling_ || row_ < 0 || !list_)
        return;
    const QRect row = list_->visualItemRect(list_->topLevelItem(row_));
    following_ = row.isValid() && list_->viewport()->rect().intersects(row);
}

} // namespace quillbrook
