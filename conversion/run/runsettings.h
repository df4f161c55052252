#pragma once

#include "conversion/run/conversionchoices.h"
#include "conversion/run/conversionlimits.h"

#include <QString>

namespace quillbrook {

// The settings a conversion run goes by, read from the store once when the
// run starts, so that every part of the run sees the same values however
// long it goes on. The settings table (settingskeys.h) knows the keys, their
// defaults and their clamps; the machine's own default count is worked out here.
struct RunSettings {
    // How many converters the run keeps going at once ("SimultaneousConversions").
    int simultaneousConversions = 1;
    // Minutes without a new log line after which a converter counts as hung;
    // 0 turns the watch off ("StalledConverterMinutes").
    double stalledConverterMinutes = 0;
    // Whether the run starts the warm converter ("WarmConverter").
    bool warmConverter = true;
    // Why "WarmConverter" could not be read, when it could not; the run then
    // goes without the warm converter and says so.
    QString warmConverterUnreadable{};
    // How long one book's converter may run, and how much memory it may use
    // ("LongestConversionMinutes", "ConverterMemoryMB").
    ConversionLimits limits{};
    // How the EPUB files are made and named ("EpubVersion", "CalibreOptions",
    // "NameTemplate").
    ConversionChoices choices{};
};

// The run's settings as the store holds them now.
RunSettings readRunSettings();

} // namespace quillbrook
