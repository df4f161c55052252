/*
 * Each setting entry reaches the store only through ReadSetting and WriteSetting, and turns the
 * stored text into its own type and range. When the store is unusable, reads fall back to the
 * entry's default and writes do nothing.
 */
#include "core/settingskeys.h"

#include "core/settings.h"

#include <algorithm>
#include <cmath>

namespace quillbrook {

QString TextSetting::read() const {
    return ReadSetting(key, QString(defaultText));
}

void TextSetting::write(const QString& text) const {
    WriteSetting(key, text);
}

QString TextSettingWithReadersDefault::read(const QString& defaultText) const {
    return ReadSetting(key, defaultText);
}

void TextSettingWithReadersDefault::write(const QString& text) const {
    WriteSetting(key, text);
}

// The default goes to the store as the number 1 or 0, which reads as "1" or "0".
bool TruthSetting::read() const {
    return truthFromText(ReadSetting(key, defaultValue ? 1 : 0));
}

void TruthSetting::write(bool value) const {
    WriteSetting(key, textFromTruth(value));
}

std::optional<int> CountSetting::read() const {
    bool isNumber = false;
    // An empty or non-numeric text fails toInt, so a missing value and bad text both read as
    // nothing; for EpubVersion, a stored 4 lies outside 2 to 3 and also reads as nothing.
    const int stored = ReadSetting(key, QString()).trimmed().toInt(&isNumber);
    if (isNumber && stored >= lowest && stored <= highest)
        return stored;
    return std::nullopt;
}

void CountSetting::write(int value) const {
    WriteSetting(key, QString::number(value));
}

double MinutesSetting::read() const {
    bool isNumber = false;
    const double stored = ReadSetting(key, QString()).trimmed().toDouble(&isNumber);
    if (!isNumber || std::isnan(stored) || stored < 0)
        return defaultMinutes;
    // Zero is returned before the clamp, which would lift it to leastMinutes: with 0.1 as the
    // least, 0.05 reads as 0.1 and 2e6 as 1000000.
    if (stored == 0)
        return 0;
    return std::clamp(stored, leastMinutes, mostMinutes);
}

} // namespace quillbrook
