/*
 * Turns a list of paths into one framed message and reads such a message back on the serving side,
 * one connection at a time. handOverMessage writes an eight-byte header (the mark, then the body
 * length) followed by the paths. HandOverConnection gathers bytes in read, checks the header once
 * eight bytes are in, waits for exactly the announced length, decodes the body with pathsOf, gives
 * the paths to the receiver and answers with one byte. Two single-shot timers lead to drop:
 * silence_ restarts on each arrival of data, while whole_ runs from the start. A bad mark, a
 * too-long or malformed message, or a refusal also leads to drop, which aborts the socket and
 * deletes the connection.
 */
#include "app/handoverconnection.h"

#include <QLocalSocket>
#include <QtEndian>

namespace quillbrook {

namespace {

// "QBH2": the layout with the length in front.
constexpr quint32 handOverMark = 0x51424832;
constexpr qsizetype headerSize = 8;
const QByteArray taken("\1");

void appendNumber(QByteArray& bytes, quint32 number) {
    const quint32 bigEndian = qToBigEndian(number);
    bytes.append(reinterpret_cast<const char*>(&bigEndian), sizeof bigEndian);
}

quint32 numberAt(const QByteArray& bytes, qsizetype offset) {
    return qFromBigEndian<quint32>(bytes.constData() + offset);
}

// The paths of a whole message body, or none when it is not one: read once,
// front to back.
std::optional<QStringList> pathsOf(const QByteArray& body) {
    QStringList paths;
    for (qsizetype offset = 0; offset < body.size();) {
        // Fewer than four bytes left cannot hold a length, so the body is cut short and is not a
        // message.
        if (body.size() - offset < 4)
            return std::nullopt;
        const qint64 units = numberAt(body, offset);
        offset += 4;
        // The length is checked against the bytes left before the string is made, so a large count
        // in a short body never allocates; units is 64-bit, so doubling a 32-bit count cannot
        // overflow.
        if (units * 2 > body.size() - offset)
            return std::nullopt;
        QString path(qsizetype(units), Qt::Uninitialized);
        for (qsizetype unit = 0; unit < units; ++unit, offset += 2)
            path[unit] = QChar(qFromBigEndian<quint16>(body.constData() + offset));
        paths.append(path);
    }
    return paths;
}

} // namespace

QByteArray handOverMessage(const QStringList& paths) {
    QByteArray body;
    for (const QString& path : paths) {
        appendNumber(body, quint32(path.size()));
        for (const QChar unit : path) {
            const quint16 bigEndian = qToBigEndian(unit.unicode());
            body.append(reinterpret_cast<const char*>(&bigEndian), sizeof bigEndian);
        }
    }
    QByteArray message;
    appendNumber(message, handOverMark);
    appendNumber(message, quint32(body.size()));
    return message + body;
}

HandOverConnection::HandOverConnection(QLocalSocket* peer, Receiver receiver, QObject* parent)
    : QObject(parent), peer_(peer), receiver_(std::move(receiver)) {
    // As the socket's parent, the connection takes it along when it is deleted.
    peer_->setParent(this);
    for (QTimer* timer : {&silence_, &whole_}) {
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, &HandOverConnection::drop);
    }
    silence_.start(silenceLimit);
    whole_.start(handOverLimit);
    connect(peer_, &QLocalSocket::readyRead, this, &HandOverConnection::read);
    connect(peer_, &QLocalSocket::disconnected, this, &QObject::deleteLater);
    // Bytes already waiting when the connection is made are read at once.
    read();
}

void HandOverConnection::read() {
    if (peer_->bytesAvailable() > 0)
        silence_.start(silenceLimit);
    // At most one byte beyond the largest allowed message is ever held, so an over-long message
    // shows by its size without buffering more.
    received_ += peer_->read(largestHandOver + headerSize + 1 - received_.size());
    if (!expected_ && received_.size() >= headerSize) {
        if (numberAt(received_, 0) != handOverMark || numberAt(received_, 4) > largestHandOver)
            return drop();
        // Example: a header announcing a 10-byte body gives expected_ 18.
        expected_ = headerSize + numberAt(received_, 4);
    }
    if (!expected_ || received_.size() < *expected_)
        return;
    const std::optional<QStringList> paths =
        received_.size() == *expected_ ? pathsOf(received_.sliced(headerSize)) : std::nullopt;
    received_.clear();
    if (!paths || !receiver_ || !receiver_(*paths))
        return drop();
    silence_.stop();
    peer_->write(taken);
    peer_->disconnectFromServer();
}

// The connection's descriptor is closed at once: a flood of them cannot use
// up the program's descriptors.
void HandOverConnection::drop() {
    silence_.stop();
    whole_.stop();
    disconnect(peer_, nullptr, this, nullptr);
    peer_->abort();
    deleteLater();
}

} // namespace quillbrook
