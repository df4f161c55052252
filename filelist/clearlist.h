#pragma once

#include "dialogs/commandcontext.h"

namespace quillbrook {

// "Clear List": empties the list, unless a conversion run or a folder add
// keeps the window busy. A handled operation.
void PushButton6_Click(const CommandContext& context);

} // namespace quillbrook
