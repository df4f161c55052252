/*
 * Turns error numbers into translated descriptions and errno values into Failures. The constructor
 * taking only a number gets its description from errorDescription, and each Failure keeps the
 * UTF-8 bytes of its description, made once when it is built. Any number not listed gets the
 * generic "Application-defined or object-defined error".
 */
#include "core/failure.h"

#include <QCoreApplication>
#include <cerrno>

namespace quillbrook {

QString errorDescription(int number) {
    switch (number) {
    case InvalidArgument:
        return QCoreApplication::translate("Quillbrook", "Invalid procedure call or argument");
    case Overflow:
        return QCoreApplication::translate("Quillbrook", "Overflow");
    case SubscriptOutOfRange:
        return QCoreApplication::translate("Quillbrook", "Subscript out of range");
    case TypeMismatch:
        return QCoreApplication::translate("Quillbrook", "Type mismatch");
    case DllLoadError:
        return QCoreApplication::translate("Quillbrook", "Error in loading DLL");
    case FileNotFound:
        return QCoreApplication::translate("Quillbrook", "File not found");
    case PermissionDenied:
        return QCoreApplication::translate("Quillbrook", "Permission denied");
    case PathFileAccessError:
        return QCoreApplication::translate("Quillbrook", "Path/File access error");
    case PathNotFound:
        return QCoreApplication::translate("Quillbrook", "Path not found");
    case DllEntryPointMissing:
        return QCoreApplication::translate("Quillbrook", "Can't find DLL entry point");
    case BufferTooSmall:
        return QCoreApplication::translate("Quillbrook", "Buffer too small");
    default:
        return QCoreApplication::translate("Quillbrook",
                                           "Application-defined or object-defined error");
    }
}

Failure::Failure(int number, QString source)
    : Failure(number, errorDescription(number), std::move(source)) {}

Failure::Failure(int number, QString description, QString source)
    : number_(number), description_(std::move(description)), source_(std::move(source)),
      what_(description_.toUtf8()) {}

// ENOENT gives FileNotFound; EACCES, EPERM and EROFS give PermissionDenied; ENOTDIR gives
// PathNotFound; every other value, ENOSPC for one, falls to PathFileAccessError. The description
// always comes from that number, not from the errno text.
Failure failureFromErrno(int errnoValue, const QString& source) {
    switch (errnoValue) {
    case ENOENT:
        return Failure(FileNotFound, source);
    case EACCES:
    case EPERM:
    case EROFS:
        return Failure(PermissionDenied, source);
    case ENOTDIR:
        return Failure(PathNotFound, source);
    default:
        return Failure(PathFileAccessError, source);
    }
}

} // namespace quillbrook
