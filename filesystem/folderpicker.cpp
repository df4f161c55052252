/*
 * Asks the user for a folder through the dialogs, starting from the given folder.
 */
#include "filesystem/folderpicker.h"

#include "core/dialogs.h"

namespace quillbrook {

QString PickFolder(Dialogs& dialogs, const QString& prompt, const QString& startingFolder) {
    return dialogs.pickFolder(prompt, startingFolder);
}

} // namespace quillbrook
