#pragma once

#include <QObject>

class QWidget;

namespace quillbrook {

// The long operations that keep the main window busy, whatever its pointer
// shows: while one is going on, the list refuses removals and reorders.
enum class BusyWork { conversionRun, folderAdd };

// How many operations of each kind keep one window busy. The state belongs to
// the window, so every command that is handed the window sees the same one;
// the wait pointer is its visible sign.
class BusyState : public QObject {
    Q_OBJECT

public:
    // The window's state, made the first time it is asked for.
    static BusyState& of(QWidget& window);
    // The window's state, or none while nothing has made the window busy yet.
    static BusyState* find(const QWidget& window);

    void begin(BusyWork work);
    void end(BusyWork work);
    bool isBusyWith(BusyWork work) const { return count(work) > 0; }
    bool anyWork() const { return conversionRuns_ > 0 || folderAdds_ > 0; }

signals:
    // After each begin and end of an operation, so that the window can show
    // what it refuses meanwhile.
    void changed();

private:
    explicit BusyState(QWidget& window);
    int& count(BusyWork work);
    int count(BusyWork work) const;

    QWidget& window_;
    int conversionRuns_ = 0;
    int folderAdds_ = 0;
};

// Marks the window busy with one more operation of that kind and shows the
// wait pointer.
void beginBusy(QWidget& window, BusyWork work);
// Ends one operation of that kind; the default pointer comes back only once
// no operation is left, so a folder add ending mid-run leaves the run busy.
void endBusy(QWidget& window, BusyWork work);
bool isBusyWith(const QWidget& window, BusyWork work);

// Keeps the window busy with one operation of that kind for as long as it
// lives, however the operation ends.
class BusyScope {
public:
    BusyScope(QWidget& window, BusyWork work) : window_(window), work_(work) {
        beginBusy(window_, work_);
    }
    ~BusyScope() { endBusy(window_, work_); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    QWidget& window_;
    BusyWork work_;
};

// Busy while an operation is going on or while the window shows the wait pointer.
bool isBusy(const QWidget& window);
void showWaitPointer(QWidget& window);
void showDefaultPointer(QWidget& window);

} // namespace quillbrook
