#pragma once

#include <QString>

namespace quillbrook {

struct BookMetadata;

// What a field the book lacks reads as in a name. File names are data: it is
// the same in every language, so that a later run finds the same names.
inline constexpr char unknownField[] = "Unknown";

// Why the template cannot name EPUB files: a field it names that is none of
// {title}, {author}, {authors}, {series}, {series_index}, {year},
// {language}, {publisher} and {filename}, or a brace left open; empty when
// it can.
QString nameTemplateProblem(const QString& nameTemplate);

// The EPUB's path below the folder it goes to, without its extension, from
// a template such as "{author}/{title}": each "/" of the template begins a
// sub-folder, each field is filled from the book's metadata ("Unknown" for a
// field it lacks, the file name for a missing title; {filename} is the
// book's file name without its extension), and each part is made safe
// (safeNamePart). Parts left empty by the template are left out; a template
// that names nothing gives the file name.
QString templatedName(const QString& nameTemplate, const BookMetadata& book,
                      const QString& fileBaseName);

// One part of a path made safe to use as a file or folder name: a "/" becomes
// "_", control characters (NUL and line ends among them) and runs of blanks
// become one space, leading dashes and dots go (so neither "." nor ".." nor
// an option nor a hidden file is left), and trailing dots and blanks; then it
// is cut to mostBytes bytes of UTF-8 on a character boundary. A part left
// empty is "Unknown".
QString safeNamePart(const QString& part, qsizetype mostBytes);

} // namespace quillbrook
