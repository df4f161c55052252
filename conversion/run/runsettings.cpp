#include "conversion/run/runsettings.h"

#include "core/failure.h"
#include "core/settingskeys.h"
#include "process/machinecapacity.h"

#include <QCoreApplication>

namespace quillbrook {

// A run never fails for want of the warm converter: the per-book launcher is
// always there, so a WarmConverter value that is not a truth counts as False.
RunSettings readRunSettings() {
    RunSettings settings;
    settings.simultaneousConversions = settingKeys::SimultaneousConversions.read().value_or(
        simultaneousConversionsForThisMachine());
    settings.stalledConverterMinutes = settingKeys::StalledConverterMinutes.read();
    settings.limits = ConversionLimits::fromSettings();
    settings.choices = readConversionChoices();
    try {
        settings.warmConverter = settingKeys::WarmConverter.read();
    } catch (const Failure& failure) {
        settings.warmConverter = false;
        settings.warmConverterUnreadable =
            QCoreApplication::translate("Quillbrook",
                                        "the setting WarmConverter is neither True nor False (%1)")
                .arg(failure.description());
    }
    return settings;
}

} // namespace quillbrook
