#include "conversion/run/inputcheck.h"

#include "conversion/reasons/plainreasons.h"
#include "conversion/reasons/runoutcomes.h"
#include "filesystem/nativenames.h"
#include "mobicheck/regularfile.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillbrook {

QString inputProblem(const QString& input) {
    if (hasUndecodableBytes(input))
        return undecodableNameReason();
    // Judged on the open file: a name looked at first could be another file
    // by the time it is opened.
    const int descriptor = openRegularFile(input);
    if (descriptor >= 0) {
        close(descriptor);
        return {};
    }
    return unopenableInputReason(errno);
}

} // namespace quillbrook
