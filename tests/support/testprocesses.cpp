/*
 * Linux-only process checks for tests, built on /proc/<pid>/stat. A process counts as running when
 * its stat file parses and its state is not zombie. Live processes are found by process group, and
 * groupsEnd polls until none remain.
 */
#include "tests/support/testprocesses.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace quillbrook::test {

namespace {

// What /proc/<pid>/stat says after the process's name: its state, its
// parent, its process group and more. Empty when the process is gone.
QList<QByteArray> statusAfterName(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray stat = file.readAll();
    // The name sits in parentheses and may contain spaces or ')', so fields start after the last
    // ')'. The +2 skips ") ", leaving [0] state, [1] parent, [2] group.
    const qsizetype afterName = stat.lastIndexOf(')');
    return afterName < 0 ? QList<QByteArray>() : stat.mid(afterName + 2).split(' ');
}

bool running(const QList<QByteArray>& status) {
    // More than two fields guarantees status[2] exists for the group check. A zombie has exited
    // but is not yet reaped, so it counts as gone.
    return status.size() > 2 && status[0] != "Z";
}

} // namespace

bool processGone(qint64 pid) {
    return !running(statusAfterName(pid));
}

QList<qint64> processesInGroups(const QList<qint64>& groups) {
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        // Skips non-numeric entries such as "self".
        if (!isPid)
            continue;
        const QList<QByteArray> status = statusAfterName(pid);
        if (running(status) && groups.contains(status[2].toLongLong()))
            found << pid;
    }
    return found;
}

bool groupsEnd(const QList<qint64>& groups) {
    // Polls while processing events and returns false if any listed group still has a live process
    // after 5000 ms.
    return QTest::qWaitFor([&] { return processesInGroups(groups).isEmpty(); }, 5000);
}

} // namespace quillbrook::test
