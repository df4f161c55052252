/*
 * Names the user's own temporary folder and makes a folder that only its owner may use. The folder
 * is accepted only after it has been checked.
 */
#include "filesystem/privatefolder.h"

#include "core/failure.h"
#include "filesystem/paths.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace quillbrook {

QString userTemporaryFolderPath() {
    // The effective user id is part of the name, so uid 1000 gives ".../quillbrook-1000".
    return QDir::tempPath() + pathSeparator + QStringLiteral("quillbrook-") +
           QString::number(geteuid());
}

bool MakeOwnPrivateFolder(const QString& folder, mode_t refusedToOthers, const QString& source) {
    const QByteArray name = QFile::encodeName(folder);
    // A folder that already exists is accepted here and judged by the lstat below.
    if (mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        throw failureFromErrno(errno, source);
    struct stat status {};
    if (lstat(name.constData(), &status) != 0)
        throw failureFromErrno(errno, source);
    // lstat does not follow a link, so a link in the folder's place fails S_ISDIR.
    return S_ISDIR(status.st_mode) && status.st_uid == geteuid() &&
           (status.st_mode & refusedToOthers) == 0;
}

} // namespace quillbrook
