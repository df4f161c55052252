#pragma once

#include "filelist/bookstate.h"

#include <QObject>
#include <QPointer>

class QTreeWidget;

namespace quillbrook {

struct InputOutcome;

// The state a book's outcome shows in the list, with its kept log (empty
// when none was kept).
BookStatus statusOf(const InputOutcome& outcome, const QString& keptLog);

// Keeps the row being converted in view while a run goes on, unless the user
// has scrolled it out of view; once it is back in view, the list follows
// again.
class ConvertingRowFollower : public QObject {
    Q_OBJECT

public:
    explicit ConvertingRowFollower(QTreeWidget& list);

    // The row from 0 has started converting.
    void follow(int row);

private:
    void scrolled();

    QPointer<QTreeWidget> list_;
    int row_ = -1;
    bool following_ = true;
    bool scrolling_ = false;
};

} // namespace quillbrook
