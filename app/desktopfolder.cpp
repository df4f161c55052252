/*
 * Finds the user's desktop folder through the platform's standard locations and derives the output
 * folder first offered, falling back to the home folder. The two public folder functions take the
 * special-folder lookup as a parameter, so another lookup can stand in for GetSpecialFolderPath.
 */
#include "app/desktopfolder.h"

#include "core/failure.h"
#include "filesystem/paths.h"

#include <QDir>
#include <QStandardPaths>

namespace quillbrook {

namespace {

constexpr int desktopFolderNumber = 0;

QString withoutTrailingSeparators(QString path) {
    // The size check keeps a path that is only the separator from being chopped to empty.
    while (path.size() > 1 && path.endsWith(pathSeparator))
        path.chop(1);
    return path;
}

QString withOneTrailingSeparator(const QString& path) {
    const QString bare = withoutTrailingSeparators(path);
    // After stripping, only a bare separator still ends with one, so it is never doubled.
    return bare.endsWith(pathSeparator) ? bare : bare + pathSeparator;
}

} // namespace

QString GetSpecialFolderPath(int folderNumber) {
    if (folderNumber != desktopFolderNumber)
        return {};
    return withoutTrailingSeparators(
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

QString GetDesktopFolder(const std::function<QString(int)>& specialFolderPath) {
    const QString desktop = specialFolderPath(desktopFolderNumber);
    if (desktop.isEmpty())
        throw Failure(InvalidArgument, QStringLiteral("GetDesktopFolder"));
    return desktop + pathSeparator;
}

QString defaultOutputFolder(const std::function<QString(int)>& specialFolderPath) {
    const QString desktop = specialFolderPath(desktopFolderNumber);
    return withOneTrailingSeparator(!desktop.isEmpty() && FolderExists(desktop) ? desktop
                                                                                : QDir::homePath());
}

} // namespace quillbrook
