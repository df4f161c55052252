#pragma once

#include "conversion/output/bookdestination.h"
#include "conversion/run/runsettings.h"

#include <QString>
#include <chrono>
#include <memory>

namespace quillbrook {

class ConversionRun;
class PreparedConverter;
class PreparedConverter;
struct InputOutcome;
class Dialogs;
class ProgramLifetime;

// What a run is given once, when it is made.
struct RunContext {
    // Where the run's steps report a failure (the error report).
    Dialogs& dialogs;
    // Ends when the program does; from then on no step runs.
    const ProgramLifetime& lifetime;
    // The folder the zip-extraction component is loaded from.
    QString programFolder;
};

// What a conversion run reads: its inputs and where the results go, as they
// are each time it asks. The defaults are an empty list.
class RunInputs {
public:
    virtual ~RunInputs() = default;

    // The input list, read as it is now: items may be added during a run.
    virtual int itemCount() const { return 0; }
    // The input at a position from 1 to itemCount().
    virtual QString itemText(int /*position*/) const { return {}; }
    // The folder the input at a position came into the list with; empty for a
    // book added on its own.
    virtual QString itemBaseFolder(int /*position*/) const { return {}; }
    // The save options, read anew for each book.
    virtual SaveOptions saveOptions() const { return {}; }
    // The settings the run goes by, read once as it starts.
    virtual RunSettings runSettings() const { return readRunSettings(); }
    // True while a folder add is listing files; a run may not start then.
    virtual bool folderAddGoingOn() const { return false; }
    // A converter prepared before the run, which the run takes over instead
    // of preparing its own; null when there is none.
    virtual std::unique_ptr<PreparedConverter> preparedConverter() { return nullptr; }
};

// What a conversion run tells as it goes: its progress, each input's end,
// its own end, its messages and its question. Each default does nothing;
// the stop question's default is its safe answer, No.
class RunListener {
public:
    virtual ~RunListener() = default;

    // The run a further "Start Converting" and a closing window go to; null
    // once it has ended.
    virtual void setCurrentRun(ConversionRun* /*run*/) {}
    virtual void beginBusy() {}
    virtual void endBusy() {}
    virtual void showWaitPointer() {}

    // The share of the list ended, from 0 to 100.
    virtual void showProgress(int /*percent*/) {}
    // The progress text: the inputs being converted, or the resting text.
    virtual void showProgressText(const QString& /*text*/) {}
    virtual void showRestingProgressText() {}
    // One input's outcome is final: the endedCount-th of the takenCount
    // inputs the run has taken so far.
    virtual void inputFinished(int /*endedCount*/, int /*takenCount*/,
                               const InputOutcome& /*outcome*/) {}
    // The input at a position from 1 to itemCount() has started; later it
    // has ended with its outcome (and its kept log, empty when none was kept).
    virtual void inputStarted(int /*position*/) {}
    virtual void inputEnded(int /*position*/, const InputOutcome& /*outcome*/,
                            const QString& /*keptLog*/) {}
    // The run has ended, just before its final message: it took so many
    // inputs, converted so many of them and went on for so long.
    virtual void runEnded(int /*converted*/, int /*taken*/, std::chrono::milliseconds /*runTime*/) {
    }

    // A message with an OK button: the checks' messages and the final one.
    virtual void showMessage(const QString& /*text*/) {}
    // The question whether to stop the run.
    virtual bool confirmStop(const QString& /*question*/) { return false; }
};

// Both sides of a run's front end in one object, which the run owns. The
// main window is one (app/conversionwindow.cpp), the run without a window
// another; the run itself needs no widgets.
class RunFrontEnd : public RunInputs, public RunListener {};

} // namespace quillbrook
