/*
 * Checks the folder scanning helpers. ListFiles is tested for wildcard matching and for the bounds
 * of the NameArray it returns. IsExistingFile and HasUnusualCharacters are tested on single paths
 * and names. GetSubDirectories2016 is tested for the order, breadth and duplicate removal of the
 * folders it collects. Each test gets a fresh temporary root from init and builds its tree there
 * with the filetree helpers. cleanup fails any test that scripted dialog answers it did not use,
 * and the scanning tests also check that no dialog was shown.
 */
#include "core/failure.h"
#include "core/handledoperation.h"
#include "filesystem/folderscan.h"
#include "tests/filesystem/filetree.h"
#include "tests/support/scripteddialogs.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace quillbrook;

namespace {

QStringList namesOf(const NameArray& names) {
    return QStringList(names.begin(), names.end());
}

// A folder path below the root that is exactly the given length, ending with
// the separator, made of components short enough for the file system.
QString folderOfLength(const QString& root, qsizetype length) {
    // Components are 100 'd's plus a separator while more than 101 characters remain, and the last
    // component fills the rest exactly. Example with a 6-character root and length 259: 7, then
    // 108, then 209, and finally 49 'd's plus '/' give 259.
    QString path = root + QLatin1Char('/');
    while (path.size() < length) {
        const qsizetype room = length - path.size();
        const qsizetype component = room > 101 ? 100 : room - 1;
        path += QString(component, QLatin1Char('d')) + QLatin1Char('/');
    }
    return path;
}

} // namespace

class FolderScanTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listsMatchingFiles_data();
    void listsMatchingFiles();
    void emptyListingHasUpperBoundZero();
    void growsPastTheFirstHundredNames();
    void testsForExistingFiles_data();
    void testsForExistingFiles();
    void findsUnusualCharacters_data();
    void findsUnusualCharacters();

    void scansLevelByLevel();
    void passesOverFoldersItCannotHandle();
    void limitsThePathLength_data();
    void limitsThePathLength();
    void removesFoldersThatRefuseAccess_data();
    void removesFoldersThatRefuseAccess();
    void folderThatVanishesBeforeItOpensIsPassedOver();
    void goesRoundALinkLoopOnce();
    void entersEachFolderOnce_data();
    void entersEachFolderOnce();
    void entersEachFolderOfAFanOutOnce();
    void scansADeepChain();
    void stopsAtTheSystemsPathLimit();

private:
    QStringList scan(const QStringList& start);
    QStringList booksBelow(const QString& start);

    // Kept behind a pointer so that init can replace it with a new folder before every test
    // function.
    std::unique_ptr<QTemporaryDir> temp_;
    QString root_;
    test::ScriptedDialogs dialogs_;
    ProgramLifetime lifetime_;
};

void FolderScanTest::init() {
    temp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(temp_->isValid());
    root_ = temp_->path();
    dialogs_.forget();
}

void FolderScanTest::cleanup() {
    // Every scripted answer must have been consumed. Leftovers come back as a non-empty string and
    // fail the test.
    QCOMPARE(dialogs_.unusedAnswers(), QString());
}

QStringList FolderScanTest::scan(const QStringList& start) {
    // The scan extends the set in place, and the caller gets the whole set back as a plain list in
    // scan order.
    FolderSet set = start;
    GetSubDirectories2016(set, true, dialogs_, lifetime_);
    return set;
}

void FolderScanTest::listsMatchingFiles_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("expected");

    // In this row the match ignores letter case and includes hidden names and links to files. It
    // leaves out the dangling link and the folder named folder.mobi. The expected order shows
    // names sorted without regard to case.
    QTest::newRow("extension, any letter case, hidden files and links to files")
        << "*.mobi" << QStringList{".hidden.mobi", "a.mobi", "B.MOBI", "linked.mobi"};
    QTest::newRow("every file, with or without a dot")
        << "*.*"
        << QStringList{".hidden.mobi", "a.mobi", "B.MOBI", "c.epub", "linked.mobi", "noext"};
    QTest::newRow("single-character wildcard") << "?.epub" << QStringList{"c.epub"};
    // A pattern ending in ".*" also matches a name that has no dot at all.
    QTest::newRow("name.* matches the bare name") << "noext.*" << QStringList{"noext"};
    // The brackets are not a character class here, so a.mobi does not match.
    QTest::newRow("brackets are plain characters") << "[a].mobi" << QStringList{};
}

void FolderScanTest::listsMatchingFiles() {
    QFETCH(QString, pattern);
    QFETCH(QStringList, expected);
    test::makeTree(root_, {"a.mobi", "B.MOBI", "c.epub", ".hidden.mobi", "noext", "folder.mobi/"});
    test::makeLink(root_ + "/a.mobi", root_ + "/linked.mobi");
    test::makeLink(root_ + "/missing.mobi", root_ + "/dangling.mobi");

    QCOMPARE(namesOf(ListFiles(root_, pattern)), expected);
    // A trailing separator on the folder must give the same listing.
    QCOMPARE(namesOf(ListFiles(root_ + '/', pattern)), expected);
}

void FolderScanTest::emptyListingHasUpperBoundZero() {
    for (const QString& folder : {root_, root_ + "/missing"}) {
        const NameArray names = ListFiles(folder, "*.*");
        // An empty listing, whether from an empty folder or a missing one, has both bounds at 0.
        // Index 0 still reads as an empty string, while index 1 raises Failure.
        QCOMPARE(names.upperBound(), 0);
        QCOMPARE(names.lowerBound(), 0);
        QCOMPARE(names.at(0), QString());
        QVERIFY(names.begin() == names.end());
        QVERIFY_THROWS_EXCEPTION(Failure, names.at(1));
    }
}

void FolderScanTest::growsPastTheFirstHundredNames() {
    QStringList files;
    for (int i = 1; i <= 101; ++i)
        files << QStringLiteral("book%1.mobi").arg(i, 3, 10, QLatin1Char('0'));
    test::makeTree(root_, files);
    const NameArray names = ListFiles(root_, "*.mobi");
    // A non-empty listing counts from 1: 101 names give bounds 1 and 101, and indexes 0 and 102
    // raise Failure.
    QCOMPARE(names.lowerBound(), 1);
    QCOMPARE(names.upperBound(), 101);
    QCOMPARE(names.at(1), QStringLiteral("book001.mobi"));
    QCOMPARE(names.at(101), QStringLiteral("book101.mobi"));
    QVERIFY_THROWS_EXCEPTION(Failure, names.at(0));
    QVERIFY_THROWS_EXCEPTION(Failure, names.at(102));
}

void FolderScanTest::testsForExistingFiles_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("expected");
    QTest::newRow("readable file") << "file.mobi" << true;
    QTest::newRow("link to a file") << "link" << true;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("missing path") << "missing" << false;
    QTest::newRow("dangling link") << "dangling" << false;
}

void FolderScanTest::testsForExistingFiles() {
    QFETCH(QString, entry);
    QFETCH(bool, expected);
    test::makeTree(root_, {"file.mobi", "folder/"});
    test::makeLink(root_ + "/file.mobi", root_ + "/link");
    test::makeLink(root_ + "/gone", root_ + "/dangling");
    QCOMPARE(IsExistingFile(root_ + '/' + entry), expected);
    // An empty path is never an existing file, whatever the row is.
    QVERIFY(!IsExistingFile(QString()));
}

void FolderScanTest::findsUnusualCharacters_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("expected");
    // Across these rows only byte sequences that are not valid UTF-8 count as unusual. Valid UTF-8
    // in any script, outside the basic plane, a question mark or a control character does not.
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("plain") << QByteArray("Books 2021 (old)") << false;
    QTest::newRow("accented Latin") << QStringLiteral("Café naïve ÿ").toUtf8() << false;
    QTest::newRow("typographic apostrophe and dash")
        << QStringLiteral("Author’s Books – Müller").toUtf8() << false;
    QTest::newRow("Cyrillic") << QStringLiteral("Книги").toUtf8() << false;
    QTest::newRow("CJK") << QStringLiteral("书架").toUtf8() << false;
    QTest::newRow("outside the basic plane") << QStringLiteral("a\U0001F4DA").toUtf8() << false;
    QTest::newRow("question mark") << QByteArray("what?") << false;
    QTest::newRow("control character") << QByteArray("tab\there") << false;
    QTest::newRow("Latin-1 byte") << QByteArray("caf\xe9") << true;
    QTest::newRow("cut-off sequence") << QByteArray("a\xd0") << true;
    QTest::newRow("over-long encoding of /") << QByteArray("a\xc0\xaf"
                                                           "b")
                                             << true;
    QTest::newRow("encoded surrogate") << QByteArray("a\xed\xa0\x80") << true;
}

void FolderScanTest::findsUnusualCharacters() {
    QFETCH(QByteArray, name);
    QFETCH(bool, expected);
    QCOMPARE(HasUnusualCharacters(name), expected);
}

void FolderScanTest::scansLevelByLevel() {
    test::makeTree(root_, {"F/y/y1/", "F/x/x1/", "F/x/a.mobi"});
    const QString f = root_ + "/F/";
    // The folders come level by level: the start folder, then its children sorted by name, then
    // their children. Every entry ends with a separator.
    QCOMPARE(scan({f}), (QStringList{f, f + "x/", f + "y/", f + "x/x1/", f + "y/y1/"}));
    QVERIFY(dialogs_.shown().isEmpty());
}

void FolderScanTest::passesOverFoldersItCannotHandle() {
    test::makeTree(root_, {QStringLiteral("F/书架/inner/"), "F/.hidden/inner/", "F/what?/",
                           "F/plain/", QStringLiteral("F/Книги/"), "F/new\nline/"});
    const test::NativeNamedFolder notUtf8(root_ + "/F", "caf\xe9", "inner.mobi");
    QVERIFY(notUtf8.made());
    const QString f = root_ + "/F/";
    QCOMPARE(scan({f}), (QStringList{f, f + ".hidden/", f + "new\nline/", f + "plain/",
                                     f + QStringLiteral("Книги/"), f + QStringLiteral("书架/"),
                                     f + ".hidden/inner/", f + QStringLiteral("书架/inner/")}));
}

// The system's limit holds, not the 260 characters of old: a folder path the
// system can open is searched.
void FolderScanTest::limitsThePathLength_data() {
    QTest::addColumn<int>("length");
    // The lengths lie on both sides of 260 and far beyond it. Each is checked against the exact
    // string length built by folderOfLength.
    QTest::newRow("259 characters") << 259;
    QTest::newRow("260 characters") << 260;
    QTest::newRow("1000 characters") << 1000;
    QTest::newRow("4000 characters") << 4000;
}

void FolderScanTest::limitsThePathLength() {
    QFETCH(int, length);
    const QString folder = folderOfLength(root_, length);
    QCOMPARE(folder.size(), length);
    QVERIFY(QDir().mkpath(folder + "s"));
    // Only the start folder and its one child are expected. The chain of 'd' folders above it is
    // never listed.
    QCOMPARE(scan({folder}), (QStringList{folder, folder + "s/"}));
}

void FolderScanTest::removesFoldersThatRefuseAccess_data() {
    QTest::addColumn<QString>("refusing");
    QTest::addColumn<QStringList>("expected");
    // Refusing the start folder F drops it and everything under it. Refusing F/x drops x and x1
    // but keeps F and y. Folders from both start folders are interleaved level by level.
    QTest::newRow("start folder") << "F" << QStringList{"G/", "G/g/"};
    QTest::newRow("sub-folder") << "F/x" << QStringList{"F/", "G/", "F/y/", "G/g/", "F/y/y1/"};
}

void FolderScanTest::removesFoldersThatRefuseAccess() {
    QFETCH(QString, refusing);
    QFETCH(QStringList, expected);
    test::makeTree(root_, {"F/x/x1/", "F/y/y1/", "G/g/"});
    test::RefusedAccess refused(root_ + '/' + refusing);
    // If the refusal did not take effect, there would be nothing to observe, so the test is
    // skipped.
    if (!refused.refused())
        QSKIP("this system does not let the test refuse itself access to a folder");
    const QStringList set = scan({root_ + "/F/", root_ + "/G/"});
    QStringList relative;
    for (const QString& folder : set)
        relative << folder.mid(root_.size() + 1);
    QCOMPARE(relative, expected);
    QVERIFY(dialogs_.shown().isEmpty());
}

void FolderScanTest::folderThatVanishesBeforeItOpensIsPassedOver() {
    // The folder vanishes while the scan lets the window handle its events,
    // after it was found and before it is opened.
    test::makeTree(root_, {"F/x/"});
    const QString f = root_ + "/F/";
    // The removal runs when the scan processes events. F is given twice, and the expected single F
    // shows that the duplicate is dropped and the vanished child is left out without an error
    // report.
    QTimer::singleShot(0, this, [&] { QDir(f).removeRecursively(); });
    QCOMPARE(scan({f, f}), QStringList{f});
    QCOMPARE(dialogs_.errorReports(), QStringList());
}

void FolderScanTest::goesRoundALinkLoopOnce() {
    test::makeTree(root_, {"F/a/one.mobi", "F/b/two.mobi", "F/c/three.mobi"});
    const QString f = root_ + "/F/";
    // Three kinds of loop are made: an absolute link back to F, a relative "." link to b itself,
    // and "../.." from c up to F. Each book must still be listed exactly once.
    test::makeLink(root_ + "/F", f + "a/back");
    test::makeLink(".", f + "b/self");
    test::makeLink("../..", f + "c/up");
    QStringList files;
    for (const QString& folder : scan({f}))
        for (const QString& name : ListFiles(folder, "*.mobi"))
            files << folder.mid(f.size()) + name;
    QCOMPARE(files, (QStringList{"a/one.mobi", "b/two.mobi", "c/three.mobi"}));
}

QStringList FolderScanTest::booksBelow(const QString& start) {
    QStringList books;
    for (const QString& folder : scan({start}))
        for (const QString& name : ListFiles(folder, "*.mobi"))
            books << folder.mid(start.size()) + name;
    return books;
}

void FolderScanTest::entersEachFolderOnce_data() {
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("a link to a folder beside it")
        << QStringList{"a/one.mobi", "b/two.mobi"} << QStringList{"a/tob -> ../b"}
        << QStringList{"a/one.mobi", "b/two.mobi"};
    // The link "a" sorts before the folder x, so the book is reached and named through the link.
    // x/y is passed over when it comes up later.
    QTest::newRow("a link reached before the folder it leads to")
        << QStringList{"x/y/one.mobi"} << QStringList{"a -> x/y"} << QStringList{"a/one.mobi"};
    QTest::newRow("two links to one folder")
        << QStringList{"shelf/one.mobi"} << QStringList{"p -> shelf", "q -> shelf"}
        << QStringList{"p/one.mobi"};
}

// A folder reached again through a link is passed over, wherever the link is.
void FolderScanTest::entersEachFolderOnce() {
    QFETCH(QStringList, tree);
    QFETCH(QStringList, links);
    QFETCH(QStringList, expected);
    const QString f = root_ + "/F/";
    test::makeTree(f, tree);
    for (const QString& link : links)
        test::makeLink(link.section(" -> ", 1), f + link.section(" -> ", 0, 0));
    QCOMPARE(booksBelow(f), expected);
    QVERIFY(dialogs_.shown().isEmpty());
}

// Fifteen folders each linking twice to the next once made 32,767 copies of
// the last one; each is entered once.
void FolderScanTest::entersEachFolderOfAFanOutOnce() {
    test::makeFanOutChain(root_, 15);
    QStringList books = booksBelow(root_ + '/');
    // Fifteen books with no duplicates, the first being L1/1.mobi once sorted, shows that each
    // folder of the chain was entered once.
    QCOMPARE(books.size(), 15);
    books.sort();
    QCOMPARE(books.constFirst(), QStringLiteral("L1/1.mobi"));
    QCOMPARE(books.removeDuplicates(), 0);
}

// Two thousand nested folders are scanned in order, with the links at the
// bottom that lead back up to the start, above it and to the root caught.
void FolderScanTest::scansADeepChain() {
    const QString bottom = test::makeDeepChain(root_, 2000, {"book.mobi"});
    // An empty path means the chain could not be built.
    QVERIFY(!bottom.isEmpty());
    const QString start = root_ + "/d/";
    test::makeLink(start, bottom + "/toStart");
    test::makeLink(start + "d/d/", bottom + "/toMiddle");
    test::makeLink(root_, bottom + "/aboveStart");
    test::makeLink("/", bottom + "/toRoot");
    const QStringList set = scan({start});
    QCOMPARE(set.size(), 2000);
    // Each level adds "d/", two characters, so entry n is the start length plus 2n. The four links
    // at the bottom must add no entries.
    for (qsizetype level = 0; level < set.size(); ++level)
        QCOMPARE(set.at(level).size(), start.size() + 2 * level);
    QCOMPARE(set.constLast(), bottom + '/');
    QCOMPARE(namesOf(ListFiles(set.constLast(), "*.mobi")), QStringList{"book.mobi"});
    QVERIFY(dialogs_.shown().isEmpty());
    test::removeDeepChain(root_);
}

// A sub-folder whose path with the separator does not fit the system's limit
// is not taken, as the folder above it is.
void FolderScanTest::stopsAtTheSystemsPathLimit() {
    const QString folder = folderOfLength(root_, 4092);
    QVERIFY(QDir().mkpath(folder + "s/t"));
    // 4092 characters plus "s/t/" give 4096 bytes when encoded. "s/" at 4094 bytes is taken and
    // "t/" is not.
    QCOMPARE(QFile::encodeName(folder + "s/t/").size(), 4096);
    QCOMPARE(scan({folder}), (QStringList{folder, folder + "s/"}));
}

QTEST_GUILESS_MAIN(FolderScanTest)
#include "tst_folderscan.moc"
