/*
 * Runs the warm converter server as a child on calibre's Python and holds a line protocol with it.
 * NUL-separated requests go out over the request channel, and newline-ended answers come back on
 * the child's standard output. The state moves from NotStarted through Starting and Ready to
 * Ended. A server that never got ready ends through giveUp with failed(), while a ready server
 * that ends or answers wrongly is ended with serverLost(). books_ holds each id asked for with its
 * worker's pid, so that end() can kill the workers' groups itself. Standard error is kept, cut to
 * its tail, to give the server's last line as part of a reason.
 */
#include "process/converterserver.h"

#include "process/shelllaunch.h"
#include "process/subreaper.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>

namespace quillbrook {

namespace {

// The kernel reads no more of a script's first line than this.
constexpr qint64 firstLineLimit = 256;
// The server's last words that are kept for a reason.
constexpr qsizetype errorOutputKept = 8192;
// How long the server may take to end its workers when told to go.
constexpr int endingLimitMs = 3000;

// When problem is not empty, program and arguments are empty and the server must not be started.
struct ServerCommand {
    QString program;
    QStringList arguments;
    QString problem;
};

bool namesPython(const QString& name) {
    // Matches "python", "python3" and "python3.11", but not "pythonw" or a full path; callers pass
    // only the file name.
    static const QRegularExpression python(QStringLiteral("^python[0-9.]*$"));
    return python.match(name).hasMatch();
}

// The command that runs the server script on the Python that calibre's
// ebook-convert names on its first line ("#!interpreter [argument]", as the
// kernel reads it), so that the server sees calibre's own modules.
ServerCommand serverCommand(const QString& serverScript) {
    const QString ebookConvert = QStandardPaths::findExecutable(QStringLiteral("ebook-convert"));
    if (ebookConvert.isEmpty())
        return {{},
                {},
                QCoreApplication::translate("Quillbrook", "calibre's ebook-convert was not found")};
    QFile script(ebookConvert);
    if (!script.open(QIODevice::ReadOnly))
        return {{},
                {},
                QCoreApplication::translate("Quillbrook", "%1 could not be read (%2)")
                    .arg(ebookConvert, script.errorString())};
    const QByteArray firstLine = script.readLine(firstLineLimit).trimmed();
    // mid(2) drops the "#!", which is checked only below. "#!/usr/bin/env python3" gives
    // interpreter "/usr/bin/env" with argument "python3". "#!/usr/bin/python3" has no space, so
    // left(-1) keeps the whole string and the argument is empty.
    const QString interpreterLine = QFile::decodeName(firstLine.mid(2).trimmed());
    // Only the first whitespace splits, so everything after the interpreter stays one argument.
    const qsizetype space = interpreterLine.indexOf(QRegularExpression(QStringLiteral("\\s")));
    const QString interpreter = interpreterLine.left(space);
    const QString argument = space < 0 ? QString() : interpreterLine.mid(space).trimmed();
    const QString interpreterName = QFileInfo(interpreter).fileName();
    const bool python = namesPython(interpreterName) ||
                        (interpreterName == QLatin1String("env") && namesPython(argument));
    if (!firstLine.startsWith("#!") || !python)
        return {{},
                {},
                QCoreApplication::translate("Quillbrook", "%1 is not calibre's Python script")
                    .arg(ebookConvert)};
    QStringList arguments;
    if (!argument.isEmpty())
        arguments << argument;
    // The server script is given ebook-convert's own path after its own.
    arguments << serverScript << ebookConvert;
    return {interpreter, arguments, {}};
}

// Builds the tail of a reason, e.g. "it ended with exit status 2".
QString endDescription(QProcess::ExitStatus status, int code) {
    return status == QProcess::CrashExit
               ? QCoreApplication::translate("Quillbrook", "it was ended by signal %1").arg(code)
               : QCoreApplication::translate("Quillbrook", "it ended with exit status %1")
                     .arg(code);
}

// A NUL would split a field of the NUL-separated request, so convert refuses any book that holds
// one.
bool holdsNul(const QString& text) {
    return text.contains(QChar(0));
}

// Every field, the last included, ends with a NUL.
void appendField(QByteArray& request, const QByteArray& field) {
    request += field;
    request += '\0';
}

} // namespace

ConverterServer::ConverterServer(const QString& serverScript, const QString& temporaryFolder,
                                 QObject* parent)
    : QObject(parent), serverScript_(serverScript) {
    process_.setProcessEnvironment(environmentWithTemporaryFolder(temporaryFolder));
    // The server end of the request channel goes into the child's setup, and start() then closes
    // this process's copy of it.
    setUpOwnGroup(process_, requests_.serverEnd());
    readyTimer_.setSingleShot(true);
    connect(&readyTimer_, &QTimer::timeout, this, &ConverterServer::readyTimedOut);
    connect(&process_, &QProcess::readyReadStandardOutput, this, &ConverterServer::readAnswers);
    connect(&process_, &QProcess::readyReadStandardError, this, &ConverterServer::keepErrorOutput);
    connect(&process_, &QProcess::finished, this, &ConverterServer::serverFinished);
    // Queued, so that failed() never comes from inside start().
    connect(
        &process_, &QProcess::errorOccurred, this,
        [this](QProcess::ProcessError error) {
            // Only a failed start is handled here; any other end of the process reaches
            // serverFinished through finished.
            if (error == QProcess::FailedToStart)
                giveUp(QCoreApplication::translate("Quillbrook",
                                                   "the converter server could not be started (%1)")
                           .arg(process_.errorString()));
        },
        Qt::QueuedConnection);
}

ConverterServer::~ConverterServer() {
    end();
}

void ConverterServer::start(std::chrono::milliseconds readyLimit) {
    // A second call does nothing, so the command and the timer are set up once.
    if (state_ != State::NotStarted)
        return;
    state_ = State::Starting;
    ServerCommand command = serverCommand(serverScript_);
    // The channel is checked only after a command was found, so the first problem is the one
    // reported.
    if (command.problem.isEmpty() && requests_.serverEnd() < 0)
        command.problem = QCoreApplication::translate(
            "Quillbrook", "no channel for the converter server's requests could be made");
    if (!command.problem.isEmpty()) {
        // Deferred to the event loop for the same reason the error connection is queued.
        QTimer::singleShot(0, this, [this, problem = command.problem] { giveUp(problem); });
        return;
    }
    // The timer starts before the process, so the time the process takes to start counts against
    // readyLimit.
    readyTimer_.start(readyLimit);
    process_.start(command.program, command.arguments);
    requests_.closeServerEnd();
    // When the start fails, serverGroup_ stays 0 and the queued FailedToStart handler gives up.
    if (process_.waitForStarted(-1)) {
        serverGroup_ = process_.processId();
        rememberConverter(serverGroup_);
    }
}

bool ConverterServer::convert(const ServedBook& book) {
    // A duplicate id is refused, because answers are matched to books by id alone.
    if (state_ != State::Ready || books_.contains(book.id))
        return false;
    const QString fields[] = {book.input, book.output, book.logFile, book.temporaryFolder};
    if (std::any_of(std::begin(fields), std::end(fields), holdsNul) ||
        std::any_of(book.calibreArguments.begin(), book.calibreArguments.end(), holdsNul))
        return false;
    // For id 7 with two calibre arguments the request is "convert", "7", input, output, log file,
    // temporary folder, "2", then the two arguments, each followed by a NUL.
    QByteArray request;
    appendField(request, "convert");
    appendField(request, QByteArray::number(book.id));
    for (const QString& field : fields)
        appendField(request, QFile::encodeName(field));
    appendField(request, QByteArray::number(book.calibreArguments.size()));
    for (const QString& argument : book.calibreArguments)
        appendField(request, QFile::encodeName(argument));
    if (!requests_.send(request))
        return false;
    // The pid stays 0 until the server answers "started".
    books_.insert(book.id, 0);
    return true;
}

// Through the server, which alone knows whether the book's worker still
// converts it or has gone on to another book.
void ConverterServer::endBook(qint64 id) {
    // Ids that are not tracked, or a server that is not ready, are ignored, and a failed send is
    // not reported.
    if (state_ != State::Ready || !books_.contains(id))
        return;
    QByteArray request;
    appendField(request, "end");
    appendField(request, QByteArray::number(id));
    requests_.send(request);
}

void ConverterServer::end() {
    // A server never started has nothing to end, and a second call returns at once; this lets the
    // destructor, giveUp and the answer handlers all call it.
    if (state_ == State::Ended || state_ == State::NotStarted)
        return;
    // Taken before state_ changes, because it decides below whether the server is asked to go.
    const bool serving = state_ == State::Ready;
    state_ = State::Ended;
    readyTimer_.stop();
    // Keeps serverFinished and readAnswers from running during the waits below, so no signal
    // follows end().
    disconnect(&process_, nullptr, this, nullptr);
    killBookGroups();
    books_.clear();
    // Told to go, a serving server ends every worker it has, also those
    // whose start has not been read here yet. Before it is ready it has none,
    // and it reads no requests.
    if (process_.state() != QProcess::NotRunning) {
        if (serving) {
            requests_.close();
            // The server gets at most three seconds to end its workers; its group is then killed
            // anyway and waited for without a limit.
            process_.waitForFinished(endingLimitMs);
        }
        killProcessGroup(serverGroup_);
        process_.waitForFinished(-1);
    }
    forgetConverter(serverGroup_);
    endStrays();
}

void ConverterServer::readAnswers() {
    // Stops once an answer has ended or failed the server, so no further lines are taken.
    while (state_ == State::Starting || state_ == State::Ready) {
        if (!process_.canReadLine())
            return;
        QByteArray line = process_.readLine();
        // canReadLine guarantees a whole line, so the last byte is the newline.
        line.chop(1);
        if (!takeAnswer(line)) {
            const QString reason =
                QCoreApplication::translate(
                    "Quillbrook", "the converter server gave an answer it should not (%1)")
                    .arg(QString::fromUtf8(line.left(200)));
            if (state_ == State::Starting) {
                giveUp(reason);
            } else {
                end();
                emit serverLost(reason);
            }
        }
    }
}

// One answer line: "ready", "started <id> <pid>", "ended <id> exit|signal
// <n>" or "error <id> <reason>". False when the line is none of these.
bool ConverterServer::takeAnswer(const QByteArray& line) {
    const QList<QByteArray> words = line.split(' ');
    // "ready" counts only while Starting; a second "ready" falls through and is a wrong answer.
    if (line == "ready" && state_ == State::Starting) {
        state_ = State::Ready;
        readyTimer_.stop();
        // What the server says from now on may explain its end.
        errorOutput_.clear();
        emit ready();
        return true;
    }
    // Every other answer needs an id and at least one more word, and it counts only after the
    // server is ready.
    if (words.size() < 3 || state_ != State::Ready)
        return false;
    bool idRead = false;
    const qint64 id = words[1].toLongLong(&idRead);
    if (!idRead)
        return false;
    if (words[0] == "error") {
        books_.remove(id);
        // The reason is the rest of the line with its spaces. For "error 7 no such file" that is
        // mid(5 + 1 + 2), "no such file".
        emit notStarted(id, QString::fromUtf8(line.mid(words[0].size() + words[1].size() + 2)));
        return true;
    }
    bool numberRead = false;
    // The last word is the pid for "started" and the status or signal number for "ended".
    const qint64 number = words.constLast().toLongLong(&numberRead);
    if (!numberRead)
        return false;
    // A pid must be positive, so the 0 that books_ uses for "not started yet" never looks like a
    // worker.
    if (words[0] == "started" && words.size() == 3 && number > 0) {
        bookStarted(id, number);
        return true;
    }
    // "ended 7 signal 9" gives bookEnded(7, true, 9).
    if (words[0] == "ended" && words.size() == 4 && (words[2] == "exit" || words[2] == "signal")) {
        bookEnded(id, words[2] == "signal", int(number));
        return true;
    }
    return false;
}

void ConverterServer::bookStarted(qint64 id, qint64 pid) {
    // A start for an id already ended or refused is ignored, and no started() follows for it.
    if (!books_.contains(id))
        return;
    books_[id] = pid;
    emit started(id, pid);
}

// The worker goes on to the next book; the server ends its process group
// when it ends, with whatever a book left running in it.
void ConverterServer::bookEnded(qint64 id, bool exitedBySignal, int status) {
    // Only a tracked id emits ended(), so each book ends at most once.
    if (books_.remove(id) == 0)
        return;
    emit ended(id, exitedBySignal, status);
}

void ConverterServer::serverFinished() {
    // Takes what is left on standard error so that the last line can go into the reason.
    keepErrorOutput();
    QString reason = endDescription(process_.exitStatus(), process_.exitCode());
    if (const QString lastWords = lastErrorLine(); !lastWords.isEmpty())
        reason += QStringLiteral(" (") + lastWords + QLatin1Char(')');
    if (state_ == State::Starting) {
        giveUp(QCoreApplication::translate("Quillbrook",
                                           "the converter server ended before it was ready: ") +
               reason);
        return;
    }
    // end() disconnects the process first, so serverLost() is the only signal that follows.
    end();
    emit serverLost(QCoreApplication::translate("Quillbrook", "the converter server ended: ") +
                    reason);
}

void ConverterServer::readyTimedOut() {
    // The interval is in milliseconds, e.g. 2500 reads as "2.5 seconds".
    giveUp(QCoreApplication::translate("Quillbrook",
                                       "the converter server was not ready within %1 seconds")
               .arg(double(readyTimer_.interval()) / 1000.0));
}

void ConverterServer::keepErrorOutput() {
    errorOutput_ += process_.readAllStandardError();
    // Only the last 8192 bytes are kept; with 10000 gathered, the first 1808 are dropped.
    if (errorOutput_.size() > errorOutputKept)
        errorOutput_.remove(0, errorOutput_.size() - errorOutputKept);
}

QString ConverterServer::lastErrorLine() const {
    // Trimming first skips a trailing newline, so the last line with text is taken; with no output
    // the result is empty.
    const QList<QByteArray> lines = errorOutput_.trimmed().split('\n');
    return QString::fromUtf8(lines.constLast().trimmed());
}

void ConverterServer::killBookGroups() {
    for (const qint64 pid : std::as_const(books_))
        killProcessGroup(pid);
}

// Does nothing once Ended, so only the first failure is reported.
void ConverterServer::giveUp(const QString& reason) {
    if (state_ == State::Ended)
        return;
    end();
    state_ = State::Ended;
    emit failed(reason);
}

} // namespace quillbrook
