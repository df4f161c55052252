/*
 * Path helpers for existence checks, deleting files and folder trees, splitting and cleaning path
 * text, and writing small files. Failures are thrown as Failure values tagged with the name of the
 * routine that met them.
 */
#include "filesystem/paths.h"

#include "core/failure.h"
#include "filesystem/attributes.h"
#include "filesystem/filesystemobject.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <unistd.h>

namespace quillbrook {

namespace {

// Positions in a path are 16-bit numbers, counted from 1.
constexpr qsizetype largestPosition = 32767;

qsizetype checkedPosition(qsizetype index, const char* source) {
    // The index counts from 0 and the position from 1. For example, index 32766 is position 32767
    // and passes, while index 32767 throws Overflow.
    if (index + 1 > largestPosition)
        throw Failure(Overflow, QLatin1String(source));
    return index;
}

QString collapseDoubledSeparators(QStringView path) {
    const QChar doubled[] = {pathSeparator, pathSeparator};
    // A path without any doubled separator is returned as a plain copy, with no loop over its
    // characters.
    if (!path.contains(QStringView(doubled, 2)))
        return path.toString();
    QString result;
    result.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        result.append(path[i]);
        // When a separator is followed by another, the second one is skipped, so "a//b" becomes
        // "a/b".
        if (path[i] == pathSeparator && i + 1 < path.size() && path[i + 1] == pathSeparator)
            ++i;
    }
    return result;
}

// Creating a file in a folder that does not exist is a missing path.
Failure openFailure(int errnoValue, const char* source) {
    return errnoValue == ENOENT ? Failure(PathNotFound, QLatin1String(source))
                                : failureFromErrno(errnoValue, QLatin1String(source));
}

// The plain delete refuses read-only files, as users know it; a link is
// removed as a link.
void plainDelete(const QString& path) {
    if (!isSymbolicLink(path) && (GetAttr(path) & ReadOnlyAttribute))
        throw Failure(PathFileAccessError, QStringLiteral("Kill"));
    QFile file(path);
    if (!file.remove())
        throw Failure(PathFileAccessError, file.errorString(), QStringLiteral("Kill"));
}

} // namespace

bool PathExists(const QString& path) {
    return kindOf(path) != PathKind::Missing;
}

bool FolderExists(const QString& path) {
    try {
        // Any Failure from GetAttr, a missing path included, counts as no folder.
        return (GetAttr(path) & DirectoryAttribute) != 0;
    } catch (const Failure&) {
        return false;
    }
}

void DeleteFileQuietly(const QString& path) {
    // Lets pending window events run before each delete, since deleting a tree calls this once per
    // file.
    QCoreApplication::processEvents();
    try {
        // Tries the plain delete first and then the forced one. A failure of both is swallowed, so
        // the file may still exist afterwards.
        plainDelete(path);
    } catch (const Failure&) {
        try {
            ForceDeleteFile(path);
        } catch (const Failure&) {
        }
    }
}

void ForceDeleteFile(const QString& path) {
    FileSystemObject().DeleteFile(path, true);
}

void RemoveFolderQuietly(const QString& path) {
    // The result of rmdir is ignored, so a folder that is not empty, or cannot be removed, stays
    // in place without a report.
    rmdir(QFile::encodeName(path).constData());
}

void DeleteFolderTree(const QString& path) {
    // A link to a folder is removed as a link and never followed, so the tree it points to is left
    // alone.
    if (isSymbolicLink(path)) {
        DeleteFileQuietly(path);
        return;
    }
    if (!FolderExists(path))
        return;
    // Here a folder the user may not write keeps its entries from being removed,
    // so it is made writable before they go, not only after.
    SetAttr(path, 0);
    // The listing is capped at largestPosition entries, and a larger folder throws Overflow before
    // anything in it is deleted.
    const QStringList names = sortedFolderEntries(path, ListingKind::Everything);
    if (names.size() > largestPosition)
        throw Failure(Overflow, QStringLiteral("DeleteFolderTree"));
    for (const QString& name : names) {
        const QString entry = path + pathSeparator + name;
        const unsigned attributes = GetAttr(entry);
        // Only real sub-folders are descended into. A folder carrying AliasAttribute is deleted
        // like a file.
        if ((attributes & DirectoryAttribute) && !(attributes & AliasAttribute)) {
            DeleteFolderTree(entry);
        } else {
            SetAttr(entry, 0);
            DeleteFileQuietly(entry);
        }
    }
    // The attributes are reset once more after the entries have gone, then the emptied folder is
    // removed.
    SetAttr(path, 0);
    RemoveFolderQuietly(path);
}

QString FileNameOf(const QString& path) {
    // With no separator, lastIndexOf gives -1 and mid(0) returns the whole path. For example,
    // "a/b.txt" gives "b.txt".
    return path.mid(path.lastIndexOf(pathSeparator) + 1);
}

QString FolderOf(const QString& path) {
    const qsizetype last = path.lastIndexOf(pathSeparator);
    if (last < 0)
        return {};
    // Keeps the trailing separator, so "a/b.txt" gives "a/". A path with no separator gives empty
    // text.
    return path.left(checkedPosition(last, "FolderOf") + 1);
}

QString StripExtension(const QString& fileName) {
    const qsizetype lastDot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot at index 0 does not count, so ".bashrc" stays whole. Only the last dot counts, so
    // "a.tar.gz" gives "a.tar".
    if (lastDot <= 0)
        return fileName;
    return fileName.left(checkedPosition(lastDot, "StripExtension"));
}

QString CleanPath(const QString& path) {
    if (path.isEmpty() || path.front() != pathSeparator)
        return collapseDoubledSeparators(path);
    // Skips every separator in the leading run, so "///a//b" becomes "/a/b".
    qsizetype firstOther = 1;
    while (firstOther < path.size() && path[firstOther] == pathSeparator)
        ++firstOther;
    // A leading run of separators becomes one: POSIX has no network-path prefix.
    return pathSeparator + collapseDoubledSeparators(QStringView(path).mid(firstOther));
}

void WriteTextFile(const QString& text, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw openFailure(errno, "WriteTextFile");
    // Writes the text in the local 8-bit encoding and ends it with CR LF. Any earlier content is
    // truncated.
    const QByteArray line = text.toLocal8Bit() + "\r\n";
    if (file.write(line) != line.size() || !file.flush())
        throw Failure(PathFileAccessError, QStringLiteral("WriteTextFile"));
}

void WriteBytesIfAbsent(const QByteArray& bytes, const QString& path) {
    QCoreApplication::processEvents();
    if (PathExists(path))
        return;
    QFile file(path);
    // NewOnly makes the open fail if a file appears between the PathExists check and the open,
    // rather than overwriting that file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw openFailure(errno, "WriteBytesIfAbsent");
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw Failure(PathFileAccessError, QStringLiteral("WriteBytesIfAbsent"));
}

} // namespace quillbrook
