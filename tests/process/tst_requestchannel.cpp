#include "process/requestchannel.h"

#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace quillbrook;

namespace {

// What the server's end holds now, read without waiting.
QByteArray readWaiting(int fd) {
    QByteArray got;
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        got.append(buffer, n);
    return got;
}

// A descriptor of the server's end that outlives the channel's own copy, as
// the server's standard input does.
int serverCopy(const RequestChannel& channel) {
    const int copy = fcntl(channel.serverEnd(), F_DUPFD_CLOEXEC, 0);
    fcntl(copy, F_SETFL, O_NONBLOCK);
    return copy;
}

} // namespace

// The channel of the warm converter's requests: a request reaches the server
// before the program returns to its event loop, a request larger than the
// socket holds arrives whole and before the next, and a server that has gone
// ends neither the program nor the request quietly.
class RequestChannelTest : public QObject {
    Q_OBJECT

private slots:
    void requestArrivesBeforeTheEventLoopTurns();
    void largeRequestArrivesWhole();
    void serverThatHasGoneIsTold();
};

void RequestChannelTest::requestArrivesBeforeTheEventLoopTurns() {
    RequestChannel channel;
    const int server = serverCopy(channel);
    channel.closeServerEnd();
    QVERIFY(channel.send(QByteArray("convert\0"
                                    "1\0",
                                    10)));
    QCOMPARE(readWaiting(server), QByteArray("convert\0"
                                             "1\0",
                                             10));
    channel.close();
    char byte;
    QCOMPARE(::read(server, &byte, 1), ssize_t(0));
    ::close(server);
}

void RequestChannelTest::largeRequestArrivesWhole() {
    RequestChannel channel;
    const int server = serverCopy(channel);
    channel.closeServerEnd();
    QByteArray request(8 * 1024 * 1024, 'x');
    for (qsizetype i = 0; i < request.size(); i += 4093)
        request[i] = char('a' + i % 26);
    const QByteArray next("end\0"
                          "7\0",
                          6);
    QVERIFY(channel.send(request));
    QVERIFY(channel.send(next));
    QByteArray got;
    QTRY_VERIFY_WITH_TIMEOUT(
        (got += readWaiting(server), got.size() == request.size() + next.size()), 20000);
    QCOMPARE(got, request + next);
    ::close(server);
}

void RequestChannelTest::serverThatHasGoneIsTold() {
    RequestChannel channel;
    channel.closeServerEnd();
    QVERIFY(!channel.send("end\0"));
    QVERIFY(!channel.send("end\0"));
}

QTEST_GUILESS_MAIN(RequestChannelTest)
#include "tst_requestchannel.moc"
