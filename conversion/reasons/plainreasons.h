#pragma once

#include <QString>

namespace quillbrook {

class Failure;

// Every reason a book can fail with is worded here, in words a reader can
// act on. A reason is what went wrong with an input, as one sentence or as
// the converter's own line, with no lead-in; the final message lists the
// input with it as "<input> Error: <reason>", and the input alone when the
// reason is empty.
QString failureLine(const QString& input, const QString& reason);
// A failure as a reason: its description, ended with a full stop.
QString failureReason(const Failure& failure);

// Given the converter's line that explains a failure (the text the run puts
// after " Error: "), returns "<plain sentence> (<the line>)" when the line is
// one of calibre's messages for a failure that has a plain explanation, and
// the line unchanged otherwise.
QString plainReason(const QString& converterLine);
// The reason of a failed input that is locked with DRM, whatever the
// converter's line says: "<the DRM sentence> (<the line>)".
QString lockedBookReason(const QString& converterLine);

// The reasons of the inputs a stopped run did not convert: those whose
// converter was running, and those not yet started.
QString stoppedByUserReason();
QString notStartedReason();
// The reason of an input whose converter wrote nothing for so many minutes.
QString stalledReason(double minutes);
// The reasons of an input whose converter went over a limit, the number as
// the setting reads.
QString tookTooLongReason(const QString& minutes);
QString usedTooMuchMemoryReason(const QString& megabytes);

// The reasons of an input that is not read at all: its name is not valid
// UTF-8, or it cannot be opened as a regular file (errno of the open).
QString undecodableNameReason();
QString unopenableInputReason(int error);

// The reasons of an input that has no place for its EPUB.
QString noSaveOptionReason();
QString unopenableOutputFolderReason(const QString& folder, int error);
// A sub-folder kept below the output folder: it could not be made or opened
// (errno), or another user owns it.
QString subfolderReason(const QString& folder, int error);
QString foreignFolderReason(const QString& folder);

// The program's own reason when the converter's log gives none: how the
// converter ended.
QString reasonFromEnding(bool endedBySignal, int exitStatus);
// The reasons of an input whose converter could not be run: the batch file's
// failure, or that the converter did not start, with its own error text
// when it gave one.
QString batchFileReason(const Failure& failure);
QString converterNotStartedReason();
QString converterNotStartedReason(const QString& errorText);

// What went wrong while the converter's result was put in place, as the
// description of the failure it raises (the reason is failureReason of it).
QString resultUnreadableWording();
QString outputFolderUnwritableWording(const QString& folder);
QString resultNotSavedWording(const QString& output);
QString resultReplacedWhileSavedWording(const QString& output);
QString savedResultReplacedWording(const QString& output);

} // namespace quillbrook
