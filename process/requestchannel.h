#pragma once

#include <QByteArray>
#include <QObject>
#include <memory>

class QSocketNotifier;

namespace quillbrook {

// The channel the program sends the warm converter's requests on: a socket
// pair whose far end becomes the server's standard input. A request leaves
// the moment it is sent. QProcess would hold it until the event loop next
// turns, and a worker that has just ended a book would wait for whatever the
// program does before that, such as placing that book's result. What the
// socket cannot take at once follows as soon as it can.
class RequestChannel : public QObject {
    Q_OBJECT

public:
    explicit RequestChannel(QObject* parent = nullptr);
    ~RequestChannel() override;

    // The end the server reads, or -1 when no socket pair could be made.
    int serverEnd() const { return serverEnd_; }
    // Closed once the server holds it, so that the server alone keeps it open.
    void closeServerEnd();

    // False when the channel is closed or the server no longer reads it.
    bool send(const QByteArray& request);
    // The server reads the end of its input.
    void close();

private:
    void sendUnsent();

    int programEnd_ = -1;
    int serverEnd_ = -1;
    // The requests not yet taken by the socket begin at sentUpTo_.
    QByteArray unsent_;
    qsizetype sentUpTo_ = 0;
    std::unique_ptr<QSocketNotifier> writable_;
};

} // namespace quillbrook
