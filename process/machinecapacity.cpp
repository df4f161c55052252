/*
 * Works out how many conversions to run at once from the processors this process may use and the
 * memory it may take. readThisMachine gathers raw readings: the affinity count, /proc/meminfo and,
 * for the process's cgroup v2 folder and each folder above it up to the root, cpu.max, memory.max
 * and memory.current. capacityOf turns these into the tightest processor and memory limits.
 * simultaneousConversionsFor then counts 400 MB of memory per conversion and clamps the count. A
 * file that is missing or cannot be read counts as no limit.
 */
#include "process/machinecapacity.h"

#include "core/settingskeys.h"

#include <QFile>
#include <QString>
#include <algorithm>
#include <optional>
#include <sched.h>
#include <unistd.h>

namespace quillbrook {

namespace {

const QString cgroupRoot = QStringLiteral("/sys/fs/cgroup");

// The share of the available memory that one conversion is counted to need.
constexpr qint64 bytesPerConversion = 400LL * 1000 * 1000;

// Negative numbers and text that is no number, "max" included, give none.
std::optional<qint64> wholeNumber(const QByteArray& text) {
    bool isNumber = false;
    const qint64 number = text.trimmed().toLongLong(&isNumber);
    return isNumber && number >= 0 ? std::optional(number) : std::nullopt;
}

// MemAvailable of the meminfo text in bytes.
std::optional<qint64> memAvailable(const QByteArray& meminfo) {
    // meminfo's "kB" are kibibytes, so "MemAvailable:  2048000 kB" gives 2,097,152,000 bytes; a
    // line in any other unit gives none.
    for (const QByteArray& line : meminfo.split('\n')) {
        if (!line.startsWith("MemAvailable:"))
            continue;
        const QList<QByteArray> words = line.simplified().split(' ');
        const std::optional<qint64> kibibytes = wholeNumber(words.value(1));
        if (kibibytes && words.value(2) == "kB")
            return *kibibytes * 1024;
        return std::nullopt;
    }
    return std::nullopt;
}

// The processors a cpu.max quota allows, rounded up; none for "max" or an unreadable text.
std::optional<int> quotaProcessors(const QByteArray& cpuMax) {
    // "200000 100000" allows 2 processors and "150000 100000" rounds up to 2; "max 100000" gives
    // none. The clamp keeps a tiny quota at one processor.
    const QList<QByteArray> words = cpuMax.simplified().split(' ');
    const std::optional<qint64> quota = wholeNumber(words.value(0));
    const std::optional<qint64> period = wholeNumber(words.value(1));
    if (!quota || !period || *period == 0)
        return std::nullopt;
    return int(std::clamp<qint64>((*quota + *period - 1) / *period, 1, 1 << 20));
}

// What a memory.max limit leaves beside what the group uses now.
std::optional<qint64> memoryHeadroom(const CgroupLimits& group) {
    // "max" or a missing file means no limit. A missing memory.current counts as 0, so a limit of
    // 2,000,000,000 with 500,000,000 in use leaves 1,500,000,000.
    const std::optional<qint64> limit = wholeNumber(group.memoryMax);
    if (!limit)
        return std::nullopt;
    // A group already over its limit leaves 0.
    return std::max<qint64>(0, *limit - wholeNumber(group.memoryCurrent).value_or(0));
}

QByteArray readSmallFile(const QString& path) {
    QFile file(path);
    // At most 1 MiB is read; an unreadable file gives empty text, which parses as no value.
    return file.open(QIODevice::ReadOnly) ? file.read(1 << 20) : QByteArray();
}

int affinityProcessors() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof mask, &mask) == 0)
        return CPU_COUNT(&mask);
    // sysconf gives -1 on failure, which is counted as 0 here and raised to 1 by capacityOf.
    return int(std::max(0L, sysconf(_SC_NPROCESSORS_ONLN)));
}

// The program's cgroup v2 path ("0::/a/b" in /proc/self/cgroup), or none.
std::optional<QByteArray> cgroupPath() {
    // mid(3) keeps the leading slash, so "0::/a/b" gives "/a/b".
    for (const QByteArray& line : readSmallFile(QStringLiteral("/proc/self/cgroup")).split('\n'))
        if (line.startsWith("0::/"))
            return line.mid(3);
    return std::nullopt;
}

} // namespace

MachineCapacity capacityOf(const MachineReadings& readings) {
    MachineCapacity capacity;
    capacity.processors = std::max(1, readings.affinityProcessors);
    std::optional<qint64> available = memAvailable(readings.meminfo);
    // Each folder from the process's own group up to the root can limit it, so the smallest value
    // of each kind is kept.
    for (const CgroupLimits& group : readings.cgroups) {
        if (const std::optional<int> quota = quotaProcessors(group.cpuMax))
            capacity.processors = std::min(capacity.processors, *quota);
        if (const std::optional<qint64> headroom = memoryHeadroom(group))
            available = std::min(available.value_or(*headroom), *headroom);
    }
    // -1 stands for memory that could not be judged, which simultaneousConversionsFor then
    // ignores.
    capacity.availableBytes = available.value_or(-1);
    return capacity;
}

MachineReadings readThisMachine() {
    MachineReadings readings;
    readings.affinityProcessors = affinityProcessors();
    readings.meminfo = readSmallFile(QStringLiteral("/proc/meminfo"));
    const std::optional<QByteArray> path = cgroupPath();
    if (!path)
        return readings;
    // "/a/b" becomes "/sys/fs/cgroup/a/b".
    QString group = cgroupRoot + QFile::decodeName(path->trimmed());
    // The root group "/" would otherwise give "/sys/fs/cgroup/", which the loop below would never
    // match against cgroupRoot.
    while (group.endsWith(QLatin1Char('/')))
        group.chop(1);
    // For "/a/b" it reads /sys/fs/cgroup/a/b, then /sys/fs/cgroup/a, then /sys/fs/cgroup, and
    // stops.
    while (group.startsWith(cgroupRoot)) {
        const QString folder = group + QLatin1Char('/');
        readings.cgroups.append({readSmallFile(folder + QStringLiteral("cpu.max")),
                                 readSmallFile(folder + QStringLiteral("memory.max")),
                                 readSmallFile(folder + QStringLiteral("memory.current"))});
        if (group == cgroupRoot)
            break;
        group.truncate(group.lastIndexOf(QLatin1Char('/')));
    }
    return readings;
}

int simultaneousConversionsFor(int processors, qint64 availableBytes) {
    qint64 count = std::max(processors, 1);
    if (availableBytes >= 0)
        count = std::min(count, availableBytes / bytesPerConversion);
    // The result stays between 1 and the settings' mostSimultaneousConversions.
    return int(std::clamp<qint64>(count, 1, mostSimultaneousConversions));
}

int simultaneousConversionsForThisMachine() {
    const MachineCapacity capacity = capacityOf(readThisMachine());
    return simultaneousConversionsFor(capacity.processors, capacity.availableBytes);
}

} // namespace quillbrook
