#pragma once

#include "filesystem/descriptor.h"

#include <QByteArray>
#include <QString>

namespace quillbrook {

// The sub-folder a book is saved in under "Keep sub-folders": the folder of
// its path relative to the folder it came into the list with, ending with the
// separator ("Austen/" for "/home/a/Books/Austen/Emma.mobi" that came with
// "/home/a/Books"). Empty for a book directly inside that folder, for a book
// added on its own (no folder), and for a path that does not lie below the
// folder.
QString keptSubfolder(const QString& input, const QString& baseFolder);

// Goes down the relative path (separator-ended folder names, no "." or "..")
// from the open folder at folderPath, making the folders that are missing, and
// leaves folder open on the deepest one. Each is reached through the one above
// it, never by its whole path, and must be a folder of the user's own, not a
// link, so nothing is made or saved through a path someone could swap, nor in
// a folder where another user could replace it. Returns the reason the input
// is listed with when a folder could not be made or is refused, or empty.
QString openSubfolders(Descriptor& folder, const QString& folderPath, const QString& relativePath);

// True when the open folder holds, under the output name, an EPUB of the
// user's own whose modification time is later than the input's: the book was
// converted after it last changed. It must be a regular file (no link, no
// folder), owned by the user, and begin as an EPUB does: a zip archive whose
// first entry is "mimetype", stored, holding "application/epub+zip". Equal
// times are not later.
bool isConvertedAlready(int folder, const QByteArray& outputName, const QString& input);

// True when the open file begins as an EPUB does (see isConvertedAlready).
bool startsAsEpub(int file);

} // namespace quillbrook
