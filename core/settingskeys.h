#pragma once

#include <QLatin1String>
#include <QString>
#include <optional>

namespace quillbrook {

// Every key of the settings store in one table: its name, what it reads as
// while it has no value, and how a stored text is checked. The values stay
// the texts the store has always held; ReadSetting and WriteSetting remain the
// one way to the store, and every key goes through an entry here.

// A key whose value is any text.
struct TextSetting {
    QLatin1String key;
    QLatin1String defaultText;

    QString read() const;
    void write(const QString& text) const;
};

// A key whose default is named only where it is read: "Text1", whose default
// is the user's desktop folder, which the window finds at start-up.
struct TextSettingWithReadersDefault {
    QLatin1String key;

    QString read(const QString& defaultText) const;
    void write(const QString& text) const;
};

// A truth, stored as "True" or "False"; a stored number reads as true unless
// it is zero, and any other text is a type-mismatch failure.
struct TruthSetting {
    QLatin1String key;
    bool defaultValue;

    bool read() const;
    void write(bool value) const;
};

// A whole number from lowest to highest; no value, or a text that is not such
// a number, reads as nothing, and the reader puts in its default, which may
// depend on the machine.
struct CountSetting {
    QLatin1String key;
    int lowest;
    int highest;

    std::optional<int> read() const;
    void write(int value) const;
};

// Minutes, fractions allowed; no value, a negative number, or a text that is
// not a number reads as the default, and more than the most minutes (infinity
// too) reads as the most, so that the milliseconds they make always fit. Zero
// stays zero (the limit is off); anything else below the least reads as the
// least, so that a slip of the pen cannot fail every book at once.
struct MinutesSetting {
    QLatin1String key;
    double defaultMinutes;
    double mostMinutes;
    double leastMinutes = 0;

    double read() const;
};

// What "ConverterMemoryMB" reads as while it has no value: 4,096 MB.
inline constexpr int defaultConverterMemoryMB = 4096;

// The most conversions a run keeps going at once, however it is told the number.
inline constexpr int mostSimultaneousConversions = 16;

namespace settingKeys {
// Whether "Save results to this folder:" is selected.
inline constexpr TruthSetting Option1{QLatin1String("Option1"), true};
// Whether "Save results in folder of original file" is selected.
inline constexpr TruthSetting Option2{QLatin1String("Option2"), false};
// The output-folder text.
inline constexpr TextSettingWithReadersDefault Text1{QLatin1String("Text1")};
// Whether "Keep sub-folders" is checked.
inline constexpr TruthSetting KeepSubfolders{QLatin1String("KeepSubfolders"), false};
// Whether "Skip books already converted" is checked.
inline constexpr TruthSetting SkipConverted{QLatin1String("SkipConverted"), false};
// Whether "Skip books that failed before, unless changed" is checked.
inline constexpr TruthSetting SkipFailed{QLatin1String("SkipFailed"), false};
// The main window's size and position when it was last closed, as Qt's
// saved geometry in Base64; empty for the design's size.
inline constexpr TextSetting WindowGeometry{QLatin1String("WindowGeometry"), QLatin1String("")};
// The folder last chosen for the output folder.
inline constexpr TextSetting LastFolderDot{QLatin1String("LastFolderDot"), QLatin1String("")};
// The folder last chosen for "Add All MOBI File(s) In Folder".
inline constexpr TextSetting LastFolder{QLatin1String("LastFolder"), QLatin1String("")};
// The extensions last entered for "Add All MOBI File(s) In Folder", as typed:
// one, or several separated by spaces or commas.
inline constexpr TextSetting Extension{QLatin1String("Extension"), QLatin1String("mobi")};
// How many converters a run keeps going at once; without a value, as many as
// the machine runs well (see machinecapacity.h).
inline constexpr CountSetting SimultaneousConversions{QLatin1String("SimultaneousConversions"), 1,
                                                      mostSimultaneousConversions};
// After how many minutes without a new log line a converter counts as hung; 0
// turns the watch off.
inline constexpr MinutesSetting StalledConverterMinutes{QLatin1String("StalledConverterMinutes"),
                                                        10, 1000000, 0.1};
// Whether a run converts through the warm converter (calibre loaded once),
// or starts the per-book launcher for every book.
inline constexpr TruthSetting WarmConverter{QLatin1String("WarmConverter"), true};
// After how many minutes one book's converter is ended, however busy it is; 0
// turns the limit off.
inline constexpr MinutesSetting LongestConversionMinutes{QLatin1String("LongestConversionMinutes"),
                                                         60, 1000000, 0.1};
// How many megabytes of memory one converter (its process group) may use
// before it is ended; 0 turns the limit off.
inline constexpr CountSetting ConverterMemoryMB{QLatin1String("ConverterMemoryMB"), 0, 1048576};
// The EPUB version calibre writes: 2 (most compatible, calibre's own default) or 3.
inline constexpr CountSetting EpubVersion{QLatin1String("EpubVersion"), 2, 3};
// Further options for calibre's ebook-convert, as typed: split into words as a
// shell splits them, never run through one.
inline constexpr TextSetting CalibreOptions{QLatin1String("CalibreOptions"), QLatin1String("")};
// How EPUB files are named: empty for the book's file name, otherwise a
// template of the book's metadata such as "{author}/{title}".
inline constexpr TextSetting NameTemplate{QLatin1String("NameTemplate"), QLatin1String("")};
} // namespace settingKeys

} // namespace quillbrook
