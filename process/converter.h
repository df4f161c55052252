#pragma once

#include <QObject>
#include <QString>

namespace quillbrook {

// One book's converter, driven from the event loop: the per-book launcher
// (ConverterProcess) or a child of the warm converter (ServedConversion).
// A run holds either through this type and treats both alike.
class Converter : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // False when the converter could not be started; errorText() then says why.
    virtual bool start() = 0;
    // Ends the converter with everything it started and waits for it; no
    // ended() follows.
    virtual void endTree() = 0;
    // The converter's process, which leads its process group; 0 while none
    // is known to run.
    virtual qint64 processId() const = 0;

    // How the converter ended: its exit status, or the signal that ended it.
    virtual bool endedBySignal() const = 0;
    virtual int exitStatus() const = 0;
    virtual QString errorText() const = 0;
    // The converter gave the book up without converting it, so it belongs to
    // the per-book launcher; errorText() says why, and no exit status is known.
    virtual bool lost() const { return false; }

signals:
    // The converter has ended, and what it left running has been ended too;
    // or the book was lost.
    void ended();
};

} // namespace quillbrook
