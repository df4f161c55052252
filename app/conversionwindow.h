#pragma once

#include "conversion/output/bookdestination.h"
#include "dialogs/commandcontext.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <functional>
#include <vector>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QTreeWidget;

namespace quillbrook {

// The progress bar's text while no run goes on.
inline constexpr char restingProgressText[] = QT_TRANSLATE_NOOP("Quillbrook", "Ready");

// What the main window keeps for its conversion commands.
struct ConversionWindowState {
    // The conversion run going on, from the press of "Start Converting" until
    // its final message has been closed; a further press offers to stop it.
    QPointer<QObject> run;
    // The warm converter kept between runs (a WarmConverterKeeper), which the
    // next run takes over.
    QPointer<QObject> warmConverter;
    // The folder "..." preselects; kept so that a failed read of the stored one
    // still starts at the folder chosen earlier.
    QString lastFolderDot;
    // The save options the last run went by, which "Retry Failed Books" keeps.
    SaveOptions lastRunOptions;
    // The last run's final message, which "Copy Report" copies.
    QString lastReport;
};

// The parts of the main window that the conversion commands read and drive,
// beyond what every command is given.
struct ConversionWindow {
    CommandContext context;
    QProgressBar& ProgressBar1;
    QRadioButton& Option1;
    QRadioButton& Option2;
    QLineEdit& Text1;
    QCheckBox& KeepSubfolders;
    QCheckBox& SkipConverted;
    QCheckBox& SkipFailed;
    // Sets the output-folder text the way the window always does: stored at once.
    std::function<void(const QString&)> setText1;
    ConversionWindowState& state;
    // A run's progress in the window's title, put back when the run ends and
    // its end is announced (see RunFrontEnd::runEnded); both are the
    // application's own, and either may be left out.
    std::function<void(const QString& progress)> showProgressInTitle{};
    std::function<void(int converted, int taken, std::chrono::milliseconds runTime)> runEnded{};
};

// "Start Converting": starts a conversion run with the window as its front
// end (see ConversionRun). The run goes on from the event loop after this
// returns; the window stays live. Pressed during a run, it asks whether to
// stop the run.
void PushButton2_Click(const CommandContext& context);

// "Retry Failed Books": a new run of exactly the books of the list that failed
// in the last run, with that run's save options, except that a book failed
// before is not skipped for it. Nothing while a run goes on or none failed.
void retryFailedBooks(const CommandContext& context);
// The positions of the books whose last run failed them, from 1, in list order.
std::vector<int> failedBookPositions(const QTreeWidget& list);

// The window is asked to close: while a run is going on, asks the question a
// press of "Start Converting" asks then. True when the window may close (no
// run, or the user chose to stop it, which endConversionRun then does); false
// keeps the window and the run going.
bool askToStopConversionRunBeforeClosing(ConversionWindowState& state);

// The window is closing: ends every converter of a run that is going on, with
// everything it started, and removes the run's working folder; so too the
// warm converter kept between runs. No message.
void endConversionRun(ConversionWindowState& state);

} // namespace quillbrook
