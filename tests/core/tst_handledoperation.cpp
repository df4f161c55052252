/*
 * Tests HandledOperation, which runs numbered steps for one named location, catches a Failure
 * thrown inside a step and reports it once through Dialogs, so the caller goes on. step returns
 * false after a failure; when counts a failed test as true, and exitIf counts one as false.
 * stepPassing lets one chosen failure number pass out unreported. Once the ProgramLifetime has
 * ended, no step or test body runs. ScriptedDialogs records each report instead of showing it, so
 * the tests can compare the text.
 */
#include "core/apptitle.h"
#include "core/failure.h"
#include "core/handledoperation.h"
#include "tests/support/scripteddialogs.h"

#include <QTest>

using namespace quillbrook;

class HandledOperationTest : public QObject {
    Q_OBJECT

private slots:
    void composesTheReport_data();
    void composesTheReport();
    void failedStepGoesOnWithTheNext();
    void failedTestGoesIntoWhatItGuards();
    void failedTestOfAnExitGoesOnAfterIt();
    void loopGoesOnAfterAFailedPass();
    void keepsWhatAFailedStepWouldHaveSet();
    void passedFailureIsNotReported();
    void noStepRunsOnceTheProgramHasEnded();
};

void HandledOperationTest::composesTheReport_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<OperationLocation>("location");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("expected");

    // The report is the failure's description, CRLF, then "in <place>.<handler> at line <step>".
    // The start-up row has nothing after that; the other two add two bare carriage returns and a
    // request naming supportAddress.
    QTest::newRow("start-up") << int(TypeMismatch) << locations::formLoad << 134
                              << QStringLiteral("Type mismatch\r\nin Ferncastle2021/08/31.Form1."
                                                "Form_Load at line 134");
    QTest::newRow("output folder") << int(FileNotFound) << locations::chooseOutputFolder << 104
                                   << (QStringLiteral("File not found\r\nin Ferncastle2021/08/31."
                                                      "Form1.PushButton9_Click at line 104\r\r"
                                                      "Please email screenshot of this message "
                                                      "to ") +
                                       supportAddress);
    QTest::newRow("folder scan") << int(PathNotFound) << locations::folderScan << 100
                                 << (QStringLiteral("Path not found\r\nin Marrowgate2021/08/31."
                                                    "AddFolder.GetSubDirectories2016 at line 100"
                                                    "\r\rPlease email screenshot of this message "
                                                    "to ") +
                                     supportAddress);
}

void HandledOperationTest::composesTheReport() {
    QFETCH(int, number);
    QFETCH(OperationLocation, location);
    QFETCH(int, step);
    QFETCH(QString, expected);
    test::ScriptedDialogs dialogs;
    ProgramLifetime lifetime;
    HandledOperation op(dialogs, lifetime, location);
    // The step's body throws, so step returns false after showing the report.
    QVERIFY(!op.step(step, [&] { throw Failure(number); }));
    QCOMPARE(dialogs.errorReports(), QStringList{expected});
    QCOMPARE(dialogs.shown().constFirst().title, QStringLiteral("Application Error"));
    QCOMPARE(dialogs.shown().constFirst().icon, Dialogs::Icon::Exclamation);
}

void HandledOperationTest::failedStepGoesOnWithTheNext() {
    test::ScriptedDialogs dialogs;
    ProgramLifetime lifetime;
    HandledOperation op(dialogs, lifetime, locations::clearList);
    QStringList ran;
    // The failure at step 100 is reported, and step 102 still runs.
    op.step(100, [&] { throw Failure(InvalidArgument); });
    op.step(102, [&] { ran << "102"; });
    QCOMPARE(ran, QStringList{"102"});
    QCOMPARE(dialogs.errorReports().size(), 1);
    QVERIFY(dialogs.errorReports().constFirst().contains("at line 100\r\r"));
}

void HandledOperationTest::failedTestGoesIntoWhatItGuards() {
    test::ScriptedDialogs dialogs;
    ProgramLifetime lifetime;
    HandledOperation op(dialogs, lifetime, locations::formLoad);
    QStringList ran;
    // when counts a test that throws as true, so the guarded step 140 runs and 142 does not.
    if (op.when(138, [&]() -> bool { throw Failure(TypeMismatch); }))
        op.step(140, [&] { ran << "140"; });
    else
        op.step(142, [&] { ran << "142"; });
    QCOMPARE(ran, QStringList{"140"});
    // Tests that do not throw return their own result unchanged.
    QVERIFY(op.when(104, [] { return true; }));
    QVERIFY(!op.when(104, [] { return false; }));
}

void HandledOperationTest::failedTestOfAnExitGoesOnAfterIt() {
    test::ScriptedDialogs dialogs;
    ProgramLifetime lifetime;
    HandledOperation op(dialogs, lifetime, locations::chooseOutputFolder);
    // A failed exit test returns false, so the caller goes on past the exit; true and false pass
    // through, and only the throw is reported.
    QVERIFY(!op.exitIf(102, []() -> bool { throw Failure(InvalidArgument); }));
    QVERIFY(op.exitIf(102, [] { return true; }));
    QVERIFY(!op.exitIf(102, [] { return false; }));
    QCOMPARE(dialogs.errorReports().size(), 1);
}

void HandledOperationTest::loopGoesOnAfterAFailedPass() {
    test::ScriptedDialogs dialogs;
    ProgramLifetime lifetime;
    HandledOperation op(dialogs, lifetime, locations::addFiles);
    QStringList appended;
    // Passes "a" and "c" throw, each with its own report; pass "b" still appends.
    for (const QString part : {"a", "b", "c"}) {
        op.step(140, [&] {
            if (part != QLatin1String("b"))
                throw Failure(PermissionDenied);
            appended << part;
        });
    }
    QCOMPARE(appended, QStringList{"b"});
    QCOMPARE(dialogs.errorReports().size(), 2);
}

void HandledOperationTest::keepsWhatAFailedStepWouldHaveSet() {
    test::ScriptedDialogs dialogs;
    ProgramLifetime lifetime;
    HandledOperation op(dialogs, lifetime, locations::startConverting);
    QString errorText = QStringLiteral("before");
    // The throw comes before the assignment, so errorText must keep "before".
    op.step(180, [&] {
        const QString line = QStringLiteral(" Error: x");
        throw Failure(FileNotFound);
        errorText = line;
    });
    QCOMPARE(errorText, QStringLiteral("before"));
}

void HandledOperationTest::passedFailureIsNotReported() {
    test::ScriptedDialogs dialogs;
    ProgramLifetime lifetime;
    HandledOperation op(dialogs, lifetime, locations::addFiles);
    bool passedOn = false;
    try {
        // The number given to stepPassing is thrown on to the caller with no report.
        op.stepPassing(112, BufferTooSmall, [] { throw Failure(BufferTooSmall); });
    } catch (const Failure& failure) {
        passedOn = failure.number() == BufferTooSmall;
    }
    QVERIFY(passedOn);
    QVERIFY(dialogs.errorReports().isEmpty());
    // A failure with another number is reported as usual, and stepPassing returns false.
    QVERIFY(!op.stepPassing(112, BufferTooSmall, [] { throw Failure(FileNotFound); }));
    QCOMPARE(dialogs.errorReports().size(), 1);
}

void HandledOperationTest::noStepRunsOnceTheProgramHasEnded() {
    test::ScriptedDialogs dialogs;
    ProgramLifetime lifetime;
    HandledOperation op(dialogs, lifetime, locations::startConverting);
    QStringList ran;
    // Ending the lifetime inside a step stops every later body from running: step 144 and test 154
    // do not run, when returns false, and exitIf returns true even though its test would return
    // false.
    op.step(142, [&] { lifetime.end(); });
    op.step(144, [&] { ran << "144"; });
    QVERIFY(!op.when(154, [&] {
        ran << "154";
        return true;
    }));
    QVERIFY(op.exitIf(100, [] { return false; }));
    QVERIFY(ran.isEmpty());
    QVERIFY(op.abandoned());
}

QTEST_MAIN(HandledOperationTest)
#include "tst_handledoperation.moc"
