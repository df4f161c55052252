/*
 * Builds the message that ends a run from each input's outcome. tallyOf walks the outcomes once,
 * sorting each into counters (skipped, failed before, never started) or text sections (failures,
 * renamed, damaged) and noting whether the run was stopped. countingLines turns the counters into
 * the opening lines, and finalMessage appends each section that is not empty, in a fixed order.
 * Stopped and never-started inputs are recognised by comparing their error text with the strings
 * from stoppedByUserReason and notStartedReason, so those must return the same text on every call.
 */
#include "conversion/reasons/runoutcomes.h"

#include "mobicheck/mobicheck.h"

#include <QCoreApplication>
#include <algorithm>

namespace quillbrook {

namespace {

// Every line break of the message is CR LF, including the ones that set sections apart.
const QString lineBreak = QStringLiteral("\r\n");

// QT_TRANSLATE_NOOP only marks the text for translation; finalMessage translates it where it is
// used, under the same "Quillbrook" context.
const char* const renamedHeading = QT_TRANSLATE_NOOP(
    "Quillbrook", "These files were saved under another name, because an earlier file of this "
                  "run has the same name:");

const char* const keptLogsLine =
    QT_TRANSLATE_NOOP("Quillbrook", "The converter's full messages about these files are in: ");

// What the final message tells of a run's outcomes, gathered in one pass.
struct Tally {
    QString failures;
    QString renamed;
    QString damaged;
    int skipped = 0;
    int failedBefore = 0;
    int neverStarted = 0;
    bool stopped = false;
};

// A skipped outcome is only counted, whatever its other fields hold. failedBefore chooses its
// counter. Renamed and damaged lines are kept only for converted inputs.
Tally tallyOf(const std::vector<InputOutcome>& outcomes) {
    // Computed once, outside the loop, for the comparison made for every outcome.
    const QString notStarted = notStartedReason();
    Tally tally;
    for (const InputOutcome& outcome : outcomes) {
        if (outcome.skipped) {
            // Increments whichever counter the condition picks.
            ++(outcome.failedBefore ? tally.failedBefore : tally.skipped);
            continue;
        }
        // Once any outcome shows the run was stopped, the flag stays set for the rest of the pass.
        tally.stopped = tally.stopped || wasStopped(outcome);
        // Inputs that never started are counted, not listed; inputs whose converter was stopped by
        // the user are listed with the failures.
        if (!outcome.converted && outcome.error == notStarted)
            ++tally.neverStarted;
        else if (!outcome.converted)
            tally.failures += lineBreak + failureLine(outcome.input, outcome.error);
        if (outcome.converted && !outcome.renamedTo.isEmpty())
            tally.renamed += lineBreak + outcome.input + QStringLiteral(" -> ") + outcome.renamedTo;
        if (outcome.converted && !outcome.damage.isEmpty())
            tally.damaged += lineBreak + damagedInputLine(outcome.input, outcome.damage);
    }
    return tally;
}

// The counting lines: how the run ended, how many were converted, and how
// many were skipped or never started.
QString countingLines(const Tally& tally, int converted, int taken) {
    // %n takes the plural from the number of inputs taken and %1 is filled with the converted
    // count, so 3 converted of 5 gives "3 of 5 files were converted."
    QString lines =
        (tally.stopped ? QCoreApplication::translate("Quillbrook", "Stopped.")
                       : QCoreApplication::translate("Quillbrook", "Done.")) +
        lineBreak +
        QCoreApplication::translate("Quillbrook", "%1 of %n files were converted.", nullptr, taken)
            .arg(converted);
    // Each count line appears only when its number is above zero.
    if (tally.skipped > 0)
        lines +=
            lineBreak + QCoreApplication::translate(
                            "Quillbrook",
                            "%n files were skipped, because their EPUB is newer than the book.",
                            nullptr, tally.skipped);
    if (tally.failedBefore > 0)
        lines += lineBreak + QCoreApplication::translate("Quillbrook",
                                                         "%n files were skipped, because they "
                                                         "failed before and have not changed.",
                                                         nullptr, tally.failedBefore);
    if (tally.neverStarted > 0)
        lines +=
            lineBreak + QCoreApplication::translate(
                            "Quillbrook", "%n files were not started, because the run was stopped.",
                            nullptr, tally.neverStarted);
    return lines;
}

} // namespace

// A skipped outcome is never counted as stopped, even when its error text matches.
bool wasStopped(const InputOutcome& outcome) {
    return !outcome.converted && !outcome.skipped &&
           (outcome.error == stoppedByUserReason() || outcome.error == notStartedReason());
}

int convertedCount(const std::vector<InputOutcome>& outcomes) {
    // count_if gives a difference type, narrowed to int for the message.
    return int(std::count_if(outcomes.begin(), outcomes.end(),
                             [](const InputOutcome& outcome) { return outcome.converted; }));
}

// Two line breaks leave an empty line between the message and the note.
QString withClosingNote(const QString& message, const QString& note) {
    return note.isEmpty() ? message : message + lineBreak + lineBreak + note;
}

QString withOpeningLine(const QString& line, const QString& message) {
    return line.isEmpty() ? message : line + lineBreak + message;
}

// M counts every outcome, skipped ones included. With 5 outcomes (1 skipped, 1 failed, 3
// converted), the message opens "Done.", then "3 of 5 files were converted.", then the skipped
// line and the failure section.
QString finalMessage(const std::vector<InputOutcome>& outcomes, const QString& keptLogsFolder) {
    const Tally tally = tallyOf(outcomes);
    QString message = countingLines(tally, convertedCount(outcomes), int(outcomes.size()));
    if (!tally.failures.isEmpty()) {
        message += lineBreak + lineBreak +
                   QCoreApplication::translate("Quillbrook", "These files:") + lineBreak +
                   tally.failures + lineBreak + lineBreak +
                   QCoreApplication::translate("Quillbrook", "were not converted.");
        // The kept-logs folder is named only after the failure list; without failures it is left
        // out.
        if (!keptLogsFolder.isEmpty())
            message += lineBreak + lineBreak +
                       QCoreApplication::translate("Quillbrook", keptLogsLine) + keptLogsFolder;
    }
    if (!tally.renamed.isEmpty())
        message += lineBreak + lineBreak +
                   QCoreApplication::translate("Quillbrook", renamedHeading) + tally.renamed;
    if (!tally.damaged.isEmpty())
        message += lineBreak + lineBreak +
                   QCoreApplication::translate("Quillbrook", damagedInputsHeading) + tally.damaged;
    return message;
}

} // namespace quillbrook
