/*
 * Tests the program's run without a window. Option parsing is checked by calling readCommandLine
 * directly, with no process started. Whole runs start the built program as a child process with
 * every display variable removed, feed it standard input, and collect its exit status, standard
 * output and filtered standard-error lines into a ProgramEnd. Each test function gets a fresh
 * ConversionFixture from init, which supplies the books folder, the fake converter, and checks for
 * leftover temporary files and fake processes. Other tests drive the window's form for comparison,
 * or call the JSON, shard and printing-dialog helpers on their own.
 */
#include "app/commandline.h"
#include "app/jsonreport.h"
#include "app/shard.h"
#include "core/dialogs.h"
#include "core/failure.h"
#include "core/handledoperation.h"
#include "dialogs/qtdialogs.h"
#include "tests/conversion/conversionfixture.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryFile>
#include <QTest>
#include <csignal>
#include <unistd.h>

using namespace quillbrook;

namespace {

// The final message of a run that converted every book it took, as the
// program prints it: its English translation gives one file the singular.
QString printedDoneAllConverted(int taken) {
    // One book gets its singular text spelled out here. Any other count goes through
    // test::doneAllConverted and displayedText and gains the newline the program ends its output
    // with; for example, 3 gives the plural text for three files plus '\n'.
    return taken == 1 ? QStringLiteral("Done.\n1 of 1 file was converted.\n")
                      : displayedText(test::doneAllConverted(taken)) + '\n';
}

// What the program did when started with some arguments.
struct ProgramEnd {
    // Stays -1 when the program did not finish in time or did not exit normally, because endOf
    // then returns a default ProgramEnd. No expected status is -1, so such a run fails the
    // comparison.
    int exitStatus = -1;
    // Everything the program wrote on standard output, decoded as UTF-8 and kept whole.
    QString output;
    // Standard error split at each '\n' with empty parts dropped and warm-converter notices
    // removed. A path holding a line break therefore spreads over two entries.
    QStringList errorLines;
};

// Starts the built program with no display of any kind, from the folder given.
void startWithoutDisplay(QProcess& program, const QStringList& arguments,
                         const QString& workingFolder) {
    // Copies the test's own environment, so the child writes its state under the same
    // XDG_STATE_HOME that failedBooksRecordLines reads.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removing the platform name and both display variables hides any display the test machine
    // has, so the run without a window is exercised wherever the tests run.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QLatin1String(name));
    program.setProcessEnvironment(environment);
    // Relative arguments such as shelf, out or a list name are resolved against this folder, which
    // the tests set to the fixture's books folder.
    program.setWorkingDirectory(workingFolder);
    // start returns at once; callers then write standard input, wait for fake processes, or send a
    // signal before endOf collects the result.
    program.start(test::builtProgramFolder() + QStringLiteral("/quillbrook"), arguments);
}

// The fake converter is no Python script, so the warm converter never starts
// and says so on standard error; its tests read those lines, these do not.
QStringList withoutWarmConverterNotices(QStringList lines) {
    // Drops every line that mentions the per-book launcher, wherever it falls; other lines keep
    // their order.
    lines.removeIf([](const QString& line) {
        return line.contains(QLatin1String("through the per-book launcher"));
    });
    return lines;
}

ProgramEnd endOf(QProcess& program) {
    // Waits up to ten minutes (10 * 60 * 1000 ms). A timeout or a crash yields the default
    // ProgramEnd, with status -1 and empty text.
    if (!program.waitForFinished(10 * 60 * 1000) || program.exitStatus() != QProcess::NormalExit)
        return {};
    // Both channels are read only after the process has finished, so the whole of each is
    // available.
    return {program.exitCode(), QString::fromUtf8(program.readAllStandardOutput()),
            withoutWarmConverterNotices(
                QString::fromUtf8(program.readAllStandardError()).split('\n', Qt::SkipEmptyParts))};
}

// The folder a run keeps the converter's logs in is named after the run's
// time, so two runs of the same books name different folders.
QString withKeptLogsFolderMasked(QString message) {
    // Static, so the pattern is built once. Group 1 holds the fixed lead-in, and the rest of the
    // line, up to a line break, is the folder.
    static const QRegularExpression folder(
        QStringLiteral("(The converter's full messages about these files are in: )[^\n\r]*"));
    // "\\1" puts the lead-in back, so only the folder path becomes <folder>. A message without
    // that line comes back unchanged.
    return message.replace(folder, QStringLiteral("\\1<folder>"));
}

ProgramEnd runWithoutDisplay(const QStringList& arguments, const QString& workingFolder,
                             const QByteArray& standardInput = {}) {
    QProcess program;
    startWithoutDisplay(program, arguments, workingFolder);
    // The input is written before the write channel closes. With an empty array nothing is
    // written, and closing still gives the program end of file at once, so a run reading the list
    // from standard input does not wait.
    program.write(standardInput);
    program.closeWriteChannel();
    return endOf(program);
}

// The lines of the record of failed books in the test's state folder.
QStringList failedBooksRecordLines() {
    // The record lies under XDG_STATE_HOME as the test process sees it; the child inherits the
    // same value through startWithoutDisplay.
    QFile record(qEnvironmentVariable("XDG_STATE_HOME") + "/quillbrook/failed-books");
    // A record that is missing or unreadable counts as no lines.
    if (!record.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(record.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Sets a file's modification time some seconds into the past.
bool ageFile(const QString& path, int seconds) {
    QFile file(path);
    // The file must be opened before setFileTime can apply. A negative number of seconds moves the
    // time into the future, as ageFile(broken, -5) does below to make a book look touched.
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds),
                            QFileDevice::FileModificationTime);
}

// Every key and value of the settings store.
QMap<QString, QVariant> storedSettings() {
    // Reads every key into a map, so two snapshots, one before and one after a run, can be
    // compared with one QCOMPARE.
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brackwater"),
                    QStringLiteral("Quillbrook"));
    QMap<QString, QVariant> all;
    for (const QString& key : store.allKeys())
        all.insert(key, store.value(key));
    return all;
}

// The text written on standard error while the action runs.
template <typename Action> QString standardErrorOf(Action action) {
    // The temporary file receives whatever reaches descriptor 2 while the action runs, whichever
    // API wrote it.
    QTemporaryFile capture;
    // Without a capture file, this marker text is returned, and the caller's comparison with the
    // expected text fails.
    if (!capture.open())
        return QStringLiteral("cannot capture");
    // Flushing first keeps text buffered earlier out of the capture. The second flush pushes the
    // action's buffered text into the file before the descriptor is restored.
    std::fflush(stderr);
    // dup keeps a copy of the real standard error, so dup2 can put it back afterwards. Closing the
    // copy then releases the extra descriptor.
    const int saved = dup(STDERR_FILENO);
    dup2(capture.handle(), STDERR_FILENO);
    action();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    // Writes through descriptor 2 moved the shared file offset to the end, so the file must be
    // rewound before it is read.
    capture.seek(0);
    return QString::fromUtf8(capture.readAll());
}

} // namespace

// quillbrook --convert: its options, its exit statuses, what it prints, and
// that it ends cleanly on a signal, all without a display.
class HeadlessRunTest : public QObject {
    Q_OBJECT

private slots:
    // Each test function gets a new fixture before it runs, and loses it afterwards.
    void init();
    void cleanup();

    // Each _data function builds the rows its namesake reads with QFETCH, so column names and
    // types must match on both sides.
    void readsTheConvertOptions_data();
    void readsTheConvertOptions();
    void endsWithItsExitStatus_data();
    void endsWithItsExitStatus();
    void printsTheWindowsFinalMessageWithTheRealCalibre();
    void signalEndsEveryConverterAndRemovesTheRunFolder_data();
    void signalEndsEveryConverterAndRemovesTheRunFolder();
    void runsAgainWithSkipConverted();
    void serverWithASecondThreadLeavesEachBookToTheLauncher();
    void printsAFailureOfTheProgramWithItsLocationAndStep();
    void readsTheListAndShareOptions_data();
    void readsTheListAndShareOptions();
    void takesTheBooksOfAListOfFiles_data();
    void takesTheBooksOfAListOfFiles();
    void sharesSplitTheLibraryWhateverItsPlace();
    void writesOneJsonObjectPerBookAndASummary();
    void reportsTheBooksASignalCutOffAsStopped();
    void escapesPathsForJson_data();
    void escapesPathsForJson();
    void printsOnlyFailuresAndCountsWhenQuiet();
    void skipsBooksThatFailedBeforeUntilTheyChange();

private:
    // Owned for the length of one test function: created in init and destroyed in cleanup, so no
    // fixture state passes from one test to the next.
    std::unique_ptr<test::ConversionFixture> fx_;
};

void HeadlessRunTest::init() {
    fx_ = std::make_unique<test::ConversionFixture>();
}

void HeadlessRunTest::cleanup() {
    fx_.reset();
}

void HeadlessRunTest::readsTheConvertOptions_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error"); // empty: a conversion is asked for
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("keepSubfolders");
    QTest::addColumn<bool>("skipConverted");
    QTest::addColumn<int>("jobs"); // 0: the stored setting
    QTest::addColumn<QString>("extension");
    // Every parse error ends with this hint and a newline, so each expected error is its message
    // plus tryHelp.
    const QString tryHelp = QStringLiteral(" Try 'quillbrook --help'.\n");

    // A lone file keeps every default: no output folder, both flags off, jobs taken from the
    // stored setting, and the mobi extension.
    QTest::newRow("a file alone") << QStringList{"--convert", "a.mobi"} << ""
                                  << "" << false << false << 0 << "mobi";
    QTest::newRow("every option") << QStringList{"--convert",
                                                 "--output",
                                                 "/tmp",
                                                 "--keep-subfolders",
                                                 "--skip-converted",
                                                 "--jobs",
                                                 "16",
                                                 "--extension",
                                                 "azw3",
                                                 "shelf"}
                                  << ""
                                  << "/tmp" << true << true << 16 << "azw3";
    // With '.' and the start folder /tmp passed to readCommandLine, the output folder reads as
    // /tmp. Options may follow the path, and the '=' forms are accepted.
    QTest::newRow("a relative output folder, options after the paths")
        << QStringList{"shelf", "--convert", "--output=.", "--jobs=1"} << ""
        << "/tmp" << false << false << 1 << "mobi";
    // In error rows the remaining columns are placeholders; the test returns right after checking
    // the error, so they are never compared.
    QTest::newRow("no paths") << QStringList{"--convert", "--jobs", "2"}
                              << "quillbrook: --convert needs at least one file or folder." +
                                     tryHelp
                              << "" << false << false << 0 << "";
    QTest::newRow("--jobs 0") << QStringList{"--convert", "--jobs", "0", "a.mobi"}
                              << "quillbrook: --jobs takes a number from 1 to 16." + tryHelp << ""
                              << false << false << 0 << "";
    QTest::newRow("--jobs 17") << QStringList{"--convert", "--jobs", "17", "a.mobi"}
                               << "quillbrook: --jobs takes a number from 1 to 16." + tryHelp << ""
                               << false << false << 0 << "";
    QTest::newRow("--jobs not a number")
        << QStringList{"--convert", "--jobs", "two", "a.mobi"}
        << "quillbrook: --jobs takes a number from 1 to 16." + tryHelp << "" << false << false << 0
        << "";
    QTest::newRow("--jobs without its number")
        << QStringList{"--convert", "a.mobi", "--jobs"}
        << "quillbrook: Missing value after '--jobs'." + tryHelp << "" << false << false << 0 << "";
    QTest::newRow("an output folder that does not exist")
        << QStringList{"--convert", "--output", "/no/such/folder", "a.mobi"}
        << "quillbrook: The output folder \"/no/such/folder\" does not exist." + tryHelp << ""
        << false << false << 0 << "";
    // A path that exists but is a file gets the same message as a missing folder.
    QTest::newRow("an output file, not a folder")
        << QStringList{"--convert", "--output", "/etc/passwd", "a.mobi"}
        << "quillbrook: The output folder \"/etc/passwd\" does not exist." + tryHelp << "" << false
        << false << 0 << "";
    QTest::newRow("an empty extension")
        << QStringList{"--convert", "--extension=", "a.mobi"}
        << "quillbrook: --extension takes an extension, such as mobi." + tryHelp << "" << false
        << false << 0 << "";
    // Options that belong to --convert are refused when --convert is absent, rather than ignored.
    QTest::newRow("an option of --convert without it")
        << QStringList{"--skip-converted", "a.mobi"}
        << "quillbrook: --skip-converted is used only with --convert." + tryHelp << "" << false
        << false << 0 << "";
    QTest::newRow("--convert with --new-window")
        << QStringList{"--convert", "--new-window", "a.mobi"}
        << "quillbrook: --new-window opens a window; --convert has none." + tryHelp << "" << false
        << false << 0 << "";
    QTest::newRow("an EPUB version calibre does not write")
        << QStringList{"--convert", "--epub-version", "4", "a.mobi"}
        << "quillbrook: --epub-version takes 2 or 3." + tryHelp << "" << false << false << 0 << "";
    QTest::newRow("calibre options with an open quote")
        << QStringList{"--convert", "--calibre-options", "--extra-css 'a b", "a.mobi"}
        << "quillbrook: --calibre-options has a quote that is not closed." + tryHelp << "" << false
        << false << 0 << "";
    QTest::newRow("a name template with an unknown field")
        << QStringList{"--convert", "--name-template", "{author}/{titel}", "a.mobi"}
        << "quillbrook: The name template names an unknown field, {titel}." + tryHelp << "" << false
        << false << 0 << "";
    QTest::newRow("a choice without --convert")
        << QStringList{"--epub-version", "3", "a.mobi"}
        << "quillbrook: --epub-version is used only with --convert." + tryHelp << "" << false
        << false << 0 << "";
    QTest::newRow("an unknown option")
        << QStringList{"--convert", "--threads", "2", "a.mobi"}
        << "quillbrook: Unknown option 'threads'." + tryHelp << "" << false << false << 0 << "";
}

void HeadlessRunTest::readsTheConvertOptions() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QFETCH(QString, output);
    QFETCH(bool, keepSubfolders);
    QFETCH(bool, skipConverted);
    QFETCH(int, jobs);
    QFETCH(QString, extension);
    // The program path comes first, as argv[0] would. /tmp is the folder the program is taken to
    // have started in, so relative paths resolve against it.
    const CommandLineRequest request =
        readCommandLine(QStringList{"/usr/bin/quillbrook"} + arguments, "/tmp");
    if (!error.isEmpty()) {
        // Every parse error carries status 2. value_or(-1) turns a missing status into a failed
        // comparison instead of a crash.
        QCOMPARE(request.exitStatus.value_or(-1), 2);
        QCOMPARE(request.standardError, error);
        QVERIFY(!request.convert);
        return;
    }
    // A valid conversion request carries no exit status of its own; the run decides it.
    QVERIFY(!request.exitStatus);
    QVERIFY(request.convert);
    QVERIFY(!request.paths.isEmpty());
    QCOMPARE(request.convert->outputFolder, output);
    QCOMPARE(request.convert->keepSubfolders, keepSubfolders);
    QCOMPARE(request.convert->skipConverted, skipConverted);
    QCOMPARE(request.convert->jobs.value_or(0), jobs);
    QCOMPARE(request.convert->extension, extension);
}

// In the arguments and the lines, "@" stands for the test's folder of books.
void HeadlessRunTest::endsWithItsExitStatus_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<QStringList>("errorLines");
    QTest::addColumn<QStringList>("epubs");

    // With --jobs 1 the books finish in a fixed order, which the numbered lines depend on. A
    // folder yields its .mobi books, including those in subfolders, while a file named on the
    // command line is taken whatever its extension, as loose.txt shows.
    QTest::newRow("every book converted, a folder's books by extension")
        << QStringList{"--convert", "--jobs", "1", "shelf", "loose.txt"} << 0
        << QStringList{"[1/3] converted @/shelf/a.mobi", "[2/3] converted @/shelf/deep/b.mobi",
                       "[3/3] converted @/loose.txt"}
        << QStringList{"loose.epub", "shelf/a.epub", "shelf/deep/b.epub"};
    // The fake converter fails broken.mobi with the line that follows "fail", and that text
    // appears after the path. One failure gives status 1, and only the good book's EPUB appears.
    QTest::newRow("one book failed")
        << QStringList{"--convert", "--jobs", "1", "shelf/a.mobi", "broken.mobi"} << 1
        << QStringList{"[1/2] converted @/shelf/a.mobi",
                       "[2/2] failed @/broken.mobi: Error: the book is broken"}
        << QStringList{"shelf/a.epub"};
    // With --extension txt only notes.txt is taken. It sits at the top of shelf, so even with
    // --keep-subfolders its EPUB lands directly in out.
    QTest::newRow("into an output folder, with the library options")
        << QStringList{"--convert",
                       "--output",
                       "out",
                       "--keep-subfolders",
                       "--skip-converted",
                       "--jobs",
                       "2",
                       "--extension",
                       "txt",
                       "shelf"}
        << 0 << QStringList{"[1/1] converted @/shelf/notes.txt"} << QStringList{"out/notes.epub"};
    // No azw3 book is found: status 0, nothing on standard error, and "No files added." on
    // standard output.
    QTest::newRow("a folder without books")
        << QStringList{"--convert", "--extension", "azw3", "shelf"} << 0 << QStringList{}
        << QStringList{};
    // Parse errors print one line on standard error, nothing on standard output, and end with
    // status 2.
    QTest::newRow("no paths") << QStringList{"--convert"} << 2
                              << QStringList{"quillbrook: --convert needs at least one file or "
                                             "folder. Try 'quillbrook --help'."}
                              << QStringList{};
    QTest::newRow("--jobs out of range")
        << QStringList{"--convert", "--jobs", "17", "shelf"} << 2
        << QStringList{"quillbrook: --jobs takes a number from 1 to 16. Try 'quillbrook --help'."}
        << QStringList{};
    QTest::newRow("a missing output folder")
        << QStringList{"--convert", "--output", "missing", "shelf"} << 2
        << QStringList{"quillbrook: The output folder \"missing\" does not exist. Try "
                       "'quillbrook --help'."}
        << QStringList{};
    QTest::newRow("an unknown option")
        << QStringList{"--convert", "--bogus", "shelf"} << 2
        << QStringList{"quillbrook: Unknown option 'bogus'. Try 'quillbrook --help'."}
        << QStringList{};
}

void HeadlessRunTest::endsWithItsExitStatus() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitStatus);
    QFETCH(QStringList, errorLines);
    QFETCH(QStringList, epubs);
    // Each book's content tells the fake converter what to do; as the expected lines show, "fail"
    // followed by a line makes it fail with that line.
    fx_->useFakeCalibre();
    fx_->write("shelf/a.mobi", "epub\n" + test::epubShaped());
    fx_->write("shelf/deep/b.mobi", "epub\n" + test::epubShaped());
    fx_->write("shelf/notes.txt", "convert");
    fx_->write("loose.txt", "convert");
    fx_->write("broken.mobi", "fail\nError: the book is broken");
    // out must exist beforehand, since a missing output folder is a parse error, as the "a missing
    // output folder" row shows.
    QDir(fx_->files()).mkdir("out");
    // The window's settings: a folder's extension, an output folder. Not used.
    test::storeSetting("Extension", "txt");
    test::storeSetting("Option1", "True");
    test::storeSetting("Option2", "False");
    // The snapshot is taken after the settings are stored, so the final comparison shows the run
    // itself wrote no setting.
    const QMap<QString, QVariant> settingsBefore = storedSettings();

    const ProgramEnd end = runWithoutDisplay(arguments, fx_->files());

    QCOMPARE(end.exitStatus, exitStatus);
    // replaceInStrings turns each @ into the fixture's folder, because the program prints absolute
    // paths.
    QCOMPARE(end.errorLines, errorLines.replaceInStrings("@", fx_->files()));
    // Status 2 must print nothing on standard output. Status 0 must print the final message, or
    // "No files added." when no EPUB is expected. Status 1 leaves standard output unchecked here.
    if (exitStatus == 2)
        QCOMPARE(end.output, QString());
    else if (exitStatus == 0)
        QCOMPARE(end.output, epubs.isEmpty() ? QStringLiteral("No files added.\n")
                                             : printedDoneAllConverted(int(epubs.size())));
    for (const QString& epub : epubs)
        QVERIFY2(QFile::exists(fx_->files() + '/' + epub), qPrintable(epub));
    QCOMPARE(storedSettings(), settingsBefore);
    // The run must leave nothing behind in the temporary folder the fixture checks.
    QCOMPARE(fx_->leftInTemporaryFolder(), QStringList());
}

// The same books converted by the window and without one, each into an
// output folder of its own: a book calibre cannot read, and two books of the
// same name, so the message has every kind of line.
void HeadlessRunTest::printsTheWindowsFinalMessageWithTheRealCalibre() {
    // This test uses no fake converter; it converts the real sample books kept next to the built
    // program.
    const QString samples = test::builtProgramFolder() + QStringLiteral("/Samples");
    const QStringList books = QDir(samples).entryList({"*.mobi"}, QDir::Files, QDir::Name);
    // At least two samples are needed, because the first one is copied again under "again", giving
    // two inputs with the same file name.
    QVERIFY(books.size() >= 2);
    QStringList inputs;
    // The destination is added to inputs before the copy and mkpath happen, so the list is
    // complete even when a copy fails and the QVERIFY stops the test.
    const auto copy = [&](const QString& book, const QString& folder) {
        inputs << fx_->files() + '/' + folder + '/' + book;
        QDir().mkpath(fx_->files() + '/' + folder);
        return QFile::copy(samples + '/' + book, inputs.constLast());
    };
    for (const QString& book : books)
        QVERIFY(copy(book, "shelf"));
    QVERIFY(copy(books[0], "again"));
    // The unreadable book's path is added as an input too, so every input, good or bad, gets one
    // line on standard error.
    inputs << fx_->write("not-a-book.mobi", "This is no MOBI book at all.");
    QDir(fx_->files()).mkdir("window");
    QDir(fx_->files()).mkdir("headless");
    // The headless run passes no --jobs, so it reads this stored value, as the window does.
    test::storeSetting("SimultaneousConversions", "2");

    // Both runs use the same inputs but write into separate output folders, so their file lists
    // can be compared afterwards.
    const ProgramEnd headless =
        runWithoutDisplay(QStringList{"--convert", "--output", "headless"} + inputs, fx_->files());

    // The same inputs are added to the window's form with its output folder set to "window". press
    // runs the conversion, and the last message shown is the window's final message.
    fx_->add(inputs);
    fx_->form().Option1->setChecked(true);
    fx_->form().setText1(fx_->files() + "/window");
    fx_->press();
    const QString windowMessage = fx_->dialogs().messages().constLast();

    // Before the texts are compared, these checks make sure the window's message holds the error
    // line, the " -> " line and the kept-logs line.
    QVERIFY2(windowMessage.contains("not-a-book.mobi Error: "), qPrintable(windowMessage));
    QVERIFY2(windowMessage.contains(" -> "), qPrintable(windowMessage));
    QVERIFY(windowMessage.contains(QStringLiteral("The converter's full messages")));
    // Each run names its own kept-logs folder, so that part is masked on both sides. displayedText
    // and the added newline turn the window's text into what the headless run prints.
    QCOMPARE(withKeptLogsFolderMasked(headless.output),
             withKeptLogsFolderMasked(displayedText(windowMessage) + '\n'));
    // The unreadable book makes the run end with status 1, and each input gets exactly one line on
    // standard error.
    QCOMPARE(headless.exitStatus, 1);
    QCOMPARE(headless.errorLines.size(), inputs.size());
    // Both runs must produce the same file names in their own output folders.
    QCOMPARE(QDir(fx_->files() + "/headless").entryList(QDir::Files),
             QDir(fx_->files() + "/window").entryList(QDir::Files));
}

void HeadlessRunTest::signalEndsEveryConverterAndRemovesTheRunFolder_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<int>("exitStatus");
    // The expected statuses are 128 plus the signal number: 128 + 2 = 130 for SIGINT and 128 + 15
    // = 143 for SIGTERM.
    QTest::newRow("SIGINT") << SIGINT << 130;
    QTest::newRow("SIGTERM") << SIGTERM << 143;
}

void HeadlessRunTest::signalEndsEveryConverterAndRemovesTheRunFolder() {
    QFETCH(int, signalNumber);
    QFETCH(int, exitStatus);
    fx_->useFakeCalibre();
    // With --jobs 2, the first and second books convert at once while the third waits; "hang" and
    // "sleep 600" keep their fakes alive until the signal.
    fx_->write("shelf/first.mobi", "hang");
    fx_->write("shelf/second.mobi", "sleep 600");
    fx_->write("shelf/third.mobi", "convert");
    QProcess program;
    startWithoutDisplay(program, {"--convert", "--jobs", "2", "shelf"}, fx_->files());
    // The hanging fake and its child, and the sleeping fake.
    QVERIFY(QTest::qWaitFor([&] { return fx_->fakePids().size() >= 3; }, 20000));

    ::kill(pid_t(program.processId()), signalNumber);

    // endOf waits for the program to finish after the signal; nothing may have been printed on
    // standard output.
    const ProgramEnd end = endOf(program);
    QCOMPARE(end.exitStatus, exitStatus);
    QCOMPARE(end.output, QString());
    // Every fake process, including the hanging fake's child, must be gone, and nothing may remain
    // in the temporary folder.
    QVERIFY(fx_->fakeProcessesGone());
    QCOMPARE(fx_->leftInTemporaryFolder(), QStringList());
    // QDir::Hidden is included so that even a hidden file left in shelf would show up; only the
    // three books may remain.
    QCOMPARE(QDir(fx_->files() + "/shelf").entryList(QDir::Files | QDir::Hidden),
             (QStringList{"first.mobi", "second.mobi", "third.mobi"}));
}

void HeadlessRunTest::runsAgainWithSkipConverted() {
    fx_->useFakeCalibre();
    fx_->write("shelf/a.mobi", "convert");
    fx_->write("shelf/deep/b.mobi", "convert");
    QDir(fx_->files()).mkdir("out");
    const QStringList arguments{"--convert",         "--output",         "out",
                                "--keep-subfolders", "--skip-converted", "shelf"};
    // The first run converts both books into out, keeping deep as a subfolder.
    QCOMPARE(runWithoutDisplay(arguments, fx_->files()).exitStatus, 0);

    // The second run, with the same arguments, meets the EPUBs the first one wrote.
    const ProgramEnd again = runWithoutDisplay(arguments, fx_->files());

    QCOMPARE(again.exitStatus, 0);
    // Even when no book is converted, the run ends with status 0 and its output still starts with
    // "Done.".
    QVERIFY2(again.output.startsWith("Done.\n"), qPrintable(again.output));
    // Exactly two lines are expected on standard error for the two books.
    QCOMPARE(again.errorLines.size(), 2);
}

// A library that starts a thread in calibre's Python (here Python's own
// sitecustomize hook, first on PYTHONPATH) makes the warm converter's server
// unsafe to fork: it refuses each book with the reason, and the book goes
// through the per-book launcher, converted all the same.
void HeadlessRunTest::serverWithASecondThreadLeavesEachBookToTheLauncher() {
    const QString samples = test::builtProgramFolder() + QStringLiteral("/Samples");
    QStringList inputs;
    // Only the real sample books are used, each copied to the top of the books folder.
    for (const QString& book : QDir(samples).entryList({"*.mobi"}, QDir::Files, QDir::Name)) {
        inputs << fx_->files() + '/' + book;
        QVERIFY(QFile::copy(samples + '/' + book, inputs.constLast()));
    }
    QDir(fx_->files()).mkdir("hook");
    // The hook starts a daemon thread that sleeps for an hour, so every Python process that loads
    // it keeps a second thread for its whole life.
    fx_->write("hook/sitecustomize.py", "import threading, time\n"
                                        "threading.Thread(target=time.sleep, args=(3600,), "
                                        "daemon=True).start()\n");
    QProcess program;
    // Unlike startWithoutDisplay, this keeps the display variables and sets no working folder;
    // only PYTHONPATH is added, so Python finds the hook first.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PYTHONPATH", fx_->files() + "/hook");
    program.setProcessEnvironment(environment);
    program.start(test::builtProgramFolder() + QStringLiteral("/quillbrook"),
                  QStringList{"--convert", "--jobs", "2"} + inputs);
    QVERIFY(program.waitForFinished(10 * 60 * 1000));

    // Every book is still converted, so the status is 0 despite the refusals.
    QCOMPARE(program.exitCode(), 0);
    const QString output = QString::fromUtf8(program.readAllStandardOutput());
    // For n inputs, the output must start with "n of n files were converted."
    QVERIFY2(output.startsWith(
                 QStringLiteral("Done.\n%1 of %1 files were converted.").arg(inputs.size())),
             qPrintable(output));
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    // Each input needs its own notice, giving the path and the reason, which names the two
    // threads.
    for (const QString& input : inputs)
        QVERIFY2(errors.contains(input + " goes through the per-book launcher: the converter "
                                         "server could not start it (the converter server runs 2 "
                                         "threads, and a process with more than one thread may "
                                         "not fork)"),
                 qPrintable(errors));
    for (const QString& input : inputs)
        QVERIFY(QFile::exists(input.chopped(5) + ".epub"));
}

void HeadlessRunTest::printsAFailureOfTheProgramWithItsLocationAndStep() {
    // The test expects PrintingDialogs to write to standard error what a window would show, and
    // HandledOperation to report through it a failure thrown in a step.
    PrintingDialogs dialogs;
    ProgramLifetime lifetime;
    HandledOperation op(dialogs, lifetime, locations::startConverting);
    Dialogs::Answer answer = Dialogs::Answer::Yes;

    const QString printed = standardErrorOf([&] {
        op.step(146, [] { throw Failure(FileNotFound, QStringLiteral("itemText")); });
        // messageBox is called through the Dialogs base. With no one to answer, the expected
        // answer is No, the button given as default.
        answer = static_cast<Dialogs&>(dialogs).messageBox(QStringLiteral("Stop?\r\rSure?"),
                                                           Dialogs::Buttons::YesNoDefaultNo);
    });

    // The expected text is "Application Error: ", then the composed report, then the question with
    // each '\r' turned into '\n', so "Stop?\r\rSure?" prints as "Stop?\n\nSure?".
    QCOMPARE(printed, "Application Error: " +
                          displayedText(composeErrorReport(errorDescription(FileNotFound),
                                                           locations::startConverting, 146)) +
                          "\nStop?\n\nSure?\n");
    QVERIFY(printed.contains("at line 146"));
    QCOMPARE(answer, Dialogs::Answer::No);
    // Two texts are printed: the failure report and the question.
    QCOMPARE(dialogs.printedCount(), 2);
    // An input box returns an empty string even when it offers a default, and a folder picker
    // returns an empty string too.
    QCOMPARE(dialogs.inputBox("Extension?", {}, "mobi"), QString());
    QCOMPARE(dialogs.pickFolder("Folder?", "/"), QString());
}

void HeadlessRunTest::readsTheListAndShareOptions_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error"); // empty: a conversion is asked for
    QTest::addColumn<QString>("filesFrom");
    QTest::addColumn<bool>("nullSeparated");
    QTest::addColumn<QString>("shard"); // "K/N", or empty for none
    QTest::addColumn<QString>("flags"); // of json, quiet, skip-failed, watch
    const QString tryHelp = QStringLiteral(" Try 'quillbrook --help'.\n");

    // With the list on standard input, no path is needed; --null marks the entries as
    // NUL-separated.
    QTest::newRow("a list on standard input, no paths")
        << QStringList{"--convert", "--files-from", "-", "--null"} << ""
        << "-" << true << ""
        << "";
    // list.txt resolves against the start folder /tmp. The flags column names the set flags in the
    // order the test checks them.
    QTest::newRow("a relative list file and every flag")
        << QStringList{"--convert", "--files-from=list.txt", "--shard", "2/3", "--json",
                       "--quiet",   "--skip-failed",         "shelf"}
        << ""
        << "/tmp/list.txt" << false << "2/3"
        << "json quiet skip-failed";
    // --watch by itself makes a request too, and 1/1 is a valid share.
    QTest::newRow("a watch") << QStringList{"--watch", "--shard", "1/1", "shelf"} << ""
                             << "" << false << "1/1"
                             << "watch";
    QTest::newRow("--null without a list")
        << QStringList{"--convert", "--null", "a.mobi"}
        << "quillbrook: --null is used only with --files-from." + tryHelp << "" << false << ""
        << "";
    QTest::newRow("an empty list name")
        << QStringList{"--convert", "--files-from=", "a.mobi"}
        << "quillbrook: --files-from takes a file, or - for standard input." + tryHelp << ""
        << false << ""
        << "";
    const QString shardError =
        "quillbrook: --shard takes K/N, a share K from 1 to N, as in 2/4." + tryHelp;
    // Each malformed or out-of-range share gets its own row named after it: K must lie within
    // 1..N, and N must be at least 1, so 0/3, 4/3 and 1/0 all fail.
    for (const char* shard : {"0/3", "4/3", "3", "1/0", "a/b", "-1/2", "1/2/3"})
        QTest::addRow("--shard %s", shard) << QStringList{"--convert", "--shard", shard, "a.mobi"}
                                           << shardError << "" << false << ""
                                           << "";
    QTest::newRow("--watch with --convert")
        << QStringList{"--watch", "--convert", "shelf"}
        << "quillbrook: --watch and --convert are two different ways to run; give one." + tryHelp
        << "" << false << ""
        << "";
    QTest::newRow("--watch with a list of files")
        << QStringList{"--watch", "--files-from", "list", "shelf"}
        << "quillbrook: --watch watches folders; --files-from is used only with --convert." +
               tryHelp
        << "" << false << ""
        << "";
    QTest::newRow("--json without --convert")
        << QStringList{"--json", "a.mobi"}
        << "quillbrook: --json is used only with --convert." + tryHelp << "" << false << ""
        << "";
}

void HeadlessRunTest::readsTheListAndShareOptions() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QFETCH(QString, filesFrom);
    QFETCH(bool, nullSeparated);
    QFETCH(QString, shard);
    QFETCH(QString, flags);
    const CommandLineRequest request =
        readCommandLine(QStringList{"/usr/bin/quillbrook"} + arguments, "/tmp");
    if (!error.isEmpty()) {
        QCOMPARE(request.exitStatus.value_or(-1), 2);
        QCOMPARE(request.standardError, error);
        return;
    }
    QVERIFY(request.convert);
    QCOMPARE(request.convert->filesFrom, filesFrom);
    QCOMPARE(request.convert->nullSeparated, nullSeparated);
    // The share is read back as "index/count" text, or as an empty string when none was given, to
    // match the column.
    const QString shardRead = request.convert->shard ? QStringLiteral("%1/%2")
                                                           .arg(request.convert->shard->index)
                                                           .arg(request.convert->shard->count)
                                                     : QString();
    QCOMPARE(shardRead, shard);
    // The set flags are joined in a fixed order (json, quiet, skip-failed, watch), matching the
    // column.
    QStringList flagsRead;
    if (request.convert->json)
        flagsRead << "json";
    if (request.convert->quiet)
        flagsRead << "quiet";
    if (request.convert->skipFailed)
        flagsRead << "skip-failed";
    if (request.convert->watch)
        flagsRead << "watch";
    QCOMPARE(flagsRead.join(' '), flags);
}

// A list adds to the paths given; relative entries are taken from the
// folder the program started in, and a NUL-separated list carries a name
// with a line break.
void HeadlessRunTest::takesTheBooksOfAListOfFiles_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<bool>("onStandardInput");
    QTest::addColumn<QStringList>("errorLines");

    // The path on the command line comes first. The list then adds shelf/a.mobi by name, skips the
    // empty line, and brings in the folder shelf, whose a.mobi is taken again and whose line-break
    // name follows, giving four books.
    QTest::newRow("one a line, in a file")
        << QStringList{"--convert", "--jobs", "1", "--files-from", "list", "first.mobi"}
        << QByteArray("shelf/a.mobi\n\n@/shelf\n") << false
        << QStringList{"[1/4] converted @/first.mobi", "[2/4] converted @/shelf/a.mobi",
                       "[3/4] converted @/shelf/a.mobi",
                       "[4/4] converted @/shelf/line\nbreak.mobi"};
    // On standard input with --null a name may hold a line break, and the books come in the list's
    // order.
    QTest::newRow("NUL-separated, on standard input")
        << QStringList{"--convert", "--jobs", "1", "--files-from", "-", "--null"}
        << QByteArray("shelf/line\nbreak.mobi") + '\0' + "first.mobi" + '\0' << true
        << QStringList{"[1/2] converted @/shelf/line\nbreak.mobi", "[2/2] converted @/first.mobi"};
    // An empty list column means no list file is written. The program cannot read "missing-list",
    // which it names as an absolute path under the start folder, and it ends with status 2.
    QTest::newRow("a list that cannot be read")
        << QStringList{"--convert", "--files-from", "missing-list"} << QByteArray() << false
        << QStringList{"quillbrook: The list of files \"@/missing-list\" cannot be read: No such "
                       "file or directory."};
}

void HeadlessRunTest::takesTheBooksOfAListOfFiles() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, list);
    QFETCH(bool, onStandardInput);
    QFETCH(QStringList, errorLines);
    fx_->useFakeCalibre();
    fx_->write("first.mobi", "convert");
    fx_->write("shelf/a.mobi", "convert");
    fx_->write("shelf/line\nbreak.mobi", "convert");
    // A list is written as a file only for rows that read it from a file, with each @ replaced by
    // the books folder.
    if (!list.isEmpty() && !onStandardInput)
        fx_->write("list", list.replace('@', fx_->files().toUtf8()));

    const ProgramEnd end =
        runWithoutDisplay(arguments, fx_->files(), onStandardInput ? list : QByteArray());

    // A name with a line break makes two lines of its own.
    QCOMPARE(end.errorLines.join('\n'), errorLines.replaceInStrings("@", fx_->files()).join('\n'));
    // Only the unreadable-list row has an empty list; that row ends with status 2, and the others
    // with 0.
    QCOMPARE(end.exitStatus, list.isEmpty() ? 2 : 0);
}

// Three shares of the same library, each found in another place and in
// another order, convert every book exactly once between them.
void HeadlessRunTest::sharesSplitTheLibraryWhateverItsPlace() {
    fx_->useFakeCalibre();
    QStringList books;
    // Twelve books spread over four author folders: book i goes under author i % 4, so book5 lands
    // under author1.
    for (int i = 0; i < 12; ++i)
        books << QStringLiteral("author%1/book%2.mobi").arg(i % 4).arg(i);
    // The same library is written into three folders, so each share finds it at a different place.
    for (const char* copy : {"one", "two", "three"})
        for (const QString& book : books)
            fx_->write(QStringLiteral("%1/library/%2").arg(QLatin1String(copy), book), "convert");
    QStringList converted;
    QStringList sharesOfOne;
    // Share k of 3 runs on copy k alone, so the EPUBs found in copy k are exactly what share k
    // converted.
    for (int k = 1; k <= 3; ++k) {
        const QString copy = QStringList{"one", "two", "three"}.at(k - 1);
        const ProgramEnd end = runWithoutDisplay(
            {"--convert", "--shard", QStringLiteral("%1/3").arg(k), copy + "/library"},
            fx_->files());
        QCOMPARE(end.exitStatus, 0);
        for (const QString& book : books) {
            const QString epub = QString(book).replace(".mobi", ".epub");
            // Each book converted in its copy is collected; over the three runs, every book must
            // appear once.
            if (QFile::exists(fx_->files() + '/' + copy + "/library/" + epub))
                converted << book;
            // isInShard must agree with the runs, putting each book in exactly one of the three
            // shares.
            if (isInShard(book, {k, 3}))
                sharesOfOne << book;
        }
    }
    converted.sort();
    sharesOfOne.sort();
    QStringList all = books;
    all.sort();
    // Equal sorted lists mean no book was converted twice and none was missed.
    QCOMPARE(converted, all);
    QCOMPARE(sharesOfOne, all);
    // shardName gives the path relative to the library folder when one is given, and only the file
    // name otherwise, so the share of a book does not depend on where the library lies.
    QCOMPARE(shardName("/x/library/a/b.mobi", "/x/library"), QString("a/b.mobi"));
    QCOMPARE(shardName("/x/library/a/b.mobi", QString()), QString("b.mobi"));
}

void HeadlessRunTest::writesOneJsonObjectPerBookAndASummary() {
    fx_->useFakeCalibre();
    const QString converted = fx_->write("shelf/a.mobi", "convert");
    const QString failed = fx_->write("shelf/b.mobi", "fail\nError: the book is broken");
    const QString skipped = fx_->write("shelf/c.mobi", "convert");
    // The book is aged 60 seconds before its EPUB is written, so the EPUB is the newer file, and
    // the book is expected to be skipped.
    QVERIFY(ageFile(skipped, 60));
    fx_->write("shelf/c.epub", test::epubShaped("converted before"));

    const ProgramEnd end = runWithoutDisplay(
        {"--convert", "--json", "--skip-converted", "--jobs", "1", "shelf"}, fx_->files());

    // One failed book makes the status 1, even with --json.
    QCOMPARE(end.exitStatus, 1);
    const QStringList lines = end.output.split('\n', Qt::SkipEmptyParts);
    // With --json, standard output holds only JSON: three book objects and the summary, one per
    // line.
    QCOMPARE(lines.size(), 4);
    QList<QJsonObject> objects;
    for (const QString& line : lines) {
        QJsonParseError error;
        objects << QJsonDocument::fromJson(line.toUtf8(), &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(line));
    }
    // Finds the object whose input is the given path. An unknown path gives an empty object, whose
    // values then fail the comparisons.
    const auto book = [&](const QString& input) {
        for (const QJsonObject& object : objects)
            if (object.value("input").toString() == input)
                return object;
        return QJsonObject();
    };
    QCOMPARE(book(converted).value("status").toString(), QString("converted"));
    QCOMPARE(book(converted).value("output").toString(), fx_->files() + "/shelf/a.epub");
    // A converted book has a null reason and a positive number of seconds.
    QVERIFY(book(converted).value("reason").isNull());
    QVERIFY(book(converted).value("seconds").toDouble() > 0);
    QCOMPARE(book(failed).value("status").toString(), QString("failed"));
    QCOMPARE(book(failed).value("reason").toString(), QString("Error: the book is broken"));
    QCOMPARE(book(skipped).value("status").toString(), QString("skipped"));
    // The summary comes last and counts the three books: 1 converted, 1 failed, 1 skipped, 0
    // stopped.
    QCOMPARE(objects.constLast(), QJsonObject({{"summary", true},
                                               {"books", 3},
                                               {"converted", 1},
                                               {"failed", 1},
                                               {"skipped", 1},
                                               {"stopped", 0}}));
    // The human lines and the final message go to standard error.
    QVERIFY(
        end.errorLines.join('\n').contains("] failed " + failed + ": Error: the book is broken"));
    // The final message moves to standard error along with the human lines.
    QVERIFY(end.errorLines.contains("1 of 3 files were converted."));
}

// Every book of the list has its object, also those a signal cut off or
// left unstarted, and the summary still comes last.
void HeadlessRunTest::reportsTheBooksASignalCutOffAsStopped() {
    fx_->useFakeCalibre();
    fx_->write("shelf/a.mobi", "convert");
    fx_->write("shelf/b.mobi", "sleep 600");
    fx_->write("shelf/c.mobi", "sleep 600");
    QProcess program;
    startWithoutDisplay(program, {"--convert", "--json", "--jobs", "1", "shelf"}, fx_->files());
    // With one job at a time, two fake processes means a was started and b is sleeping, while c
    // has not started yet.
    QVERIFY(QTest::qWaitFor([&] { return fx_->fakePids().size() >= 2; }, 20000));

    ::kill(pid_t(program.processId()), SIGTERM);

    const ProgramEnd end = endOf(program);
    // SIGTERM ends the run with 128 + 15 = 143.
    QCOMPARE(end.exitStatus, 143);
    QMap<QString, QString> statuses;
    // Each line is one object; the map, keyed by input, keeps the status of each book.
    const QStringList lines = end.output.split('\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
        statuses.insert(object.value("input").toString(), object.value("status").toString());
    }
    QCOMPARE(statuses.value(fx_->files() + "/shelf/a.mobi"), QString("converted"));
    // The book the signal cut off and the one never started are both reported as stopped.
    QCOMPARE(statuses.value(fx_->files() + "/shelf/b.mobi"), QString("stopped"));
    QCOMPARE(statuses.value(fx_->files() + "/shelf/c.mobi"), QString("stopped"));
    // Even after the signal, the summary is the last line, and it counts b and c as stopped.
    QCOMPARE(QJsonDocument::fromJson(lines.constLast().toUtf8()).object(),
             QJsonObject({{"summary", true},
                          {"books", 3},
                          {"converted", 1},
                          {"failed", 0},
                          {"skipped", 0},
                          {"stopped", 2}}));
    // The sleeping fake must be gone once the program has ended.
    QVERIFY(fx_->fakeProcessesGone());
}

void HeadlessRunTest::escapesPathsForJson_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("plain") << QByteArray("/b/Emma.mobi") << QByteArray("\"/b/Emma.mobi\"");
    QTest::newRow("quotes, backslashes, control characters")
        << QByteArray("a\"b\\c\nd\te\x7f") << QByteArray("\"a\\\"b\\\\c\\u000ad\\u0009e\\u007f\"");
    QTest::newRow("valid UTF-8 kept") << QByteArray("Gr\xc3\xbc\xc3\x9f"
                                                    "e \xf0\x9f\x93\x9a")
                                      << QByteArray("\"Gr\xc3\xbc\xc3\x9f"
                                                    "e \xf0\x9f\x93\x9a\"");
    QTest::newRow("Latin-1 bytes")
        << QByteArray("M\xfcller.mobi") << QByteArray("\"M\\udcfcller.mobi\"");
    QTest::newRow("a cut sequence, an overlong one, a surrogate")
        << QByteArray("\xc3 \xc0\xaf \xed\xa0\x80")
        << QByteArray("\"\\udcc3 \\udcc0\\udcaf \\udced\\udca0\\udc80\"");
}

void HeadlessRunTest::escapesPathsForJson() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, json);
    // jsonString returns the whole quoted JSON string as bytes.
    QCOMPARE(jsonString(bytes), json);
}

void HeadlessRunTest::printsOnlyFailuresAndCountsWhenQuiet() {
    fx_->useFakeCalibre();
    fx_->write("shelf/a.mobi", "convert");
    const QString failed = fx_->write("shelf/b.mobi", "fail\nError: the book is broken");

    const ProgramEnd end =
        runWithoutDisplay({"--convert", "--quiet", "--jobs", "1", "shelf"}, fx_->files());

    QCOMPARE(end.exitStatus, 1);
    // With --quiet the converted book prints no line; only the failure remains, still numbered
    // against both books.
    QCOMPARE(end.errorLines, QStringList{"[2/2] failed " + failed + ": Error: the book is broken"});
    // The final message still goes to standard output.
    QCOMPARE(end.output, QString("Done.\n1 of 2 files were converted.\n"));
}

// The nightly job: a book that fails is remembered; unchanged, it is passed
// over and does not fail the job again; touched, it is tried again; gone, it
// leaves the record.
void HeadlessRunTest::skipsBooksThatFailedBeforeUntilTheyChange() {
    fx_->useFakeCalibre();
    fx_->write("shelf/good.mobi", "convert");
    const QString broken = fx_->write("shelf/broken.mobi", "fail\nError: the book is broken");
    const QString gone = fx_->write("shelf/gone.mobi", "fail\nError: the book is broken");
    const QStringList nightly{"--convert", "--skip-converted", "--skip-failed", "--jobs", "1",
                              "shelf"};
    // The first run fails broken and gone, so it ends with status 1 and both books enter the
    // record.
    QCOMPARE(runWithoutDisplay(nightly, fx_->files()).exitStatus, 1);
    QCOMPARE(failedBooksRecordLines().size(), 2);
    QFile record(qEnvironmentVariable("XDG_STATE_HOME") + "/quillbrook/failed-books");
    // The record must be readable by neither the group nor others.
    QCOMPARE(record.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());

    // The second run tries neither unchanged failure, and the good book already has its EPUB.
    const ProgramEnd again = runWithoutDisplay(nightly, fx_->files());

    // Books skipped because they failed before do not fail the run, so it ends with status 0.
    QCOMPARE(again.exitStatus, 0);
    QVERIFY2(again.output.contains("2 files were skipped, because they failed before and have "
                                   "not changed."),
             qPrintable(again.output));
    // gone is removed, and broken's time is set 5 seconds ahead, so it counts as changed.
    QVERIFY(QFile::remove(gone));
    QVERIFY(ageFile(broken, -5)); // touched: a newer modification time

    const ProgramEnd touched = runWithoutDisplay(nightly, fx_->files());

    // The touched book is tried again and fails again, so the status is 1.
    QCOMPARE(touched.exitStatus, 1);
    QVERIFY(touched.errorLines.join('\n').contains("] failed " + broken +
                                                   ": Error: the book is broken"));
    const QStringList lines = failedBooksRecordLines();
    // Only broken remains in the record, since gone has left it. Its line holds the path followed
    // by a space.
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.constFirst().contains("/shelf/broken.mobi "), qPrintable(lines.constFirst()));
    // Without --skip-failed, the recorded book is tried again and the run fails.
    QCOMPARE(runWithoutDisplay({"--convert", "--jobs", "1", "shelf"}, fx_->files()).exitStatus, 1);
}

// QTEST_MAIN creates the application object and runs every private slot as a test, each between
// init and cleanup.
QTEST_MAIN(HeadlessRunTest)
#include "tst_headlessrun.moc"
