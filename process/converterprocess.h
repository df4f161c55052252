#pragma once

#include "process/converter.h"

#include <QProcess>
#include <QString>

namespace quillbrook {

// One converter, started by running its batch file with /bin/sh, driven from
// the event loop. It runs in a process group of its own, so that ending it
// also ends every process it started; it gets a parent-death signal, so that
// it dies with the program even when the program is killed outright; and its
// TMPDIR, TEMP and TMP name the given folder, so that what it leaves behind
// stays where the caller removes it.
class ConverterProcess : public Converter {
    Q_OBJECT

public:
    ConverterProcess(const QString& batchFile, const QString& temporaryFolder,
                     QObject* parent = nullptr);
    // Ends the whole process tree when it is still running.
    ~ConverterProcess() override;

    // False when the shell could not be started.
    bool start() override;
    QString errorText() const override { return process_.errorString(); }
    void endTree() override;
    qint64 processId() const override { return group_; }

    bool endedBySignal() const override { return process_.exitStatus() == QProcess::CrashExit; }
    int exitStatus() const override { return process_.exitCode(); }

private:
    void killGroup();
    void converterFinished();

    QProcess process_;
    qint64 group_ = 0;
    bool endingOnRequest_ = false;
};

} // namespace quillbrook
