#include "conversion/run/preparedconverter.h"

#include "archive/cunzip.h"
#include "archive/munzip.h"
#include "conversion/run/runsettings.h"
#include "core/failure.h"
#include "core/handledoperation.h"
#include "filesystem/descriptor.h"
#include "process/converterserver.h"
#include "process/subreaper.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace quillbrook {

namespace {

const QString archiveName = QStringLiteral("calibre.zip");

// Books wait this long at most for the server before they go through the
// per-book launcher; it loads calibre in about the time that the launcher
// needs to start calibre for one book.
constexpr std::chrono::seconds serverReadyLimit{20};

// The run goes on through the per-book launcher; the reason goes to the error stream.
void reportWarmConverterGone(const QString& reason) {
    qWarning("%s", qUtf8Printable(
                       QCoreApplication::translate(
                           "Quillbrook",
                           "Quillbrook: the books of this run that have not started go through the "
                           "per-book launcher, not the warm converter: %1")
                           .arg(reason)));
}

QByteArray readConverterResource() {
    QFile resource(QStringLiteral(":/CUSTOM/101"));
    if (!resource.open(QIODevice::ReadOnly))
        throw Failure(FileNotFound, QStringLiteral("LoadResData"));
    return resource.readAll();
}

// The archive goes into the run's new folder, so no file of that name can be
// there already; one that is would not be the program's own.
void writeNewFile(const QByteArray& bytes, int folder, const QString& name) {
    const Descriptor descriptor(openat(folder, QFile::encodeName(name).constData(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    QFile file;
    if (!descriptor.isOpen() || !file.open(descriptor.get(), QIODevice::WriteOnly) ||
        file.write(bytes) != bytes.size() || !file.flush())
        throw Failure(PathFileAccessError,
                      QCoreApplication::translate("Quillbrook",
                                                  "the converter archive cannot be written (%1)")
                          .arg(descriptor.isOpen() ? file.errorString()
                                                   : QString::fromLocal8Bit(strerror(errno))),
                      QStringLiteral("WriteConverterArchive"));
}

} // namespace

PreparedConverter::PreparedConverter() = default;

PreparedConverter::~PreparedConverter() = default;

QString PreparedConverter::prepare(const QString& programFolder, const ProgramLifetime& lifetime,
                                   const RunSettings& settings) {
    QString problem;
    const auto part = [&](const std::function<void()>& action) {
        if (!problem.isEmpty() || lifetime.ended())
            return;
        try {
            action();
        } catch (const Failure& failure) {
            problem = failure.description();
        }
    };
    QByteArray archive;
    part([&] { archive = readConverterResource(); });
    part([&] { makeFolder(); });
    part([&] { writeNewFile(archive, folder_->descriptor(), archiveName); });
    archive.clear();
    part([&] { mUnzip::setComponentFolder(programFolder); });
    part([&] { unpack(); });
    part([&] { checkLauncher(); });
    if (!problem.isEmpty())
        remove();
    else if (folder_)
        unlinkat(folder_->descriptor(), QFile::encodeName(archiveName).constData(), 0);
    if (folder_ && !lifetime.ended())
        startServer(settings);
    return problem;
}

// The server object stays until this one goes: the run may end from inside
// one of its signals, the last book's end.
void PreparedConverter::remove() {
    if (server_)
        server_->end();
    endStraysAndWait();
    folder_.reset();
}

bool PreparedConverter::adopt(std::unique_ptr<PreparedConverter> prepared) {
    if (!prepared)
        return false;
    remove();
    server_ = std::move(prepared->server_);
    folder_ = std::move(prepared->folder_);
    return true;
}

QString PreparedConverter::launcher() const {
    return workingFile(QStringLiteral("calibre/ebook-convert.exe"));
}

QString PreparedConverter::workingFile(const QString& name) const {
    return folder_ ? folder_->file(name) : QString();
}

QString PreparedConverter::temporaryFolder() const {
    return workingFile(QStringLiteral("tmp"));
}

void PreparedConverter::startServer(const RunSettings& settings) {
    if (!settings.warmConverterUnreadable.isEmpty())
        return reportWarmConverterGone(settings.warmConverterUnreadable);
    if (!settings.warmConverter)
        return;
    server_ = std::make_unique<ConverterServer>(
        workingFile(QStringLiteral("calibre/converter-server.py")), temporaryFolder());
    QObject::connect(server_.get(), &ConverterServer::failed, server_.get(),
                     reportWarmConverterGone);
    QObject::connect(server_.get(), &ConverterServer::serverLost, server_.get(),
                     reportWarmConverterGone);
    server_->start(serverReadyLimit);
}

void PreparedConverter::makeFolder() {
    folder_ = std::make_unique<RunFolder>();
    if (mkdirat(folder_->descriptor(), "tmp", 0700) != 0)
        throw Failure(PathFileAccessError,
                      QCoreApplication::translate("Quillbrook", "no folder can be made in %1")
                          .arg(folder_->path()),
                      QStringLiteral("RunFolder"));
}

// The component unpacks by path, into the run's own folder: nothing on the
// way there can be swapped by another user (see RunFolder).
void PreparedConverter::unpack() {
    cUnzip unzip;
    unzip.setZipFile(workingFile(archiveName));
    unzip.setUseFolderNames(true);
    unzip.setUnzipFolder(workingFile(QStringLiteral("calibre")));
    if (unzip.Unzip())
        throw Failure(
            PathFileAccessError,
            QCoreApplication::translate("Quillbrook", "the converter could not be unpacked"),
            QStringLiteral("Unzip"));
}

void PreparedConverter::checkLauncher() const {
    const QFileInfo file(launcher());
    if (!file.isFile() || !file.isExecutable())
        throw Failure(
            FileNotFound,
            QCoreApplication::translate("Quillbrook", "the converter %1 is missing after unpacking")
                .arg(launcher()),
            QStringLiteral("Unzip"));
}

} // namespace quillbrook
