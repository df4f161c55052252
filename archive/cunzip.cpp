/*
 * Implements cUnzip, the Qt-side wrapper that keeps extraction settings in an mUnzip options
 * record, a 1-based listing of entries, and the archive and output folder names. Directory and
 * Unzip copy the names into the options and call mUnzip::VBUnzip with this object. During the run,
 * the component's calls come back through the private Add and Request methods, which either append
 * to the listing or emit signals whose by-reference answers are handed back. setZipFile clears the
 * listing, so Directory must run again before entries can be indexed.
 */
#include "archive/cunzip.h"

#include "core/failure.h"
#include "filesystem/paths.h"

#include <limits>

namespace quillbrook {

namespace {
// Options store booleans as 1 and 0; getters treat any non-zero value as true.
int32_t flag(bool bState) {
    return bState ? 1 : 0;
}

bool isEmptyOrNul(const QString& text) {
    // A text made of a single NUL character counts as empty.
    return text.isEmpty() || text == QString(QChar(u'\0'));
}

// A version text as the component expects to find it: blanks, then a NUL.
template <std::size_t size> void fillWithBlanks(char (&field)[size]) {
    std::fill(field, field + size - 1, ' ');
    field[size - 1] = '\0';
}

// When the 10-byte field holds text before a NUL, that text is padded with blanks back to 10
// characters, so "libzip" becomes "libzip    ". A field that starts with NUL or has none is
// decoded whole.
QString extraInformation(const char (&field)[10]) {
    const QByteArray raw(field, sizeof field);
    const qsizetype nul = raw.indexOf('\0');
    if (nul < 1)
        return QString::fromLocal8Bit(raw);
    return QString::fromLocal8Bit(raw.left(nul)).leftJustified(sizeof field, u' ');
}
} // namespace

cUnzip::cUnzip(QObject* parent) : QObject(parent) {}

bool cUnzip::ExtractOnlyNewer() const {
    return options_.flags.extractOnlyNewer != 0;
}
void cUnzip::setExtractOnlyNewer(bool bState) {
    options_.flags.extractOnlyNewer = flag(bState);
}
bool cUnzip::SpaceToUnderScore() const {
    return options_.flags.spaceToUnderscore != 0;
}
void cUnzip::setSpaceToUnderScore(bool bState) {
    options_.flags.spaceToUnderscore = flag(bState);
}
bool cUnzip::PromptToOverwrite() const {
    return options_.flags.promptToOverwrite != 0;
}
void cUnzip::setPromptToOverwrite(bool bState) {
    options_.flags.promptToOverwrite = flag(bState);
}
int cUnzip::MessageLevel() const {
    return options_.flags.messageLevel;
}
void cUnzip::setMessageLevel(int eLevel) {
    options_.flags.messageLevel = eLevel;
}
bool cUnzip::TestZip() const {
    return options_.flags.testZip != 0;
}
void cUnzip::setTestZip(bool bState) {
    options_.flags.testZip = flag(bState);
}
bool cUnzip::UseFolderNames() const {
    return options_.flags.useFolderNames != 0;
}
void cUnzip::setUseFolderNames(bool bState) {
    options_.flags.useFolderNames = flag(bState);
}
bool cUnzip::OverwriteExisting() const {
    return options_.flags.overwriteExisting != 0;
}
void cUnzip::setOverwriteExisting(bool bState) {
    options_.flags.overwriteExisting = flag(bState);
}
bool cUnzip::ConvertCRToCRLF() const {
    return options_.flags.convertLineEnds != 0;
}
void cUnzip::setConvertCRToCRLF(bool bState) {
    options_.flags.convertLineEnds = flag(bState);
}
bool cUnzip::CaseSensitiveFileNames() const {
    return options_.flags.caseSensitiveNames != 0;
}
void cUnzip::setCaseSensitiveFileNames(bool bState) {
    options_.flags.caseSensitiveNames = flag(bState);
}

int cUnzip::FileCount() const {
    return static_cast<int>(listing_.size());
}
QString cUnzip::Filename(int lIndex) const {
    return entry(lIndex).Name;
}
QString cUnzip::FileDirectory(int lIndex) const {
    return entry(lIndex).Folder;
}
int cUnzip::FileSize(int lIndex) const {
    return entry(lIndex).Size;
}

int cUnzip::FilePackedSize(int lIndex) const {
    const ListingEntry& listed = entry(lIndex);
    // Formed in 64 bits so the range check sees the product before narrowing; for example, Size
    // 1000 and Factor 40 give 400.
    const qint64 product = qint64(listed.Size) * listed.Factor;
    if (product < std::numeric_limits<int>::min() || product > std::numeric_limits<int>::max())
        throw Failure(Overflow, mUnzip::failureSource(QStringLiteral("cUnzip")));
    return static_cast<int>(product / 100);
}

int cUnzip::FileCompressionRatio(int lIndex) const {
    return entry(lIndex).Factor;
}
QDateTime cUnzip::FileDate(int lIndex) const {
    return entry(lIndex).Date;
}
int cUnzip::FileCRC(int lIndex) const {
    return entry(lIndex).CRC;
}
QString cUnzip::FileCompressionMethod(int lIndex) const {
    return entry(lIndex).Method;
}
bool cUnzip::FileEncrypted(int lIndex) const {
    return entry(lIndex).Encrypted;
}
bool cUnzip::FileSelected(int lIndex) const {
    return entry(lIndex).Selected;
}
void cUnzip::setFileSelected(int lIndex, bool bState) {
    entry(lIndex).Selected = bState;
}

void cUnzip::Directory() {
    // Listing clears the output folder and sets listOnly. Listed entries are appended to any
    // listing already held.
    options_.zipFile = zipFile_;
    options_.unzipFolder.clear();
    options_.flags.listOnly = 1;
    mUnzip::VBUnzip(*this, options_, {}, {});
}

bool cUnzip::Unzip() {
    if (zipFile_.isEmpty())
        return false;
    QStringList includeNames;
    for (const ListingEntry& listed : listing_) {
        if (listed.Selected)
            includeNames.append(EntryPath(listed.Folder, listed.Name));
    }
    // When every listed entry is selected, the include list is emptied so the component takes all
    // entries; with no listing it is empty anyway.
    if (includeNames.size() == FileCount())
        includeNames.clear();
    options_.zipFile = zipFile_;
    options_.unzipFolder = unzipFolder_;
    // Reset because a Directory call leaves listOnly set in options_.
    options_.flags.listOnly = 0;
    // Any non-zero result from VBUnzip becomes true.
    return mUnzip::VBUnzip(*this, options_, includeNames, {}) != 0;
}

void cUnzip::setUnzipFolder(const QString& sFolder) {
    unzipFolder_ = sFolder;
}
QString cUnzip::UnzipFolder() const {
    return unzipFolder_;
}
QString cUnzip::ZipFile() const {
    return zipFile_;
}

void cUnzip::GetVersion(int& lMajor, int& lMinor, int& lRevision, QDateTime&, QString& sExtraInfo) {
    unzip::VersionRecord record{};
    // length tells UzpVersion2 how large a record it may fill.
    record.length = sizeof record;
    // Blank-filled fields let extraInformation find where the component's text ends.
    fillWithBlanks(record.extraInfo);
    fillWithBlanks(record.date);
    fillWithBlanks(record.text);
    mUnzip::UzpVersion2(record);
    sExtraInfo = extraInformation(record.extraInfo);
    lMajor = record.component.major;
    lMinor = record.component.minor;
    lRevision = record.component.patch;
}

void cUnzip::setZipFile(const QString& sFIle) {
    zipFile_ = sFIle;
    // The old listing belongs to the previous archive, so it is dropped.
    listing_.clear();
}

void cUnzip::AddListedEntry(const QString& name, const QString& folder, const QDateTime& date,
                            int size, int crc, bool encrypted, int factor, const QString& method) {
    // Entries whose name is empty or only a NUL are not listed.
    if (isEmptyOrNul(name))
        return;
    listing_.push_back({name, folder, size, factor, method, date, crc, encrypted, true});
}

void cUnzip::RequestOverwrite(const QString& path, int& answer) {
    emit OverwritePrompt(path, answer);
}

void cUnzip::ReportProgress(const QString& message) {
    // Progress always carries a count of 1.
    emit Progress(1, message);
}

void cUnzip::RequestCancel(const QString& path, bool& cancel) {
    emit Cancel(path, cancel);
}

void cUnzip::RequestPassword(QString& password, bool& cancel) {
    emit PasswordRequest(password, cancel);
}

QString cUnzip::EntryPath(const QString& folder, const QString& name) {
    if (isEmptyOrNul(folder))
        return name;
    // Every pathSeparator in the joined path becomes '/', so include names use '/' throughout.
    return QString(folder + u'/' + name).replace(pathSeparator, u'/');
}

const cUnzip::ListingEntry& cUnzip::entry(int lIndex) const {
    // Indices run from 1 to FileCount; 0, negative values and anything past the end throw
    // SubscriptOutOfRange.
    if (lIndex < 1 || lIndex > FileCount())
        throw Failure(SubscriptOutOfRange, mUnzip::failureSource(QStringLiteral("cUnzip")));
    return listing_[static_cast<std::size_t>(lIndex - 1)];
}

cUnzip::ListingEntry& cUnzip::entry(int lIndex) {
    // Shares the const overload's bounds check; casting away const is allowed because *this is not
    // const here.
    return const_cast<ListingEntry&>(std::as_const(*this).entry(lIndex));
}

} // namespace quillbrook
