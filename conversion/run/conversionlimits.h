#pragma once

#include <QHash>
#include <QString>

namespace quillbrook {

// The limits every book's converter runs under, read from the settings when
// a run starts: its time ("LongestConversionMinutes") and the memory its
// process group uses ("ConverterMemoryMB"); 0 turns either off.
class ConversionLimits {
public:
    static ConversionLimits fromSettings();

    // Whether any limit is on, so that running converters must be watched.
    bool watched() const { return minutes_ > 0 || megabytes_ > 0; }

    // The memory each process group below the program uses now, by the
    // process that leads it; empty when memory is not limited.
    QHash<qint64, qint64> memoryNow() const;
    // Why a converter running so long, in a process group using so much
    // memory, is to be ended, as the failure list gives it; empty while it
    // keeps within the limits.
    QString exceeded(qint64 runningMilliseconds, qint64 usedBytes) const;

private:
    double minutes_ = 0;
    int megabytes_ = 0;
};

} // namespace quillbrook
