#pragma once

#include <QString>

namespace quillbrook {

// A folder checked as a place for the program's working files, found by its
// real path (links resolved): it is safe when no other user can rename or
// replace what is in it, nor anything on the way to it. So each folder from
// it up to "/" must belong to the user or to root, and be writable by no one
// else unless it is sticky (like /tmp), as OpenSSH demands of the folders
// above its key files.
struct CheckedFolder {
    // The real path, or empty when the folder cannot be found.
    QString path;
    // Why the folder is not safe, in plain words; empty when it is.
    QString refusal;

    bool isSafe() const { return !path.isEmpty() && refusal.isEmpty(); }
};

CheckedFolder checkedFolder(const QString& folder);

// A folder of the user's own for working files and the hand-over socket, for
// when the usual one is refused: "quillbrook" (mode 0700) under
// $XDG_RUNTIME_DIR, or else under $XDG_CACHE_HOME (or ~/.cache), made where
// it is missing and taken only when it and the folders above it are safe and
// it grants nobody else any right. Empty when neither can be had.
QString privateFallbackFolder();

} // namespace quillbrook
