/*
 * Builds the texts that report what a run did with its inputs: a failure line per input, the fixed
 * reasons for inputs stopped, never started or stalled, and the final summary message.
 * finalMessage walks the outcomes once, sorting each into the skipped counts or into failure,
 * renamed and damaged lines, then joins them in a fixed order. wasStopped recognises stopped
 * inputs only by comparing outcome.error with stoppedByUserReason and notStartedReason, so those
 * two texts must stay exactly what is stored as the error. Every line break is CR LF.
 */
#include "runoutcomes.h"

#include "apptitle.h"
#include "failure.h"
#include "mobicheck.h"

#include <QCoreApplication>
#include <algorithm>

namespace quillbrook {

namespace {

// Joins every line built here, the blank lines between blocks too, and those added by
// withClosingNote and withOpeningLine.
const QString lineBreak = QStringLiteral("\r\n");

// Built on each call, so it follows the language loaded at that moment; the support address sits
// untranslated between two translated halves.
QString closingSentence() {
    return QCoreApplication::translate(
               "Quillbrook", "were not converted. It may be that they are too big in filesize. "
                             "Please email ") +
           supportAddress +
           QCoreApplication::translate(
               "Quillbrook", " a screenshot of this error message if you have any questions.");
}

// Only marked for the translation tool here; finalMessage translates it with the same "Quillbrook"
// context, as it does keptLogsLine.
const char* const renamedHeading = QT_TRANSLATE_NOOP(
    "Quillbrook", "These files were saved under another name, because an earlier file of this "
                  "run has the same name:");

const char* const keptLogsLine =
    QT_TRANSLATE_NOOP("Quillbrook", "The converter's full messages about these files are in: ");

} // namespace

// An empty reason gives the bare input; "a.epub" with "File not found." gives "a.epub Error: File
// not found."
QString failureLine(const QString& input, const QString& reason) {
    return reason.isEmpty()
               ? input
               : input + QCoreApplication::translate("Quillbrook", " Error: ") + reason;
}

QString failureReason(const Failure& failure) {
    return failure.description() + QLatin1Char('.');
}

QString stoppedByUserReason() {
    return QCoreApplication::translate("Quillbrook", "stopped by the user.");
}

QString notStartedReason() {
    return QCoreApplication::translate("Quillbrook", "not converted, the run was stopped.");
}

QString stalledReason(double minutes) {
    return QCoreApplication::translate(
               "Quillbrook", "the converter wrote nothing for %1 minutes and was stopped.")
        .arg(QString::number(minutes));
}

// A converted or skipped outcome never counts, whatever its error; otherwise the error must equal
// one of the two reasons in full, so another reason that merely contains the same words does not
// count.
bool wasStopped(const InputOutcome& outcome) {
    return !outcome.converted && !outcome.skipped &&
           (outcome.error == stoppedByUserReason() || outcome.error == notStartedReason());
}

int convertedCount(const std::vector<InputOutcome>& outcomes) {
    return int(std::count_if(outcomes.begin(), outcomes.end(),
                             [](const InputOutcome& outcome) { return outcome.converted; }));
}

QString withClosingNote(const QString& message, const QString& note) {
    return note.isEmpty() ? message : message + lineBreak + lineBreak + note;
}

QString withOpeningLine(const QString& line, const QString& message) {
    return line.isEmpty() ? message : line + lineBreak + message;
}

QString finalMessage(const std::vector<InputOutcome>& outcomes, const QString& keptLogsFolder) {
    QString failures;
    QString renamed;
    QString damaged;
    qsizetype skipped = 0;
    qsizetype failedBefore = 0;
    for (const InputOutcome& outcome : outcomes) {
        if (outcome.skipped) {
            // A skipped outcome raises exactly one of the two counts and never reaches the
            // failure, renamed or damaged lists.
            ++(outcome.failedBefore ? failedBefore : skipped);
            continue;
        }
        // A failed input is listed only as a failure; its renamedTo and damage are not shown.
        if (!outcome.converted) {
            failures += lineBreak + failureLine(outcome.input, outcome.error);
            continue;
        }
        if (!outcome.renamedTo.isEmpty())
            renamed += lineBreak + outcome.input + QStringLiteral(" -> ") + outcome.renamedTo;
        if (!outcome.damage.isEmpty())
            damaged += lineBreak + damagedInputLine(outcome.input, outcome.damage);
    }
    // The total is every outcome, skipped ones included: three outcomes, one skipped and one
    // converted, give "1 of 3 files were converted."
    QString message = QCoreApplication::translate("Quillbrook", "Done.") + lineBreak +
                      QCoreApplication::translate("Quillbrook", "%1 of %n files were converted.",
                                                  nullptr, int(outcomes.size()))
                          .arg(convertedCount(outcomes));
    if (skipped > 0)
        message +=
            lineBreak + QCoreApplication::translate(
                            "Quillbrook",
                            "%n files were skipped, because their EPUB is newer than the book.",
                            nullptr, int(skipped));
    if (failedBefore > 0)
        message += lineBreak + QCoreApplication::translate("Quillbrook",
                                                           "%n files were skipped, because they "
                                                           "failed before and have not changed.",
                                                           nullptr, int(failedBefore));
    // The kept-logs line shows only under the failure block, and only when a folder was given.
    if (!failures.isEmpty()) {
        message += lineBreak + lineBreak +
                   QCoreApplication::translate("Quillbrook", "These files:") + lineBreak +
                   failures + lineBreak + lineBreak + closingSentence();
        if (!keptLogsFolder.isEmpty())
            message += lineBreak + lineBreak +
                       QCoreApplication::translate("Quillbrook", keptLogsLine) + keptLogsFolder;
    }
    if (!renamed.isEmpty())
        message += lineBreak + lineBreak +
                   QCoreApplication::translate("Quillbrook", renamedHeading) + renamed;
    if (!damaged.isEmpty())
        message += lineBreak + lineBreak +
                   QCoreApplication::translate("Quillbrook", damagedInputsHeading) + damaged;
    return message;
}

} // namespace quillbrook
