// The warm converter against calibre's ebook-convert on the samples: the
// server's time to ready (wall and processor seconds), and for each sample
// the processor seconds of one book, converted by ebook-convert on its own
// and by a child of the server (children's rusage, the server's start-up
// taken off). Usage: converter_server [rounds] (3 by default).

#include "archive/cunzip.h"
#include "archive/munzip.h"
#include "process/converterserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <functional>
#include <sys/resource.h>

using namespace quillbrook;
using namespace std::chrono_literals;

namespace {

QTextStream out(stdout);

// Processor seconds of every child reaped so far, and of what they reaped.
double childrenSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Blocks in the event loop until done() is true, so done must be flipped by a slot or handler that
// runs during processEvents; if nothing ever sets it, this never returns.
void waitUntil(const std::function<bool()>& done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Writes the embedded archive to calibre.zip in the work folder, then unpacks it with its folder
// names kept into work/calibre. A short write is fatal, and so is any nonzero result from Unzip().
// The returned path points into the unpacked tree.
QString unpackServerScript(const QString& work) {
    QFile resource(QStringLiteral(":/CUSTOM/101"));
    const QString archive = work + QStringLiteral("/calibre.zip");
    QFile copy(archive);
    if (!resource.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly) ||
        copy.write(resource.readAll()) != resource.size())
        qFatal("the converter resource could not be written");
    copy.close();
    mUnzip::setComponentFolder(QStringLiteral(QUILLBROOK_PROGRAM_DIR));
    cUnzip unzip;
    unzip.setZipFile(archive);
    unzip.setUseFolderNames(true);
    unzip.setUnzipFolder(work + QStringLiteral("/calibre"));
    if (unzip.Unzip())
        qFatal("the converter resource could not be unpacked");
    return work + QStringLiteral("/calibre/converter-server.py");
}

// A server that is ready, or a fatal error.
std::unique_ptr<ConverterServer> readyServer(const QString& script, const QString& temporary) {
    // Both handlers are connected before start(), so a ready or failed signal emitted early is
    // still caught; a failure ends the benchmark instead of leaving waitUntil spinning.
    auto server = std::make_unique<ConverterServer>(script, temporary);
    bool ready = false;
    QObject::connect(server.get(), &ConverterServer::ready, [&] { ready = true; });
    QObject::connect(server.get(), &ConverterServer::failed, [](const QString& reason) {
        qFatal("the converter server failed: %s", qPrintable(reason));
    });
    server->start(60s);
    waitUntil([&] { return ready; });
    return server;
}

struct Figures {
    double wallSeconds = 0;
    double processorSeconds = 0;
};

// Each round starts a fresh server and times it only up to ready. The processor reading is taken
// after reset(), because RUSAGE_CHILDREN counts only children that have been reaped. Both figures
// are means: with 3 rounds taking 1.2, 1.5 and 1.2 s wall, the result is 3.9 / 3 = 1.3 s.
Figures timeToReady(const QString& script, const QString& temporary, int rounds) {
    Figures total;
    for (int round = 0; round < rounds; ++round) {
        const double before = childrenSeconds();
        QElapsedTimer wall;
        wall.start();
        auto server = readyServer(script, temporary);
        total.wallSeconds += wall.nsecsElapsed() / 1e9;
        server.reset();
        total.processorSeconds += childrenSeconds() - before;
    }
    return {total.wallSeconds / rounds, total.processorSeconds / rounds};
}

// Runs ebook-convert rounds times on the same book, each time overwriting alone.epub and
// alone.log. TMPDIR points at the sample's own folder. One timer spans all rounds, and both wall
// and processor seconds are divided by rounds.
Figures aloneFigures(const QString& book, const QString& folder, int rounds) {
    const double before = childrenSeconds();
    QElapsedTimer wall;
    wall.start();
    for (int round = 0; round < rounds; ++round) {
        QProcess ebookConvert;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), folder);
        ebookConvert.setProcessEnvironment(environment);
        ebookConvert.setStandardOutputFile(folder + QStringLiteral("/alone.log"));
        ebookConvert.setStandardErrorFile(QProcess::nullDevice());
        ebookConvert.start(QStringLiteral("ebook-convert"),
                           {book, folder + QStringLiteral("/alone.epub")});
        if (!ebookConvert.waitForFinished(-1) || ebookConvert.exitCode() != 0)
            qFatal("ebook-convert failed on %s", qPrintable(book));
    }
    return {wall.nsecsElapsed() / 1e9 / rounds, (childrenSeconds() - before) / rounds};
}

// One server serves all rounds. It is made ready before the wall timer starts, so its start-up
// stays out of the wall figure. Its start-up processor time does land in the children delta, so
// startupSeconds, the mean from timeToReady, is taken off once before dividing. For example, a
// delta of 4.0 s, start-up 1.0 s and 3 rounds give (4.0 − 1.0) / 3 = 1.0 s per book.
Figures servedFigures(const QString& book, const QString& folder, const QString& script, int rounds,
                      double startupSeconds) {
    const double before = childrenSeconds();
    auto server = readyServer(script, folder);
    QElapsedTimer wall;
    wall.start();
    for (int round = 0; round < rounds; ++round) {
        bool ended = false;
        // The ended handler is connected afresh each round and disconnected afterwards, so a later
        // round's signal never reaches a lambda whose ended flag has gone out of scope.
        const auto connection = QObject::connect(
            server.get(), &ConverterServer::ended, [&](qint64, bool bySignal, int status) {
                if (bySignal || status != 0)
                    qFatal("the server's child failed on %s", qPrintable(book));
                ended = true;
            });
        // The round number doubles as the request's identifier; every round writes the same
        // served.epub and served.log.
        if (!server->convert({round, book, folder + QStringLiteral("/served.epub"),
                              folder + QStringLiteral("/served.log"), folder}))
            qFatal("the server took no request");
        waitUntil([&] { return ended; });
        QObject::disconnect(connection);
    }
    // Wall time is read before reset(), so server shutdown is not timed. The reset must still come
    // before the processor reading, so that the server's process has been reaped.
    const double wallSeconds = wall.nsecsElapsed() / 1e9 / rounds;
    server.reset();
    return {wallSeconds, (childrenSeconds() - before - startupSeconds) / rounds};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A first argument that is not a number parses as 0 and is raised to 1 round.
    const int rounds = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 3;
    QTemporaryDir work;
    const QString script = unpackServerScript(work.path());
    // Only the time-to-ready servers use this folder; each sample's server uses that sample's own
    // folder.
    const QString temporary = work.filePath(QStringLiteral("tmp"));
    QDir().mkpath(temporary);

    const Figures ready = timeToReady(script, temporary, rounds);
    out << QStringLiteral("converter server, %1 rounds: ready after %2 s wall, %3 processor s\n")
               .arg(rounds)
               .arg(ready.wallSeconds, 0, 'f', 3)
               .arg(ready.processorSeconds, 0, 'f', 3);
    out << QStringLiteral("per book, mean of %1 rounds: processor s (wall s)\n").arg(rounds);
    out << QStringLiteral("%1 %2 %3 %4\n")
               .arg(QStringLiteral("sample"), -28)
               .arg(QStringLiteral("ebook-convert"), 16)
               .arg(QStringLiteral("server child"), 16)
               .arg(QStringLiteral("ratio"), 6);
    const QDir samples(QStringLiteral(QUILLBROOK_PROGRAM_DIR "/Samples"));
    Figures aloneTotal, servedTotal;
    // Every sample gets a subfolder named after it, so its outputs, logs and temporary files stay
    // apart from the other samples'.
    for (const QString& name : samples.entryList({QStringLiteral("*.mobi")}, QDir::Files)) {
        const QString folder = work.filePath(name);
        QDir().mkpath(folder);
        const Figures alone = aloneFigures(samples.filePath(name), folder, rounds);
        const Figures served =
            servedFigures(samples.filePath(name), folder, script, rounds, ready.processorSeconds);
        const auto cell = [](const Figures& figures) {
            return QStringLiteral("%1 (%2)")
                .arg(figures.processorSeconds, 0, 'f', 3)
                .arg(figures.wallSeconds, 0, 'f', 2);
        };
        out << QStringLiteral("%1 %2 %3 %4\n")
                   .arg(name, -28)
                   .arg(cell(alone), 16)
                   .arg(cell(served), 16)
                   .arg(served.processorSeconds / alone.processorSeconds, 6, 'f', 2);
        // Only processor seconds are totalled; wall figures appear in the per-sample rows alone.
        aloneTotal.processorSeconds += alone.processorSeconds;
        servedTotal.processorSeconds += served.processorSeconds;
    }
    out << QStringLiteral("all samples: %1 processor s alone, %2 through the server (%3)\n")
               .arg(aloneTotal.processorSeconds, 0, 'f', 3)
               .arg(servedTotal.processorSeconds, 0, 'f', 3)
               .arg(servedTotal.processorSeconds / aloneTotal.processorSeconds, 0, 'f', 2);
    return 0;
}
