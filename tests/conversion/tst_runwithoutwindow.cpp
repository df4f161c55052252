/*
 * Runs a whole conversion through ConversionRun with a front end that has no widgets, using a
 * shell script put first on PATH in place of ebook-convert. initTestCase writes that script,
 * stores settings for one conversion at a time with no warm converter, and points TEMP at an empty
 * folder of its own; cleanupTestCase puts PATH and TEMP back. Each test writes its books into a
 * fresh folder, hands their paths to a ListFrontEnd, starts the run and waits for it to end. It
 * then compares what the front end recorded, the files left beside the books and the TEMP folder.
 */
#include "conversion/reasons/runoutcomes.h"
#include "conversion/run/conversionrun.h"
#include "core/handledoperation.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace quillbrook;

namespace {

// Converts a book whose text is "convert" by copying it, and fails any
// other with the book's text as calibre's error line.
const QByteArray fakeCalibre = R"sh(#!/bin/sh
if [ "$(cat -- "$1")" = convert ]; then cp -- "$1" "$2"; exit 0; fi
echo "Error: $(cat -- "$1")" >&2
exit 1
)sh";

// What the run told its front end.
struct Told {
    // Set through setCurrentRun; the tests take null after start() as the run's end, which holds
    // only if start() has set it first.
    ConversionRun* run = nullptr;
    // One line per ended book, as "ended/taken converted file" or "ended/taken failed:reason
    // file".
    QStringList finished;
    QStringList messages;
};

// A front end with no window at all: a fixed list saved beside its books,
// and a record of each book's end and of the messages.
class ListFrontEnd : public RunFrontEnd {
public:
    // The Told is held by reference, so it must outlive this front end and the run that owns it.
    ListFrontEnd(QStringList books, Told& told) : books_(std::move(books)), told_(told) {}

    int itemCount() const override { return int(books_.size()); }
    // Positions start at 1, so position 1 reads books_[0].
    QString itemText(int position) const override { return books_.at(position - 1); }
    SaveOptions saveOptions() const override { return {false, {}, true, false, false}; }

    void setCurrentRun(ConversionRun* run) override { told_.run = run; }
    // For example, a first book of two that failed with "Error: bad header" gives "1/2
    // failed:Error: bad header a.mobi"; only the file name is kept, not its folder.
    void inputFinished(int endedCount, int takenCount, const InputOutcome& outcome) override {
        told_.finished << QStringLiteral("%1/%2 %3 %4")
                              .arg(endedCount)
                              .arg(takenCount)
                              .arg(outcome.converted ? QStringLiteral("converted")
                                                     : QStringLiteral("failed:") + outcome.error,
                                   QFileInfo(outcome.input).fileName());
    }
    void showMessage(const QString& text) override { told_.messages << text; }

private:
    const QStringList books_;
    Told& told_;
};

} // namespace

// The conversion run needs no window: a small front end of the test's own
// gives it a list and hears of each book's end and the final message.
class RunWithoutWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void runTellsEachEndAndTheFinalMessage_data();
    void runTellsEachEndAndTheFinalMessage();
    void lockedBookIsNamedSo_data();
    void lockedBookIsNamedSo();

private:
    // Holds the fake ebook-convert script; the folder is removed with the test object.
    QTemporaryDir fake_;
    QTemporaryDir temporary_;
    // Saved so cleanupTestCase can put PATH and TEMP back as they were.
    QByteArray savedPath_;
    QByteArray savedTemp_;
};

void RunWithoutWindowTest::initTestCase() {
    // Settings are cleared first so only the two stored here differ from the defaults.
    test::clearSettingsStore();
    test::storeSetting(QStringLiteral("WarmConverter"), QStringLiteral("False"));
    test::storeSetting(QStringLiteral("SimultaneousConversions"), QStringLiteral("1"));
    const QString script = fake_.path() + QStringLiteral("/ebook-convert");
    test::writeFile(script, fakeCalibre);
    // Without the execute bit the shell could not run the script as a program.
    QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    savedPath_ = qgetenv("PATH");
    savedTemp_ = qgetenv("TEMP");
    // The fake folder goes first, so its ebook-convert is found before any installed one.
    qputenv("PATH", QFile::encodeName(fake_.path()) + ':' + savedPath_);
    // An empty TEMP of the test's own lets each test check that the run leaves nothing in it.
    qputenv("TEMP", QFile::encodeName(temporary_.path()));
}

void RunWithoutWindowTest::cleanupTestCase() {
    qputenv("PATH", savedPath_);
    qputenv("TEMP", savedTemp_);
}

void RunWithoutWindowTest::runTellsEachEndAndTheFinalMessage_data() {
    QTest::addColumn<QStringList>("texts"); // one book each, named a.mobi, b.mobi, ...
    QTest::addColumn<QStringList>("finished");
    QTest::addColumn<QString>("failures"); // the final message's failure list
    QTest::newRow("all converted")
        << QStringList{"convert", "convert"}
        << QStringList{"1/2 converted a.mobi", "2/2 converted b.mobi"} << QString();
    // The reason is told without the final message's " Error: " lead-in.
    QTest::newRow("a failure") << QStringList{"bad header", "convert"}
                               << QStringList{"1/2 failed:Error: bad header a.mobi",
                                              "2/2 converted b.mobi"}
                               << "\r\n%1/a.mobi Error: Error: bad header";
}

void RunWithoutWindowTest::runTellsEachEndAndTheFinalMessage() {
    QFETCH(QStringList, texts);
    QFETCH(QStringList, finished);
    QFETCH(QString, failures);
    QTemporaryDir books;
    QStringList paths;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // Names the books a.mobi, b.mobi and so on, one letter per row entry.
        paths << books.filePath(QChar(char16_t(u'a' + i)) + QStringLiteral(".mobi"));
        test::writeFile(paths.constLast(), texts[i].toUtf8());
    }
    test::ScriptedDialogs dialogs;
    ProgramLifetime lifetime;
    Told told;
    QObject owner;

    auto* run = new ConversionRun({dialogs, lifetime, test::builtProgramFolder()},
                                  std::make_unique<ListFrontEnd>(paths, told), &owner);
    run->start();
    // Fails the test if the run has not ended within 30 seconds.
    QVERIFY(QTest::qWaitFor([&] { return told.run == nullptr; }, 30000));

    QCOMPARE(told.finished, finished);
    // Only lines of converted books contain " converted " with spaces on both sides; failed lines
    // carry "failed:" instead.
    const int converted = int(finished.filter(QStringLiteral(" converted ")).size());
    QString expected =
        QStringLiteral("Done.\r\n%1 of %2 files were converted.").arg(converted).arg(paths.size());
    // The failure list's %1 is filled with the books' folder, giving that folder's full path
    // followed by "/a.mobi".
    if (!failures.isEmpty())
        expected += QStringLiteral("\r\n\r\nThese files:\r\n") + failures.arg(books.path());
    // Only the start is compared, so text after the failure list does not matter; exactly one
    // message is required.
    QVERIFY2(told.messages.size() == 1 && told.messages.constFirst().startsWith(expected),
             qPrintable(told.messages.join(QLatin1Char('\n'))));
    // chopped(4) drops "mobi", so ".../a.mobi" becomes ".../a.epub"; an epub must exist exactly
    // when the book's text was "convert".
    for (qsizetype i = 0; i < paths.size(); ++i)
        QCOMPARE(QFile::exists(paths[i].chopped(4) + QStringLiteral("epub")),
                 texts[i] == QStringLiteral("convert"));
    QCOMPARE(dialogs.errorReports(), QStringList());
    // Hidden entries count as well, so the run must remove everything it made in TEMP.
    QCOMPARE(
        QDir(temporary_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList());
}

// calibre stumbles over some locked books before it looks at their
// encryption; the reason names the lock, with calibre's line after it.
void RunWithoutWindowTest::lockedBookIsNamedSo_data() {
    // Passed to lockedCopy as a 16-bit value; the row names give the meaning of 1 and 2.
    QTest::addColumn<int>("encryptionType"); // 0: not locked
    QTest::addColumn<bool>("locked");
    QTest::newRow("not locked") << 0 << false;
    QTest::newRow("old Mobipocket DRM") << 1 << true;
    QTest::newRow("Mobipocket DRM") << 2 << true;
}

void RunWithoutWindowTest::lockedBookIsNamedSo() {
    QFETCH(int, encryptionType);
    QFETCH(bool, locked);
    QTemporaryDir books;
    const QString book = books.filePath(QStringLiteral("a.mobi"));
    // The sample book is read from the built program's folder and written back with the chosen
    // encryption type.
    test::writeFile(book,
                    test::lockedCopy(test::readFile(test::builtProgramFolder() +
                                                    QStringLiteral("/Samples/Two-Sonnets.mobi")),
                                     quint16(encryptionType)));
    test::ScriptedDialogs dialogs;
    ProgramLifetime lifetime;
    Told told;
    QObject owner;

    auto* run = new ConversionRun({dialogs, lifetime, test::builtProgramFolder()},
                                  std::make_unique<ListFrontEnd>(QStringList{book}, told), &owner);
    run->start();
    QVERIFY(QTest::qWaitFor([&] { return told.run == nullptr; }, 30000));

    QCOMPARE(told.finished.size(), 1);
    // The reason must open with this text; the converter's own error line follows the open
    // bracket.
    const QString lockedReason = QStringLiteral("1/1 failed:the book is locked with DRM (copy "
                                                "protection), which calibre does not remove (");
    // For the unlocked row the line must not start this way, whether the book converted or failed
    // for another reason.
    QVERIFY2(told.finished.constFirst().startsWith(lockedReason) == locked,
             qPrintable(told.finished.constFirst()));
    QCOMPARE(told.messages.size(), 1);
}

// Runs with only a QCoreApplication, so the run must work with no widgets at all.
QTEST_GUILESS_MAIN(RunWithoutWindowTest)
#include "tst_runwithoutwindow.moc"
