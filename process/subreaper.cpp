#include "process/subreaper.h"

#include "process/processtable.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QThread>
#include <cerrno>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillbrook {

namespace {

QSet<qint64>& runningConverters() {
    static QSet<qint64> converters;
    return converters;
}

// Strays sent SIGKILL that have not been reaped yet.
QSet<qint64>& endedStrays() {
    static QSet<qint64> ended;
    return ended;
}

bool carriesMark(pid_t pid) {
    QFile environment(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!environment.open(QIODevice::ReadOnly))
        return false;
    const QByteArray mark =
        QByteArray(converterMarkName) + '=' + QByteArray::number(qint64(getpid()));
    for (const QByteArray& variable : environment.readAll().split('\0'))
        if (variable == mark)
            return true;
    return false;
}

// A stray's descendants end with it: they would be the program's own
// children next. One missed here comes to the program when its parent ends,
// and the next sweep finds it there.
void killWithDescendants(pid_t stray) {
    const std::vector<ProcessEntry> below = processesBelow(stray);
    ::kill(stray, SIGKILL);
    endedStrays().insert(stray);
    for (const ProcessEntry& entry : below) {
        ::kill(entry.pid, SIGKILL);
        endedStrays().insert(entry.pid);
    }
}

// Only the program's own children are reaped, and only those it ended:
// others are waited for by whoever started them.
void reapEnded() {
    for (auto it = endedStrays().begin(); it != endedStrays().end();) {
        const pid_t reaped = waitpid(pid_t(*it), nullptr, WNOHANG);
        const bool gone =
            reaped == pid_t(*it) || (reaped < 0 && errno == ECHILD && ::kill(pid_t(*it), 0) != 0);
        it = gone ? endedStrays().erase(it) : std::next(it);
    }
}

// A stray is a marked process that no running converter leads: among the
// program's own children (orphans that came to it), or, with wholeTree,
// anywhere below the program outside the running converters' trees. The
// sweep after each book reads only the program's own children, and one it
// misses is found by the next; the last sweep, after which nothing would
// find it, reads the whole table.
void endStraysBelowProgram(bool wholeTree) {
    const std::vector<ProcessEntry> table =
        wholeTree ? processTable() : processesBelow(getpid(), 1);
    QMultiHash<pid_t, pid_t> children;
    for (const ProcessEntry& entry : table)
        if (!entry.zombie)
            children.insert(entry.parent, entry.pid);
    QList<pid_t> pending = children.values(getpid());
    while (!pending.isEmpty()) {
        const pid_t pid = pending.takeLast();
        if (runningConverters().contains(pid))
            continue;
        if (carriesMark(pid))
            killWithDescendants(pid);
        else if (wholeTree)
            pending += children.values(pid);
    }
    reapEnded();
}

} // namespace

void becomeSubreaper() {
    static const bool done = prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
    Q_UNUSED(done);
}

void rememberConverter(qint64 pid) {
    if (pid > 0)
        runningConverters().insert(pid);
}

void forgetConverter(qint64 pid) {
    runningConverters().remove(pid);
}

void endStrays() {
    endStraysBelowProgram(false);
}

// A stray's descendants come to the program as their parents die; they were
// ended with it, and are reaped as they come.
void endStraysAndWait() {
    endStraysBelowProgram(true);
    constexpr int mostWaits = 200;
    for (int wait = 0; wait < mostWaits && !endedStrays().isEmpty(); ++wait) {
        QThread::msleep(10);
        endStraysBelowProgram(true);
    }
}

} // namespace quillbrook
