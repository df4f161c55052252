#pragma once

#include <QString>

namespace quillbrook {

// The folder in which each conversion run makes its own working folder, by
// its real path: the value of TEMP when it is set and not empty (a relative
// one is taken relative to the folder the program started in), otherwise a
// private folder of the user's, "quillbrook-<uid>", under the system's
// temporary location (TMPDIR, or /tmp), made with mode 0700. Either is taken
// only when no other user can rename what is in it or in any folder above it
// (see checkedFolder), and the private folder only while it is the user's own
// real folder that nobody else may write in: another user could otherwise
// swap the run's folder, and plant the converter run from it. When it is
// refused, one line on the error stream says why, and the user's own private
// fallback folder (privateFallbackFolder) is used; when there is none either,
// a permission failure (70) is raised.
QString TemporaryFolder();

} // namespace quillbrook
