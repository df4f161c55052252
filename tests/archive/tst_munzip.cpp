/*
 * Tests cUnzip and mUnzip against the recording StandInComponent: each test drives the extractor,
 * then reads what the component was sent or what the extractor answered. Directory runs the
 * component in listing mode, and the during hook set by listWith acts as the component by calling
 * the handed-over callbacks while the run is live, so listing entries, progress, overwrite,
 * password and cancel traffic can all be scripted. init clears the shared record before every
 * test, and the component folder is set to the recording component's build folder at start and
 * again after each test, because one test points it elsewhere.
 */
#include "archive/cunzip.h"
#include "archive/munzip.h"
#include "core/failure.h"
#include "tests/archive/standin.h"
#include "tests/support/testfiles.h"

#include <QTemporaryDir>
#include <QTest>
#include <array>

using namespace quillbrook;
using test::standInComponent;

namespace {
using During = std::function<void(const unzip::Callbacks&)>;

// A listing whose component calls the callbacks as `during` says.
void listWith(cUnzip& extractor, During during) {
    // The hook is cleared afterwards because the record is shared, and otherwise a later run in
    // the same test would call it again.
    standInComponent().during = std::move(during);
    extractor.Directory();
    standInComponent().during = nullptr;
}

void listPaths(cUnzip& extractor, const QList<QByteArray>& paths) {
    // paths is captured by value; each path becomes one listing entry with size 100, ratio 50 and
    // a noon date of 1 June 2024.
    listWith(extractor, [paths](const unzip::Callbacks& callbacks) {
        for (const QByteArray& path : paths)
            callbacks.listing(0, 100, 50, 6, 1, 2024, 12, 0, ' ', path.constData(), "Deflate", 0,
                              ' ');
    });
}

QList<QByteArray> numberedPaths(int count) {
    QList<QByteArray> paths;
    for (int i = 0; i < count; ++i)
        paths << "f/" + QByteArray::number(i);
    return paths;
}

// Reads the first 15 32-bit fields of Options as raw memory, its first 60 bytes, so a test can
// check that exactly one slot changed without naming each field.
std::array<int32_t, 15> flagsOf(const unzip::Options& options) {
    std::array<int32_t, 15> flags{};
    std::memcpy(flags.data(), &options, sizeof flags);
    return flags;
}

} // namespace

class MUnzipTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { mUnzip::setComponentFolder(QStringLiteral(STANDIN_FOLDER)); }
    // Assigning {} resets every recorded value, both hooks and the result the component answers.
    void init() { standInComponent() = {}; }
    // unloadableComponentFails points the folder elsewhere, and restoring it here keeps later
    // tests loading the recording component.
    void cleanup() { mUnzip::setComponentFolder(QStringLiteral(STANDIN_FOLDER)); }

    void unzipSendsWhatTheConversionRunSets();
    void eachSettingReachesItsOwnField_data();
    void eachSettingReachesItsOwnField();
    void unzipSendsTheSelectedEntriesAsPaths();
    void unzipAnswersTrueWhenTheComponentReportsAProblem_data();
    void unzipAnswersTrueWhenTheComponentReportsAProblem();
    void unzipWithoutArchiveCallsNothing();
    void directoryAppendsToTheListing();
    void listedEntriesKeepWhatTheComponentReported_data();
    void listedEntriesKeepWhatTheComponentReported();
    void packedSize_data();
    void packedSize();
    void indexesOutsideTheListingFail();
    void printCallbackRaisesProgress_data();
    void printCallbackRaisesProgress();
    void replaceCallbackAsksOverwritePrompt_data();
    void replaceCallbackAsksOverwritePrompt();
    void passwordCallbackAsksPasswordRequest_data();
    void passwordCallbackAsksPasswordRequest();
    void refusedPasswordIsNotAskedAgainInTheRun();
    void serviceCallbackRaisesCancel_data();
    void serviceCallbackRaisesCancel();
    void nameListsHoldAtMost1023Names_data();
    void nameListsHoldAtMost1023Names();
    void unloadableComponentFails_data();
    void unloadableComponentFails();
    void versionComesFromTheComponent_data();
    void versionComesFromTheComponent();
};

void MUnzipTest::unzipSendsWhatTheConversionRunSets() {
    cUnzip extractor;
    // The ü goes out as its UTF-8 bytes C3 BC, as the zipFile and extractFolder checks below
    // expect.
    extractor.setZipFile(QStringLiteral("/tmp/Bücher/calibre.zip"));
    extractor.setUseFolderNames(true);
    extractor.setUnzipFolder(QStringLiteral("/tmp/Bücher/calibre"));
    extractor.Unzip();

    const test::StandInComponent& sent = standInComponent();
    QCOMPARE(sent.runs, 1);
    // Nothing was listed, so both name lists go out empty, each still closed the way readList
    // checks.
    QCOMPARE(sent.includeCount, 0);
    QCOMPARE(sent.excludeCount, 0);
    QVERIFY(sent.listsWellFormed);
    // useFolderNames is the only field that may differ from a zeroed Options.
    unzip::Options expected{};
    expected.useFolderNames = 1;
    QVERIFY(flagsOf(sent.options) == flagsOf(expected));
    QCOMPARE(QByteArray::fromStdString(sent.zipFile), QByteArray("/tmp/B\xc3\xbc"
                                                                 "cher/calibre.zip"));
    QCOMPARE(QByteArray::fromStdString(sent.extractFolder), QByteArray("/tmp/B\xc3\xbc"
                                                                       "cher/calibre"));
    QVERIFY(sent.callbacksComplete);
    // The extractor stays registered as the current one after Unzip returns.
    QCOMPARE(mUnzip::currentExtractor(), &extractor);
}

void MUnzipTest::eachSettingReachesItsOwnField_data() {
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("value");
    // Byte offsets of each setting inside Options; the test divides by 4 to find the 32-bit slot,
    // for example UseFolderNames at 36 is slot 9.
    const std::array<std::pair<const char*, int>, 9> fields{{{"ExtractOnlyNewer", 0},
                                                             {"SpaceToUnderScore", 4},
                                                             {"PromptToOverwrite", 8},
                                                             {"MessageLevel", 12},
                                                             {"TestZip", 20},
                                                             {"UseFolderNames", 36},
                                                             {"OverwriteExisting", 40},
                                                             {"ConvertCRToCRLF", 44},
                                                             {"CaseSensitiveFileNames", 52}}};
    for (int i = 0; i < int(fields.size()); ++i)
        QTest::newRow(fields[i].first) << i << fields[i].second << (i == 3 ? -7 : 1);
}

void MUnzipTest::eachSettingReachesItsOwnField() {
    QFETCH(int, setting);
    QFETCH(int, offset);
    QFETCH(int, value);
    cUnzip extractor;
    // Kept in the same order as the rows, so setting picks the setter for the field its row names.
    const std::array<std::function<void()>, 9> setters{
        [&] { extractor.setExtractOnlyNewer(true); },
        [&] { extractor.setSpaceToUnderScore(true); },
        [&] { extractor.setPromptToOverwrite(true); },
        [&] { extractor.setMessageLevel(-7); },
        [&] { extractor.setTestZip(true); },
        [&] { extractor.setUseFolderNames(true); },
        [&] { extractor.setOverwriteExisting(true); },
        [&] { extractor.setConvertCRToCRLF(true); },
        [&] { extractor.setCaseSensitiveFileNames(true); }};
    setters[std::size_t(setting)]();
    extractor.setZipFile(QStringLiteral("a.zip"));
    extractor.Unzip();

    std::array<int32_t, 15> expected{};
    // Exactly one slot carries the value: the MessageLevel row expects slot 3 to hold -7 and the
    // other fourteen to hold zero.
    expected[std::size_t(offset / 4)] = value;
    QVERIFY(flagsOf(standInComponent().options) == expected);
}

void MUnzipTest::unzipSendsTheSelectedEntriesAsPaths() {
    cUnzip extractor;
    extractor.setZipFile(QStringLiteral("a.zip"));
    listPaths(extractor, {"a/b/c.txt", "d.txt", "e/f.txt"});
    // Indexes start at 1: entry 1 is a/b/c.txt, so its folder is everything before the last slash.
    QCOMPARE(extractor.FileDirectory(1), QStringLiteral("a/b"));

    // While every listed entry is selected, the include list goes out empty rather than as three
    // names.
    extractor.Unzip();
    QCOMPARE(standInComponent().includeCount, 0);
    QVERIFY(standInComponent().listsWellFormed);

    // Deselecting entry 2, d.txt, sends the two entries still selected, in listing order.
    extractor.setFileSelected(2, false);
    extractor.Unzip();
    QCOMPARE(standInComponent().includeCount, 2);
    QCOMPARE(standInComponent().include, (std::vector<std::string>{"a/b/c.txt", "e/f.txt"}));
    QVERIFY(standInComponent().listsWellFormed);
    // The listOnly flag set by the earlier Directory is not carried into Unzip.
    QCOMPARE(standInComponent().options.listOnly, 0);
}

void MUnzipTest::unzipAnswersTrueWhenTheComponentReportsAProblem_data() {
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("answer");
    // Any nonzero result from the component makes Unzip answer true.
    QTest::newRow("clean run") << 0 << false;
    QTest::newRow("warning") << 1 << true;
    QTest::newRow("refused password") << 82 << true;
}

void MUnzipTest::unzipAnswersTrueWhenTheComponentReportsAProblem() {
    QFETCH(int, result);
    QFETCH(bool, answer);
    standInComponent().result = result;
    cUnzip extractor;
    extractor.setZipFile(QStringLiteral("a.zip"));
    QCOMPARE(extractor.Unzip(), answer);
}

void MUnzipTest::unzipWithoutArchiveCallsNothing() {
    cUnzip extractor;
    extractor.setUnzipFolder(QStringLiteral("/tmp/out"));
    // Without a zip file, Unzip answers false and never calls the component.
    QVERIFY(!extractor.Unzip());
    QCOMPARE(standInComponent().runs, 0);
}

void MUnzipTest::directoryAppendsToTheListing() {
    cUnzip extractor;
    extractor.setZipFile(QStringLiteral("first.zip"));
    extractor.setUnzipFolder(QStringLiteral("/tmp/out"));
    listPaths(extractor, {"a.txt", "b.txt"});
    // Listing mode sends the zip file but an empty extract folder.
    QCOMPARE(standInComponent().options.listOnly, 1);
    QCOMPARE(standInComponent().zipFile, std::string("first.zip"));
    QCOMPARE(standInComponent().extractFolder, std::string());

    listPaths(extractor, {"a.txt", "b.txt"});
    // A second Directory appends its two entries to the first two instead of replacing them;
    // setting a new zip file is what clears the listing.
    QCOMPARE(extractor.FileCount(), 4);
    extractor.setZipFile(QStringLiteral("second.zip"));
    QCOMPARE(extractor.FileCount(), 0);
    listPaths(extractor, {"c.txt"});
    QCOMPARE(extractor.FileCount(), 1);
    QCOMPARE(extractor.Filename(1), QStringLiteral("c.txt"));
}

void MUnzipTest::listedEntriesKeepWhatTheComponentReported_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QList<int>>("date");
    QTest::addColumn<char>("flag");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDateTime>("expectedDate");
    QTest::addColumn<bool>("encrypted");
    // Rows give the date as year, month, day, hour, minute, and the test reorders them into the
    // callback's month, day, year argument order.
    const QDateTime noon(QDate(2024, 6, 1), QTime(12, 30));
    const QList<int> june{2024, 6, 1, 12, 30};
    QTest::newRow("nested") << QByteArray("a/b/c.txt") << june << 'E' << "a/b"
                            << "c.txt" << noon << true;
    QTest::newRow("top level") << QByteArray("c.txt") << june << ' ' << ""
                               << "c.txt" << noon << false;
    QTest::newRow("leading separator") << QByteArray("/c.txt") << june << ' ' << ""
                                       << "/c.txt" << noon << false;
    QTest::newRow("UTF-8 name") << QByteArray("B\xc3\xbc"
                                              "cher/\xc3\x9f.mobi")
                                << june << ' ' << "Bücher"
                                << "ß.mobi" << noon << false;
    // Two-digit years pivot: 29 becomes 2029, while 30 becomes 1930.
    QTest::newRow("year 29") << QByteArray("x") << QList<int>{29, 1, 2, 3, 4} << ' ' << ""
                             << "x" << QDateTime(QDate(2029, 1, 2), QTime(3, 4)) << false;
    QTest::newRow("year 30") << QByteArray("x") << QList<int>{30, 1, 2, 3, 4} << ' ' << ""
                             << "x" << QDateTime(QDate(1930, 1, 2), QTime(3, 4)) << false;
    // Parts out of range carry over instead of failing: month 13 of 2023 becomes January 2024, and
    // 30 February 2023 becomes 2 March.
    QTest::newRow("month rolls over")
        << QByteArray("x") << QList<int>{2023, 13, 1, 0, 0} << ' ' << ""
        << "x" << QDateTime(QDate(2024, 1, 1), QTime(0, 0)) << false;
    QTest::newRow("day rolls over") << QByteArray("x") << QList<int>{2023, 2, 30, 0, 0} << ' ' << ""
                                    << "x" << QDateTime(QDate(2023, 3, 2), QTime(0, 0)) << false;
    // A path ending in a separator, and an empty path, add no entry at all.
    QTest::newRow("folder entry") << QByteArray("a/") << june << ' ' << ""
                                  << "" << QDateTime() << false;
    QTest::newRow("empty path") << QByteArray("") << june << ' ' << ""
                                << "" << QDateTime() << false;
}

void MUnzipTest::listedEntriesKeepWhatTheComponentReported() {
    QFETCH(QByteArray, path);
    QFETCH(QList<int>, date);
    QFETCH(char, flag);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QDateTime, expectedDate);
    QFETCH(bool, encrypted);
    cUnzip extractor;
    listWith(extractor, [&](const unzip::Callbacks& callbacks) {
        // The ratio of -1 is kept as it is, the method text stops at its NUL so the junk after it
        // is dropped, and CRC 0xfffffffe reads back as the signed value -2.
        callbacks.listing(12, 3456, -1, date[1], date[2], date[0], date[3], date[4], ' ',
                          path.constData(), "Deflate\0junk", 0xfffffffe, flag);
    });

    // Rows with no expected name check that the entry was skipped.
    if (name.isEmpty()) {
        QCOMPARE(extractor.FileCount(), 0);
        return;
    }
    QCOMPARE(extractor.FileCount(), 1);
    QCOMPARE(extractor.FileDirectory(1), folder);
    QCOMPARE(extractor.Filename(1), name);
    QCOMPARE(extractor.FileDate(1), expectedDate);
    // The nested row's 'E' flag marks the entry encrypted, and a blank flag does not.
    QCOMPARE(extractor.FileEncrypted(1), encrypted);
    QCOMPARE(extractor.FileSize(1), 3456);
    QCOMPARE(extractor.FileCompressionRatio(1), -1);
    QCOMPARE(extractor.FileCRC(1), -2);
    QCOMPARE(extractor.FileCompressionMethod(1), QStringLiteral("Deflate"));
    // Newly listed entries start out selected.
    QVERIFY(extractor.FileSelected(1));
}

void MUnzipTest::packedSize_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("factor");
    QTest::addColumn<int>("packed");
    QTest::addColumn<int>("failure");
    // Expected sizes are size times factor over 100, cut toward zero: 1000·55/100 = 550, 199/100 =
    // 1, -199/100 = -1; 100000000·100 does not fit in 32 bits and raises Overflow.
    QTest::newRow("1000 at 55") << 1000 << 55 << 550 << 0;
    QTest::newRow("199 at 1") << 199 << 1 << 1 << 0;
    QTest::newRow("negative rounds toward zero") << -199 << 1 << -1 << 0;
    QTest::newRow("product overflows") << 100000000 << 100 << 0 << int(Overflow);
}

void MUnzipTest::packedSize() {
    QFETCH(int, size);
    QFETCH(int, factor);
    QFETCH(int, packed);
    QFETCH(int, failure);
    cUnzip extractor;
    listWith(extractor, [&](const unzip::Callbacks& callbacks) {
        callbacks.listing(0, size, int16_t(factor), 1, 1, 2024, 0, 0, ' ', "x", "Stored", 0, ' ');
    });
    // result stays 0 when FilePackedSize fails, because the assignment never runs.
    int result = 0;
    QCOMPARE(test::failureNumberOf([&] { result = extractor.FilePackedSize(1); }), failure);
    QCOMPARE(result, packed);
}

void MUnzipTest::indexesOutsideTheListingFail() {
    cUnzip extractor;
    // With nothing listed, even index 1 is out of range.
    QCOMPARE(test::failureNumberOf([&] { extractor.Filename(1); }), int(SubscriptOutOfRange));
    listPaths(extractor, {"a.txt", "b.txt"});
    QString source;
    // After two entries are listed, index 0, index 3 (one past the end) and negative indexes all
    // fail, for reads and for setFileSelected alike.
    QCOMPARE(test::failureNumberOf([&] { extractor.FileSelected(0); }, &source),
             int(SubscriptOutOfRange));
    QCOMPARE(source, QStringLiteral("tst_munzip.cUnzip"));
    QCOMPARE(test::failureNumberOf([&] { extractor.Filename(3); }), int(SubscriptOutOfRange));
    QCOMPARE(test::failureNumberOf([&] { extractor.setFileSelected(3, false); }),
             int(SubscriptOutOfRange));
    QCOMPARE(test::failureNumberOf([&] { extractor.FileDate(-1); }), int(SubscriptOutOfRange));
}

void MUnzipTest::printCallbackRaisesProgress_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("raised");
    QTest::addColumn<QString>("expected");
    // Messages shorter than 2 bytes, or of 1024 bytes or more, raise no Progress; the rest arrive
    // decoded from UTF-8 with one trailing NUL character, so "ok" becomes o, k, NUL.
    QTest::newRow("empty") << QByteArray() << false << QString();
    QTest::newRow("1 byte") << QByteArray("x") << false << QString();
    QTest::newRow("2 bytes") << QByteArray("ok") << true << QStringLiteral("ok") + QChar(0);
    QTest::newRow("UTF-8 path") << QByteArray("  inflating: B\xc3\xbc"
                                              "cher/a.txt\n")
                                << true << QStringLiteral("  inflating: Bücher/a.txt\n") + QChar(0);
    QTest::newRow("1023 bytes") << QByteArray(1023, 'm') << true << QString(1023, u'm') + QChar(0);
    QTest::newRow("1024 bytes") << QByteArray(1024, 'm') << false << QString();
}

void MUnzipTest::printCallbackRaisesProgress() {
    QFETCH(QByteArray, message);
    QFETCH(bool, raised);
    QFETCH(QString, expected);
    cUnzip extractor;
    QStringList messages;
    // Each Progress carries a count of 1.
    connect(&extractor, &cUnzip::Progress, this, [&](int lCount, const QString& sMsg) {
        QCOMPARE(lCount, 1);
        messages << sMsg;
    });
    int answer = -1;
    listWith(extractor, [&](const unzip::Callbacks& callbacks) {
        answer = callbacks.print(message.constData(), int32_t(message.size()));
    });
    // The print callback answers 0 whether or not it raised Progress.
    QCOMPARE(answer, 0);
    QCOMPARE(messages, raised ? QStringList{expected} : QStringList());
}

void MUnzipTest::replaceCallbackAsksOverwritePrompt_data() {
    QTest::addColumn<bool>("handled");
    QTest::addColumn<int>("response");
    QTest::addColumn<int>("answer");
    // The answer is 100 unless a handler writes its own response; 102 and 103 pass straight back
    // to the component.
    QTest::newRow("nobody answers") << false << 0 << 100;
    QTest::newRow("handler keeps the answer") << true << -1 << 100;
    QTest::newRow("replace") << true << 102 << 102;
    QTest::newRow("replace all") << true << 103 << 103;
}

void MUnzipTest::replaceCallbackAsksOverwritePrompt() {
    QFETCH(bool, handled);
    QFETCH(int, response);
    QFETCH(int, answer);
    cUnzip extractor;
    QStringList asked;
    if (handled) {
        connect(&extractor, &cUnzip::OverwritePrompt, this,
                [&](const QString& sFIle, int& eResponse) {
                    asked << sFIle;
                    if (response >= 0)
                        eResponse = response;
                });
    }
    // Filling the buffer with 'z' past the NUL checks that the path is read only up to its
    // terminator.
    std::vector<char> buffer(unzip::replaceBufferSize, 'z');
    const QByteArray path("/tmp/out/B\xc3\xbc"
                          "cher/a.txt");
    std::copy(path.begin(), path.end(), buffer.begin());
    buffer[std::size_t(path.size())] = '\0';
    int given = -1;
    listWith(extractor,
             [&](const unzip::Callbacks& callbacks) { given = callbacks.replace(buffer.data()); });

    QCOMPARE(given, answer);
    // The handler sees the path decoded from UTF-8.
    QCOMPARE(asked, handled ? QStringList{QStringLiteral("/tmp/out/Bücher/a.txt")} : QStringList());
}

void MUnzipTest::passwordCallbackAsksPasswordRequest_data() {
    QTest::addColumn<bool>("handled");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QByteArray>("written");
    // 'a' plus 200 two-byte é make a 401-byte UTF-8 text; the 254-byte limit would end inside an
    // é, so only 253 bytes, a plus 126 é, are written.
    const QString multibyte = QStringLiteral("a") + QString(200, u'é');
    QTest::newRow("nobody answers") << false << QString() << false << 1 << QByteArray();
    QTest::newRow("password") << true << "s3cret" << false << 0 << QByteArray("s3cret");
    // Spaces are trimmed from both ends but a tab is kept; a password that trims to nothing, or a
    // cancelled request, answers 1 and writes nothing.
    QTest::newRow("blanks around") << true << "  s3cret  " << false << 0 << QByteArray("s3cret");
    QTest::newRow("tab kept") << true << "\ts3cret" << false << 0 << QByteArray("\ts3cret");
    QTest::newRow("only blanks") << true << "    " << false << 1 << QByteArray();
    QTest::newRow("empty") << true << "" << false << 1 << QByteArray();
    QTest::newRow("cancelled") << true << "s3cret" << true << 1 << QByteArray();
    // At most 254 bytes are written, so the buffer's last two bytes stay zero.
    QTest::newRow("300 characters")
        << true << QString(300, u'p') << false << 0 << QByteArray(254, 'p');
    QTest::newRow("cut between characters")
        << true << multibyte << false << 0 << multibyte.toUtf8().left(253);
}

void MUnzipTest::passwordCallbackAsksPasswordRequest() {
    QFETCH(bool, handled);
    QFETCH(QString, password);
    QFETCH(bool, cancel);
    QFETCH(int, answer);
    QFETCH(QByteArray, written);
    cUnzip extractor;
    if (handled) {
        // The handler starts with an empty password and bCancel set to false.
        connect(&extractor, &cUnzip::PasswordRequest, this, [&](QString& sPassword, bool& bCancel) {
            QCOMPARE(sPassword, QString());
            QCOMPARE(bCancel, false);
            sPassword = password;
            bCancel = cancel;
        });
    }
    std::array<char, unzip::passwordBufferSize> buffer{};
    int given = -1;
    listWith(extractor, [&](const unzip::Callbacks& callbacks) {
        given = callbacks.password(buffer.data(), int32_t(buffer.size()), "Password: ", "a.txt");
    });

    QCOMPARE(given, answer);
    // The buffer starts zeroed, so reading it as a C string gives exactly the bytes written.
    QCOMPARE(QByteArray(buffer.data()), written);
    QCOMPARE(buffer[254], '\0');
    QCOMPARE(buffer[255], '\0');
}

void MUnzipTest::refusedPasswordIsNotAskedAgainInTheRun() {
    cUnzip extractor;
    int asked = 0;
    connect(&extractor, &cUnzip::PasswordRequest, this, [&](QString&, bool&) { ++asked; });
    const During twoRequests = [](const unzip::Callbacks& callbacks) {
        char buffer[unzip::passwordBufferSize] = {};
        // The first request is refused because the handler leaves the password empty; the second
        // request in the same run answers 1 without raising PasswordRequest again.
        QCOMPARE(callbacks.password(buffer, sizeof buffer, "", "a"), 1);
        QCOMPARE(callbacks.password(buffer, sizeof buffer, "", "b"), 1);
    };
    listWith(extractor, twoRequests);
    QCOMPARE(asked, 1);
    // A new run asks again, so a refusal lasts for one run only.
    listWith(extractor, twoRequests);
    QCOMPARE(asked, 2);
}

void MUnzipTest::serviceCallbackRaisesCancel_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<bool>("raised");
    QTest::addColumn<QString>("expected");
    // A count of 1, or of 1024 or more, raises no Cancel; otherwise the text is read up to count
    // bytes or to its NUL, so abcdef with count 4 gives abcd.
    QTest::newRow("count 1") << QByteArray("a") << 1 << true << false << QString();
    QTest::newRow("go on") << QByteArray("a/b.txt") << 8 << false << true << "a/b.txt";
    QTest::newRow("stop") << QByteArray("a/b.txt") << 8 << true << true << "a/b.txt";
    QTest::newRow("count cuts the path") << QByteArray("abcdef") << 4 << false << true << "abcd";
    QTest::newRow("count 1023") << QByteArray(1022, 'n') << 1023 << true << true
                                << QString(1022, u'n');
    QTest::newRow("count 1024") << QByteArray(1023, 'n') << 1024 << true << false << QString();
}

void MUnzipTest::serviceCallbackRaisesCancel() {
    QFETCH(QByteArray, path);
    QFETCH(int, count);
    QFETCH(bool, stop);
    QFETCH(bool, raised);
    QFETCH(QString, expected);
    cUnzip extractor;
    QStringList asked;
    connect(&extractor, &cUnzip::Cancel, this, [&](const QString& sMsg, bool& bCancel) {
        // bCancel reaches the handler as false, and what the handler sets decides the answer.
        QCOMPARE(bCancel, false);
        asked << sMsg;
        bCancel = stop;
    });
    int answer = -1;
    listWith(extractor, [&](const unzip::Callbacks& callbacks) {
        answer = callbacks.service(path.constData(), count);
    });
    QCOMPARE(asked, raised ? QStringList{expected} : QStringList());
    // The callback answers 1 only when Cancel was raised and the handler set stop.
    QCOMPARE(answer, raised && stop ? 1 : 0);
}

void MUnzipTest::nameListsHoldAtMost1023Names_data() {
    QTest::addColumn<int>("names");
    QTest::addColumn<int>("failure");
    QTest::newRow("1023 names") << 1023 << 0;
    QTest::newRow("1024 names") << 1024 << int(SubscriptOutOfRange);
}

void MUnzipTest::nameListsHoldAtMost1023Names() {
    QFETCH(int, names);
    QFETCH(int, failure);
    cUnzip extractor;
    extractor.setZipFile(QStringLiteral("a.zip"));
    // One more entry than names is listed and the last is deselected, so exactly names entries
    // stay selected and the include list is not sent empty.
    listPaths(extractor, numberedPaths(names + 1));
    extractor.setFileSelected(names + 1, false);
    const int runs = standInComponent().runs;

    QString source;
    // 1024 names do not fit the name list's slots, so Unzip fails before it calls the component.
    QCOMPARE(test::failureNumberOf([&] { extractor.Unzip(); }, &source), failure);

    if (failure == 0) {
        QCOMPARE(standInComponent().includeCount, names);
        QVERIFY(standInComponent().listsWellFormed);
        // Entries are numbered from f/0, so the last one included is f/(names-1).
        QCOMPARE(standInComponent().include.back(), "f/" + std::to_string(names - 1));
    } else {
        // The failed run never reached the component and left no current extractor.
        QCOMPARE(standInComponent().runs, runs);
        QCOMPARE(source, QStringLiteral("tst_munzip.VBUnzip"));
        QCOMPARE(mUnzip::currentExtractor(), nullptr);
    }
}

void MUnzipTest::unloadableComponentFails_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("failure");
    QTest::newRow("no component") << QString() << int(DllLoadError);
    QTest::newRow("no entry point")
        << QStringLiteral(ENTRYLESS_FOLDER) << int(DllEntryPointMissing);
}

void MUnzipTest::unloadableComponentFails() {
    QFETCH(QString, folder);
    QFETCH(int, failure);
    // An empty temporary folder has no component to load.
    QTemporaryDir empty;
    mUnzip::setComponentFolder(folder.isEmpty() ? empty.path() : folder);
    cUnzip extractor;
    extractor.setZipFile(QStringLiteral("a.zip"));

    try {
        extractor.Unzip();
        QFAIL("Unzip went through");
    } catch (const Failure& raised) {
        QCOMPARE(raised.number(), failure);
        // The failure's description is the standard text for its number.
        QCOMPARE(raised.description(), errorDescription(failure));
        QCOMPARE(raised.source(), QStringLiteral("tst_munzip.VBUnzip"));
    }
    // A failed load leaves no current extractor.
    QCOMPARE(mUnzip::currentExtractor(), nullptr);
}

void MUnzipTest::versionComesFromTheComponent_data() {
    QTest::addColumn<QByteArray>("extraInfo");
    QTest::addColumn<QString>("expected");
    // A NUL after short text turns it and the rest into blanks that fill ten characters, while a
    // NUL in the first byte keeps all ten bytes as Latin-1.
    QTest::newRow("short text") << QByteArray("libzip\0xyz", 10) << "libzip    ";
    QTest::newRow("full text") << QByteArray("abcdefghij") << "abcdefghij";
    QTest::newRow("NUL first") << QByteArray("\0bcdefghij", 10)
                               << QString::fromLatin1("\0bcdefghij", 10);
}

void MUnzipTest::versionComesFromTheComponent() {
    QFETCH(QByteArray, extraInfo);
    QFETCH(QString, expected);
    standInComponent().version = [extraInfo](unzip::VersionRecord& record) {
        std::memcpy(record.extraInfo, extraInfo.constData(), sizeof record.extraInfo);
        // The hook writes the component's numbers after the call has recorded what the program
        // sent.
        record.component = {7, 8, 255, 9};
    };
    cUnzip extractor;
    int major = 0;
    int minor = 0;
    int revision = 0;
    const QDateTime given(QDate(2001, 2, 3), QTime(4, 5));
    QDateTime date = given;
    QString extra;
    extractor.GetVersion(major, minor, revision, date, extra);

    const unzip::VersionRecord& sent = standInComponent().versionSent;
    // The program sends a 64-byte record with flag 0 and its text fields filled with blanks, each
    // ending in a NUL.
    QCOMPARE(sent.length, 64);
    QCOMPARE(sent.flag, 0);
    QCOMPARE(QByteArray(sent.extraInfo, 10), QByteArray(9, ' ') + '\0');
    QCOMPARE(QByteArray(sent.date, 20), QByteArray(19, ' ') + '\0');
    QCOMPARE(QByteArray(sent.text, 10), QByteArray(9, ' ') + '\0');
    QCOMPARE(extra, expected);
    // Only the first three component numbers come back, and the date passed in is left as it was.
    QCOMPARE(QList<int>({major, minor, revision}), QList<int>({7, 8, 255}));
    QCOMPARE(date, given);
}

QTEST_GUILESS_MAIN(MUnzipTest)
#include "tst_munzip.moc"
