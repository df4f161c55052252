#include "conversion/run/conversionrun.h"

#include "conversion/output/nametemplate.h"
#include "conversion/reasons/keptlogs.h"
#include "conversion/run/calibreoptions.h"
#include "core/dialogs.h"
#include "filesystem/paths.h"
#include "mobicheck/mobicheck.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace quillbrook {

namespace {

// The share of the list ended, for a bar that runs from 0 to 100; halves go
// to the even neighbour, as the bar was always fed.
int progressValue(int ended, int itemCount) {
    return static_cast<int>(std::lrint(std::min(100.0, double(ended) / itemCount * 100.0)));
}

} // namespace

ConversionRun::ConversionRun(const RunContext& context, std::unique_ptr<RunFrontEnd> frontEnd,
                             QObject* parent)
    : QObject(parent), programFolder_(context.programFolder), lifetime_(context.lifetime),
      frontEnd_(std::move(frontEnd)),
      op_(context.dialogs, context.lifetime, locations::startConverting),
      keptLogs_(keptLogsFolder(), QDateTime::currentDateTime()) {}

ConversionRun::~ConversionRun() = default;

void ConversionRun::start() {
    runTime_.start();
    // A folder add's listing lets window events through; a run may not start in it.
    if (op_.exitIf(100, [&] { return frontEnd_->folderAddGoingOn(); }))
        return end();
    op_.step(102, [&] { frontEnd_->setCurrentRun(this); });
    if (op_.exitIf(104, [&] { return frontEnd_->itemCount() == 0; })) {
        op_.step(214, [&] {
            frontEnd_->showMessage(QCoreApplication::translate("Quillbrook", "No files added."));
        });
        return end();
    }
    if (const QString problem = destinationProblem(); !problem.isEmpty()) {
        op_.step(212, [&] { frontEnd_->showMessage(problem); });
        return end();
    }
    op_.step(108, [&] { frontEnd_->beginBusy(); });
    op_.step(110, [&] { outcomes_.clear(); });
    op_.step(300, [&] { settings_ = frontEnd_->runSettings(); });
    if (const QString problem = choicesProblem(); !problem.isEmpty()) {
        op_.step(200, [&] { frontEnd_->endBusy(); });
        op_.step(322, [&] { frontEnd_->showMessage(problem); });
        return end();
    }
    const QString setupProblem =
        settings_.warmConverter && converter_.adopt(frontEnd_->preparedConverter())
            ? QString()
            : converter_.prepare(programFolder_, lifetime_, settings_);
    if (!setupProblem.isEmpty() || op_.abandoned()) {
        converter_.remove();
        op_.step(200, [&] { frontEnd_->endBusy(); });
        op_.step(306, [&] {
            frontEnd_->showMessage(
                QCoreApplication::translate("Quillbrook", "The converter could not be prepared: ") +
                setupProblem);
        });
        return end();
    }
    op_.step(140, [&] { outcomes_.resize(frontEnd_->itemCount()); });
    if (op_.when(316, [&] { return frontEnd_->saveOptions().skipFailed; }))
        op_.step(318, [&] { failedBooks_.load(); });
    startStallWatch();
    op_.step(310, [&] { frontEnd_->showProgress(0); });
    phase_ = Phase::converting;
    advance();
}

// The choices are checked once, before any book: the name template, and the
// calibre options against those calibre lists, which it is asked for here.
QString ConversionRun::choicesProblem() {
    QString problem;
    op_.step(324, [&] {
        problem = nameTemplateProblem(settings_.choices.nameTemplate);
        if (problem.isEmpty())
            problem = calibreOptionsProblem(settings_.choices);
        if (problem.isEmpty())
            calibreArguments_ = calibreArgumentsOf(settings_.choices).value_or(QStringList());
        destination_.setNameTemplate(settings_.choices.nameTemplate);
    });
    return problem;
}

// The output folder is looked at only here; with neither save option selected
// there is no place to put results, and the user is asked to choose one.
QString ConversionRun::destinationProblem() {
    QString problem;
    op_.step(106, [&] {
        const SaveOptions options = frontEnd_->saveOptions();
        if (!options.toFolder && !options.besideOriginal)
            problem = QCoreApplication::translate(
                "Quillbrook",
                "No save option is selected. Please select where to save the results.");
        else if (!options.besideOriginal && !FolderExists(options.outputFolder))
            problem = QCoreApplication::translate(
                "Quillbrook", "Folder does not exist. Please select another folder.");
    });
    return problem;
}

void ConversionRun::startStallWatch() {
    if (settings_.stalledConverterMinutes <= 0 && !settings_.limits.watched())
        return;
    // Often enough that a stall is seen within a few percent of the limit.
    const double limit =
        settings_.stalledConverterMinutes > 0 ? settings_.stalledConverterMinutes * 60000 : 20000;
    stallWatch_.setInterval(int(std::clamp(limit / 20, 50.0, 1000.0)));
    connect(&stallWatch_, &QTimer::timeout, this, &ConversionRun::watchForStalls);
    stallWatch_.start();
}

void ConversionRun::advance() {
    const auto starting = [&] { return phase_ == Phase::converting || phase_ == Phase::asking; };
    if (advancing_ || (!starting() && phase_ != Phase::stopped))
        return;
    advancing_ = true;
    // The list is read as it is now: items added during the run are taken too.
    while (starting() && nextPosition_ <= frontEnd_->itemCount() &&
           convertersInUse() < settings_.simultaneousConversions)
        begin(nextPosition_++);
    advancing_ = false;
    const bool allBegun = phase_ == Phase::stopped ||
                          (phase_ == Phase::converting && nextPosition_ > frontEnd_->itemCount());
    if (allBegun && running_.empty())
        finish();
}

// A book whose result is still being placed no longer takes a converter's place.
int ConversionRun::convertersInUse() const {
    return int(std::count_if(running_.begin(), running_.end(),
                             [](const auto& conversion) { return conversion->holdsConverter(); }));
}

// Starts the conversion of one input, or fails the input at once when it or
// its output cannot be handed to a converter.
void ConversionRun::begin(int position) {
    QString input;
    op_.step(144, [&] { frontEnd_->showWaitPointer(); });
    op_.step(146, [&] { input = frontEnd_->itemText(position); });
    outcomeOf(position).input = input;
    startedAt_.insert(position, runTime_.elapsed());
    op_.step(146, [&] { frontEnd_->inputStarted(position); });
    op_.step(150, [&] { showProcessing(input); });
    BookPlan plan;
    op_.step(302, [&] { plan = planOf(position, input); });
    outcomeOf(position).output = plan.output;
    if (plan.verdict == BookPlan::Verdict::skip)
        return skip(position);
    if (plan.verdict == BookPlan::Verdict::fail)
        return inputEnded(position, {false, plan.reason});
    if (op_.when(164, [&] {
            return frontEnd_->saveOptions().skipFailed && failedBooks_.failedUnchanged(input);
        })) {
        outcomeOf(position).failedBefore = true;
        return skip(position);
    }
    outcomeOf(position).renamedTo = plan.renamedTo;
    auto conversion = std::make_unique<InputConversion>(
        position, input, ConversionTarget{plan.output, plan.folder, calibreArguments_}, converter_,
        op_);
    connect(conversion.get(), &InputConversion::converterFreed, this, &ConversionRun::advance);
    connect(conversion.get(), &InputConversion::done, this,
            [this, c = conversion.get()](const ConversionEnd& end) { conversionDone(c, end); });
    conversion->start();
    if (phase_ == Phase::abandoned || conversion->hasEnded())
        return;
    // Read while the converters work, so the check adds nothing to the run's time.
    op_.step(308, [&] {
        if (isMobiBook(input))
            outcomeOf(position).damage = damageOf(input).value_or(QString());
    });
    running_.push_back(std::move(conversion));
}

// The outcome of an input; the vector grows with items added during the run.
InputOutcome& ConversionRun::outcomeOf(int position) {
    if (std::size_t(position) > outcomes_.size())
        outcomes_.resize(position);
    return outcomes_[position - 1];
}

// The save options are read anew for each book, as the window shows them.
BookPlan ConversionRun::planOf(int position, const QString& input) {
    knowInputs();
    return destination_.plan(input, frontEnd_->itemBaseFolder(position), frontEnd_->saveOptions());
}

// The book's output is newer than the book, or it failed before and has not
// changed: it counts as skipped, not as a failure.
void ConversionRun::skip(int position) {
    outcomeOf(position).skipped = true;
    inputEnded(position, {false, QString()});
}

// Every item of the list is an input no output may replace, also one added
// while the run goes on, before its own turn comes.
void ConversionRun::knowInputs() {
    for (const int count = frontEnd_->itemCount(); inputsKnown_ < count;)
        destination_.addInput(frontEnd_->itemText(++inputsKnown_));
}

// A conversion that fails to start reports here from inside begin(), before
// it is one of the running ones.
void ConversionRun::conversionDone(InputConversion* conversion, const ConversionEnd& end) {
    letGo(conversion);
    keepLog(*conversion, end);
    inputEnded(conversion->position(), end);
    advance();
}

// The conversion may still be sending the signal that got here, or be
// judging its end under an open dialog: it goes once the event loop is back.
void ConversionRun::letGo(InputConversion* conversion) {
    const auto found = std::find_if(running_.begin(), running_.end(),
                                    [&](const auto& each) { return each.get() == conversion; });
    if (found == running_.end())
        return;
    found->release()->setParent(this);
    conversion->deleteLater();
    running_.erase(found);
}

// Copied at once, so that the run folder holds no more logs than converters.
void ConversionRun::keepLog(const InputConversion& conversion, const ConversionEnd& end) {
    if (end.log.isEmpty())
        return;
    op_.step(312, [&] {
        if (keptLogs_.keep(end.log, FileNameOf(conversion.input())))
            keptLogOf_.insert(conversion.position(), keptLogs_.lastKept());
    });
    QFile::remove(end.log);
}

// The bar counts every item of the list as it is now.
void ConversionRun::inputEnded(int position, const ConversionEnd& end) {
    op_.step(190, [&] {
        outcomeOf(position).converted = end.converted;
        outcomeOf(position).error = end.reason;
    });
    ++endedCount_;
    op_.step(148,
             [&] { frontEnd_->showProgress(progressValue(endedCount_, frontEnd_->itemCount())); });
    if (convertersInUse() > 0)
        op_.step(150, [&] { showProcessing(std::nullopt); });
    tellFinished(position);
}

// Counted apart from the ended inputs: a stop finishes inputs that never end.
void ConversionRun::tellFinished(int position) {
    ++finishedCount_;
    if (const auto started = startedAt_.constFind(position); started != startedAt_.constEnd())
        outcomeOf(position).seconds = double(runTime_.elapsed() - *started) / 1000;
    op_.step(196, [&] {
        frontEnd_->inputFinished(finishedCount_, frontEnd_->itemCount(), outcomeOf(position));
        frontEnd_->inputEnded(position, outcomeOf(position), keptLogOf_.value(position));
    });
}

// "Processing: " and the input converting longest (the one starting, when
// none is converting), then " (and N more)" for the others beside it. A book
// whose result is being placed is no longer converting.
void ConversionRun::showProcessing(const std::optional<QString>& starting) {
    const auto converting = std::find_if(running_.begin(), running_.end(),
                                         [](const auto& each) { return each->holdsConverter(); });
    const QString longest =
        converting == running_.end() ? starting.value_or(QString()) : (*converting)->input();
    const int others = convertersInUse() - (starting ? 0 : 1);
    QString text = QCoreApplication::translate("Quillbrook", "Processing: ") + FileNameOf(longest);
    if (others > 0)
        text += QCoreApplication::translate("Quillbrook", " (and %n more)", nullptr, others);
    frontEnd_->showProgressText(text);
}

// Starts are held back until every hung converter of this look, and every
// one over a limit, is ended.
void ConversionRun::watchForStalls() {
    const double stalledMinutes = settings_.stalledConverterMinutes;
    const qint64 limit = std::llround(stalledMinutes * 60000);
    const QHash<qint64, qint64> memory = settings_.limits.memoryNow();
    std::vector<std::pair<InputConversion*, QString>> ending;
    for (const auto& conversion : running_) {
        if (stalledMinutes > 0 && conversion->silentFor(limit))
            ending.emplace_back(conversion.get(), stalledReason(stalledMinutes));
        else if (QString reason =
                     settings_.limits.exceeded(conversion->runningMilliseconds(),
                                               memory.value(conversion->converterProcess()));
                 !reason.isEmpty())
            ending.emplace_back(conversion.get(), reason);
    }
    if (ending.empty())
        return;
    const bool held = std::exchange(advancing_, true);
    for (const auto& [conversion, reason] : ending)
        conversion->endAsHung(reason);
    advancing_ = held;
    advance();
}

void ConversionRun::finish() {
    phase_ = Phase::finished;
    stallWatch_.stop();
    op_.step(198, [&] { converter_.remove(); });
    op_.step(200, [&] { frontEnd_->endBusy(); });
    op_.step(202, [&] { frontEnd_->showProgress(0); });
    op_.step(204, [&] { frontEnd_->showRestingProgressText(); });
    op_.step(314, [&] {
        frontEnd_->runEnded(convertedCount(outcomes_), int(outcomes_.size()),
                            std::chrono::milliseconds(runTime_.elapsed()));
    });
    op_.step(320, [&] { failedBooks_.update(outcomes_); });
    QString message;
    op_.step(208, [&] {
        message = withOpeningLine(
            choicesLine(settings_.choices),
            withClosingNote(finalMessage(outcomes_, keptLogs_.folder()), keptLogs_.refusal()));
    });
    op_.step(210, [&] { frontEnd_->showMessage(message); });
    if (phase_ != Phase::abandoned)
        end();
}

void ConversionRun::end() {
    frontEnd_->setCurrentRun(nullptr);
    deleteLater();
}

} // namespace quillbrook
