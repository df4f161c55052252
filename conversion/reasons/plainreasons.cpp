/*
 * Builds the texts that a failed input is listed with. plainReason() matches the converter's last
 * line against an ordered table of patterns and, on a match, puts a translated plain sentence
 * before it. The other functions return fixed sentences for stops, limits, file and folder
 * problems, and the way the converter ended. All wording goes through QCoreApplication::translate
 * in the "Quillbrook" context, so it is translated at the moment it is asked for.
 */
#include "conversion/reasons/plainreasons.h"

#include "core/failure.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace quillbrook {

namespace {

// QT_TRANSLATE_NOOP only marks these sentences for the translation tools and keeps the English
// text. withConverterLine translates them when a reason is built.
const char* const lockedBook = QT_TRANSLATE_NOOP(
    "Quillbrook", "the book is locked with DRM (copy protection), which calibre does not remove");
const char* const incompleteBook =
    QT_TRANSLATE_NOOP("Quillbrook", "the file is not a complete MOBI book");
const char* const outOfMemory = QT_TRANSLATE_NOOP("Quillbrook", "calibre ran out of memory");
const char* const calibreCannotStart =
    QT_TRANSLATE_NOOP("Quillbrook", "calibre is not installed or could not start");

struct PlainReasonRow {
    QRegularExpression pattern;
    const char* sentence;
};

// calibre ends a failed conversion with the last line of a Python traceback,
// "<exception type>: <message>", so most patterns are anchored at the start of
// the line: a book's title or path later in the line cannot match by chance.
// The first row that matches wins; the memory rows come before the start-up
// rows because a start-up without memory fails on importing a library.
const std::array<PlainReasonRow, 9>& plainReasonTable() {
    // As a function-local static, the nine patterns are compiled once, on the first call, and the
    // language makes that first initialisation happen only once even across threads.
    static const std::array<PlainReasonRow, 9> table{{
        // calibre refuses a MOBI book whose header names an encryption.
        {QRegularExpression(QStringLiteral(R"(^(calibre\.ebooks\.)?DRMError\b)")), lockedBook},
        // A file cut short: a header or record list ends before its fields.
        {QRegularExpression(QStringLiteral(R"(^struct\.error: unpack(_from)? requires a buffer)")),
         incompleteBook},
        // The first bytes are not a Palm database of type BOOKMOBI or TEXtREAd.
        {QRegularExpression(
             QStringLiteral(R"(^(calibre\.ebooks\.mobi\.)?MobiError: Unknown book type)")),
         incompleteBook},
        {QRegularExpression(QStringLiteral(R"(^MemoryError\b)")), outOfMemory},
        {QRegularExpression(QStringLiteral("Cannot allocate memory"),
                            QRegularExpression::CaseInsensitiveOption),
         outOfMemory},
        // The loader's words when it cannot map a library for lack of memory.
        {QRegularExpression(QStringLiteral("failed to map segment from shared object")),
         outOfMemory},
        // The program's own converter launcher, when calibre is not installed.
        {QRegularExpression(QStringLiteral(R"(^Error: calibre's ebook-convert was not found\b)")),
         calibreCannotStart},
        {QRegularExpression(QStringLiteral(R"(^(ImportError|ModuleNotFoundError)\b)")),
         calibreCannotStart},
        {QRegularExpression(QStringLiteral(R"(No module named\b)")), calibreCannotStart},
    }};
    return table;
}

// For example, the memory sentence and the line "MemoryError" give "calibre ran out of memory
// (MemoryError)".
QString withConverterLine(const char* sentence, const QString& converterLine) {
    return QCoreApplication::translate("Quillbrook", sentence) + QStringLiteral(" (") +
           converterLine + QLatin1Char(')');
}

} // namespace

// An empty reason lists the input alone. Otherwise "book.mobi" and "the file is missing." give
// "book.mobi Error: the file is missing.", and the separator is translated too.
QString failureLine(const QString& input, const QString& reason) {
    return reason.isEmpty()
               ? input
               : input + QCoreApplication::translate("Quillbrook", " Error: ") + reason;
}

// The failure's description gets a closing period to match the fixed sentences.
QString failureReason(const Failure& failure) {
    return failure.description() + QLatin1Char('.');
}

// Rows are tried in table order and the first match decides. "struct.error: unpack_from requires a
// buffer of 16 bytes" meets the second row and comes back as the incomplete-book sentence followed
// by that line in brackets. A line that no row matches, the empty one included, comes back as it
// was.
QString plainReason(const QString& converterLine) {
    for (const PlainReasonRow& row : plainReasonTable())
        if (row.pattern.match(converterLine).hasMatch())
            return withConverterLine(row.sentence, converterLine);
    return converterLine;
}

// No pattern is tried here: the DRM sentence is used whatever the line holds.
QString lockedBookReason(const QString& converterLine) {
    return withConverterLine(lockedBook, converterLine);
}

QString stoppedByUserReason() {
    return QCoreApplication::translate("Quillbrook", "stopped by the user.");
}

QString notStartedReason() {
    return QCoreApplication::translate("Quillbrook", "not converted, the run was stopped.");
}

// QString::number uses its shortest general form, so 2.5 shows as "2.5" and 3.0 as "3".
QString stalledReason(double minutes) {
    return QCoreApplication::translate(
               "Quillbrook", "the converter wrote nothing for %1 minutes and was stopped.")
        .arg(QString::number(minutes));
}

QString tookTooLongReason(const QString& minutes) {
    return QCoreApplication::translate("Quillbrook", "took longer than %1 minutes.").arg(minutes);
}

QString usedTooMuchMemoryReason(const QString& megabytes) {
    return QCoreApplication::translate("Quillbrook", "used more than %1 MB of memory.")
        .arg(megabytes);
}

QString undecodableNameReason() {
    return QCoreApplication::translate("Quillbrook", "its file name is not valid UTF-8.");
}

// EINVAL gives the sentence for an input that is not a regular file, and ENOENT the one for a
// missing file. Every other error number gives the general unreadable sentence.
QString unopenableInputReason(int error) {
    if (error == EINVAL)
        return QCoreApplication::translate("Quillbrook", "not a regular file.");
    return error == ENOENT ? QCoreApplication::translate("Quillbrook", "the file is missing.")
                           : QCoreApplication::translate("Quillbrook", "the file cannot be read.");
}

QString noSaveOptionReason() {
    return QCoreApplication::translate("Quillbrook", "no save option is selected.");
}

// The system's text for the error number is decoded from the local 8-bit encoding and placed in
// brackets after the folder.
QString unopenableOutputFolderReason(const QString& folder, int error) {
    return QCoreApplication::translate("Quillbrook", "the output folder %1 cannot be written (%2).")
        .arg(folder, QString::fromLocal8Bit(std::strerror(error)));
}

// A link or a file where a sub-folder belongs is refused as a folder.
QString subfolderReason(const QString& folder, int error) {
    // ENOTDIR and ELOOP both get the sentence about something else standing in the folder's place.
    // Any other error gets the system's text.
    const QString why = error == ENOTDIR || error == ELOOP
                            ? QCoreApplication::translate(
                                  "Quillbrook", "something that is no folder stands in its place")
                            : QString::fromLocal8Bit(std::strerror(error));
    return QCoreApplication::translate("Quillbrook", "the folder \"%1\" could not be made (%2).")
        .arg(folder, why);
}

QString foreignFolderReason(const QString& folder) {
    return QCoreApplication::translate(
               "Quillbrook", "the folder \"%1\" belongs to another user, who could replace what is "
                             "saved in it.")
        .arg(folder);
}

// The signal is checked before the status, so exitStatus then holds the signal number: 9 gives
// "KILL" from sigabbrev_np and the text "SIGKILL". A zero status with no signal is reported as an
// ending that left no EPUB.
QString reasonFromEnding(bool endedBySignal, int exitStatus) {
    if (endedBySignal)
        return QCoreApplication::translate("Quillbrook", "the converter was ended by signal SIG%1.")
            .arg(QLatin1String(sigabbrev_np(exitStatus)));
    if (exitStatus != 0)
        return QCoreApplication::translate("Quillbrook", "the converter ended with exit status %1.")
            .arg(exitStatus);
    return QCoreApplication::translate("Quillbrook",
                                       "the converter ended without writing the EPUB file.");
}

// The failure's description follows a fixed lead-in and is closed with a period, like
// failureReason.
QString batchFileReason(const Failure& failure) {
    return QCoreApplication::translate("Quillbrook", "the batch file could not be written: ") +
           failure.description() + QLatin1Char('.');
}

QString converterNotStartedReason() {
    return QCoreApplication::translate("Quillbrook", "the converter could not be started.");
}

// Same sentence as the overload above, with the given error text in brackets.
QString converterNotStartedReason(const QString& errorText) {
    return QCoreApplication::translate("Quillbrook", "the converter could not be started (%1).")
        .arg(errorText);
}

// The "Wording" functions return phrases with no closing period, unlike most of the "Reason"
// functions above, which end in one.
QString resultUnreadableWording() {
    return QCoreApplication::translate("Quillbrook", "the converter's result cannot be read");
}

QString outputFolderUnwritableWording(const QString& folder) {
    return QCoreApplication::translate("Quillbrook", "the output folder %1 cannot be written")
        .arg(folder);
}

QString resultNotSavedWording(const QString& output) {
    return QCoreApplication::translate("Quillbrook", "the result could not be saved as %1")
        .arg(output);
}

QString resultReplacedWhileSavedWording(const QString& output) {
    return QCoreApplication::translate("Quillbrook",
                                       "the result was replaced by another file while it "
                                       "was saved as %1")
        .arg(output);
}

QString savedResultReplacedWording(const QString& output) {
    return QCoreApplication::translate("Quillbrook",
                                       "the saved result %1 was replaced by another file at once")
        .arg(output);
}

} // namespace quillbrook
