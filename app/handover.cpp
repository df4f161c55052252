#include "app/handover.h"

#include "app/form1.h"
#include "app/handoverconnection.h"
#include "core/failure.h"
#include "filelist/filedrop.h"
#include "filesystem/descriptor.h"
#include "filesystem/paths.h"
#include "filesystem/privatefolder.h"
#include "filesystem/safetemporaryfolder.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillbrook {

namespace {

const QByteArray taken("\1");
// Hand-overs take milliseconds, so a few at once serve any number of starts;
// more connections than that are closed at once, so that no number of them
// can use up the window's descriptors.
constexpr int mostConnections = 4;
// How long a start waits for the running copy, which answers from its event loop.
constexpr int answerWithinMs = 5000;

// The display the window appears on: one copy serves each display of a user.
QString displayName() {
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty())
        return QStringLiteral("none");
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
    return display.replace(unsafe, QStringLiteral("_"));
}

// Nobody else may even look into the folder.
bool isOwnClosedFolder(const QString& folder) {
    try {
        return MakeOwnPrivateFolder(folder, S_IRWXG | S_IRWXO, QStringLiteral("HandOver"));
    } catch (const Failure&) {
        return false;
    }
}

QString socketFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime))
        return runtime + pathSeparator + QStringLiteral("quillbrook");
    return userTemporaryFolderPath();
}

std::optional<uid_t> peerUser(const QLocalSocket& peer) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(int(peer.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return std::nullopt;
    return credentials.uid;
}

// Held while a start decides whether to hand over or to serve; it goes with
// the descriptor.
Descriptor decisionLock(const QString& socketPath) {
    Descriptor lock(open(QFile::encodeName(socketPath + QStringLiteral(".lock")).constData(),
                         O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (lock.isOpen())
        flock(lock.get(), LOCK_EX);
    return lock;
}

} // namespace

// The usual folder when it is the user's alone and nothing above it can be
// swapped by another user; otherwise the user's private fallback folder, so
// that a folder another user made first cannot keep the hand-over from working.
QString handOverSocketPath() {
    QString folder = socketFolder();
    if (!isOwnClosedFolder(folder) || !checkedFolder(folder).isSafe())
        folder = privateFallbackFolder();
    if (folder.isEmpty())
        return {};
    return folder + pathSeparator + QStringLiteral("window-") + displayName();
}

HandOverServer::HandOverServer(QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)), acceptedUser_(geteuid()) {
    connect(server_, &QLocalServer::newConnection, this, &HandOverServer::takeConnections);
}

HandOverServer::~HandOverServer() = default;

bool HandOverServer::listen(const QString& socketPath) {
    QLocalServer::removeServer(socketPath);
    return server_->listen(socketPath);
}

void HandOverServer::takeConnections() {
    while (QLocalSocket* peer = server_->nextPendingConnection()) {
        if (peerUser(*peer) != acceptedUser_ || connections_ >= mostConnections) {
            peer->abort();
            peer->deleteLater();
            continue;
        }
        ++connections_;
        auto* connection = new HandOverConnection(
            peer, [this](const QStringList& paths) { return receiver_ && receiver_(paths); }, this);
        connect(connection, &QObject::destroyed, this, [this] { --connections_; });
    }
}

bool handOverToRunningCopy(const QString& socketPath, const QStringList& paths) {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(answerWithinMs))
        return false;
    socket.write(handOverMessage(paths));
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(answerWithinMs))
            return false;
    return socket.waitForReadyRead(answerWithinMs) && socket.read(taken.size()) == taken;
}

void serveWindow(HandOverServer& server, Form1& window, PathBatchQueue& commandLinePaths) {
    server.setReceiver([&window, &commandLinePaths](const QStringList& paths) {
        if (window.lifetime().ended())
            return false;
        commandLinePaths.append(paths);
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
        window.show();
        window.raise();
        window.activateWindow();
        return true;
    });
}

StartRole handOverOrServe(const QString& socketPath, const QStringList& paths,
                          HandOverServer& server) {
    if (socketPath.isEmpty())
        return StartRole::alone;
    const Descriptor lock = decisionLock(socketPath);
    if (handOverToRunningCopy(socketPath, paths))
        return StartRole::handedOver;
    return server.listen(socketPath) ? StartRole::serving : StartRole::alone;
}

} // namespace quillbrook
