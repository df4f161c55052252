/*
 * Works out the sub-folder an output keeps below the output folder, makes it, and tells whether an
 * input needs converting at all. keptSubfolder gives the part of an input's folder that lies below
 * a base folder. makeSubfolders creates that path one level at a time, each level opened relative
 * to the one above, and turns any failure into a translated reason. isConvertedAlready skips an
 * input whose output is a regular file modified strictly later than the input.
 */
#include "libraryoutputs.h"

#include "descriptor.h"
#include "paths.h"
#include "runoutcomes.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

namespace quillbrook {

namespace {

// stat follows links, so a link to a regular file counts. A missing path or anything that is not a
// regular file gives no time.
std::optional<timespec> regularFileTime(const QString& path) {
    struct stat status {};
    if (stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return status.st_mtim;
}

// Seconds decide first, and nanoseconds only when the seconds tie. Equal times give false, so an
// output stamped at the same instant as its input does not count as later.
bool isLater(const timespec& one, const timespec& other) {
    return one.tv_sec != other.tv_sec ? one.tv_sec > other.tv_sec : one.tv_nsec > other.tv_nsec;
}

// A link or a file where a sub-folder belongs is refused as a folder.
QString subfolderReason(const QString& folder, int error) {
    // ENOTDIR and ELOOP are what opening with O_DIRECTORY and O_NOFOLLOW reports when a file or a
    // link sits at that name.
    const QString why = error == ENOTDIR || error == ELOOP
                            ? QCoreApplication::translate(
                                  "Quillbrook", "something that is no folder stands in its place")
                            : QString::fromLocal8Bit(std::strerror(error));
    return failureReason(
        QCoreApplication::translate("Quillbrook", "the folder \"%1\" could not be made (%2).")
            .arg(folder, why));
}

// The output folder the user chose may be reached through a link; the
// sub-folders the run makes below it may not.
constexpr int chosenFolder = O_PATH | O_DIRECTORY | O_CLOEXEC;
// O_PATH gives a descriptor that serves only as the anchor for the mkdirat and openat calls, with
// no read access to the folder needed.
constexpr int folderOnly = chosenFolder | O_NOFOLLOW;

} // namespace

QString keptSubfolder(const QString& input, const QString& baseFolder) {
    if (baseFolder.isEmpty())
        return {};
    // An empty result means either no base folder or an input folder that does not start with the
    // prefix. In both cases the output keeps no sub-folder.
    const QString prefix = CleanPath(baseFolder + pathSeparator);
    const QString folder = FolderOf(input);
    if (!folder.startsWith(prefix))
        return {};
    return folder.mid(prefix.size());
}

QString makeSubfolders(const QString& folder, const QString& relativePath) {
    // Only this first open follows links, since chosenFolder lacks O_NOFOLLOW.
    Descriptor current(open(QFile::encodeName(folder).constData(), chosenFolder));
    if (!current.isOpen())
        return subfolderReason(folder, errno);
    QString reached = CleanPath(folder + pathSeparator);
    for (const QString& name : relativePath.split(pathSeparator, Qt::SkipEmptyParts)) {
        reached += name + pathSeparator;
        const QByteArray nativeName = QFile::encodeName(name);
        // EEXIST is accepted so that folders made by an earlier input are reused. The openat below
        // then decides whether what exists is really a folder.
        if (mkdirat(current.get(), nativeName.constData(), 0777) != 0 && errno != EEXIST)
            return subfolderReason(reached, errno);
        // Opening relative to the parent's descriptor without following links means a name swapped
        // for a link after mkdirat is refused rather than entered.
        Descriptor below(openat(current.get(), nativeName.constData(), folderOnly));
        if (!below.isOpen())
            return subfolderReason(reached, errno);
        current = std::move(below);
    }
    return {};
}

bool isConvertedAlready(const QString& output, const QString& input) {
    const std::optional<timespec> outputTime = regularFileTime(output);
    if (!outputTime)
        return false;
    const std::optional<timespec> inputTime = regularFileTime(input);
    // A missing or non-regular input also gives false, so the input is not treated as converted.
    return inputTime && isLater(*outputTime, *inputTime);
}

} // namespace quillbrook
