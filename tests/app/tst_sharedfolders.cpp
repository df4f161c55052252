#include "tests/support/testenvironment.h"
#include "tests/support/testprocesses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quillbrook;

namespace {

// A stand-in for calibre's ebook-convert. The first line of a book says what
// it does: "convert" writes the book's bytes into a new output file (made
// with the user's umask, as calibre makes it), "fail" fails, "escape"
// leaves a process behind in a session of its own (its id goes to the file
// QB_ESCAPED names) and converts, "talk" writes a log line twice a second
// for ever, "grow N" holds N MB of memory for ever.
const char fakeCalibre[] = R"(#!/bin/sh
mode=$(head -n 1 -- "$1")
case $mode in
convert) cat -- "$1" > "$2" ;;
fail) echo "Error: the book is broken" >&2; exit 1 ;;
escape)
    setsid sh -c 'echo $$ > "$0"; exec sleep 1000' "$QB_ESCAPED" </dev/null >/dev/null 2>&1 &
    while [ ! -s "$QB_ESCAPED" ]; do sleep 0.05; done
    cat -- "$1" > "$2" ;;
talk) while :; do echo "working"; sleep 0.5; done ;;
"grow "*) exec /usr/bin/python3 -c 'import sys, time
held = b"x" * (int(sys.argv[1]) << 20)
print("grown", flush=True)
time.sleep(1000)' "${mode#grow }" ;;
*) exit 1 ;;
esac
)";

// What the program did.
struct ProgramEnd {
    int exitStatus = -1; // -1: it did not end in time, and was killed
    QString output;
    QString errors;
};

// A second user of the machine, made for the test and removed after it;
// none when the test does not run as root.
class OtherUser {
public:
    OtherUser() {
        if (geteuid() != 0)
            return;
        name_ = QStringLiteral("qbother%1").arg(getpid());
        if (QProcess::execute(QStringLiteral("useradd"), {"--system", "--no-create-home", "--shell",
                                                          "/usr/sbin/nologin", name_}) != 0) {
            name_.clear();
            return;
        }
        const passwd* entry = getpwnam(name_.toLatin1().constData());
        if (entry) {
            uid_ = entry->pw_uid;
            gid_ = entry->pw_gid;
        }
    }
    ~OtherUser() {
        if (!name_.isEmpty())
            QProcess::execute(QStringLiteral("userdel"), {name_});
    }
    OtherUser(const OtherUser&) = delete;
    OtherUser& operator=(const OtherUser&) = delete;

    bool exists() const { return uid_ != 0; }
    uid_t uid() const { return uid_; }
    gid_t gid() const { return gid_; }
    // Gives the path (not following a link) to this user.
    bool owns(const QString& path) const {
        return lchown(QFile::encodeName(path).constData(), uid_, gid_) == 0;
    }

private:
    QString name_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

bool makeFolder(const QString& path, mode_t mode) {
    return QDir().mkpath(path) && chmod(QFile::encodeName(path).constData(), mode) == 0;
}

bool writeFile(const QString& path, const QByteArray& content, mode_t mode = 0644) {
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) &&
           file.write(content) == content.size() && file.setPermissions({}) &&
           chmod(QFile::encodeName(path).constData(), mode) == 0;
}

mode_t modeOf(const QString& path) {
    struct stat status {};
    return stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777
                                                                   : mode_t(-1);
}

QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                  QDir::NoDotAndDotDot);
}

} // namespace

// quillbrook --convert where other users share the folders it works in, and
// where its converters misbehave: nothing of the user's is lost or shown to
// others, nothing holds the program up for good, and nothing it started
// outlives it.
class SharedFoldersTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void unsafeTemporaryFolderIsPassedOver_data();
    void unsafeTemporaryFolderIsPassedOver();
    void leftOverRunFolderGoesWithoutFollowingLinks();
    void epubIsReadableByNoMoreThanItsBook_data();
    void epubIsReadableByNoMoreThanItsBook();
    void signalEndsTheProgramHeldUpBeforeItsEventLoop();
    void settingsAreReadOnlyFromARegularFile_data();
    void settingsAreReadOnlyFromARegularFile();
    void unreadableSettingsLeaveTheDefaults();
    void escapedConverterProcessEndsWithTheRun();
    void converterOverALimitIsEnded_data();
    void converterOverALimitIsEnded();
    void missingPathIsAFailure();
    void nameThatIsNoValidUtf8IsNamedAsFailed_data();
    void nameThatIsNoValidUtf8IsNamedAsFailed();
    void keptLogFolderThatIsALinkIsRefused();

private:
    QString path(const QString& relative) const { return root_->path() + '/' + relative; }
    QString settingsFile() const { return path("config/Brackwater/Quillbrook.conf"); }
    void storeSettings(const QByteArray& lines);
    ProgramEnd run(const QStringList& arguments, const QString& shellLine = {});

    std::unique_ptr<QTemporaryDir> root_;
    QProcessEnvironment environment_;
    std::optional<uid_t> runAs_;
    mode_t savedUmask_ = 022;
};

void SharedFoldersTest::init() {
    savedUmask_ = umask(022);
    root_ = std::make_unique<QTemporaryDir>();
    QVERIFY(root_->isValid());
    QVERIFY(makeFolder(root_->path(), 0755));
    for (const char* folder : {"temp", "runtime", "cache", "config", "state", "home", "fake"})
        QVERIFY(makeFolder(path(folder), 0700));
    QVERIFY(makeFolder(path("books"), 0755));
    QVERIFY(writeFile(path("fake/ebook-convert"), fakeCalibre, 0755));
    environment_ = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "TMPDIR"})
        environment_.remove(QLatin1String(name));
    environment_.insert("PATH", path("fake") + ':' + environment_.value("PATH"));
    environment_.insert("TEMP", path("temp"));
    environment_.insert("XDG_RUNTIME_DIR", path("runtime"));
    environment_.insert("XDG_CACHE_HOME", path("cache"));
    environment_.insert("XDG_CONFIG_HOME", path("config"));
    environment_.insert("XDG_STATE_HOME", path("state"));
    environment_.insert("HOME", path("home"));
    environment_.insert("QB_ESCAPED", path("escaped"));
    storeSettings("WarmConverter=False\n");
    runAs_.reset();
}

// QDir cannot remove a file whose name is no valid UTF-8.
void SharedFoldersTest::cleanup() {
    QProcess::execute("rm", {"-rf", "--", root_->path()});
    root_.reset();
    umask(savedUmask_);
}

void SharedFoldersTest::storeSettings(const QByteArray& lines) {
    QVERIFY(writeFile(settingsFile(), "[General]\n" + lines, 0600));
}

// The program runs from the test's folder; a shell line, when given, starts
// it instead, with "$QB" naming the program (for arguments that are no text).
ProgramEnd SharedFoldersTest::run(const QStringList& arguments, const QString& shellLine) {
    QProcess program;
    program.setWorkingDirectory(root_->path());
    QProcessEnvironment environment = environment_;
    environment.insert("QB", test::builtProgramFolder() + "/quillbrook");
    program.setProcessEnvironment(environment);
    QStringList command = shellLine.isEmpty()
                              ? QStringList{test::builtProgramFolder() + "/quillbrook"} + arguments
                              : QStringList{"/bin/sh", "-c", shellLine};
    if (runAs_)
        command = QStringList{"setpriv", QStringLiteral("--reuid=%1").arg(*runAs_),
                              QStringLiteral("--regid=%1").arg(*runAs_), "--clear-groups", "--"} +
                  command;
    program.start(command.takeFirst(), command);
    if (!program.waitForFinished(60 * 1000)) {
        program.kill();
        program.waitForFinished();
        return {};
    }
    return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
            QString::fromUtf8(program.readAllStandardOutput()),
            QString::fromUtf8(program.readAllStandardError())};
}

// A temporary folder where another user can rename the run's folder (or
// swap the user's private folder there for a link) is not used: the run goes
// into the user's own folder under XDG_RUNTIME_DIR and says why.
void SharedFoldersTest::unsafeTemporaryFolderIsPassedOver_data() {
    QTest::addColumn<QString>("variable"); // TEMP or TMPDIR
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("foreign");       // the folder is the other user's
    QTest::addColumn<bool>("foreignInside"); // quillbrook-<uid> in it is the other user's
    QTest::addColumn<QString>("why");
    QTest::newRow("TEMP, a group folder")
        << "TEMP" << 02770 << false << false << "other users can write in";
    QTest::newRow("TEMP, another user's folder")
        << "TEMP" << 0755 << true << false << "belongs to another user";
    QTest::newRow("TMPDIR open to all")
        << "TMPDIR" << 0777 << false << false << "other users can write in";
    QTest::newRow("quillbrook-<uid> made first by another user")
        << "TMPDIR" << 01777 << false << true << "is not the user's own private folder";
}

void SharedFoldersTest::unsafeTemporaryFolderIsPassedOver() {
    QFETCH(QString, variable);
    QFETCH(int, mode);
    QFETCH(bool, foreign);
    QFETCH(bool, foreignInside);
    QFETCH(QString, why);
    OtherUser other;
    if ((foreign || foreignInside) && !other.exists())
        QSKIP("a second user cannot be made here (the test does not run as root)");
    const QString shared = path("shared");
    QVERIFY(makeFolder(shared, mode_t(mode)));
    if (foreign)
        QVERIFY(other.owns(shared));
    const QString planted = shared + "/quillbrook-" + QString::number(geteuid());
    if (foreignInside) {
        QVERIFY(makeFolder(planted, 0700));
        QVERIFY(other.owns(planted));
    }
    environment_.remove("TEMP");
    environment_.insert(variable, shared);
    QVERIFY(writeFile(path("books/a.mobi"), "convert\n"));

    const ProgramEnd end = run({"--convert", path("books/a.mobi")});

    QCOMPARE(end.exitStatus, 0);
    QVERIFY(QFile::exists(path("books/a.epub")));
    QVERIFY2(end.errors.contains("the temporary folder is not used, because") &&
                 end.errors.contains(why) &&
                 end.errors.contains("the working files go into " + path("runtime/quillbrook")),
             qPrintable(end.errors));
    QCOMPARE(entriesOf(shared),
             foreignInside ? QStringList{QFileInfo(planted).fileName()} : QStringList());
    QCOMPARE(entriesOf(path("runtime/quillbrook")), QStringList());
}

// A run killed outright leaves its folder; the next run removes it through
// its descriptors: a link in it goes as a link, never what it leads to, and a
// FIFO put at its lock holds nothing up.
void SharedFoldersTest::leftOverRunFolderGoesWithoutFollowingLinks() {
    QVERIFY(writeFile(path("home/mine/notes.txt"), "the user's own"));
    const QString leftOver = path("temp/quillbrook-run-Ab12Cd");
    QVERIFY(makeFolder(leftOver + "/calibre", 0700));
    QVERIFY(writeFile(leftOver + "/run.lock", ""));
    QVERIFY(QFile::link(path("home/mine"), leftOver + "/calibre/linked"));
    QVERIFY(QFile::link(path("home/mine"), leftOver + "/linked"));
    const QString withFifo = path("temp/quillbrook-run-Ef34Gh");
    QVERIFY(makeFolder(withFifo, 0700));
    QCOMPARE(mkfifo(QFile::encodeName(withFifo + "/run.lock").constData(), 0600), 0);
    QVERIFY(writeFile(path("books/a.mobi"), "convert\n"));

    const ProgramEnd end = run({"--convert", path("books/a.mobi")});

    QCOMPARE(end.exitStatus, 0);
    QCOMPARE(entriesOf(path("home/mine")), QStringList{"notes.txt"});
    QCOMPARE(entriesOf(path("temp")), QStringList{"quillbrook-run-Ef34Gh"});
}

// A link in a shared books folder to the user's private book must not make
// an EPUB others can read; a replaced EPUB keeps the narrower mode it had.
void SharedFoldersTest::epubIsReadableByNoMoreThanItsBook_data() {
    QTest::addColumn<int>("bookMode");
    QTest::addColumn<bool>("throughLink");
    QTest::addColumn<int>("earlierEpubMode"); // -1: none
    QTest::addColumn<int>("epubMode");
    QTest::newRow("a book for all") << 0644 << false << -1 << 0644;
    QTest::newRow("a book for the group") << 0640 << false << -1 << 0640;
    QTest::newRow("a link to a private book") << 0600 << true << -1 << 0600;
    QTest::newRow("an EPUB kept private") << 0644 << false << 0600 << 0600;
    QTest::newRow("an EPUB for the group, a private book") << 0600 << false << 0640 << 0600;
}

void SharedFoldersTest::epubIsReadableByNoMoreThanItsBook() {
    QFETCH(int, bookMode);
    QFETCH(bool, throughLink);
    QFETCH(int, earlierEpubMode);
    QFETCH(int, epubMode);
    const QString book = path(throughLink ? "home/Diary.mobi" : "books/Diary.mobi");
    QVERIFY(writeFile(book, "convert\n", mode_t(bookMode)));
    if (throughLink)
        QVERIFY(QFile::link(book, path("books/Diary.mobi")));
    if (earlierEpubMode >= 0)
        QVERIFY(writeFile(path("books/Diary.epub"), "earlier", mode_t(earlierEpubMode)));

    const ProgramEnd end = run({"--convert", path("books/Diary.mobi")});

    QCOMPARE(end.exitStatus, 0);
    QCOMPARE(modeOf(path("books/Diary.epub")), mode_t(epubMode));
}

// The program is held up writing its lines to an error stream nobody reads,
// while its run starts, before its event loop runs: a signal still ends it,
// with the status the signal gives.
void SharedFoldersTest::signalEndsTheProgramHeldUpBeforeItsEventLoop() {
    const QString fifo = path("unread");
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const int reader = open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(reader >= 0);
    fcntl(reader, F_SETPIPE_SZ, 4096);
    QStringList arguments{"-c", "exec \"$QB\" --convert \"$@\" 2>\"$0\"", fifo};
    for (int i = 0; i < 40; ++i)
        arguments << path("books/") + QString(200, QLatin1Char('m')) + QString::number(i) + ".mobi";
    QProcess program;
    QProcessEnvironment environment = environment_;
    environment.insert("QB", test::builtProgramFolder() + "/quillbrook");
    program.setProcessEnvironment(environment);
    program.start("/bin/sh", arguments);
    QVERIFY(program.waitForStarted());
    QTest::qWait(3000);

    ::kill(pid_t(program.processId()), SIGTERM);

    const bool ended = program.waitForFinished(30000);
    if (!ended)
        program.kill();
    close(reader);
    QVERIFY2(ended, "the signal did not end the program");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 128 + SIGTERM);
}

// A FIFO or a folder at the settings file would hold the program for good
// or fail it: the defaults are used, and one line says why.
void SharedFoldersTest::settingsAreReadOnlyFromARegularFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("a FIFO") << "fifo";
    QTest::newRow("a folder") << "folder";
}

void SharedFoldersTest::settingsAreReadOnlyFromARegularFile() {
    QFETCH(QString, kind);
    QVERIFY(QFile::remove(settingsFile()));
    if (kind == "fifo")
        QCOMPARE(mkfifo(QFile::encodeName(settingsFile()).constData(), 0600), 0);
    else
        QVERIFY(QDir().mkdir(settingsFile()));
    QVERIFY(writeFile(path("books/a.mobi"), "convert\n"));

    const ProgramEnd end = run({"--convert", path("books/a.mobi")});

    QCOMPARE(end.exitStatus, 0);
    QVERIFY(QFile::exists(path("books/a.epub")));
    QCOMPARE(end.errors.count("the defaults are used instead"), 1);
    QVERIFY2(end.errors.contains("Quillbrook: the settings file " + settingsFile() +
                                 " is not a regular file; the defaults are used instead.\n"),
             qPrintable(end.errors));
}

// Run as the other user, whose settings file that user may not read.
void SharedFoldersTest::unreadableSettingsLeaveTheDefaults() {
    OtherUser other;
    if (!other.exists())
        QSKIP("a second user cannot be made here (the test does not run as root)");
    QVERIFY(writeFile(path("books/a.mobi"), "convert\n"));
    for (const char* owned : {"temp", "runtime", "cache", "config", "config/Brackwater", "state",
                              "home", "books", "books/a.mobi", "fake", "fake/ebook-convert"})
        QVERIFY(other.owns(path(owned)));
    QVERIFY(other.owns(settingsFile()));
    QCOMPARE(chmod(QFile::encodeName(settingsFile()).constData(), 0), 0);
    runAs_ = other.uid();

    const ProgramEnd end = run({"--convert", path("books/a.mobi")});

    QVERIFY2(end.exitStatus == 0, qPrintable(end.errors + end.output));
    QVERIFY(QFile::exists(path("books/a.epub")));
    QVERIFY(!end.output.contains("Application Error"));
    QVERIFY2(end.errors.contains("Quillbrook: the settings file " + settingsFile() +
                                 " cannot be read; the defaults are used instead.\n"),
             qPrintable(end.errors));
}

// A process a converter started in a session of its own is the program's
// to end: it does not outlive the run.
void SharedFoldersTest::escapedConverterProcessEndsWithTheRun() {
    QVERIFY(writeFile(path("books/a.mobi"), "escape\n"));

    const ProgramEnd end = run({"--convert", path("books/a.mobi")});

    QCOMPARE(end.exitStatus, 0);
    QFile escaped(path("escaped"));
    QVERIFY(escaped.open(QIODevice::ReadOnly));
    bool isNumber = false;
    const qint64 pid = escaped.readAll().trimmed().toLongLong(&isNumber);
    QVERIFY(isNumber);
    QVERIFY2(QTest::qWaitFor([&] { return test::processGone(pid); }, 5000),
             "the escaped process outlived the program");
}

// However busy a converter is, its time and its memory are limited.
void SharedFoldersTest::converterOverALimitIsEnded_data() {
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<QByteArray>("book");
    QTest::addColumn<QString>("reason");
    QTest::newRow("time") << QByteArray("LongestConversionMinutes=0.1") << QByteArray("talk\n")
                          << "took longer than 0.1 minutes.";
    QTest::newRow("memory") << QByteArray("ConverterMemoryMB=50") << QByteArray("grow 200\n")
                            << "used more than 50 MB of memory.";
}

void SharedFoldersTest::converterOverALimitIsEnded() {
    QFETCH(QByteArray, setting);
    QFETCH(QByteArray, book);
    QFETCH(QString, reason);
    storeSettings("WarmConverter=False\n" + setting + '\n');
    QVERIFY(writeFile(path("books/a.mobi"), book));

    const ProgramEnd end = run({"--convert", path("books/a.mobi")});

    QCOMPARE(end.exitStatus, 1);
    QVERIFY2(end.errors.contains("[1/1] failed " + path("books/a.mobi") + ": " + reason + '\n'),
             qPrintable(end.errors));
}

void SharedFoldersTest::missingPathIsAFailure() {
    QVERIFY(writeFile(path("books/good.mobi"), "convert\n"));

    const ProgramEnd end = run({"--convert", path("books/missing.mobi"), path("books/good.mobi")});

    QCOMPARE(end.exitStatus, 1);
    QVERIFY2(end.errors.contains("[1/2] failed " + path("books/missing.mobi") +
                                 ": the file is missing.\n"),
             qPrintable(end.errors));
    QVERIFY(end.output.contains("1 of 2 files were converted."));
    QVERIFY(QFile::exists(path("books/good.epub")));
}

// "caf\xe9.mobi" (Latin-1) reads as "caf\uFFFD.mobi" when its bytes are taken
// for UTF-8, which is the name of another book beside it: each book is
// named by its own bytes, and the one whose name is no valid UTF-8 is failed.
void SharedFoldersTest::nameThatIsNoValidUtf8IsNamedAsFailed_data() {
    QTest::addColumn<bool>("asFolder");
    QTest::newRow("in a folder added") << true;
    QTest::newRow("on the command line") << false;
}

void SharedFoldersTest::nameThatIsNoValidUtf8IsNamedAsFailed() {
    QFETCH(bool, asFolder);
    const QByteArray lookalike = QFile::encodeName(path("books/odd/")) + "caf\xef\xbf\xbd";
    QVERIFY(QDir().mkpath(path("books/odd")));
    QVERIFY(writeFile(QFile::decodeName(lookalike + ".mobi"), "convert\nthe look-alike"));
    // No text names it: its bytes are made by the shell.
    QCOMPARE(QProcess::execute("/bin/sh", {"-c",
                                           "printf 'convert\\n' > \"$(printf '%s/caf\\351.mobi' "
                                           "\"$0\")\"",
                                           path("books/odd")}),
             0);

    const ProgramEnd end =
        asFolder ? run({"--convert", path("books/odd")})
                 : run({}, QStringLiteral("exec \"$QB\" --convert \"$(printf '%s/caf\\351.mobi' "
                                          "'%1')\" '%2'")
                               .arg(path("books/odd"), QFile::decodeName(lookalike + ".mobi")));

    QCOMPARE(end.exitStatus, 1);
    QVERIFY2(end.errors.contains(": its file name is not valid UTF-8.\n"), qPrintable(end.errors));
    QVERIFY2(end.errors.contains("converted " + QFile::decodeName(lookalike + ".mobi") + '\n'),
             qPrintable(end.errors));
    QCOMPARE(end.errors.count("converted "), 1);
    QFile epub(QFile::decodeName(lookalike + ".epub"));
    QVERIFY(epub.open(QIODevice::ReadOnly));
    QCOMPARE(epub.readAll(), QByteArray("convert\nthe look-alike"));
    QCOMPARE(
        QProcess::execute("/bin/sh", {"-c", "test ! -e \"$(printf '%s/caf\\351.epub' \"$0\")\"",
                                      path("books/odd")}),
        0);
}

// A link at the folder of kept logs could lead the logs anywhere: they are
// not kept, and the final message says so.
void SharedFoldersTest::keptLogFolderThatIsALinkIsRefused() {
    QVERIFY(makeFolder(path("state/quillbrook"), 0700));
    QVERIFY(makeFolder(path("elsewhere"), 0755));
    QVERIFY(QFile::link(path("elsewhere"), path("state/quillbrook/logs")));
    QVERIFY(writeFile(path("books/broken.mobi"), "fail\n"));

    const ProgramEnd end = run({"--convert", path("books/broken.mobi")});

    QCOMPARE(end.exitStatus, 1);
    QVERIFY2(end.output.contains(
                 "The converter's messages were not kept: " + path("state/quillbrook/logs") +
                 " is a link or not a folder of the user's own."),
             qPrintable(end.output));
    QCOMPARE(entriesOf(path("elsewhere")), QStringList());
}

QTEST_MAIN(SharedFoldersTest)
#include "tst_sharedfolders.moc"
