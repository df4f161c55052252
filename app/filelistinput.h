#pragma once

#include <QStringList>
#include <optional>

class QIODevice;

namespace quillbrook {

// The paths of a list of files as find and other tools write it: one a line,
// or, when nullSeparated, ended by NUL characters (find -print0), which also
// carries names with line breaks in them. Empty entries are passed over;
// relative paths are taken from the folder given.
QStringList readFileList(QIODevice& source, bool nullSeparated, const QString& workingFolder);

// The list in the file, or on standard input for "-". Nothing when it cannot
// be read; then problem says why.
std::optional<QStringList> readFileListFrom(const QString& file, bool nullSeparated,
                                            const QString& workingFolder, QString& problem);

} // namespace quillbrook
