/*
 * Counts the operations keeping a window busy in one BusyState parented to that window. The
 * window's direct-child lookup finds that instance, and Qt deletes it with the window. Each begin
 * and end changes one count, switches the pointer and emits changed.
 */
#include "dialogs/busystate.h"

#include <QWidget>

namespace quillbrook {

BusyState::BusyState(QWidget& window) : QObject(&window), window_(window) {}

BusyState& BusyState::of(QWidget& window) {
    if (BusyState* found = find(window))
        return *found;
    // Once parented to the window, this state is what every later find returns.
    return *new BusyState(window);
}

BusyState* BusyState::find(const QWidget& window) {
    return window.findChild<BusyState*>(QString(), Qt::FindDirectChildrenOnly);
}

int& BusyState::count(BusyWork work) {
    return work == BusyWork::conversionRun ? conversionRuns_ : folderAdds_;
}

int BusyState::count(BusyWork work) const {
    return work == BusyWork::conversionRun ? conversionRuns_ : folderAdds_;
}

void BusyState::begin(BusyWork work) {
    ++count(work);
    showWaitPointer(window_);
    emit changed();
}

// The default pointer comes back only once no operation is left.
void BusyState::end(BusyWork work) {
    // An end without a matching begin leaves the count at zero rather than negative.
    count(work) = qMax(0, count(work) - 1);
    if (!anyWork())
        showDefaultPointer(window_);
    emit changed();
}

void beginBusy(QWidget& window, BusyWork work) {
    BusyState::of(window).begin(work);
}

void endBusy(QWidget& window, BusyWork work) {
    BusyState::of(window).end(work);
}

bool isBusyWith(const QWidget& window, BusyWork work) {
    const BusyState* state = BusyState::find(window);
    return state && state->isBusyWith(work);
}

bool isBusy(const QWidget& window) {
    const BusyState* state = BusyState::find(window);
    // The attribute test ensures the wait pointer was set on this window itself, as
    // showWaitPointer does without any BusyState, rather than inherited from a parent.
    return (state && state->anyWork()) ||
           (window.testAttribute(Qt::WA_SetCursor) && window.cursor().shape() == Qt::WaitCursor);
}

void showWaitPointer(QWidget& window) {
    window.setCursor(Qt::WaitCursor);
}

void showDefaultPointer(QWidget& window) {
    window.unsetCursor();
}

} // namespace quillbrook
