#pragma once

#include <QString>

namespace quillbrook {

// Opens a book the program reads itself, for reading: without waiting on
// the open (another user may have put a FIFO at the name since it was
// looked at), and only when the descriptor then names a regular file.
// Returns the descriptor, or -1 with errno set (EINVAL for what is no
// regular file).
int openRegularFile(const QString& path);

} // namespace quillbrook
