#pragma once

#include "process/converter.h"
#include "process/converterserver.h"

#include <QPointer>
#include <QString>

namespace quillbrook {

// One book converted by the warm converter. It is lost() when the server
// refused the book or ended before the book did.
class ServedConversion : public Converter {
    Q_OBJECT

public:
    ServedConversion(ConverterServer& server, const ServedBook& book, QObject* parent = nullptr);
    // Ends the worker converting the book, with its process group, when it is still running.
    ~ServedConversion() override;

    // False when the server took no request for the book.
    bool start() override;
    QString errorText() const override { return errorText_; }
    // Ends the worker converting the book, with its whole process group.
    void endTree() override;
    qint64 processId() const override { return pid_; }

    bool endedBySignal() const override { return endedBySignal_; }
    int exitStatus() const override { return exitStatus_; }
    bool lost() const override { return lost_; }

private:
    void childEnded(qint64 id, bool exitedBySignal, int status);
    void loseBook(const QString& reason);

    QPointer<ConverterServer> server_;
    ServedBook book_;
    QString errorText_;
    bool running_ = false;
    bool endedBySignal_ = false;
    int exitStatus_ = 0;
    bool lost_ = false;
    qint64 pid_ = 0;
};

} // namespace quillbrook
