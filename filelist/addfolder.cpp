/*
 * Asks for file extensions and a folder, then appends every matching file of the folder's tree to
 * the input list. The scan is written once against a StepRunner: the click handler passes one that
 * wraps its handled operation's numbered steps, while runStepPlainly lets failures reach the
 * caller. The window carries two shared pieces of state: a property holding the last chosen
 * folder, and the busy mark set around the listing. folderAddPatterns supplies the patterns from
 * the stored extension setting.
 */
#include "filelist/addfolder.h"

#include "core/apptitle.h"
#include "core/dialogs.h"
#include "core/failure.h"
#include "core/handledoperation.h"
#include "core/settingskeys.h"
#include "dialogs/busystate.h"
#include "filelist/inputlist.h"
#include "filesystem/attributes.h"
#include "filesystem/folderpicker.h"
#include "filesystem/folderscan.h"
#include "filesystem/paths.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QVariant>
#include <QWidget>

namespace quillbrook {

namespace {

const char* const extensionPrompt = QT_TRANSLATE_NOOP(
    "Quillbrook", "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc "
                  "for all doc files, etc.)");

// A writable dot-file: what the folder commands leave out as a hidden file.
constexpr unsigned hiddenArchive = HiddenAttribute | ArchiveAttribute;

// The window keeps the folder last chosen for a folder add, as the picker is
// given it.
constexpr char lastFolderProperty[] = "quillbrookLastFolderAdded";

QString lastFolderOf(const QWidget& window) {
    // An unset property gives an invalid QVariant, whose text is empty.
    return window.property(lastFolderProperty).toString();
}

void rememberLastFolder(QWidget& window, const QString& folder) {
    window.setProperty(lastFolderProperty, folder);
}

} // namespace

// The step number is ignored; only the action matters here.
void runStepPlainly(int, const std::function<void()>& action) {
    action();
}

QStringList extensionPatterns(const QString& extensions) {
    // Built once; runs of spaces and commas count as one separator, and SkipEmptyParts drops the
    // ends, so " mobi,,azw " gives "*.mobi" and "*.azw", while empty text gives no patterns.
    static const QRegularExpression separators(QStringLiteral("[ ,]+"));
    QStringList patterns;
    for (const QString& extension : extensions.split(separators, Qt::SkipEmptyParts))
        patterns.append(QStringLiteral("*.") + extension);
    return patterns;
}

QStringList folderAddPatterns() {
    try {
        // A read of the setting that throws Failure falls back to the default text's patterns.
        return extensionPatterns(settingKeys::Extension.read());
    } catch (const Failure&) {
        return extensionPatterns(settingKeys::Extension.defaultText);
    }
}

void forEachFileOfTree(const QString& folder, const QStringList& patterns, Dialogs& dialogs,
                       const ProgramLifetime& lifetime, const StepRunner& runStep,
                       const FileTaker& take) {
    FolderSet folders;
    // The scan starts from a set holding the chosen folder with a trailing separator.
    runStep(114, [&] { folders = {folder + pathSeparator}; });
    runStep(116, [&] { GetSubDirectories2016(folders, true, dialogs, lifetime); });
    LiveWindow live;
    for (const QString& entry : folders) {
        // The event loop is kept live between folders and between files, and a program that has
        // ended stops the scan right there.
        live.keepLive();
        if (lifetime.ended())
            return;
        QString current;
        NameArray names;
        // Drops the entry's last character, the trailing separator it was built with, so
        // "C:/Books/" is listed as "C:/Books".
        runStep(120, [&] { current = entry.left(entry.size() - 1); });
        runStep(122, [&] { names = ListFiles(current, patterns); });
        for (const QString& name : names) {
            live.keepLive();
            if (lifetime.ended())
                return;
            bool skipped = false;
            runStep(126, [&] { skipped = name.startsWith(QLatin1Char('~')); });
            if (skipped)
                continue;
            QString path;
            runStep(128, [&] { path = current + pathSeparator + name; });
            bool qualifies = true;
            runStep(132,
                    [&] { qualifies = IsExistingFile(path) && GetAttr(path) != hiddenArchive; });
            if (qualifies)
                runStep(132, [&] { take(CleanPath(path)); });
        }
    }
}

void appendFilesOfTree(const CommandContext& context, const QString& folder,
                       const QStringList& patterns, const StepRunner& runStep) {
    // Every path found is cleaned the same way, so this text begins each of them.
    const QString baseFolder = CleanPath(folder);
    forEachFileOfTree(
        folder, patterns, context.dialogs, context.lifetime, runStep,
        [&](const QString& path) { inputlist::append(context.list, path, baseFolder); });
}

void PushButton4_Click(const CommandContext& context) {
    HandledOperation op(context.dialogs, context.lifetime, locations::addFolder);
    // A folder add's listing lets window events through: a second one may not
    // start in it.
    if (op.exitIf(100, [&] { return isBusyWith(context.window, BusyWork::folderAdd); }))
        return;
    QString extension;
    op.step(100, [&] {
        extension =
            context.dialogs.inputBox(QCoreApplication::translate("Quillbrook", extensionPrompt),
                                     applicationTitle(), settingKeys::Extension.read());
        // An empty answer, whether cancelled or blank, is not stored, and the check below ends the
        // command.
        if (!extension.isEmpty())
            settingKeys::Extension.write(extension);
    });
    if (op.exitIf(102, [&] { return extension.isEmpty(); }))
        return;
    QString chosen;
    op.step(104, [&] {
        // The property is refreshed from the stored setting before the picker reads it back, so
        // the picker opens in the folder last chosen.
        rememberLastFolder(context.window, settingKeys::LastFolder.read());
        chosen = PickFolder(context.dialogs,
                            QCoreApplication::translate("Quillbrook", "Please select folder:"),
                            lastFolderOf(context.window));
    });
    if (op.exitIf(106, [&] { return chosen.isEmpty(); }))
        return;
    // Kept in the window and in the settings as separate steps, so a failed settings write still
    // leaves the window's copy.
    op.step(333, [&] { rememberLastFolder(context.window, chosen); });
    op.step(334, [&] { settingKeys::LastFolder.write(chosen); });
    // Busy is set before the scan lets events through, so a second folder add is refused
    // meanwhile.
    op.step(112, [&] { beginBusy(context.window, BusyWork::folderAdd); });
    appendFilesOfTree(
        context, chosen, extensionPatterns(extension),
        [&op](int step, const std::function<void()>& action) { op.step(step, action); });
    // The default pointer comes back only when no conversion run is going on.
    op.step(136, [&] { endBusy(context.window, BusyWork::folderAdd); });
}

} // namespace quillbrook
