#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

class QLocalSocket;

namespace quillbrook {

// What a start hands over, as it goes through the socket: a mark of this
// program and layout, the length of the rest, then each path as its number
// of UTF-16 units and the units, all big-endian. The paths keep every unit,
// also the lone surrogates of a name that is no valid UTF-8.
QByteArray handOverMessage(const QStringList& paths);

// The most a hand-over may hold: a command line is far shorter (the system
// takes a few MB of arguments, and each byte becomes at most one UTF-16 unit).
inline constexpr qint64 largestHandOver = qint64{8} * 1024 * 1024;
// A connection that sends nothing for this long is dropped, and one that has
// not sent its whole hand-over by the longer limit too.
inline constexpr std::chrono::seconds silenceLimit{10};
inline constexpr std::chrono::seconds handOverLimit{30};

// One start's connection to the serving copy: reads the hand-over as it
// arrives, each byte once, gives the paths to the receiver and answers.
// Anything else (another program's bytes, a message too long, a peer that
// falls silent or sends too slowly) ends the connection. It deletes itself
// once the connection has ended.
class HandOverConnection : public QObject {
public:
    // False when the paths cannot be taken; the start then opens a window of its own.
    using Receiver = std::function<bool(const QStringList& paths)>;

    HandOverConnection(QLocalSocket* peer, Receiver receiver, QObject* parent);

private:
    void read();
    void drop();

    QLocalSocket* peer_;
    Receiver receiver_;
    QByteArray received_;
    std::optional<qint64> expected_;
    QTimer silence_;
    QTimer whole_;
};

} // namespace quillbrook
