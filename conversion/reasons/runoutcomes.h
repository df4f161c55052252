#pragma once

#include "conversion/reasons/plainreasons.h"

#include <QString>
#include <vector>

namespace quillbrook {

// What became of one input of the run.
struct InputOutcome {
    QString input;
    bool converted = false;
    // The reason it was not converted, without the failure list's lead-in.
    QString error;
    // The file name it was saved under when an earlier input took its own.
    QString renamedTo;
    // Why the input looks damaged, told only when it was converted.
    QString damage;
    // Not converted, because its output was newer than the book; not a failure.
    bool skipped = false;
    // Skipped because it failed in an earlier run and has not changed since.
    bool failedBefore = false;
    // The path its EPUB was to be saved at; empty when it never got one.
    QString output = {};
    // How long it took from its start to its end; 0 when it never started.
    double seconds = 0;
};

// True when the input was not converted because the run was stopped: its
// converter was stopped, or it was never started.
bool wasStopped(const InputOutcome& outcome);

// How many of the outcomes are converted inputs.
int convertedCount(const std::vector<InputOutcome>& outcomes);

// The message that ends a run: "Done.", or "Stopped." when the user stopped
// it, the line "N of M files were converted." (M the inputs the run took),
// the number of inputs skipped and of those never started, then the inputs
// not converted with their reasons, ended by where the converter's logs of
// them are kept when that folder is given, then those saved under another
// name, then the converted ones that look damaged, each section in list order
// and only when it has entries. Skipped and never started inputs are counted,
// never listed.
QString finalMessage(const std::vector<InputOutcome>& outcomes, const QString& keptLogsFolder = {});
// The message with a note of its own after it, set apart by an empty line;
// the message alone when there is no note.
QString withClosingNote(const QString& message, const QString& note);
// The message with a line of its own before it; the message alone without one.
QString withOpeningLine(const QString& line, const QString& message);

} // namespace quillbrook
