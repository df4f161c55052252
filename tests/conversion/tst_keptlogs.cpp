/*
 * Tests KeptLogs and keptLogsFolder against a fresh temporary folder for each test. Each test
 * writes numbered converter logs into that folder with writeLog, hands them to a KeptLogs built
 * with the fixed run start, and then checks the folder tree left behind. The data-driven test sets
 * XDG_STATE_HOME, which picks the logs folder, and restores it afterwards. The tests expect that a
 * run's folder is named from its start time, is made only once a non-empty log is kept, and that
 * older run folders are then pruned down to keptLogRuns.
 */
#include "conversion/reasons/keptlogs.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace quillbrook;
using test::readFile;
using test::writeFile;

namespace {

// Every KeptLogs here gets this start time, so its run folder name is predictable: 2024-05-01
// 14:03:22 becomes "2024-05-01_14-03-22".
const QDateTime runStart(QDate(2024, 5, 1), QTime(14, 3, 22));

// Lists hidden and system entries as well, sorted by name, so a comparison also sees anything
// unexpected that KeptLogs leaves behind, such as a dangling link.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A null array, which is what qgetenv returns for an unset variable, unsets the variable; any
// other array is set, the empty one included. Without this distinction the "unset" and "empty"
// rows would test the same thing.
void putBack(const char* name, const QByteArray& saved) {
    if (saved.isNull())
        qunsetenv(name);
    else
        qputenv(name, saved);
}

} // namespace

// The converter's logs of a run's failed books: where they go, their names,
// and how many runs' folders stay.
class KeptLogsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void folderFollowsTheStateFolder_data();
    void folderFollowsTheStateFolder();
    void nothingIsMadeUntilALogIsKept();
    void eachLogIsANewFileNamedAfterItsBook();
    void aLongBookNameStillMakesAFileName();
    void runsStartedInOneSecondGetFoldersOfTheirOwn();
    void onlyTheNewestRunsStay();

private:
    QString writeLog(const QByteArray& content);

    // Replaced in init, so each test starts with an empty folder and the previous folder is
    // removed along with its QTemporaryDir.
    std::unique_ptr<QTemporaryDir> dir_;
    // Not reset in init, so the numbers keep climbing across tests; names only need to be unique
    // within one test's folder.
    int logs_ = 0;
};

void KeptLogsTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
}

QString KeptLogsTest::writeLog(const QByteArray& content) {
    // Each call writes debug-N.txt with the next N, so the logs of one test never overwrite each
    // other.
    const QString path = dir_->filePath(QStringLiteral("debug-%1.txt").arg(++logs_));
    writeFile(path, content);
    return path;
}

void KeptLogsTest::folderFollowsTheStateFolder_data() {
    QTest::addColumn<QByteArray>("stateHome");
    QTest::addColumn<QString>("expected");
    const QString home = QDir::homePath();
    // An absolute XDG_STATE_HOME is used as given, with "quillbrook/logs" below it. Unset or
    // empty, it falls back to ~/.local/state.
    QTest::newRow("set") << QByteArray("/var/state") << "/var/state/quillbrook/logs";
    QTest::newRow("unset") << QByteArray() << home + "/.local/state/quillbrook/logs";
    QTest::newRow("empty") << QByteArray("") << home + "/.local/state/quillbrook/logs";
    // A relative path is not a state folder; taking it would write into the current folder.
    QTest::newRow("relative") << QByteArray("state") << home + "/.local/state/quillbrook/logs";
}

void KeptLogsTest::folderFollowsTheStateFolder() {
    QFETCH(QByteArray, stateHome);
    QFETCH(QString, expected);
    // The variable is restored before QCOMPARE, because a failing QCOMPARE returns from the test
    // at once and would otherwise leave the changed variable to the rows that follow.
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    putBack("XDG_STATE_HOME", stateHome);
    const QString folder = keptLogsFolder();
    putBack("XDG_STATE_HOME", saved);
    QCOMPARE(folder, expected);
}

void KeptLogsTest::nothingIsMadeUntilALogIsKept() {
    const QString parent = dir_->filePath(QStringLiteral("state/quillbrook/logs"));
    KeptLogs logs(parent, runStart);
    // A log that does not exist and an empty log are both refused, folder() stays empty, and not
    // even the parent chain below "state" is made.
    QVERIFY(!logs.keep(dir_->filePath(QStringLiteral("missing.txt")), QStringLiteral("a.mobi")));
    QVERIFY(!logs.keep(writeLog({}), QStringLiteral("silent.mobi")));
    QCOMPARE(logs.folder(), QString());
    QVERIFY(!QFileInfo::exists(dir_->filePath(QStringLiteral("state"))));
}

void KeptLogsTest::eachLogIsANewFileNamedAfterItsBook() {
    const QString parent = dir_->filePath(QStringLiteral("state/quillbrook/logs"));
    KeptLogs logs(parent, runStart);
    // Holds a real-looking error line and is later compared byte for byte, showing the content is
    // copied unchanged.
    const QByteArray first = "first book\nstruct.error: unpack requires a buffer of 8 bytes\n";
    QVERIFY(logs.keep(writeLog(first), QStringLiteral("book.mobi")));
    QVERIFY(logs.keep(writeLog("other"), QStringLiteral("other.mobi")));
    // Books of one name from different folders.
    QVERIFY(logs.keep(writeLog("second"), QStringLiteral("book.mobi")));
    // The third log of the same name gets " (3)" before ".log", while the first keeps the plain
    // name.
    QVERIFY(logs.keep(writeLog("third"), QStringLiteral("book.mobi")));

    const QString folder = parent + QStringLiteral("/2024-05-01_14-03-22");
    QCOMPARE(logs.folder(), folder);
    QCOMPARE(entriesOf(folder), (QStringList{"book.mobi (2).log", "book.mobi (3).log",
                                             "book.mobi.log", "other.mobi.log"}));
    QCOMPARE(readFile(folder + "/book.mobi.log"), first);
    QCOMPARE(readFile(folder + "/book.mobi (2).log"), QByteArray("second"));
    QCOMPARE(readFile(folder + "/book.mobi (3).log"), QByteArray("third"));
    QCOMPARE(readFile(folder + "/other.mobi.log"), QByteArray("other"));
    // The logs name the user's books: only the user reads them.
    QCOMPARE(QFileInfo(folder).permissions(), QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ExeOwner | QFile::ReadUser |
                                                  QFile::WriteUser | QFile::ExeUser);
    // Log files are read and write for their owner only, and the run folder above allows its owner
    // alone to list and enter it.
    QCOMPARE(QFileInfo(folder + "/book.mobi.log").permissions(),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

void KeptLogsTest::aLongBookNameStillMakesAFileName() {
    KeptLogs logs(dir_->path(), runStart);
    // Two hundred 'é' take 400 bytes in UTF-8, so with ".mobi.log" the name passes the 255-byte
    // limit and must be shortened; both files must still exist and keep at least the first 100
    // 'é'.
    const QString name = QString(200, QChar(0x00e9)) + QStringLiteral(".mobi");
    QVERIFY(logs.keep(writeLog("one"), name));
    QVERIFY(logs.keep(writeLog("two"), name));
    const QStringList kept = entriesOf(logs.folder());
    QCOMPARE(kept.size(), 2);
    for (const QString& file : kept) {
        // QFile::encodeName gives the bytes the file system actually receives, which is what the
        // 255-byte limit applies to.
        QVERIFY(QFile::encodeName(file).size() <= 255);
        QVERIFY(file.startsWith(QString(100, QChar(0x00e9))));
    }
}

void KeptLogsTest::runsStartedInOneSecondGetFoldersOfTheirOwn() {
    KeptLogs first(dir_->path(), runStart);
    KeptLogs second(dir_->path(), runStart);
    KeptLogs third(dir_->path(), runStart);
    // All three KeptLogs share one parent and one start second. The later two folders get "-2" and
    // "-3", in the order their first log is kept.
    QVERIFY(first.keep(writeLog("1"), QStringLiteral("a.mobi")));
    QVERIFY(second.keep(writeLog("2"), QStringLiteral("a.mobi")));
    QVERIFY(third.keep(writeLog("3"), QStringLiteral("a.mobi")));
    // The filter is needed because writeLog's debug-N.txt files live in this same folder.
    QCOMPARE(
        entriesOf(dir_->path()).filter(QStringLiteral("2024")),
        (QStringList{"2024-05-01_14-03-22", "2024-05-01_14-03-22-2", "2024-05-01_14-03-22-3"}));
    QCOMPARE(readFile(second.folder() + "/a.mobi.log"), QByteArray("2"));
}

void KeptLogsTest::onlyTheNewestRunsStay() {
    const QString parent = dir_->filePath(QStringLiteral("logs"));
    QVERIFY(QDir().mkpath(parent));
    // 25 earlier runs, three of them in one second, made in no particular order.
    QStringList earlier;
    // Twenty-three days plus the two suffixed folders of 04-23 make the 25 earlier runs, listed
    // oldest first.
    for (int day = 1; day <= 23; ++day)
        earlier << QStringLiteral("2024-04-%1_09-00-00").arg(day, 2, 10, QLatin1Char('0'));
    // "-10" must rank newer than "-2"; a plain text sort would put it before, and the check below
    // requires that it stays.
    earlier << QStringLiteral("2024-04-23_09-00-00-2") << QStringLiteral("2024-04-23_09-00-00-10");
    // Made in reverse order, so creation order cannot stand in for the name order that pruning has
    // to follow.
    for (qsizetype i = earlier.size() - 1; i >= 0; --i) {
        QVERIFY(QDir(parent).mkdir(earlier[i]));
        writeFile(parent + "/" + earlier[i] + "/a.mobi.log", "old");
    }
    // What is not a run's folder stays, whatever its name.
    QVERIFY(QDir(parent).mkdir(QStringLiteral("notes")));
    writeFile(parent + "/2000-01-01_00-00-00.txt", "a file");
    const QString outside = dir_->filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(outside));
    writeFile(outside + "/keep.txt", "not ours");
    // A link named like the oldest possible run, pointing outside the logs folder. It must
    // survive, and so must what it points to, so pruning must not follow it.
    QVERIFY(QFile::link(outside, parent + "/2000-01-01_00-00-00"));

    KeptLogs logs(parent, runStart);
    QVERIFY(logs.keep(writeLog("new"), QStringLiteral("a.mobi")));

    // The newest keptLogRuns - 1 earlier runs plus the new run make keptLogRuns run folders. The
    // two checks that follow pin the expectation itself: "-10" is in, 04-05 is out.
    QStringList expected = earlier.mid(earlier.size() - (keptLogRuns - 1));
    expected << QStringLiteral("2024-05-01_14-03-22") << QStringLiteral("2000-01-01_00-00-00")
             << QStringLiteral("2000-01-01_00-00-00.txt") << QStringLiteral("notes");
    expected.sort();
    QCOMPARE(entriesOf(parent), expected);
    QVERIFY(expected.contains(QStringLiteral("2024-04-23_09-00-00-10")));
    QVERIFY(!expected.contains(QStringLiteral("2024-04-05_09-00-00")));
    QCOMPARE(readFile(outside + "/keep.txt"), QByteArray("not ours"));
}

QTEST_MAIN(KeptLogsTest)
#include "tst_keptlogs.moc"
