#pragma once

#include "conversion/output/outputnames.h"
#include "filesystem/descriptor.h"

#include <QString>
#include <memory>

namespace quillbrook {

// Where the user asked for the results, as read for one book.
struct SaveOptions {
    // "Save results to this folder:", with the output-folder text.
    bool toFolder = false;
    QString outputFolder{};
    // "Save results in folder of original file".
    bool besideOriginal = false;
    // "Keep sub-folders": a book that came with a folder is saved under its
    // path relative to that folder, below the output folder.
    bool keepSubfolders = false;
    // "Skip books already converted".
    bool skipConverted = false;
    // "Skip books that failed before, unless changed".
    bool skipFailed = false;
};

// What becomes of one book of the run: exactly one of converted to an
// output, skipped, or failed for a reason.
struct BookPlan {
    enum class Verdict { convert, skip, fail };
    Verdict verdict = Verdict::fail;
    // fail: why, as the final message lists it.
    QString reason{};
    // convert: the output's path, as messages name it; the file name it was
    // given when an earlier book of the run took its own; and its folder,
    // open, which the result is put into without reaching it by path again.
    QString output{};
    QString renamedTo{};
    std::shared_ptr<const Descriptor> folder{};
};

// Decides, for each book in list order, where its EPUB goes. The folder the
// user named (the output folder, or the book's own folder) is the only path
// followed; every kept sub-folder below it is reached through the one above,
// never through a link, and must be the user's own. Two books of a run never
// share an output, and no output replaces a book of the run (OutputNames).
class BookDestination {
public:
    // Counts a book of the run among the paths no output may take.
    void addInput(const QString& input) { names_.addInput(input); }

    // Names each EPUB by the template from its book's metadata (see
    // templatedName), its sub-folders below the kept ones; empty, as at
    // first, names it after its book's file.
    void setNameTemplate(const QString& nameTemplate) { nameTemplate_ = nameTemplate; }

    // The plan for the book, which came into the list with baseFolder (empty
    // for a book added on its own), under the save options.
    BookPlan plan(const QString& input, const QString& baseFolder, const SaveOptions& options);

private:
    QString outputStem(const QString& input) const;

    OutputNames names_;
    QString nameTemplate_;
};

} // namespace quillbrook
