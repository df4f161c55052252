#include "conversion/workfolders/temporaryfolder.h"

#include "core/failure.h"
#include "filesystem/paths.h"
#include "filesystem/privatefolder.h"
#include "filesystem/safetemporaryfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace quillbrook {

namespace {

Failure noSafeFolder(const QString& refusal) {
    return Failure(PermissionDenied,
                   QCoreApplication::translate("Quillbrook",
                                               "No temporary folder is safe to use: %1, and no "
                                               "private folder of the user's own can be made")
                       .arg(refusal),
                   QStringLiteral("TemporaryFolder"));
}

// The user's own folder in the system's temporary location (TMPDIR, or
// /tmp), taken only while no other user can rename it or anything above it;
// empty with the refusal otherwise. A folder of that name another user made
// first stays refused.
QString usualFolder(QString& refusal) {
    const CheckedFolder system = checkedFolder(QDir::tempPath());
    refusal = system.refusal;
    if (!system.isSafe())
        return {};
    QString folder =
        system.path + pathSeparator + QStringLiteral("quillbrook-") + QString::number(geteuid());
    try {
        if (MakeOwnPrivateFolder(folder, S_IWGRP | S_IWOTH, QStringLiteral("TemporaryFolder")))
            return folder;
    } catch (const Failure& failure) {
        refusal = failure.description();
        return {};
    }
    refusal = QCoreApplication::translate("Quillbrook", "%1 is not the user's own private folder")
                  .arg(folder);
    return {};
}

// Said on the error stream, since the run goes on in the other folder.
QString fallingBack(const QString& refusal) {
    QString fallback = privateFallbackFolder();
    if (fallback.isEmpty())
        throw noSafeFolder(refusal);
    const QString line =
        QCoreApplication::translate("Quillbrook", "Quillbrook: the temporary folder is not "
                                                  "used, because %1; the working files go "
                                                  "into %2.")
            .arg(refusal, fallback);
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    return fallback;
}

// Taken when the program is loaded, before anything can change the current folder.
const QString startFolder = QDir::currentPath();

} // namespace

QString TemporaryFolder() {
    const QString temp = qEnvironmentVariable("TEMP");
    QString refusal;
    if (temp.isEmpty()) {
        if (QString folder = usualFolder(refusal); !folder.isEmpty())
            return folder;
        return fallingBack(refusal);
    }
    const CheckedFolder checked =
        checkedFolder(QDir::isRelativePath(temp) ? startFolder + pathSeparator + temp : temp);
    if (checked.isSafe())
        return checked.path;
    return fallingBack(checked.refusal);
}

} // namespace quillbrook
