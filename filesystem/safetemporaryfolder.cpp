#include "filesystem/safetemporaryfolder.h"

#include "core/failure.h"
#include "filesystem/paths.h"
#include "filesystem/privatefolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace quillbrook {

namespace {

// Why one folder lets another user rename what is in it; empty when it does not.
QString refusalOf(const QString& folder) {
    struct stat status {};
    if (lstat(QFile::encodeName(folder).constData(), &status) != 0)
        return QCoreApplication::translate("Quillbrook", "%1 cannot be examined (%2)")
            .arg(folder, QString::fromLocal8Bit(strerror(errno)));
    if (!S_ISDIR(status.st_mode))
        return QCoreApplication::translate("Quillbrook", "%1 is not a folder").arg(folder);
    if (status.st_uid != geteuid() && status.st_uid != 0)
        return QCoreApplication::translate("Quillbrook", "%1 belongs to another user").arg(folder);
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (status.st_mode & S_ISVTX) == 0)
        return QCoreApplication::translate("Quillbrook",
                                           "other users can write in %1, which has no sticky bit")
            .arg(folder);
    return {};
}

// The folder named "quillbrook" under the parent, made private where missing;
// empty unless it and everything above it are safe.
QString ownFolderUnder(const QString& parent) {
    if (!QDir::isAbsolutePath(parent))
        return {};
    const CheckedFolder checked = checkedFolder(parent);
    if (!checked.isSafe())
        return {};
    const QString folder = checked.path + pathSeparator + QStringLiteral("quillbrook");
    try {
        return MakeOwnPrivateFolder(folder, S_IRWXG | S_IRWXO, QStringLiteral("TemporaryFolder"))
                   ? folder
                   : QString();
    } catch (const Failure&) {
        return {};
    }
}

// The folder above, in a real path (no trailing separator but the root's).
QString parentOf(const QString& realPath) {
    const qsizetype last = realPath.lastIndexOf(pathSeparator);
    return last <= 0 ? QStringLiteral("/") : realPath.left(last);
}

QString cacheFolder() {
    QString configured = qEnvironmentVariable("XDG_CACHE_HOME");
    if (QDir::isAbsolutePath(configured))
        return configured;
    return QDir::homePath() + QStringLiteral("/.cache");
}

} // namespace

// The real path is walked, so no link on the way can be changed afterwards
// to lead somewhere else: every folder it passes is one no one else can rename.
CheckedFolder checkedFolder(const QString& folder) {
    const QString real = QFileInfo(folder).canonicalFilePath();
    if (real.isEmpty())
        return {{}, QCoreApplication::translate("Quillbrook", "%1 does not exist").arg(folder)};
    for (QString step = real;; step = parentOf(step)) {
        if (const QString refusal = refusalOf(step); !refusal.isEmpty())
            return {real, refusal};
        if (step == QLatin1String("/"))
            return {real, {}};
    }
}

QString privateFallbackFolder() {
    if (QString runtime = ownFolderUnder(qEnvironmentVariable("XDG_RUNTIME_DIR"));
        !runtime.isEmpty())
        return runtime;
    const QString cache = cacheFolder();
    QDir().mkpath(cache);
    return ownFolderUnder(cache);
}

} // namespace quillbrook
