/*
 * Drives the output-folder button (PushButton9) of Form1 against scripted dialogs, then checks the
 * form's text box, the settings store and the dialogs recorded. init empties the store, seeds a
 * stored output text and a last chosen folder, drops old scripted answers and builds a fresh form,
 * so every test starts from the same state. Each test queues picker answers or a failure before
 * clicking. cleanup destroys the form before checking that no queued answer was left unused.
 */
#include "app/form1.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/testenvironment.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace quillbrook;

// The "..." button that chooses the output folder.
class OutputDestinationTest : public QObject {
    Q_OBJECT

private:
    // Declared before form_, so it is destroyed after the form that was built on it.
    test::ScriptedDialogs dialogs_;
    std::unique_ptr<Form1> form_;

    // Called after the settings are seeded, because the form shows the stored Text1 as soon as it
    // exists, as cancelChangesNothing expects.
    void start() {
        form_ = std::make_unique<Form1>(
            Form1Setup{dialogs_, test::builtProgramFolder(), [] { return 1; }});
    }

private slots:
    void init();
    void cleanup();
    void chosenFolderGetsOneTrailingSeparator_data();
    void chosenFolderGetsOneTrailingSeparator();
    void cancelChangesNothing();
    void startsAtTheFolderLastChosenNotTheTypedOne();
    void failedPickerChangesNothing();
};

void OutputDestinationTest::init() {
    test::clearSettingsStore();
    test::storeSetting(QStringLiteral("Text1"), QStringLiteral("/stored/text/"));
    test::storeSetting(QStringLiteral("LastFolderDot"), QStringLiteral("/last/chosen"));
    dialogs_.forget();
    start();
}

void OutputDestinationTest::cleanup() {
    form_.reset();
    // A test that queues more answers than its clicks consume fails here.
    QCOMPARE(dialogs_.unusedAnswers(), QString());
}

// One separator is added only when the picked path lacks one: "/data/Books" becomes
// "/data/Books/", while "/" and "/data/Books/" stay as they are; blanks and accented letters pass
// through unchanged.
void OutputDestinationTest::chosenFolderGetsOneTrailingSeparator_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("text");

    QTest::newRow("folder") << "/data/Books"
                            << "/data/Books/";
    QTest::newRow("root") << "/"
                          << "/";
    QTest::newRow("folder with separator") << "/data/Books/"
                                           << "/data/Books/";
    QTest::newRow("blanks and letters") << "/data/Mes Livres à lire"
                                        << "/data/Mes Livres à lire/";
}

void OutputDestinationTest::chosenFolderGetsOneTrailingSeparator() {
    QFETCH(QString, chosen);
    QFETCH(QString, text);
    dialogs_.answerPickFolder(chosen);

    form_->PushButton9->click();

    QCOMPARE(form_->Text1->text(), text);
    QCOMPARE(test::storedSetting(QStringLiteral("Text1")), text);
    // LastFolderDot keeps the folder exactly as picked, for example "/data/Books" while Text1
    // holds "/data/Books/".
    QCOMPARE(test::storedSetting(QStringLiteral("LastFolderDot")), chosen);
    QCOMPARE(dialogs_.errorReports(), QStringList());
}

void OutputDestinationTest::cancelChangesNothing() {
    // An empty answer, as the picker gives on cancel, must leave the text and both stored values
    // as init seeded them.
    dialogs_.answerPickFolder(QString());

    form_->PushButton9->click();

    QCOMPARE(form_->Text1->text(), QStringLiteral("/stored/text/"));
    QCOMPARE(test::storedSetting(QStringLiteral("Text1")), QStringLiteral("/stored/text/"));
    QCOMPARE(test::storedSetting(QStringLiteral("LastFolderDot")), QStringLiteral("/last/chosen"));
    QCOMPARE(dialogs_.errorReports(), QStringList());
}

void OutputDestinationTest::startsAtTheFolderLastChosenNotTheTypedOne() {
    // Typing into Text1 must not steer the picker; the second answer is empty, so the second click
    // changes nothing further.
    QTest::keyClicks(form_->Text1, QStringLiteral("typed"));
    dialogs_.answerPickFolder(QStringLiteral("/first"));
    dialogs_.answerPickFolder(QString());

    form_->PushButton9->click();
    form_->PushButton9->click();

    const auto pickers = dialogs_.shown(test::ShownDialog::Kind::PickFolder);
    QCOMPARE(pickers.size(), 2);
    QCOMPARE(pickers[0].text, QStringLiteral("Please select folder:"));
    QCOMPARE(pickers[0].detail, QStringLiteral("/last/chosen"));
    // The first picker opens at LastFolderDot, and the second at "/first", the answer to the first
    // click, so a pick moves the start folder.
    QCOMPARE(pickers[1].detail, QStringLiteral("/first"));
}

void OutputDestinationTest::failedPickerChangesNothing() {
    // The click must turn the failure into exactly one error report naming the click handler, and
    // must leave the text and the last folder untouched.
    dialogs_.failNext(5);

    form_->PushButton9->click();

    QCOMPARE(dialogs_.errorReports().size(), 1);
    QVERIFY(dialogs_.errorReports().constFirst().contains(
        QStringLiteral("in Ferncastle2021/08/31.Form1.PushButton9_Click at line 100")));
    QCOMPARE(form_->Text1->text(), QStringLiteral("/stored/text/"));
    QCOMPARE(test::storedSetting(QStringLiteral("LastFolderDot")), QStringLiteral("/last/chosen"));
}

QTEST_MAIN(OutputDestinationTest)
#include "tst_outputdestination.moc"
