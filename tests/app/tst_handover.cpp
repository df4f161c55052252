#include "app/commandline.h"
#include "app/handover.h"
#include "filelist/filedrop.h"
#include "tests/filelist/listfixture.h"
#include "tests/filesystem/filetree.h"
#include "tests/support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace quillbrook;

namespace {

// Leaves a socket file that nobody listens on, as a copy that was killed does.
bool makeStaleSocket(const QString& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::copy(name.begin(), name.end(), address.sun_path);
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return bound && QFileInfo(path).exists();
}

// Hands the paths over from a thread of its own, while this one serves.
bool handOverFromAnotherThread(const QString& socketPath, const QStringList& paths) {
    bool taken = false;
    std::unique_ptr<QThread> client(
        QThread::create([&] { taken = handOverToRunningCopy(socketPath, paths); }));
    client->start();
    if (!QTest::qWaitFor([&] { return client->isFinished(); }, 20000))
        qFatal("the hand-over did not end");
    return taken;
}

// A connection to the socket that sends nothing, made without waiting: the
// server answers from this thread's event loop. -1 when none can be made.
int idleConnection(const QString& socketPath) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(socketPath);
    std::copy(name.begin(), name.end(), address.sun_path);
    for (int tries = 0; tries < 1000; ++tries) {
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            return fd;
        if (errno != EAGAIN)
            break;
        QTest::qWait(1);
    }
    close(fd);
    return -1;
}

// Whether the server has closed the connection, waiting a while for it.
bool closedByServer(int fd, int withinMs) {
    return QTest::qWaitFor(
        [&] {
            char byte = 0;
            const ssize_t got = recv(fd, &byte, 1, MSG_DONTWAIT);
            return got == 0 || (got < 0 && errno != EAGAIN);
        },
        withinMs);
}

} // namespace

// One window per user and display: later starts hand their files and folders
// to it through a socket only the user can reach.
class HandOverTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void laterStartsHandTheirPathsOverInOrder();
    void newWindowStartsASeparateCopy();
    void staleSocketIsReplaced_data();
    void staleSocketIsReplaced();
    void onlyTheSameUserIsHeard_data();
    void onlyTheSameUserIsHeard();
    void socketFolderIsTheUsersAlone_data();
    void socketFolderIsTheUsersAlone();
    void handOverIsBoundedByACommandLine_data();
    void handOverIsBoundedByACommandLine();
    void serverOutlastsAFloodOfIdleConnections();
    void silentConnectionIsDropped();

private:
    // Makes the fixture's window the one that serves, as the program does.
    void serve();
    // Makes the server keep what it is handed in received_.
    void recordHandOvers();
    QProcess* startProgram(const QStringList& arguments);

    std::unique_ptr<QTemporaryDir> runtime_;
    std::unique_ptr<test::ListFixture> fixture_;
    std::unique_ptr<HandOverServer> server_;
    std::vector<std::unique_ptr<QProcess>> programs_;
    QStringList received_;
};

void HandOverTest::init() {
    test::clearSettingsStore();
    runtime_ = std::make_unique<QTemporaryDir>();
    QVERIFY(QFile::setPermissions(runtime_->path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_->path()));
    fixture_ = std::make_unique<test::ListFixture>();
    server_ = std::make_unique<HandOverServer>();
}

void HandOverTest::cleanup() {
    for (const auto& program : programs_)
        if (program->state() != QProcess::NotRunning) {
            program->terminate();
            QVERIFY(program->waitForFinished(20000));
        }
    programs_.clear();
    server_.reset();
    QCOMPARE(fixture_->dialogs.unusedAnswers(), QString());
    QVERIFY(fixture_->dialogs.shown().isEmpty());
    fixture_.reset();
    runtime_.reset();
}

void HandOverTest::serve() {
    QCOMPARE(handOverOrServe(handOverSocketPath(), {}, *server_), StartRole::serving);
    serveWindow(*server_, *fixture_->form, *commandLinePathQueue(*fixture_->form));
}

void HandOverTest::recordHandOvers() {
    received_.clear();
    server_->setReceiver([this](const QStringList& paths) {
        received_ += paths;
        return true;
    });
}

QProcess* HandOverTest::startProgram(const QStringList& arguments) {
    auto program = std::make_unique<QProcess>();
    program->setWorkingDirectory(fixture_->root());
    program->start(test::builtProgramFolder() + "/quillbrook", arguments);
    programs_.push_back(std::move(program));
    return programs_.back().get();
}

// Each later start is a real program: its files and folders arrive in the
// serving window's list in the order given, after those of the start before,
// and it ends with status 0 without a window of its own.
void HandOverTest::laterStartsHandTheirPathsOverInOrder() {
    test::makeTree(fixture_->root(), {"a.mobi", "c.mobi", "tree/b.mobi", "tree/sub/d.mobi",
                                      "e.mobi", "tree/notes.txt"});
    serve();

    for (const QStringList& arguments :
         {QStringList{"c.mobi", "tree", "a.mobi"}, QStringList{fixture_->root() + "/e.mobi"}}) {
        QProcess* later = startProgram(arguments);
        QTRY_VERIFY_WITH_TIMEOUT(later->state() == QProcess::NotRunning, 30000);
        QCOMPARE(later->exitStatus(), QProcess::NormalExit);
        QCOMPARE(later->exitCode(), 0);
    }

    QTRY_COMPARE(fixture_->items(),
                 fixture_->below({"c.mobi", "tree/b.mobi", "tree/sub/d.mobi", "a.mobi", "e.mobi"}));
    QVERIFY(fixture_->form->isVisible());
}

void HandOverTest::newWindowStartsASeparateCopy() {
    test::makeTree(fixture_->root(), {"a.mobi"});
    serve();

    QProcess* separate = startProgram({"--new-window", "a.mobi"});
    QVERIFY(separate->waitForStarted());
    // Long enough for a hand-over, which would end the copy at once.
    QTest::qWait(1500);

    QCOMPARE(separate->state(), QProcess::Running);
    QVERIFY(fixture_->items().isEmpty());
}

void HandOverTest::staleSocketIsReplaced_data() {
    QTest::addColumn<bool>("stale");
    QTest::newRow("a socket nobody listens on") << true;
    QTest::newRow("no socket yet") << false;
}

// When no copy answers, this start serves, and its window takes the next start's paths.
void HandOverTest::staleSocketIsReplaced() {
    QFETCH(bool, stale);
    const QString socketPath = handOverSocketPath();
    QVERIFY(!socketPath.isEmpty());
    if (stale)
        QVERIFY(makeStaleSocket(socketPath));

    QCOMPARE(handOverOrServe(socketPath, {"/books/first.mobi"}, *server_), StartRole::serving);
    recordHandOvers();

    QVERIFY(handOverFromAnotherThread(socketPath, {"/books/a.mobi", "/books/b.mobi"}));
    QCOMPARE(received_, (QStringList{"/books/a.mobi", "/books/b.mobi"}));
}

void HandOverTest::onlyTheSameUserIsHeard_data() {
    QTest::addColumn<bool>("sameUser");
    QTest::newRow("the same user") << true;
    QTest::newRow("another user") << false;
}

// The peer's user id comes from the socket itself; a second user cannot be
// had in a test, so the server is told to take another user than ours.
void HandOverTest::onlyTheSameUserIsHeard() {
    QFETCH(bool, sameUser);
    const QString socketPath = handOverSocketPath();
    QVERIFY(server_->listen(socketPath));
    server_->acceptOnlyUser(sameUser ? geteuid() : geteuid() + 1);
    recordHandOvers();

    QCOMPARE(handOverFromAnotherThread(socketPath, {"/books/a.mobi"}), sameUser);
    QCOMPARE(received_, sameUser ? QStringList{"/books/a.mobi"} : QStringList{});
}

// A folder that is not the user's alone is refused, and the socket goes into
// the user's private fallback folder under the cache folder instead.
void HandOverTest::socketFolderIsTheUsersAlone_data() {
    QTest::addColumn<int>("mode"); // -1: the folder is a link to one of ours
    QTest::addColumn<bool>("used");
    QTest::newRow("made by the program") << 0 << true;
    QTest::newRow("mode 0700") << 0700 << true;
    QTest::newRow("others may look in") << 0755 << false;
    QTest::newRow("a link") << -1 << false;
}

void HandOverTest::socketFolderIsTheUsersAlone() {
    QFETCH(int, mode);
    QFETCH(bool, used);
    const QString fallback = qEnvironmentVariable("XDG_CACHE_HOME") + "/quillbrook";
    const QString folder = runtime_->path() + "/quillbrook";
    if (mode > 0) {
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), mode_t(mode)) == 0);
    } else if (mode < 0) {
        QVERIFY(QDir().mkdir(runtime_->path() + "/elsewhere"));
        QVERIFY(QFile::link(runtime_->path() + "/elsewhere", folder));
    }

    const QString socketPath = handOverSocketPath();

    QVERIFY2(socketPath.startsWith((used ? folder : fallback) + "/window-"),
             qPrintable(socketPath));
    QCOMPARE(handOverOrServe(socketPath, {}, *server_), StartRole::serving);
}

// A command line holds at most a few MB: such a hand-over is taken whole,
// read in linear time; a larger one is cut off as it begins.
void HandOverTest::handOverIsBoundedByACommandLine_data() {
    QTest::addColumn<int>("pathCount");
    QTest::addColumn<bool>("taken");
    QTest::newRow("a long command line, 2 MB of paths") << 10000 << true;
    QTest::newRow("larger than any command line, 24 MB") << 120000 << false;
}

void HandOverTest::handOverIsBoundedByACommandLine() {
    QFETCH(int, pathCount);
    QFETCH(bool, taken);
    recordHandOvers();
    const QString socketPath = handOverSocketPath();
    QVERIFY(server_->listen(socketPath));
    QStringList paths;
    for (int i = 0; i < pathCount; ++i)
        paths << QStringLiteral("/books/%1/").arg(i) + QString(90, QLatin1Char('a'));

    QCOMPARE(handOverFromAnotherThread(socketPath, paths), taken);

    QCOMPARE(received_, taken ? paths : QStringList());
    QCOMPARE(handOverFromAnotherThread(socketPath, {"/books/after.mobi"}), true);
}

// Each connection would hold a descriptor of the window's; once they were
// used up the server closed and its socket went, and every later start
// opened a window of its own.
void HandOverTest::serverOutlastsAFloodOfIdleConnections() {
    constexpr int floodSize = 1100;
    rlimit limit{};
    QCOMPARE(getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit saved = limit;
    if (limit.rlim_max < floodSize + 400)
        QSKIP("the descriptor limit is too low for the flood");
    limit.rlim_cur = floodSize + 400;
    QCOMPARE(setrlimit(RLIMIT_NOFILE, &limit), 0);
    recordHandOvers();
    const QString socketPath = handOverSocketPath();
    QVERIFY(server_->listen(socketPath));

    std::vector<int> flood;
    for (int i = 0; i < floodSize; ++i)
        if (const int fd = idleConnection(socketPath); fd >= 0)
            flood.push_back(fd);
    QTest::qWait(200);
    const bool socketStayed = QFileInfo::exists(socketPath);
    for (const int fd : flood)
        close(fd);
    QTest::qWait(200);
    setrlimit(RLIMIT_NOFILE, &saved);

    QVERIFY(socketStayed);
    QCOMPARE(int(flood.size()), floodSize);
    QCOMPARE(handOverFromAnotherThread(socketPath, {"/books/a.mobi"}), true);
    QCOMPARE(received_, QStringList{"/books/a.mobi"});
}

// A start that connects and falls silent is dropped, and its place serves
// the next start.
void HandOverTest::silentConnectionIsDropped() {
    recordHandOvers();
    const QString socketPath = handOverSocketPath();
    QVERIFY(server_->listen(socketPath));
    std::vector<int> silent;
    for (int i = 0; i < 8; ++i)
        silent.push_back(idleConnection(socketPath));
    QCOMPARE(::send(silent.front(), "QBH", 3, MSG_NOSIGNAL), ssize_t(3));

    QVERIFY(closedByServer(silent.front(), 15000));
    QVERIFY(
        std::all_of(silent.begin(), silent.end(), [](int fd) { return closedByServer(fd, 1000); }));
    QCOMPARE(handOverFromAnotherThread(socketPath, {"/books/a.mobi"}), true);
    for (const int fd : silent)
        close(fd);
}

QTEST_MAIN(HandOverTest)
#include "tst_handover.moc"
