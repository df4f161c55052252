/*
 * Carries out one list, test or extract pass over a zip archive through libzip. run() opens the
 * archive, and when extracting it also checks free space and opens the extract folder. It then
 * visits entries in index order until the service callback asks to stop; each selected entry is
 * counted, then listed, tested or extracted. Every message goes through warn, which prints through
 * the print callback and raises result_ to the largest code seen. Totals are summed with
 * saturation and copied into the callbacks record at the end.
 */
#include "archive/component/extraction.h"

#include "archive/component/lineends.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>

namespace quillbrook::unzip {

namespace {
// Size of the one reusable read buffer; each zip_fread call fills at most this much.
constexpr std::size_t readBufferSize = std::size_t{64} * 1024;
constexpr zip_uint32_t dosReadOnly = 0x01;

// Values above INT32_MAX are reported as INT32_MAX because the callbacks take 32-bit signed
// values; for example, 5 GiB shows as 2147483647.
int32_t clamped32(zip_uint64_t value) {
    return static_cast<int32_t>(std::min<zip_uint64_t>(value, INT32_MAX));
}

// An archive may declare any size up to 2^64 - 1 for each entry, so sums of
// declared sizes stop at the largest value rather than wrap.
zip_uint64_t saturatedSum(zip_uint64_t total, zip_uint64_t added) {
    zip_uint64_t sum = 0;
    return __builtin_add_overflow(total, added, &sum) ? UINT64_MAX : sum;
}

// Stops at the counter type's maximum instead of wrapping.
template <typename Counter> void countOne(Counter& counter) {
    if (counter < std::numeric_limits<Counter>::max())
        ++counter;
}

// `part` as a percentage of `whole`, exact for any two declared sizes, and no
// larger than `limit`.
zip_uint64_t percentage(zip_uint64_t part, zip_uint64_t whole, zip_uint64_t limit) {
    if (whole == 0)
        return 0;
    // The 128-bit product cannot overflow, since part * 100 stays below 2^71. For example, part
    // 300 and whole 1000 give 30, while a part larger than whole gives more than 100, up to limit.
    const auto exact = static_cast<unsigned __int128>(part) * 100 / whole;
    return static_cast<zip_uint64_t>(std::min<unsigned __int128>(exact, limit));
}

// Joins with '/' and no leading separator: {"a","b"} becomes "a/b", and an empty list gives an
// empty string.
std::string joined(const std::vector<std::string>& components) {
    std::string path;
    for (const std::string& part : components)
        path += (path.empty() ? "" : "/") + part;
    return path;
}

// Display name for the listing callback; any method not named here shows as Unknown.
const char* methodName(zip_uint16_t method) {
    switch (method) {
    case ZIP_CM_STORE:
        return "Stored";
    case ZIP_CM_DEFLATE:
        return "Deflate";
    case ZIP_CM_DEFLATE64:
        return "Deflate64";
    case ZIP_CM_BZIP2:
        return "BZip2";
    case ZIP_CM_LZMA:
        return "LZMA";
    case ZIP_CM_LZMA2:
        return "LZMA2";
    case ZIP_CM_XZ:
        return "XZ";
    default:
        return "Unknown";
    }
}

struct StoredMode {
    bool link = false;
    mode_t mode = 0;
};

// The permission bits the archive stored for an entry, without set-user-id,
// set-group-id and sticky bits, which an archive must not be able to grant.
StoredMode storedMode(zip_t* archive, zip_uint64_t index, bool folder) {
    // Defaults when the archive holds no usable attributes: 0777 for folders, 0666 for files.
    StoredMode stored{false, static_cast<mode_t>(folder ? 0777 : 0666)};
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return stored;
    // Unix host systems keep st_mode in the top 16 bits of the external attributes.
    const mode_t unixMode = attributes >> 16;
    if (system == ZIP_OPSYS_UNIX && unixMode != 0) {
        // A link keeps the default mode.
        stored.link = S_ISLNK(unixMode);
        if (!stored.link)
            stored.mode = unixMode & 0777;
    } else if (!folder && (attributes & dosReadOnly) != 0) {
        // Other hosts carry only the DOS read-only bit, which makes a file 0444; folders keep
        // 0777.
        stored.mode = 0444;
    }
    return stored;
}
} // namespace

// Both name sets are moved in. The read buffer is allocated once per run and left uninitialised,
// since each read overwrites the bytes it uses.
ExtractionRun::ExtractionRun(const Options& options, Callbacks& callbacks, NameSet include,
                             NameSet exclude)
    : options_(options), callbacks_(callbacks), include_(std::move(include)),
      exclude_(std::move(exclude)),
      buffer_(std::make_unique_for_overwrite<char[]>(readBufferSize)) {}

int32_t ExtractionRun::run() {
    if (!open())
        return result_;
    // A negative count from libzip makes the loop run no times.
    const zip_int64_t entries = zip_get_num_entries(archive_.get(), 0);
    for (zip_int64_t index = 0; index < entries && !stopped_; ++index)
        visit(static_cast<zip_uint64_t>(index));
    // Warned only when an include list was given and none of its names matched an entry.
    if (!include_.empty() && !include_.anyMatched())
        warn("caution: none of the named entries is in the archive", ResultNoMatch);
    // Written even when no entry was visited. The factor is packed size as a percentage of
    // unpacked size; for example, 250 of 1000 bytes gives 25.
    callbacks_.totalSize = clamped32(totalSize_);
    callbacks_.totalPackedSize = clamped32(totalPacked_);
    callbacks_.compressionFactor =
        static_cast<int32_t>(percentage(totalPacked_, totalSize_, INT32_MAX));
    return result_;
}

bool ExtractionRun::open() {
    // libzip takes an empty file for an empty archive; it is no archive at all.
    struct stat info {};
    // A zero-length file is refused as ZIP_ER_NOZIP without calling zip_open. A failing stat
    // leaves code at ZIP_ER_OK, so zip_open reports the problem itself.
    int code = stat(options_.zipFile, &info) == 0 && info.st_size == 0 ? ZIP_ER_NOZIP : ZIP_ER_OK;
    if (code == ZIP_ER_OK)
        archive_.reset(zip_open(options_.zipFile, ZIP_RDONLY, &code));
    if (!archive_) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        // An inconsistent archive counts as ResultArchiveError; every other open failure counts as
        // ResultNotAnArchive.
        warn(std::string("error: cannot open ") + options_.zipFile + ": " +
                 zip_error_strerror(&error),
             code == ZIP_ER_INCONS ? ResultArchiveError : ResultNotAnArchive);
        zip_error_fini(&error);
        return false;
    }
    // Listing and testing write nothing, so they skip the free-space check and never open the
    // extract folder.
    if (options_.listOnly != 0 || options_.testZip != 0)
        return true;
    // A null extractFolder is passed on as the empty string.
    const std::string folder = options_.extractFolder ? options_.extractFolder : "";
    if (!fitsFreeSpace(folder))
        return false;
    root_ = openExtractFolder(folder);
    if (!root_.valid()) {
        diskError(folder);
        return false;
    }
    return true;
}

// An archive that declares more than the extract folder's filesystem has free
// would fill it and fail all the same; it is refused before anything is
// written, the extract folder included. Entries never yield more than they
// declare (readAll), so what passes here fits.
bool ExtractionRun::fitsFreeSpace(const std::string& folder) {
    const std::optional<zip_uint64_t> free = freeSpaceFor(folder);
    // When the free space cannot be learned, extraction goes ahead unchecked.
    if (!free)
        return true;
    const zip_uint64_t needed = declaredExtractSize();
    if (needed <= *free)
        return true;
    warn("error: cannot extract to " + (folder.empty() ? std::string(".") : folder) +
             ": the archive declares " + std::to_string(needed) + " bytes, only " +
             std::to_string(*free) + " are free",
         ResultDiskError);
    return false;
}

// Sums the declared sizes of entries that extraction would write: selected, not folder-named, and
// with a known name and size. Entries libzip cannot stat are left out here and reported later by
// visit.
zip_uint64_t ExtractionRun::declaredExtractSize() {
    zip_uint64_t total = 0;
    const zip_int64_t entries = zip_get_num_entries(archive_.get(), 0);
    for (zip_int64_t index = 0; index < entries; ++index) {
        zip_stat_t entry;
        if (zip_stat_index(archive_.get(), static_cast<zip_uint64_t>(index), 0, &entry) == 0 &&
            (entry.valid & ZIP_STAT_NAME) != 0 && (entry.valid & ZIP_STAT_SIZE) != 0 &&
            !namesFolder(entry.name) && selected(entry.name))
            total = saturatedSum(total, entry.size);
    }
    return total;
}

bool ExtractionRun::selected(std::string_view name) {
    // An empty include set selects everything. Exclusion wins, so a name in both sets is skipped.
    return (include_.empty() || include_.contains(name)) && !exclude_.contains(name);
}

// An entry is counted as soon as it is selected, including the one before which the user stops.
// The service callback is asked only when testing or extracting.
void ExtractionRun::visit(zip_uint64_t index) {
    zip_stat_t entry;
    if (zip_stat_index(archive_.get(), index, 0, &entry) != 0 ||
        (entry.valid & ZIP_STAT_NAME) == 0) {
        warn("error: entry " + std::to_string(index) + ": " + zip_strerror(archive_.get()),
             ResultEntryError);
        return;
    }
    if (!selected(entry.name))
        return;
    count(entry);
    if (options_.listOnly != 0) {
        list(entry);
        return;
    }
    if (askedToStop(entry.name))
        return;
    if (options_.testZip != 0)
        test(index, entry);
    else
        extract(index, entry);
}

void ExtractionRun::count(const zip_stat_t& entry) {
    countOne(callbacks_.totalFiles);
    totalSize_ = saturatedSum(totalSize_, entry.size);
    totalPacked_ = saturatedSum(totalPacked_, entry.comp_size);
    if (entry.encryption_method != ZIP_EM_NONE)
        countOne(callbacks_.encryptedFiles);
}

void ExtractionRun::list(const zip_stat_t& entry) {
    std::tm local{};
    // Shown in local time; tm_mon counts from 0 and tm_year from 1900, hence the adjustments.
    localtime_r(&entry.mtime, &local);
    // Here the factor is packed over unpacked: 400 of 1000 bytes gives 40. It is capped at
    // SHRT_MAX for the 16-bit argument.
    const auto factor = static_cast<int16_t>(percentage(entry.comp_size, entry.size, SHRT_MAX));
    callbacks_.listing(clamped32(entry.comp_size), clamped32(entry.size), factor, local.tm_mon + 1,
                       local.tm_mday, local.tm_year + 1900, local.tm_hour, local.tm_min, ' ',
                       entry.name, methodName(entry.comp_method), entry.crc,
                       entry.encryption_method == ZIP_EM_NONE ? ' ' : 'E');
}

bool ExtractionRun::askedToStop(const std::string& name) {
    // The callback gets the name and its length including the terminating NUL. Any non-zero answer
    // skips this entry and, through run's loop test, every later one.
    stopped_ = callbacks_.service(name.c_str(), clamped32(name.size() + 1)) != 0;
    if (stopped_)
        warn("stopped before " + name + " at the user's request", ResultCancelled);
    return stopped_;
}

void ExtractionRun::test(zip_uint64_t index, const zip_stat_t& entry) {
    // Folder entries hold no data to test.
    if (namesFolder(entry.name))
        return;
    const EntryFile file = openEntry(index, entry);
    // The sink keeps nothing, so testing only checks that the data reads without error and matches
    // its declared size.
    if (file && readAll(file.get(), entry, [](const char*, std::size_t) { return true; }))
        say(std::string("    testing: ") + entry.name + "   OK");
}

void ExtractionRun::extract(zip_uint64_t index, const zip_stat_t& entry) {
    // A name that safeComponents returns nothing for is skipped with a warning, and nothing is
    // written.
    std::optional<std::vector<std::string>> components = safeComponents(entry.name);
    if (!components) {
        warn(std::string("skipping: ") + entry.name + "  (it would leave the extract folder)",
             ResultWarning);
        return;
    }
    const bool folder = namesFolder(entry.name);
    // Without folder names, folder entries are dropped and a file keeps only its last component,
    // so a/b/c.txt lands as c.txt.
    if (options_.useFolderNames == 0) {
        if (folder)
            return;
        components->erase(components->begin(), components->end() - 1);
    }
    if (options_.spaceToUnderscore != 0)
        spacesToUnderscores(*components);
    const StoredMode stored = storedMode(archive_.get(), index, folder);
    if (!folder) {
        extractFile(index, entry, *components, stored.link, stored.mode);
        return;
    }
    // Folder modes always add owner read, write and search, so later entries can be created inside
    // even when the stored mode is 0555.
    const UniqueFd made =
        openSubfolder(root_.get(), *components, components->size(), stored.mode | S_IRWXU);
    if (made.valid())
        say("   creating: " + joined(*components) + "/");
    else
        diskError(joined(*components));
}

void ExtractionRun::extractFile(zip_uint64_t index, const zip_stat_t& entry,
                                const std::vector<std::string>& components, bool link,
                                mode_t mode) {
    const std::string shown = joined(components);
    // Opens the chain of every component but the last under root_; for a/b/c.txt that is a/b.
    const UniqueFd folder = openSubfolder(root_.get(), components, components.size() - 1, 0777);
    if (!folder.valid()) {
        diskError(shown);
        return;
    }
    const std::string& leaf = components.back();
    // This check comes before the archive entry is opened, so a kept file costs no decompression.
    if (const auto existing = existingEntry(folder.get(), leaf);
        existing && !mayReplace(shown, *existing, entry.mtime)) {
        say("   skipping: " + shown + "  (it exists already)");
        return;
    }
    const EntryFile file = openEntry(index, entry);
    if (!file)
        return;
    // The leaf name and the entry's time are given only to commit, after all data has been
    // written.
    PendingFile output(folder.get(), mode);
    if (!output.valid()) {
        diskError(shown);
        return;
    }
    say((entry.comp_method == ZIP_CM_STORE ? " extracting: " : "  inflating: ") + shown);
    // Line ends are never converted for links.
    LineEnds lineEnds(options_.convertLineEnds != 0 && !link);
    bool written = true;
    // written tells a failed write apart from a read that readAll ended and has already reported.
    const bool complete = readAll(file.get(), entry, [&](const char* data, std::size_t size) {
        const std::string_view piece = lineEnds.pass(data, size);
        written = output.write(piece.data(), piece.size());
        return written;
    });
    const std::string_view rest = lineEnds.finish();
    // A disk error is reported when a write failed, or when a complete read could not write the
    // held-back carriage return or commit. An incomplete read was already reported by readAll.
    if (!written ||
        (complete && !(output.write(rest.data(), rest.size()) && output.commit(leaf, entry.mtime))))
        diskError(shown);
    else if (complete && link)
        warn("    warning: " + shown + " is a symbolic link; written as a file naming its target",
             ResultWarning);
}

bool ExtractionRun::mayReplace(const std::string& shownPath, const struct stat& existing,
                               std::time_t entryTime) {
    // Only-newer mode decides by time alone, ahead of the overwrite and prompt settings; an equal
    // time keeps the existing file.
    if (options_.extractOnlyNewer != 0)
        return existing.st_mtime < entryTime;
    if (options_.overwriteExisting != 0 || replaceAll_)
        return true;
    // With prompting off and no overwrite setting, existing files are kept.
    if (replaceNone_ || options_.promptToOverwrite == 0)
        return false;
    const std::string folder = options_.extractFolder ? options_.extractFolder : "";
    // The prompt shows the path under the extract folder, adding a '/' only when the folder does
    // not already end in one.
    const std::string path =
        folder.empty() ? shownPath : folder + (folder.back() == '/' ? "" : "/") + shownPath;
    // The callback gets a writable, NUL-terminated buffer; a longer path is cut to
    // replaceBufferSize - 1 characters.
    std::vector<char> buffer(replaceBufferSize, '\0');
    path.copy(buffer.data(), replaceBufferSize - 1);
    switch (callbacks_.replace(buffer.data())) {
    case ReplaceYes:
        return true;
    // The All and None answers last for the rest of the run, so later entries are not prompted.
    // Any other answer keeps the file.
    case ReplaceAll:
        replaceAll_ = true;
        return true;
    case ReplaceNone:
        replaceNone_ = true;
        return false;
    default:
        return false;
    }
}

// An entry whose data does not match its declared size is damaged. Reading
// stops as soon as the data runs past it, as reading on could write far more
// than the free-space check allowed.
bool ExtractionRun::readAll(zip_file_t* file, const zip_stat_t& entry, const Sink& sink) {
    // Without a known size, data is read until zip_fread returns 0 and no size check is made.
    const bool sizeKnown = (entry.valid & ZIP_STAT_SIZE) != 0;
    zip_uint64_t total = 0;
    for (;;) {
        const zip_int64_t read = zip_fread(file, buffer_.get(), readBufferSize);
        if (read < 0) {
            warn(std::string("error: ") + entry.name + ": " + zip_file_strerror(file),
                 ResultEntryError);
            return false;
        }
        total = saturatedSum(total, static_cast<zip_uint64_t>(read));
        // Take a declared size of 100. Reads of 64 then 40 give 104 and fail before the sink sees
        // the second piece, while reads of 64 then 0 report only 64.
        if (sizeKnown && (total > entry.size || (read == 0 && total < entry.size))) {
            warn(std::string("error: ") + entry.name + ": " + (read == 0 ? "only " : "more than ") +
                     std::to_string(total) + " bytes of the " + std::to_string(entry.size) +
                     " it declares",
                 ResultEntryError);
            return false;
        }
        if (read == 0)
            return true;
        // A sink returning false ends the read as incomplete, with no further message here.
        if (!sink(buffer_.get(), static_cast<std::size_t>(read)))
            return false;
    }
}

void ExtractionRun::say(const std::string& text) {
    // Information lines are printed only at message level 0, with ResultOk, so they never raise
    // the result.
    if (options_.messageLevel == 0)
        warn(text, ResultOk);
}

void ExtractionRun::warn(const std::string& text, Result code) {
    const std::string line = text + "\n";
    callbacks_.print(line.c_str(), clamped32(line.size()));
    note(code);
}

void ExtractionRun::diskError(const std::string& path) {
    // errno is turned into text first, while it still holds the failed call's error.
    const std::string reason = std::strerror(errno);
    warn("error: cannot write " + path + ": " + reason, ResultDiskError);
}

void ExtractionRun::note(Result code) {
    // The run keeps the largest code seen, so ResultOk never lowers a recorded error.
    result_ = std::max<int32_t>(result_, code);
}

} // namespace quillbrook::unzip
