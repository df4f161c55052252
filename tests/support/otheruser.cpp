/*
 * Creates and removes the OtherUser through useradd and userdel, waiting up to 30 seconds for
 * each.
 */
#include "tests/support/otheruser.h"

#include <QFile>
#include <QProcess>
#include <pwd.h>
#include <unistd.h>

namespace quillbrook::test {

namespace {

bool runs(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

} // namespace

// The pid in the name keeps parallel test processes apart. When not running as root, or when
// useradd fails, uid_ stays -1 and made() is false, so the destructor runs no userdel.
OtherUser::OtherUser() : name_(QStringLiteral("qbother%1").arg(getpid())) {
    if (geteuid() != 0 ||
        !runs(QStringLiteral("useradd"),
              {QStringLiteral("--system"), QStringLiteral("--no-create-home"),
               QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"), name_}))
        return;
    if (const passwd* entry = getpwnam(QFile::encodeName(name_).constData()))
        uid_ = entry->pw_uid;
}

OtherUser::~OtherUser() {
    if (made())
        runs(QStringLiteral("userdel"), {name_});
}

bool OtherUser::own(const QString& path) const {
    // A group of -1 leaves the file's group unchanged.
    return made() && lchown(QFile::encodeName(path).constData(), uid_, gid_t(-1)) == 0;
}

} // namespace quillbrook::test
