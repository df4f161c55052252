#include "conversionwindow.h"

#include "busystate.h"
#include "conversionrun.h"
#include "dialogs.h"
#include "inputlist.h"
#include "preparedconverter.h"
#include "runbooks.h"
#include "runoutcomes.h"
#include "runprogress.h"
#include "warmconverterkeeper.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTreeWidget>
#include <cmath>
#include <optional>

namespace quillbrook {

namespace {

// The books a run takes from the list: all of it, or the chosen positions
// followed by every book added while the run goes on.
struct RunSelection {
    std::vector<int> positions;
    int listCountAtStart = 0;
};

// The main window as a conversion run's front end: the list, the save
// options and the folder text are read from its controls, the progress and
// each book's state show on ProgressBar1 and in the list, and the busy state
// and pointers are the window's own.
class WindowFrontEnd : public RunFrontEnd {
public:
    explicit WindowFrontEnd(const ConversionWindow& window,
                            std::optional<RunSelection> selection = std::nullopt,
                            std::optional<SaveOptions> options = std::nullopt)
        : w_(window), selection_(std::move(selection)), options_(std::move(options)),
          follower_(new ConvertingRowFollower(window.ListView1)) {}
    ~WindowFrontEnd() override { delete follower_.data(); }

    std::unique_ptr<PreparedConverter> preparedConverter() override {
        auto* keeper = qobject_cast<WarmConverterKeeper*>(w_.state.warmConverter.data());
        return keeper ? keeper->take() : nullptr;
    }

    int itemCount() const override {
        const int count = inputlist::count(w_.ListView1);
        if (!selection_)
            return count;
        return int(selection_->positions.size()) + count - selection_->listCountAtStart;
    }
    QString itemText(int position) const override {
        return inputlist::itemText(w_.ListView1, listPosition(position));
    }
    QString itemBaseFolder(int position) const override {
        return inputlist::itemBaseFolder(w_.ListView1, listPosition(position));
    }

    SaveOptions saveOptions() const override {
        if (options_)
            return *options_;
        return {w_.Option1.isChecked(),       w_.Text1.text(),
                w_.Option2.isChecked(),       w_.KeepSubfolders.isChecked(),
                w_.SkipConverted.isChecked(), w_.SkipFailed.isChecked()};
    }

    bool folderAddGoingOn() const override { return isBusyWith(w_.window, BusyWork::folderAdd); }
    void setCurrentRun(ConversionRun* run) override { w_.state.run = run; }
    void beginBusy() override {
        quillbrook::beginBusy(w_.window, BusyWork::conversionRun);
        w_.state.lastRunOptions = saveOptions();
        for (int position = 1; position <= itemCount(); ++position)
            markWaiting(listPosition(position));
        // Books added while the run goes on are taken by it too.
        QObject::connect(w_.ListView1.model(), &QAbstractItemModel::rowsInserted, follower_,
                         [this](const QModelIndex&, int first, int last) {
                             for (int row = first; row <= last; ++row)
                                 markWaiting(row + 1);
                         });
        clock_.start();
    }
    void endBusy() override {
        QObject::disconnect(w_.ListView1.model(), nullptr, follower_, nullptr);
        quillbrook::endBusy(w_.window, BusyWork::conversionRun);
    }
    void showWaitPointer() override { quillbrook::showWaitPointer(w_.window); }

    // While the run goes on the bar's value goes with its counts (showSummary).
    void showProgress(int percent) override {
        if (!isBusyWith(w_.window, BusyWork::conversionRun))
            w_.ProgressBar1.setValue(percent);
    }
    // The list shows which books are being converted; the bar tells the counts.
    void showProgressText(const QString&) override {}

    void inputStarted(int position) override {
        const int row = listPosition(position);
        BookStatus status = inputlist::status(w_.ListView1, row);
        status.state = BookState::converting;
        inputlist::setStatus(w_.ListView1, row, status);
        follower_->follow(row - 1);
        if (progress_.ended() == 0)
            showSummary();
    }
    void inputEnded(int position, const InputOutcome& outcome, const QString& keptLog) override {
        inputlist::setStatus(w_.ListView1, listPosition(position), statusOf(outcome, keptLog));
    }
    void inputFinished(int, int, const InputOutcome& outcome) override {
        progress_.bookEnded(outcome, clock_.elapsed());
        showSummary();
    }
    void showRestingProgressText() override {
        w_.ProgressBar1.setFormat(QCoreApplication::translate("Quillbrook", "Progress Bar"));
    }

    void runEnded(int converted, int taken, std::chrono::milliseconds runTime) override {
        if (w_.runEnded)
            w_.runEnded(converted, taken, runTime);
    }

    void showMessage(const QString& text) override {
        if (!isBusyWith(w_.window, BusyWork::conversionRun) && progress_.ended() > 0)
            w_.state.lastReport = text;
        w_.dialogs.messageBox(text);
    }
    bool confirmStop(const QString& question) override {
        return w_.dialogs.messageBox(question, Dialogs::Buttons::YesNoDefaultNo,
                                     Dialogs::Icon::Question) == Dialogs::Answer::Yes;
    }

private:
    int listPosition(int position) const {
        if (!selection_)
            return position;
        const auto& chosen = selection_->positions;
        if (position <= int(chosen.size()))
            return chosen[position - 1];
        return selection_->listCountAtStart + position - int(chosen.size());
    }

    void markWaiting(int row) {
        BookStatus status = inputlist::status(w_.ListView1, row);
        status.state = BookState::waiting;
        status.detail.clear();
        inputlist::setStatus(w_.ListView1, row, status);
    }

    // The text first, so that a change of the value finds it told.
    void showSummary() {
        const int taken = itemCount();
        const QString text = progress_.summary(taken);
        w_.ProgressBar1.setFormat(text);
        w_.ProgressBar1.setValue(
            int(std::lrint(100.0 * std::min(progress_.ended(), taken) / taken)));
        if (w_.showProgressInTitle)
            w_.showProgressInTitle(text);
    }

    ConversionWindow w_;
    const std::optional<RunSelection> selection_;
    const std::optional<SaveOptions> options_;
    QPointer<ConvertingRowFollower> follower_;
    QElapsedTimer clock_;
    RunProgress progress_;
};

void startRun(const ConversionWindow& window, std::unique_ptr<WindowFrontEnd> frontEnd) {
    const RunContext context{window.dialogs, window.lifetime, window.programFolder};
    (new ConversionRun(context, std::move(frontEnd), &window.window))->start();
}

} // namespace

void PushButton2_Click(const ConversionWindow& window) {
    if (auto* run = qobject_cast<ConversionRun*>(window.state.run.data()))
        return run->askToStop();
    startRun(window, std::make_unique<WindowFrontEnd>(window));
}

std::vector<int> failedBookPositions(const QTreeWidget& list) {
    std::vector<int> failed;
    for (int position = 1; position <= inputlist::count(list); ++position)
        if (inputlist::status(list, position).state == BookState::failed)
            failed.push_back(position);
    return failed;
}

void retryFailedBooks(const ConversionWindow& window) {
    if (window.state.run || isBusy(window.window))
        return;
    RunSelection selection{failedBookPositions(window.ListView1),
                           inputlist::count(window.ListView1)};
    if (selection.positions.empty())
        return;
    SaveOptions options = window.state.lastRunOptions;
    options.skipFailed = false;
    startRun(window, std::make_unique<WindowFrontEnd>(window, std::move(selection), options));
}

bool askToStopConversionRunBeforeClosing(ConversionWindowState& state) {
    auto* run = qobject_cast<ConversionRun*>(state.run.data());
    return !run || run->mayClose();
}

void endConversionRun(ConversionWindowState& state) {
    if (auto* run = qobject_cast<ConversionRun*>(state.run.data()))
        run->abandon();
    if (auto* keeper = qobject_cast<WarmConverterKeeper*>(state.warmConverter.data()))
        keeper->end();
}

} // namespace quillbrook
