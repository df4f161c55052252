#include "conversion/run/inputconversion.h"

#include "conversion/output/stagedoutput.h"
#include "conversion/reasons/logreason.h"
#include "conversion/reasons/plainreasons.h"
#include "conversion/reasons/runoutcomes.h"
#include "conversion/run/preparedconverter.h"
#include "core/failure.h"
#include "core/handledoperation.h"
#include "filesystem/paths.h"
#include "mobicheck/mobicheck.h"
#include "process/converter.h"
#include "process/converterprocess.h"
#include "process/converterserver.h"
#include "process/servedconversion.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <functional>

namespace quillbrook {

namespace {

// One piece of the batch line, taken literally by the shell whatever it holds.
QString shellQuoted(QString piece) {
    piece.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + piece + QLatin1Char('\'');
}

// Runs the action; when it fails, returns the reason the input is listed with.
QString reasonIfFailing(const std::function<void()>& action) {
    try {
        action();
        return {};
    } catch (const Failure& failure) {
        return failureReason(failure);
    }
}

// The book goes on through the per-book launcher; the reason goes to the error stream.
void reportFallBack(const QString& input, const QString& reason) {
    qWarning("%s", qUtf8Printable(
                       QCoreApplication::translate(
                           "Quillbrook", "Quillbrook: %1 goes through the per-book launcher: %2")
                           .arg(input, reason)));
}

} // namespace

InputConversion::InputConversion(int position, QString input, ConversionTarget target,
                                 const PreparedConverter& converter, HandledOperation& op)
    : position_(position), input_(std::move(input)), target_(std::move(target)), op_(op),
      launcher_(converter.launcher()), temporaryFolder_(converter.temporaryFolder()),
      logFile_(converter.workingFile(QStringLiteral("debug-%1.txt").arg(position))),
      batchFile_(converter.workingFile(QStringLiteral("Convert-%1.bat").arg(position))),
      stagedFile_(converter.workingFile(QStringLiteral("result-%1.epub").arg(position))),
      server_(converter.server()) {}

InputConversion::~InputConversion() = default;

void InputConversion::start() {
    launch(Launch::first);
}

// The one way a converter starts. The batch file is written also for the
// warm converter: a book it loses goes through the launcher, into the same
// open output folder.
void InputConversion::launch(Launch how) {
    QString problem = how == Launch::afterWaiting ? QString() : writeBatchFile();
    if (op_.abandoned())
        return;
    if (problem.isEmpty() && how == Launch::first && server_ && server_->isStarting()) {
        state_ = State::awaitingServer;
        connect(server_, &ConverterServer::ready, this, &InputConversion::serverSettled);
        connect(server_, &ConverterServer::failed, this, &InputConversion::serverSettled);
        return;
    }
    if (problem.isEmpty())
        problem = startConverter(how == Launch::launcherOnly);
    settle(problem);
}

void InputConversion::serverSettled() {
    if (state_ != State::awaitingServer)
        return;
    disconnect(server_, nullptr, this, nullptr);
    launch(Launch::afterWaiting);
}

// Running from now on, or ended for the reason the converter could not start.
void InputConversion::settle(const QString& problem) {
    if (op_.abandoned())
        return;
    quietFor_.start();
    runningFor_.start();
    logSize_ = -1;
    if (problem.isEmpty()) {
        state_ = State::running;
        return;
    }
    removeWorkingFiles();
    end({false, problem});
}

// The batch line is a shell line: every piece is quoted so that nothing in a
// path is run, the log takes both output streams, "exec" makes the converter
// the process that dies with the program, and the closing comment swallows
// the carriage return that ends every line the program writes.
QString InputConversion::writeBatchFile() {
    if (QString problem = reasonIfFailing([&] {
            staged_ = std::make_unique<StagedOutput>(target_.folder, target_.output, stagedFile_);
        });
        !problem.isEmpty())
        return problem;
    QString command;
    QString arguments;
    op_.step(162, [&] { command = shellQuoted(launcher_); });
    op_.step(164, [&] {
        arguments = shellQuoted(input_) + QLatin1Char(' ') + shellQuoted(staged_->path());
        for (const QString& argument : target_.calibreArguments)
            arguments += QLatin1Char(' ') + shellQuoted(argument);
    });
    op_.step(166, [&] {
        arguments += QStringLiteral(" > ") + shellQuoted(logFile_) + QStringLiteral(" 2>&1 #");
    });
    // A batch file that could not be written is never run: its path is not a command line.
    try {
        WriteTextFile(QStringLiteral("exec ") + command + QLatin1Char(' ') + arguments, batchFile_);
    } catch (const Failure& failure) {
        return batchFileReason(failure);
    }
    return {};
}

// The warm converter's child when it is ready and takes the book, otherwise
// the per-book launcher.
QString InputConversion::startConverter(bool launcherOnly) {
    if (op_.abandoned())
        return {};
    QString problem;
    bool started = false;
    op_.step(172, [&] {
        started =
            (!launcherOnly && server_ && server_->isReady() && startOne(true)) || startOne(false);
        if (!started)
            problem = converterNotStartedReason(converter_->errorText());
    });
    if (!started && problem.isEmpty())
        problem = converterNotStartedReason();
    return problem;
}

// A warm converter that takes no request for the book leaves it to the launcher.
bool InputConversion::startOne(bool served) {
    if (served)
        converter_ = std::make_unique<ServedConversion>(
            *server_, ServedBook{position_, input_, staged_->path(), logFile_, temporaryFolder_,
                                 target_.calibreArguments});
    else
        converter_ = std::make_unique<ConverterProcess>(batchFile_, temporaryFolder_);
    connect(converter_.get(), &Converter::ended, this, &InputConversion::converterEnded);
    if (converter_->start())
        return true;
    if (served)
        reportFallBack(input_, converter_->errorText());
    return false;
}

// A lost book starts afresh: a new staged output, so that nothing the lost
// child wrote can count as the launcher's result.
void InputConversion::relaunch() {
    reportFallBack(input_, converter_->errorText());
    state_ = State::judging;
    converter_->disconnect(this);
    lost_ = std::move(converter_);
    launch(Launch::launcherOnly);
}

void InputConversion::converterEnded() {
    if (state_ != State::running)
        return;
    if (converter_->lost())
        return relaunch();
    state_ = State::judging;
    emit converterFreed();
    if (op_.abandoned())
        return;
    bool converted = false;
    op_.exitIf(174, [&] {
        converted =
            !converter_->endedBySignal() && converter_->exitStatus() == 0 && staged_->written();
        return converted;
    });
    QString reason =
        converted ? reasonIfFailing([&] { staged_->moveOverOutput(input_); }) : QString();
    // A failed move is the program's own; the converter's log then tells of a success.
    const bool converterFailed = !converted;
    converted = converted && reason.isEmpty();
    if (!converted && reason.isEmpty())
        reason = reasonFromLog();
    removeWorkingFiles(converterFailed);
    end({converted, reason, converterFailed ? logFile_ : QString()});
}

// The last log line that mentions an error; without one, the last line the
// converter wrote; with an empty log, how the converter ended. The log is read
// as a stream: a log of any size costs no more memory than one cut line. A
// book locked with DRM is named so whatever calibre's line says, since calibre
// stumbles over some locked books before it looks at their encryption.
QString InputConversion::reasonFromLog() {
    QString errorText;
    LogReasonLines lines;
    const auto reasonOfLine = [this](const QString& line) {
        return isLockedWithDrm(input_) ? lockedBookReason(line) : plainReason(line);
    };
    op_.step(176, [&] { errorText.clear(); });
    if (!op_.exitIf(178, [&] { return !PathExists(logFile_); }))
        op_.step(180, [&] { lines = reasonLinesOfLog(logFile_); });
    if (!lines.lastErrorLine.isEmpty())
        op_.step(186, [&] { errorText = reasonOfLine(lines.lastErrorLine); });
    if (errorText.isEmpty())
        op_.step(304, [&] {
            errorText =
                lines.lastNonEmptyLine.isEmpty()
                    ? reasonFromEnding(converter_->endedBySignal(), converter_->exitStatus())
                    : reasonOfLine(lines.lastNonEmptyLine);
        });
    return errorText;
}

bool InputConversion::silentFor(qint64 milliseconds) {
    if (state_ != State::running)
        return false;
    const qint64 logSize = QFileInfo(logFile_).size();
    if (logSize != logSize_) {
        logSize_ = logSize;
        quietFor_.restart();
        return false;
    }
    return quietFor_.elapsed() >= milliseconds;
}

qint64 InputConversion::runningMilliseconds() const {
    return state_ == State::running ? runningFor_.elapsed() : 0;
}

qint64 InputConversion::converterProcess() const {
    if (state_ != State::running)
        return 0;
    return converter_ ? converter_->processId() : 0;
}

// The log of a hung converter shows what it was doing when it stopped writing.
void InputConversion::endAsHung(const QString& reason) {
    if (!endConverter(true))
        return;
    end({false, reason, logFile_});
}

bool InputConversion::stop() {
    return endConverter(false);
}

bool InputConversion::endConverter(bool keepingLog) {
    if (state_ != State::running && state_ != State::awaitingServer)
        return false;
    state_ = State::judging;
    if (server_)
        disconnect(server_, nullptr, this, nullptr);
    if (converter_)
        converter_->endTree();
    removeWorkingFiles(keepingLog);
    state_ = State::ended;
    return true;
}

// Plain removals: the usual quiet delete lets window events through, which
// would let further converter ends run in the middle of this one.
void InputConversion::removeWorkingFiles(bool keepingLog) {
    if (!keepingLog)
        op_.step(192, [&] { QFile::remove(logFile_); });
    op_.step(194, [&] { QFile::remove(batchFile_); });
}

void InputConversion::end(const ConversionEnd& end) {
    state_ = State::ended;
    emit done(end);
}

} // namespace quillbrook
