/*
 * Holds a run's time and memory limits and checks a running converter against them. memoryNow adds
 * up the resident bytes of every process below this program by process group, and exceeded
 * compares a converter's time and its group's memory with the limits, time first, giving at most
 * one reason.
 */
#include "conversion/run/conversionlimits.h"

#include "conversion/reasons/plainreasons.h"
#include "conversion/reasons/runoutcomes.h"
#include "core/settingskeys.h"
#include "process/processtable.h"

#include <QCoreApplication>
#include <QLocale>
#include <cmath>
#include <unistd.h>

namespace quillbrook {

namespace {

// A megabyte here is 1024 × 1024 bytes.
constexpr qint64 bytesPerMegabyte = qint64{1024} * 1024;

// Numbers as an English sentence writes them: "4,096", "0.5".
QString plainNumber(double number) {
    // Up to 15 significant digits, with English grouping and decimal point: 4096 gives "4,096" and
    // 0.5 gives "0.5".
    return QLocale(QLocale::English).toString(number, 'g', 15);
}

} // namespace

ConversionLimits ConversionLimits::fromSettings() {
    ConversionLimits limits;
    limits.minutes_ = settingKeys::LongestConversionMinutes.read();
    limits.megabytes_ = settingKeys::ConverterMemoryMB.read().value_or(defaultConverterMemoryMB);
    return limits;
}

QHash<qint64, qint64> ConversionLimits::memoryNow() const {
    QHash<qint64, qint64> memory;
    // Without a memory limit, the process table is not read.
    if (megabytes_ <= 0)
        return memory;
    for (const ProcessEntry& entry : processesBelow(getpid()))
        memory[entry.group] += entry.residentBytes;
    return memory;
}

QString ConversionLimits::exceeded(qint64 runningMilliseconds, qint64 usedBytes) const {
    // Minutes become rounded milliseconds: 0.5 gives 30000. Reaching the limit counts, and time is
    // checked before memory.
    if (minutes_ > 0 && runningMilliseconds >= std::llround(minutes_ * 60000))
        return tookTooLongReason(plainNumber(minutes_));
    // 512 MB allows 536,870,912 bytes; the product is formed in 64 bits, and only going over the
    // limit counts.
    if (megabytes_ > 0 && usedBytes > megabytes_ * bytesPerMegabyte)
        return usedTooMuchMemoryReason(plainNumber(megabytes_));
    return {};
}

} // namespace quillbrook
