#pragma once

#include "dialogs/commandcontext.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace quillbrook {

// Runs one numbered step of a folder command: under the command's error
// report, or letting failures go to the caller.
using StepRunner = std::function<void(int step, const std::function<void()>& action)>;

// The step runner that lets failures go to the caller: it runs the action as it is.
void runStepPlainly(int step, const std::function<void()>& action);

// Takes one file a folder command found.
using FileTaker = std::function<void(const QString& path)>;

// Hands to take every file of the folder and of all folders below it whose
// name matches any of the patterns, folder by folder in the scan's level order and
// within a folder in listing order. Names beginning with "~", and files whose
// attribute set is exactly hidden plus archive, are passed over; every path
// is cleaned of doubled separators; nothing is checked for duplicates. The
// event loop stays live meanwhile; it stops once the program has ended.
void forEachFileOfTree(const QString& folder, const QStringList& patterns, Dialogs& dialogs,
                       const ProgramLifetime& lifetime, const StepRunner& runStep,
                       const FileTaker& take);

// Appends to the list every file forEachFileOfTree finds; each item remembers
// the folder as the one it came with.
void appendFilesOfTree(const CommandContext& context, const QString& folder,
                       const QStringList& patterns, const StepRunner& runStep);

// The file patterns of the extensions as the user enters them for a folder:
// one or several, separated by spaces or commas ("mobi azw3, azw prc" gives
// "*.mobi", "*.azw3", "*.azw" and "*.prc"); "*" stands for every file.
QStringList extensionPatterns(const QString& extensions);
// The patterns of the extensions last entered for "Add All MOBI File(s) In
// Folder" (at first "mobi"), which every folder added to the list goes by; a
// settings store that cannot be read, already reported at start-up, gives
// those of the default.
QStringList folderAddPatterns();

// "Add All MOBI File(s) In Folder": asks for an extension and a folder, then
// appends every file of that extension in the folder's tree. The window is busy
// with a folder add while the tree is listed; a press during another folder
// add's listing does nothing. The folder last chosen is kept with the
// window, so a failed read of the stored one still starts the picker there.
void PushButton4_Click(const CommandContext& context);

} // namespace quillbrook
