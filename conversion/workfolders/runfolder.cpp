#include "conversion/workfolders/runfolder.h"

#include "conversion/workfolders/temporaryfolder.h"
#include "core/failure.h"
#include "filesystem/fileidentity.h"
#include "filesystem/paths.h"
#include "filesystem/randomname.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quillbrook {

namespace {

const QByteArray runFolderPrefix = QByteArrayLiteral("quillbrook-run-");
// mkdtemp's random part: six letters or digits.
constexpr qsizetype randomPartLength = 6;
const char lockName[] = "run.lock";
const char lockBeingMadeName[] = "run.lock.new";
// A new random name is taken again when one is taken already, as mkdtemp does.
constexpr int mostNameTries = 100;

bool isRunFolderName(const QByteArray& name) {
    if (name.size() != runFolderPrefix.size() + randomPartLength ||
        !name.startsWith(runFolderPrefix))
        return false;
    return std::all_of(name.cbegin() + runFolderPrefix.size(), name.cend(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

// The names in an open folder, read through a descriptor of its own.
std::vector<QByteArray> namesIn(int folder) {
    std::vector<QByteArray> names;
    const int listingDescriptor = dup(folder);
    DIR* listing = listingDescriptor < 0 ? nullptr : fdopendir(listingDescriptor);
    if (!listing) {
        if (listingDescriptor >= 0)
            close(listingDescriptor);
        return names;
    }
    while (const dirent* entry = readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(listing);
    return names;
}

// Everything inside the open folder goes; a link is removed as a link, and a
// folder of another file system (something mounted there) is not entered, so
// nothing outside the folder is touched.
void removeContents(int folder, dev_t device) {
    for (const QByteArray& name : namesIn(folder)) {
        const Descriptor inner(
            openat(folder, name.constData(),
                   O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat status {};
        if (inner.isOpen()) {
            if (fstat(inner.get(), &status) == 0 && status.st_dev == device)
                removeContents(inner.get(), device);
            unlinkat(folder, name.constData(), AT_REMOVEDIR);
        } else {
            unlinkat(folder, name.constData(), 0);
        }
    }
}

// The open folder goes with everything in it, and then its name in the
// parent, unless that name no longer leads to it.
void removeFolder(int parent, const QByteArray& name, int folder) {
    struct stat status {};
    if (fstat(folder, &status) != 0)
        return;
    removeContents(folder, status.st_dev);
    if (identityOfNameAt(parent, name) == identityOfOpen(folder))
        unlinkat(parent, name.constData(), AT_REMOVEDIR);
}

// The lock of a run folder; a FIFO or a link put there is no lock, and never
// holds the program up.
Descriptor openLock(int folder) {
    Descriptor lock(
        openat(folder, lockName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (!lock.isOpen() || fstat(lock.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    return lock;
}

// A run folder is left over from a run that ended without removing it (killed
// outright, or the machine went down) when it is this user's own real folder
// and no run holds its lock. Its lock is held while it goes, so two new runs
// never remove one folder together.
void removeIfLeftOver(int temporary, const QByteArray& name) {
    const Descriptor run(
        openat(temporary, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    struct stat temporaryStatus {};
    if (!run.isOpen() || fstat(run.get(), &status) != 0 || status.st_uid != geteuid() ||
        fstat(temporary, &temporaryStatus) != 0 || status.st_dev != temporaryStatus.st_dev)
        return;
    const Descriptor lock = openLock(run.get());
    if (!lock.isOpen() || flock(lock.get(), LOCK_EX | LOCK_NB) != 0)
        return;
    removeFolder(temporary, name, run.get());
}

void removeLeftOverRunFolders(int temporary) {
    for (const QByteArray& name : namesIn(temporary))
        if (isRunFolderName(name))
            removeIfLeftOver(temporary, name);
}

QByteArray newRunFolderName() {
    return withRandomLetters(runFolderPrefix + QByteArray(randomPartLength, 'X'));
}

Failure cannotMake(const QString& temporary, int error) {
    return Failure(
        failureFromErrno(error).number(),
        QCoreApplication::translate("Quillbrook", "no working folder can be made in %1 (%2)")
            .arg(temporary, QString::fromLocal8Bit(strerror(error))),
        QStringLiteral("RunFolder"));
}

// The lock file gets its name only once it is locked, so a run starting at
// the same time never finds it free. Where no lock can be taken the folder
// has no lock file, and no run counts it as left over.
Descriptor lockedFile(int folder) {
    Descriptor lock(openat(folder, lockBeingMadeName,
                           O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                           0600));
    if (!lock.isOpen())
        return {};
    if (flock(lock.get(), LOCK_EX | LOCK_NB) != 0 ||
        renameat(folder, lockBeingMadeName, folder, lockName) != 0) {
        unlinkat(folder, lockBeingMadeName, 0);
        return {};
    }
    return lock;
}

} // namespace

// The temporary folder is one no other user can rename anything in, up to
// "/" (TemporaryFolder), and the run's folder in it is made new with mode
// 0700: so no one else can swap it or put anything into it, and the paths
// below it that the converters are given lead where they say. The program
// itself makes, locks and removes it through its descriptors.
RunFolder::RunFolder() {
    const QString temporary = TemporaryFolder();
    parent_ = Descriptor(
        open(QFile::encodeName(temporary).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent_.isOpen())
        throw cannotMake(temporary, errno);
    removeLeftOverRunFolders(parent_.get());
    for (int tries = 0; !folder_.isOpen(); ++tries) {
        name_ = newRunFolderName();
        if (mkdirat(parent_.get(), name_.constData(), 0700) != 0) {
            if (errno != EEXIST || tries == mostNameTries)
                throw cannotMake(temporary, errno);
            continue;
        }
        folder_ = Descriptor(openat(parent_.get(), name_.constData(),
                                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder_.isOpen())
            throw cannotMake(temporary, errno);
    }
    path_ = temporary + pathSeparator + QFile::decodeName(name_);
    lock_ = lockedFile(folder_.get());
}

RunFolder::~RunFolder() {
    remove();
}

QString RunFolder::file(const QString& name) const {
    return path_ + pathSeparator + name;
}

// Links inside are removed as links: nothing outside the folder is touched.
// The lock goes last, so no new run takes the folder for a left-over one.
void RunFolder::remove() {
    if (folder_.isOpen())
        removeFolder(parent_.get(), name_, folder_.get());
    path_.clear();
    folder_ = Descriptor();
    parent_ = Descriptor();
    lock_ = Descriptor();
}

} // namespace quillbrook
