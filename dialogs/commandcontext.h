#pragma once

#include <QString>

class QTreeWidget;
class QWidget;

namespace quillbrook {

class Dialogs;
class ProgramLifetime;

// What every command of the main window is given: the window (which shows
// the busy state and keeps what a command remembers between presses), its
// list of books, its dialogs, the program's lifetime, and the folder that
// holds the program and the files installed beside it.
struct CommandContext {
    QWidget& window;
    QTreeWidget& list;
    Dialogs& dialogs;
    const ProgramLifetime& lifetime;
    QString programFolder;
};

// The one shape of the window's commands: a button's press, a shortcut or a
// menu entry runs one of these with the window's context.
using WindowCommand = void (*)(const CommandContext& context);

} // namespace quillbrook
