/*
 * Runs conversions from the command line without a window. convertWithoutWindow adds paths from a
 * file list when asked, expands the paths into HeadlessInputs (folders walked, shards filtered)
 * and gives them to HeadlessConversions. HeadlessConversions starts a ConversionRun with a
 * FrontEnd that serves the inputs by 1-based position and prints a line for each book and each
 * message. Through runChanged it tracks the current run, counts taken and ended books, and calls
 * its idle callback when a run finishes, which quits the event loop. A termination signal ends the
 * lifetime, abandons the run and quits too; the exit status comes from the counts, the signal and
 * any printed dialog.
 */
#include "app/headlessrun.h"

#include "app/commandline.h"
#include "app/filelistinput.h"
#include "app/terminationsignals.h"
#include "conversion/reasons/runoutcomes.h"
#include "conversion/run/conversionrun.h"
#include "core/dialogs.h"
#include "core/handledoperation.h"
#include "dialogs/qtdialogs.h"
#include "filelist/addfolder.h"
#include "filelist/filedrop.h"
#include "filesystem/nativenames.h"
#include "filesystem/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <cstdio>

namespace quillbrook {

namespace {

void printOn(std::FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    // Flushed after each write, so each line comes out as it is produced.
    std::fflush(stream);
}

void printOn(std::FILE* stream, const QString& text) {
    printOn(stream, text.toLocal8Bit());
}

// Why a book was not converted, for its JSON object.
QString reasonOf(const InputOutcome& outcome) {
    if (!outcome.skipped)
        return outcome.error;
    if (outcome.failedBefore)
        return QCoreApplication::translate("Quillbrook", "it failed before and has not changed.");
    return QCoreApplication::translate("Quillbrook", "its EPUB is newer than the book.");
}

// The counting lines at the top of a final message: all of it up to the
// first empty line.
QString countingLines(const QString& message) {
    // Example: "3 converted\n1 failed\n\nDetails" gives its first two lines; a message with no
    // empty line is kept whole.
    const qsizetype gap = message.indexOf(QStringLiteral("\n\n"));
    return gap < 0 ? message : message.left(gap);
}

} // namespace

void HeadlessInputs::append(const QString& path, const QString& baseFolder) {
    paths.append(path);
    baseFolders.append(baseFolder);
}

// The run's front end without a window: the list is the books given so far,
// the output goes to one folder or beside each book, progress is one line
// per finished book, and the messages are printed.
class HeadlessConversions::FrontEnd : public RunFrontEnd {
public:
    FrontEnd(HeadlessConversions& owner, std::shared_ptr<const HeadlessInputs> inputs)
        : owner_(owner), request_(owner.request_), inputs_(std::move(inputs)) {}

    int itemCount() const override { return int(inputs_->paths.size()); }
    // Positions are 1-based: position 1 is paths[0].
    QString itemText(int position) const override { return inputs_->paths.at(position - 1); }
    QString itemBaseFolder(int position) const override {
        return inputs_->baseFolders.at(position - 1);
    }

    SaveOptions saveOptions() const override {
        // With an output folder the books are saved there; without one they are saved beside each
        // book, so the first and third values are always opposites.
        const bool toFolder = !request_.outputFolder.isEmpty();
        return {toFolder,
                request_.outputFolder,
                !toFolder,
                request_.keepSubfolders,
                request_.skipConverted || request_.watch,
                request_.skipFailed};
    }
    RunSettings runSettings() const override {
        RunSettings settings = readRunSettings();
        // request_.jobs, when set, replaces the stored number of simultaneous conversions.
        settings.simultaneousConversions = request_.jobs.value_or(settings.simultaneousConversions);
        settings.choices = request_.choices;
        return settings;
    }

    void setCurrentRun(ConversionRun* run) override { owner_.runChanged(run); }
    void inputFinished(int endedCount, int takenCount, const InputOutcome& outcome) override {
        const BookStatus status = statusOf(outcome);
        owner_.counts_.count(status);
        // Counted per path, so reportCutOff can tell which copies of a path given twice are still
        // open.
        ++owner_.ended_[outcome.input];
        if (request_.json)
            printOn(stdout, jsonBookLine(outcome, reasonOf(outcome)));
        const bool failed = !outcome.converted && !outcome.skipped;
        // In quiet mode only failures are printed.
        if (request_.quiet && !failed)
            return;
        // Example: the 3rd book to end of 10 taken gives "[3/10] ".
        const QString count = QStringLiteral("[%1/%2] ").arg(endedCount).arg(takenCount);
        if (outcome.converted)
            return printOn(stderr, count + QCoreApplication::translate("Quillbrook", "converted ") +
                                       outcome.input + '\n');
        if (outcome.skipped)
            return printOn(stderr, count + QCoreApplication::translate("Quillbrook", "skipped ") +
                                       outcome.input + '\n');
        printOn(stderr, count + QCoreApplication::translate("Quillbrook", "failed ") +
                            outcome.input + QStringLiteral(": ") + outcome.error + '\n');
    }

    void showMessage(const QString& text) override {
        const QString shown = displayedText(text);
        // With JSON on, messages go to stderr, so stdout keeps only JSON lines.
        printOn(request_.json ? stderr : stdout,
                (request_.quiet ? countingLines(shown) : shown) + QLatin1Char('\n'));
    }

private:
    HeadlessConversions& owner_;
    const ConvertRequest& request_;
    const std::shared_ptr<const HeadlessInputs> inputs_;
};

HeadlessConversions::HeadlessConversions(const ConvertRequest& request, PrintingDialogs& dialogs,
                                         const ProgramLifetime& lifetime)
    : request_(request), dialogs_(dialogs), lifetime_(lifetime) {}

HeadlessConversions::~HeadlessConversions() {
    // A run still going is ended before the object it reports to goes away.
    abandon();
}

void HeadlessConversions::start(HeadlessInputs inputs) {
    if (lifetime_.ended())
        return;
    // taken_ adds up across runs, while ended_ starts again with each run.
    taken_ += int(inputs.paths.size());
    ended_.clear();
    inputs_ = std::make_shared<HeadlessInputs>(std::move(inputs));
    const RunContext context{dialogs_, lifetime_, QCoreApplication::applicationDirPath()};
    // run_ is set only when the run reports itself through setCurrentRun.
    auto* run = new ConversionRun(context, std::make_unique<FrontEnd>(*this, inputs_), &runOwner_);
    run->start();
}

void HeadlessConversions::add(const QString& path, const QString& baseFolder) {
    // With no run going, the path starts a run of its own; otherwise it joins the shared inputs
    // the running front end already reads, so its item count grows.
    if (!run_) {
        HeadlessInputs inputs;
        inputs.append(path, baseFolder);
        return start(std::move(inputs));
    }
    ++taken_;
    inputs_->append(path, baseFolder);
}

void HeadlessConversions::abandon() {
    if (!run_)
        return;
    // The inputs are held here in case abandoning reports the run ended, which resets inputs_.
    const std::shared_ptr<const HeadlessInputs> inputs = inputs_;
    run_->abandon();
    if (request_.json)
        reportCutOff(*inputs);
}

// The books of an abandoned run that had not ended: those cut off, and those
// never started.
void HeadlessConversions::reportCutOff(const HeadlessInputs& inputs) {
    // Example: a path given twice that ended once has its first copy passed over and its second
    // reported as cut off.
    QHash<QString, int> notYetSeen = ended_;
    const QString reason =
        QCoreApplication::translate("Quillbrook", "the program was ended by a signal.");
    for (const QString& path : inputs.paths) {
        if (int& seen = notYetSeen[path]; seen > 0) {
            --seen;
            continue;
        }
        InputOutcome cutOff;
        cutOff.input = path;
        // cutOff carries the stop reason for its status, while the printed reason names the
        // signal.
        cutOff.error = stoppedByUserReason();
        counts_.count(statusOf(cutOff));
        printOn(stdout, jsonBookLine(cutOff, reason));
    }
}

void HeadlessConversions::runChanged(ConversionRun* run) {
    run_ = run;
    if (run)
        return;
    inputs_.reset();
    // A run abandoned because the program ends is followed by no other.
    if (idle_ && !lifetime_.ended())
        idle_();
}

HeadlessInputs headlessInputsOf(const QStringList& paths, const ConvertRequest& request,
                                PrintingDialogs& dialogs, const ProgramLifetime& lifetime) {
    HeadlessInputs inputs;
    QString baseFolder;
    // A file is kept when no shard is asked for, or when its shard name, computed with the current
    // baseFolder, falls in the requested shard.
    const FileTaker take = [&](const QString& file) {
        if (!request.shard || isInShard(shardName(file, baseFolder), *request.shard))
            inputs.append(file, baseFolder);
    };
    const QStringList patterns = extensionPatterns(request.extension);
    for (const QString& path : paths) {
        if (lifetime.ended())
            break;
        // A path that is not there is the run's failure, named with the others.
        if (!hasUndecodableBytes(path) && !PathExists(path)) {
            take(path);
            continue;
        }
        // Paths with undecodable bytes are not judged missing; they are taken here like any
        // existing path.
        takePathAsDropped(path, dialogs, take, [&](const QString& folder) {
            // The window's list keeps the folder as its paths begin with it.
            baseFolder = CleanPath(folder);
            forEachFileOfTree(folder, patterns, dialogs, lifetime, runStepPlainly, take);
            // Cleared after the tree, so files named directly afterwards have no base folder.
            baseFolder.clear();
        });
    }
    return inputs;
}

namespace {

int exitStatusOf(const HeadlessConversions& conversions, int signalNumber,
                 const PrintingDialogs& dialogs) {
    // A signal gives 128 plus its number, as shells report it; SIGTERM (15) gives 143.
    if (signalNumber != 0)
        return 128 + signalNumber;
    const BookCounts& counts = conversions.counts();
    const bool allDone =
        counts.failed == 0 && counts.stopped == 0 && counts.total() == conversions.taken();
    return allDone && dialogs.printedCount() == 0 ? 0 : 1;
}

} // namespace

int convertWithoutWindow(const CommandLineRequest& request) {
    const ConvertRequest& convert = *request.convert;
    QStringList paths = request.paths;
    if (!convert.filesFrom.isEmpty()) {
        QString problem;
        const std::optional<QStringList> listed = readFileListFrom(
            convert.filesFrom, convert.nullSeparated, QDir::currentPath(), problem);
        if (!listed) {
            printOn(stderr, QStringLiteral("quillbrook: ") + problem + QLatin1Char('\n'));
            // A file list that cannot be read ends the program with status 2 before anything is
            // converted.
            return 2;
        }
        paths += *listed;
    }
    PrintingDialogs dialogs;
    ProgramLifetime lifetime;
    QEventLoop loop;
    HeadlessConversions conversions(convert, dialogs, lifetime);
    // The loop quits when a run finishes and no other follows it.
    conversions.whenIdle([&] { loop.quit(); });
    int signalNumber = 0;
    QObject signalContext;
    handleTerminationSignals(signalContext, [&](int number) {
        signalNumber = number;
        lifetime.end();
        conversions.abandon();
        loop.quit();
    });
    conversions.start(headlessInputsOf(paths, convert, dialogs, lifetime));
    // The loop is entered only while a run is going; a start refused because the program is ending
    // leaves none.
    if (conversions.isGoing())
        loop.exec();
    // The summary is printed after a signal too, with the cut-off books already counted by
    // reportCutOff.
    if (convert.json)
        printOn(stdout, jsonSummaryLine(conversions.counts()));
    return exitStatusOf(conversions, signalNumber, dialogs);
}

} // namespace quillbrook
