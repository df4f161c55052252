#include "app/bookactions.h"
#include "app/conversionwindow.h"
#include "app/form1.h"
#include "app/runbooks.h"
#include "app/runprogress.h"
#include "conversion/reasons/runoutcomes.h"
#include "dialogs/busystate.h"
#include "filelist/inputlist.h"
#include "tests/conversion/conversionfixture.h"
#include "tests/support/testenvironment.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

using namespace quillbrook;

// Lets InputOutcome be a QTest data column and a QFETCH type in outcomeStates.
Q_DECLARE_METATYPE(quillbrook::InputOutcome)

namespace {

// Positions count from 1, as the tests number rows, so row 1 is topLevelItem(0); this gives the
// shown word, not the state.
QString stateText(const Form1& form, int position) {
    return form.ListView1->topLevelItem(position - 1)->text(inputlist::stateColumn);
}

// The state as inputlist keeps it, compared with BookState values rather than with words.
BookState stateOf(const Form1& form, int position) {
    return inputlist::status(*form.ListView1, position).state;
}

// Finds one of the list's actions by its shown text. qFatal ends the whole test program when none
// matches, so a renamed action fails loudly instead of giving a null pointer.
QAction* actionNamed(const Form1& form, const QString& text) {
    for (QAction* action : form.ListView1->actions())
        if (action->text() == text)
            return action;
    qFatal("no action %s", qPrintable(text));
}

} // namespace

// The window as a library's: each book's state live in the list, the run's
// progress with its counts, the choices fixed while it runs, and what to do
// with the books after it; run with a stand-in for calibre.
class LibraryWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void progressSummary_data();
    void progressSummary();
    void outcomeStates_data();
    void outcomeStates();
    void statesCountsAndFrozenChoicesDuringARun();
    void stopMarksTheRestStopped();
    void retryConvertsExactlyTheFailedBooks();
    void actionsOnABookAfterTheRun();
    void windowGrowsAndRemembersItsPlace();
    void screenshotsOfALibraryRun();

private:
    Form1& form() { return fx_->form(); }
    QStringList books(const QList<QByteArray>& contents);

    std::unique_ptr<test::ConversionFixture> fx_;
};

// A fresh fixture for each test, so no test sees another's books or dialogs. The window must be
// active, because some tests send key clicks to the list.
void LibraryWindowTest::init() {
    fx_ = std::make_unique<test::ConversionFixture>();
    fx_->useFakeCalibre();
    form().show();
    form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form()));
}

void LibraryWindowTest::cleanup() {
    // Moving the fixture into a local destroys it when cleanup returns, even when a QCOMPARE fails
    // and returns early, and leaves fx_ empty for the next init.
    const auto fx = std::move(fx_);
    QCOMPARE(fx->dialogs().unusedAnswers(), QString());
    QCOMPARE(fx->dialogs().errorReports(), QStringList());
}

// Each content a book of its own, "book-N.mobi" in a sub-folder, added to the list.
QStringList LibraryWindowTest::books(const QList<QByteArray>& contents) {
    QStringList paths;
    for (const QByteArray& content : contents)
        paths << fx_->write(QStringLiteral("Shelf/book-%1.mobi").arg(paths.size() + 1), content);
    fx_->add(paths);
    return paths;
}

void LibraryWindowTest::progressSummary_data() {
    QTest::addColumn<QList<int>>("ends"); // 0 converted, 1 failed, 2 skipped, 3 stopped
    QTest::addColumn<int>("taken");
    QTest::addColumn<QString>("summary");
    QTest::newRow("nothing ended yet")
        << QList<int>{} << 380 << "0 of 380 books: 0 converted, 0 failed, 0 skipped";
    // One book says too little; skipped books take no time.
    QTest::newRow("one worked, many skipped")
        << QList<int>{2, 2, 2, 0} << 380 << "4 of 380 books: 1 converted, 0 failed, 3 skipped";
    // Two worked in 4 s each on average: 376 more take about 25 min.
    QTest::newRow("two worked") << QList<int>{2, 2, 0, 1} << 380
                                << "4 of 380 books: 1 converted, 1 failed, 2 skipped, about 25 "
                                   "min left";
    // 1998 books left at 4 s each make 7992 s, which is 2 h 13 min.
    QTest::newRow("hours") << QList<int>{0, 0} << 2000
                           << "2 of 2000 books: 2 converted, 0 failed, 0 skipped, about 2 h 13 "
                              "min left";
    // With no book left, the summary gives no time.
    QTest::newRow("all ended") << QList<int>{0, 1} << 2
                               << "2 of 2 books: 1 converted, 1 failed, 0 skipped";
    // A stopped book counts in "3 of 9" but in none of the three counts, and the summary shows no
    // time left although two books were worked on.
    QTest::newRow("stopped") << QList<int>{0, 1, 3} << 9
                             << "3 of 9 books: 1 converted, 1 failed, 0 skipped";
}

// The books end 2 s apart.
void LibraryWindowTest::progressSummary() {
    QFETCH(QList<int>, ends);
    QFETCH(int, taken);
    QFETCH(QString, summary);
    RunProgress progress;
    // The clock handed to bookEnded moves 4000 ms for each book worked on and not at all for a
    // skipped one. In "two worked" the ends land at 0, 0, 4000 and 8000, so the two books worked
    // on average 4 s each.
    qint64 now = 0;
    for (const int end : ends) {
        InputOutcome outcome;
        outcome.converted = end == 0;
        outcome.skipped = end == 2;
        outcome.error = end == 1   ? QStringLiteral("it is not a MOBI book.")
                        : end == 3 ? notStartedReason()
                                   : QString();
        now += end == 2 ? 0 : 4000;
        progress.bookEnded(outcome, now);
    }
    QCOMPARE(progress.summary(taken), summary);
    // 20'000 on the same clock is 20 s, under a minute, so words replace a count of minutes.
    QCOMPARE(timeLeftText(20'000), QStringLiteral("less than a minute left"));
}

void LibraryWindowTest::outcomeStates_data() {
    QTest::addColumn<InputOutcome>("outcome");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("description");
    // Every row starts from this: the same input, converted or not, and an error text that may be
    // empty.
    const auto ended = [](bool converted, const QString& error) {
        InputOutcome outcome;
        outcome.input = QStringLiteral("/b/a.mobi");
        outcome.converted = converted;
        outcome.error = error;
        return outcome;
    };
    const InputOutcome converted = ended(true, {});
    QTest::newRow("converted") << converted << int(BookState::converted) << "Converted"
                               << "Converted";
    InputOutcome renamed = converted;
    renamed.renamedTo = QStringLiteral("a (2).epub");
    QTest::newRow("renamed") << renamed << int(BookState::converted) << "Converted as a (2).epub"
                             << "Converted as a (2).epub";
    InputOutcome damaged = converted;
    damaged.damage = QStringLiteral("its text ends early.");
    QTest::newRow("damaged") << damaged << int(BookState::damaged) << "Converted, looks damaged"
                             << "Converted, looks damaged: its text ends early.";
    InputOutcome skipped = ended(false, {});
    skipped.skipped = true;
    // The reason comes from statusOf, not from the outcome, which sets no text for skipping.
    QTest::newRow("skipped") << skipped << int(BookState::skipped) << "Skipped"
                             << "Skipped: Its EPUB is newer than the book.";
    const InputOutcome failed = ended(false, QStringLiteral("it is locked."));
    QTest::newRow("failed") << failed << int(BookState::failed) << "Failed"
                            << "Failed: it is locked.";
    // An error equal to notStartedReason() gives a stopped book, not a failed one, though
    // converted is false in both.
    const InputOutcome stopped = ended(false, notStartedReason());
    QTest::newRow("stopped") << stopped << int(BookState::stopped) << "Stopped"
                             << "Stopped: " + notStartedReason();
}

// The word and what a screen reader says, for every way a book ends; the
// state is told by an icon too, never by colour alone.
void LibraryWindowTest::outcomeStates() {
    QFETCH(InputOutcome, outcome);
    QFETCH(int, state);
    QFETCH(QString, word);
    QFETCH(QString, description);
    const BookStatus status = statusOf(outcome, QStringLiteral("/logs/a.mobi.log"));
    QCOMPARE(int(status.state), state);
    QCOMPARE(stateWord(status), word);
    QCOMPARE(stateDescription(status), description);
    QVERIFY(!stateIcon(status.state).isNull());
}

// Books that convert, fail and take their time: each row's state as the run
// goes on, the counts in the bar and the title, the choices disabled while
// books can still be added, and the list's count and columns.
void LibraryWindowTest::statesCountsAndFrozenChoicesDuringARun() {
    // One conversion at a time keeps the run in list order, so while row 3 converts, rows 1 and 2
    // have ended and row 4 waits.
    test::storeSetting(QStringLiteral("SimultaneousConversions"), QStringLiteral("1"));
    const QStringList paths =
        books({"convert", "fail\nno such thing", "sleep 1", "sleep 1", "convert"});
    QTRY_COMPARE(form().BookCount->text(), QStringLiteral("5 books"));
    const QTreeWidgetItem* first = form().ListView1->topLevelItem(0);
    // The file-name column holds the full path, while a screen reader gets only the file name.
    QCOMPARE(first->text(inputlist::fileNameColumn), paths[0]);
    QCOMPARE(first->text(inputlist::folderColumn), fx_->files() + "/Shelf/");
    QCOMPARE(first->data(inputlist::fileNameColumn, Qt::AccessibleTextRole).toString(),
             QStringLiteral("book-1.mobi"));

    form().PushButton2->click();
    // Waits until book 3 is being converted; its one-second sleep keeps the run going through the
    // checks below.
    QTRY_COMPARE(stateOf(form(), 3), BookState::converting);
    QCOMPARE(stateText(form(), 1), QStringLiteral("Converted"));
    QCOMPARE(stateOf(form(), 2), BookState::failed);
    const QString reason =
        form().ListView1->topLevelItem(1)->data(inputlist::stateColumn, Qt::ToolTipRole).toString();
    QVERIFY2(reason.startsWith("Failed: "), qPrintable(reason));
    QCOMPARE(stateOf(form(), 4), BookState::waiting);
    // Two books worked on tell the time left.
    QVERIFY2(form().ProgressBar1->format().startsWith(
                 "2 of 5 books: 1 converted, 1 failed, 0 skipped, "),
             qPrintable(form().ProgressBar1->format()));
    QVERIFY(form().windowTitle().startsWith("2 of 5 books: "));
    for (QWidget* choice : std::initializer_list<QWidget*>{
             form().Option1, form().Option2, form().Text1, form().PushButton9,
             form().KeepSubfolders, form().SkipConverted, form().SkipFailed})
        QVERIFY2(!choice->isEnabled(), qPrintable(choice->objectName()));
    // The two add buttons stay enabled, because a book added during the run joins it.
    QVERIFY(form().PushButton1->isEnabled());
    QVERIFY(form().PushButton4->isEnabled());
    // A book added now is taken by the run, and waits its turn.
    books({"convert"});
    QCOMPARE(stateOf(form(), 6), BookState::waiting);

    fx_->waitForTheRunToEnd();
    QCOMPARE(form().BookCount->text(), QStringLiteral("6 books"));
    for (int position : {1, 3, 4, 5, 6})
        QCOMPARE(stateOf(form(), position), BookState::converted);
    // After the run the title is the program's name again and the choices are enabled.
    QCOMPARE(form().windowTitle(), QStringLiteral("Quillbrook"));
    for (QWidget* choice : std::initializer_list<QWidget*>{form().Option1, form().Option2,
                                                           form().Text1, form().KeepSubfolders,
                                                           form().SkipConverted, form().SkipFailed})
        QVERIFY2(choice->isEnabled(), qPrintable(choice->objectName()));
}

void LibraryWindowTest::stopMarksTheRestStopped() {
    test::storeSetting(QStringLiteral("SimultaneousConversions"), QStringLiteral("1"));
    books({"convert", "sleep 30", "convert", "convert"});
    form().PushButton2->click();
    QTRY_COMPARE(stateOf(form(), 2), BookState::converting);
    // A second click on the start button during a run asks before stopping. The Yes is scripted
    // before that click, and cleanup fails if it goes unused.
    fx_->dialogs().answerMessage(Dialogs::Answer::Yes);
    form().PushButton2->click();
    fx_->waitForTheRunToEnd();
    // Row 2, the book being converted when the run stopped, ends Stopped like the two never
    // started.
    QCOMPARE(stateOf(form(), 1), BookState::converted);
    for (int position : {2, 3, 4})
        QCOMPARE(stateText(form(), position), QStringLiteral("Stopped"));
}

void LibraryWindowTest::retryConvertsExactlyTheFailedBooks() {
    // Skipping failed books is turned on, which is why the last run below passes over them.
    form().SkipFailed->click();
    const QStringList paths = books({"convert", "fail", "convert", "fail"});
    fx_->press();
    // Each book reaches the fake calibre once. Each call's first argument is the book's path,
    // which is how the retried books are collected.
    QCOMPARE(fx_->fakeCalls().size(), 4);
    // Unchanged, yet tried again: the user asked for exactly these.
    actionNamed(form(), QStringLiteral("Retry Failed Books"))->trigger();
    // The retry starts a run at once, already busy before the wait for its end.
    QVERIFY(isBusyWith(form(), BusyWork::conversionRun));
    fx_->waitForTheRunToEnd();
    QStringList retried;
    for (const QStringList& call : fx_->fakeCalls().mid(4))
        retried << call.constFirst();
    retried.sort();
    QCOMPARE(retried, (QStringList{paths[1], paths[3]}));
    for (const int position : {1, 3})
        QCOMPARE(stateOf(form(), position), BookState::converted);
    for (const int position : {2, 4})
        QCOMPARE(stateOf(form(), position), BookState::failed);
    // Started as usual, the run passes over the books that failed before.
    fx_->press();
    // The count stays at 8, so this run sends no book to calibre.
    QCOMPARE(fx_->fakeCalls().size(), 8);
    for (const int position : {2, 4}) {
        QCOMPARE(stateText(form(), position), QStringLiteral("Skipped"));
        QCOMPARE(form()
                     .ListView1->topLevelItem(position - 1)
                     ->data(inputlist::stateColumn, Qt::ToolTipRole)
                     .toString(),
                 QStringLiteral("Skipped: It failed before and has not changed."));
    }
}

// Open the EPUB, its folder and a failed book's log through the desktop (here
// the scripted dialogs record it), copy the report, and take the converted
// books off the list.
void LibraryWindowTest::actionsOnABookAfterTheRun() {
    const QStringList paths = books({"convert", "fail\ncalibre gave up"});
    fx_->press();
    QTreeWidget& list = *form().ListView1;
    list.setCurrentItem(list.topLevelItem(0));
    list.setFocus();
    // Ctrl+O on a converted book opens its EPUB, Ctrl+Shift+O opens its folder and Ctrl+L opens a
    // failed book's kept log. Four keys record only three locations, so Ctrl+O on the failed book
    // opens none.
    QTest::keyClick(&list, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(&list, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    list.setCurrentItem(list.topLevelItem(1));
    QTest::keyClick(&list, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(&list, Qt::Key_L, Qt::ControlModifier);
    // The EPUB is expected beside Shelf, not inside it.
    const QString epub = fx_->files() + "/book-1.epub";
    const QString log = inputlist::status(list, 2).keptLog;
    QVERIFY(log.startsWith(fx_->keptLogs()));
    QStringList opened;
    for (const auto& shown : fx_->dialogs().shown(test::ShownDialog::Kind::OpenLocation))
        opened << shown.text;
    // The EPUB and the log are opened as file URLs, the folder as a plain path ending in a slash.
    QCOMPARE(opened, (QStringList{QUrl::fromLocalFile(epub).toString(), fx_->files() + "/",
                                  QUrl::fromLocalFile(log).toString()}));

    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    // The copied report is the same text as the last message the dialogs showed.
    QCOMPARE(QGuiApplication::clipboard()->text(), fx_->dialogs().messages().constLast());
    actionNamed(form(), QStringLiteral("Remove Converted Books"))->trigger();
    // Removing the converted books leaves only the failed one, now at position 1.
    QCOMPARE(inputlist::count(list), 1);
    QCOMPARE(inputlist::itemText(list, 1), paths[1]);
}

void LibraryWindowTest::windowGrowsAndRemembersItsPlace() {
    const QSize design = form().size();
    // The design size is also the smallest size, and it fits an 800 by 600 screen.
    QCOMPARE(form().minimumSize(), design);
    QVERIFY(design.width() <= 800 && design.height() <= 600);
    QVERIFY(form().windowFlags() & Qt::WindowMaximizeButtonHint);
    const QRect listBefore = form().ListView1->geometry();
    const QRect startBefore = form().PushButton2->geometry();
    form().resize(design + QSize(200, 100));
    // All the extra height and width go to the list. The start button moves down 100 and widens by
    // 200, so it keeps the list's width below it.
    QTRY_COMPARE(form().ListView1->height(), listBefore.height() + 100);
    QCOMPARE(form().ListView1->width(), listBefore.width() + 200);
    QCOMPARE(form().PushButton2->geometry(), startBefore.translated(0, 100).adjusted(0, 0, 200, 0));
    // Side by side, each with half of the list's width.
    const QRect add = form().PushButton1->geometry();
    const QRect addFolder = form().PushButton4->geometry();
    QCOMPARE(add.left(), form().ListView1->x());
    QCOMPARE(addFolder.right(), form().ListView1->geometry().right());
    QCOMPARE(addFolder.top(), add.top());
    QVERIFY(add.right() < addFolder.left());
    // They may differ by one pixel, as an odd width can't split evenly.
    QVERIFY(qAbs(add.width() - addFolder.width()) <= 1);
    const QSize grown = form().size();
    form().close();
    // A new window built with the same dialogs and folder opens at the grown size, which shows
    // that closing saved it.
    const Form1 next(Form1Setup{fx_->dialogs(), test::builtProgramFolder(), [] { return 1; }});
    QCOMPARE(next.size(), grown);
}

// A run of a few hundred books, seen during the run and at its end.
void LibraryWindowTest::screenshotsOfALibraryRun() {
    QList<QByteArray> contents;
    // Every 25th book from index 7 fails: 7, 32, and so on up to 282, twelve of the 300.
    for (int book = 0; book < 300; ++book)
        contents << (book % 25 == 7 ? QByteArray("fail") : QByteArray("convert"));
    books(contents);
    form().resize(900, 640);
    form().PushButton2->click();
    // By the time row 120 is converted the run is well under way, and up to 60 s is allowed for
    // that.
    QTRY_VERIFY_WITH_TIMEOUT(
        inputlist::status(*form().ListView1, 120).state == BookState::converted, 60000);
    QVERIFY(isBusyWith(form(), BusyWork::conversionRun));
    qInfo("screenshot: %s", qPrintable(test::saveScreenshot(QStringLiteral("library-run"))));
    // Once the run's final message is shown, before it is closed.
    fx_->dialogs().whileNextShown([] {
        qInfo("screenshot: %s",
              qPrintable(test::saveScreenshot(QStringLiteral("library-run-end"))));
    });
    fx_->waitForTheRunToEnd();
    // Row index 7 is the eighth book, the first whose content was "fail".
    QCOMPARE(form().ListView1->topLevelItem(7)->text(inputlist::stateColumn),
             QStringLiteral("Failed"));
}

QTEST_MAIN(LibraryWindowTest)
#include "tst_librarywindow.moc"
