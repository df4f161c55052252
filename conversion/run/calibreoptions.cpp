/*
 * Checks the user's calibre options before a run and turns them into ebook-convert arguments.
 * shellWords splits the typed text the way a POSIX shell would, but expands nothing;
 * calibreArgumentsOf puts the EPUB version in front when it is not the default.
 * calibreOptionsProblem splits the words and gets calibre's option table, which maps each option
 * name to whether it takes a value. The table is asked of ebook-convert --help once per executable
 * file and kept in a static cache. optionsProblem then walks the words. The long and short helpers
 * move the shared index past a word that was used as a value.
 */
#include "conversion/run/calibreoptions.h"

#include "conversion/run/conversionchoices.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <utility>

namespace quillbrook {

namespace {

// Long enough for calibre's start-up on a loaded machine.
constexpr int helpWaitMilliseconds = 120000;

// Only space, tab and line feed separate words; a carriage return stays part of a word.
bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

// The characters a backslash keeps literally inside double quotes.
bool escapedInDoubleQuotes(QChar c) {
    // Any other character keeps its backslash inside double quotes.
    return QStringLiteral("\\\"$`\n").contains(c);
}

QString unknownOption(const QString& word) {
    return QCoreApplication::translate(
               "Quillbrook",
               "The calibre option %1 is not one that calibre's ebook-convert knows for a MOBI to "
               "EPUB conversion.")
        .arg(word);
}

QString missingValue(const QString& option) {
    return QCoreApplication::translate("Quillbrook", "The calibre option %1 needs a value.")
        .arg(option);
}

// The problem of one word that begins with a single dash: a cluster of
// flags ("-vv"), or one option with its value attached or in the next word.
QString shortOptionProblem(const QStringList& words, qsizetype& at,
                           const QHash<QString, bool>& listed) {
    // Walks a cluster such as "-vv" letter by letter. An unknown first letter names the whole
    // word; a later unknown letter names only that option.
    const QString& word = words.at(at);
    for (qsizetype i = 1; i < word.size(); ++i) {
        const QString option = QLatin1Char('-') + word.at(i);
        const auto found = listed.constFind(option);
        if (found == listed.constEnd())
            return unknownOption(i == 1 ? word : option);
        // A flag takes no value, so the next letter is read as another option.
        if (!*found)
            continue;
        // An option that takes a value ends the cluster: the rest of the word is its value
        // ("-ofoo"), or, when it is the last letter, the next word is, and the caller's index is
        // moved onto it.
        if (i + 1 == word.size() && ++at == words.size())
            return missingValue(option);
        return {};
    }
    return {};
}

QString longOptionProblem(const QStringList& words, qsizetype& at,
                          const QHash<QString, bool>& listed) {
    const QString& word = words.at(at);
    // "--name=value" is split at its first '='; without one, the whole word is the name.
    const qsizetype equals = word.indexOf(QLatin1Char('='));
    const QString option = equals < 0 ? word : word.left(equals);
    const auto found = listed.constFind(option);
    if (found == listed.constEnd())
        return unknownOption(option);
    // A flag written with "=value" is rejected.
    if (!*found && equals >= 0)
        return QCoreApplication::translate("Quillbrook", "The calibre option %1 takes no value.")
            .arg(option);
    // A value option without '=' uses the next word, as in "--epub-version 3", and moves the index
    // onto it so the caller's loop skips it.
    if (*found && equals < 0 && ++at == words.size())
        return missingValue(option);
    return {};
}

// The options calibre's ebook-convert lists for a MOBI to EPUB conversion,
// asked once, or the problem that kept it from listing them.
QHash<QString, bool> askCalibre(QString& problem) {
    // Placeholder .mobi and .epub paths make --help list the options for that pair of formats.
    QProcess calibre;
    // stderr is kept apart so that only stdout is parsed; stdin reads the null device.
    calibre.setProcessChannelMode(QProcess::SeparateChannels);
    calibre.setStandardInputFile(QProcess::nullDevice());
    calibre.start(
        QStringLiteral("ebook-convert"),
        {QStringLiteral("book.mobi"), QStringLiteral("book.epub"), QStringLiteral("--help")});
    const bool answered = calibre.waitForFinished(helpWaitMilliseconds);
    QHash<QString, bool> listed = optionsListed(QString::fromUtf8(calibre.readAllStandardOutput()));
    // Success needs the help to finish within the wait and at least one option to be parsed; the
    // exit code is not checked.
    if (answered && !listed.isEmpty())
        return listed;
    // Ends the process if it is still running after the wait, before the QProcess is destroyed.
    calibre.kill();
    calibre.waitForFinished();
    // A process that finished is reported by its exit status; a timeout or a failed start by Qt's
    // error text.
    problem = QCoreApplication::translate(
                  "Quillbrook",
                  "The calibre options could not be checked: calibre's ebook-convert did not "
                  "list its options (%1).")
                  .arg(answered ? QCoreApplication::translate("Quillbrook", "exit status %1")
                                      .arg(calibre.exitCode())
                                : calibre.errorString());
    return {};
}

// Kept for the program's life while calibre's ebook-convert stays the same
// file: a window's later runs and the runs of a watch start without asking.
QHash<QString, bool> calibresOptions(QString& problem) {
    // Keyed by the canonical path plus the modification time in milliseconds, so an ebook-convert
    // that is replaced or updated is asked again.
    static QHash<QString, QHash<QString, bool>> known;
    const QFileInfo program(QStandardPaths::findExecutable(QStringLiteral("ebook-convert")));
    const QString version = program.canonicalFilePath() + QLatin1Char('@') +
                            QString::number(program.lastModified().toMSecsSinceEpoch());
    if (const auto found = known.constFind(version); found != known.constEnd())
        return *found;
    QHash<QString, bool> listed = askCalibre(problem);
    // Failures are not cached, so the next check asks calibre again.
    if (problem.isEmpty())
        known.insert(version, listed);
    return listed;
}

} // namespace

// For example, --title "A \"B\"" 'x y' gives the words --title, A "B" and x y. A pair of empty
// quotes gives an empty word, and a backslash at the very end is kept as it is.
std::optional<QStringList> shellWords(const QString& text) {
    QStringList words;
    QString word;
    bool inWord = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isBlank(c)) {
            if (inWord)
                words << std::exchange(word, QString());
            inWord = false;
            continue;
        }
        // Set before the quotes are handled, so '' still yields a word.
        inWord = true;
        if (c == QLatin1Char('\'')) {
            const qsizetype end = text.indexOf(QLatin1Char('\''), i + 1);
            if (end < 0)
                return std::nullopt;
            word += text.mid(i + 1, end - i - 1);
            // Points at the closing quote; the loop's ++i steps past it.
            i = end;
        } else if (c == QLatin1Char('"')) {
            for (++i; i < text.size() && text.at(i) != QLatin1Char('"'); ++i) {
                if (text.at(i) == QLatin1Char('\\') && i + 1 < text.size() &&
                    escapedInDoubleQuotes(text.at(i + 1)))
                    ++i;
                word += text.at(i);
            }
            // The closing double quote was never found.
            if (i == text.size())
                return std::nullopt;
        } else if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            // Outside quotes, a backslash keeps the next character, even a blank or a quote.
            word += text.at(++i);
        } else {
            word += c;
        }
    }
    if (inWord)
        words << word;
    return words;
}

// The default is read from a value-initialised ConversionChoices, so --epub-version is added only
// when the version differs from it, ahead of the user's own words.
std::optional<QStringList> calibreArgumentsOf(const ConversionChoices& choices) {
    std::optional<QStringList> options = shellWords(choices.calibreOptions);
    if (!options || choices.epubVersion == ConversionChoices{}.epubVersion)
        return options;
    return QStringList{QStringLiteral("--epub-version"), QString::number(choices.epubVersion)} +
           *options;
}

// An option's line begins, a little indented, with its names, separated by
// ", ", each with "=VALUE" or " VALUE" when it takes one; its explanation
// follows after two spaces or on the next lines, indented further.
QHash<QString, bool> optionsListed(const QString& help) {
    // Matches lines indented by one to six spaces that begin with a dash, and captures the names
    // up to the first double space or the end of the line.
    static const QRegularExpression optionLine(QStringLiteral("^ {1,6}(-.*?)(?:  |$)"),
                                               QRegularExpression::MultilineOption);
    // Group 2 holds '=' or a space when a value placeholder follows: "--epub-version=EPUB_VERSION"
    // gives true, "-v, --verbose" gives two names with false.
    static const QRegularExpression name(QStringLiteral("^(--?[A-Za-z0-9][-A-Za-z0-9_]*)([= ])?"));
    const QStringList printing{QStringLiteral("-h"), QStringLiteral("--help"),
                               QStringLiteral("--version"), QStringLiteral("--list-recipes")};
    QHash<QString, bool> listed;
    for (const QRegularExpressionMatch& line : optionLine.globalMatch(help)) {
        for (const QString& names : line.captured(1).split(QStringLiteral(", "))) {
            const QRegularExpressionMatch each = name.match(names);
            // A name listed twice keeps its last entry.
            if (each.hasMatch() && !printing.contains(each.captured(1)))
                listed.insert(each.captured(1), !each.captured(2).isEmpty());
        }
    }
    return listed;
}

// The index is shared with the helpers, which may step it onto a value word.
QString optionsProblem(const QStringList& words, const QHash<QString, bool>& listed) {
    for (qsizetype at = 0; at < words.size(); ++at) {
        const QString& word = words.at(at);
        QString problem;
        // A bare "--" or "-" fails both tests and is reported as an unknown option, as is any word
        // without a dash.
        if (word.startsWith(QStringLiteral("--")) && word.size() > 2)
            problem = longOptionProblem(words, at, listed);
        else if (word.startsWith(QLatin1Char('-')) && word.size() > 1 &&
                 word.at(1) != QLatin1Char('-'))
            problem = shortOptionProblem(words, at, listed);
        else
            problem = unknownOption(word);
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}

QString calibreOptionsProblem(const ConversionChoices& choices) {
    const std::optional<QStringList> words = shellWords(choices.calibreOptions);
    // shellWords gives nothing only when a quote is left open.
    if (!words)
        return QCoreApplication::translate(
            "Quillbrook", "The calibre options could not be read: a quote is not closed.");
    // Empty or all-blank options need no call to calibre.
    if (words->isEmpty())
        return {};
    QString problem;
    const QHash<QString, bool> listed = calibresOptions(problem);
    // When calibre could not list its options, the table is empty and its problem is reported
    // instead.
    return problem.isEmpty() ? optionsProblem(*words, listed) : problem;
}

} // namespace quillbrook
