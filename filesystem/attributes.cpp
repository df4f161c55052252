/*
 * Turns stat results into DOS-style attribute bits and path kinds, and lists folder entries in a
 * sorted order. Each look-up comes in two forms: one takes a name relative to an open folder
 * descriptor, the other a whole path, which it encodes and resolves from the working folder
 * through AT_FDCWD. Listing goes openFolderAt, then sortedNativeFolderEntries, and
 * sortedFolderEntries chains the two for a path. System errors are thrown as Failure built from
 * errno.
 */
#include "filesystem/attributes.h"

#include "core/failure.h"
#include "filesystem/nativenames.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace quillbrook {

namespace {

// Only one permission class is consulted, in the order owner, then group, then others, so group or
// other bits never rescue an owner without write. Only the effective group is compared, and only
// the mode bits decide.
bool userMayNotWrite(const struct stat& status) {
    static const uid_t user = geteuid();
    static const gid_t group = getegid();
    if (status.st_uid == user)
        return !(status.st_mode & S_IWUSR);
    if (status.st_gid == group)
        return !(status.st_mode & S_IWGRP);
    return !(status.st_mode & S_IWOTH);
}

bool isHiddenName(const QByteArray& path) {
    // With no slash, lastIndexOf gives -1, so the slice starts at 0 and the whole path is the
    // name; "dir/.cfg" yields ".cfg", which is hidden.
    const QByteArrayView name = QByteArrayView(path).sliced(path.lastIndexOf('/') + 1);
    return name.startsWith('.') && name != "." && name != "..";
}

unsigned kindAttributes(const struct stat& status) {
    // Anything that is not a folder, such as a device or socket, counts as an archive file.
    unsigned attributes = S_ISDIR(status.st_mode) ? DirectoryAttribute : ArchiveAttribute;
    if (userMayNotWrite(status))
        attributes |= ReadOnlyAttribute;
    return attributes;
}

} // namespace

// Links are followed, so a link to a folder is a Folder and a dangling link is Missing.
PathKind kindAt(int folder, const QByteArray& name) {
    struct stat status {};
    if (name.isEmpty() || fstatat(folder, name.constData(), &status, 0) != 0)
        return PathKind::Missing;
    if (S_ISREG(status.st_mode))
        return PathKind::RegularFile;
    return S_ISDIR(status.st_mode) ? PathKind::Folder : PathKind::Other;
}

PathKind kindOf(const QString& path) {
    return kindAt(AT_FDCWD, QFile::encodeName(path));
}

bool isSymbolicLink(const QString& path) {
    struct stat status {};
    return !path.isEmpty() && lstat(QFile::encodeName(path).constData(), &status) == 0 &&
           S_ISLNK(status.st_mode);
}

unsigned attributesAt(int folder, const QByteArray& name) {
    struct stat status {};
    // An empty name is reported as ENOENT without calling the system.
    if (name.isEmpty() || fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        throw failureFromErrno(name.isEmpty() ? ENOENT : errno, QStringLiteral("GetAttr"));
    unsigned attributes = 0;
    // A link gets AliasAttribute plus its target's kind and read-only state. A dangling link gets
    // only ArchiveAttribute, and hidden is judged by the link's own name.
    if (S_ISLNK(status.st_mode)) {
        attributes |= AliasAttribute;
        struct stat target {};
        attributes |= fstatat(folder, name.constData(), &target, 0) == 0 ? kindAttributes(target)
                                                                         : ArchiveAttribute;
    } else {
        attributes |= kindAttributes(status);
    }
    if (isHiddenName(name))
        attributes |= HiddenAttribute;
    return attributes;
}

unsigned GetAttr(const QString& path) {
    return attributesAt(AT_FDCWD, QFile::encodeName(path));
}

void SetAttr(const QString& path, unsigned attributes) {
    const QByteArray native = QFile::encodeName(path);
    struct stat status {};
    if (path.isEmpty() || lstat(native.constData(), &status) != 0)
        throw failureFromErrno(path.isEmpty() ? ENOENT : errno, QStringLiteral("SetAttr"));
    if (S_ISLNK(status.st_mode))
        return;
    // 07777 keeps the permission, setuid, setgid and sticky bits, and drops the file-type bits.
    mode_t mode = status.st_mode & 07777;
    // Setting read-only clears every write bit, so 0664 becomes 0444. Clearing it restores only
    // the owner's, so 0444 becomes 0644.
    mode = (attributes & ReadOnlyAttribute) ? mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)
                                            : mode | S_IWUSR;
    // chmod is skipped when the mode would not change; links were left alone above.
    if (mode != (status.st_mode & 07777) && chmod(native.constData(), mode) != 0)
        throw failureFromErrno(errno, QStringLiteral("SetAttr"));
}

namespace {

char16_t foldedLetter(QChar letter) {
    const char16_t code = letter.unicode();
    // ASCII letters fold by adding the fixed gap between cases; other characters use Unicode case
    // folding.
    if (code < 0x80)
        return code >= u'A' && code <= u'Z' ? code + (u'a' - u'A') : code;
    return letter.toCaseFolded().unicode();
}

// Case-insensitive order, then case-sensitive; folder listings sort every
// name of every folder, so plain ASCII letters take the short way.
bool listedBefore(const QString& a, const QString& b) {
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t left = foldedLetter(a[i]);
        const char16_t right = foldedLetter(b[i]);
        if (left != right)
            return left < right;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    // Names equal once folded fall back to code units, so "Read" sorts before "read". A shorter
    // name that matches the start of a longer one comes first, so "ab" sorts before "abc".
    return a < b;
}

} // namespace

OpenFolder openFolderAt(int folder, const QByteArray& name) {
    // O_DIRECTORY makes anything but a folder fail here instead of at reading.
    const int opened =
        name.isEmpty() ? -1 : openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    OpenFolder open;
    if (opened >= 0) {
        // On success fdopendir owns the descriptor; on failure it is closed here, so nothing
        // leaks.
        open.directory_.reset(fdopendir(opened));
        if (!open.isOpen())
            close(opened);
    }
    // A missing folder or an empty name is reported as ENOTDIR.
    if (!open.isOpen())
        throw failureFromErrno(errno == ENOENT || name.isEmpty() ? ENOTDIR : errno,
                               QStringLiteral("sortedFolderEntries"));
    return open;
}

// Lets the listing read the folder's entries.
struct OpenFolderListing {
    static DIR* directory(OpenFolder& folder) { return folder.directory_.get(); }
};

QList<ListedName> sortedNativeFolderEntries(OpenFolder& folder, ListingKind kind) {
    DIR* directory = OpenFolderListing::directory(folder);
    QList<ListedName> entries;
    while (const dirent* entry = readdir(directory)) {
        const std::string_view rawName(entry->d_name);
        if (rawName == "." || rawName == "..")
            continue;
        if (kind != ListingKind::Everything) {
            bool isFolder = entry->d_type == DT_DIR;
            // d_type may be unknown on some file systems, and for a link it names the link. kindAt
            // follows links relative to the open folder, so a link to a folder is listed as one.
            if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK)
                isFolder =
                    kindAt(folder.descriptor(), QByteArray(entry->d_name)) == PathKind::Folder;
            // FoldersOnly keeps folders, and FilesOnly keeps every non-folder, devices and sockets
            // included.
            if (isFolder != (kind == ListingKind::FoldersOnly))
                continue;
        }
        // The raw bytes stay beside the decoded name, so an entry whose name is not valid UTF-8
        // can still be reached exactly.
        const QByteArray nativeName(entry->d_name);
        entries.append({nameFromNative(nativeName), nativeName});
    }
    std::sort(entries.begin(), entries.end(), [](const ListedName& a, const ListedName& b) {
        return listedBefore(a.name, b.name);
    });
    return entries;
}

QStringList sortedFolderEntries(const QString& folder, ListingKind kind) {
    QStringList names;
    OpenFolder opened = openFolderAt(AT_FDCWD, QFile::encodeName(folder));
    for (const ListedName& entry : sortedNativeFolderEntries(opened, kind))
        names.append(entry.name);
    return names;
}

} // namespace quillbrook
