/*
 * Loads the files of the Samples folder beside the program into the input list, skipping any path
 * it already holds, then offers to open that folder. The button handler runs the load as step 100
 * of a handled operation, which reports its failures. A failure while opening the folder is
 * swallowed, so the command still ends quietly.
 */
#include "filelist/samples.h"

#include "core/dialogs.h"
#include "core/failure.h"
#include "core/handledoperation.h"
#include "filelist/inputlist.h"
#include "filesystem/folderscan.h"
#include "filesystem/paths.h"

#include <QCoreApplication>

namespace quillbrook {

namespace {

const char* const openFolderQuestion = QT_TRANSLATE_NOOP(
    "Quillbrook",
    "Would you like this software to open the folder where these sample files are stored (so "
    "that you can view them before working with them)?");

// The file manager's answer is not looked at: a folder it cannot show, even a
// missing one, ends the command quietly.
void openFolderQuietly(Dialogs& dialogs, const QString& folder) {
    try {
        dialogs.openLocation(folder);
    } catch (const Failure&) {
    }
}

} // namespace

void LoadSampleFiles(QTreeWidget& ListView1, Dialogs& dialogs, const QString& programFolder) {
    const QString samplesFolder = programFolder + pathSeparator + QStringLiteral("Samples");
    // "*.*" matches every file, a name without a dot included. ListFiles gives no names when the
    // folder cannot be listed, so a missing Samples folder leads straight to the question.
    for (const QString& name : ListFiles(samplesFolder, QStringLiteral("*.*"))) {
        const QString samplePath = samplesFolder + pathSeparator + name;
        if (!IsInList(ListView1, samplePath))
            inputlist::append(ListView1, samplePath);
    }
    if (dialogs.messageBox(QCoreApplication::translate("Quillbrook", openFolderQuestion),
                           Dialogs::Buttons::YesNo) == Dialogs::Answer::Yes)
        openFolderQuietly(dialogs, samplesFolder + pathSeparator);
}

void PushButton7_Click(const CommandContext& context) {
    HandledOperation op(context.dialogs, context.lifetime, locations::loadSamples);
    op.step(100, [&] { LoadSampleFiles(context.list, context.dialogs, context.programFolder); });
}

} // namespace quillbrook
