/*
 * Follows one run step by step, with SimultaneousConversions set to 1 in init, from the press of
 * PushButton2 to the final message. It covers the checks before a run, output paths, failure
 * entries and kept logs, the progress bar and window title, presses and additions during the run,
 * the numbering of equal names, checks on inputs, and the choice of temporary folder. Each test
 * writes books whose first line tells the fake converter what to do, and runs them through the
 * ConversionFixture. It then compares the fixture's recorded dialogs, converter calls and files.
 * Helpers hook into the run as it goes: whenProgressShows runs an action when the window handles a
 * progress change, and BookBeginning runs one when the bar's tooltip first names a book. Cleanup
 * requires that no answer went unused, that no error report went unchecked and that the temporary
 * folder is empty.
 */
#include "core/apptitle.h"
#include "core/failure.h"
#include "dialogs/busystate.h"
#include "filelist/inputlist.h"
#include "tests/conversion/conversionfixture.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace quillbrook;

namespace {

using test::doneAllConverted;
using test::doneWithFailures;
using test::readAll;

// Leaves neither save option selected, so the run's "no save option" check can be reached.
void clearBothOptions(Form1& form) {
    for (QRadioButton* option : {form.Option1, form.Option2}) {
        // While auto-exclusive is on, a checked radio button cannot be unchecked directly, so it
        // is switched off around setChecked(false) and then restored.
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(true);
    }
}

// What the window showed each time the run let window events through after
// moving the progress bar.
struct ProgressSeen {
    // The bar's value as it was emitted.
    int value;
    // The bar's format text at that moment, read from the bar, not the tooltip.
    QString text;
    // Whether the window showed itself busy; it must be exactly when the value is not 0.
    bool busy;
    friend bool operator==(const ProgressSeen&, const ProgressSeen&) = default;
};

// Runs an action as the run begins a book: when the bar's tooltip first names
// it, before the book's output path is formed.
class BookBeginning : public QObject {
public:
    // The filter is installed on the bar itself, so only the bar's own tooltip changes are seen.
    BookBeginning(QWidget& bar, QString book, std::function<void()> action)
        : bar_(bar), book_(std::move(book)), action_(std::move(action)) {
        bar_.installEventFilter(this);
    }
    // Removing the filter keeps the bar from calling into an ended object when the helper goes out
    // of scope before the bar.
    ~BookBeginning() override { bar_.removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The tooltip is read after the change, so the test is on the new text; contains() matches
        // the book's file name anywhere in it.
        if (event->type() == QEvent::ToolTipChange && action_ && bar_.toolTip().contains(book_))
            std::exchange(action_, nullptr)();
        // Returns false, so the bar still handles the event.
        return false;
    }

private:
    QWidget& bar_;
    QString book_;
    std::function<void()> action_;
};

} // namespace

class ConversionRunTest : public QObject {
    Q_OBJECT

private:
    // Made anew in init; unpackFailureStopsTheRunWithOneMessage replaces it with a fixture made
    // for another program folder.
    std::unique_ptr<test::ConversionFixture> fx_;

    // Calls the action with each progress value as the window sees it.
    void whenProgressShows(const std::function<void(int)>& action) {
        // Queued: the action runs once the run lets window events through, and not inside
        // setValue, so it can click or add items the way a user would. The form is the context, so
        // the connection ends with it.
        connect(fx_->form().ProgressBar1, &QProgressBar::valueChanged, &fx_->form(), action,
                Qt::QueuedConnection);
    }

private slots:
    void init();
    void cleanup();

    void checksStopTheRun_data();
    void checksStopTheRun();
    void outputPaths_data();
    void outputPaths();
    void failureListNamesEachFailedInputWithItsLastErrorLine();
    void progressAndPointerFollowTheRun();
    void titleShowsTheProgressDuringARun();
    void secondPressDuringARunChangesNothing();
    void itemsAddedDuringARunAreConvertedAndCount();
    void convertedOnlyWhenTheConverterSucceededAndWrote_data();
    void convertedOnlyWhenTheConverterSucceededAndWrote();
    void unwritableOutputIsAFailure_data();
    void unwritableOutputIsAFailure();
    void missingCalibreIsTheReason();
    void unpackFailureStopsTheRunWithOneMessage();
    void failedStepIsReportedAndTheRunGoesOn();
    void runWorksInAFolderOfItsOwn();
    void equalNamesAreSavedUnderNewNames();
    void noOutputReplacesAnInput_data();
    void noOutputReplacesAnInput();
    void noOutputReplacesAnInputAddedDuringTheRun();
    void inputsAreCheckedBeforeTheConverterRuns_data();
    void inputsAreCheckedBeforeTheConverterRuns();
    void unusableTemporaryFolderStopsTheRunWithOneMessage_data();
    void unusableTemporaryFolderStopsTheRunWithOneMessage();
    void relativeTemporaryFolderIsTakenFromTheStartFolder();
};

// One conversion at a time, as the run always did: these tests follow it step by step.
void ConversionRunTest::init() {
    // The fixture comes before the settings, so the setting is stored in the store that the
    // fixture's run reads.
    fx_ = std::make_unique<test::ConversionFixture>();
    fx_->useFakeCalibre();
    test::storeSetting(QStringLiteral("SimultaneousConversions"), QStringLiteral("1"));
}

void ConversionRunTest::cleanup() {
    // As in the engine test: moving the fixture out means it is destroyed even when a check below
    // returns early.
    const auto fx = std::move(fx_);
    QCOMPARE(fx->dialogs().unusedAnswers(), QString());
    QCOMPARE(fx->dialogs().errorReports(), QStringList());
    QCOMPARE(fx->leftInTemporaryFolder(), QStringList());
}

// Each row fails one check before the run, with the message that check shows.
void ConversionRunTest::checksStopTheRun_data() {
    QTest::addColumn<bool>("withInput");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("folderText");
    QTest::addColumn<QString>("message");

    // An empty list is checked first, so the folder and option do not matter for this row.
    QTest::newRow("empty list") << false << "Option1"
                                << ""
                                << "No files added.";
    QTest::newRow("missing output folder")
        << true << "Option1"
        << "/no/such/folder"
        << "Folder does not exist. Please select another folder.";
    QTest::newRow("no save option")
        << true << ""
        << ""
        << "No save option is selected. Please select where to save the results.";
}

void ConversionRunTest::checksStopTheRun() {
    QFETCH(bool, withInput);
    QFETCH(QString, selected);
    QFETCH(QString, folderText);
    QFETCH(QString, message);
    Form1& form = fx_->form();
    if (withInput)
        fx_->add({fx_->write(QStringLiteral("a.mobi"), "convert")});
    if (selected.isEmpty())
        clearBothOptions(form);
    if (!folderText.isEmpty())
        form.setText1(folderText);

    // Pressed twice: a failed check must leave the window ready, so the second press checks again
    // and shows the same message.
    fx_->press();
    fx_->press();

    QCOMPARE(fx_->dialogs().messages(), QStringList(2, message));
    // The check messages are shown with an empty title.
    QCOMPARE(fx_->dialogs().shown().constFirst().title, QString());
    // No converter ran, and the bar still reads Ready.
    QVERIFY(fx_->fakeCalls().isEmpty());
    QVERIFY(!isBusy(form));
    QCOMPARE(form.ProgressBar1->format(), QStringLiteral("Ready"));
}

void ConversionRunTest::outputPaths_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("folderText");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");

    // Relative folder texts are taken under the fixture's files folder by the test body.
    QTest::newRow("folder") << "Option1"
                            << "out"
                            << "in/Moby Dick.mobi"
                            << "out/Moby Dick.epub";
    QTest::newRow("folder with separator") << "Option1"
                                           << "out/"
                                           << "in/Moby Dick.mobi"
                                           << "out/Moby Dick.epub";
    QTest::newRow("dots in the name") << "Option1"
                                      << "out"
                                      << "in/a.b.mobi"
                                      << "out/a.b.epub";
    QTest::newRow("no extension") << "Option1"
                                  << "out"
                                  << "in/book"
                                  << "out/book.epub";
    // A name that is only a dot and an extension is kept whole and gets ".epub" added, while
    // "a.b.mobi" loses only its last suffix.
    QTest::newRow("only an extension") << "Option1"
                                       << "out"
                                       << "in/.mobi"
                                       << "out/.mobi.epub";
    // With Option2 the output goes beside the input, and a folder text that does not exist is not
    // checked.
    QTest::newRow("beside the original, folder text ignored") << "Option2"
                                                              << "/no/such/folder"
                                                              << "in/Moby Dick.mobi"
                                                              << "in/Moby Dick.epub";
}

void ConversionRunTest::outputPaths() {
    QFETCH(QString, option);
    QFETCH(QString, folderText);
    QFETCH(QString, input);
    QFETCH(QString, output);
    Form1& form = fx_->form();
    // Writing a file inside out makes the out folder exist.
    fx_->write(QStringLiteral("out/keep"), {});
    const QString inputPath = fx_->write(input, "convert");
    fx_->add({inputPath});
    // The option is found by its object name from the data row.
    form.findChild<QRadioButton*>(option)->click();
    form.setText1(folderText.startsWith(QLatin1Char('/'))
                      ? folderText
                      : fx_->files() + QLatin1Char('/') + folderText);

    fx_->press();

    const QString outputPath = fx_->files() + QLatin1Char('/') + output;
    // The converter gets the input and a staged path, not the final output path; the result is
    // moved into place afterwards.
    QCOMPARE(fx_->fakeCalls(), (QList<QStringList>{{inputPath, fx_->stagedFor(1)}}));
    QCOMPARE(readAll(outputPath), QByteArray("convert"));
    QCOMPARE(fx_->dialogs().messages(), QStringList{doneAllConverted(1)});
}

void ConversionRunTest::failureListNamesEachFailedInputWithItsLastErrorLine() {
    // The first line tells the fake converter to fail; the remaining lines become its log.
    const QString several = fx_->write(
        QStringLiteral("several.mobi"),
        "fail\nStarting\nerror one\n  ERROR: the last error line wins  \nshutting down\n");
    const QString fine = fx_->write(QStringLiteral("fine.mobi"), "convert\nall went well\n");
    const QString silent = fx_->write(QStringLiteral("silent.mobi"), "fail\nnothing to see\n");
    // several.mobi is listed twice, so it fails twice and shows up in two entries.
    fx_->add({several, fine, silent, several});

    fx_->press();

    // Without an error line, the last line the converter wrote is the reason.
    const QString severalEntry =
        several + QStringLiteral(" Error: ERROR: the last error line wins");
    const QString kept = fx_->keptLogs();
    // The entries follow list order, each preceded by a line break; the 1 is the one converted
    // book, fine.mobi.
    QCOMPARE(fx_->dialogs().messages(),
             QStringList{doneWithFailures(
                 QStringLiteral("\r\n") + severalEntry + QStringLiteral("\r\n") + silent +
                     QStringLiteral(" Error: nothing to see\r\n") + severalEntry,
                 1, kept)});
    QCOMPARE(fx_->fakeCalls().size(), 4);
    QVERIFY(QFile::exists(fx_->files() + QStringLiteral("/fine.epub")));
    // The converter's whole log of each failure is kept, under the book's
    // name; the converted book's is not.
    QCOMPARE(QDir(kept).entryList(QDir::Files, QDir::Name),
             (QStringList{"several.mobi (2).log", "several.mobi.log", "silent.mobi.log"}));
    const QByteArray severalLog =
        "Starting\nerror one\n  ERROR: the last error line wins  \nshutting down\n";
    QCOMPARE(readAll(kept + QStringLiteral("/several.mobi.log")), severalLog);
    QCOMPARE(readAll(kept + QStringLiteral("/several.mobi (2).log")), severalLog);
    QCOMPARE(readAll(kept + QStringLiteral("/silent.mobi.log")), QByteArray("nothing to see\n"));
}

void ConversionRunTest::progressAndPointerFollowTheRun() {
    Form1& form = fx_->form();
    const QStringList names{"one.mobi", "two.mobi", "three.mobi", "four.mobi"};
    for (const QString& name : names)
        fx_->add({fx_->write(name, "convert")});
    QList<ProgressSeen> seen;
    // Direct connection, so each entry shows the format and busy state at the moment the value
    // changes.
    connect(form.ProgressBar1, &QProgressBar::valueChanged, &form, [&](int value) {
        seen.append({value, form.ProgressBar1->format(), isBusy(form)});
    });

    fx_->press();

    // The value is the share of the list whose conversions have ended; the
    // text counts them, shown a few times a second and whole at the end.
    QList<int> values;
    for (const ProgressSeen& each : seen) {
        values << each.value;
        // The bar and the busy state move together: busy while any value above 0 shows, and not
        // busy once the bar resets to 0.
        QCOMPARE(each.busy, each.value != 0);
        QVERIFY2(each.text.contains(QRegularExpression("^[0-4] of 4 books: ")),
                 qPrintable(each.text));
    }
    // Four books give 25 per end, then 0 when the run is done.
    QCOMPARE(values, (QList<int>{25, 50, 75, 100, 0}));
    // The last text before the reset counts every book, even though texts in between are shown
    // only a few times a second.
    QCOMPARE(seen.constLast().text,
             QStringLiteral("4 of 4 books: 4 converted, 0 failed, 0 skipped"));
    QCOMPARE(form.ProgressBar1->format(), QStringLiteral("Ready"));
    QCOMPARE(fx_->dialogs().messages(), QStringList{doneAllConverted(4)});
}

// The title tells a user who looks at the taskbar how far the run is, and is
// the window's own again by the time the final message shows.
void ConversionRunTest::titleShowsTheProgressDuringARun() {
    Form1& form = fx_->form();
    // Before the run, the title is the application's own.
    QCOMPARE(form.windowTitle(), QStringLiteral("Quillbrook"));
    fx_->add({fx_->write(QStringLiteral("a.mobi"), "convert"),
              fx_->write(QStringLiteral("b.mobi"), "fail")});
    QStringList titles;
    connect(&form, &QWidget::windowTitleChanged, &form,
            [&](const QString& title) { titles << title; });
    QString titleUnderTheMessage;
    // Records the title while the final message is open; the message is the next dialog shown.
    fx_->dialogs().whileNextShown([&] { titleUnderTheMessage = form.windowTitle(); });

    fx_->press();

    QVERIFY(titles.size() >= 2);
    QCOMPARE(
        titles.mid(titles.size() - 2),
        (QStringList{"2 of 2 books: 1 converted, 1 failed, 0 skipped - Quillbrook", "Quillbrook"}));
    // Every title but the last carries the progress text before " - Quillbrook".
    for (const QString& title : titles.mid(0, titles.size() - 1))
        QVERIFY2(title.contains(QRegularExpression("^[0-2] of 2 books: .* - Quillbrook$")),
                 qPrintable(title));
    QCOMPARE(titleUnderTheMessage, QStringLiteral("Quillbrook"));
}

void ConversionRunTest::secondPressDuringARunChangesNothing() {
    Form1& form = fx_->form();
    fx_->add({fx_->write(QStringLiteral("a.mobi"), "convert"),
              fx_->write(QStringLiteral("b.mobi"), "convert")});
    // Queues No for the Stop question that the click during the run will open.
    fx_->dialogs().answerMessage(Dialogs::Answer::No);
    bool pressed = false;
    whenProgressShows([&](int value) {
        // The exchange lets the click happen only once, even though the queued slot sees 50 and
        // later values.
        if (value == 50 && !std::exchange(pressed, true))
            form.PushButton2->click();
    });

    fx_->press();

    QCOMPARE(fx_->fakeCalls().size(), 2);
    const QList<test::ShownDialog> shown = fx_->dialogs().shown();
    // Two dialogs: the question answered No, and the final message of the run that went on.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].text, QStringLiteral("Stop converting? The files being converted now are "
                                           "stopped, and the files not yet started are not "
                                           "converted."));
    // No is the default button, so a stray Enter does not stop the run.
    QCOMPARE(shown[0].buttons, Dialogs::Buttons::YesNoDefaultNo);
    QCOMPARE(shown[0].icon, Dialogs::Icon::Question);
    QCOMPARE(shown[1].text, doneAllConverted(2));
    // A press after the run starts a new run over the same two items.
    fx_->press();
    QCOMPARE(fx_->fakeCalls().size(), 4);
}

void ConversionRunTest::itemsAddedDuringARunAreConvertedAndCount() {
    Form1& form = fx_->form();
    const QString added = fx_->write(QStringLiteral("added.mobi"), "convert");
    fx_->add({fx_->write(QStringLiteral("a.mobi"), "convert"),
              fx_->write(QStringLiteral("b.mobi"), "convert")});
    QList<int> values;
    whenProgressShows([&](int value) {
        // On the first shown value, six more copies of added.mobi are put in the list while the
        // run is going.
        if (values.isEmpty())
            fx_->add(QStringList(6, added));
        values << value;
    });

    fx_->press();

    // Trace: 50 is 1 of 2; the list grows to 8, so the next ends give 2/8 = 25, 3/8 = 37.5 shown
    // as 38, 4/8 = 50, and 5/8 = 62.5 shown as 62. Halves go to the even neighbour.
    QCOMPARE(values, (QList<int>{50, 25, 38, 50, 62, 75, 88, 100, 0}));
    QCOMPARE(fx_->fakeCalls().size(), 8);
    QCOMPARE(inputlist::count(*form.ListView1), 8);
    QVERIFY(QFile::exists(fx_->files() + QStringLiteral("/added.epub")));
    // The six copies share one name, so they go to added.epub through added (6).epub.
    QVERIFY(QFile::exists(fx_->files() + QStringLiteral("/added (6).epub")));
}

void ConversionRunTest::convertedOnlyWhenTheConverterSucceededAndWrote_data() {
    QTest::addColumn<QByteArray>("behaviour");
    QTest::addColumn<bool>("oldOutput");
    QTest::addColumn<QString>("reason");
    // The converter's log as it is kept; a converter that wrote nothing has none.
    QTest::addColumn<QByteArray>("keptLog");

    // The doubled "Error:" is the reason prefix followed by the converter's own last error line.
    QTest::newRow("fails, old output present")
        << QByteArray("fail\nError: cannot parse\n") << true << " Error: Error: cannot parse"
        << QByteArray("Error: cannot parse\n");
    // Exit status 0 is not enough: without a written EPUB the book fails, and with an empty log
    // nothing is kept.
    QTest::newRow("succeeds without writing, old output present")
        << QByteArray("succeed-without-writing") << true
        << " Error: the converter ended without writing the EPUB file." << QByteArray();
    // With nothing written to the log, the exit status is the reason.
    QTest::newRow("fails silently")
        << QByteArray("fail") << false << " Error: the converter ended with exit status 1."
        << QByteArray();
    // The trailing blank line is skipped when the reason is chosen, but it stays in the kept log.
    QTest::newRow("crashes after a line") << QByteArray("crash\nworking\n  \n") << false
                                          << " Error: working" << QByteArray("working\n  \n");
    QTest::newRow("crashes silently")
        << QByteArray("crash") << false << " Error: the converter was ended by signal SIGSEGV."
        << QByteArray();
    // A converter ended by a signal fails even when it had already written its output; the earlier
    // EPUB stays.
    QTest::newRow("killed after writing, old output present")
        << QByteArray("write-then-killed") << true
        << " Error: the converter was ended by signal SIGKILL." << QByteArray();
    // A partial output on a full disk does not replace the earlier EPUB.
    QTest::newRow("half-written on a full disk, old output present")
        << QByteArray("half-written") << true << " Error: Error: No space left on device"
        << QByteArray("Error: No space left on device\n");
}

void ConversionRunTest::convertedOnlyWhenTheConverterSucceededAndWrote() {
    QFETCH(QByteArray, behaviour);
    QFETCH(bool, oldOutput);
    QFETCH(QString, reason);
    QFETCH(QByteArray, keptLog);
    const QString input = fx_->write(QStringLiteral("book.mobi"), behaviour);
    if (oldOutput)
        fx_->write(QStringLiteral("book.epub"), "an earlier result");
    fx_->add({input});

    fx_->press();

    const QString kept = fx_->keptLogs();
    // The kept-logs folder exists only when some log was kept.
    QCOMPARE(kept.isEmpty(), keptLog.isEmpty());
    QCOMPARE(readAll(kept + QStringLiteral("/book.mobi.log")), keptLog);
    QCOMPARE(fx_->dialogs().messages(),
             QStringList{doneWithFailures(QStringLiteral("\r\n") + input + reason, 0, kept)});
    const QString output = fx_->files() + QStringLiteral("/book.epub");
    // Without an old output, readAll of a file that does not exist is compared with an empty
    // array, and existence is checked separately below.
    QCOMPARE(readAll(output), oldOutput ? QByteArray("an earlier result") : QByteArray());
    QCOMPARE(QFile::exists(output), oldOutput);
    // Nothing of the run's own is left beside the output.
    const QStringList left =
        oldOutput ? QStringList{"book.epub", "book.mobi"} : QStringList{"book.mobi"};
    // Hidden files are listed too, so a staged or partial output left beside the book would fail
    // here.
    QCOMPARE(QDir(fx_->files()).entryList(QDir::Hidden | QDir::Files), left);
}

void ConversionRunTest::unwritableOutputIsAFailure_data() {
    QTest::addColumn<QString>("folderText");
    QTest::addColumn<QString>("blocker");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("reason");

    // Root may write anywhere; what stops it is a path that cannot be a file.
    QTest::newRow("folder is a regular file")
        << "plain.txt"
        << "plain.txt"
        << "plain.txt/book.epub"
        << " Error: the output folder %1/plain.txt/ cannot be written (Not a directory).";
    // The empty folder text makes the output folder the files folder itself, where a directory
    // already takes the output's name.
    QTest::newRow("folder at the output path")
        << ""
        << "book.epub/inside"
        << "book.epub"
        << " Error: the result could not be saved as %1/book.epub (Is a directory).";
}

void ConversionRunTest::unwritableOutputIsAFailure() {
    QFETCH(QString, folderText);
    QFETCH(QString, blocker);
    QFETCH(QString, output);
    QFETCH(QString, reason);
    Form1& form = fx_->form();
    fx_->write(blocker, "in the way");
    const QString first = fx_->write(QStringLiteral("first.mobi"), "convert");
    const QString input = fx_->write(QStringLiteral("book.mobi"), "convert");
    fx_->add({first, input});
    // The folder text is checked once, at the start, and used as it stands
    // when each output path is formed: it changes as the second book begins.
    const BookBeginning secondBook(*form.ProgressBar1, QStringLiteral("book.mobi"), [&] {
        form.setText1(fx_->files() + QLatin1Char('/') + folderText);
    });

    fx_->press();

    // The %1 in each reason is the fixture's files folder; 1 counts first.mobi as converted.
    QCOMPARE(fx_->dialogs().messages(),
             QStringList{
                 doneWithFailures(QStringLiteral("\r\n") + input + reason.arg(fx_->files()), 1)});
    // The converter did not run, or it converted: there is no log worth keeping.
    QCOMPARE(fx_->keptLogs(), QString());
    // The blocker is untouched by the failed save.
    QCOMPARE(readAll(fx_->files() + QLatin1Char('/') + blocker), QByteArray("in the way"));
}

void ConversionRunTest::missingCalibreIsTheReason() {
    // With no calibre on PATH, the converter cannot be found and each book fails with the install
    // hint.
    qputenv("PATH", "/nonexistent");
    const QString input = fx_->write(QStringLiteral("book.mobi"), "convert");
    fx_->add({input});

    fx_->press();

    QCOMPARE(fx_->dialogs().messages(),
             QStringList{doneWithFailures(
                 QStringLiteral("\r\n") + input +
                     QStringLiteral(" Error: calibre is not installed or could not start (Error: "
                                    "calibre's ebook-convert was not found. Please install "
                                    "calibre (Debian package calibre).)"),
                 0, fx_->keptLogs())});
}

void ConversionRunTest::unpackFailureStopsTheRunWithOneMessage() {
    // An empty folder taken as the program's folder, with nothing there for the converter to be
    // unpacked from.
    const QTemporaryDir programWithoutZipComponent;
    // This replaces the fixture from init; the old one is destroyed here, and the new one still
    // needs the fake converter and the setting from init.
    fx_ = std::make_unique<test::ConversionFixture>(programWithoutZipComponent.path());
    fx_->useFakeCalibre();
    fx_->add({fx_->write(QStringLiteral("a.mobi"), "convert"),
              fx_->write(QStringLiteral("b.mobi"), "convert")});

    // Pressed twice: the failed preparation leaves nothing running, so the second press fails the
    // same way.
    fx_->press();
    fx_->press();

    QCOMPARE(fx_->dialogs().messages(),
             QStringList(2, QStringLiteral("The converter could not be prepared: ") +
                                errorDescription(DllLoadError)));
    QVERIFY(fx_->fakeCalls().isEmpty());
    QVERIFY(!isBusy(fx_->form()));
    QCOMPARE(fx_->form().ProgressBar1->format(), QStringLiteral("Ready"));
}

void ConversionRunTest::failedStepIsReportedAndTheRunGoesOn() {
    Form1& form = fx_->form();
    fx_->add({fx_->write(QStringLiteral("a.mobi"), "convert"),
              fx_->write(QStringLiteral("b.mobi"), "sleep 0.3")});
    // The failure is used by the next dialog, which is the Stop question opened by the click
    // below.
    fx_->dialogs().failNext(PermissionDenied);
    bool pressed = false;
    // The click comes on the first progress shown, while b.mobi is still sleeping, so the question
    // fails during the run.
    whenProgressShows([&](int) {
        if (!std::exchange(pressed, true))
            form.PushButton2->click();
    });

    fx_->press();

    // The report names the error and where it happened; the run is not stopped by it.
    QCOMPARE(fx_->dialogs().errorReports(),
             QStringList{QStringLiteral("Permission denied\r\nin "
                                        "Ferncastle2021/08/31.Form1.PushButton2_Click at line "
                                        "218\r\rPlease email screenshot of this message to ") +
                         supportAddress});
    QCOMPARE(fx_->dialogs().messages().constLast(), doneAllConverted(2));
    QCOMPARE(fx_->fakeCalls().size(), 2);
    // Clears the recorded report so cleanup's check for unchecked reports passes.
    fx_->dialogs().forget();
}

// What others keep in the temporary folder is neither run nor changed nor deleted.
void ConversionRunTest::runWorksInAFolderOfItsOwn() {
    const QString temp = fx_->temporaryFolder();
    const QString marker = fx_->files() + QStringLiteral("/planted-converter-ran");
    // Planted in the temporary folder under names a converter might be unpacked to; the run must
    // ignore them.
    test::writeFile(temp + QStringLiteral("/calibre.zip"), "someone else's archive");
    QDir().mkpath(temp + QStringLiteral("/calibre"));
    const QString planted = temp + QStringLiteral("/calibre/ebook-convert.exe");
    // The planted program would create the marker file if it were ever run.
    test::writeFile(planted, "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\ncp \"$1\" \"$2\"\n");
    QFile::setPermissions(planted, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    test::writeFile(temp + QStringLiteral("/calibre/notes.txt"), "the user's own notes");
    // Taken after planting, so the comparison below allows these entries and nothing else.
    const QStringList before = fx_->leftInTemporaryFolder();
    fx_->add({fx_->write(QStringLiteral("a.mobi"), "convert")});

    fx_->press();

    QCOMPARE(fx_->dialogs().messages(), QStringList{doneAllConverted(1)});
    QCOMPARE(fx_->fakeCalls().size(), 1);
    // No marker: the run used its own converter, not the planted one.
    QVERIFY(!QFile::exists(marker));
    QCOMPARE(fx_->leftInTemporaryFolder(), before);
    QCOMPARE(test::readFile(temp + QStringLiteral("/calibre.zip")),
             QByteArray("someone else's archive"));
    QCOMPARE(test::readFile(temp + QStringLiteral("/calibre/notes.txt")),
             QByteArray("the user's own notes"));
    // The planted files are removed so cleanup finds the temporary folder empty.
    QDir(temp + QStringLiteral("/calibre")).removeRecursively();
    QFile::remove(temp + QStringLiteral("/calibre.zip"));
}

// An EPUB from before the run is replaced, as a user converting again wants;
// one this run wrote is never written over.
void ConversionRunTest::equalNamesAreSavedUnderNewNames() {
    const QString out = fx_->files() + QStringLiteral("/out");
    // Both EPUBs exist before the run: book.epub is replaced by a's result, and book (2).epub by
    // b's.
    fx_->write(QStringLiteral("out/book.epub"), "an earlier result");
    fx_->write(QStringLiteral("out/book (2).epub"), "an earlier second result");
    fx_->form().setText1(out);
    const QString a = fx_->write(QStringLiteral("a/book.mobi"), "convert\na");
    const QString b = fx_->write(QStringLiteral("b/book.mobi"), "convert\nb");
    // c fails, but its name book (3).epub stays claimed for this run, so d goes on to (4) and no
    // (3) file is written.
    const QString c = fx_->write(QStringLiteral("c/book.mobi"), "fail\nError: c is broken");
    const QString d = fx_->write(QStringLiteral("d/book.mobi"), "convert\nd");
    fx_->add({a, b, c, d});

    fx_->press();

    QCOMPARE(test::readFile(out + QStringLiteral("/book.epub")), QByteArray("convert\na"));
    QCOMPARE(test::readFile(out + QStringLiteral("/book (2).epub")), QByteArray("convert\nb"));
    QVERIFY(!QFile::exists(out + QStringLiteral("/book (3).epub")));
    QCOMPARE(test::readFile(out + QStringLiteral("/book (4).epub")), QByteArray("convert\nd"));
    // Three converted; only b and d are listed as renamed, and c appears among the failures.
    QCOMPARE(fx_->dialogs().messages(),
             QStringList{doneWithFailures(QStringLiteral("\r\n") + c +
                                              QStringLiteral(" Error: Error: c is broken"),
                                          3, fx_->keptLogs()) +
                         QStringLiteral("\r\n\r\nThese files were saved under another name, "
                                        "because an earlier file of this run has the same "
                                        "name:\r\n") +
                         b + QStringLiteral(" -> book (2).epub\r\n") + d +
                         QStringLiteral(" -> book (4).epub")});
}

void ConversionRunTest::noOutputReplacesAnInput_data() {
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QStringList>("renamedTo");
    QTest::newRow("an EPUB converted beside itself")
        << QStringList{"x.epub"} << QStringList{"x (2).epub"};
    QTest::newRow("a MOBI before the user's EPUB of its name")
        << QStringList{"x.mobi", "x.epub"} << QStringList{"x (2).epub", "x (3).epub"};
    QTest::newRow("the user's EPUB before a MOBI of its name")
        << QStringList{"x.epub", "x.mobi"} << QStringList{"x (2).epub", "x (3).epub"};
}

// "Save results in folder of original file": every input keeps its bytes, and
// each book is saved under the next free name, listed among the renamed ones.
void ConversionRunTest::noOutputReplacesAnInput() {
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, renamedTo);
    // Option2 saves beside the original, the only way an output can fall on an input's path.
    fx_->form().Option2->click();
    QStringList paths;
    for (const QString& input : inputs)
        paths << fx_->write(QStringLiteral("in/") + input, "convert\n" + input.toUtf8());
    fx_->add(paths);

    fx_->press();

    QString renamed;
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        // The input is unchanged, and its converted copy sits under the expected new name.
        QCOMPARE(test::readFile(paths[i]), "convert\n" + inputs[i].toUtf8());
        QCOMPARE(test::readFile(fx_->files() + QStringLiteral("/in/") + renamedTo[i]),
                 "convert\n" + inputs[i].toUtf8());
        renamed += QStringLiteral("\r\n") + paths[i] + QStringLiteral(" -> ") + renamedTo[i];
    }
    QCOMPARE(fx_->dialogs().messages(),
             QStringList{test::doneAllConverted(int(inputs.size())) +
                         QStringLiteral("\r\n\r\nThese files were saved under another name, "
                                        "because an earlier file of this run has the same name:") +
                         renamed});
}

// An item added while the run goes on counts among its inputs as well: no
// output replaces it, and it is converted in turn under a free name.
void ConversionRunTest::noOutputReplacesAnInputAddedDuringTheRun() {
    fx_->form().Option2->click();
    // Sleeping keeps the run on first.mobi, so y.epub is in the list before y.mobi's output name
    // is formed.
    const QString first = fx_->write(QStringLiteral("in/first.mobi"), "sleep 0.3");
    const QString book = fx_->write(QStringLiteral("in/y.mobi"), "convert\ny.mobi");
    const QString usersOwn = fx_->write(QStringLiteral("in/y.epub"), "convert\ny.epub");
    fx_->add({first, book});

    fx_->form().PushButton2->click();
    // Added after the click, while the run is going.
    fx_->add({usersOwn});
    fx_->waitForTheRunToEnd();

    QCOMPARE(test::readFile(usersOwn), QByteArray("convert\ny.epub"));
    // y.epub was taken by the time y.mobi's name was formed, so y.mobi goes to (2), and the added
    // y.epub converts to (3).
    QCOMPARE(test::readFile(fx_->files() + QStringLiteral("/in/y (2).epub")),
             QByteArray("convert\ny.mobi"));
    QCOMPARE(test::readFile(fx_->files() + QStringLiteral("/in/y (3).epub")),
             QByteArray("convert\ny.epub"));
    QCOMPARE(fx_->dialogs().messages(),
             QStringList{test::doneAllConverted(3) +
                         QStringLiteral("\r\n\r\nThese files were saved under another name, "
                                        "because an earlier file of this run has the same "
                                        "name:\r\n") +
                         book + QStringLiteral(" -> y (2).epub\r\n") + usersOwn +
                         QStringLiteral(" -> y (3).epub")});
}

// Each kind leaves x.mobi unusable in a different way; fine.mobi after it must still convert.
void ConversionRunTest::inputsAreCheckedBeforeTheConverterRuns_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing"
                             << " Error: the file is missing.";
    // A link whose target is gone counts as missing, not as a link.
    QTest::newRow("dangling link") << "dangling"
                                   << " Error: the file is missing.";
    QTest::newRow("folder") << "folder"
                            << " Error: not a regular file.";
    QTest::newRow("FIFO") << "fifo"
                          << " Error: not a regular file.";
    // A link to a device is followed and is not a regular file, so the device is never read.
    QTest::newRow("link to /dev/zero") << "zero"
                                       << " Error: not a regular file.";
    QTest::newRow("unreadable") << "unreadable"
                                << " Error: the file cannot be read.";
}

void ConversionRunTest::inputsAreCheckedBeforeTheConverterRuns() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    // Root can read a file with no permissions, so the unreadable case cannot be built.
    if (kind == QLatin1String("unreadable") && geteuid() == 0)
        QSKIP("root reads every file: an unreadable input cannot be made here");
    const QString input = fx_->files() + QStringLiteral("/x.mobi");
    // For "missing", nothing is made at the input path.
    if (kind == QLatin1String("dangling"))
        QVERIFY(QFile::link(fx_->files() + QStringLiteral("/gone"), input));
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(input));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(mkfifo(QFile::encodeName(input).constData(), 0600), 0);
    else if (kind == QLatin1String("zero"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), input));
    else if (kind == QLatin1String("unreadable"))
        QCOMPARE(
            chmod(QFile::encodeName(fx_->write(QStringLiteral("x.mobi"), "convert")).constData(),
                  0),
            0);
    const QString fine = fx_->write(QStringLiteral("fine.mobi"), "convert");
    fx_->add({input, fine});

    fx_->press();

    // One converted (fine.mobi); x.mobi fails before any converter runs.
    QCOMPARE(fx_->dialogs().messages(),
             QStringList{doneWithFailures(QStringLiteral("\r\n") + input + reason, 1)});
    // Only fine.mobi reached the converter.
    QCOMPARE(fx_->fakeCalls().size(), 1);
    QVERIFY(QFile::exists(fx_->files() + QStringLiteral("/fine.epub")));
}

// An unusable temporary folder is passed over for the user's private
// fallback folder; only when none can be had either does the run stop.
void ConversionRunTest::unusableTemporaryFolderStopsTheRunWithOneMessage_data() {
    QTest::addColumn<QString>("temp");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing"
                             << "does not exist";
    QTest::newRow("a file") << "file"
                            << "is not a folder";
}

void ConversionRunTest::unusableTemporaryFolderStopsTheRunWithOneMessage() {
    QFETCH(QString, temp);
    QFETCH(QString, reason);
    const QString folder = fx_->files() + QLatin1Char('/') + temp;
    // For the file case a regular file is written where the temporary folder should be.
    if (temp == QLatin1String("file"))
        fx_->write(temp, "not a folder");
    qputenv("TEMP", QFile::encodeName(folder));
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    // With no runtime folder and a cache path that is a file, no private folder can be made, so
    // the run has no fallback.
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(fx_->write("cache", "no folder")));
    fx_->add({fx_->write(QStringLiteral("a.mobi"), "convert"),
              fx_->write(QStringLiteral("b.mobi"), "convert")});

    fx_->press();

    // Only variables that were set before are put back.
    for (const auto& [name, saved] :
         {std::pair{"XDG_RUNTIME_DIR", savedRuntime}, {"XDG_CACHE_HOME", savedCache}})
        if (!saved.isNull())
            qputenv(name, saved);
    // One message, from preparation, names the folder and why it was refused; no book is tried.
    QCOMPARE(fx_->dialogs().messages(),
             QStringList{QStringLiteral("The converter could not be prepared: No temporary folder "
                                        "is safe to use: %1 %2, and no private folder of the "
                                        "user's own can be made")
                             .arg(folder, reason)});
    QVERIFY(fx_->fakeCalls().isEmpty());
    QVERIFY(!isBusy(fx_->form()));
}

void ConversionRunTest::relativeTemporaryFolderIsTakenFromTheStartFolder() {
    // A folder under the start folder, so a relative path to it can be given.
    QTemporaryDir here(QDir::currentPath() + QStringLiteral("/relative-temp-XXXXXX"));
    // TEMP holds the relative path, which the run must resolve against the folder it started in.
    qputenv("TEMP", QFile::encodeName(QDir::current().relativeFilePath(here.path())));
    fx_->add({fx_->write(QStringLiteral("a.mobi"), "convert")});

    fx_->press();

    QCOMPARE(fx_->dialogs().messages(), QStringList{doneAllConverted(1)});
    QVERIFY(QFile::exists(fx_->files() + QStringLiteral("/a.epub")));
    // The run's own folder inside it is removed once the run ends, leaving it empty.
    QCOMPARE(QDir(here.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

QTEST_MAIN(ConversionRunTest)
#include "tst_conversionrun.moc"
