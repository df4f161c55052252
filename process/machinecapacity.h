#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace quillbrook {

// The limits one control group puts on the processes in it, as its cgroup v2
// files hold them; a file that is not there is empty.
struct CgroupLimits {
    QByteArray cpuMax;        // "max 100000", or "<quota> <period>" in microseconds
    QByteArray memoryMax;     // "max", or bytes
    QByteArray memoryCurrent; // bytes in use by the group now
};

// What the machine says about the processors and the memory the program may use.
struct MachineReadings {
    // Processors in the program's affinity mask (sched_getaffinity); 0 when unknown.
    int affinityProcessors = 0;
    // The text of /proc/meminfo.
    QByteArray meminfo;
    // The program's control group and each one above it.
    QList<CgroupLimits> cgroups;
};

// The processors and the memory the program may really use.
struct MachineCapacity {
    // At least 1: the affinity mask, cut to the strictest cgroup CPU quota
    // (rounded up, so that a quota of 1.5 processors is used in full).
    int processors = 1;
    // MemAvailable, cut to what the strictest cgroup memory limit leaves
    // beside what its group uses; -1 when neither is known.
    qint64 availableBytes = -1;
};

MachineCapacity capacityOf(const MachineReadings& readings);

// Reads the affinity mask, /proc/meminfo, and the cgroup v2 files of the
// program's group and those above it under /sys/fs/cgroup.
MachineReadings readThisMachine();

// How many conversions a machine runs at once by default: one per processor,
// yet at most one per 400 MB of the memory available (availableBytes, negative
// when unknown), and from 1 to mostSimultaneousConversions.
int simultaneousConversionsFor(int processors, qint64 availableBytes);
// The same for this machine, from what it lets the program use now.
int simultaneousConversionsForThisMachine();

} // namespace quillbrook
