#include "process/requestchannel.h"

#include <QSocketNotifier>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace quillbrook {

RequestChannel::RequestChannel(QObject* parent) : QObject(parent) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    programEnd_ = ends[0];
    serverEnd_ = ends[1];
    writable_ = std::make_unique<QSocketNotifier>(programEnd_, QSocketNotifier::Write);
    writable_->setEnabled(false);
    connect(writable_.get(), &QSocketNotifier::activated, this, &RequestChannel::sendUnsent);
}

RequestChannel::~RequestChannel() {
    closeServerEnd();
    close();
}

void RequestChannel::closeServerEnd() {
    if (serverEnd_ >= 0)
        ::close(serverEnd_);
    serverEnd_ = -1;
}

bool RequestChannel::send(const QByteArray& request) {
    if (programEnd_ < 0)
        return false;
    // What has gone out is dropped once it is most of the buffer, so that a
    // long wait for the server costs no more than the bytes it holds.
    if (sentUpTo_ > unsent_.size() / 2) {
        unsent_.remove(0, sentUpTo_);
        sentUpTo_ = 0;
    }
    unsent_ += request;
    sendUnsent();
    return programEnd_ >= 0;
}

void RequestChannel::sendUnsent() {
    while (sentUpTo_ < unsent_.size()) {
        // MSG_NOSIGNAL: a server that has gone is told by its end, not by
        // SIGPIPE ending the program.
        const ssize_t sent =
            ::send(programEnd_, unsent_.constData() + sentUpTo_, size_t(unsent_.size() - sentUpTo_),
                   MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            writable_->setEnabled(true);
            return;
        }
        if (sent <= 0) {
            close();
            return;
        }
        sentUpTo_ += sent;
    }
    unsent_.clear();
    sentUpTo_ = 0;
    writable_->setEnabled(false);
}

void RequestChannel::close() {
    if (programEnd_ < 0)
        return;
    writable_.reset();
    ::close(programEnd_);
    programEnd_ = -1;
    unsent_.clear();
    sentUpTo_ = 0;
}

} // namespace quillbrook
