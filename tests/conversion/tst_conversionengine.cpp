/*
 * Tests the conversion run with several converters going at once, and every way a run can be cut
 * short: Stop, a silent converter, a closing window, a termination signal and SIGKILL. Each test
 * stores settings, writes input books through the ConversionFixture and adds them to the window's
 * list. It then starts the run, either by press(), or by clicking PushButton2 and waiting on the
 * fixture. The first line of each book tells the fake converter what to do; the expected outputs
 * and kept logs show that a converted book's bytes are copied to its EPUB, and that the remaining
 * lines become the converter's log. Process counts rely on a book marked "hang" giving two
 * processes (the converter and a child it starts), while "sleep" gives one. After each test,
 * cleanup demands that no scripted answer went unused, that no error report went unchecked and
 * that the temporary folder is empty.
 */
#include "core/apptitle.h"
#include "core/failure.h"
#include "dialogs/busystate.h"
#include "filelist/inputlist.h"
#include "tests/conversion/conversionfixture.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <csignal>

using namespace quillbrook;

namespace {

using test::doneWithFailureEntries;
using test::readAll;

// The exact text of the Stop question, shown both for PushButton2 during a run and for a window
// close during a run; tests compare the shown messages against it.
const QString stopQuestion =
    QStringLiteral("Stop converting? The files being converted now are stopped, and the files not "
                   "yet started are not converted.");
// Starts with a space because a failure entry is the input's full path followed directly by its
// reason.
const QString stoppedByUser = QStringLiteral(" Error: stopped by the user.");

} // namespace

// Several converters at once, driven from the event loop, and every way a run
// can be cut short: Stop, a hung converter, a closing window, a signal.
class ConversionEngineTest : public QObject {
    Q_OBJECT

private:
    // Made anew in init for every test function and every data row, and taken apart in cleanup.
    std::unique_ptr<test::ConversionFixture> fx_;

    // Stored as text, as a user's settings file would hold it; the run reads it when it starts, so
    // it must be set before the press.
    void setSimultaneous(int count) {
        test::storeSetting(QStringLiteral("SimultaneousConversions"), QString::number(count));
    }
    // Waits until the fakes and the children they start have all begun.
    void waitForProcesses(int count) {
        // Compares with >= because the fixture keeps every process id it has seen, including those
        // that have already ended.
        QVERIFY(QTest::qWaitFor([&] { return fx_->fakePids().size() >= count; }, 20000));
    }
    // Makes the Stop question fail, and runs the action while the error report
    // that its failure shows is open.
    void whileTheStopQuestionsErrorReportIsOpen(const std::function<void()>& action) {
        // The error makes the Stop question itself fail, so the run treats the press as a failed
        // step instead of an answer.
        fx_->dialogs().failNext(PermissionDenied);
        // The nesting skips the first dialog shown and runs the action under the second, which is
        // the error report raised by the question's failure.
        fx_->dialogs().whileNextShown([this, action] { fx_->dialogs().whileNextShown(action); });
    }
    // Starts a run over the inputs, one converter at a time, in the shown
    // window, and waits until the fakes have started that many processes.
    void startOneAtATime(const QStringList& inputs, int processes) {
        // With a single converter, the process count that is waited for pins down which book is
        // running: for example, 1 after a "sleep" book, or 2 after a "hang" book.
        setSimultaneous(1);
        fx_->add(inputs);
        // The close tests need a visible window, so it is shown before the run starts.
        fx_->form().show();
        fx_->form().PushButton2->click();
        // Returns with the run still going: only waitForTheRunToEnd or press() waits for its end.
        waitForProcesses(processes);
    }
    // Runs the window's events until the progress bar shows the value.
    void waitForProgress(int value) {
        // The value is the share of the list whose conversions have ended, so 50 with two books
        // means the first has ended.
        QVERIFY(QTest::qWaitFor([&] { return fx_->form().ProgressBar1->value() == value; }, 20000));
    }
    // Nothing any fake started is left, nor anything in the temporary folder,
    // and every converter's TMPDIR was inside the run's own folder.
    void verifyNothingLeft() {
        // Checks the processes before the folders, so a converter still running cannot be writing
        // into a folder that is being checked as empty.
        QVERIFY(fx_->fakeProcessesGone());
        QCOMPARE(fx_->leftInTemporaryFolder(), QStringList());
        // The fixture records the TMPDIR each converter got; each must start with the run's own
        // quillbrook-run- folder under the temporary folder.
        for (const QString& folder : fx_->fakeTemporaryFolders())
            QVERIFY2(folder.startsWith(fx_->temporaryFolder() + QStringLiteral("/quillbrook-run-")),
                     qPrintable(folder));
    }

private slots:
    void init();
    void cleanup();
    void neverMoreThanNConvertersAtOnce_data();
    void neverMoreThanNConvertersAtOnce();
    void nextBookStartsWhileTheResultIsPlaced();
    void failureListKeepsListOrder();
    void progressTextNamesTheLongestConversion();
    void outputNamesFollowListOrder();
    void stopEndsEveryConverterAndNamesEachInput();
    void silentConverterIsEndedAfterTheLimit();
    void growingLogKeepsTheConverterGoing();
    void converterEndsWhileTheStopQuestionIsOpen();
    void windowClosesWhileTheStopQuestionIsOpen();
    void converterEndsWhileAnErrorReportIsOpen();
    void windowClosesWhileAnErrorReportIsOpen();
    void closingTheWindowAsksAndYesEndsEveryConverter();
    void closingTheWindowAnsweredNoKeepsTheRun();
    void terminationSignalEndsEveryConverter_data();
    void terminationSignalEndsEveryConverter();
    void killedProgramTakesItsConverterAlong();
};

// The fixture is made before useFakeCalibre, so every run in the test finds the fake converter and
// not an installed one.
void ConversionEngineTest::init() {
    fx_ = std::make_unique<test::ConversionFixture>();
    fx_->useFakeCalibre();
}

void ConversionEngineTest::cleanup() {
    // Moving the fixture into a local means it is destroyed at the end of cleanup even when a
    // QCOMPARE below fails and returns early, and fx_ is empty before the next init.
    const auto fx = std::move(fx_);
    QCOMPARE(fx->dialogs().unusedAnswers(), QString());
    QCOMPARE(fx->dialogs().errorReports(), QStringList());
    QCOMPARE(fx->leftInTemporaryFolder(), QStringList());
}

// Each row sets the limit; five books are more than the largest limit, so every row has to queue
// books.
void ConversionEngineTest::neverMoreThanNConvertersAtOnce_data() {
    QTest::addColumn<int>("simultaneous");
    QTest::newRow("one") << 1;
    QTest::newRow("two") << 2;
    QTest::newRow("three") << 3;
}

void ConversionEngineTest::neverMoreThanNConvertersAtOnce() {
    QFETCH(int, simultaneous);
    setSimultaneous(simultaneous);
    for (int i = 1; i <= 5; ++i)
        fx_->add({fx_->write(QStringLiteral("book%1.mobi").arg(i), "sleep 0.4")});

    fx_->press();

    // Comparing for equality, not at most, checks both that the limit holds and that it is
    // actually reached with five 0.4 second books waiting.
    QCOMPARE(fx_->mostFakesAtOnce(), simultaneous);
    QCOMPARE(fx_->dialogs().messages(), QStringList{test::doneAllConverted(5)});
    for (int i = 1; i <= 5; ++i)
        QVERIFY(QFile::exists(fx_->files() + QStringLiteral("/book%1.epub").arg(i)));
}

// A converter's place is free once it has ended: the next book starts before
// the ended one's result is placed and its end is told.
void ConversionEngineTest::nextBookStartsWhileTheResultIsPlaced() {
    setSimultaneous(1);
    fx_->add({fx_->write(QStringLiteral("first.mobi"), "convert"),
              fx_->write(QStringLiteral("second.mobi"), "convert")});
    QProgressBar& bar = *fx_->form().ProgressBar1;
    QStringList processingAtEnds;
    // Direct connection: the tooltip is read inside setValue, at the moment the first book's end
    // moves the bar.
    connect(&bar, &QProgressBar::valueChanged, &bar, [&](int value) {
        // The value 0 is the bar's reset after the run, which is not a book's end.
        if (value > 0)
            processingAtEnds << bar.toolTip();
    });

    fx_->press();

    // When the bar first moves, the tooltip already names the second book, so its converter began
    // before the first book's end was shown.
    QCOMPARE(processingAtEnds.value(0), QStringLiteral("Processing: second.mobi"));
    QCOMPARE(fx_->dialogs().messages(), QStringList{test::doneAllConverted(2)});
}

void ConversionEngineTest::failureListKeepsListOrder() {
    // Three slots take all three books at once, so their ends come in order of speed: fast, then
    // middle, then slow.
    setSimultaneous(3);
    const QString slow = fx_->write(QStringLiteral("slow.mobi"), "fail after 0.6");
    const QString middle = fx_->write(QStringLiteral("middle.mobi"), "fail after 0.3");
    const QString fast = fx_->write(QStringLiteral("fast.mobi"), "fail\nError: at once");
    fx_->add({slow, middle, fast});

    fx_->press();

    // The doubled "Error:" is the reason prefix followed by the converter's own error line.
    const QString late = QStringLiteral(" Error: Error: failed late");
    // The list order holds: slow, middle, fast, even though the ends came in the reverse order.
    QCOMPARE(fx_->dialogs().messages(),
             QStringList{doneWithFailureEntries(
                 {slow + late, middle + late, fast + QStringLiteral(" Error: Error: at once")}, 0,
                 fx_->keptLogs())});
}

// The text names the input converting longest and counts the others beside
// it; the window shows it as the bar's tooltip.
void ConversionEngineTest::progressTextNamesTheLongestConversion() {
    // Trace: quick fails first and next takes its slot (25%, long plus 2 more); next converts
    // (50%, long plus 1); long ends (75%, longer alone); longer ends (100%, not recorded).
    setSimultaneous(3);
    fx_->add({fx_->write(QStringLiteral("long.mobi"), "sleep 1.5"),
              fx_->write(QStringLiteral("quick.mobi"), "fail"),
              fx_->write(QStringLiteral("longer.mobi"), "sleep 3"),
              fx_->write(QStringLiteral("next.mobi"), "convert")});
    QProgressBar& bar = *fx_->form().ProgressBar1;
    QStringList seen;
    // Queued: what the window shows once the run has started what may start.
    connect(
        &bar, &QProgressBar::valueChanged, &bar,
        [&](int value) {
            // 0 and 100 are left out because the bar goes to 100 at the last end and back to 0
            // once the run is done.
            if (value > 0 && value < 100)
                seen << bar.toolTip();
        },
        Qt::QueuedConnection);

    fx_->press();

    // long.mobi is named while it runs beside longer.mobi, because it has been converting longer;
    // it started earlier.
    QCOMPARE(seen, (QStringList{"Processing: long.mobi (and 2 more)",
                                "Processing: long.mobi (and 1 more)", "Processing: longer.mobi"}));
    // After the run, the bar's text is back to Ready and the tooltip is cleared.
    QCOMPARE(bar.format(), QStringLiteral("Ready"));
    QCOMPARE(bar.toolTip(), QString());
}

void ConversionEngineTest::outputNamesFollowListOrder() {
    setSimultaneous(2);
    // The first book sleeps, so the second one's converter ends first; output names are still
    // given in list order.
    const QString first = fx_->write(QStringLiteral("a/book.mobi"), "sleep 0.5");
    const QString second = fx_->write(QStringLiteral("b/book.mobi"), "convert");
    fx_->add({first, second});

    fx_->press();

    // The EPUB's bytes are the input's bytes, so its content shows which book was saved under
    // which name.
    QCOMPARE(readAll(fx_->files() + QStringLiteral("/book.epub")), QByteArray("sleep 0.5"));
    QCOMPARE(readAll(fx_->files() + QStringLiteral("/book (2).epub")), QByteArray("convert"));
    QCOMPARE(fx_->dialogs().messages(),
             QStringList{QStringLiteral("Done.\r\n2 of 2 files were converted.\r\n\r\nThese files "
                                        "were saved under another name, "
                                        "because an earlier file of this run has the same "
                                        "name:\r\n") +
                         second + QStringLiteral(" -> book (2).epub")});
}

void ConversionEngineTest::stopEndsEveryConverterAndNamesEachInput() {
    setSimultaneous(2);
    // The line after "hang" becomes the converter's log, but a stopped book keeps no log in this
    // test's expectations.
    const QString first = fx_->write(QStringLiteral("first.mobi"), "hang\nworking");
    const QString second = fx_->write(QStringLiteral("second.mobi"), "hang");
    const QString third = fx_->write(QStringLiteral("third.mobi"), "convert");
    const QString fourth = fx_->write(QStringLiteral("fourth.mobi"), "convert");
    // An EPUB left from before the run with the name of a book that is going to be stopped; it
    // must come out unchanged.
    const QString earlier = fx_->write(QStringLiteral("first.epub"), "an earlier result");
    fx_->add({first, second, third, fourth});
    Form1& form = fx_->form();

    form.PushButton2->click();
    // Two hanging books, each a converter plus its child, give the four processes.
    waitForProcesses(4);
    // The button that stops the run says so, and the list cannot be cleared meanwhile.
    QCOMPARE(form.PushButton2->text(), QStringLiteral("Stop Converting"));
    QVERIFY(!form.PushButton6->isEnabled());
    // The answer is queued before the click, because the question opens inside the click.
    fx_->dialogs().answerMessage(Dialogs::Answer::Yes);
    fx_->form().PushButton2->click();
    fx_->waitForTheRunToEnd();

    QCOMPARE(form.PushButton2->text(), QStringLiteral("Start Converting"));
    QVERIFY(form.PushButton6->isEnabled());
    QCOMPARE(
        fx_->dialogs().messages().constLast(),
        test::stoppedWithFailureEntries({first + stoppedByUser, second + stoppedByUser}, 0, 2));
    // Only the two books that were running ever reached a converter; third and fourth were never
    // started.
    QCOMPARE(fx_->fakeCalls().size(), 2);
    QCOMPARE(readAll(earlier), QByteArray("an earlier result"));
    // The listing includes hidden files, so any staged or partial output left by a stopped
    // converter would show up here.
    QCOMPARE(QDir(fx_->files()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"first.epub", "first.mobi", "fourth.mobi", "second.mobi", "third.mobi"}));
    verifyNothingLeft();
}

void ConversionEngineTest::silentConverterIsEndedAfterTheLimit() {
    setSimultaneous(1);
    // 0.1 minutes is six seconds, the least the setting allows (see
    // ConversionPartsTest::stalledConverterMinutes).
    test::storeSetting(QStringLiteral("StalledConverterMinutes"), QStringLiteral("0.1"));
    const QString silent = fx_->write(QStringLiteral("silent.mobi"), "hang\nstarting");
    const QString fine = fx_->write(QStringLiteral("fine.mobi"), "convert");
    fx_->add({silent, fine});

    fx_->press();

    // The second argument counts the books converted (fine.mobi); the silent one is the only
    // failure.
    QCOMPARE(
        fx_->dialogs().messages(),
        QStringList{doneWithFailureEntries(
            {silent + QStringLiteral(" Error: the converter wrote nothing for 0.1 minutes and was "
                                     "stopped.")},
            1, fx_->keptLogs())});
    // What a hung converter wrote before it fell silent is kept.
    QCOMPARE(readAll(fx_->keptLogs() + QStringLiteral("/silent.mobi.log")), QByteArray("starting"));
    // The stopped book leaves no EPUB, and the next book in the queue still runs.
    QVERIFY(!QFile::exists(fx_->files() + QStringLiteral("/silent.epub")));
    QVERIFY(QFile::exists(fx_->files() + QStringLiteral("/fine.epub")));
    verifyNothingLeft();
}

// The watch's clock starts again with every line the converter writes.
void ConversionEngineTest::growingLogKeepsTheConverterGoing() {
    setSimultaneous(1);
    test::storeSetting(QStringLiteral("StalledConverterMinutes"), QStringLiteral("0.1"));
    // Runs under the same six second limit as the silent converter, but writes to its log as it
    // goes.
    const QString busy = fx_->write(QStringLiteral("busy.mobi"), "trickle 8 1");
    fx_->add({busy});

    fx_->press();

    // The converter was not stopped, and its book counts as converted.
    QCOMPARE(fx_->dialogs().messages(), QStringList{test::doneAllConverted(1)});
    QCOMPARE(readAll(fx_->files() + QStringLiteral("/busy.epub")), QByteArray("trickle 8 1"));
    verifyNothingLeft();
}

// The question lets the event loop run: the run goes on under it, and the
// answer stops only what is still going when it is given.
void ConversionEngineTest::converterEndsWhileTheStopQuestionIsOpen() {
    const QString first = fx_->write(QStringLiteral("first.mobi"), "sleep 0.3");
    const QString second = fx_->write(QStringLiteral("second.mobi"), "hang");
    // The first book sleeps, so the run is still on its first book when the click that follows
    // opens the question.
    startOneAtATime({first, second}, 1);
    fx_->dialogs().whileNextShown([&] {
        // Under the open question: the first book ends (50 with two books) and the second starts
        // its two processes, giving three.
        waitForProgress(50);
        waitForProcesses(3);
    });
    // Yes, given only after the first book has ended, stops only the second.
    fx_->dialogs().answerMessage(Dialogs::Answer::Yes);
    fx_->form().PushButton2->click();
    fx_->waitForTheRunToEnd();

    // Two messages: the question and the stopped run's final report.
    QCOMPARE(fx_->dialogs().messages().size(), 2);
    QCOMPARE(fx_->dialogs().messages().constLast(),
             test::stoppedWithFailureEntries({second + stoppedByUser}, 1, 0));
    QCOMPARE(readAll(fx_->files() + QStringLiteral("/first.epub")), QByteArray("sleep 0.3"));
    QVERIFY(!QFile::exists(fx_->files() + QStringLiteral("/second.epub")));
    verifyNothingLeft();
}

void ConversionEngineTest::windowClosesWhileTheStopQuestionIsOpen() {
    Form1& form = fx_->form();
    startOneAtATime({fx_->write(QStringLiteral("first.mobi"), "hang"),
                     fx_->write(QStringLiteral("second.mobi"), "convert")},
                    2);
    // The window is closed while its own Stop question is still open.
    fx_->dialogs().whileNextShown([&] { form.closeWithoutAsking(); });
    // No would keep the run going, but the window has already closed under the question.
    fx_->dialogs().answerMessage(Dialogs::Answer::No);
    form.PushButton2->click();
    // One pass of the event loop is enough for the run to wind down after the close.
    QCoreApplication::processEvents();

    // Only the question was shown; a closed window gives no final report.
    QCOMPARE(fx_->dialogs().messages().size(), 1);
    QVERIFY(!isBusy(form));
    // second.mobi never got a converter, because the run ended with the window while first.mobi
    // hung.
    QCOMPARE(fx_->fakeCalls().size(), 1);
    verifyNothingLeft();
}

void ConversionEngineTest::converterEndsWhileAnErrorReportIsOpen() {
    startOneAtATime({fx_->write(QStringLiteral("first.mobi"), "sleep 0.3"),
                     fx_->write(QStringLiteral("second.mobi"), "convert")},
                    1);
    // The report stays open until both books have ended, bringing the bar to 100.
    whileTheStopQuestionsErrorReportIsOpen([&] { waitForProgress(100); });
    fx_->form().PushButton2->click();
    fx_->waitForTheRunToEnd();

    // The error report from the failed question is the one expected; the run's end is not reported
    // as an error.
    QCOMPARE(fx_->dialogs().errorReports().size(), 1);
    QVERIFY(fx_->dialogs().errorReports().constFirst().contains(QStringLiteral("at line 218")));
    // The failed Stop did not stop anything: both books converted.
    QCOMPARE(fx_->dialogs().messages().constLast(), test::doneAllConverted(2));
    QVERIFY(QFile::exists(fx_->files() + QStringLiteral("/first.epub")));
    QVERIFY(QFile::exists(fx_->files() + QStringLiteral("/second.epub")));
    verifyNothingLeft();
    // Drops the recorded report, so cleanup's check for unchecked error reports passes.
    fx_->dialogs().forget();
}

void ConversionEngineTest::windowClosesWhileAnErrorReportIsOpen() {
    Form1& form = fx_->form();
    startOneAtATime({fx_->write(QStringLiteral("first.mobi"), "hang"),
                     fx_->write(QStringLiteral("second.mobi"), "convert")},
                    2);
    // Close without asking while the report from the failed question is open.
    whileTheStopQuestionsErrorReportIsOpen([&] { form.closeWithoutAsking(); });
    form.PushButton2->click();
    QCoreApplication::processEvents();

    QCOMPARE(fx_->dialogs().errorReports().size(), 1);
    // Only the failed question counts as a message; the closed window shows no final report.
    QCOMPARE(fx_->dialogs().messages().size(), 1);
    QVERIFY(!isBusy(form));
    QCOMPARE(fx_->fakeCalls().size(), 1);
    verifyNothingLeft();
    fx_->dialogs().forget();
}

void ConversionEngineTest::closingTheWindowAsksAndYesEndsEveryConverter() {
    // Two slots and two hanging books keep both converters busy when the window is asked to close.
    setSimultaneous(2);
    const QString earlier = fx_->write(QStringLiteral("first.epub"), "an earlier result");
    fx_->add({fx_->write(QStringLiteral("first.mobi"), "hang"),
              fx_->write(QStringLiteral("second.mobi"), "hang"),
              fx_->write(QStringLiteral("third.mobi"), "convert")});
    Form1& form = fx_->form();
    form.show();

    form.PushButton2->click();
    // Four processes: the two hanging converters and their children.
    waitForProcesses(4);
    fx_->dialogs().answerMessage(Dialogs::Answer::Yes);
    // Yes lets the close go through, so close() returns true.
    QVERIFY(form.close());
    QCoreApplication::processEvents();

    // The question is the only message; with the window closing, no final report is shown.
    QCOMPARE(fx_->dialogs().messages(), QStringList{stopQuestion});
    QVERIFY(!form.isVisible());
    QCOMPARE(fx_->fakeCalls().size(), 2);
    QCOMPARE(readAll(earlier), QByteArray("an earlier result"));
    // No EPUB of a stopped book appears, and the earlier first.epub is untouched.
    QCOMPARE(QDir(fx_->files()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"first.epub", "first.mobi", "second.mobi", "third.mobi"}));
    verifyNothingLeft();
}

void ConversionEngineTest::closingTheWindowAnsweredNoKeepsTheRun() {
    setSimultaneous(1);
    fx_->add({fx_->write(QStringLiteral("first.mobi"), "sleep 0.5"),
              fx_->write(QStringLiteral("second.mobi"), "convert")});
    Form1& form = fx_->form();
    form.show();

    form.PushButton2->click();
    waitForProcesses(1);
    // No keeps the run: close() returns false and the window stays visible.
    fx_->dialogs().answerMessage(Dialogs::Answer::No);
    QVERIFY(!form.close());
    QVERIFY(form.isVisible());
    // The run then goes on to convert both books as if nothing had been asked.
    fx_->waitForTheRunToEnd();

    QCOMPARE(fx_->dialogs().messages(), (QStringList{stopQuestion, test::doneAllConverted(2)}));
    QVERIFY(QFile::exists(fx_->files() + QStringLiteral("/first.epub")));
    QVERIFY(QFile::exists(fx_->files() + QStringLiteral("/second.epub")));
    // Once the run has ended the window closes without a question.
    QVERIFY(form.close());
    QCOMPARE(fx_->dialogs().messages().size(), 2);
}

void ConversionEngineTest::terminationSignalEndsEveryConverter_data() {
    // Each row sends one of the signals the program handles; SIGKILL cannot be handled and has its
    // own test.
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void ConversionEngineTest::terminationSignalEndsEveryConverter() {
    QFETCH(int, signalNumber);
    setSimultaneous(2);
    const QStringList inputs{fx_->write(QStringLiteral("first.mobi"), "hang"),
                             fx_->write(QStringLiteral("second.mobi"), "hang"),
                             fx_->write(QStringLiteral("third.mobi"), "convert")};
    // The run goes on in a separate program, so a signal can be sent to it without ending the test
    // itself.
    QProcess program;
    // The program's stderr goes to the test's own output, and only stdout is read.
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(QUILLBROOK_CONVERSION_RUNNER), inputs);
    // Waits for the program's first output, which shows that it has started its run.
    QVERIFY(program.waitForReadyRead(20000));
    waitForProcesses(4);

    ::kill(pid_t(program.processId()), signalNumber);

    // The program must end on its own after the signal: NormalExit below means it handled the
    // signal and was not ended by it.
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(fx_->fakeCalls().size(), 2);
    // Neither stopped book left an output, and third.mobi never started.
    QCOMPARE(QDir(fx_->files()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"first.mobi", "second.mobi", "third.mobi"}));
    verifyNothingLeft();
}

// SIGKILL cannot be handled: the converter dies of its parent-death signal,
// and the run's folder, left behind, goes with the next run.
void ConversionEngineTest::killedProgramTakesItsConverterAlong() {
    setSimultaneous(1);
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(QUILLBROOK_CONVERSION_RUNNER),
                  {fx_->write(QStringLiteral("first.mobi"), "hang")});
    QVERIFY(program.waitForReadyRead(20000));
    waitForProcesses(2);
    // pids[0] is the converter and pids[1] the child it started; the order follows the fixture's
    // list of process ids.
    const QList<qint64> pids = fx_->fakePids();

    program.kill();

    QVERIFY(program.waitForFinished(20000));
    // Checked only after the child has been killed, so a failing check cannot return early and
    // leave that child running.
    const bool converterEnded = test::processEnds(pids[0]);
    // What the converter started itself is left to the converter to end;
    // here that is the test's own stand-in.
    ::kill(pid_t(pids[1]), SIGKILL);
    QVERIFY(converterEnded);
    // The killed program had no chance to remove its run folder, so exactly one folder stays in
    // the temporary folder.
    QCOMPARE(QDir(fx_->temporaryFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    // The killed run's folder is left behind, and the next run removes it.
    fx_->add({fx_->write(QStringLiteral("second.mobi"), "convert")});
    // This run removes the left-behind folder, which lets cleanup find the temporary folder empty.
    fx_->press();
    QCOMPARE(fx_->dialogs().messages(), QStringList{test::doneAllConverted(1)});
}

QTEST_MAIN(ConversionEngineTest)
#include "tst_conversionengine.moc"
