// A hand-over of a long command line through the window's socket: the paths
// of 1, 2, 4 and almost 8 MB (the largest taken) handed over by a client
// thread to the server on the event loop. Prints the time from the start of
// the hand-over to the paths taken, and the process's peak memory after each;
// the time should grow in proportion to the size.

#include "app/handover.h"
#include "app/handoverconnection.h"
#include "bench/peakmemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <memory>

using namespace quillbrook;

namespace {

// Paths of 100 UTF-16 units each, 200 bytes and their length in the message.
QStringList pathsOf(qint64 messageBytes) {
    QStringList paths;
    for (qint64 size = 0; size + 204 <= messageBytes; size += 204)
        paths << QStringLiteral("/books/%1/").arg(paths.size(), 8, 10, QLatin1Char('0')) +
                     QString(84, QLatin1Char('a'));
    return paths;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    const QString socketPath = folder.filePath(QStringLiteral("window-bench"));
    HandOverServer server;
    qsizetype received = 0;
    server.setReceiver([&](const QStringList& paths) {
        received = paths.size();
        return true;
    });
    if (!server.listen(socketPath))
        qFatal("the server cannot listen");
    for (const qint64 megabytes : {1, 2, 4, 8}) {
        const QStringList paths = pathsOf(std::min(megabytes << 20, largestHandOver));
        received = 0;
        QElapsedTimer timer;
        timer.start();
        bool taken = false;
        std::unique_ptr<QThread> client(
            QThread::create([&] { taken = handOverToRunningCopy(socketPath, paths); }));
        client->start();
        while (!client->isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::printf("%lld MB, %lld paths: %s in %.3f s, peak memory %.0f MB\n", megabytes,
                    qlonglong(paths.size()),
                    taken && received == paths.size() ? "taken" : "NOT taken",
                    timer.nsecsElapsed() / 1e9, peakMegabytes());
        std::fflush(stdout);
    }
    return 0;
}
