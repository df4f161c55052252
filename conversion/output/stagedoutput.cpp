#include "conversion/output/stagedoutput.h"

#include "conversion/reasons/plainreasons.h"
#include "core/failure.h"
#include "filesystem/fileidentity.h"
#include "filesystem/paths.h"
#include "filesystem/randomname.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillbrook {

namespace {

constexpr int hiddenNameTries = 100;

Failure fileFailure(int errnoValue, const QString& what) {
    return Failure(failureFromErrno(errnoValue).number(),
                   what + QStringLiteral(" (") + QString::fromLocal8Bit(strerror(errnoValue)) +
                       QLatin1Char(')'),
                   QStringLiteral("StagedOutput"));
}

Failure replacedFailure(const QString& what) {
    return Failure(PathFileAccessError, what, QStringLiteral("StagedOutput"));
}

QByteArray hiddenName() {
    return withRandomLetters(QByteArrayLiteral(".quillbrook-XXXXXX.epub"));
}

bool copyBytes(int from, int to) {
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got == 0;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(to, buffer + done, size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                return false;
            done += put;
        }
    }
}

} // namespace

// One putting in place: a new hidden file of the program's own in the output
// folder that the result fills, and that goes again unless it becomes the output.
class StagedOutput::Placing {
public:
    explicit Placing(StagedOutput& staged) : staged_(staged) {}
    ~Placing() {
        if (!name_.isEmpty() && identityOfNameAt(folder(), name_) == ours_)
            unlinkat(folder(), name_.constData(), 0);
    }

    void run(const QString& book) {
        const Descriptor result(
            open(QFile::encodeName(staged_.path_).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!result.isOpen())
            throw fileFailure(errno, resultUnreadableWording());
        makeHiddenFile();
        const Descriptor& placed = fill(result);
        ours_ = identityOfOpen(placed.get());
        if (!narrowAccess(placed.get(), book))
            throw cannotSave(errno);
        if (fsync(placed.get()) != 0)
            throw cannotSave(errno);
        if (!ours_ || identityOfNameAt(folder(), name_) != ours_)
            throw replacedFailure(resultReplacedWhileSavedWording(staged_.output_));
        if (renameat(folder(), name_.constData(), folder(), staged_.outputName_.constData()) != 0)
            throw cannotSave(errno);
        name_.clear();
        if (identityOfNameAt(folder(), staged_.outputName_) != ours_)
            throw replacedFailure(savedResultReplacedWording(staged_.output_));
    }

private:
    int folder() const { return staged_.folder_->get(); }

    Failure cannotSave(int errnoValue) const {
        return fileFailure(errnoValue, resultNotSavedWording(staged_.output_));
    }

    // The EPUB tells what the book tells: group and others get no right to
    // it that they lack to the book (a link to a private book makes a private
    // EPUB), nor one they lacked to the EPUB it replaces.
    bool narrowAccess(int placed, const QString& book) const {
        struct stat status {};
        if (fstat(placed, &status) != 0)
            return false;
        mode_t others = status.st_mode & (S_IRWXG | S_IRWXO);
        struct stat bookStatus {};
        others &=
            stat(QFile::encodeName(book).constData(), &bookStatus) == 0 ? bookStatus.st_mode : 0;
        struct stat replaced {};
        if (fstatat(folder(), staged_.outputName_.constData(), &replaced, AT_SYMLINK_NOFOLLOW) ==
                0 &&
            S_ISREG(replaced.st_mode))
            others &= replaced.st_mode;
        return fchmod(placed, (status.st_mode & S_IRWXU) | others) == 0;
    }

    // O_EXCL and O_NOFOLLOW: the name is new, so it is no one else's file and no link.
    void makeHiddenFile() {
        for (int tries = 0; tries < hiddenNameTries; ++tries) {
            name_ = hiddenName();
            hidden_ =
                Descriptor(openat(folder(), name_.constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
            if (hidden_.isOpen()) {
                ours_ = identityOfOpen(hidden_.get());
                return;
            }
            if (errno != EEXIST)
                break;
        }
        const int error = errno;
        name_.clear();
        throw cannotSave(error);
    }

    // A rename within one file system moves the result over the hidden file
    // without following a link at either end; across file systems the bytes
    // are copied into the hidden file itself.
    const Descriptor& fill(const Descriptor& result) {
        if (renameat(AT_FDCWD, QFile::encodeName(staged_.path_).constData(), folder(),
                     name_.constData()) == 0) {
            staged_.path_.clear();
            return result;
        }
        if (errno != EXDEV)
            throw cannotSave(errno);
        if (!copyBytes(result.get(), hidden_.get()))
            throw cannotSave(errno);
        return hidden_;
    }

    StagedOutput& staged_;
    QByteArray name_;
    Descriptor hidden_;
    std::optional<FileIdentity> ours_;
};

StagedOutput::StagedOutput(std::shared_ptr<const Descriptor> folder, const QString& output,
                           QString staged)
    : output_(output), outputName_(QFile::encodeName(FileNameOf(output))), path_(std::move(staged)),
      folder_(std::move(folder)) {
    if (faccessat(folder_->get(), ".", W_OK, AT_EACCESS) != 0)
        throw fileFailure(errno, outputFolderUnwritableWording(FolderOf(output)));
}

StagedOutput::~StagedOutput() {
    discard();
}

bool StagedOutput::written() const {
    struct stat status {};
    return !path_.isEmpty() && lstat(QFile::encodeName(path_).constData(), &status) == 0 &&
           S_ISREG(status.st_mode);
}

void StagedOutput::moveOverOutput(const QString& book) {
    Placing(*this).run(book);
}

void StagedOutput::discard() {
    if (!path_.isEmpty())
        unlink(QFile::encodeName(path_).constData());
    path_.clear();
}

} // namespace quillbrook
