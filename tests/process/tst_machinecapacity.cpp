/*
 * Checks how the program turns what the machine allows into a count of processors, a count of
 * available bytes and a number of conversions to run at once. The data-driven test passes
 * capacityOf the affinity count, the text of a meminfo file and a list of cgroup readings as plain
 * values, so each row describes a machine without needing one. simultaneousConversionsFor then
 * turns the two results into the converter count. A last test pins this process to one real
 * processor and reads the real machine through simultaneousConversionsForThisMachine and
 * readThisMachine.
 */
#include "core/settingskeys.h"
#include "process/machinecapacity.h"

#include <QTest>
#include <sched.h>

using namespace quillbrook;

// Needed so a list of cgroup readings can be a QTest data column.
Q_DECLARE_METATYPE(QList<quillbrook::CgroupLimits>)

namespace {

// Decimal megabytes for the cgroup byte counts; meminfo values are in kibibytes, so the rows
// multiply those by 1024 instead.
constexpr qint64 megabytes = 1000 * 1000;

// Only MemAvailable varies, and the other lines show that the parser picks that line and not
// MemTotal or MemFree.
QByteArray meminfoWith(qint64 availableKibibytes) {
    return "MemTotal:       24684236 kB\nMemFree:        21000000 kB\nMemAvailable:   " +
           QByteArray::number(availableKibibytes) + " kB\nBuffers:           1000 kB\n";
}

} // namespace

// What the machine lets the program use: the affinity mask, the cgroup v2
// CPU quota and memory limit, and MemAvailable.
class MachineCapacityTest : public QObject {
    Q_OBJECT

private slots:
    void capacity_data();
    void capacity();
    void oneProcessorInTheMaskRunsOneConverter();
};

void MachineCapacityTest::capacity_data() {
    QTest::addColumn<int>("affinity");
    QTest::addColumn<QByteArray>("meminfo");
    QTest::addColumn<QList<CgroupLimits>>("cgroups");
    QTest::addColumn<int>("processors");
    QTest::addColumn<qint64>("availableBytes");
    QTest::addColumn<int>("converters");
    const QByteArray plenty = meminfoWith(20000000);
    const qint64 plentyBytes = 20000000LL * 1024;
    // Each reading is three texts: the CPU quota and period, the memory limit and the memory in
    // use, as the memory rows show. The first entry is the program's own group and later ones lie
    // above it. This one limits nothing.
    const CgroupLimits open{"max 100000\n", "max\n", "123456\n"};
    QTest::newRow("no cgroup files")
        << 16 << plenty << QList<CgroupLimits>{} << 16 << plentyBytes << 16;
    QTest::newRow("cgroup without limits")
        << 4 << plenty << QList<CgroupLimits>{open, open} << 4 << plentyBytes << 4;
    // Quota 200000 over period 100000 gives 2 processors, below the 16 of the mask.
    QTest::newRow("a container limited to 2 of 16 cores")
        << 16 << plenty << QList<CgroupLimits>{{"200000 100000\n", "max\n", "0\n"}, open} << 2
        << plentyBytes << 2;
    QTest::newRow("the limit is set above the program's group")
        << 16 << plenty << QList<CgroupLimits>{open, {"300000 100000", "", ""}} << 3 << plentyBytes
        << 3;
    QTest::newRow("the strictest of two quotas")
        << 16 << plenty << QList<CgroupLimits>{{"400000 100000", "", ""}, {"100000 50000", "", ""}}
        << 2 << plentyBytes << 2;
    // 150000 / 100000 is 1.5, which is rounded up to 2.
    QTest::newRow("a part of a processor is used in full")
        << 16 << plenty << QList<CgroupLimits>{{"150000 100000", "", ""}} << 2 << plentyBytes << 2;
    QTest::newRow("a quota below one processor")
        << 16 << plenty << QList<CgroupLimits>{{"5000 100000", "", ""}} << 1 << plentyBytes << 1;
    QTest::newRow("the affinity mask below the quota")
        << 1 << plenty << QList<CgroupLimits>{{"800000 100000", "", ""}} << 1 << plentyBytes << 1;
    // A limit of 2000 MB minus 800 MB in use leaves 1200 MB, which is less than MemAvailable. That
    // memory allows 3 converters even though 16 processors are there.
    QTest::newRow("a memory limit leaves what its group does not use")
        << 16 << plenty
        << QList<CgroupLimits>{{"", QByteArray::number(2000 * megabytes),
                                QByteArray::number(800 * megabytes)}}
        << 16 << 1200 * megabytes << 3;
    QTest::newRow("a group over its memory limit")
        << 8 << plenty
        << QList<CgroupLimits>{{"", QByteArray::number(100 * megabytes),
                                QByteArray::number(300 * megabytes)}}
        << 8 << qint64(0) << 1;
    // 500000 KiB is 512,000,000 bytes, below the 9000 MB limit, so MemAvailable is the smaller
    // value and allows only 1 converter.
    QTest::newRow("MemAvailable below the memory limit")
        << 8 << meminfoWith(500000)
        << QList<CgroupLimits>{{"", QByteArray::number(9000 * megabytes), "0"}} << 8
        << 500000LL * 1024 << 1;
    QTest::newRow("memory limit without MemAvailable")
        << 8 << QByteArray("MemTotal: 1 kB\n")
        << QList<CgroupLimits>{{"", QByteArray::number(2000 * megabytes), "0"}} << 8
        << 2000 * megabytes << 5;
    // Unknown memory shows as -1, and then the processors alone set the count.
    QTest::newRow("unreadable files count as no limit")
        << 6 << QByteArray("MemAvailable: lots\n")
        << QList<CgroupLimits>{{"max", "unlimited", "0"}, {"-5 100000", "-1", ""}, {"7 0", "", ""}}
        << 6 << qint64(-1) << 6;
    QTest::newRow("affinity unknown")
        << 0 << plenty << QList<CgroupLimits>{} << 1 << plentyBytes << 1;
}

void MachineCapacityTest::capacity() {
    QFETCH(int, affinity);
    QFETCH(QByteArray, meminfo);
    QFETCH(QList<CgroupLimits>, cgroups);
    QFETCH(int, processors);
    QFETCH(qint64, availableBytes);
    QFETCH(int, converters);
    const MachineCapacity capacity = capacityOf({affinity, meminfo, cgroups});
    QCOMPARE(capacity.processors, processors);
    QCOMPARE(capacity.availableBytes, availableBytes);
    QCOMPARE(simultaneousConversionsFor(capacity.processors, capacity.availableBytes), converters);
}

// As under "taskset -c 0": the real files of this machine, read with an
// affinity mask of one processor.
void MachineCapacityTest::oneProcessorInTheMaskRunsOneConverter() {
    cpu_set_t before;
    QCOMPARE(sched_getaffinity(0, sizeof before, &before), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &before)) {
            CPU_SET(cpu, &one);
            break;
        }
    // The mask keeps only the first processor of the current one. It is restored before the
    // comparisons, since a failing QCOMPARE returns from the function.
    QCOMPARE(sched_setaffinity(0, sizeof one, &one), 0);
    const int converters = simultaneousConversionsForThisMachine();
    const int processors = readThisMachine().affinityProcessors;
    QCOMPARE(sched_setaffinity(0, sizeof before, &before), 0);
    QCOMPARE(processors, 1);
    QCOMPARE(converters, 1);
}

QTEST_GUILESS_MAIN(MachineCapacityTest)
#include "tst_machinecapacity.moc"
