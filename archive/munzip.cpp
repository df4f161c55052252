/*
 * Loads the zip extraction component as a shared library on first use and runs it for one cUnzip
 * extractor at a time. VBUnzip records the extractor in current, turns the options and name lists
 * into the 8-bit forms the component reads, resolves the entry point through entryPoint and
 * loadedComponent, and calls it. While it runs, the component calls ComponentCallbacks, which
 * reach the extractor only through deliver. Shared state is the chosen folder, the loaded library,
 * the current extractor and a per-run cancel flag; the other functions convert separators, split
 * listed paths and build listing dates.
 */
#include "archive/munzip.h"

#include "archive/cunzip.h"
#include "core/failure.h"
#include "filesystem/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QPointer>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace quillbrook {

namespace {

// The most bytes passwordBytes keeps of a password.
constexpr int passwordLimit = 254;
// PrintCallback and ServiceCallback ignore a text whose count is above this or below 2.
constexpr int longestMessage = 1023;
// The bit of the listing's encrypted flag that ListingCallback reads as the entry being encrypted.
constexpr char encryptedBit = 0x40;

QString chosenFolder;
// Kept once loaded; setComponentFolder drops it when the folder changes, so the next entryPoint
// loads anew.
std::unique_ptr<QLibrary> component;
// Turns null by itself once the extractor object is destroyed, so a late callback finds no
// extractor.
QPointer<cUnzip> current;
// Cleared at the start of each run; once a password request is cancelled or answered blank, every
// later request in that run answers 1 without asking.
bool cancelFlag = false;

// The folder a caller named; otherwise the program folder, then the current folder.
QStringList componentFolders() {
    if (!chosenFolder.isEmpty())
        return {chosenFolder};
    return {QCoreApplication::applicationDirPath(), QDir::currentPath()};
}

QLibrary& loadedComponent() {
    if (component)
        return *component;
    // Folders are tried in order and the first library that loads is kept; one that fails is
    // discarded, and when none loads the call throws DllLoadError.
    for (const QString& folder : componentFolders()) {
        auto library =
            std::make_unique<QLibrary>(folder + pathSeparator + mUnzip::componentFileName);
        if (library->load()) {
            component = std::move(library);
            return *component;
        }
    }
    throw Failure(DllLoadError);
}

template <typename Function> Function entryPoint(const char* name) {
    // Resolving loads the component first if needed, so this can throw DllLoadError as well as
    // DllEntryPointMissing.
    const auto function = reinterpret_cast<Function>(loadedComponent().resolve(name));
    if (function == nullptr)
        throw Failure(DllEntryPointMissing);
    return function;
}

// A name list in the form the component reads: the names, an empty text after
// the last one, null pointers after that.
class NameListBytes {
public:
    explicit NameListBytes(const QStringList& names) {
        // The table needs one slot beyond the names for the closing empty text; with two names it
        // reads name, name, empty text, then nulls.
        if (names.size() >= unzip::nameListSlots)
            throw Failure(SubscriptOutOfRange);
        texts_.reserve(names.size());
        table_.fill(nullptr);
        for (const QString& name : names) {
            texts_.push_back(name.toLocal8Bit());
            // texts_.size() - 1 is the slot of the name just added; table_ points into texts_,
            // which lives as long as this object.
            table_[texts_.size() - 1] = texts_.back().constData();
        }
        table_[texts_.size()] = "";
    }

    const char* const* table() const { return table_.data(); }

private:
    std::vector<QByteArray> texts_;
    std::array<const char*, unzip::nameListSlots> table_;
};

// Blanks only, as a password may begin or end with other white space.
QString withoutBlanks(const QString& text) {
    // Two spaces, pw, a tab and a space give pw and the tab; an all-blank text becomes empty,
    // which PasswordCallback treats as a cancel.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == u' ')
        ++first;
    while (last > first && text[last - 1] == u' ')
        --last;
    return text.mid(first, last - first);
}

// At most 254 bytes, cut at a character boundary: the 8-bit encoding is UTF-8,
// and half a character would make the password wrong.
QByteArray passwordBytes(const QString& password) {
    QByteArray bytes = password.toLocal8Bit();
    // kept starts at the first byte to drop and backs up over continuation bytes (10xxxxxx): if
    // bytes 253 to 255 hold one three-byte character, byte 254 is a continuation, kept becomes
    // 253, and 253 bytes remain.
    if (bytes.size() > passwordLimit) {
        qsizetype kept = passwordLimit;
        while (kept > 0 && (static_cast<unsigned char>(bytes[kept]) & 0xC0) == 0x80)
            --kept;
        bytes.truncate(kept);
    }
    return bytes;
}

// Runs one step of a callback on the current extractor. A failure stays here:
// the component must never see an exception, and the callback goes on with
// the answer it has.
template <typename Step> void deliver(Step&& step) {
    try {
        // current is null before any run, after a failed one and once the extractor is gone; the
        // step is then skipped and the callback keeps its default answer.
        if (cUnzip* extractor = current.data())
            step(*extractor);
    } catch (...) {
    }
}

} // namespace

// The callbacks the component calls during a run; a friend of cUnzip, so that
// only they reach its internal operations.
struct ComponentCallbacks {
    static int32_t PrintCallback(const char* message, int32_t count) {
        // A count of 1 or less is skipped; the text gets a trailing null character, and its
        // slashes after the first character become the path separator.
        if (count > 1 && count <= longestMessage) {
            deliver([&](cUnzip& extractor) {
                QString text = QString::fromLocal8Bit(message, count) + QChar(u'\0');
                mUnzip::ReplaceSeparators(text, u'/', pathSeparator);
                extractor.ReportProgress(text);
            });
        }
        return 0;
    }

    static int32_t ReplaceCallback(char* path) {
        // Stays ReplaceNo when there is no extractor or the request throws; RequestOverwrite sets
        // it through the reference.
        int answer = unzip::ReplaceNo;
        deliver([&](cUnzip& extractor) {
            QString text =
                QString::fromLocal8Bit(path, qsizetype(qstrnlen(path, unzip::replaceBufferSize)));
            mUnzip::ReplaceSeparators(text, u'/', pathSeparator);
            extractor.RequestOverwrite(text, answer);
        });
        return answer;
    }

    static int32_t PasswordCallback(char* buffer, int32_t, const char*, const char*) {
        // A cancelled run answers 1 to every further request without asking the extractor again.
        if (cancelFlag)
            return 1;
        QString password;
        bool cancel = false;
        deliver([&](cUnzip& extractor) { extractor.RequestPassword(password, cancel); });
        password = withoutBlanks(password);
        if (cancel || password.isEmpty()) {
            cancelFlag = true;
            return 1;
        }
        const QByteArray bytes = passwordBytes(password);
        std::memcpy(buffer, bytes.constData(), static_cast<std::size_t>(bytes.size()));
        return 0;
    }

    static void ListingCallback(int32_t, int32_t size, int16_t factor, int32_t month, int32_t day,
                                int32_t year, int32_t hour, int32_t minute, char, const char* path,
                                const char* method, uint32_t crc, char encryptedFlag) {
        deliver([&](cUnzip& extractor) {
            // The path is split into folder and name, the date is rolled over by ListingDate, and
            // the unsigned CRC is passed on as a signed 32-bit value.
            const mUnzip::FolderAndName split =
                mUnzip::SplitFolderAndName(QString::fromLocal8Bit(path));
            extractor.AddListedEntry(split.name, split.folder,
                                     mUnzip::ListingDate(year, month, day, hour, minute), size,
                                     static_cast<int32_t>(crc), (encryptedFlag & encryptedBit) != 0,
                                     factor, QString::fromLocal8Bit(method));
        });
    }

    static int32_t ServiceCallback(const char* path, int32_t count) {
        int32_t answer = 0;
        if (count > 1 && count <= longestMessage) {
            deliver([&](cUnzip& extractor) {
                QString text = QString::fromLocal8Bit(path, qsizetype(qstrnlen(path, count)));
                // Unlike the other callbacks, this turns path separators back into slashes before
                // asking; the answer is 1 only when the extractor asks to cancel, and 0 also for
                // an out-of-range count.
                mUnzip::ReplaceSeparators(text, pathSeparator, u'/');
                bool cancel = false;
                extractor.RequestCancel(text, cancel);
                answer = cancel ? 1 : 0;
            });
        }
        return answer;
    }
};

namespace mUnzip {

void setComponentFolder(const QString& folder) {
    // Naming the same folder again keeps the loaded library.
    if (folder != chosenFolder)
        component.reset();
    chosenFolder = folder;
}

int32_t VBUnzip(cUnzip& extractor, OptionsRecord& options, const QStringList& includeNames,
                const QStringList& excludeNames) {
    // Set before the try so callbacks during the run reach the extractor; it stays set after a
    // successful run.
    current = &extractor;
    try {
        unzip::Callbacks callbacks{};
        callbacks.print = &ComponentCallbacks::PrintCallback;
        callbacks.replace = &ComponentCallbacks::ReplaceCallback;
        callbacks.password = &ComponentCallbacks::PasswordCallback;
        callbacks.listing = &ComponentCallbacks::ListingCallback;
        callbacks.service = &ComponentCallbacks::ServiceCallback;
        const NameListBytes include(includeNames);
        const NameListBytes exclude(excludeNames);
        // Each run starts uncancelled, whatever the previous run's password requests did.
        cancelFlag = false;
        // These byte arrays must outlive the call, as record points into them.
        const QByteArray zipFile = options.zipFile.toLocal8Bit();
        const QByteArray unzipFolder = options.unzipFolder.toLocal8Bit();
        unzip::Options record = options.flags;
        record.zipFile = zipFile.constData();
        record.extractFolder = unzipFolder.constData();
        // Loading or resolving failures, like an over-long name list above, are caught below,
        // clear current and are rethrown with the VBUnzip source.
        const auto run = entryPoint<unzip::SingleEntryUnzipFunction>(unzip::singleEntryUnzipName);
        // The counts are the number of names, without the closing empty text.
        return run(static_cast<int32_t>(includeNames.size()), include.table(),
                   static_cast<int32_t>(excludeNames.size()), exclude.table(), &record, &callbacks);
    } catch (const Failure& failure) {
        current = nullptr;
        throw Failure(failure.number(), failure.description(),
                      failureSource(QStringLiteral("VBUnzip")));
    }
}

void UzpVersion2(unzip::VersionRecord& record) {
    // No source is added here: a load or resolve failure reaches the caller as thrown.
    entryPoint<unzip::VersionFunction>(unzip::versionName)(&record);
}

cUnzip* currentExtractor() {
    return current.data();
}

QString failureSource(const QString& module) {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + u'.' + module;
}

int ReplaceSeparators(QString& text, QChar from, QChar to) {
    // position holds i + 2 for the last replacement: in a/b/c.txt the slashes at 1 and 3 are
    // replaced and 5 is returned; the search starts at 1, so a leading slash is left as it is.
    int position = 1;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] == from) {
            text[i] = to;
            position = static_cast<int>(i) + 2;
        }
    }
    return position;
}

FolderAndName SplitFolderAndName(const QString& path) {
    // indexOf gives -1 without a null character, and left(-1) keeps the whole path.
    QString text = path.left(path.indexOf(QChar(u'\0')));
    const int position = ReplaceSeparators(text, u'/', pathSeparator);
    // For a/b/c.txt, position 5 gives folder left(3), a and b joined by the path separator, and
    // name mid(4), c.txt; /x gives position 1, so an empty folder and name /x.
    if (position > 1)
        return {text.left(position - 2), text.mid(position - 1)};
    return {QString(), text};
}

QDateTime ListingDate(int year, int month, int day, int hour, int minute) {
    // Other years, such as a four-digit one, are kept as they are.
    if (year >= 0 && year <= 29)
        year += 2000;
    else if (year >= 30 && year <= 99)
        year += 1900;
    constexpr qint64 minutesPerDay = qint64{24} * 60;
    const qint64 minutes = qint64(hour) * 60 + minute;
    // days is floor division, so negative minutes roll back: hour 25, minute 30 makes 1530
    // minutes, one day and 01:30; hour 0, minute -10 makes day -1 and 23:50.
    const qint64 days = minutes / minutesPerDay - (minutes % minutesPerDay < 0 ? 1 : 0);
    // Months and days roll over by adding them to 1 January: month 13, day 1 is 1 January of the
    // next year.
    const QDate date = QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1 + days);
    return QDateTime(date, QTime(0, 0).addSecs(int((minutes - days * minutesPerDay) * 60)));
}

} // namespace mUnzip
} // namespace quillbrook
