#include "runsettings.h"

#include "failure.h"
#include "settingskeys.h"

#include <QFile>
#include <QThread>
#include <algorithm>

namespace quillbrook {

namespace {

// The share of the available memory that one conversion is counted to need.
constexpr qint64 bytesPerConversion = 400LL * 1000 * 1000;

// MemAvailable of /proc/meminfo in bytes, or -1 when it cannot be read.
qint64 availableMemory() {
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    for (QByteArray line = meminfo.readLine(); !line.isEmpty(); line = meminfo.readLine()) {
        if (!line.startsWith("MemAvailable:"))
            continue;
        const QList<QByteArray> words = line.simplified().split(' ');
        bool isNumber = false;
        const qint64 kibibytes = words.value(1).toLongLong(&isNumber);
        return isNumber && words.value(2) == "kB" ? kibibytes * 1024 : -1;
    }
    return -1;
}

} // namespace

// A run never fails for want of the warm converter: the per-book launcher is
// always there, so a WarmConverter value that is not a truth counts as False.
RunSettings readRunSettings() {
    RunSettings settings;
    settings.simultaneousConversions = settingKeys::SimultaneousConversions.read().value_or(
        simultaneousConversionsForThisMachine());
    settings.stalledConverterMinutes = settingKeys::StalledConverterMinutes.read();
    try {
        settings.warmConverter = settingKeys::WarmConverter.read();
    } catch (const Failure& failure) {
        settings.warmConverter = false;
        settings.warmConverterUnreadable =
            QStringLiteral("the setting WarmConverter is neither True nor False (%1)")
                .arg(failure.description());
    }
    return settings;
}

int simultaneousConversionsFor(int cores, qint64 availableBytes) {
    qint64 count = std::max(cores, 1);
    if (availableBytes >= 0)
        count = std::min(count, availableBytes / bytesPerConversion);
    return int(std::clamp<qint64>(count, 1, mostSimultaneousConversions));
}

int simultaneousConversionsForThisMachine() {
    return simultaneousConversionsFor(QThread::idealThreadCount(), availableMemory());
}

} // namespace quillbrook
