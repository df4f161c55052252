/*
 * Runs the numbered steps of one user operation so that a Failure thrown by a step is shown as an
 * error report instead of escaping: the report names the operation's location and the step number.
 * Each step first checks abandoned(); once that holds, no further action runs. The callers read
 * each step's return to decide whether to go on. The locations give the report's location text and
 * whether it ends with the request to email a screenshot.
 */
#include "core/handledoperation.h"

#include "core/apptitle.h"
#include "core/dialogs.h"
#include "core/failure.h"

#include <QCoreApplication>

namespace quillbrook {

namespace locations {
namespace {
// The text ends with a blank, since composeErrorReport puts "at line" straight after it.
OperationLocation formHandler(const char* handler) {
    return {QStringLiteral("in Ferncastle2021/08/31.Form1.") + QLatin1String(handler) +
                QLatin1Char(' '),
            true};
}
} // namespace

// The one location whose reports leave out the support sentence.
const OperationLocation formLoad{QStringLiteral("in Ferncastle2021/08/31.Form1.Form_Load "), false};
const OperationLocation addFiles = formHandler("PushButton1_Click");
const OperationLocation startConverting = formHandler("PushButton2_Click");
const OperationLocation addFolder = formHandler("PushButton4_Click");
const OperationLocation clearList = formHandler("PushButton6_Click");
const OperationLocation loadSamples = formHandler("PushButton7_Click");
const OperationLocation chooseOutputFolder = formHandler("PushButton9_Click");
const OperationLocation folderScan{
    QStringLiteral("in Marrowgate2021/08/31.AddFolder.GetSubDirectories2016 "), true};
} // namespace locations

QString composeErrorReport(const QString& description, const OperationLocation& location,
                           int step) {
    QString text = description + QStringLiteral("\r\n") + location.text +
                   QStringLiteral("at line ") + QString::number(step);
    if (location.supportSentence)
        text += QCoreApplication::translate("Quillbrook",
                                            "\r\rPlease email screenshot of this message to ") +
                supportAddress;
    return text;
}

HandledOperation::HandledOperation(Dialogs& dialogs, const ProgramLifetime& lifetime,
                                   const OperationLocation& location)
    : dialogs_(dialogs), lifetime_(lifetime), location_(location) {}

bool HandledOperation::step(int number, const std::function<void()>& action) {
    return run(number, 0, action);
}

bool HandledOperation::stepPassing(int number, int passedFailure,
                                   const std::function<void()>& action) {
    return run(number, passedFailure, action);
}

// When the condition itself fails, the reported failure counts as the condition holding unless the
// operation is abandoned, so the guarded steps still run.
bool HandledOperation::when(int number, const std::function<bool()>& condition) {
    bool holds = true;
    return run(number, 0, [&] { holds = condition(); }) ? holds : !abandoned();
}

// A condition that fails is reported and counts as not holding, so the operation goes on;
// abandoning always counts as a reason to leave.
bool HandledOperation::exitIf(int number, const std::function<bool()>& condition) {
    bool holds = false;
    run(number, 0, [&] { holds = condition(); });
    return holds || abandoned();
}

// A Failure whose number equals a non-zero passedFailure is rethrown unreported, for the caller to
// handle; 0 passes none. No report is shown once the operation is abandoned. The result is true
// only when the action ended without a failure and the operation is still not abandoned.
bool HandledOperation::run(int number, int passedFailure, const std::function<void()>& action) {
    if (abandoned())
        return false;
    try {
        action();
        return !abandoned();
    } catch (const Failure& failure) {
        if (passedFailure != 0 && failure.number() == passedFailure)
            throw;
        if (!abandoned())
            dialogs_.errorReport(composeErrorReport(failure.description(), location_, number));
    }
    return false;
}

} // namespace quillbrook
