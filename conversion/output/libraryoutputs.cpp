/*
 * Decides and checks where a book's EPUB is saved, for BookDestination::plan, which calls these in
 * this order: keptSubfolder turns the book's folder into a path relative to the folder it came
 * with, openSubfolders walks that path down one open folder at a time, and isConvertedAlready,
 * helped by startsAsEpub, judges a file already at the output name through that open folder. Every
 * check after the first folder is made on descriptors, not on paths that could be swapped between
 * steps.
 */
#include "conversion/output/libraryoutputs.h"

#include "conversion/reasons/plainreasons.h"
#include "conversion/reasons/runoutcomes.h"
#include "filesystem/paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace quillbrook {

namespace {

// Empty when stat fails or the path is not a regular file, so a missing input is never judged as
// converted. stat follows links here.
std::optional<timespec> regularFileTime(const QString& path) {
    struct stat status {};
    if (stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return status.st_mtim;
}

// Nanoseconds are compared only when the seconds are equal: {5 s, 100 ns} against {5 s, 100 ns} is
// false.
bool isLater(const timespec& one, const timespec& other) {
    return one.tv_sec != other.tv_sec ? one.tv_sec > other.tv_sec : one.tv_nsec > other.tv_nsec;
}

// With O_NOFOLLOW the open fails when the last name is a symbolic link, so a link put where a
// sub-folder should be is refused.
constexpr int folderOnly = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The zip local file header before an entry's name (see the zip format's
// "local file header"): its signature, and where the fields the check reads lie.
constexpr char localHeaderSignature[] = "PK\x03\x04";
constexpr int headerSize = 30;
constexpr int methodAt = 8;
constexpr int storedSizeAt = 18;
constexpr int nameLengthAt = 26;
constexpr int extraLengthAt = 28;
constexpr char firstName[] = "mimetype";
constexpr char epubMimeType[] = "application/epub+zip";

} // namespace

QString keptSubfolder(const QString& input, const QString& baseFolder) {
    if (baseFolder.isEmpty())
        return {};
    // The prefix ends with the separator, so a book in "/home/a/Books2" does not count as lying
    // below "/home/a/Books".
    const QString prefix = CleanPath(baseFolder + pathSeparator);
    const QString folder = FolderOf(input);
    if (!folder.startsWith(prefix))
        return {};
    return folder.mid(prefix.size());
}

QString openSubfolders(Descriptor& folder, const QString& folderPath, const QString& relativePath) {
    // Only used to name the folder in messages; the walk itself goes through the descriptors.
    QString reached = CleanPath(folderPath + pathSeparator);
    for (const QString& name : relativePath.split(pathSeparator, Qt::SkipEmptyParts)) {
        reached += name + pathSeparator;
        const QByteArray nativeName = QFile::encodeName(name);
        // A folder that already exists is used as it is; the open and owner checks below judge it.
        if (mkdirat(folder.get(), nativeName.constData(), 0777) != 0 && errno != EEXIST)
            return subfolderReason(reached, errno);
        Descriptor below(openat(folder.get(), nativeName.constData(), folderOnly));
        if (!below.isOpen())
            return subfolderReason(reached, errno);
        struct stat status {};
        if (fstat(below.get(), &status) != 0)
            return subfolderReason(reached, errno);
        // Checked on the descriptor that was opened, so the owner seen is the owner of the folder
        // that will be used.
        if (status.st_uid != geteuid())
            return foreignFolderReason(reached);
        // Only a folder that passed every check replaces the one above it; an early return leaves
        // folder on the last accepted one.
        folder = std::move(below);
    }
    return {};
}

bool startsAsEpub(int file) {
    constexpr qsizetype nameLength = sizeof firstName - 1;
    constexpr qsizetype typeLength = sizeof epubMimeType - 1;
    char header[headerSize + nameLength];
    // One read from offset 0 takes the fixed header and the entry name together; a shorter file
    // fails here.
    if (pread(file, header, sizeof header, 0) != qsizetype(sizeof header))
        return false;
    const auto field16 = [&](int at) { return qFromLittleEndian<quint16>(header + at); };
    // Method zero means stored, and the stored size must equal the mime type's length.
    if (std::memcmp(header, localHeaderSignature, 4) != 0 || field16(methodAt) != 0 ||
        qFromLittleEndian<quint32>(header + storedSizeAt) != typeLength ||
        field16(nameLengthAt) != nameLength ||
        std::memcmp(header + headerSize, firstName, nameLength) != 0)
        return false;
    char type[typeLength];
    // The entry's data starts after the fixed header, the name and an extra field whose length the
    // header gives.
    const off_t typeAt = headerSize + nameLength + field16(extraLengthAt);
    return pread(file, type, sizeof type, typeAt) == typeLength &&
           std::memcmp(type, epubMimeType, typeLength) == 0;
}

// Opened without following a link and without waiting on a FIFO; judged on
// what was opened, so nothing can be swapped in between.
bool isConvertedAlready(int folder, const QByteArray& outputName, const QString& input) {
    const Descriptor output(
        openat(folder, outputName.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    // Checks run in order and stop at the first failure, so the file's bytes are read only when it
    // is a regular file of the user's own.
    if (!output.isOpen() || fstat(output.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != geteuid() || !startsAsEpub(output.get()))
        return false;
    const std::optional<timespec> inputTime = regularFileTime(input);
    return inputTime && isLater(status.st_mtim, *inputTime);
}

} // namespace quillbrook
