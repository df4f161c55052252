/*
 * Connects PushButton4 to its command, sets up file drops for the command context, and makes a
 * PointerRules for the window.
 */
#include "app/form1.h"
#include "app/skin.h"
#include "filelist/addfolder.h"
#include "filelist/filedrop.h"

#include <QPushButton>

namespace quillbrook {

void Form1::connectFolderCommands() {
    connectCommand(PushButton4, PushButton4_Click);
    FileDrop::acceptFileDrops(commandContext());
    new PointerRules(*this);
}

} // namespace quillbrook
