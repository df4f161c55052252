/*
 * Handles the output folder button: reads the last folder, asks for a folder starting there, then
 * stores the choice and puts it into the output text.
 */
#include "app/outputdestination.h"

#include "app/form1.h"
#include "core/handledoperation.h"
#include "core/settingskeys.h"
#include "filesystem/folderpicker.h"
#include "filesystem/paths.h"

#include <QCoreApplication>

namespace quillbrook {

void PushButton9_Click(const CommandContext& context) {
    const ConversionWindow window = Form1::of(context).conversionWindow();
    HandledOperation op(window.context.dialogs, window.context.lifetime,
                        locations::chooseOutputFolder);
    QString chosen;
    op.step(100, [&] { window.state.lastFolderDot = settingKeys::LastFolderDot.read(); });
    op.step(100, [&] {
        chosen = PickFolder(window.context.dialogs,
                            QCoreApplication::translate("Quillbrook", "Please select folder:"),
                            window.state.lastFolderDot);
    });
    // A cancelled dialog gives an empty path, which leaves the setting and the text as they were.
    if (op.exitIf(102, [&] { return chosen.isEmpty(); }))
        return;
    op.step(104, [&] {
        settingKeys::LastFolderDot.write(chosen);
        window.state.lastFolderDot = chosen;
    });
    // The separator is added only when it is missing: /books becomes /books/, while / stays as it
    // is.
    if (op.when(104, [&] { return !chosen.endsWith(pathSeparator); }))
        op.step(106, [&] { window.setText1(chosen + pathSeparator); });
    else
        op.step(108, [&] { window.setText1(chosen); });
}

} // namespace quillbrook
