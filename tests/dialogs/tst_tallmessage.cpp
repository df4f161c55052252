/*
 * Shows messages of different heights through QtDialogs and checks which dialog appears. Short
 * text gets a QMessageBox; text too tall for one gets a dialog with a QPlainTextEdit, whose frame
 * and buttons must fit in the screen's free area. showAndPress registers a callback with
 * actOnModalDialog and then opens the dialog. Once the dialog is on the screen, the callback
 * measures it with describe, can save a screenshot, and clicks the button with the wanted text,
 * which ends the modal call and gives the answer.
 */
#include "core/dialogs.h"
#include "dialogs/qtdialogs.h"
#include "tests/support/longmessages.h"
#include "tests/support/modaldialog.h"
#include "tests/support/testenvironment.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

using namespace quillbrook;

namespace {

// The dialogs show CRLF as a plain line feed, so "a\r\nb" is compared as "a\nb".
QString withLineFeeds(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// What a test sees of the dialog the program shows.
struct ShownDialog {
    bool isMessageBox = false;
    QString text;
    QRect frame;
    QRect screenArea;
    bool buttonsOnScreen = false;
    QString focusedButton;
    // Stays -1 when the dialog has no text area, as for a message box.
    int horizontalScrollRange = -1;
    int verticalScrollRange = -1;
    // What the copy shortcut put on the clipboard.
    QString copied;
};

QList<QPushButton*> pushButtonsOf(QWidget* dialog) {
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        QList<QPushButton*> buttons;
        for (QAbstractButton* button : box->buttons())
            buttons.append(qobject_cast<QPushButton*>(button));
        return buttons;
    }
    // Any dialog other than a message box must have a QDialogButtonBox child; its buttons are
    // taken from there.
    return dialog->findChild<QDialogButtonBox*>()->findChildren<QPushButton*>();
}

ShownDialog describe(QWidget* dialog) {
    ShownDialog shown;
    shown.frame = dialog->frameGeometry();
    shown.screenArea = dialog->screen()->availableGeometry();
    // Starts true and is ANDed with each button, so one hidden button or one reaching past the
    // free area makes it false.
    shown.buttonsOnScreen = true;
    for (QPushButton* button : pushButtonsOf(dialog)) {
        const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
        shown.buttonsOnScreen &= button->isVisible() && shown.screenArea.contains(onScreen);
        if (dialog->focusWidget() == button)
            shown.focusedButton = button->text().remove(QLatin1Char('&'));
    }
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        shown.isMessageBox = true;
        shown.text = box->text();
    } else if (auto* area = dialog->findChild<QPlainTextEdit*>()) {
        shown.text = area->toPlainText();
        shown.horizontalScrollRange = area->horizontalScrollBar()->maximum();
        shown.verticalScrollRange = area->verticalScrollBar()->maximum();
    }
    // Cleared first, so text left from an earlier copy cannot pass the copy check.
    QGuiApplication::clipboard()->clear();
    QTest::keySequence(dialog, QKeySequence::Copy);
    shown.copied = QGuiApplication::clipboard()->text();
    return shown;
}

// Shows the message through the program's dialogs; once the dialog is on the
// screen, notes what it shows and presses the named button.
ShownDialog showAndPress(const QString& text, Dialogs::Buttons buttons, const QString& press,
                         Dialogs::Answer* answer, const QString& screenshot = {}) {
    QtDialogs dialogs;
    ShownDialog shown;
    test::actOnModalDialog([&](QWidget* dialog) {
        // Lets the window system place the window before it is measured.
        QTest::qWait(100);
        shown = describe(dialog);
        if (!screenshot.isEmpty())
            test::saveScreenshot(screenshot);
        for (QPushButton* button : pushButtonsOf(dialog))
            if (button->text().remove(QLatin1Char('&')) == press)
                button->click();
    });
    *answer = static_cast<Dialogs&>(dialogs).messageBox(text, buttons);
    return shown;
}

} // namespace

class TallMessageTest : public QObject {
    Q_OBJECT

private slots:
    void tallMessageFitsTheScreen_data();
    void tallMessageFitsTheScreen();
    void tallQuestionKeepsItsButtons();
    void shortMessageIsAMessageBox();
};

void TallMessageTest::tallMessageFitsTheScreen_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("300 failures") << test::messageWithFailures(300);
    // A message so tall that only a scrolling text area can hold it.
    QTest::newRow("100,000 failures") << test::messageWithFailures(100000);
    QTest::newRow("one reason of 100 KB") << test::messageWithOneLongReason(100 * 1024);
}

void TallMessageTest::tallMessageFitsTheScreen() {
    QFETCH(QString, text);
    Dialogs::Answer answer = Dialogs::Answer::No;

    const ShownDialog shown =
        showAndPress(text, Dialogs::Buttons::Ok, QStringLiteral("OK"), &answer,
                     QStringLiteral("tall-message-%1").arg(text.size()));

    QVERIFY(!shown.isMessageBox);
    QCOMPARE(shown.text, withLineFeeds(text));
    QCOMPARE(shown.copied, shown.text);
    QVERIFY2(shown.screenArea.contains(shown.frame),
             qPrintable(QStringLiteral("frame %1x%2 at %3,%4 on a screen area %5 high")
                            .arg(shown.frame.width())
                            .arg(shown.frame.height())
                            .arg(shown.frame.x())
                            .arg(shown.frame.y())
                            .arg(shown.screenArea.height())));
    QVERIFY(shown.buttonsOnScreen);
    QCOMPARE(shown.focusedButton, QStringLiteral("OK"));
    // A range of 0 means no sideways scrolling, even for the single 100 KB reason.
    QCOMPARE(shown.horizontalScrollRange, 0);
    // A range above 0 means the text scrolls up and down instead of making the dialog taller than
    // the screen.
    QVERIFY(shown.verticalScrollRange > 0);
    QCOMPARE(answer, Dialogs::Answer::Ok);
}

// A question too tall for a message box keeps both answers and the safe one
// as the focused default.
void TallMessageTest::tallQuestionKeepsItsButtons() {
    Dialogs::Answer answer = Dialogs::Answer::No;

    const ShownDialog shown =
        showAndPress(test::messageWithFailures(300), Dialogs::Buttons::YesNoDefaultNo,
                     QStringLiteral("Yes"), &answer);

    QVERIFY(!shown.isMessageBox);
    QVERIFY(shown.buttonsOnScreen);
    // No stays the focused button even though the test then presses Yes.
    QCOMPARE(shown.focusedButton, QStringLiteral("No"));
    QCOMPARE(answer, Dialogs::Answer::Yes);
}

void TallMessageTest::shortMessageIsAMessageBox() {
    Dialogs::Answer answer = Dialogs::Answer::No;
    // Three failures are few enough for an ordinary message box.
    const QString text = test::messageWithFailures(3);

    const ShownDialog shown = showAndPress(text, Dialogs::Buttons::Ok, QStringLiteral("OK"),
                                           &answer, QStringLiteral("short-message"));

    QVERIFY(shown.isMessageBox);
    QCOMPARE(shown.text, withLineFeeds(text));
    QVERIFY(shown.screenArea.contains(shown.frame));
    QCOMPARE(answer, Dialogs::Answer::Ok);
}

QTEST_MAIN(TallMessageTest)
#include "tst_tallmessage.moc"
