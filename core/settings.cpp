#include "core/settings.h"

#include "core/failure.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <utility>

namespace quillbrook {

namespace {

const QString organization = QStringLiteral("Brackwater");
const QString application = QStringLiteral("Quillbrook");

// Where QSettings keeps the user's store on this system.
QString storeFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1Char('/') + organization + QLatin1Char('/') + application +
           QStringLiteral(".conf");
}

// Said once per program: every later read would say the same.
void sayDefaultsAreUsed(const QString& file, const QString& why) {
    static bool said = false;
    if (std::exchange(said, true))
        return;
    const QString line = QCoreApplication::translate(
                             "Quillbrook", "Quillbrook: the settings file %1 %2; the defaults are "
                                           "used instead.")
                             .arg(file, why);
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

// QSettings opens the file by its path and reads it to the end, so anything
// but a regular file (a FIFO, a device) would hold the program there for
// good; it is looked at first. The file lies in the user's own folder, which
// no one else can change between the look and the read; so does the lock
// file QSettings reads while it writes, which only the user could replace.
bool storeIsUsable() {
    const QString file = storeFile();
    struct stat status {};
    if (stat(QFile::encodeName(file).constData(), &status) != 0) {
        if (errno == ENOENT)
            return true;
        sayDefaultsAreUsed(file,
                           QCoreApplication::translate("Quillbrook", "cannot be examined (%1)")
                               .arg(QString::fromLocal8Bit(strerror(errno))));
        return false;
    }
    if (S_ISREG(status.st_mode))
        return true;
    sayDefaultsAreUsed(file, QCoreApplication::translate("Quillbrook", "is not a regular file"));
    return false;
}

QSettings store() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, organization, application);
}

// A store that cannot be read is not the program's failure: the defaults stand in.
bool readable(const QSettings& settings) {
    if (settings.status() == QSettings::NoError)
        return true;
    sayDefaultsAreUsed(settings.fileName(),
                       settings.status() == QSettings::AccessError
                           ? QCoreApplication::translate("Quillbrook", "cannot be read")
                           : QCoreApplication::translate("Quillbrook", "is not in the settings "
                                                                       "format"));
    return false;
}

void raiseIfUnusable(const QSettings& settings, const QString& source) {
    if (settings.status() == QSettings::AccessError)
        throw Failure(PermissionDenied, source);
    if (settings.status() == QSettings::FormatError)
        throw Failure(PathFileAccessError, source);
}

} // namespace

QString ReadSetting(const QString& key, const QVariant& defaultValue) {
    if (!storeIsUsable())
        return defaultValue.toString();
    const QSettings settings = store();
    if (!readable(settings))
        return defaultValue.toString();
    return settings.value(key, defaultValue).toString();
}

// A store that is no regular file is left as it is; the program goes on with
// what it has.
void WriteSetting(const QString& key, const QString& text) {
    if (!storeIsUsable())
        return;
    QSettings settings = store();
    settings.setValue(key, text);
    settings.sync();
    raiseIfUnusable(settings, QStringLiteral("WriteSetting"));
}
bool truthFromText(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool isNumber = false;
    const double number = trimmed.toDouble(&isNumber);
    if (!isNumber || trimmed.isEmpty())
        throw Failure(TypeMismatch, QStringLiteral("truthFromText"));
    return number != 0.0;
}

QString textFromTruth(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace quillbrook
