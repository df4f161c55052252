/*
 * Tests whole-library runs through ConversionFixture, which drives the real form with canned
 * dialog answers and a fake Calibre. init allows one conversion at a time, sets the output folder
 * to "out/" and turns on Keep sub-folders. Each test writes books, adds them with addFolder or
 * fx_->add, presses convert, and checks the files below the output folder, the final message and
 * the fake's calls. cleanup then requires every canned answer to be used, no error reports and an
 * empty temporary folder, so a test that leaves any of these fails there.
 */
#include "filelist/inputlist.h"
#include "tests/conversion/conversionfixture.h"
#include "tests/support/otheruser.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testfiles.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <fcntl.h>
#include <sys/stat.h>

using namespace quillbrook;

namespace {

// The last line of the summary when exactly one book was skipped as already converted; three tests
// reuse it.
const QString skippedOne =
    QStringLiteral("1 file was skipped, because its EPUB is newer than the book.");

// Sets a file's modification time to the given seconds after the epoch.
bool setModified(const QString& path, qint64 seconds) {
    // Both the access and the modification time get the value. Flags of 0 follow symbolic links,
    // so on a link the target's time changes.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    return utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

// Every file below the folder, as paths relative to it, sorted.
QStringList filesBelow(const QString& folder) {
    QStringList found;
    QDir dir(folder);
    // QDir::Files and QDir::Dirs include links, and isDir follows them, so a link to a folder is
    // descended into. An empty folder adds nothing, so an empty list means no files, even when
    // folders exist.
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (entry.isDir()) {
            for (const QString& below : filesBelow(entry.filePath()))
                found.append(entry.fileName() + QLatin1Char('/') + below);
        } else {
            found.append(entry.fileName());
        }
    }
    found.sort();
    return found;
}

} // namespace

// Whole libraries: the folder tree kept below the output folder, books
// already converted skipped, books added during a run converted.
class LibraryRunTest : public QObject {
    Q_OBJECT

private:
    // Made anew in init and moved out in cleanup, so each test gets a fresh fixture.
    std::unique_ptr<test::ConversionFixture> fx_;
    QString output_;

    // Adds every file of the folder's tree as "Add All MOBI File(s) In Folder" does.
    void addFolder(const QString& folder) {
        // Both answers are queued before the click that asks for them; cleanup fails if either is
        // left unused.
        fx_->dialogs().answerInput(QStringLiteral("mobi"));
        fx_->dialogs().answerPickFolder(folder);
        fx_->form().PushButton4->click();
    }
    // Every book holds "convert", which the fake writes into the EPUB, as skipRule checks through
    // readAll.
    QString book(const QString& relativePath) { return fx_->write(relativePath, "convert"); }

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void subfoldersAreKept_data();
    void subfoldersAreKept();
    void subfoldersAreKeptOnlyWhenSavingToTheFolder();
    void subfolderThatCannotBeMadeFailsOnlyItsBook_data();
    void subfolderThatCannotBeMadeFailsOnlyItsBook();
    void foreignSubfolderIsRefused();
    void skipRule_data();
    void skipRule();
    void stoppedRunIsResumedByRunningItAgain();
    void booksAddedDuringARunAreConverted();
    void failedBooksAreSkippedUntilTheyChange();
};

void LibraryRunTest::initTestCase() {
    quillbrook::test::installEnglishTexts();
}

void LibraryRunTest::init() {
    fx_ = std::make_unique<test::ConversionFixture>();
    fx_->useFakeCalibre();
    // One conversion at a time keeps the order of the books, and therefore the progress values
    // that the tests react to (25, 50, 75), predictable.
    test::storeSetting(QStringLiteral("SimultaneousConversions"), QStringLiteral("1"));
    // The trailing "/" matters: the expected messages join this path directly with "Austen/".
    output_ = fx_->files() + QStringLiteral("/out/");
    QVERIFY(QDir().mkpath(output_));
    fx_->form().setText1(output_);
    fx_->form().KeepSubfolders->setChecked(true);
}

void LibraryRunTest::cleanup() {
    // The fixture is moved out first, so it is destroyed at the end of cleanup even when a
    // QCOMPARE there returns early.
    const auto fx = std::move(fx_);
    QCOMPARE(fx->dialogs().unusedAnswers(), QString());
    QCOMPARE(fx->dialogs().errorReports(), QStringList());
    QCOMPARE(fx->leftInTemporaryFolder(), QStringList());
}

void LibraryRunTest::subfoldersAreKept_data() {
    QTest::addColumn<QStringList>("folders");     // added as folders, below the test's folder
    QTest::addColumn<QStringList>("books");       // written below the test's folder
    QTest::addColumn<QStringList>("singleBooks"); // added on their own
    QTest::addColumn<QStringList>("expected");    // below the output folder

    QTest::newRow("nested and top level")
        << QStringList{"Books"}
        << QStringList{"Books/Austen/Emma.mobi", "Books/Austen/Early/Juvenilia.mobi",
                       "Books/Top.mobi"}
        << QStringList{}
        << QStringList{"Austen/Early/Juvenilia.epub", "Austen/Emma.epub", "Top.epub"};
    // Loose/Alone.mobi is added on its own, so it lands in the output folder itself and its folder
    // "Loose" is not kept.
    QTest::newRow("single files go to the output folder itself")
        << QStringList{"Books"} << QStringList{"Books/Austen/Emma.mobi", "Loose/Alone.mobi"}
        << QStringList{"Loose/Alone.mobi"} << QStringList{"Alone.epub", "Austen/Emma.epub"};
    // Both folders give "Austen/Emma.epub", so the second is renamed "Emma (2).epub";
    // Two/Other/Emma.mobi has no clash.
    QTest::newRow("two folders with equal relative paths meet the (2) rule")
        << QStringList{"One", "Two"}
        << QStringList{"One/Austen/Emma.mobi", "Two/Austen/Emma.mobi", "Two/Other/Emma.mobi"}
        << QStringList{}
        << QStringList{"Austen/Emma (2).epub", "Austen/Emma.epub", "Other/Emma.epub"};
}

void LibraryRunTest::subfoldersAreKept() {
    QFETCH(QStringList, folders);
    QFETCH(QStringList, books);
    QFETCH(QStringList, singleBooks);
    QFETCH(QStringList, expected);
    for (const QString& each : books)
        book(each);
    for (const QString& folder : folders)
        addFolder(fx_->files() + QLatin1Char('/') + folder);
    for (const QString& single : singleBooks)
        fx_->add({fx_->files() + QLatin1Char('/') + single});

    fx_->press();

    QCOMPARE(filesBelow(output_), expected);
    QVERIFY(fx_->dialogs().messages().constFirst().startsWith(QStringLiteral("Done.")));
    QVERIFY(!fx_->dialogs().messages().constFirst().contains(QStringLiteral("These files:")));
}

void LibraryRunTest::subfoldersAreKeptOnlyWhenSavingToTheFolder() {
    const QString emma = book(QStringLiteral("Books/Austen/Emma.mobi"));
    addFolder(fx_->files() + QStringLiteral("/Books"));
    // With this option the EPUB goes next to its book and Keep sub-folders is disabled, so nothing
    // appears below the output folder and the MOBI stays.
    fx_->form().Option2->click();
    QVERIFY(!fx_->form().KeepSubfolders->isEnabled());

    fx_->press();

    QVERIFY(QFile::exists(fx_->files() + QStringLiteral("/Books/Austen/Emma.epub")));
    QCOMPARE(filesBelow(output_), QStringList());
    QVERIFY(QFile::exists(emma));
}

void LibraryRunTest::subfolderThatCannotBeMadeFailsOnlyItsBook_data() {
    QTest::addColumn<QString>("inTheWay"); // "file", "link" or "unwritable"
    QTest::addColumn<QString>("failedFolder");
    QTest::addColumn<QString>("why");
    const QString noFolder = QStringLiteral("something that is no folder stands in its place");
    QTest::newRow("a file stands in its place") << "file"
                                                << "Austen/" << noFolder;
    QTest::newRow("a link stands in its place") << "link"
                                                << "Austen/" << noFolder;
    QTest::newRow("a folder above refuses it") << "unwritable"
                                               << "Austen/Early/"
                                               << "Permission denied";
}

void LibraryRunTest::subfolderThatCannotBeMadeFailsOnlyItsBook() {
    QFETCH(QString, inTheWay);
    QFETCH(QString, failedFolder);
    QFETCH(QString, why);
    // The superuser ignores permission bits, so the refusal this row needs could not happen.
    if (inTheWay == "unwritable" && geteuid() == 0)
        QSKIP("the superuser writes into any folder");
    const QString emma = book(QStringLiteral("Books/Austen/Early/Emma.mobi"));
    book(QStringLiteral("Books/Top.mobi"));
    addFolder(fx_->files() + QStringLiteral("/Books"));
    const QString elsewhere = fx_->files() + QStringLiteral("/elsewhere");
    QVERIFY(QDir().mkpath(elsewhere));
    // A file or a link takes the place of "Austen" itself. The read-only folder does exist, so it
    // is the making of "Austen/Early" that fails, as failedFolder says.
    if (inTheWay == "file")
        test::writeFile(output_ + QStringLiteral("Austen"), "not a folder");
    else if (inTheWay == "link")
        QVERIFY(QFile::link(elsewhere, output_ + QStringLiteral("Austen")));
    else
        QVERIFY(
            QDir().mkdir(output_ + QStringLiteral("Austen"), QFile::ReadOwner | QFile::ExeOwner));

    fx_->press();
    // Write permission is given back before any check, so a failing check cannot keep the test's
    // folder from being removed.
    QFile::setPermissions(output_ + QStringLiteral("Austen"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Only Emma's folder fails, and with the reason given. Top.epub is still made, and elsewhere
    // stays empty, so nothing was written through the link.
    QCOMPARE(fx_->dialogs().messages(),
             QStringList{test::doneWithFailures(
                 QStringLiteral("\r\n%1 Error: the folder \"%2%3\" could not be made (%4).")
                     .arg(emma, output_, failedFolder, why),
                 1)});
    QVERIFY(QFile::exists(output_ + QStringLiteral("Top.epub")));
    QCOMPARE(filesBelow(elsewhere), QStringList());
}

// A kept sub-folder that another user made first is no place for the
// user's EPUBs: that user could replace them there.
void LibraryRunTest::foreignSubfolderIsRefused() {
    const test::OtherUser other;
    if (!other.made())
        QSKIP("a second user can be made only by the superuser (useradd)");
    const QString emma = book(QStringLiteral("Books/Austen/Emma.mobi"));
    book(QStringLiteral("Books/Top.mobi"));
    addFolder(fx_->files() + QStringLiteral("/Books"));
    const QString foreign = output_ + QStringLiteral("Austen");
    QVERIFY(QDir().mkdir(foreign));
    // Made by this user and then handed to the other user, so "Austen" exists but is not the
    // user's own.
    QVERIFY(other.own(foreign));

    fx_->press();

    QCOMPARE(fx_->dialogs().messages(),
             QStringList{test::doneWithFailures(
                 QStringLiteral("\r\n%1 Error: the folder \"%2Austen/\" belongs to another user, "
                                "who could replace what is saved in it.")
                     .arg(emma, output_),
                 1)});
    QCOMPARE(filesBelow(foreign), QStringList());
    QVERIFY(QFile::exists(output_ + QStringLiteral("Top.epub")));
}

void LibraryRunTest::skipRule_data() {
    // "file", "none", "folder", "not an EPUB", "another user's" or "link"
    QTest::addColumn<QString>("atOutput");
    QTest::addColumn<int>("outputAge"); // seconds after the book's time
    QTest::addColumn<bool>("skipped");
    // Only a regular EPUB-shaped file of the user's own that is strictly newer than the book is
    // skipped. Equal times, anything else in its place, another owner or a link all convert again.
    QTest::newRow("newer EPUB") << "file" << 60 << true;
    QTest::newRow("equal times") << "file" << 0 << false;
    QTest::newRow("older EPUB") << "file" << -60 << false;
    QTest::newRow("missing EPUB") << "none" << 0 << false;
    QTest::newRow("a folder in place of the EPUB") << "folder" << 60 << false;
    QTest::newRow("a newer file that is no EPUB") << "not an EPUB" << 60 << false;
    QTest::newRow("another user's newer EPUB") << "another user's" << 60 << false;
    QTest::newRow("a link to the user's newer EPUB") << "link" << 60 << false;
}

void LibraryRunTest::skipRule() {
    QFETCH(QString, atOutput);
    QFETCH(int, outputAge);
    QFETCH(bool, skipped);
    const QString emma = book(QStringLiteral("Books/Austen/Emma.mobi"));
    addFolder(fx_->files() + QStringLiteral("/Books"));
    fx_->form().SkipConverted->setChecked(true);
    const QString epub = output_ + QStringLiteral("Austen/Emma.epub");
    QVERIFY(QDir().mkpath(output_ + QStringLiteral("Austen")));
    // A fixed book time, so every EPUB time is set exactly outputAge seconds from it.
    constexpr qint64 bookTime = 1'700'000'000;
    QVERIFY(setModified(emma, bookTime));
    // epubShaped gives content that passes as an EPUB; the "twelve bytes" below do not.
    const QByteArray earlier = test::epubShaped("converted earlier");
    const test::OtherUser other;
    if (atOutput == "another user's" && !other.made())
        QSKIP("a second user can be made only by the superuser (useradd)");
    if (atOutput == "link") {
        // The link target lies outside the output folder, belongs to the user and is newer, yet
        // the book is still converted. setModified follows the link, so the time lands on the
        // target.
        const QString usersOwn = fx_->files() + QStringLiteral("/Emma.epub");
        test::writeFile(usersOwn, earlier);
        QVERIFY(setModified(usersOwn, bookTime + outputAge));
        QVERIFY(QFile::link(usersOwn, epub));
    } else if (atOutput != "none" && atOutput != "folder") {
        test::writeFile(epub, atOutput == "not an EPUB" ? QByteArray("twelve bytes") : earlier);
        QVERIFY(setModified(epub, bookTime + outputAge));
        // Short-circuits: ownership is handed over only in the "another user's" row, and only that
        // row checks that it worked.
        QVERIFY(atOutput != "another user's" || other.own(epub));
    } else if (atOutput == "folder") {
        // A folder named Emma.epub: the book is tried, and its failure is listed under "These
        // files:".
        QVERIFY(QDir().mkpath(epub));
        QVERIFY(setModified(epub, bookTime + outputAge));
    }

    fx_->press();

    // A skipped book never reaches the fake, so its call count tells skip from convert.
    QCOMPARE(fx_->fakeCalls().size(), skipped ? 0 : 1);
    const QString message = fx_->dialogs().messages().constFirst();
    if (skipped) {
        QCOMPARE(message, QStringLiteral("Done.\r\n0 of 1 file was converted.\r\n") + skippedOne);
        QCOMPARE(test::readAll(epub), earlier);
    } else if (atOutput == "folder") {
        QVERIFY(message.startsWith(
            QStringLiteral("Done.\r\n0 of 1 file was converted.\r\n\r\nThese files:\r\n\r\n") +
            emma));
    } else {
        QCOMPARE(message, test::doneAllConverted(1));
        QCOMPARE(test::readAll(epub), QByteArray("convert"));
    }
    // The progress bar is back at 0 after the run, whichever way each row went.
    QCOMPARE(fx_->form().ProgressBar1->value(), 0);
}

// A stopped run leaves EPUB files only for the books it converted: run again
// with "Skip books already converted", it converts exactly the others.
void LibraryRunTest::stoppedRunIsResumedByRunningItAgain() {
    QStringList books;
    for (const char* name : {"a", "b", "c", "d"})
        books << fx_->write(QStringLiteral("Books/%1.mobi").arg(QLatin1String(name)),
                            name == QByteArray("b") ? "sleep 2" : "epub\n" + test::epubShaped());
    addFolder(fx_->files() + QStringLiteral("/Books"));
    for (const QString& each : books)
        QVERIFY(setModified(each, 1'700'000'000));
    fx_->form().SkipConverted->setChecked(true);
    connect(
        fx_->form().ProgressBar1, &QProgressBar::valueChanged, &fx_->form(),
        [this](int value) {
            // 25 is 1 of 4 done. The queued connection makes the stop, confirmed with Yes, happen
            // from the event loop rather than inside the progress signal.
            if (value == 25) {
                fx_->dialogs().answerMessage(Dialogs::Answer::Yes);
                fx_->form().PushButton2->click();
            }
        },
        Qt::QueuedConnection);

    fx_->press();
    QCOMPARE(filesBelow(output_), QStringList{"a.epub"});
    const QString stopped = fx_->dialogs().messages().constLast();
    // a converted, b stopped while running, c and d never started; d must not be reported as a
    // failure.
    QVERIFY2(stopped.startsWith(QStringLiteral("Stopped.\r\n1 of 4 files were converted.\r\n2 "
                                               "files were not started, because the run was "
                                               "stopped.\r\n")) &&
                 !stopped.contains(books[3]),
             qPrintable(stopped));
    const qsizetype callsBefore = fx_->fakeCalls().size();
    // Without this the second run would be stopped again at 25.
    fx_->form().ProgressBar1->disconnect(&fx_->form());
    // Lets messages() hold only the second run's summary, which is compared whole below.
    fx_->dialogs().forget();
    test::writeFile(books[1], "epub\n" + test::epubShaped());
    // b, c and d all keep the time 1,700,000,000 and have no EPUB. a.epub was written during the
    // first run, later than that, so only a is skipped: three more calls.
    QVERIFY(setModified(books[1], 1'700'000'000));

    fx_->press();

    QCOMPARE(filesBelow(output_), (QStringList{"a.epub", "b.epub", "c.epub", "d.epub"}));
    QCOMPARE(fx_->fakeCalls().size(), callsBefore + 3);
    QCOMPARE(fx_->dialogs().messages(),
             QStringList{QStringLiteral("Done.\r\n3 of 4 files were converted.\r\n") + skippedOne});
}

// "Skip books that failed before, unless changed": a book that failed in an
// earlier run is passed over and counted while it stays as it was, and
// tried again once it has changed.
void LibraryRunTest::failedBooksAreSkippedUntilTheyChange() {
    const QString broken = fx_->write(QStringLiteral("Books/broken.mobi"), "fail\nbroken");
    book(QStringLiteral("Books/good.mobi"));
    addFolder(fx_->files() + QStringLiteral("/Books"));
    // The failure is remembered together with the book as it was at this time.
    QVERIFY(setModified(broken, 1'700'000'000));
    fx_->press();
    QVERIFY(fx_->dialogs().messages().constLast().contains(broken + " Error: "));
    fx_->form().SkipFailed->setChecked(true);
    fx_->dialogs().forget();
    const qsizetype callsBefore = fx_->fakeCalls().size();

    fx_->press();

    // broken is passed over and good converts again, because SkipConverted is off: one more call.
    QCOMPARE(fx_->fakeCalls().size(), callsBefore + 1);
    QCOMPARE(fx_->dialogs().messages(),
             QStringList{QStringLiteral("Done.\r\n1 of 2 files were converted.\r\n1 file was "
                                        "skipped, because it failed before and has not "
                                        "changed.")});
    // Sixty seconds later counts as changed, so both books are tried: two more calls, callsBefore
    // + 3.
    QVERIFY(setModified(broken, 1'700'000'060));
    fx_->dialogs().forget();

    fx_->press();

    QCOMPARE(fx_->fakeCalls().size(), callsBefore + 3);
    QVERIFY(fx_->dialogs().messages().constLast().contains(broken + " Error: "));
}

void LibraryRunTest::booksAddedDuringARunAreConverted() {
    // Off, so every EPUB goes straight into the output folder.
    fx_->form().KeepSubfolders->setChecked(false);
    const QString added = book(QStringLiteral("added.mobi"));
    fx_->add({book(QStringLiteral("a.mobi")), book(QStringLiteral("b.mobi"))});
    QList<int> values;
    connect(
        fx_->form().ProgressBar1, &QProgressBar::valueChanged, &fx_->form(),
        [&](int value) {
            // On the first progress change (a done, 1 of 2 = 50), the same book is added twice. b
            // then makes 2 of 4, still 50, which emits nothing, so the values seen are 50, 75, 100
            // and the reset to 0.
            if (values.isEmpty())
                fx_->add({added, added});
            values << value;
        },
        Qt::QueuedConnection);

    fx_->press();

    QCOMPARE(values, (QList<int>{50, 75, 100, 0}));
    QCOMPARE(fx_->fakeCalls().size(), 4);
    // The two additions of one file are both converted, the second as "added (2).epub": four fake
    // calls in all.
    QCOMPARE(filesBelow(output_),
             (QStringList{"a.epub", "added (2).epub", "added.epub", "b.epub"}));
    const QString message = fx_->dialogs().messages().constFirst();
    QVERIFY(message.startsWith(QStringLiteral("Done.")));
    QVERIFY2(message.contains(added + QStringLiteral(" -> added (2).epub")), qPrintable(message));
}

QTEST_MAIN(LibraryRunTest)
#include "tst_libraryrun.moc"
