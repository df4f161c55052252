#include "inputcheck.h"

#include "nativenames.h"
#include "regularfile.h"
#include "runoutcomes.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillbrook {

QString inputProblem(const QString& input) {
    if (hasUndecodableBytes(input))
        return QCoreApplication::translate("Quillbrook", "its file name is not valid UTF-8.");
    // Judged on the open file: a name looked at first could be another file
    // by the time it is opened.
    const int descriptor = openRegularFile(input);
    if (descriptor >= 0) {
        close(descriptor);
        return {};
    }
    if (errno == EINVAL)
        return QCoreApplication::translate("Quillbrook", "not a regular file.");
    return errno == ENOENT ? QCoreApplication::translate("Quillbrook", "the file is missing.")
                           : QCoreApplication::translate("Quillbrook", "the file cannot be read.");
}

} // namespace quillbrook
