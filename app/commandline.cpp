/*
 * Turns the program's arguments into a CommandLineRequest. The result is one of three things: an
 * answer with an exit status and text (help, version or a usage mistake), a window request with
 * absolute paths, or a validated --convert or --watch request. readCommandLine registers every
 * option, answers help and version first, and makes the positional arguments absolute. It then
 * hands off to readConvertRequest when a conversion mode is set; otherwise it refuses any option
 * that belongs only to conversion. The last two functions pass paths to a window, either directly
 * or through a PathBatchQueue that keeps batches in order of arrival.
 */
#include "app/commandline.h"

#include "app/form1.h"
#include "conversion/output/nametemplate.h"
#include "conversion/run/calibreoptions.h"
#include "core/apptitle.h"
#include "core/failure.h"
#include "core/quillbrookversion.h"
#include "core/settingskeys.h"
#include "filelist/addfolder.h"
#include "filelist/filedrop.h"
#include "filesystem/paths.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

namespace quillbrook {

namespace {

// Only marked for extraction here; the text is translated when --help is answered.
const char* const helpText = QT_TRANSLATE_NOOP(
    "Quillbrook",
    "Usage: quillbrook [--new-window] [FILE|FOLDER]...\n"
    "       quillbrook --convert [--output DIR] [--keep-subfolders] [--skip-converted]\n"
    "                  [--jobs N] [--extension EXT] [--files-from FILE [--null]]\n"
    "                  [--shard K/N] [--skip-failed] [--json] [--quiet]\n"
    "                  [--epub-version 2|3] [--calibre-options OPTIONS]\n"
    "                  [--name-template TEMPLATE] [FILE|FOLDER]...\n"
    "       quillbrook --watch [the same options but --files-from] FOLDER...\n"
    "Converts MOBI e-books into EPUB with calibre, many at a time.\n"
    "\n"
    "Opens the window and adds the files and folders given to its list, as a drop\n"
    "of them on the list does. A folder adds every file of its tree that has one of\n"
    "the extensions last entered for \"Add All MOBI File(s) In Folder\" (at first\n"
    "mobi).\n"
    "When the program already runs for this user on this display, the files and\n"
    "folders go to that window instead, which comes to the front.\n"
    "\n"
    "With --convert there is no window and no display is needed: the files given,\n"
    "and the files of each folder's tree that have one of the extensions EXT, are\n"
    "converted at once. One line per book goes to standard error as it ends, and\n"
    "the final message to standard output. The exit status is 0 when every book\n"
    "was converted or skipped, 1 when one failed, 2 for a mistake in the options,\n"
    "and 128 plus the signal's number when a signal stopped the run.\n"
    "\n"
    "With --watch the books in the folders that are not converted yet are\n"
    "converted, then every book that arrives in their trees once it is complete,\n"
    "until SIGTERM or SIGINT ends the program with status 0.\n"
    "\n"
    "Options:\n"
    "  --new-window        Open a separate window even when the program already runs.\n"
    "  --convert           Convert without a window.\n"
    "  --output DIR        Save the EPUB files in DIR (which must exist), not\n"
    "                      beside their books.\n"
    "  --keep-subfolders   Under DIR, keep each book's path below the folder given.\n"
    "  --skip-converted    Skip a book whose EPUB is newer than the book.\n"
    "  --jobs N            Run N converters at once (1 to 16).\n"
    "  --extension EXT     Take the files with extension EXT from folders (mobi);\n"
    "                      several are separated by commas, as in mobi,azw3.\n"
    "  --files-from FILE   Also convert the files and folders listed in FILE, one a\n"
    "                      line (- for standard input).\n"
    "  --null              The list of --files-from is NUL-separated (find -print0).\n"
    "  --shard K/N         Convert only the K-th of N shares of the books, chosen by\n"
    "                      their paths below the folder given: N machines with\n"
    "                      K = 1..N convert every book exactly once.\n"
    "  --skip-failed       Skip a book that failed before and has not changed.\n"
    "  --json              Write one JSON object per book and a summary to standard\n"
    "                      output; the final message goes to standard error.\n"
    "  --quiet             Print only failures and the final counts.\n"
    "  --epub-version V    Make EPUB 2 (the default, most compatible) or EPUB 3.\n"
    "  --calibre-options OPTIONS\n"
    "                      Give calibre's ebook-convert these options too, split\n"
    "                      into words as a shell splits them, as in\n"
    "                      \"--no-default-epub-cover --base-font-size 12\".\n"
    "  --name-template TEMPLATE\n"
    "                      Name each EPUB from its book's metadata, as in\n"
    "                      \"{author}/{title}\" (a / makes sub-folders). Fields:\n"
    "                      {title} {author} {authors} {series} {series_index}\n"
    "                      {year} {language} {publisher} {filename}.\n"
    "  --watch             Convert the books that arrive in the folders, until\n"
    "                      SIGTERM or SIGINT.\n"
    "  -h, --help          Show this help and exit.\n"
    "  -v, --version       Show the version and exit.\n"
    "  --                  Take every argument after it as a file or folder.\n");

// Only an answer sets exitStatus; a request returned without one means the program goes on.
CommandLineRequest answer(int exitStatus, const QString& output, const QString& error) {
    CommandLineRequest request;
    request.exitStatus = exitStatus;
    request.standardOutput = output;
    request.standardError = error;
    return request;
}

// Status 2 is the status for a mistake in the options. The message reads, for example,
// "quillbrook: --null is used only with --files-from. Try 'quillbrook --help'." on standard error.
CommandLineRequest usageError(const QString& problem) {
    return answer(
        2, {},
        QCoreApplication::translate("Quillbrook", "quillbrook: %1 Try 'quillbrook --help'.\n")
            .arg(problem));
}

// A path as given when it is absolute, as a drop gives it; otherwise taken
// from the working folder, since the program's own current folder changes.
QString absolutePathOf(const QString& argument, const QString& workingFolder) {
    // For example, "books/a.mobi" with working folder "/tmp/w" becomes "/tmp/w/books/a.mobi".
    // "../x" from "/tmp/w/books" becomes "/tmp/w/x" after cleanPath.
    if (QDir::isAbsolutePath(argument))
        return argument;
    return QDir::cleanPath(QDir(workingFolder).absoluteFilePath(argument));
}

// The options of --convert; each but --convert itself is a mistake without it.
struct ConvertOptions {
    // An option built with a value name takes a value; one built without it is a flag.
    QCommandLineOption convert{QStringLiteral("convert")};
    QCommandLineOption output{QStringLiteral("output"), QString(), QStringLiteral("DIR")};
    QCommandLineOption keepSubfolders{QStringLiteral("keep-subfolders")};
    QCommandLineOption skipConverted{QStringLiteral("skip-converted")};
    QCommandLineOption jobs{QStringLiteral("jobs"), QString(), QStringLiteral("N")};
    // With this default, parser.value returns "mobi" when --extension is not given. The emptiness
    // check further down therefore fails only for an explicit empty value.
    QCommandLineOption extension{QStringLiteral("extension"), QString(), QStringLiteral("EXT"),
                                 QStringLiteral("mobi")};
    QCommandLineOption filesFrom{QStringLiteral("files-from"), QString(), QStringLiteral("FILE")};
    QCommandLineOption nullSeparated{QStringLiteral("null")};
    QCommandLineOption shard{QStringLiteral("shard"), QString(), QStringLiteral("K/N")};
    QCommandLineOption skipFailed{QStringLiteral("skip-failed")};
    QCommandLineOption json{QStringLiteral("json")};
    QCommandLineOption quiet{QStringLiteral("quiet")};
    QCommandLineOption watch{QStringLiteral("watch")};
    QCommandLineOption epubVersion{QStringLiteral("epub-version"), QString(), QStringLiteral("V")};
    QCommandLineOption calibreOptions{QStringLiteral("calibre-options"), QString(),
                                      QStringLiteral("OPTIONS")};
    QCommandLineOption nameTemplate{QStringLiteral("name-template"), QString(),
                                    QStringLiteral("TEMPLATE")};

    // Every option except --convert and --watch. readCommandLine registers them all so the parser
    // accepts them, then refuses each one when neither mode is set.
    QList<QCommandLineOption> onlyWithConvert() const {
        return {output,    keepSubfolders, skipConverted,  jobs,        extension,
                filesFrom, nullSeparated,  shard,          skipFailed,  json,
                quiet,     epubVersion,    calibreOptions, nameTemplate};
    }
};

// The conversion --convert asks for, or the usage error in its options.
CommandLineRequest readConvertRequest(const QCommandLineParser& parser,
                                      const ConvertOptions& options, const QString& workingFolder,
                                      CommandLineRequest request) {
    // request arrives with paths and newWindow already filled in; it is returned with convert set
    // only if every check below passes.
    if (request.newWindow)
        return usageError(QCoreApplication::translate(
            "Quillbrook", "--new-window opens a window; --convert has none."));
    ConvertRequest convert;
    convert.watch = parser.isSet(options.watch);
    // --watch alone starts the watching mode, so giving both modes is refused.
    if (convert.watch && parser.isSet(options.convert))
        return usageError(QCoreApplication::translate(
            "Quillbrook", "--watch and --convert are two different ways to run; give one."));
    if (convert.watch && parser.isSet(options.filesFrom))
        return usageError(QCoreApplication::translate(
            "Quillbrook", "--watch watches folders; --files-from is used only with --convert."));
    // "-" is kept as it is and means standard input; any other file is made absolute against the
    // working folder.
    if (parser.isSet(options.filesFrom)) {
        convert.filesFrom = parser.value(options.filesFrom);
        if (convert.filesFrom.isEmpty())
            return usageError(QCoreApplication::translate(
                "Quillbrook", "--files-from takes a file, or - for standard input."));
        if (convert.filesFrom != QStringLiteral("-"))
            convert.filesFrom = absolutePathOf(convert.filesFrom, workingFolder);
    } else if (parser.isSet(options.nullSeparated)) {
        return usageError(
            QCoreApplication::translate("Quillbrook", "--null is used only with --files-from."));
    }
    // The books come from the paths and from --files-from. Without either there is nothing to
    // convert; under --watch the paths must be given.
    if (request.paths.isEmpty() && convert.filesFrom.isEmpty())
        return usageError(QCoreApplication::translate(
            "Quillbrook", "--convert needs at least one file or folder."));
    // Reading it only here is safe: the branch above has already refused --null without
    // --files-from.
    convert.nullSeparated = parser.isSet(options.nullSeparated);
    if (parser.isSet(options.shard)) {
        // An empty result from readShard means the text could not be read as K/N, and that is a
        // usage error.
        convert.shard = readShard(parser.value(options.shard));
        if (!convert.shard)
            return usageError(QCoreApplication::translate(
                "Quillbrook", "--shard takes K/N, a share K from 1 to N, as in 2/4."));
    }
    convert.skipFailed = parser.isSet(options.skipFailed);
    convert.json = parser.isSet(options.json);
    convert.quiet = parser.isSet(options.quiet);
    convert.keepSubfolders = parser.isSet(options.keepSubfolders);
    convert.skipConverted = parser.isSet(options.skipConverted);
    if (parser.isSet(options.jobs)) {
        // toInt with isNumber refuses text such as "4x" or an empty value. For example, "--jobs 0"
        // is refused and "--jobs 8" gives jobs = 8.
        bool isNumber = false;
        const int jobs = parser.value(options.jobs).toInt(&isNumber);
        if (!isNumber || jobs < 1 || jobs > mostSimultaneousConversions)
            return usageError(
                QCoreApplication::translate("Quillbrook", "--jobs takes a number from 1 to %1.")
                    .arg(mostSimultaneousConversions));
        convert.jobs = jobs;
    }
    if (parser.isSet(options.epubVersion)) {
        const QString version = parser.value(options.epubVersion);
        // The text is compared as it is, so only exactly "2" or "3" passes; "3.0" or " 3" is
        // refused.
        if (version != QLatin1String("2") && version != QLatin1String("3"))
            return usageError(
                QCoreApplication::translate("Quillbrook", "--epub-version takes 2 or 3."));
        convert.choices.epubVersion = version.toInt();
    }
    // An unset option gives an empty string. The result of shellWords serves only as a check of
    // the quoting here; for example, --calibre-options '--title "a b' is refused.
    convert.choices.calibreOptions = parser.value(options.calibreOptions);
    if (!shellWords(convert.choices.calibreOptions))
        return usageError(QCoreApplication::translate(
            "Quillbrook", "--calibre-options has a quote that is not closed."));
    convert.choices.nameTemplate = parser.value(options.nameTemplate);
    // nameTemplateProblem returns a ready message, empty when it finds no problem.
    if (const QString problem = nameTemplateProblem(convert.choices.nameTemplate);
        !problem.isEmpty())
        return usageError(problem);
    convert.extension = parser.value(options.extension);
    if (convert.extension.isEmpty())
        return usageError(QCoreApplication::translate(
            "Quillbrook", "--extension takes an extension, such as mobi."));
    // The empty test uses the text as given, so an empty --output is refused whatever folder it
    // would resolve to.
    if (parser.isSet(options.output)) {
        const QString output = parser.value(options.output);
        convert.outputFolder = absolutePathOf(output, workingFolder);
        if (output.isEmpty() || !FolderExists(convert.outputFolder))
            return usageError(QCoreApplication::translate(
                                  "Quillbrook", "The output folder \"%1\" does not exist.")
                                  .arg(output));
    }
    request.convert = convert;
    return request;
}

} // namespace

CommandLineRequest readCommandLine(const QStringList& arguments, const QString& workingFolder) {
    // parse, unlike QCommandLineParser::process, neither prints nor exits, so every outcome comes
    // back as a request.
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    const QCommandLineOption newWindow(QStringLiteral("new-window"), QString());
    const ConvertOptions convertOptions;
    // Registering the convert-only options here lets them parse without --convert; they are then
    // refused below with a clearer message than the parser's "unknown option".
    parser.addOptions({help, version, newWindow, convertOptions.convert, convertOptions.watch});
    parser.addOptions(convertOptions.onlyWithConvert());
    // The parser's error text is reduced to one line to fit into the usage message.
    if (!parser.parse(arguments))
        return usageError(parser.errorText().simplified());
    // Help and then version are answered before anything else is checked, so other option mistakes
    // do not matter when either is given.
    if (parser.isSet(help))
        return answer(0, QCoreApplication::translate("Quillbrook", helpText), {});
    if (parser.isSet(version))
        return answer(0, productName + QLatin1Char(' ') + QStringLiteral(QUILLBROOK_VERSION "\n"),
                      {});
    CommandLineRequest request;
    request.newWindow = parser.isSet(newWindow);
    // The paths keep the order given, and the window adds them in that order.
    for (const QString& argument : parser.positionalArguments())
        request.paths.append(absolutePathOf(argument, workingFolder));
    if (parser.isSet(convertOptions.convert) || parser.isSet(convertOptions.watch))
        return readConvertRequest(parser, convertOptions, workingFolder, request);
    // The message uses the option's first name, for example "--jobs is used only with --convert."
    for (const QCommandLineOption& option : convertOptions.onlyWithConvert())
        if (parser.isSet(option))
            return usageError(
                QCoreApplication::translate("Quillbrook", "--%1 is used only with --convert.")
                    .arg(option.names().constFirst()));
    return request;
}

// The paths take the same route as a drop, so each folder is expanded to its files with the stored
// extensions.
void addCommandLinePaths(Form1& window, const QStringList& paths) {
    addPathsAsDropped(window.commandContext(), paths);
}

// The lambda holds the window by reference; the queue is given the window as its owner, so it goes
// with the window.
PathBatchQueue* commandLinePathQueue(Form1& window) {
    return new PathBatchQueue(
        window.commandContext(),
        [&window](const QStringList& paths) { addCommandLinePaths(window, paths); }, &window);
}

} // namespace quillbrook
