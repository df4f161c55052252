#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillbrook {

struct ConversionChoices;

// The text split into words as a POSIX shell splits a command line: blanks
// and line ends separate words, 'single quotes' keep everything literally,
// "double quotes" keep everything but a backslash before \ " $ ` or a line
// end, and a backslash outside quotes keeps the next character. Nothing is
// expanded (no $variables, no wildcards, no ~) and nothing is run. Nothing
// when a quote is left open.
std::optional<QStringList> shellWords(const QString& text);

// What calibre's ebook-convert is given after the input and output paths:
// "--epub-version 3" for EPUB 3, then the user's options as shellWords
// splits them. Nothing when a quote of the options is left open.
std::optional<QStringList> calibreArgumentsOf(const ConversionChoices& choices);

// The options ebook-convert lists in its --help for one pair of formats,
// each name ("--epub-version", "-v") with whether it takes a value. Options
// that print instead of converting (--help, --version, --list-recipes) are
// left out: a conversion given one would write no EPUB.
QHash<QString, bool> optionsListed(const QString& help);

// The one message that names the first word that is no option listed, or an
// option without its value, or a value given to an option that takes none;
// empty when every word fits, as calibre's own option parser reads them.
QString optionsProblem(const QStringList& words, const QHash<QString, bool>& listed);

// The message that stops a run before its first book when the choices'
// calibre options do not fit: a quote left open, or a word that does not
// fit the options calibre's ebook-convert (on PATH) lists for a MOBI to EPUB
// conversion. Calibre is asked once per program while its ebook-convert
// stays the same file (a run's check then costs nothing but the first).
// Empty when they fit, and at once, without asking calibre, when there are
// none.
QString calibreOptionsProblem(const ConversionChoices& choices);

} // namespace quillbrook
