#include "process/processtable.h"

#include <QProcess>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <unistd.h>

using namespace quillbrook;

namespace {

bool lists(const std::vector<ProcessEntry>& entries, qint64 pid) {
    return std::any_of(entries.begin(), entries.end(),
                       [pid](const ProcessEntry& entry) { return entry.pid == pid; });
}

} // namespace

// The processes below the program, as the sweep for strays and the memory
// limit read them: the same as the whole table shows, to the depth asked.
class ProcessTableTest : public QObject {
    Q_OBJECT

private slots:
    void processesBelowMatchTheWholeTable();
};

void ProcessTableTest::processesBelowMatchTheWholeTable() {
    // A shell whose child sleeps: the grandchild of this test.
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("sleep 100 & echo $!; wait")});
    QVERIFY(shell.waitForReadyRead(10000));
    const qint64 sleeper = shell.readLine().trimmed().toLongLong();
    QVERIFY(sleeper > 0);

    const std::vector<ProcessEntry> all = processesBelow(getpid());
    QVERIFY(lists(all, shell.processId()));
    QVERIFY(lists(all, sleeper));
    const auto asListed = std::find_if(
        all.begin(), all.end(), [&](const ProcessEntry& entry) { return entry.pid == sleeper; });
    QCOMPARE(qint64(asListed->parent), shell.processId());

    const std::vector<ProcessEntry> children = processesBelow(getpid(), 1);
    QVERIFY(lists(children, shell.processId()));
    QVERIFY(!lists(children, sleeper));

    // Nothing outside the program's tree, and the same processes the whole
    // table puts below it.
    const std::vector<ProcessEntry> table = processTable();
    QVERIFY(!lists(all, getppid()));
    QVERIFY(lists(table, getppid()));
    for (const ProcessEntry& entry : all)
        QVERIFY(lists(table, entry.pid));

    ::kill(pid_t(sleeper), SIGKILL);
    QVERIFY(shell.waitForFinished(10000));
}

QTEST_GUILESS_MAIN(ProcessTableTest)
#include "tst_processtable.moc"
