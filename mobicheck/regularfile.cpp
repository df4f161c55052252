#include "mobicheck/regularfile.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillbrook {

// O_NONBLOCK changes nothing for a regular file's reads, so it stays set.
int openRegularFile(const QString& path) {
    const int descriptor =
        open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return -1;
    struct stat status {};
    if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode))
        return descriptor;
    const int error = S_ISREG(status.st_mode) ? errno : EINVAL;
    close(descriptor);
    errno = error;
    return -1;
}

} // namespace quillbrook
