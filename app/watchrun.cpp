#include "app/watchrun.h"

#include "app/commandline.h"
#include "app/headlessrun.h"
#include "app/shard.h"
#include "app/terminationsignals.h"
#include "core/dialogs.h"
#include "core/handledoperation.h"
#include "dialogs/qtdialogs.h"
#include "filelist/addfolder.h"
#include "filesystem/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillbrook {

namespace {

// How long a book's size must stay the same before it is taken.
constexpr qint64 steadyMilliseconds = 2000;
constexpr int lookInterval = 500;
constexpr uint32_t folderEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_ONLYDIR;

struct Pending {
    QString baseFolder;
    // Closed after writing, moved in, or open for writing nowhere: only its
    // size is awaited.
    bool complete = false;
    qint64 size = -1;
    qint64 since = 0;
};

void printError(const QString& text) {
    std::fputs((QStringLiteral("quillbrook: ") + text + QLatin1Char('\n')).toLocal8Bit(), stderr);
}

// Whether a process has the file open for writing. A file that appears
// without a close after writing (a hard link, a file made unnamed and then
// linked in, a copy found by a scan) is complete once no one writes it any
// more. A read lease is granted only while no one has the file open for
// writing; where leases cannot be taken (another user's file, a file system
// without them), the file counts as written to by no one and its steady
// size alone decides.
bool isWrittenTo(const QString& path) {
    const int file =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0)
        return errno == EWOULDBLOCK;
    const bool leased = ::fcntl(file, F_SETLEASE, F_RDLCK) == 0;
    const bool written = !leased && errno == EAGAIN;
    if (leased)
        ::fcntl(file, F_SETLEASE, F_UNLCK);
    ::close(file);
    return written;
}

// The folder trees watched through inotify, and the books that arrived in
// them until each is complete.
class FolderWatch {
public:
    FolderWatch(const ConvertRequest& request, HeadlessConversions& conversions)
        : request_(request), conversions_(conversions),
          patterns_(extensionPatterns(request.extension)),
          inotify_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        clock_.start();
        look_.setInterval(lookInterval);
        QObject::connect(&look_, &QTimer::timeout, [this] { lookAtPending(); });
        conversions_.whenIdle([this] { takeDeferred(); });
        if (inotify_ < 0)
            return;
        notifier_ = std::make_unique<QSocketNotifier>(inotify_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
    }
    ~FolderWatch() {
        notifier_.reset();
        if (inotify_ >= 0)
            ::close(inotify_);
    }

    bool works() const { return inotify_ >= 0; }

    // Watches the tree; with takeBooks its books are pending too.
    void watchTree(const QString& root, const QString& baseFolder, bool takeBooks) {
        watchFolder(root, baseFolder, takeBooks);
        QDirIterator folders(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks,
                             QDirIterator::Subdirectories);
        while (folders.hasNext())
            watchFolder(folders.next(), baseFolder, takeBooks);
    }

    void addRoot(const QString& root) { roots_.append(CleanPath(root)); }

private:
    void watchFolder(const QString& folder, const QString& baseFolder, bool takeBooks) {
        const int watch =
            inotify_add_watch(inotify_, QFile::encodeName(folder).constData(), folderEvents);
        // Said, not fatal: the rest of the tree is still watched. Often the
        // user's limit of watches (fs.inotify.max_user_watches) is reached.
        if (watch < 0)
            return printError(
                QCoreApplication::translate("Quillbrook", "The folder %1 cannot be watched: %2.")
                    .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
        folders_.insert(watch, {folder, baseFolder});
        if (!takeBooks)
            return;
        for (const QString& name : QDir(folder).entryList(patterns_, QDir::Files | QDir::Hidden))
            consider(folder + pathSeparator + name, baseFolder, false);
    }

    bool isBookName(const QString& name) const {
        if (name.startsWith(QLatin1Char('~')) || name.startsWith(QLatin1Char('.')))
            return false;
        return QDir::match(patterns_, name);
    }

    void consider(const QString& path, const QString& baseFolder, bool complete) {
        if (!isBookName(FileNameOf(path)))
            return;
        if (request_.shard && !isInShard(shardName(path, baseFolder), *request_.shard))
            return;
        Pending& pending = pending_[path];
        pending.baseFolder = baseFolder;
        pending.complete = pending.complete || complete;
        pending.size = -1;
        pending.since = clock_.elapsed();
        if (!look_.isActive())
            look_.start();
    }

    void readEvents() {
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t length = ::read(inotify_, buffer, sizeof buffer);
            if (length <= 0)
                return;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                handle(*event);
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

    void handle(const inotify_event& event) {
        if (event.mask & IN_Q_OVERFLOW)
            return rescan();
        if (event.mask & IN_IGNORED) {
            folders_.remove(event.wd);
            return;
        }
        const auto folder = folders_.constFind(event.wd);
        if (folder == folders_.constEnd() || event.len == 0)
            return;
        const QString path = folder->first + pathSeparator + QFile::decodeName(event.name);
        if (event.mask & IN_ISDIR) {
            // Books may have arrived in it before it was watched.
            if (!FileNameOf(path).startsWith(QLatin1Char('.')))
                watchTree(path, folder->second, true);
            return;
        }
        consider(path, folder->second, event.mask & (IN_CLOSE_WRITE | IN_MOVED_TO));
    }

    // Events were lost: every tree is watched and looked through again.
    void rescan() {
        for (const QString& root : roots_)
            watchTree(root, root, true);
    }

    void lookAtPending() {
        const qint64 now = clock_.elapsed();
        bool waiting = false;
        for (auto it = pending_.begin(); it != pending_.end();) {
            struct stat status {};
            if (::stat(QFile::encodeName(it.key()).constData(), &status) != 0 ||
                !S_ISREG(status.st_mode)) {
                it = pending_.erase(it);
                continue;
            }
            if (!it->complete && isWrittenTo(it.key())) {
                waiting = true;
                ++it;
                continue;
            }
            it->complete = true;
            if (status.st_size != it->size) {
                it->size = status.st_size;
                it->since = now;
            } else if (now - it->since >= steadyMilliseconds) {
                take(it.key(), it->baseFolder);
                it = pending_.erase(it);
                continue;
            }
            waiting = true;
            ++it;
        }
        if (!waiting)
            look_.stop();
    }

    // A book the run going on has already taken waits for that run's end:
    // the same book twice in one run would get two outputs.
    void take(const QString& path, const QString& baseFolder) {
        if (conversions_.isGoing() && inRun_.contains(path)) {
            deferred_.insert(path, baseFolder);
            return;
        }
        inRun_.insert(path);
        conversions_.add(path, baseFolder);
    }

    void takeDeferred() {
        inRun_.clear();
        const QHash<QString, QString> deferred = std::exchange(deferred_, {});
        for (auto it = deferred.begin(); it != deferred.end(); ++it)
            take(it.key(), it.value());
    }

    const ConvertRequest& request_;
    HeadlessConversions& conversions_;
    const QStringList patterns_;
    const int inotify_;
    std::unique_ptr<QSocketNotifier> notifier_;
    // Each watched folder with the folder of the tree it lies in.
    QHash<int, std::pair<QString, QString>> folders_;
    QStringList roots_;
    QHash<QString, Pending> pending_;
    QSet<QString> inRun_;
    QHash<QString, QString> deferred_;
    QElapsedTimer clock_;
    QTimer look_;
};

} // namespace

int watchFolders(const CommandLineRequest& request) {
    const ConvertRequest& watch = *request.convert;
    for (const QString& folder : request.paths)
        if (!FolderExists(folder)) {
            printError(
                QCoreApplication::translate("Quillbrook", "%1 is no folder to watch.").arg(folder));
            return 2;
        }
    PrintingDialogs dialogs;
    ProgramLifetime lifetime;
    QEventLoop loop;
    HeadlessConversions conversions(watch, dialogs, lifetime);
    FolderWatch folderWatch(watch, conversions);
    if (!folderWatch.works()) {
        printError(QCoreApplication::translate("Quillbrook", "The folders cannot be watched: %1.")
                       .arg(QString::fromLocal8Bit(std::strerror(errno))));
        return 2;
    }
    QObject signalContext;
    handleTerminationSignals(signalContext, [&](int) {
        lifetime.end();
        conversions.abandon();
        loop.quit();
    });
    // Watched first, so that nothing arrives unseen between the scan and the watch.
    for (const QString& folder : request.paths) {
        folderWatch.addRoot(folder);
        folderWatch.watchTree(CleanPath(folder), CleanPath(folder), false);
    }
    HeadlessInputs present = headlessInputsOf(request.paths, watch, dialogs, lifetime);
    if (!present.paths.isEmpty())
        conversions.start(std::move(present));
    if (!lifetime.ended())
        loop.exec();
    if (watch.json)
        std::fputs(jsonSummaryLine(conversions.counts()).constData(), stdout);
    return 0;
}

} // namespace quillbrook
