/*
 * Tests the add-folder command on PushButton4 against a real window over scripted dialogs and a
 * small file tree. Each test scripts answers for the extension prompt and the folder picker,
 * clicks the button, then checks the list's texts, the dialogs shown, the stored settings, the
 * busy state and any error reports. init clears the settings store before building a fresh
 * fixture, so an extension or folder stored by one test never reaches the next. cleanup fails a
 * test that scripted an answer the command never asked for.
 */
#include "core/apptitle.h"
#include "core/failure.h"
#include "dialogs/busystate.h"
#include "filelist/filedrop.h"
#include "tests/filelist/listfixture.h"
#include "tests/filesystem/filetree.h"
#include "tests/support/testenvironment.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace quillbrook;

namespace {

// Compared character for character with the shown prompt, including its bare \r breaks.
const QString extensionPrompt =
    QStringLiteral("Enter file extension to load:\r\r(* for all files, txt for all txt files, doc "
                   "for all doc files, etc.)");

// A tree with every kind of name and attribute the command tells apart.
const QStringList tree{"F/a.mobi",   "F/B.MOBI",     "F/~draft.mobi",  "F/draft~.mobi",
                       "F/c.epub",   "F/notes.txt",  "F/.hidden.mobi", "F/.readonly.mobi",
                       "F/x/d.mobi", "F/y/z/e.mobi", "F/y/z/f.txt"};

} // namespace

class AddFolderTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void addsTheMatchingFilesOfTheTree_data();
    void addsTheMatchingFilesOfTheTree();
    void remembersExtensionAndFolder_data();
    void remembersExtensionAndFolder();
    void addsAFolderChosenTwiceTwice();
    void itemsRememberTheFolderTheyCameWith();
    void staysLiveAndBusyWhileAdding();
    void listingRefusesAnotherAddARunAndRemovals();
    void addsFoldersNamedInAnyScript();
    void addsNothingFromAFolderThatRefusesAccess();
    void reportsAFailedStepAndGoesOn_data();
    void reportsAFailedStepAndGoesOn();

private:
    void clickAddFolder() { fixture_->form->PushButton4->click(); }

    std::unique_ptr<test::ListFixture> fixture_;
};

void AddFolderTest::init() {
    test::clearSettingsStore();
    fixture_ = std::make_unique<test::ListFixture>();
    test::makeTree(fixture_->root(), tree);
    // Only the owner may read the file; the expected rows still list it, so a read-only file is
    // added like any other.
    QFile::setPermissions(fixture_->root() + "/F/.readonly.mobi", QFileDevice::ReadOwner);
}

void AddFolderTest::cleanup() {
    // Every scripted answer must have been consumed; a leftover answer means the command asked
    // fewer questions than the test expected.
    QCOMPARE(fixture_->dialogs.unusedAnswers(), QString());
    fixture_.reset();
}

void AddFolderTest::addsTheMatchingFilesOfTheTree_data() {
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("expected");

    // B.MOBI shows the extension is matched in any letter case; ~draft.mobi is left out while
    // draft~.mobi is kept, so only a leading ~ excludes; .hidden.mobi is left out. The names come
    // in letter-case-blind order, a folder's own files before its subfolders.
    const QStringList mobi{"F/.readonly.mobi", "F/a.mobi",   "F/B.MOBI",
                           "F/draft~.mobi",    "F/x/d.mobi", "F/y/z/e.mobi"};
    QTest::newRow("mobi, any letter case") << "mobi"
                                           << "F" << mobi;
    // The picked path then ends with '/', and the result must match the row without it.
    QTest::newRow("chosen folder ending with the separator") << "mobi"
                                                             << "F/" << mobi;
    QTest::newRow("txt") << "txt"
                         << "F" << QStringList{"F/notes.txt", "F/y/z/f.txt"};
    QTest::newRow("* for every file")
        << "*"
        << "F" << QStringList{"F/.readonly.mobi", "F/a.mobi",      "F/B.MOBI",
                              "F/c.epub",         "F/draft~.mobi", "F/notes.txt",
                              "F/x/d.mobi",       "F/y/z/e.mobi",  "F/y/z/f.txt"};
    // An extension no file has adds nothing and is no error.
    QTest::newRow("no such files") << "azw3"
                                   << "F" << QStringList{};
    // One listing per folder, in its order, whichever extension a name matches.
    QTest::newRow("several, separated by spaces")
        << "txt mobi"
        << "F" << QStringList{"F/.readonly.mobi", "F/a.mobi",   "F/B.MOBI",     "F/draft~.mobi",
                              "F/notes.txt",      "F/x/d.mobi", "F/y/z/e.mobi", "F/y/z/f.txt"};
    // azw3 matches nothing here and does not disturb the other two extensions.
    QTest::newRow("several, separated by commas and spaces")
        << "epub, txt,azw3"
        << "F" << QStringList{"F/c.epub", "F/notes.txt", "F/y/z/f.txt"};
}

void AddFolderTest::addsTheMatchingFilesOfTheTree() {
    QFETCH(QString, extension);
    QFETCH(QString, chosen);
    QFETCH(QStringList, expected);
    fixture_->dialogs.answerInput(extension);
    fixture_->dialogs.answerPickFolder(fixture_->root() + '/' + chosen);
    clickAddFolder();
    QCOMPARE(fixture_->items(), fixture_->below(expected));
    QVERIFY(fixture_->dialogs.errorReports().isEmpty());
}

// picked "" scripts a cancelled picker; picked "-" scripts no picker answer at all, because a
// cancelled prompt never opens the picker. storedFolder "earlier" means the value stored
// beforehand is kept.
void AddFolderTest::remembersExtensionAndFolder_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("picked");
    QTest::addColumn<QString>("storedExtension");
    QTest::addColumn<QString>("storedFolder");
    QTest::addColumn<bool>("added");
    QTest::newRow("extension and folder chosen") << "txt"
                                                 << "F/y"
                                                 << "txt"
                                                 << "F/y" << true;
    // The extension is stored as soon as it is entered, even though the picker is cancelled and
    // nothing is added.
    QTest::newRow("picker cancelled") << "txt"
                                      << ""
                                      << "txt"
                                      << "earlier" << false;
    QTest::newRow("several extensions, stored as typed") << "mobi azw3, prc"
                                                         << "F/y"
                                                         << "mobi azw3, prc"
                                                         << "F/y" << true;
    // An empty answer cancels the prompt: the stored "epub" stays and no folder is asked for.
    QTest::newRow("prompt cancelled") << ""
                                      << "-"
                                      << "epub"
                                      << "earlier" << false;
}

void AddFolderTest::remembersExtensionAndFolder() {
    QFETCH(QString, answer);
    QFETCH(QString, picked);
    QFETCH(QString, storedExtension);
    QFETCH(QString, storedFolder);
    QFETCH(bool, added);
    // Stored beforehand so the prompt's default and the picker's starting folder can be checked
    // against known values.
    const QString earlier = fixture_->root() + "/earlier";
    test::storeSetting("Extension", "epub");
    test::storeSetting("LastFolder", earlier);
    fixture_->dialogs.answerInput(answer);
    if (picked != "-")
        fixture_->dialogs.answerPickFolder(picked.isEmpty() ? QString()
                                                            : fixture_->root() + '/' + picked);
    clickAddFolder();

    const QList<test::ShownDialog> shown = fixture_->dialogs.shown();
    QCOMPARE(shown.constFirst().kind, test::ShownDialog::Kind::Input);
    QCOMPARE(shown.constFirst().text, extensionPrompt);
    QCOMPARE(shown.constFirst().title, applicationTitle());
    // The prompt's detail is its default answer, taken from the stored extension.
    QCOMPARE(shown.constFirst().detail, QStringLiteral("epub"));
    if (picked != "-") {
        QCOMPARE(shown.at(1).kind, test::ShownDialog::Kind::PickFolder);
        QCOMPARE(shown.at(1).text, QStringLiteral("Please select folder:"));
        // The picker starts in the folder stored last.
        QCOMPARE(shown.at(1).detail, earlier);
    }
    QCOMPARE(shown.size(), picked == "-" ? 1 : 2);
    QCOMPARE(test::storedSetting("Extension"), storedExtension);
    // The stored folder is a full path; for the cancelled rows it is still root/earlier.
    QCOMPARE(test::storedSetting("LastFolder"), fixture_->root() + '/' + storedFolder);
    // Both adding rows pick F/y, where txt finds z/f.txt and "mobi azw3, prc" finds z/e.mobi.
    QCOMPARE(fixture_->items().isEmpty(), !added);
}

// Both clicks' answers are scripted up front and consumed in order: prompt, picker, prompt,
// picker.
void AddFolderTest::addsAFolderChosenTwiceTwice() {
    for (int time = 0; time < 2; ++time) {
        fixture_->dialogs.answerInput("txt");
        fixture_->dialogs.answerPickFolder(fixture_->root() + "/F/y");
    }
    // Nothing is stored yet, so the first prompt's default "mobi" comes from the command itself.
    QCOMPARE(test::storedSetting("Extension"), QString());
    clickAddFolder();
    QCOMPARE(fixture_->dialogs.shown().at(0).detail, QStringLiteral("mobi"));
    clickAddFolder();
    // The second prompt offers the extension stored by the first add, and the second picker starts
    // in the folder it picked.
    QCOMPARE(fixture_->dialogs.shown().at(2).detail, QStringLiteral("txt"));
    QCOMPARE(fixture_->dialogs.shown().at(3).detail, fixture_->root() + "/F/y");
    // Adding the same folder again lists its file again; no duplicate check is made.
    QCOMPARE(fixture_->items(), fixture_->below({"F/y/z/f.txt", "F/y/z/f.txt"}));
}

// Unseen in the list; moving an item moves its folder with it.
void AddFolderTest::itemsRememberTheFolderTheyCameWith() {
    // The folder is picked with a trailing separator, which the stored base folder keeps as given.
    fixture_->dialogs.answerInput("mobi");
    fixture_->dialogs.answerPickFolder(fixture_->root() + "/F/y/");
    clickAddFolder();
    const CommandContext context = fixture_->form->commandContext();
    // The dropped folder is listed with the extension the folder add just stored, so only x/d.mobi
    // is taken.
    addPathAsDropped(context, fixture_->root() + "/F/x");
    addPathAsDropped(context, fixture_->root() + "/F/a.mobi");
    QTreeWidget& list = *fixture_->form->ListView1;
    QCOMPARE(fixture_->items(), fixture_->below({"F/y/z/e.mobi", "F/x/d.mobi", "F/a.mobi"}));
    QCOMPARE(inputlist::itemBaseFolder(list, 1), fixture_->root() + "/F/y/");
    QCOMPARE(inputlist::itemBaseFolder(list, 2), fixture_->root() + "/F/x");
    // A file added on its own has no base folder.
    QCOMPARE(inputlist::itemBaseFolder(list, 3), QString());
    // topLevelItem counts from 0 while inputlist positions count from 1, so both name the same
    // first item.
    QCOMPARE(list.topLevelItem(0)->text(0), fixture_->root() + "/F/y/z/e.mobi");

    // Swapping the first and third items carries each one's base folder along with its text.
    inputlist::swapItems(*list.topLevelItem(0), *list.topLevelItem(2));
    QCOMPARE(inputlist::itemBaseFolder(list, 1), QString());
    QCOMPARE(inputlist::itemBaseFolder(list, 3), fixture_->root() + "/F/y/");
    QCOMPARE(inputlist::itemText(list, 3), fixture_->root() + "/F/y/z/e.mobi");
}

// The ticker counts event-loop turns that happen while the window is busy; a count above zero
// proves the listing lets events through.
void AddFolderTest::staysLiveAndBusyWhileAdding() {
    int ticksWhileBusy = 0;
    QTimer ticker;
    ticker.setInterval(0);
    connect(&ticker, &QTimer::timeout, this, [&] {
        if (isBusy(*fixture_->form))
            ++ticksWhileBusy;
    });
    fixture_->dialogs.answerInput("mobi");
    fixture_->dialogs.answerPickFolder(fixture_->root() + "/F");
    // The ticker is started from within the next scripted dialog, so it is already running when
    // the listing begins.
    fixture_->dialogs.whileNextShown([&] { ticker.start(); });
    clickAddFolder();
    QVERIFY(ticksWhileBusy > 0);
    QVERIFY(!isBusy(*fixture_->form));
    // Six items, the same files as the plain mobi row of the first test.
    QCOMPARE(fixture_->items().size(), 6);
}

// The listing lets window events through: what arrives then may add to the
// list after the listing, but may not start a second folder add or a run, nor
// remove anything.
void AddFolderTest::listingRefusesAnotherAddARunAndRemovals() {
    Form1& form = *fixture_->form;
    // late.mobi lies outside F, so only the drop can add it.
    test::makeTree(fixture_->root(), {"late.mobi"});
    // Appended directly, so the clear button and the Delete key have something they could remove.
    inputlist::append(*form.ListView1, fixture_->root() + "/first.mobi");
    QMimeData lateDrop;
    lateDrop.setUrls({QUrl::fromLocalFile(fixture_->root() + "/late.mobi")});
    test::OnceWhileBusy duringListing(form, [&] {
        form.PushButton4->click();
        form.PushButton2->click();
        form.PushButton6->click();
        form.ListView1->setCurrentItem(form.ListView1->topLevelItem(0));
        QTest::keyClick(form.ListView1, Qt::Key_Delete);
        // A drag enter precedes the drop, as a real drag would deliver.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &lateDrop, Qt::LeftButton, {});
        QCoreApplication::sendEvent(form.ListView1->viewport(), &enter);
        QDropEvent drop(QPoint(5, 5), Qt::CopyAction, &lateDrop, Qt::LeftButton, {});
        QCoreApplication::sendEvent(form.ListView1->viewport(), &drop);
    });
    fixture_->dialogs.answerInput("mobi");
    fixture_->dialogs.answerPickFolder(fixture_->root() + "/F");
    fixture_->dialogs.whileNextShown([&] { duringListing.start(); });
    clickAddFolder();
    // QTRY_COMPARE waits, because the late drop may finish after the click returns; eight items
    // are first.mobi, the six mobi files of F and late.mobi.
    QTRY_COMPARE(fixture_->items().size(), 8);

    QVERIFY(duringListing.acted);
    QCOMPARE(fixture_->items(),
             fixture_->below({"first.mobi", "F/.readonly.mobi", "F/a.mobi", "F/B.MOBI",
                              "F/draft~.mobi", "F/x/d.mobi", "F/y/z/e.mobi", "late.mobi"}));
    // Only the first add's two questions were asked, and no run said anything.
    QCOMPARE(fixture_->dialogs.shown().size(), 2);
    QVERIFY(!isBusy(form));
}

void AddFolderTest::addsFoldersNamedInAnyScript() {
    const QString f = fixture_->root() + "/F";
    test::makeTree(f, {QStringLiteral("Книги/a.mobi"), QStringLiteral("Author’s Books/b.mobi"),
                       QStringLiteral("Müller – Bücher/c.mobi"), QStringLiteral("书架/d.mobi"),
                       QStringLiteral("Ελληνικά/new\nline/e.mobi"), "what?/f.mobi"});
    // A name that is no UTF-8 cannot be handed on intact, nor anything below it.
    const test::NativeNamedFolder notUtf8(f, "latin1-\xe9t\xe9", "g.mobi");
    // Checked so the test cannot pass without that folder actually existing.
    QVERIFY(notUtf8.made());
    fixture_->dialogs.answerInput("mobi");
    fixture_->dialogs.answerPickFolder(f);
    clickAddFolder();
    // The what? folder and the non-UTF-8 folder add nothing; a folder name holding a newline is
    // kept intact.
    QCOMPARE(fixture_->items(),
             fixture_->below({"F/.readonly.mobi", "F/a.mobi", "F/B.MOBI", "F/draft~.mobi",
                              QStringLiteral("F/Author’s Books/b.mobi"),
                              QStringLiteral("F/Müller – Bücher/c.mobi"), "F/x/d.mobi",
                              QStringLiteral("F/Книги/a.mobi"), QStringLiteral("F/书架/d.mobi"),
                              "F/y/z/e.mobi", QStringLiteral("F/Ελληνικά/new\nline/e.mobi")}));
}

void AddFolderTest::addsNothingFromAFolderThatRefusesAccess() {
    // Access to F is refused for as long as this object lives.
    test::RefusedAccess refused(fixture_->root() + "/F");
    if (!refused.refused())
        QSKIP("this system does not let the test refuse itself access to a folder");
    fixture_->dialogs.answerInput("mobi");
    fixture_->dialogs.answerPickFolder(fixture_->root() + "/F");
    clickAddFolder();
    // A folder that cannot be read yields an empty list and no error report.
    QCOMPARE(fixture_->items(), QStringList());
    QVERIFY(fixture_->dialogs.errorReports().isEmpty());
    QVERIFY(!isBusy(*fixture_->form));
}

// step is the line number the report must name: 100 when the prompt fails, 104 when the picker
// fails.
void AddFolderTest::reportsAFailedStepAndGoesOn_data() {
    QTest::addColumn<bool>("pickerFails");
    QTest::addColumn<int>("step");
    QTest::newRow("extension prompt") << false << 100;
    QTest::newRow("folder picker") << true << 104;
}

void AddFolderTest::reportsAFailedStepAndGoesOn() {
    QFETCH(bool, pickerFails);
    QFETCH(int, step);
    // For the picker row the prompt must be answered first, so that the scripted failure falls on
    // the picker.
    if (pickerFails)
        fixture_->dialogs.answerInput("mobi");
    fixture_->dialogs.failNext(PermissionDenied);
    clickAddFolder();
    const QStringList reports = fixture_->dialogs.errorReports();
    QCOMPARE(reports.size(), 1);
    // The report begins with the error's text, then the handler and the step; QVERIFY2 prints the
    // actual report when this fails.
    QVERIFY2(reports.constFirst().startsWith(
                 QStringLiteral("Permission denied\r\nin Ferncastle2021/08/31.Form1."
                                "PushButton4_Click at line %1\r\rPlease email")
                     .arg(step)),
             qPrintable(reports.constFirst()));
    QVERIFY(fixture_->items().isEmpty());
    // A failed step still leaves the window idle.
    QVERIFY(!isBusy(*fixture_->form));
}

QTEST_MAIN(AddFolderTest)
#include "tst_addfolder.moc"
