/*
 * Runs conversions from the main window. WindowFrontEnd adapts the window's controls to the
 * RunFrontEnd interface that a ConversionRun reports through. The free functions start a run,
 * retry failed books, ask to stop before closing and end a run. A front end maps run positions to
 * list rows: either the whole list, or the chosen failed books followed by books added during the
 * run. Book starts and ends are collected in changes_ and applied to the list by a single-shot
 * timer, at once for the first book and when busy ends. The run pointer in ConversionWindowState,
 * set through setCurrentRun, decides whether the start button starts a run or asks it to stop.
 */
#include "app/conversionwindow.h"

#include "app/form1.h"
#include "app/runbooks.h"
#include "app/runprogress.h"
#include "conversion/reasons/runoutcomes.h"
#include "conversion/run/conversionrun.h"
#include "conversion/run/preparedconverter.h"
#include "conversion/run/warmconverterkeeper.h"
#include "core/dialogs.h"
#include "dialogs/busystate.h"
#include "filelist/inputlist.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <optional>

namespace quillbrook {

namespace {

// The list and the counts are redrawn at most about ten times a second, however fast books end.
constexpr int changesShownEveryMs = 100;

// The books a run takes from the list: all of it, or the chosen positions
// followed by every book added while the run goes on.
struct RunSelection {
    // 1-based list positions of the chosen books, in list order.
    std::vector<int> positions;
    // Rows past this count are books added after the run began, and the run takes them too.
    int listCountAtStart = 0;
};

// The main window as a conversion run's front end: the list, the save
// options and the folder text are read from its controls, the progress and
// each book's state show on ProgressBar1 and in the list, and the busy state
// and pointers are the window's own.
class WindowFrontEnd : public RunFrontEnd {
public:
    // The timer is a child of the follower, so it goes when the follower is deleted.
    explicit WindowFrontEnd(const ConversionWindow& window,
                            std::optional<RunSelection> selection = std::nullopt,
                            std::optional<SaveOptions> options = std::nullopt)
        : w_(window), selection_(std::move(selection)), options_(std::move(options)),
          follower_(new ConvertingRowFollower(window.context.list)),
          shownSoon_(new QTimer(follower_)) {
        shownSoon_->setSingleShot(true);
        shownSoon_->setInterval(changesShownEveryMs);
        QObject::connect(shownSoon_, &QTimer::timeout, follower_, [this] { showChanges(); });
    }
    // QPointer is null if the follower is already gone, and deleting null does nothing.
    ~WindowFrontEnd() override { delete follower_.data(); }

    // A warm converter is handed to the run only when a keeper is present; otherwise the result is
    // null.
    std::unique_ptr<PreparedConverter> preparedConverter() override {
        auto* keeper = qobject_cast<WarmConverterKeeper*>(w_.state.warmConverter.data());
        return keeper ? keeper->take() : nullptr;
    }

    int itemCount() const override {
        const int count = inputlist::count(w_.context.list);
        if (!selection_)
            return count;
        // For example, chosen positions {2, 5}, listCountAtStart 6 and a list of 8 now give 2 + 8
        // − 6 = 4 books.
        return int(selection_->positions.size()) + count - selection_->listCountAtStart;
    }
    QString itemText(int position) const override {
        return inputlist::itemText(w_.context.list, listPosition(position));
    }
    QString itemBaseFolder(int position) const override {
        return inputlist::itemBaseFolder(w_.context.list, listPosition(position));
    }

    // A retry supplies fixed options. A normal run reads the controls each time this is called, in
    // the order of SaveOptions' fields.
    SaveOptions saveOptions() const override {
        if (options_)
            return *options_;
        return {w_.Option1.isChecked(),       w_.Text1.text(),
                w_.Option2.isChecked(),       w_.KeepSubfolders.isChecked(),
                w_.SkipConverted.isChecked(), w_.SkipFailed.isChecked()};
    }

    bool folderAddGoingOn() const override {
        return isBusyWith(w_.context.window, BusyWork::folderAdd);
    }
    void setCurrentRun(ConversionRun* run) override { w_.state.run = run; }
    void beginBusy() override {
        quillbrook::beginBusy(w_.context.window, BusyWork::conversionRun);
        // Kept so a later retry reuses this run's options even if the controls have changed since.
        w_.state.lastRunOptions = saveOptions();
        for (int position = 1; position <= itemCount(); ++position)
            markWaiting(listPosition(position));
        // Books added while the run goes on are taken by it too.
        QObject::connect(w_.context.list.model(), &QAbstractItemModel::rowsInserted, follower_,
                         [this](const QModelIndex&, int first, int last) {
                             // rowsInserted gives 0-based rows, and list positions are 1-based.
                             for (int row = first; row <= last; ++row)
                                 markWaiting(row + 1);
                         });
        clock_.start();
    }
    void endBusy() override {
        // Pending changes are shown before busy ends, so the final states and counts always
        // appear.
        showChanges();
        // Removes every connection from the model to the follower, which includes the rowsInserted
        // handler made in beginBusy.
        QObject::disconnect(w_.context.list.model(), nullptr, follower_, nullptr);
        quillbrook::endBusy(w_.context.window, BusyWork::conversionRun);
    }
    void showWaitPointer() override { quillbrook::showWaitPointer(w_.context.window); }

    void showProgress(int percent) override { w_.ProgressBar1.setValue(percent); }
    // The bar tells the counts; which books are being converted, the list
    // shows, and the bar's tooltip names them.
    void showProgressText(const QString& text) override { w_.ProgressBar1.setToolTip(text); }

    void inputStarted(int position) override {
        // lastStarted_ stays 0 until a book starts, since list positions begin at 1.
        const bool first = lastStarted_ == 0;
        lastStarted_ = listPosition(position);
        // An entry with no status records a start; showChanges shows it as converting.
        changes_.push_back({lastStarted_, std::nullopt});
        // The run's first book shows at once that the run has begun.
        if (first)
            showChanges();
        else
            showSoon();
    }
    void inputEnded(int position, const InputOutcome& outcome, const QString& keptLog) override {
        changes_.push_back({listPosition(position), statusOf(outcome, keptLog)});
        showSoon();
    }
    void inputFinished(int, int, const InputOutcome& outcome) override {
        // progress_ counts the ended books against the run's elapsed time, and the summary text is
        // built from these counts.
        progress_.bookEnded(outcome, clock_.elapsed());
        showSoon();
    }
    void showRestingProgressText() override {
        w_.ProgressBar1.setToolTip({});
        w_.ProgressBar1.setFormat(QCoreApplication::translate("Quillbrook", restingProgressText));
    }

    void runEnded(int converted, int taken, std::chrono::milliseconds runTime) override {
        if (w_.runEnded)
            w_.runEnded(converted, taken, runTime);
    }

    void showMessage(const QString& text) override {
        // The message becomes the last report only after the run's busy state has ended and at
        // least one book ended, so Copy Report gets a run's final message.
        if (!isBusyWith(w_.context.window, BusyWork::conversionRun) && progress_.ended() > 0)
            w_.state.lastReport = text;
        w_.context.dialogs.messageBox(text);
    }
    bool confirmStop(const QString& question) override {
        // No is the default, so pressing Enter keeps the run going.
        return w_.context.dialogs.messageBox(question, Dialogs::Buttons::YesNoDefaultNo,
                                             Dialogs::Icon::Question) == Dialogs::Answer::Yes;
    }

private:
    // For example, with chosen {2, 5} and listCountAtStart 6: position 1 maps to row 2, position 2
    // to row 5, position 3 to 6 + 3 − 2 = 7, and position 4 to row 8.
    int listPosition(int position) const {
        if (!selection_)
            return position;
        const auto& chosen = selection_->positions;
        if (position <= int(chosen.size()))
            return chosen[position - 1];
        return selection_->listCountAtStart + position - int(chosen.size());
    }

    // Books may end many times a second: the list and the counts show what
    // changed a few times a second, and all of it when the run ends.
    void showSoon() {
        if (!shownSoon_->isActive())
            shownSoon_->start();
    }

    void showChanges() {
        // Stopping the timer keeps a pending timeout from redrawing again right after this call.
        shownSoon_->stop();
        if (changes_.empty())
            return;
        for (const auto& [row, ended] : changes_) {
            // For a start, the row's stored status is kept and only its state becomes converting;
            // an end replaces the status entirely.
            BookStatus status = ended.value_or(inputlist::status(w_.context.list, row));
            if (!ended)
                status.state = BookState::converting;
            inputlist::setStatus(w_.context.list, row, status);
        }
        changes_.clear();
        // follow takes a 0-based row, hence the − 1.
        if (lastStarted_ > 0)
            follower_->follow(lastStarted_ - 1);
        showSummary();
    }

    // The detail is cleared so a reason from an earlier run does not show beside a waiting book.
    void markWaiting(int row) {
        BookStatus status = inputlist::status(w_.context.list, row);
        status.state = BookState::waiting;
        status.detail.clear();
        inputlist::setStatus(w_.context.list, row, status);
    }

    void showSummary() {
        const QString text = progress_.summary(itemCount());
        w_.ProgressBar1.setFormat(text);
        if (w_.showProgressInTitle)
            w_.showProgressInTitle(text);
    }

    ConversionWindow w_;
    const std::optional<RunSelection> selection_;
    const std::optional<SaveOptions> options_;
    QPointer<ConvertingRowFollower> follower_;
    QTimer* shownSoon_;
    // Each book started (no status) or ended since the list was last shown.
    std::vector<std::pair<int, std::optional<BookStatus>>> changes_;
    int lastStarted_ = 0;
    QElapsedTimer clock_;
    RunProgress progress_;
};

// The ConversionRun takes ownership of the front end and is a child of the window.
void startRun(const ConversionWindow& window, std::unique_ptr<WindowFrontEnd> frontEnd) {
    const RunContext context{window.context.dialogs, window.context.lifetime,
                             window.context.programFolder};
    (new ConversionRun(context, std::move(frontEnd), &window.context.window))->start();
}

} // namespace

void PushButton2_Click(const CommandContext& context) {
    const ConversionWindow window = Form1::of(context).conversionWindow();
    // While a run exists, the same button asks it to stop instead of starting a second run.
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

void retryFailedBooks(const CommandContext& context) {
    const ConversionWindow window = Form1::of(context).conversionWindow();
    // Nothing happens while a run exists or the window is busy with anything else.
    if (window.state.run || isBusy(window.context.window))
        return;
    RunSelection selection{failedBookPositions(window.context.list),
                           inputlist::count(window.context.list)};
    if (selection.positions.empty())
        return;
    // skipFailed is cleared because it would otherwise skip the very books being retried.
    SaveOptions options = window.state.lastRunOptions;
    options.skipFailed = false;
    startRun(window, std::make_unique<WindowFrontEnd>(window, std::move(selection), options));
}

bool askToStopConversionRunBeforeClosing(ConversionWindowState& state) {
    auto* run = qobject_cast<ConversionRun*>(state.run.data());
    // With no run, closing may go ahead; otherwise the run's mayClose decides.
    return !run || run->mayClose();
}

void endConversionRun(ConversionWindowState& state) {
    // Both objects are looked up through their guarded pointers, so either may already be gone.
    if (auto* run = qobject_cast<ConversionRun*>(state.run.data()))
        run->abandon();
    if (auto* keeper = qobject_cast<WarmConverterKeeper*>(state.warmConverter.data()))
        keeper->end();
}

} // namespace quillbrook
