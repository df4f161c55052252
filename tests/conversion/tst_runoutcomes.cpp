/*
 * Tests finalMessage, which builds the text shown at the end of a run from a list of InputOutcome
 * records and an optional folder of kept logs. It also tests failureLine, which writes a reason
 * after " Error: ". Small helpers build converted, failed, skipped, stopped and never-started
 * outcomes. The expected texts fix the layout: CRLF line ends, a "Done." or "Stopped." heading,
 * counts, then failures, the logs folder, renamed files and damaged files, in that order.
 * initTestCase calls installEnglishTexts once before any row runs, and every expected string is
 * English.
 */
#include "conversion/reasons/runoutcomes.h"
#include "core/failure.h"
#include "tests/support/testenvironment.h"

#include <QTest>

using namespace quillbrook;

using Outcomes = std::vector<InputOutcome>;
// Lets the test table columns and QFETCH carry a vector of outcomes.
Q_DECLARE_METATYPE(Outcomes)

namespace {

// Shared pieces of the expected messages.
const QString closing = QStringLiteral("were not converted.");
const QString renamedHeading =
    QStringLiteral("These files were saved under another name, because an earlier file of this "
                   "run has the same name:");
const QString damagedHeading = QStringLiteral(
    "These files were converted, but they look damaged, so their EPUB may be incomplete:");

InputOutcome converted(const QString& input, const QString& renamedTo = {},
                       const QString& damage = {}) {
    // Fields in the order input, converted flag, error, renamed-to name, damage note; a converted
    // input has no error.
    return {input, true, {}, renamedTo, damage};
}

InputOutcome failed(const QString& input, const QString& error, const QString& renamedTo = {},
                    const QString& damage = {}) {
    return {input, false, error, renamedTo, damage};
}

// Skipped because its EPUB was newer; a renamed output it was claimed under is not told.
InputOutcome skipped(const QString& input, const QString& renamedTo = {}) {
    // Not converted and with no error; the skipped flag, set afterwards, keeps it out of the
    // failures.
    InputOutcome outcome{input, false, {}, renamedTo, {}};
    outcome.skipped = true;
    return outcome;
}

// A book cut off while it ran; finalMessage lists it as a failure.
InputOutcome stoppedRunning(const QString& input) {
    return failed(input, stoppedByUserReason());
}

InputOutcome neverStarted(const QString& input) {
    return failed(input, notStartedReason());
}

} // namespace

// The final message and the reasons it lists, from the outcomes alone.
class RunOutcomesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void finalMessage_data();
    void finalMessage();
    void reasons_data();
    void reasons();
};

void RunOutcomesTest::initTestCase() {
    quillbrook::test::installEnglishTexts();
}

void RunOutcomesTest::finalMessage_data() {
    QTest::addColumn<Outcomes>("outcomes");
    QTest::addColumn<QString>("keptLogsFolder");
    QTest::addColumn<QString>("message");

    // With no outcomes the message still says Done. and 0 of 0.
    QTest::newRow("nothing to convert")
        << Outcomes{} << QString() << "Done.\r\n0 of 0 files were converted.";
    QTest::newRow("all converted") << Outcomes{converted("/a.mobi"), converted("/b.mobi")}
                                   << QString() << "Done.\r\n2 of 2 files were converted.";
    // Failures keep the list's order rather than path order, and converted inputs are not listed.
    QTest::newRow("failures in list order")
        << Outcomes{failed("/b.mobi", "late"), converted("/c.mobi"), failed("/a.mobi", "early")}
        << QString()
        << "Done.\r\n1 of 3 files were converted.\r\n\r\nThese files:\r\n\r\n/b.mobi Error: "
           "late\r\n/a.mobi Error: early\r\n\r\n" +
               closing;
    // "1 file was" in the singular when the total is one. An empty reason leaves the path alone,
    // with no Error: part.
    QTest::newRow("a failure without a reason")
        << Outcomes{failed("/a.mobi", {})} << QString()
        << "Done.\r\n0 of 1 file was converted.\r\n\r\nThese files:\r\n\r\n/a.mobi\r\n\r\n" +
               closing;
    // The logs folder line follows the closing sentence, and only when a folder is given.
    QTest::newRow("failures with their logs kept")
        << Outcomes{failed("/a.mobi", "bad"), converted("/b.mobi")}
        << "/state/quillbrook/logs/2024-05-01_14-03-22"
        << "Done.\r\n1 of 2 files were converted.\r\n\r\nThese files:\r\n\r\n/a.mobi Error: "
           "bad\r\n\r\n" +
               closing +
               "\r\n\r\nThe converter's full messages about these files are in: "
               "/state/quillbrook/logs/2024-05-01_14-03-22";
    // Only the renamed input is listed, by its path and its new file name.
    QTest::newRow("renamed only") << Outcomes{converted("/x/book.mobi"),
                                              converted("/y/book.mobi", "book (2).epub")}
                                  << QString()
                                  << "Done.\r\n2 of 2 files were converted.\r\n\r\n" +
                                         renamedHeading + "\r\n/y/book.mobi -> book (2).epub";
    // The damage note follows the path in parentheses.
    QTest::newRow("damaged only") << Outcomes{converted("/a.mobi", {}, "its text ends early")}
                                  << QString()
                                  << "Done.\r\n1 of 1 file was converted.\r\n\r\n" +
                                         damagedHeading + "\r\n/a.mobi (its text ends early)";
    // A failed input is named once, with its reason, whatever else it had.
    QTest::newRow("every section, in order")
        << Outcomes{converted("/d.mobi", {}, "bad index"),
                    failed("/f.mobi", "no", "f (2).epub", "bad records"),
                    converted("/r.mobi", "r (2).epub", "short")}
        << QStringLiteral("/logs/run")
        << "Done.\r\n2 of 3 files were converted.\r\n\r\nThese files:\r\n\r\n/f.mobi Error: "
           "no\r\n\r\n" +
               closing +
               "\r\n\r\nThe converter's full messages about these files are in: /logs/run\r\n\r\n" +
               renamedHeading + "\r\n/r.mobi -> r (2).epub\r\n\r\n" + damagedHeading +
               "\r\n/d.mobi (bad index)\r\n/r.mobi (short)";
    // Skipped inputs are only counted, in the plural here, and b's renamed name is not told.
    QTest::newRow("skipped only, counted and never listed")
        << Outcomes{skipped("/a.mobi"), skipped("/b.mobi", "b (2).epub")} << QString()
        << "Done.\r\n0 of 2 files were converted.\r\n2 files were skipped, because their EPUB "
           "is newer than the book.";
    // The skipped count comes right after the converted count, before the failure section.
    QTest::newRow("skipped right after Done., before the sections")
        << Outcomes{skipped("/s.mobi"), failed("/f.mobi", "no"), converted("/r.mobi", "r (2).epub")}
        << QString()
        << "Done.\r\n1 of 3 files were converted.\r\n1 file was skipped, because its EPUB "
           "is newer than the book.\r\n\r\n"
           "These files:\r\n\r\n/f.mobi Error: no\r\n\r\n" +
               closing + "\r\n\r\n" + renamedHeading + "\r\n/r.mobi -> r (2).epub";
    // A stopped run says so; the books it never started are one counted line,
    // and only the failures and the books cut off are listed.
    QTest::newRow("stopped, with books never started")
        << Outcomes{converted("/a.mobi"),    failed("/b.mobi", "bad"), stoppedRunning("/c.mobi"),
                    neverStarted("/d.mobi"), neverStarted("/e.mobi"),  skipped("/s.mobi")}
        << QString()
        << "Stopped.\r\n1 of 6 files were converted.\r\n1 file was skipped, because its EPUB "
           "is newer than the book.\r\n2 files were not started, because the run was "
           "stopped.\r\n\r\nThese files:\r\n\r\n/b.mobi Error: bad\r\n/c.mobi Error: stopped "
           "by the user.\r\n\r\n" +
               closing;
    // With only never-started inputs the heading is Stopped. and there are only counts, with no
    // failure section.
    QTest::newRow("stopped before any book started")
        << Outcomes{neverStarted("/a.mobi"), neverStarted("/b.mobi")} << QString()
        << "Stopped.\r\n0 of 2 files were converted.\r\n2 files were not started, because "
           "the run was stopped.";
    // An input cut off while running is enough to make the heading Stopped., even with none left
    // unstarted.
    QTest::newRow("stopped while the last books ran")
        << Outcomes{converted("/a.mobi"), stoppedRunning("/b.mobi")} << QString()
        << "Stopped.\r\n1 of 2 files were converted.\r\n\r\nThese files:\r\n\r\n/b.mobi "
           "Error: stopped by the user.\r\n\r\n" +
               closing;
}

void RunOutcomesTest::finalMessage() {
    QFETCH(Outcomes, outcomes);
    QFETCH(QString, keptLogsFolder);
    QFETCH(QString, message);
    QCOMPARE(quillbrook::finalMessage(outcomes, keptLogsFolder), message);
}

void RunOutcomesTest::reasons_data() {
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("expected");

    // A reason that already ends in a period gets no second one.
    QTest::newRow("a sentence") << QStringLiteral("the file is missing.")
                                << " Error: the file is missing.";
    // A converter's line is kept word for word, so its own "Error:" follows the one added.
    QTest::newRow("a converter's line")
        << QStringLiteral("Error: bad header") << " Error: Error: bad header";
    // failureReason ends the Failure's message with a period.
    QTest::newRow("a failure") << failureReason(Failure(PathFileAccessError,
                                                        QStringLiteral("the disk is full"), {}))
                               << " Error: the disk is full.";
    QTest::newRow("stopped") << stoppedByUserReason() << " Error: stopped by the user.";
    QTest::newRow("not started") << notStartedReason()
                                 << " Error: not converted, the run was stopped.";
    // The minutes are printed as given, 0.05 here.
    QTest::newRow("hung") << stalledReason(0.05)
                          << " Error: the converter wrote nothing for 0.05 minutes and was "
                             "stopped.";
}

void RunOutcomesTest::reasons() {
    QFETCH(QString, reason);
    QFETCH(QString, expected);
    // With an empty path the line is just the leading space and the Error: part.
    QCOMPARE(failureLine(QString(), reason), expected);
}

QTEST_MAIN(RunOutcomesTest)
#include "tst_runoutcomes.moc"
