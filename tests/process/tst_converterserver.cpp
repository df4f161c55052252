/*
 * Tests a converter server, which runs a Python script unpacked from a resource archive and
 * converts books in worker child processes. Each test builds a Served, which creates the server
 * and attaches a QSignalSpy to each of its signals before start(). The test then hands the server
 * ServedBook records (id, input, output, log, temporary folder) and checks the recorded signal
 * arguments, the output EPUB files, the logs and which process ids are still alive. initTestCase
 * must run first, because it fills script_ and temporary_, which every server is built from. The
 * tests cover books converted at once and in turn, workers that end or are killed, losing the
 * server itself, startup failures, and output compared against calibre's own ebook-convert.
 */
#include "archive/cunzip.h"
#include "archive/munzip.h"
#include "process/converterserver.h"
#include "process/servedconversion.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testfiles.h"
#include "tests/support/testprocesses.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>
#include <memory>

using namespace quillbrook;
using namespace quillbrook::test;
using namespace std::chrono_literals;

namespace {

// calibre needs a while for a book on a busy machine.
constexpr int conversionWaitMs = 180000;
// Time the server gets to report ready: passed to start(), and turned into 60000 ms for the spy's
// wait.
constexpr auto readyLimit = 60s;

// Path of a bundled sample book under the built program's Samples folder.
QString sample(const QString& name) {
    return builtProgramFolder() + QStringLiteral("/Samples/") + name;
}

void unpack(const QString& archive, const QString& folder) {
    cUnzip unzip;
    unzip.setZipFile(archive);
    unzip.setUseFolderNames(true);
    unzip.setUnzipFolder(folder);
    // QVERIFY2 returns only from this helper, so a failed unpack marks the test failed while the
    // caller still runs on.
    QVERIFY2(!unzip.Unzip(), qPrintable(archive)); // true tells of a problem
}

// The files under a folder, by their path below it.
QStringList filesUnder(const QString& folder) {
    QStringList files;
    // Hidden files are included and subfolders are walked, so dot files inside an EPUB are
    // compared too.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // QDirIterator gives no fixed order, so the list is sorted before two trees are compared with
    // QCOMPARE.
    files.sort();
    return files;
}

bool isText(const QString& name) {
    // Anchored at both ends, so "mimetype" matches only as a top-level name, and "x?html?" takes
    // htm, html, xhtm and xhtml. For example "OEBPS/index.html" matches, while "images/cover.jpeg"
    // is compared only by being present.
    static const QRegularExpression text(
        QStringLiteral("(^mimetype|\\.(x?html?|css|opf|ncx|xml|txt|svg))$"));
    return text.match(name).hasMatch();
}

// What differs between two conversions of one book by calibre alone: the
// random ids it draws (32 hex digits, with or without the dashes of a uuid)
// and the time of the conversion it records.
QByteArray masked(QByteArray text) {
    // The dashes are optional, so both "0123abcd-…" uuids and bare 32-digit hex runs become
    // "<id>"; any other 32-hex run is masked as well.
    static const QRegularExpression randomId(QStringLiteral(
        "[0-9a-fA-F]{8}-?[0-9a-fA-F]{4}-?[0-9a-fA-F]{4}-?[0-9a-fA-F]{4}-?[0-9a-fA-F]{12}"));
    static const QRegularExpression conversionTime(
        QStringLiteral("(name=\"calibre:timestamp\" content=\")[^\"]*"));
    // Matched as text rather than bytes so the regular expressions see whole UTF-8 characters; the
    // result is encoded back for byte comparison.
    QString decoded = QString::fromUtf8(text);
    decoded.replace(randomId, QStringLiteral("<id>"));
    decoded.replace(conversionTime, QStringLiteral("\\1<time>"));
    return decoded.toUtf8();
}

// A server with a record of everything it said.
struct Served {
    // Members start in declaration order, so server exists before the spies take its address.
    // Because the spies are attached before start(), no signal is missed.
    explicit Served(const QString& script, const QString& temporaryFolder)
        : server(script, temporaryFolder), ready(&server, &ConverterServer::ready),
          failed(&server, &ConverterServer::failed), started(&server, &ConverterServer::started),
          notStarted(&server, &ConverterServer::notStarted),
          ended(&server, &ConverterServer::ended), lost(&server, &ConverterServer::serverLost) {}

    bool startAndWait() {
        server.start(readyLimit);
        // The count check covers a ready() emitted before wait() began, which wait() alone would
        // not see and would then time out on.
        return ready.wait(int(std::chrono::milliseconds(readyLimit).count())) || ready.count() == 1;
    }
    bool waitForEnded(int count) {
        // The count is the total number of ended() signals, not the number still to come; the
        // event loop runs while waiting, which lets the server read its children's answers.
        return QTest::qWaitFor([&] { return ended.count() >= count; }, conversionWaitMs);
    }
    // The pids of started() signals in order. One worker that takes several books appears once per
    // book, which the tests use to tell reuse from a new worker.
    QList<qint64> childPids() const {
        QList<qint64> pids;
        for (const QList<QVariant>& start : started)
            pids << start.at(1).toLongLong();
        return pids;
    }

    ConverterServer server;
    // Each spy keeps the argument list of every emission; for ended() the tests read the book id,
    // whether a signal ended it, and the status.
    QSignalSpy ready, failed, started, notStarted, ended, lost;
};

} // namespace

class ConverterServerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void convertsTwoBooksAtOnce();
    void fileNamesArriveIntact_data();
    void fileNamesArriveIntact();
    void childEndedBySignalIsReported_data();
    void childEndedBySignalIsReported();
    void unopenableLogIsNotStarted();
    void servedConversionEndsLikeTheLauncher();
    void killedServerIsReportedLost();
    void nothingOutlivesTheClient();
    void failsWithoutCalibresPython_data();
    void failsWithoutCalibresPython();
    void notReadyWithinTheLimitFails();
    void sameBooksOutAsEbookConvert_data();
    void sameBooksOutAsEbookConvert();
    void workerConvertsBooksInTurn();
    void bookThatEndsItsWorkerFailsAlone_data();
    void bookThatEndsItsWorkerFailsAlone();
    void lateEndLeavesTheWorkersNextBookAlone();

private:
    std::unique_ptr<Served> startedServer();
    ServedBook book(qint64 id, const QString& input, const QString& name);
    static void convertAndWait(Served& served, const ServedBook& book);

    // Holds the unpacked calibre folder and every book folder, and is removed with the test
    // object.
    QTemporaryDir work_;
    // Path of converter-server.py inside the unpacked archive, handed to every server.
    QString script_;
    // Temporary folder shared by all servers; each book still gets its own temporary folder.
    QString temporary_;
};

void ConverterServerTest::initTestCase() {
    QVERIFY(work_.isValid());
    mUnzip::setComponentFolder(builtProgramFolder());
    // The script ships inside a zip resource; it is written out first because cUnzip reads from a
    // file path.
    QFile resource(QStringLiteral(":/CUSTOM/101"));
    QVERIFY(resource.open(QIODevice::ReadOnly));
    const QString archive = work_.filePath(QStringLiteral("calibre.zip"));
    writeFile(archive, resource.readAll());
    unpack(archive, work_.filePath(QStringLiteral("calibre")));
    script_ = work_.filePath(QStringLiteral("calibre/converter-server.py"));
    // Without the script no later test can start a server, so the whole case stops here.
    QVERIFY(QFileInfo::exists(script_));
    temporary_ = work_.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(temporary_));
}

// Only warns when the server is not ready, so each test's own checks report the failure; the
// object is returned either way.
std::unique_ptr<Served> ConverterServerTest::startedServer() {
    auto served = std::make_unique<Served>(script_, temporary_);
    if (!served->startAndWait())
        qWarning() << "the server did not get ready:" << served->failed;
    return served;
}

// A book whose output, log and temporary folder are named after it in the work folder.
ServedBook ConverterServerTest::book(qint64 id, const QString& input, const QString& name) {
    // Example: id 3, name "killed" gives book-3/killed.epub, book-3/killed.log and book-3/tmp.
    // Data rows reuse one id, so they share and overwrite one folder.
    const QString folder = work_.filePath(QStringLiteral("book-%1").arg(id));
    QDir().mkpath(folder + QStringLiteral("/tmp"));
    return {id, input, folder + QLatin1Char('/') + name + QStringLiteral(".epub"),
            folder + QLatin1Char('/') + name + QStringLiteral(".log"),
            folder + QStringLiteral("/tmp")};
}

// Converts the book alone and waits for its end.
void ConverterServerTest::convertAndWait(Served& served, const ServedBook& book) {
    // Counting from the current total lets this wait for exactly one more end, whatever the server
    // reported earlier.
    const qsizetype endedBefore = served.ended.count();
    QVERIFY(served.server.convert(book));
    QVERIFY(served.waitForEnded(int(endedBefore) + 1));
}

// Two books are handed over before either ends, so the server must run them side by side in
// separate children.
void ConverterServerTest::convertsTwoBooksAtOnce() {
    const auto served = startedServer();
    QVERIFY(served->server.isReady());
    const ServedBook books[] = {
        book(1, sample(QStringLiteral("Aesop-Three-Fables.mobi")), QStringLiteral("aesop")),
        book(2, sample(QStringLiteral("The-Lamplighter.mobi")), QStringLiteral("lamplighter"))};
    for (const ServedBook& each : books)
        QVERIFY(served->server.convert(each));
    QVERIFY(!served->server.convert(books[0])); // already converting
    QVERIFY(served->waitForEnded(2));
    QCOMPARE(served->started.count(), 2);
    const QList<qint64> pids = served->childPids();
    // Different pids show that each book got its own worker, and the next check shows that neither
    // ran in the server process.
    QVERIFY(pids[0] != pids[1]);
    QVERIFY(!pids.contains(served->server.processId()));
    for (const QList<QVariant>& end : served->ended) {
        // Ended without a signal and with exit status 0.
        QCOMPARE(end.at(1).toBool(), false);
        QCOMPARE(end.at(2).toInt(), 0);
    }
    for (const ServedBook& each : books) {
        // The log is printed when the output is missing or empty.
        QVERIFY2(QFileInfo(each.output).size() > 0, qPrintable(readFile(each.logFile)));
        QVERIFY(readFile(each.logFile).contains("EPUB output written to"));
    }
    QVERIFY(served->notStarted.isEmpty() && served->lost.isEmpty());
}

void ConverterServerTest::fileNamesArriveIntact_data() {
    QTest::addColumn<QString>("name");
    // Each name holds characters that shells, option parsers or encodings treat specially, and all
    // must reach the converter unchanged.
    QTest::newRow("spaces") << QStringLiteral("a book  with spaces ");
    QTest::newRow("quotes") << QStringLiteral("it's \"quoted\" `and` $(not run)");
    QTest::newRow("newline") << QStringLiteral("first line\nsecond line");
    QTest::newRow("non-ASCII") << QStringLiteral("Dück – 日本の本 ✓");
    QTest::newRow("dash and backslash") << QStringLiteral("-o \\ --help");
}

void ConverterServerTest::fileNamesArriveIntact() {
    QFETCH(QString, name);
    const auto served = startedServer();
    const QString folder = work_.filePath(name);
    QVERIFY(QDir().mkpath(folder));
    const QString input = folder + QLatin1Char('/') + name + QStringLiteral(".mobi");
    QVERIFY(QFile::copy(sample(QStringLiteral("Two-Sonnets.mobi")), input));
    const ServedBook named{7, input, folder + QLatin1Char('/') + name + QStringLiteral(".epub"),
                           folder + QLatin1Char('/') + name + QStringLiteral(".log"), folder};
    QVERIFY(served->server.convert(named));
    QVERIFY(served->waitForEnded(1));
    QCOMPARE(served->ended.first().at(2).toInt(), 0);
    QVERIFY2(QFileInfo(named.output).size() > 0, qPrintable(readFile(named.logFile)));
    // The log must name the output path as the file system bytes of the name, which shows it
    // passed through unchanged.
    QVERIFY(readFile(named.logFile).contains(QFile::encodeName(named.output)));
}

void ConverterServerTest::childEndedBySignalIsReported_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGKILL") << SIGKILL;
    QTest::newRow("SIGSEGV") << SIGSEGV;
}

void ConverterServerTest::childEndedBySignalIsReported() {
    QFETCH(int, signalNumber);
    const auto served = startedServer();
    // The child is killed as soon as its start is reported, while waitForEnded runs the event
    // loop.
    connect(&served->server, &ConverterServer::started, this,
            [signalNumber](qint64, qint64 pid) { ::kill(pid_t(pid), signalNumber); });
    QVERIFY(served->server.convert(
        book(3, sample(QStringLiteral("The-Lamplighter.mobi")), QStringLiteral("killed"))));
    QVERIFY(served->waitForEnded(1));
    const QList<QVariant> end = served->ended.first();
    QCOMPARE(end.at(0).toLongLong(), 3);
    QCOMPARE(end.at(1).toBool(), true);
    // A child ended by a signal reports the signal number as its status, and the server stays
    // ready afterwards.
    QCOMPARE(end.at(2).toInt(), signalNumber);
    QVERIFY(served->server.isReady());
}

void ConverterServerTest::unopenableLogIsNotStarted() {
    const auto served = startedServer();
    ServedBook lonely = book(4, sample(QStringLiteral("Two-Sonnets.mobi")), QStringLiteral("x"));
    // The log's folder does not exist, so the log cannot be opened and no child should start.
    lonely.logFile = work_.filePath(QStringLiteral("no such folder/x.log"));
    QVERIFY(served->server.convert(lonely));
    QVERIFY(served->notStarted.wait(conversionWaitMs));
    QCOMPARE(served->notStarted.first().at(0).toLongLong(), 4);
    // The reason passed with notStarted() must mention the log.
    QVERIFY(served->notStarted.first().at(1).toString().contains(QLatin1String("log")));
    QVERIFY(served->started.isEmpty());
    // The id is free again, and the server still converts.
    lonely.logFile = work_.filePath(QStringLiteral("book-4/x.log"));
    QVERIFY(served->server.convert(lonely));
    // This is the first ended(), since the earlier attempt never started.
    QVERIFY(served->waitForEnded(1));
}

// A book converts, fails and is ended through the server as through the
// launcher: exit status, no ended() after endTree().
void ConverterServerTest::servedConversionEndsLikeTheLauncher() {
    const auto served = startedServer();
    ServedConversion converted(served->server, book(5, sample(QStringLiteral("Zwei-Gedichte.mobi")),
                                                    QStringLiteral("zwei")));
    ServedConversion failing(served->server, book(6, work_.filePath(QStringLiteral("missing.mobi")),
                                                  QStringLiteral("missing")));
    ServedConversion stopped(served->server, book(8, sample(QStringLiteral("The-Lamplighter.mobi")),
                                                  QStringLiteral("stopped")));
    QSignalSpy convertedEnded(&converted, &ServedConversion::ended);
    QSignalSpy failingEnded(&failing, &ServedConversion::ended);
    QSignalSpy stoppedEnded(&stopped, &ServedConversion::ended);
    // && stops at the first start() that fails, so a later conversion would then not be started.
    QVERIFY(converted.start() && failing.start() && stopped.start());
    // Ended right after starting; the server still reports an end for book 8, which is why three
    // ends are awaited.
    stopped.endTree();
    QVERIFY(served->waitForEnded(3));
    QCOMPARE(convertedEnded.count(), 1);
    QVERIFY(!converted.endedBySignal() && !converted.lost());
    QCOMPARE(converted.exitStatus(), 0);
    QCOMPARE(failingEnded.count(), 1);
    QVERIFY(!failing.lost());
    QVERIFY(failing.exitStatus() != 0);
    // After endTree() the conversion emits no ended() of its own.
    QVERIFY(stoppedEnded.isEmpty());
}

void ConverterServerTest::killedServerIsReportedLost() {
    const auto served = startedServer();
    ServedConversion inFlight(
        served->server,
        book(9, sample(QStringLiteral("The-Lamplighter.mobi")), QStringLiteral("lost")));
    QSignalSpy inFlightEnded(&inFlight, &ServedConversion::ended);
    QVERIFY(inFlight.start());
    // Waits until a child runs, so the server dies with a book in flight.
    QVERIFY(served->started.wait(conversionWaitMs));
    const qint64 server = served->server.processId();
    ::kill(pid_t(server), SIGKILL);
    QVERIFY(served->lost.wait(conversionWaitMs));
    // SIGKILL is signal 9, and the lost reason must name it.
    QVERIFY2(served->lost.first().at(0).toString().contains(QLatin1String("signal 9")),
             qPrintable(served->lost.first().at(0).toString()));
    // The in-flight conversion ends exactly once, marked lost and with an error text.
    QCOMPARE(inFlightEnded.count(), 1);
    QVERIFY(inFlight.lost());
    QVERIFY(!inFlight.errorText().isEmpty());
    QVERIFY(!served->server.isReady());
    // A lost server refuses new books.
    QVERIFY(!served->server.convert(
        book(10, sample(QStringLiteral("Two-Sonnets.mobi")), QStringLiteral("after"))));
    // Checks through groupsEnd, given the child pids and the server's pid.
    QVERIFY(groupsEnd(served->childPids() << server));
}

void ConverterServerTest::nothingOutlivesTheClient() {
    auto served = startedServer();
    for (qint64 id : {11, 12})
        QVERIFY(served->server.convert(
            book(id, sample(QStringLiteral("The-Lamplighter.mobi")), QStringLiteral("left"))));
    QVERIFY(QTest::qWaitFor([&] { return served->started.count() == 2; }, conversionWaitMs));
    const QList<qint64> groups = served->childPids() << served->server.processId();
    // All are alive first, so their ending below can only come from destroying the server.
    for (qint64 pid : groups)
        QVERIFY(!processGone(pid));
    // Destroying Served destroys the server. The checks right after it need the children and the
    // server to be gone by the time reset() returns.
    served.reset();
    for (qint64 pid : groups)
        QVERIFY(processGone(pid));
    QVERIFY(processesInGroups(groups).isEmpty());
}

void ConverterServerTest::failsWithoutCalibresPython_data() {
    QTest::addColumn<QByteArray>("fake");
    QTest::addColumn<QString>("reason");
    // An empty fake writes no file, so PATH holds no ebook-convert at all.
    QTest::newRow("no ebook-convert") << QByteArray() << QStringLiteral("was not found");
    QTest::newRow("a shell script")
        << QByteArray("#!/bin/sh\nexit 0\n") << QStringLiteral("is not calibre's Python script");
    QTest::newRow("a Python that is not there")
        << QByteArray("#!/nonexistent/python3\n") << QStringLiteral("could not be started");
    QTest::newRow("no interpreter line")
        << QByteArray("import sys\n") << QStringLiteral("is not calibre's Python script");
    QTest::newRow("Python without calibre") << QByteArray("#!/usr/bin/python3\nimport sys\n")
                                            << QStringLiteral("does not import calibre");
}

void ConverterServerTest::failsWithoutCalibresPython() {
    QFETCH(QByteArray, fake);
    QFETCH(QString, reason);
    QTemporaryDir bin;
    if (!fake.isEmpty()) {
        const QString path = bin.filePath(QStringLiteral("ebook-convert"));
        writeFile(path, fake);
        // Owner read and execute only, enough for it to run as a program.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
    }
    const QByteArray savedPath = qgetenv("PATH");
    // PATH names only the fake's folder, so no system ebook-convert can be found.
    qputenv("PATH", QFile::encodeName(bin.path()));
    Served served(script_, temporary_);
    served.server.start(readyLimit);
    // Restored before any check can return early, so later tests get the normal PATH back.
    qputenv("PATH", savedPath);
    QVERIFY(served.failed.wait(conversionWaitMs));
    QVERIFY2(served.failed.first().at(0).toString().contains(reason),
             qPrintable(served.failed.first().at(0).toString()));
    // A failed start never reports ready.
    QVERIFY(served.ready.isEmpty());
}

void ConverterServerTest::notReadyWithinTheLimitFails() {
    Served served(script_, temporary_);
    // A 1 ms limit is too short for the script to get ready, so the limit itself must end the
    // start.
    served.server.start(1ms);
    // Read right away, while the process still exists, so its end can be checked afterwards.
    const qint64 server = served.server.processId();
    QVERIFY(served.failed.wait(conversionWaitMs));
    QVERIFY(served.failed.first().at(0).toString().contains(QLatin1String("not ready within")));
    QVERIFY(processGone(server));
    // Gives a late ready() or serverLost() time to arrive; neither should come after the failure.
    QTest::qWait(100);
    QVERIFY(served.ready.isEmpty() && served.lost.isEmpty());
}

void ConverterServerTest::sameBooksOutAsEbookConvert_data() {
    QTest::addColumn<QString>("name");
    const QStringList samples = QDir(builtProgramFolder() + QStringLiteral("/Samples"))
                                    .entryList({QStringLiteral("*.mobi")}, QDir::Files);
    // A QVERIFY in a data function fails the test when no samples exist.
    QVERIFY(!samples.isEmpty());
    for (const QString& name : samples)
        QTest::newRow(qPrintable(name)) << name;
}

// The EPUB made through the server holds the same files as the one calibre's
// ebook-convert makes on its own, with the same text in every text file,
// also when the worker has converted another book before it.
void ConverterServerTest::sameBooksOutAsEbookConvert() {
    QFETCH(QString, name);
    const QString folder = work_.filePath(QStringLiteral("same-") + name);
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/tmp")));
    const QString alone = folder + QStringLiteral("/alone.epub");
    QProcess ebookConvert;
    ebookConvert.setProcessEnvironment([&] {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // TMPDIR is pointed at the book's own tmp folder, so the reference run keeps its temporary
        // files there.
        environment.insert(QStringLiteral("TMPDIR"), folder + QStringLiteral("/tmp"));
        return environment;
    }());
    // Found through PATH; its output is the reference the served EPUB must equal.
    ebookConvert.start(QStringLiteral("ebook-convert"), {sample(name), alone});
    QVERIFY(ebookConvert.waitForFinished(conversionWaitMs));
    QCOMPARE(ebookConvert.exitCode(), 0);

    const auto served = startedServer();
    // A different book goes first, so the compared book is always the worker's second. Example:
    // Two-Sonnets.mobi is preceded by Aesop-Three-Fables.mobi.
    const QString before = name == QLatin1String("Two-Sonnets.mobi")
                               ? QStringLiteral("Aesop-Three-Fables.mobi")
                               : QStringLiteral("Two-Sonnets.mobi");
    convertAndWait(*served, book(19, sample(before), QStringLiteral("before")));
    const ServedBook throughServer = book(20, sample(name), QStringLiteral("served"));
    convertAndWait(*served, throughServer);
    QCOMPARE(served->ended.last().at(2).toInt(), 0);
    // Equal first and last pids show that one worker converted both books.
    QCOMPARE(served->childPids().last(), served->childPids().first());

    unpack(alone, folder + QStringLiteral("/alone"));
    unpack(throughServer.output, folder + QStringLiteral("/served"));
    const QStringList files = filesUnder(folder + QStringLiteral("/alone"));
    QVERIFY(!files.isEmpty());
    // Both EPUBs must hold the same set of files.
    QCOMPARE(filesUnder(folder + QStringLiteral("/served")), files);
    for (const QString& file : files) {
        // Binary files such as images are checked only by being present in the list.
        if (!isText(file))
            continue;
        const QByteArray aloneText = masked(readFile(folder + QStringLiteral("/alone/") + file));
        const QByteArray servedText = masked(readFile(folder + QStringLiteral("/served/") + file));
        // Text must match once random ids and the conversion time are masked.
        QVERIFY2(aloneText == servedText, qPrintable(file));
    }
}

// One worker converts book after book; each book's log and output are its own.
void ConverterServerTest::workerConvertsBooksInTurn() {
    const auto served = startedServer();
    const ServedBook books[] = {
        book(30, sample(QStringLiteral("Aesop-Three-Fables.mobi")), QStringLiteral("first")),
        book(31, sample(QStringLiteral("Zwei-Gedichte.mobi")), QStringLiteral("second")),
        book(32, sample(QStringLiteral("The-Lamplighter.mobi")), QStringLiteral("third"))};
    for (const ServedBook& each : books)
        convertAndWait(*served, each);
    const QList<qint64> pids = served->childPids();
    // All three starts report the same pid, so the worker was reused.
    QCOMPARE(pids, QList<qint64>(3, pids.first()));
    for (const ServedBook& each : books) {
        QVERIFY2(QFileInfo(each.output).size() > 0, qPrintable(readFile(each.logFile)));
        const QByteArray log = readFile(each.logFile);
        // Exactly one "Output saved to" shows that no other book's output leaked into this log.
        QCOMPARE(log.count("Output saved to"), 1);
        QVERIFY(log.contains(QFile::encodeName(each.output)));
        QVERIFY(log.contains(QFile::encodeName(QFileInfo(each.input).fileName())));
    }
    for (const QList<QVariant>& end : served->ended)
        QCOMPARE(end.at(2).toInt(), 0);
    // The worker stays for the next book; each book's temporary files are gone.
    QVERIFY(!processGone(pids.first()));
    // The file list is printed when anything is left behind.
    for (const ServedBook& each : books)
        QVERIFY2(filesUnder(each.temporaryFolder).isEmpty(),
                 qPrintable(filesUnder(each.temporaryFolder).join(QLatin1Char(' '))));
}

void ConverterServerTest::bookThatEndsItsWorkerFailsAlone_data() {
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("bySignal");
    QTest::addColumn<int>("status");
    QTest::newRow("crash") << QStringLiteral("SIGSEGV") << true << SIGSEGV;
    QTest::newRow("killed") << QStringLiteral("SIGKILL") << true << SIGKILL;
    // A book ended through endBook() is reported as killed by SIGKILL.
    QTest::newRow("stopped") << QStringLiteral("endBook") << true << SIGKILL;
    // For this row only a nonzero status is checked, so the 1 is not compared.
    QTest::newRow("failed") << QStringLiteral("missing input") << false << 1;
}

// A book whose worker crashes, is killed or stopped, or that fails, ends
// alone with its own reason: the worker goes with its whole process group,
// and the next book converts in a new one.
void ConverterServerTest::bookThatEndsItsWorkerFailsAlone() {
    QFETCH(QString, ending);
    QFETCH(bool, bySignal);
    QFETCH(int, status);
    const auto served = startedServer();
    // A first book makes the worker exist, so its pid can be read.
    convertAndWait(*served,
                   book(40, sample(QStringLiteral("Two-Sonnets.mobi")), QStringLiteral("before")));
    const qint64 worker = served->childPids().first();
    const QString input = ending == QLatin1String("missing input")
                              ? work_.filePath(QStringLiteral("missing.mobi"))
                              : sample(QStringLiteral("The-Lamplighter.mobi"));
    QVERIFY(served->server.convert(book(41, input, QStringLiteral("ended"))));
    // The second start must come from the same worker before it is ended.
    QVERIFY(QTest::qWaitFor([&] { return served->started.count() == 2; }, conversionWaitMs));
    QCOMPARE(served->childPids().last(), worker);
    if (ending == QLatin1String("endBook"))
        served->server.endBook(41);
    else if (ending.startsWith(QLatin1String("SIG")))
        ::kill(pid_t(worker), ending == QLatin1String("SIGSEGV") ? SIGSEGV : SIGKILL);
    QVERIFY(served->waitForEnded(2));
    const QList<QVariant> end = served->ended.last();
    QCOMPARE(end.at(0).toLongLong(), 41);
    QCOMPARE(end.at(1).toBool(), bySignal);
    if (bySignal)
        QCOMPARE(end.at(2).toInt(), status);
    else
        QVERIFY(end.at(2).toInt() != 0);
    // Checks through groupsEnd, given the worker's pid.
    QVERIFY(groupsEnd({worker}));

    const ServedBook after =
        book(42, sample(QStringLiteral("Zwei-Gedichte.mobi")), QStringLiteral("after"));
    convertAndWait(*served, after);
    QCOMPARE(served->ended.last().at(2).toInt(), 0);
    // The next book runs in a new worker with a new pid.
    QVERIFY(served->childPids().last() != worker);
    QVERIFY(QFileInfo(after.output).size() > 0);
    QVERIFY(served->notStarted.isEmpty() && served->lost.isEmpty());
}

// An end asked for a book that its worker has already finished, told before
// the answer is read here, must not end the next book that worker converts.
void ConverterServerTest::lateEndLeavesTheWorkersNextBookAlone() {
    const auto served = startedServer();
    const ServedBook first =
        book(50, sample(QStringLiteral("Two-Sonnets.mobi")), QStringLiteral("first"));
    QVERIFY(served->server.convert(first));
    // The book is started, and its log will show when it is done.
    QVERIFY(served->started.wait(conversionWaitMs));
    // Without the event loop, so that the answers stay unread.
    QDeadlineTimer deadline(conversionWaitMs);
    // Polls the log every 20 ms for up to 180 s without spinning the event loop.
    while (!readFile(first.logFile).contains("Output saved to") && !deadline.hasExpired())
        QThread::msleep(20);
    // Gives the worker time to finish and report the end that stays unread.
    QThread::msleep(1000);
    const ServedBook next =
        book(51, sample(QStringLiteral("Aesop-Three-Fables.mobi")), QStringLiteral("next"));
    QVERIFY(served->server.convert(next));
    // The server still counts book 50 as running, so this end arrives after that worker has moved
    // on.
    served->server.endBook(first.id);
    QVERIFY(served->waitForEnded(2));
    // Both books report the same worker pid, so the next book went to the reused worker.
    QCOMPARE(served->childPids(), QList<qint64>(2, served->childPids().first()));
    QCOMPARE(served->ended.last().at(0).toLongLong(), next.id);
    QCOMPARE(served->ended.last().at(1).toBool(), false);
    QCOMPARE(served->ended.last().at(2).toInt(), 0);
    QVERIFY(QFileInfo(next.output).size() > 0);
}

// Runs the tests under a QCoreApplication, which provides the event loop for the spies and waits
// without a GUI.
QTEST_GUILESS_MAIN(ConverterServerTest)
#include "tst_converterserver.moc"
