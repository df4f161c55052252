/*
 * Checks TemporaryFolder, which picks the folder for a run's working files: TEMP, a per-user
 * folder named quillbrook-<euid> in the system temporary location, or a fallback folder, and fails
 * with PermissionDenied when none of them is safe. init points TMPDIR and XDG_RUNTIME_DIR at fresh
 * temporary folders, so each test starts with both places empty; each test then sets or unsets
 * TEMP itself. cleanup restores or unsets all four variables it saved before deleting those
 * folders. The last two tests drive a whole run through ConversionFixture with the fake converter
 * and look at what the run leaves in the folders.
 */
#include "conversion/workfolders/temporaryfolder.h"
#include "core/failure.h"
#include "filelist/inputlist.h"
#include "tests/conversion/conversionfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace quillbrook;

// Where a conversion run keeps its working files: TEMP, or the user's
// private folder in the system's temporary location, each only while no
// other user can rename what is in it; otherwise the user's fallback folder.
class TemporaryFolderTest : public QObject {
    Q_OBJECT

private:
    // qgetenv gives a null array for an unset variable, which lets cleanup tell unset apart from
    // empty.
    QByteArray savedTemp_;
    QByteArray savedTmpdir_;
    QByteArray savedRuntime_;
    QByteArray savedCache_;
    // Made anew in init for each test and deleted in cleanup, so no test sees another's folders.
    std::unique_ptr<QTemporaryDir> systemTemp_;
    std::unique_ptr<QTemporaryDir> runtime_;

    // With an effective user id of 1000 this gives ".../quillbrook-1000" inside the test's system
    // temporary folder.
    QString privateFolder() const {
        return systemTemp_->path() + QStringLiteral("/quillbrook-") + QString::number(geteuid());
    }
    // The fallback folder the tests expect when XDG_RUNTIME_DIR is set.
    QString fallbackFolder() const { return runtime_->path() + QStringLiteral("/quillbrook"); }

private slots:
    void init();
    void cleanup();
    void tempIsUsedByItsRealPath();
    void unsafeTempIsPassedOver_data();
    void unsafeTempIsPassedOver();
    void privateFolderIsMadeForTheUserAlone_data();
    void privateFolderIsMadeForTheUserAlone();
    void plantedFolderIsPassedOver_data();
    void plantedFolderIsPassedOver();
    void withoutAnySafePlaceTheRunCannotStart();
    void runLeavesThePrivateFolderEmpty();
    void runWritesNothingThroughAPlantedLink();
};

void TemporaryFolderTest::init() {
    savedTemp_ = qgetenv("TEMP");
    savedTmpdir_ = qgetenv("TMPDIR");
    savedRuntime_ = qgetenv("XDG_RUNTIME_DIR");
    savedCache_ = qgetenv("XDG_CACHE_HOME");
    systemTemp_ = std::make_unique<QTemporaryDir>();
    runtime_ = std::make_unique<QTemporaryDir>();
    // TMPDIR is set, so the system temporary location TemporaryFolder sees is the test's own
    // folder.
    qputenv("TMPDIR", QFile::encodeName(systemTemp_->path()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_->path()));
}

void TemporaryFolderTest::cleanup() {
    for (const auto& [name, saved] : {std::pair{"TEMP", savedTemp_},
                                      {"TMPDIR", savedTmpdir_},
                                      {"XDG_RUNTIME_DIR", savedRuntime_},
                                      {"XDG_CACHE_HOME", savedCache_}}) {
        // A variable that was unset is unset again, not left empty, because the tests treat an
        // empty TEMP as a case of its own.
        if (saved.isNull())
            qunsetenv(name);
        else
            qputenv(name, saved);
    }
    // The folders are deleted only after the environment no longer points at them.
    systemTemp_.reset();
    runtime_.reset();
}

// A link in TEMP could be changed later to lead elsewhere: the folder it
// leads to now is the one used.
void TemporaryFolderTest::tempIsUsedByItsRealPath() {
    const QString real = systemTemp_->path() + QStringLiteral("/real");
    QVERIFY(QDir().mkdir(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(QFile::link(real, systemTemp_->path() + QStringLiteral("/link")));
    // A trailing slash is kept on the link path; the result must still be the real folder's
    // canonical path.
    qputenv("TEMP", QFile::encodeName(systemTemp_->path() + QStringLiteral("/link/")));
    QCOMPARE(TemporaryFolder(), QFileInfo(real).canonicalFilePath());
}

// A folder where another user can rename the run's folder, on the way to
// TEMP or TEMP itself, is passed over for the fallback folder; a sticky one
// (like /tmp) is safe.
void TemporaryFolderTest::unsafeTempIsPassedOver_data() {
    // Modes are octal; -1 means the folder is not made at all.
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("parentMode");
    QTest::addColumn<bool>("foreign");
    QTest::addColumn<bool>("used");
    QTest::newRow("the user's own, 0700") << 0700 << 0700 << false << true;
    // The group write bit lets another member of the group rename entries, so 02770 is refused.
    QTest::newRow("a group folder, 2770") << 02770 << 0700 << false << false;
    QTest::newRow("open to all, 0777") << 0777 << 0700 << false << false;
    // With the sticky bit only an entry's owner can rename it, so 01777 is accepted.
    QTest::newRow("open to all and sticky, 1777") << 01777 << 0700 << false << true;
    QTest::newRow("inside a folder open to all") << 0700 << 0777 << false << false;
    QTest::newRow("inside a sticky folder open to all") << 0700 << 01777 << false << true;
    QTest::newRow("another user's folder") << 0755 << 0700 << true << false;
    QTest::newRow("missing") << -1 << 0700 << false << false;
}

void TemporaryFolderTest::unsafeTempIsPassedOver() {
    QFETCH(int, folderMode);
    QFETCH(int, parentMode);
    QFETCH(bool, foreign);
    QFETCH(bool, used);
    // Only root can give the folder to another user.
    if (foreign && geteuid() != 0)
        QSKIP("only root can give a folder to another user");
    const QString parent = systemTemp_->path() + QStringLiteral("/shared");
    const QString folder = parent + QStringLiteral("/temp");
    QVERIFY(QDir().mkdir(parent));
    if (folderMode >= 0) {
        QVERIFY(QDir().mkdir(folder));
        // Set with chmod rather than at mkdir, where the umask could take bits away.
        QCOMPARE(chmod(QFile::encodeName(folder).constData(), mode_t(folderMode)), 0);
    }
    if (foreign)
        QCOMPARE(chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    // Set last, after TEMP has been made inside the parent.
    QCOMPARE(chmod(QFile::encodeName(parent).constData(), mode_t(parentMode)), 0);
    qputenv("TEMP", QFile::encodeName(folder));

    QCOMPARE(TemporaryFolder(), used ? folder : fallbackFolder());
    // The fallback folder must be made readable, writable and searchable by its owner and no one
    // else.
    if (!used)
        QCOMPARE(QFileInfo(fallbackFolder()).permissions(), QFile::ReadOwner | QFile::WriteOwner |
                                                                QFile::ExeOwner | QFile::ReadUser |
                                                                QFile::WriteUser | QFile::ExeUser);
}

void TemporaryFolderTest::privateFolderIsMadeForTheUserAlone_data() {
    QTest::addColumn<bool>("tempSetEmpty");
    QTest::newRow("TEMP not set") << false;
    QTest::newRow("TEMP empty") << true;
}

void TemporaryFolderTest::privateFolderIsMadeForTheUserAlone() {
    QFETCH(bool, tempSetEmpty);
    // An empty TEMP must be handled the same way as an unset one.
    if (tempSetEmpty)
        qputenv("TEMP", "");
    else
        qunsetenv("TEMP");

    QCOMPARE(TemporaryFolder(), privateFolder());
    // A second call must accept the folder the first call made instead of refusing it.
    QCOMPARE(TemporaryFolder(), privateFolder());

    struct stat status {};
    // lstat looks at the path itself, so a link planted at that name would not pass as a folder.
    QCOMPARE(lstat(QFile::encodeName(privateFolder()).constData(), &status), 0);
    QVERIFY(S_ISDIR(status.st_mode));
    // 07777 also keeps the setuid, setgid and sticky bits, so the mode must be exactly 0700.
    QCOMPARE(status.st_mode & 07777, mode_t(0700));
}

void TemporaryFolderTest::plantedFolderIsPassedOver_data() {
    QTest::addColumn<QString>("planted");
    QTest::newRow("link to a folder") << "link";
    QTest::newRow("another user's folder") << "foreign";
    QTest::newRow("folder others may write in") << "open";
    QTest::newRow("regular file") << "file";
}

// A folder of the private folder's name another user made first stays
// refused, yet the run goes on in the fallback folder.
void TemporaryFolderTest::plantedFolderIsPassedOver() {
    QFETCH(QString, planted);
    // With TEMP unset the private folder is the next choice, so the planted entry is in its way.
    qunsetenv("TEMP");
    const QByteArray path = QFile::encodeName(privateFolder());
    const QString elsewhere = systemTemp_->path() + QStringLiteral("/elsewhere");
    QVERIFY(QDir().mkdir(elsewhere, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    if (planted == QLatin1String("link")) {
        QVERIFY(QFile::link(elsewhere, privateFolder()));
    } else if (planted == QLatin1String("file")) {
        // Opening for writing creates an empty regular file at the private folder's name.
        QFile file(privateFolder());
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
        QCOMPARE(mkdir(path.constData(), 0700), 0);
        // The folder is already made before the skip, but init gives the next test new folders
        // anyway.
        if (planted == QLatin1String("foreign") && geteuid() != 0)
            QSKIP("only root can give a folder to another user");
        if (planted == QLatin1String("foreign"))
            QCOMPARE(chown(path.constData(), 65534, 65534), 0);
        else
            QCOMPARE(chmod(path.constData(), 0777), 0);
    }

    // The planted entry is refused and the fallback folder is used instead.
    QCOMPARE(TemporaryFolder(), fallbackFolder());
    // Nothing may be written through the link into the folder it leads to.
    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// Without XDG_RUNTIME_DIR the fallback is under the cache folder, which must
// be safe as well.
void TemporaryFolderTest::withoutAnySafePlaceTheRunCannotStart() {
    // Every choice is made unsafe: TEMP and XDG_RUNTIME_DIR are unset, the cache folder is open to
    // all, and the system temporary folder is open to all without the sticky bit.
    qunsetenv("TEMP");
    qunsetenv("XDG_RUNTIME_DIR");
    const QString cache = systemTemp_->path() + QStringLiteral("/cache");
    QVERIFY(QDir().mkdir(cache));
    QCOMPARE(chmod(QFile::encodeName(cache).constData(), 0777), 0);
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    QCOMPARE(chmod(QFile::encodeName(systemTemp_->path()).constData(), 0777), 0);

    try {
        TemporaryFolder();
        QFAIL("an unsafe temporary folder was used");
    } catch (const Failure& failure) {
        // The Failure must carry PermissionDenied and name the refused system temporary folder.
        QCOMPARE(failure.number(), int(PermissionDenied));
        QVERIFY(failure.description().contains(systemTemp_->path()));
    }
    // The unsafe cache folder must be left without a quillbrook folder in it.
    QVERIFY(!QFile::exists(cache + QStringLiteral("/quillbrook")));
}

void TemporaryFolderTest::runLeavesThePrivateFolderEmpty() {
    test::ConversionFixture fx;
    fx.useFakeCalibre();
    qunsetenv("TEMP");
    fx.form().Option2->click();
    fx.add({fx.write(QStringLiteral("a.mobi"), "convert")});

    fx.press();

    // The run's only message is the all-converted one for a single book.
    QCOMPARE(fx.dialogs().messages(), QStringList{test::doneAllConverted(1)});
    QVERIFY(QFile::exists(fx.files() + QStringLiteral("/a.epub")));
    // Hidden entries count too, so the run must leave the private folder empty.
    QCOMPARE(
        QDir(privateFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList());
}

// The link is refused and the run converts in the fallback folder.
void TemporaryFolderTest::runWritesNothingThroughAPlantedLink() {
    test::ConversionFixture fx;
    fx.useFakeCalibre();
    qunsetenv("TEMP");
    const QString elsewhere = systemTemp_->path() + QStringLiteral("/elsewhere");
    QVERIFY(QDir().mkdir(elsewhere));
    // The private folder's name is taken by a link to another folder before the run.
    QVERIFY(QFile::link(elsewhere, privateFolder()));
    fx.form().Option2->click();
    const QString input = fx.write(QStringLiteral("a.mobi"), "convert");
    fx.add({input});

    fx.press();

    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
    QCOMPARE(fx.dialogs().errorReports(), QStringList());
    QCOMPARE(fx.dialogs().messages(), QStringList{test::doneAllConverted(1)});
    // The first recorded call's second value must lie in a quillbrook-run- folder inside the
    // fallback folder.
    QVERIFY(fx.fakeCalls().value(0).value(1).startsWith(fallbackFolder() + "/quillbrook-run-"));
    // The run's folder inside the fallback folder is removed once the run ends.
    QCOMPARE(QDir(fallbackFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
}

// QTEST_MAIN gives a full QApplication, which the fixture's form with its widgets needs.
QTEST_MAIN(TemporaryFolderTest)
#include "tst_temporaryfolder.moc"
