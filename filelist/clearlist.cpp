/*
 * Empties the input list inside a handled operation, only after the window is confirmed not busy
 * within the same step.
 */
#include "filelist/clearlist.h"

#include "core/handledoperation.h"
#include "dialogs/busystate.h"
#include "filelist/inputlist.h"

namespace quillbrook {

void PushButton6_Click(const CommandContext& context) {
    HandledOperation op(context.dialogs, context.lifetime, locations::clearList);
    op.step(100, [&] {
        if (!isBusy(context.window))
            inputlist::clear(context.list);
    });
}

} // namespace quillbrook
