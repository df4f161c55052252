#include "tests/conversion/conversionfixture.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace quillbrook;

namespace {

// The program watching the fixture's "shelf", started without a display.
class Watcher {
public:
    Watcher(const QString& folder, const QStringList& options) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QLatin1String(name));
        program_.setProcessEnvironment(environment);
        program_.setWorkingDirectory(folder);
        program_.start(test::builtProgramFolder() + QStringLiteral("/quillbrook"),
                       QStringList{"--watch", "--jobs", "1"} + options + QStringList{"shelf"});
    }
    ~Watcher() {
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished();
        }
    }

    // Ends it with a signal; its exit status, or -1 when it did not end by itself.
    int endWith(int signalNumber) {
        ::kill(pid_t(program_.processId()), signalNumber);
        if (!program_.waitForFinished(60000) || program_.exitStatus() != QProcess::NormalExit)
            return -1;
        return program_.exitCode();
    }
    QString errorText() { return QString::fromUtf8(program_.readAllStandardError()); }

private:
    QProcess program_;
};

bool appears(const QString& path, int milliseconds = 30000) {
    return QTest::qWaitFor([&] { return QFile::exists(path); }, milliseconds);
}

} // namespace

// quillbrook --watch: the books already there, then every book that arrives
// in the tree, once it is complete; a signal ends it cleanly.
class WatchRunTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void convertsEachBookThatArrivesOnce_data();
    void convertsEachBookThatArrivesOnce();
    void waitsUntilACopyIsComplete();
    void signalMidConversionLeavesNothingBehind();

private:
    std::unique_ptr<test::ConversionFixture> fx_;
};

void WatchRunTest::init() {
    fx_ = std::make_unique<test::ConversionFixture>();
    fx_->useFakeCalibre();
}

void WatchRunTest::cleanup() {
    fx_.reset();
}

// How the book comes into the tree: "copy" writes it in place, "move" renames
// it in from outside the tree, "link" makes a hard link to it (no close
// event), "unnamed" writes it as a file with no name yet and then links it
// in whole (as atomic copies do; no close event either), "folder" writes it
// into a new sub-folder, "folder moved" renames a folder holding it into the
// tree.
void WatchRunTest::convertsEachBookThatArrivesOnce_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("epub"); // below the fixture's folder
    QTest::newRow("copied in") << "copy"
                               << "shelf/new.epub";
    QTest::newRow("moved in") << "move"
                              << "shelf/new.epub";
    QTest::newRow("hard-linked in") << "link"
                                    << "shelf/new.epub";
    QTest::newRow("linked in whole") << "unnamed"
                                     << "shelf/new.epub";
    QTest::newRow("in a new sub-folder") << "folder"
                                         << "shelf/deep/er/new.epub";
    QTest::newRow("in a sub-folder moved in") << "folder moved"
                                              << "shelf/moved/new.epub";
}

void WatchRunTest::convertsEachBookThatArrivesOnce() {
    QFETCH(QString, how);
    QFETCH(QString, epub);
    const QString files = fx_->files();
    fx_->write("shelf/present.mobi", "convert");
    fx_->write("shelf/done.mobi", "convert");
    fx_->write("shelf/done.epub", test::epubShaped("converted before"));
    QFile(files + "/shelf/done.epub")
        .setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    Watcher watcher(files, {});
    QVERIFY(appears(files + "/shelf/present.epub"));

    if (how == "copy") {
        fx_->write("shelf/new.mobi", "convert");
    } else if (how == "move") {
        QVERIFY(
            QFile::rename(fx_->write("outside/new.mobi", "convert"), files + "/shelf/new.mobi"));
    } else if (how == "link") {
        QCOMPARE(::link(QFile::encodeName(fx_->write("outside/new.mobi", "convert")).constData(),
                        QFile::encodeName(files + "/shelf/new.mobi").constData()),
                 0);
    } else if (how == "unnamed") {
        const int file = ::open(QFile::encodeName(files + "/shelf").constData(),
                                O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        QVERIFY(file >= 0);
        QCOMPARE(::write(file, "convert\n", 8), ssize_t(8));
        const QByteArray name = "/proc/self/fd/" + QByteArray::number(file);
        QCOMPARE(::linkat(AT_FDCWD, name.constData(), AT_FDCWD,
                          QFile::encodeName(files + "/shelf/new.mobi").constData(),
                          AT_SYMLINK_FOLLOW),
                 0);
        QTest::qWait(3500);
        ::close(file);
    } else if (how == "folder") {
        fx_->write("shelf/deep/er/new.mobi", "convert");
    } else {
        fx_->write("outside/moved/new.mobi", "convert");
        QVERIFY(QDir().rename(files + "/outside/moved", files + "/shelf/moved"));
    }

    QVERIFY2(appears(files + '/' + epub), qPrintable(watcher.errorText()));
    QCOMPARE(watcher.endWith(SIGTERM), 0);
    QStringList inputs;
    for (const QStringList& call : fx_->fakeCalls())
        inputs << QFileInfo(call.constFirst()).fileName();
    inputs.sort();
    QCOMPARE(inputs, (QStringList{"new.mobi", "present.mobi"}));
    QCOMPARE(fx_->leftInTemporaryFolder(), QStringList());
}

// A book still being written is not taken: it grows after it appeared.
void WatchRunTest::waitsUntilACopyIsComplete() {
    const QString files = fx_->files();
    fx_->write("shelf/present.mobi", "convert");
    Watcher watcher(files, {});
    QVERIFY(appears(files + "/shelf/present.epub"));
    QFile book(files + "/shelf/slow.mobi");
    QVERIFY(book.open(QIODevice::WriteOnly));
    book.write("convert\n");
    book.flush();
    QTest::qWait(3000);
    QVERIFY(!QFile::exists(files + "/shelf/slow.epub"));
    QCOMPARE(fx_->fakeCalls().size(), 1);
    book.write("the rest of the book\n");
    book.close();

    QVERIFY(appears(files + "/shelf/slow.epub"));
    QCOMPARE(watcher.endWith(SIGINT), 0);
    QCOMPARE(fx_->fakeCalls().size(), 2);
}

void WatchRunTest::signalMidConversionLeavesNothingBehind() {
    const QString files = fx_->files();
    fx_->write("shelf/present.mobi", "convert");
    Watcher watcher(files, {});
    QVERIFY(appears(files + "/shelf/present.epub"));
    fx_->write("shelf/long.mobi", "sleep 600");
    QVERIFY(QTest::qWaitFor([&] { return fx_->fakePids().size() == 2; }, 30000));

    QCOMPARE(watcher.endWith(SIGTERM), 0);

    QVERIFY(fx_->fakeProcessesGone());
    QCOMPARE(fx_->leftInTemporaryFolder(), QStringList());
    QCOMPARE(QDir(files + "/shelf").entryList(QDir::Files | QDir::Hidden),
             (QStringList{"long.mobi", "present.epub", "present.mobi"}));
}

QTEST_MAIN(WatchRunTest)
#include "tst_watchrun.moc"
