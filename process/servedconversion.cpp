/*
 * Tracks one book sent to the warm converter server and reports it through the Converter
 * interface. The constructor listens to every server signal and keeps only those whose id is this
 * book's. start asks the server to convert it and sets running_. After that, whichever comes first
 * of childEnded, loseBook or endTree clears running_, so the other two then do nothing and ended
 * is emitted at most once per start.
 */
#include "process/servedconversion.h"

#include "process/subreaper.h"

#include <QCoreApplication>
#include <utility>

namespace quillbrook {

ServedConversion::ServedConversion(ConverterServer& server, const ServedBook& book, QObject* parent)
    : Converter(parent), server_(&server), book_(book) {
    connect(&server, &ConverterServer::ended, this, &ServedConversion::childEnded);
    // A refusal from the server loses only this book, with the server's reason kept as the error
    // text.
    connect(&server, &ConverterServer::notStarted, this, [this](qint64 id, const QString& reason) {
        if (id == book_.id)
            loseBook(QCoreApplication::translate("Quillbrook",
                                                 "the converter server could not start it (%1)")
                         .arg(reason));
    });
    // The worker's pid comes later than start, so processId stays 0 until the server reports it.
    connect(&server, &ConverterServer::started, this, [this](qint64 id, qint64 pid) {
        if (id == book_.id)
            pid_ = pid;
    });
    // serverLost carries no id: every book still running on that server is lost.
    connect(&server, &ConverterServer::serverLost, this,
            [this](const QString& reason) { loseBook(reason); });
}

ServedConversion::~ServedConversion() {
    endTree();
}

bool ServedConversion::start() {
    // server_ is a QPointer, so it is null once the server object is gone and start fails instead
    // of using it.
    if (!server_ || !server_->convert(book_)) {
        errorText_ = QCoreApplication::translate("Quillbrook",
                                                 "the converter server took no request for it");
        return false;
    }
    running_ = true;
    return true;
}

// A book that has ended was swept for strays as it ended; one that was lost
// left nothing behind, since its server ended with everything it started.
void ServedConversion::endTree() {
    // running_ is cleared before the server is asked to end the book, so a later ended or
    // notStarted for this id finds it false and emits nothing.
    if (!std::exchange(running_, false))
        return;
    if (server_)
        server_->endBook(book_.id);
    endStrays();
}

void ServedConversion::childEnded(qint64 id, bool exitedBySignal, int status) {
    if (id != book_.id || !running_)
        return;
    running_ = false;
    endedBySignal_ = exitedBySignal;
    exitStatus_ = status;
    endStrays();
    emit ended();
}

void ServedConversion::loseBook(const QString& reason) {
    if (!running_)
        return;
    running_ = false;
    lost_ = true;
    errorText_ = reason;
    emit ended();
}

} // namespace quillbrook
