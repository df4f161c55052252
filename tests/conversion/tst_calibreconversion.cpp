/*
 * Drives the whole conversion against the real calibre: generated and sample MOBI books go through
 * the window or the runner program, and the resulting EPUBs are opened with libzip and checked for
 * what a reader needs. Helpers read /proc to find the warm converter's server and its children, so
 * tests can wait until it converts, kill it, or check that it ends. RecordingCalibre wraps the
 * real ebook-convert to log per-book launcher runs; LinkSwapper and SmallDisk prepare a shared
 * folder that another user keeps tampering with, and a separate small file system. Each test
 * builds its own ConversionFixture; initTestCase makes two books once, for tests that need a known
 * title.
 */
#include "conversion/run/warmconverterkeeper.h"
#include "core/apptitle.h"
#include "core/handledoperation.h"
#include "filesystem/paths.h"
#include "mobicheck/mobicheck.h"
#include "tests/conversion/conversionfixture.h"
#include "tests/support/testfiles.h"
#include "tests/support/testprocesses.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTest>
#include <QXmlStreamReader>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

using namespace quillbrook;

namespace {

// Reads a whole entry by its uncompressed size from zip_stat; a failed stat, open or short read
// gives an empty array, the same result as an empty entry.
QByteArray entryContent(zip_t* archive, zip_uint64_t index) {
    zip_stat_t status;
    if (zip_stat_index(archive, index, 0, &status) != 0)
        return {};
    zip_file_t* entry = zip_fopen_index(archive, index, 0);
    if (!entry)
        return {};
    QByteArray content(qsizetype(status.size), '\0');
    const zip_int64_t read = zip_fread(entry, content.data(), status.size);
    zip_fclose(entry);
    return read == zip_int64_t(status.size) ? content : QByteArray();
}

// Returns full-path of the first rootfile element found, or an empty string when there is none; an
// empty path then fails to be located in the archive.
QString rootFileOf(const QByteArray& container) {
    QXmlStreamReader xml(container);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            xml.name() == QLatin1String("rootfile"))
            return xml.attributes().value(QLatin1String("full-path")).toString();
    }
    return {};
}

// What a reader needs to open an EPUB: a zip whose first entry is the stored
// "mimetype", and a container that names a package document that is there.
// Returns what is wrong, or nothing.
QString epubProblem(const QString& path, const QString& title) {
    int error = 0;
    // ZIP_CHECKCONS makes libzip check the archive's consistency more strictly on opening, so a
    // damaged archive counts as "not a zip archive".
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive)
        return QStringLiteral("not a zip archive");
    const auto closeArchive = qScopeGuard([&] { zip_discard(archive); });
    zip_stat_t first;
    // Index 0 is the first entry in the archive's own order, which readers expect to be mimetype.
    if (zip_stat_index(archive, 0, 0, &first) != 0 || qstrcmp(first.name, "mimetype") != 0)
        return QStringLiteral("the first entry is not mimetype");
    // The mimetype entry must be stored without compression so its text can be read at a fixed
    // place in the file.
    if (first.comp_method != ZIP_CM_STORE)
        return QStringLiteral("mimetype is compressed");
    if (entryContent(archive, 0) != "application/epub+zip")
        return QStringLiteral("wrong mimetype");
    const zip_int64_t container = zip_name_locate(archive, "META-INF/container.xml", 0);
    if (container < 0)
        return QStringLiteral("no container");
    const QString packagePath = rootFileOf(entryContent(archive, zip_uint64_t(container)));
    const zip_int64_t package = zip_name_locate(archive, packagePath.toUtf8().constData(), 0);
    if (package < 0)
        return QStringLiteral("the container names no package document that is there");
    // An empty title is always contained, so callers that pass QString() check only the structure.
    if (!entryContent(archive, zip_uint64_t(package)).contains(title.toUtf8()))
        return QStringLiteral("the package document does not carry the title");
    return {};
}

// Writes an HTML page whose title is also its heading, and has ebook-convert turn it into
// name.mobi. withCover draws a 300 by 400 image and passes it with --cover. The HTML is removed
// afterwards.
void makeMobi(const QString& folder, const QString& name, const QString& title, bool withCover) {
    const QString html = folder + QLatin1Char('/') + name + QStringLiteral(".html");
    QFile page(html);
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write(QStringLiteral("<html><head><title>%1</title></head><body><h1>%1</h1>"
                              "<p>It was a quiet morning in the harbour.</p></body></html>")
                   .arg(title)
                   .toUtf8());
    page.close();
    QStringList arguments{html, folder + QLatin1Char('/') + name + QStringLiteral(".mobi")};
    if (withCover) {
        QImage cover(300, 400, QImage::Format_RGB32);
        cover.fill(Qt::darkBlue);
        QPainter(&cover).fillRect(40, 60, 220, 80, Qt::yellow);
        const QString coverFile = folder + QStringLiteral("/cover.png");
        QVERIFY(cover.save(coverFile));
        arguments << QStringLiteral("--cover") << coverFile;
    }
    QProcess maker;
    maker.start(QStringLiteral("ebook-convert"), arguments);
    QVERIFY(maker.waitForFinished(120000));
    QCOMPARE(maker.exitCode(), 0);
    QFile::remove(html);
}

// The real calibre's ebook-convert first on PATH under another folder, with
// two lines added before it imports calibre that record each time it runs as
// a program of its own, as the per-book launcher runs it. The warm
// converter's server runs those lines too, once, under its own name, and
// they record nothing then. PATH is put back by the conversion fixture.
class RecordingCalibre {
public:
    // Copies the real script's first line, then puts the two recording lines before everything
    // else, so they run before the script imports calibre.
    RecordingCalibre() {
        QFile real(QStandardPaths::findExecutable(QStringLiteral("ebook-convert")));
        QVERIFY(real.open(QIODevice::ReadOnly));
        const QByteArray firstLine = real.readLine();
        const QByteArray rest = real.readAll();
        test::writeFile(script(), firstLine + R"(import os as quillbrook_os, sys as quillbrook_sys
if quillbrook_os.path.basename(quillbrook_sys.argv[0]) == 'ebook-convert': open(quillbrook_os.environ['QUILLBROOK_LAUNCHER_CALLS'], 'a').write(quillbrook_sys.argv[1] + '\n')
)" + rest);
        // Owner-executable, so a PATH lookup takes it as a program.
        QFile(script()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("QUILLBROOK_LAUNCHER_CALLS", QFile::encodeName(callsFile()));
        // Prepended, so this copy is found before the real one.
        qputenv("PATH", QFile::encodeName(folder_.path()) + ':' + qgetenv("PATH"));
    }

    // The inputs ebook-convert was run with as a program of its own.
    QStringList launcherCalls() const {
        const QString calls = QString::fromUtf8(test::readAll(callsFile()));
        // One line per launcher run; SkipEmptyParts drops the empty piece after the last newline.
        return calls.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QString script() const { return folder_.path() + QStringLiteral("/ebook-convert"); }
    QString callsFile() const { return folder_.path() + QStringLiteral("/calls"); }

    QTemporaryDir folder_;
};

// The command name in /proc/<pid>/stat is in parentheses and may hold spaces, so the fields are
// split after the last ')'. For "1234 (ebook convert) S 99 ..." the result is ["S", "99", ...]:
// index 0 is the state and index 1 the parent pid.
QList<QByteArray> procStatus(qint64 pid) {
    const QByteArray stat = test::readAll(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype afterName = stat.lastIndexOf(')');
    return afterName < 0 ? QList<QByteArray>() : stat.mid(afterName + 2).split(' ');
}

// The living children of a process.
QList<qint64> childrenOf(qint64 parent) {
    QList<qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        const QList<QByteArray> status = procStatus(entry.toLongLong());
        // Zombies, state Z, have already ended and are left out.
        if (status.size() > 2 && status[0] != "Z" && status[1].toLongLong() == parent)
            children << entry.toLongLong();
    }
    return children;
}

// Every warm converter's server among the children of a process.
QList<qint64> serversOf(qint64 parent) {
    QList<qint64> found;
    for (const qint64 child : childrenOf(parent))
        if (test::readAll(QStringLiteral("/proc/%1/cmdline").arg(child))
                .contains("converter-server.py"))
            found << child;
    return found;
}

// The warm converter's server among the children of a process, or 0.
qint64 serverOf(qint64 parent) {
    return serversOf(parent).value(0);
}

// Every warm converter's server among this test's children.
QList<qint64> warmServers() {
    return serversOf(getpid());
}

// Waits until the server has a child, that is, converts a book; its pid, or 0.
qint64 serverOnceConverting(qint64 parent) {
    qint64 server = 0;
    const bool converting = QTest::qWaitFor(
        [&] {
            server = serverOf(parent);
            return server != 0 && !childrenOf(server).isEmpty();
        },
        60000);
    return converting ? server : 0;
}

QStringList samplePaths() {
    const QDir samples(test::builtProgramFolder() + QStringLiteral("/Samples"));
    QStringList paths;
    for (const QString& name : samples.entryList({QStringLiteral("*.mobi")}, QDir::Files))
        paths << samples.filePath(name);
    return paths;
}
// Another user of a shared output folder, in a process of its own: whenever a
// hidden file appears in the folder (made or renamed there), it is swapped at
// once for a link to the victim file, again and again.
class LinkSwapper {
public:
    // The counter lives in shared anonymous memory, so increments made by the forked child are
    // visible to this process.
    LinkSwapper(const QString& folder, const QString& victim)
        : swaps_(static_cast<int*>(mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE,
                                        MAP_SHARED | MAP_ANONYMOUS, -1, 0))) {
        const QByteArray folderName = QFile::encodeName(folder);
        const QByteArray victimName = QFile::encodeName(victim);
        // The child goes into swapForever and never returns; the parent keeps the pid for the
        // destructor.
        pid_ = fork();
        if (pid_ == 0)
            swapForever(folderName.constData(), victimName.constData());
    }
    // SIGKILL ends the child whatever it is doing, and waitpid reaps it before the shared counter
    // is unmapped.
    ~LinkSwapper() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        munmap(swaps_, sizeof(int));
    }
    int swaps() const { return *swaps_; }

private:
    // Only system calls from here on: the child of a process with threads.
    [[noreturn]] void swapForever(const char* folder, const char* victim) {
        // Watches for names that are created in the folder or moved into it.
        const int watch = inotify_init();
        const int directory = open(folder, O_RDONLY | O_DIRECTORY);
        if (watch < 0 || directory < 0 ||
            inotify_add_watch(watch, folder, IN_CREATE | IN_MOVED_TO) < 0)
            _exit(1);
        // Aligned so each inotify_event can be read in place from the buffer.
        alignas(inotify_event) char events[64 * 1024];
        for (;;) {
            const ssize_t got = read(watch, events, sizeof events);
            // Events have variable length: each takes sizeof(inotify_event) plus its name length
            // len.
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                struct stat status {};
                // Acts only on names starting with ".quillbrook-" (12 characters) that still exist
                // and are not already links; AT_SYMLINK_NOFOLLOW makes fstatat report the link
                // itself.
                if (event->len == 0 || strncmp(event->name, ".quillbrook-", 12) != 0 ||
                    fstatat(directory, event->name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
                    S_ISLNK(status.st_mode))
                    continue;
                // The file is removed and a link to the victim made under the same name; only a
                // successful link is counted.
                unlinkat(directory, event->name, 0);
                if (symlinkat(victim, directory, event->name) == 0)
                    __atomic_add_fetch(swaps_, 1, __ATOMIC_RELAXED);
            }
        }
    }

    int* swaps_;
    pid_t pid_ = -1;
};

// Mounts a small file system of its own on the folder for as long as it lives.
class SmallDisk {
public:
    // Mounts a tmpfs of the given size on the folder. When mount fails, which usually takes
    // privileges to succeed, mounted_ stays false and its error text is kept for the caller to
    // skip with.
    SmallDisk(const QString& folder, const QString& size) : folder_(folder) {
        QDir().mkpath(folder);
        QProcess mount;
        mount.start(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=") + size, QStringLiteral("tmpfs"), folder});
        mounted_ = mount.waitForFinished(20000) && mount.exitStatus() == QProcess::NormalExit &&
                   mount.exitCode() == 0;
        problem_ = QString::fromLocal8Bit(mount.readAllStandardError()).trimmed();
    }
    ~SmallDisk() {
        // Unmounts only what this object mounted.
        if (mounted_)
            QProcess::execute(QStringLiteral("umount"), {folder_});
    }
    bool mounted() const { return mounted_; }
    const QString& problem() const { return problem_; }

private:
    QString folder_;
    bool mounted_ = false;
    QString problem_;
};

} // namespace

// The whole road with the real calibre: resource, unpacking, launcher, converter.
class CalibreConversionTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir books_;

private slots:
    void initTestCase();
    void convertsToValidEpubs_data();
    void convertsToValidEpubs();
    void samplesConvert();
    void calibresReasonIsShownForABrokenBook();
    void damagedBooksThatConvertAreNamed();
    void equalNamesGiveTwoValidEpubs();
    void fullDiskLeavesTheEarlierEpubIntact();
    void warmConverterConvertsTheSamples();
    void lostWarmConverterLeavesItsBooksToTheLauncher();
    void lostBooksStayInTheFolderTheirDestinationOpened();
    void warmConverterEndsWithTheRun_data();
    void warmConverterEndsWithTheRun();
    void warmConverterWaitsForTheFirstListedBook();
    void idleWarmConverterEnds();
    void swappedHiddenFilesNeverReachAVictim_data();
    void swappedHiddenFilesNeverReachAVictim();
};

void CalibreConversionTest::initTestCase() {
    // The first book has no cover; the second, "Covered", carries the title "A Covered Book" and a
    // cover, so name and title differ.
    makeMobi(books_.path(), QStringLiteral("Harbour Tales"), QStringLiteral("Harbour Tales"),
             false);
    makeMobi(books_.path(), QStringLiteral("Covered"), QStringLiteral("A Covered Book"), true);
}

void CalibreConversionTest::convertsToValidEpubs_data() {
    QTest::addColumn<bool>("besideOriginal");
    QTest::newRow("into the chosen folder") << false;
    QTest::newRow("beside the original") << true;
}

void CalibreConversionTest::convertsToValidEpubs() {
    QFETCH(bool, besideOriginal);
    test::ConversionFixture fx;
    QString outputFolder = fx.files();
    // Option2 writes each EPUB beside its input in "in" instead of the fixture's files folder.
    if (besideOriginal) {
        fx.form().Option2->click();
        outputFolder = fx.files() + QStringLiteral("/in");
    }
    const QList<std::pair<QString, QString>> books{{"Harbour Tales", "Harbour Tales"},
                                                   {"Covered", "A Covered Book"}};
    for (const auto& [name, title] : books) {
        const QString input = fx.files() + QStringLiteral("/in/") + name + QStringLiteral(".mobi");
        QDir().mkpath(fx.files() + QStringLiteral("/in"));
        QVERIFY(
            QFile::copy(books_.path() + QLatin1Char('/') + name + QStringLiteral(".mobi"), input));
        fx.add({input});
    }

    fx.press();

    // Exactly one message, naming both books as converted, and no error report.
    QCOMPARE(fx.dialogs().messages(), QStringList{test::doneAllConverted(int(books.size()))});
    QCOMPARE(fx.dialogs().errorReports(), QStringList());
    for (const auto& [name, title] : books)
        QCOMPARE(
            epubProblem(outputFolder + QLatin1Char('/') + name + QStringLiteral(".epub"), title),
            QString());
    // The run leaves nothing behind in the temporary folder.
    QCOMPARE(fx.leftInTemporaryFolder(), QStringList());
}

void CalibreConversionTest::samplesConvert() {
    test::ConversionFixture fx;
    const QDir samples(test::builtProgramFolder() + QStringLiteral("/Samples"));
    const QStringList names = samples.entryList({QStringLiteral("*.mobi")}, QDir::Files);
    QVERIFY(!names.isEmpty());
    for (const QString& name : names)
        fx.add({samples.filePath(name)});

    fx.press();

    QCOMPARE(fx.dialogs().messages(), QStringList{test::doneAllConverted(int(names.size()))});
    for (const QString& name : names)
        QCOMPARE(epubProblem(fx.files() + QLatin1Char('/') + StripExtension(name) +
                                 QStringLiteral(".epub"),
                             QString()),
                 QString());
    QCOMPARE(fx.leftInTemporaryFolder(), QStringList());
}

void CalibreConversionTest::calibresReasonIsShownForABrokenBook() {
    test::ConversionFixture fx;
    const QString broken = fx.write(QStringLiteral("broken.mobi"), "not a book at all");
    fx.add({broken});

    fx.press();

    const QStringList messages = fx.dialogs().messages();
    QCOMPARE(messages.size(), 1);
    // The message's lines are split on "\r\n": index 1 holds the count and index 5 the failed
    // book's entry.
    const QStringList lines = messages.constFirst().split(QStringLiteral("\r\n"));
    QCOMPARE(lines.value(1), QStringLiteral("0 of 1 files were converted."));
    // The plain sentence first, calibre's own line after it.
    const QString entry = lines.value(5);
    const QString start = broken + QStringLiteral(" Error: the file is not a complete MOBI book (");
    QVERIFY2(entry.startsWith(start) && entry.endsWith(QLatin1Char(')')), qPrintable(entry));
    // The calibre text between the opening "(" and the closing ")" of the entry, which must also
    // appear in the kept log.
    const QString calibreLine = entry.mid(start.size()).chopped(1);
    // calibre's whole account of the failure is kept where the message says.
    const QString kept = fx.keptLogs();
    QCOMPARE(lines.constLast(),
             QStringLiteral("The converter's full messages about these files are in: ") + kept);
    // Each failed input's log is kept under its file name with ".log" added.
    const QString log = QString::fromUtf8(test::readAll(kept + QStringLiteral("/broken.mobi.log")));
    QVERIFY2(log.contains(QStringLiteral("Traceback")) && log.contains(calibreLine),
             qPrintable(log));
    QVERIFY(!QFile::exists(fx.files() + QStringLiteral("/broken.epub")));
    QCOMPARE(fx.leftInTemporaryFolder(), QStringList());
}

// calibre converts a book cut off half-way without complaint; the message
// names it, while a file it fails on is listed only among the failures.
void CalibreConversionTest::damagedBooksThatConvertAreNamed() {
    test::ConversionFixture fx;
    QFile sample(test::builtProgramFolder() + QStringLiteral("/Samples/The-Lamplighter.mobi"));
    QVERIFY(sample.open(QIODevice::ReadOnly));
    const QByteArray book = sample.readAll();
    const QString whole = fx.write(QStringLiteral("Whole.mobi"), book);
    // The first half of a real book, and below it an empty file.
    const QString cut = fx.write(QStringLiteral("Cut Short.mobi"), book.left(book.size() / 2));
    const QString empty = fx.write(QStringLiteral("Empty.mobi"), QByteArray());
    fx.add({whole, cut, empty});

    fx.press();

    const QStringList messages = fx.dialogs().messages();
    QCOMPARE(messages.size(), 1);
    const QStringList lines = messages.constFirst().split(QStringLiteral("\r\n"));
    const qsizetype heading = lines.indexOf(damagedInputsHeading);
    QVERIFY2(heading > 0, qPrintable(messages.constFirst()));
    // Exactly one line follows the heading: the cut book, with how far short the file ends.
    QCOMPARE(lines.size(), heading + 2);
    QVERIFY2(lines.constLast().startsWith(cut + QStringLiteral(" (The file ends at least ")),
             qPrintable(lines.constLast()));
    // The empty file appears once, as a failure with its reason, and the whole book not at all.
    QCOMPARE(lines.filter(empty).size(), 1);
    QVERIFY(lines.filter(empty).constFirst().startsWith(empty + QStringLiteral(" Error: ")));
    QVERIFY(lines.filter(whole).isEmpty());
    QVERIFY(QFile::exists(fx.files() + QStringLiteral("/Cut Short.epub")));
    QCOMPARE(fx.leftInTemporaryFolder(), QStringList());
}

void CalibreConversionTest::equalNamesGiveTwoValidEpubs() {
    test::ConversionFixture fx;
    const QString first = fx.files() + QStringLiteral("/a/Harbour Tales.mobi");
    const QString second = fx.files() + QStringLiteral("/b/Harbour Tales.mobi");
    QDir().mkpath(fx.files() + QStringLiteral("/a"));
    QDir().mkpath(fx.files() + QStringLiteral("/b"));
    QVERIFY(QFile::copy(books_.path() + QStringLiteral("/Harbour Tales.mobi"), first));
    QVERIFY(QFile::copy(books_.path() + QStringLiteral("/Covered.mobi"), second));
    fx.add({first, second});

    fx.press();

    // The second book keeps its own content under " (2)", and the message says which input was
    // renamed.
    QCOMPARE(fx.dialogs().messages(),
             QStringList{QStringLiteral("Done.\r\n2 of 2 files were converted.\r\n\r\nThese files "
                                        "were saved under another name, "
                                        "because an earlier file of this run has the same "
                                        "name:\r\n") +
                         second + QStringLiteral(" -> Harbour Tales (2).epub")});
    QCOMPARE(epubProblem(fx.files() + QStringLiteral("/Harbour Tales.epub"),
                         QStringLiteral("Harbour Tales")),
             QString());
    QCOMPARE(epubProblem(fx.files() + QStringLiteral("/Harbour Tales (2).epub"),
                         QStringLiteral("A Covered Book")),
             QString());
    QCOMPARE(fx.leftInTemporaryFolder(), QStringList());
}

// A small tmpfs filled to the last block: calibre fails while writing.
void CalibreConversionTest::fullDiskLeavesTheEarlierEpubIntact() {
    test::ConversionFixture fx;
    const QString disk = fx.files() + QStringLiteral("/small disk");
    QDir().mkpath(disk);
    QProcess mount;
    mount.start(QStringLiteral("mount"),
                {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                 QStringLiteral("size=512k"), QStringLiteral("tmpfs"), disk});
    // Without a mountable tmpfs no disk can be filled, so the test is skipped with mount's own
    // error.
    if (!mount.waitForFinished(20000) || mount.exitStatus() != QProcess::NormalExit ||
        mount.exitCode() != 0)
        QSKIP(qPrintable(QStringLiteral("a tmpfs cannot be mounted here, so no disk can be "
                                        "filled: ") +
                         QString::fromLocal8Bit(mount.readAllStandardError()).trimmed()));
    const auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {disk}); });
    const QString output = disk + QStringLiteral("/Harbour Tales.epub");
    // 64 KiB of an earlier EPUB at the output path, which a failed conversion must leave
    // untouched.
    const QByteArray earlier(64 * 1024, 'e');
    test::writeFile(output, earlier);
    QFile filler(disk + QStringLiteral("/filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, '\0');
    // Writes 4096-byte blocks until a write or a flush fails, that is until the tmpfs is full.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    fx.form().setText1(disk);
    const QString input = fx.files() + QStringLiteral("/Harbour Tales.mobi");
    QVERIFY(QFile::copy(books_.path() + QStringLiteral("/Harbour Tales.mobi"), input));
    fx.add({input});

    fx.press();

    const QStringList messages = fx.dialogs().messages();
    QCOMPARE(messages.size(), 1);
    const QString entry = messages.constFirst().section(QStringLiteral("\r\n"), 5, 5);
    QVERIFY2(entry.startsWith(input + QStringLiteral(" Error: ")), qPrintable(entry));
    QCOMPARE(test::readFile(output), earlier);
    // Hidden files are listed too, so no partial or temporary file may remain; the
    // case-insensitive name sort puts "filler" first.
    QCOMPARE(QDir(disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name | QDir::IgnoreCase),
             (QStringList{"filler", "Harbour Tales.epub"}));
    QCOMPARE(fx.leftInTemporaryFolder(), QStringList());
}

// Every book goes through the server's children once it is ready, and
// nothing of the server outlives the run.
void CalibreConversionTest::warmConverterConvertsTheSamples() {
    test::ConversionFixture fx;
    RecordingCalibre calibre;
    // Two conversions at a time, so the server runs more than one child.
    test::storeSetting(QStringLiteral("SimultaneousConversions"), QStringLiteral("2"));
    const QStringList books = samplePaths();
    QVERIFY(!books.isEmpty());
    fx.add(books);

    // Clicked directly rather than through press(), so the server can be looked for while the run
    // goes on.
    fx.form().PushButton2->click();
    const qint64 server = serverOnceConverting(getpid());
    QVERIFY(server != 0);
    fx.waitForTheRunToEnd();

    QCOMPARE(fx.dialogs().messages(), QStringList{test::doneAllConverted(int(books.size()))});
    // No launcher call shows that every book went through the server.
    QCOMPARE(calibre.launcherCalls(), QStringList());
    for (const QString& book : books)
        QCOMPARE(epubProblem(fx.files() + QLatin1Char('/') + StripExtension(FileNameOf(book)) +
                                 QStringLiteral(".epub"),
                             QString()),
                 QString());
    QVERIFY(test::processEnds(server));
    QCOMPARE(fx.leftInTemporaryFolder(), QStringList());
}

// The server dies while it converts: its books and the rest go through the
// launcher, and the final message is the usual one.
void CalibreConversionTest::lostWarmConverterLeavesItsBooksToTheLauncher() {
    test::ConversionFixture fx;
    RecordingCalibre calibre;
    test::storeSetting(QStringLiteral("SimultaneousConversions"), QStringLiteral("2"));
    QStringList books;
    for (const QString& sample : samplePaths())
        for (const QString& copy : {QStringLiteral("a"), QStringLiteral("b")}) {
            // Every sample is copied into both a and b; with Option2 each EPUB lands beside its
            // copy, so equal names never meet.
            books << fx.files() + QLatin1Char('/') + copy + QLatin1Char('/') + FileNameOf(sample);
            QDir().mkpath(fx.files() + QLatin1Char('/') + copy);
            QVERIFY(QFile::copy(sample, books.constLast()));
        }
    fx.form().Option2->click();
    fx.add(books);

    fx.form().PushButton2->click();
    const qint64 server = serverOnceConverting(getpid());
    QVERIFY(server != 0);
    // The children are noted before the kill, so the test can check that they end as well.
    const QList<qint64> children = childrenOf(server);
    ::kill(pid_t(server), SIGKILL);
    fx.waitForTheRunToEnd();

    QCOMPARE(fx.dialogs().messages(), QStringList{test::doneAllConverted(int(books.size()))});
    // At least one book went through the per-book launcher after the server died.
    QVERIFY(!calibre.launcherCalls().isEmpty());
    for (const QString& book : books)
        QCOMPARE(epubProblem(StripExtension(book) + QStringLiteral(".epub"), QString()), QString());
    for (const qint64 child : children)
        QVERIFY(test::processEnds(child));
    QCOMPARE(fx.leftInTemporaryFolder(), QStringList());
}

// Another user exchanges a kept sub-folder for a link to a folder of the
// user's while the warm converter works, and the server dies: the books it
// lost go through the launcher into the sub-folder as it was opened, never
// through the link, and the user's own file there stays.
void CalibreConversionTest::lostBooksStayInTheFolderTheirDestinationOpened() {
    test::ConversionFixture fx;
    test::storeSetting(QStringLiteral("SimultaneousConversions"), QStringLiteral("2"));
    const QStringList samples = samplePaths();
    QVERIFY(!samples.isEmpty());
    const QString shelf = fx.files() + QStringLiteral("/Books/Austen/");
    QVERIFY(QDir().mkpath(shelf));
    for (const QString& sample : samples)
        QVERIFY(QFile::copy(sample, shelf + FileNameOf(sample)));
    const QString output = fx.files() + QStringLiteral("/out");
    const QString victim = fx.files() + QStringLiteral("/private");
    QVERIFY(QDir().mkpath(output));
    QVERIFY(QDir().mkpath(victim));
    const QString usersOwn =
        victim + QLatin1Char('/') + StripExtension(FileNameOf(samples.first())) + ".epub";
    test::writeFile(usersOwn, "the user's own");
    fx.form().setText1(output);
    fx.form().KeepSubfolders->setChecked(true);
    // The scripted answers go to the dialogs PushButton4 opens, and the books under Books are then
    // listed with Austen as their kept sub-folder.
    fx.dialogs().answerInput(QStringLiteral("mobi"));
    fx.dialogs().answerPickFolder(fx.files() + QStringLiteral("/Books"));
    fx.form().PushButton4->click();

    fx.form().PushButton2->click();
    const qint64 server = serverOnceConverting(getpid());
    QVERIFY(server != 0);
    const QString kept = output + QStringLiteral("/Austen");
    // The kept output sub-folder is moved aside and a link to the private folder put in its place,
    // while the server is converting.
    QVERIFY(QDir().rename(kept, kept + QStringLiteral("-moved")));
    QVERIFY(QFile::link(victim, kept));
    ::kill(pid_t(server), SIGKILL);
    fx.waitForTheRunToEnd();

    // The private folder holds only the user's own file, hidden files included, with its content
    // unchanged.
    QCOMPARE(QDir(victim).entryList(QDir::Files | QDir::Hidden), QStringList{FileNameOf(usersOwn)});
    QCOMPARE(test::readAll(usersOwn), QByteArray("the user's own"));
    // The lost books' EPUBs went to the moved folder, the one that was opened before the swap.
    QVERIFY(!QDir(kept + QStringLiteral("-moved")).entryList({QStringLiteral("*.epub")}).isEmpty());
    QCOMPARE(fx.leftInTemporaryFolder(), QStringList());
}

void CalibreConversionTest::warmConverterEndsWithTheRun_data() {
    QTest::addColumn<QString>("end");
    QTest::newRow("Stop") << QStringLiteral("Stop");
    QTest::newRow("window closed") << QStringLiteral("close");
    QTest::newRow("SIGTERM") << QStringLiteral("SIGTERM");
}

// Ended while its children convert, the server goes with every child, and
// the run's folder with it; no output appears.
void CalibreConversionTest::warmConverterEndsWithTheRun() {
    QFETCH(QString, end);
    test::ConversionFixture fx;
    test::storeSetting(QStringLiteral("SimultaneousConversions"), QStringLiteral("2"));
    const QStringList books = samplePaths();
    QProcess program;
    qint64 server = 0;
    // SIGTERM ends a whole process, so that row runs the window in the runner program with the
    // books as its arguments, and the server is looked for among that program's children.
    if (end == QLatin1String("SIGTERM")) {
        // The runner's error stream goes straight to this test's, while its output stays with the
        // QProcess.
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(QUILLBROOK_CONVERSION_RUNNER), books);
        QVERIFY(program.waitForStarted(20000));
        server = serverOnceConverting(program.processId());
    } else {
        fx.add(books);
        fx.form().show();
        fx.form().PushButton2->click();
        server = serverOnceConverting(getpid());
    }
    QVERIFY(server != 0);
    const QList<qint64> children = childrenOf(server);

    if (end == QLatin1String("SIGTERM")) {
        ::kill(pid_t(program.processId()), SIGTERM);
        QVERIFY(program.waitForFinished(20000));
        // The runner handles the signal and exits normally rather than being killed by it.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    } else {
        // The confirmation the window asks for when stopping or closing during a run is answered
        // Yes.
        fx.dialogs().answerMessage(Dialogs::Answer::Yes);
        if (end == QLatin1String("Stop")) {
            fx.form().PushButton2->click();
            fx.waitForTheRunToEnd();
        } else {
            QVERIFY(fx.form().close());
            // Lets the events queued by closing the window run before the processes are checked.
            QCoreApplication::processEvents();
        }
    }

    QVERIFY(test::processEnds(server));
    for (const qint64 child : children)
        QVERIFY(test::processEnds(child));
    // No EPUB appears in the output folder, hidden ones included.
    QCOMPARE(QDir(fx.files()).entryList({QStringLiteral("*.epub")}, QDir::Files | QDir::Hidden),
             QStringList());
    QCOMPARE(fx.leftInTemporaryFolder(), QStringList());
    fx.dialogs().forget();
}

// The window loads calibre once the list first holds a book, ends it when
// the list is emptied, and the next run takes over the one it started then.
void CalibreConversionTest::warmConverterWaitsForTheFirstListedBook() {
    test::ConversionFixture fx;
    RecordingCalibre calibre;
    test::storeSetting(QStringLiteral("SimultaneousConversions"), QStringLiteral("2"));
    const QStringList books = samplePaths();
    const auto servers = warmServers;
    // Before any book is listed, no server is started.
    QTest::qWait(200);
    QCOMPARE(servers(), QList<qint64>());

    fx.add(books.mid(0, 1));
    QVERIFY(QTest::qWaitFor([&] { return servers().size() == 1; }, 20000));
    const qint64 first = servers().constFirst();
    fx.add(books.mid(1));
    // Adding more books does not start a second server.
    QTest::qWait(200);
    QCOMPARE(servers(), QList<qint64>{first});
    // PushButton6 empties the list, which ends the server.
    fx.form().PushButton6->click();
    QVERIFY(test::processEnds(first));
    QCOMPARE(servers(), QList<qint64>());
    QCOMPARE(fx.leftInTemporaryFolder(), QStringList());

    fx.add(books);
    QVERIFY(QTest::qWaitFor([&] { return servers().size() == 1; }, 20000));
    const qint64 kept = servers().constFirst();
    fx.form().PushButton2->click();
    // The run takes the server started while the list was being filled instead of starting another
    // one.
    QCOMPARE(serverOnceConverting(getpid()), kept);
    QCOMPARE(servers(), QList<qint64>{kept});
    fx.waitForTheRunToEnd();

    QCOMPARE(fx.dialogs().messages(), QStringList{test::doneAllConverted(int(books.size()))});
    QCOMPARE(calibre.launcherCalls(), QStringList());
    QVERIFY(test::processEnds(kept));
    QCOMPARE(servers(), QList<qint64>());
    QCOMPARE(fx.leftInTemporaryFolder(), QStringList());
}

// A warm converter that no run takes ends, with its folder, once it has
// waited its idle limit: ten minutes in the window, three seconds here.
void CalibreConversionTest::idleWarmConverterEnds() {
    test::ConversionFixture fx;
    QStandardItemModel list;
    ProgramLifetime lifetime;
    // A keeper built directly over a plain list model, with an idle limit of three seconds.
    WarmConverterKeeper keeper(list, lifetime, test::builtProgramFolder(), std::chrono::seconds(3));
    list.appendRow(new QStandardItem(samplePaths().constFirst()));
    QVERIFY(QTest::qWaitFor([] { return warmServers().size() == 1; }, 2000));
    const qint64 server = warmServers().constFirst();
    // Still running after one second, within the limit.
    QTest::qWait(1000);
    QCOMPARE(warmServers(), QList<qint64>{server});

    // Gone within ten seconds, well past the three-second limit.
    QVERIFY(QTest::qWaitFor([&] { return test::processGone(server); }, 10000));
    QCOMPARE(warmServers(), QList<qint64>());
    QCOMPARE(fx.leftInTemporaryFolder(), QStringList());
}

void CalibreConversionTest::swappedHiddenFilesNeverReachAVictim_data() {
    QTest::addColumn<bool>("otherFileSystem");
    QTest::newRow("results renamed into the output folder") << false;
    QTest::newRow("results copied into another file system") << true;
}

// Every sample twice, into a folder where another user keeps turning each
// hidden file into a link to the victim's private file. The victim stays as
// it was; each book is either a valid EPUB of its own at its output path, or
// named in the message with the reason it was not saved.
void CalibreConversionTest::swappedHiddenFilesNeverReachAVictim() {
    QFETCH(bool, otherFileSystem);
    test::ConversionFixture fx;
    const QString shared = fx.files() + QStringLiteral("/shared");
    std::optional<SmallDisk> disk;
    if (otherFileSystem) {
        // A 64 MB tmpfs on the shared folder makes the program copy results across file systems
        // instead of renaming them.
        disk.emplace(shared, QStringLiteral("64m"));
        if (!disk->mounted())
            QSKIP(qPrintable(QStringLiteral("no file system can be mounted here: ") +
                             disk->problem()));
    }
    QDir().mkpath(shared);
    const QString victim = fx.write(QStringLiteral("private/victim.txt"), "the victim's own words");
    // Read and write for the owner only; the final check expects exactly this mode on a regular
    // file.
    QFile::setPermissions(victim, QFile::ReadOwner | QFile::WriteOwner);
    fx.form().setText1(shared);
    const QDir samples(test::builtProgramFolder() + QStringLiteral("/Samples"));
    QStringList inputs;
    for (const QString& name : samples.entryList({QStringLiteral("*.mobi")}, QDir::Files)) {
        // Each sample is copied into both one and two, so inputs alternate between first and
        // second copies of the same name.
        for (const QString& copy : {QStringLiteral("one/"), QStringLiteral("two/")}) {
            inputs << fx.files() + QLatin1Char('/') + copy + name;
            QDir().mkpath(FolderOf(inputs.constLast()));
            QVERIFY(QFile::copy(samples.filePath(name), inputs.constLast()));
        }
    }
    QVERIFY(!inputs.isEmpty());
    fx.add(inputs);

    // Starts only after the list is filled, so the swapping covers the run alone.
    const LinkSwapper swapper(shared, victim);
    fx.press();
    const int swaps = swapper.swaps();

    QCOMPARE(test::readFile(victim), QByteArray("the victim's own words"));
    struct stat victimStatus {};
    QCOMPARE(lstat(QFile::encodeName(victim).constData(), &victimStatus), 0);
    QCOMPARE(victimStatus.st_mode, mode_t(S_IFREG | 0600));
    const QStringList messages = fx.dialogs().messages();
    QCOMPARE(messages.size(), 1);
    int saved = 0;
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        const QString name = StripExtension(FileNameOf(inputs[i])) +
                             (i % 2 ? QStringLiteral(" (2).epub") : QStringLiteral(".epub"));
        const QString output = shared + QLatin1Char('/') + name;
        // A book counts as failed when its entry, starting a line and followed by " Error: ", is
        // in the message.
        const bool failed = messages.constFirst().contains(QStringLiteral("\r\n") + inputs[i] +
                                                           QStringLiteral(" Error: "));
        if (!failed) {
            // A saved book must be a real file of its own at its output path and a valid EPUB,
            // never a link.
            QVERIFY2(!QFileInfo(output).isSymLink(), qPrintable(output));
            QCOMPARE(epubProblem(output, QString()), QString());
            ++saved;
        }
    }
    // The count of swaps is only reported: the check holds whether or not any hidden file was
    // swapped.
    qInfo("%d swaps of hidden files for links; %d of %lld books saved, the rest named with a "
          "reason",
          swaps, saved, qlonglong(inputs.size()));
    QCOMPARE(fx.leftInTemporaryFolder(), QStringList());
}

QTEST_MAIN(CalibreConversionTest)
#include "tst_calibreconversion.moc"
