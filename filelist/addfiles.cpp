/*
 * Lets the user pick files in the open-files dialog and appends them to the input list, each step
 * numbered under a handled operation. chooseFiles throws BufferTooSmall when selectionResultLength
 * exceeds the buffer size, and the click handler answers that with the too-many-files message. A
 * single choice is appended as returned; several are each cleaned first.
 */
#include "filelist/addfiles.h"

#include "core/dialogs.h"
#include "core/failure.h"
#include "core/handledoperation.h"
#include "filelist/inputlist.h"
#include "filesystem/paths.h"

#include <QCoreApplication>

namespace quillbrook {

namespace {

constexpr qsizetype resultBufferCharacters = 30000;

const char* const dialogTitle =
    QT_TRANSLATE_NOOP("Quillbrook", "Add File(s) - Hold Ctrl to select multiple files");
// "MOBI" first, as always; the second offers every kind of Kindle book calibre reads alike.
const char* const dialogFilter =
    QT_TRANSLATE_NOOP("Quillbrook", "MOBI (*.mobi);;Kindle books (*.mobi *.azw *.azw3 *.prc)");
const char* const tooManyFilesMessage = QT_TRANSLATE_NOOP(
    "Quillbrook", "You've selected too many files to add.\r\rPlease try adding via the "
                  "\"Add All\" button.");

// The folder as the dialog named it: without its last separator unless it is
// the root folder.
QString selectionFolder(const QString& path) {
    QString folder = FolderOf(path);
    if (folder.size() > 1)
        folder.chop(1);
    return folder;
}

// The dialog's selection; one too long for the dialog's buffer is failure 20476.
QStringList chooseFiles(Dialogs& dialogs) {
    QStringList chosen =
        dialogs.openFiles(QCoreApplication::translate("Quillbrook", dialogTitle),
                          QCoreApplication::translate("Quillbrook", dialogFilter), QString());
    if (selectionResultLength(chosen) > resultBufferCharacters)
        throw Failure(BufferTooSmall, QStringLiteral("CommonDialog1"));
    return chosen;
}

} // namespace

qsizetype selectionResultLength(const QStringList& paths) {
    // No path counts 0 and a single path counts whole, since the dialog then returned just that
    // path.
    if (paths.size() < 2)
        return paths.isEmpty() ? 0 : paths.constFirst().size();
    // Several paths count the folder once, then one separator and the name for each: if
    // selectionFolder gives "C:/Books" (8) for "C:/Books/a.mobi" and "C:/Books/b.azw", the length
    // is 8 + 7 + 6 = 21.
    qsizetype length = selectionFolder(paths.constFirst()).size();
    for (const QString& path : paths)
        length += 1 + FileNameOf(path).size();
    return length;
}

void PushButton1_Click(const CommandContext& context) {
    HandledOperation op(context.dialogs, context.lifetime, locations::addFiles);
    QTreeWidget& list = context.list;
    QStringList chosen;
    try {
        // A Failure that leaves this step is caught below, so an oversized selection ends the
        // command with a message rather than adding part of it.
        op.stepPassing(112, BufferTooSmall, [&] { chosen = chooseFiles(context.dialogs); });
    } catch (const Failure&) {
        // An abandoned operation has already been dealt with, so no second message is shown.
        if (!op.abandoned())
            context.dialogs.messageBox(
                QCoreApplication::translate("Quillbrook", tooManyFilesMessage));
        return;
    }
    // A single path is appended as the dialog gave it, without cleaning.
    if (chosen.size() == 1) {
        op.step(122, [&] { inputlist::append(list, chosen.constFirst()); });
        return;
    }
    for (const QString& path : chosen) {
        QString cleaned;
        // The append runs only when the cleaning step reports success, so a path that failed to
        // clean is skipped and the loop goes on.
        if (op.step(138, [&] { cleaned = CleanPath(path); }))
            op.step(140, [&] { inputlist::append(list, cleaned); });
    }
}

} // namespace quillbrook
