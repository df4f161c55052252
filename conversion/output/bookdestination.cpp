#include "conversion/output/bookdestination.h"

#include "conversion/output/libraryoutputs.h"
#include "conversion/output/nametemplate.h"
#include "conversion/reasons/plainreasons.h"
#include "conversion/reasons/runoutcomes.h"
#include "conversion/run/inputcheck.h"
#include "filesystem/paths.h"
#include "mobicheck/bookmetadata.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace quillbrook {

namespace {

BookPlan failed(QString reason) {
    return {BookPlan::Verdict::fail, std::move(reason)};
}

// The folder the user named may be reached through a link.
QString openNamedFolder(Descriptor& folder, const QString& path) {
    folder =
        Descriptor(open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.isOpen())
        return {};
    return unopenableOutputFolderReason(path, errno);
}

} // namespace

// The output's path below the folder it goes to, without its extension. The
// book's metadata is read only here, as its turn comes, while the books
// before it convert.
QString BookDestination::outputStem(const QString& input) const {
    QString fileStem = StripExtension(FileNameOf(input));
    if (nameTemplate_.isEmpty())
        return fileStem;
    return templatedName(nameTemplate_, readBookMetadata(input), fileStem);
}

// Output names are decided here, in list order, whatever order the
// conversions end in; the "(2)" rule holds within each sub-folder, and a
// skipped book keeps its name too.
BookPlan BookDestination::plan(const QString& input, const QString& baseFolder,
                               const SaveOptions& options) {
    if (QString problem = inputProblem(input); !problem.isEmpty())
        return failed(problem);
    if (!options.toFolder && !options.besideOriginal)
        return failed(noSaveOptionReason());
    const QString named = options.toFolder ? options.outputFolder : FolderOf(input);
    const QString stem = outputStem(input);
    const QString subfolder =
        (options.toFolder && options.keepSubfolders ? keptSubfolder(input, baseFolder)
                                                    : QString()) +
        FolderOf(stem);
    const QString wanted =
        CleanPath(named + pathSeparator + subfolder + FileNameOf(stem) + QStringLiteral(".epub"));
    BookPlan plan{BookPlan::Verdict::convert};
    plan.output = names_.claim(wanted);
    if (plan.output != wanted)
        plan.renamedTo = FileNameOf(plan.output);
    Descriptor folder;
    if (QString problem = openNamedFolder(folder, CleanPath(named + pathSeparator));
        !problem.isEmpty())
        return failed(problem);
    if (QString problem = openSubfolders(folder, named, subfolder); !problem.isEmpty())
        return failed(problem);
    if (options.skipConverted &&
        isConvertedAlready(folder.get(), QFile::encodeName(FileNameOf(plan.output)), input))
        return {BookPlan::Verdict::skip};
    plan.folder = std::make_shared<const Descriptor>(std::move(folder));
    return plan;
}

} // namespace quillbrook
