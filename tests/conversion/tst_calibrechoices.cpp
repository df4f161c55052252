/*
 * Checks calibre conversion choices against the real calibre: the EPUB version, extra calibre
 * options, and the name template together with skipping. Each choice is tried through the main
 * window, driven by a ConversionFixture, or through the built program's --convert mode, started as
 * a child process, or both. initTestCase first runs plain ebook-convert with and without one
 * option to get reference entry lists, and the option test compares the program's EPUB against the
 * "with" list. init clears the stored settings and builds a fresh fixture for every test function;
 * cleanup destroys it, which puts the environment back before the next one starts.
 */
#include "core/dialogs.h"
#include "dialogs/qtdialogs.h"
#include "tests/conversion/conversionfixture.h"
#include "tests/mobicheck/calibrebooks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <zip.h>

using namespace quillbrook;

namespace {

// An option whose effect shows in the EPUB's list of entries; initTestCase confirms that calibre's
// output differs with and without it.
const QString option = QStringLiteral("--no-default-epub-cover");

// What the program did when started without a window.
struct ProgramEnd {
    // Stays -1 when the program timed out or did not exit normally, so it never equals the 0 or 1
    // the tests expect.
    int exitStatus = -1;
    QString output;
    QString errors;
};

// Runs the built program with --convert put before the given arguments, inside workingFolder, so
// relative inputs and --output folders such as "epub2", "out" or "shelf" resolve there.
ProgramEnd convertWithoutWindow(const QStringList& arguments, const QString& workingFolder) {
    QProcess program;
    program.setWorkingDirectory(workingFolder);
    program.start(test::builtProgramFolder() + QStringLiteral("/quillbrook"),
                  QStringList{QStringLiteral("--convert")} + arguments);
    // Waits at most 10 * 60 * 1000 = 600000 ms; a timeout or a crash yields the default ProgramEnd
    // with empty texts.
    if (!program.waitForFinished(10 * 60 * 1000) || program.exitStatus() != QProcess::NormalExit)
        return {};
    return {program.exitCode(), QString::fromUtf8(program.readAllStandardOutput()),
            QString::fromUtf8(program.readAllStandardError())};
}

// The names of an EPUB's entries, in the archive's order.
QStringList entryNames(const QString& epub) {
    int error = 0;
    // Opened read-only; a missing or unreadable file gives an empty list, which compares unequal
    // to any real entry list.
    zip_t* archive = zip_open(QFile::encodeName(epub).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    const auto closeArchive = qScopeGuard([&] { zip_discard(archive); });
    QStringList names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names << QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0));
    return names;
}

// Plain calibre, as a user runs it.
QStringList plainCalibreEntries(const QString& book, const QString& epub,
                                const QStringList& options) {
    // calibre's exit code is not looked at: a failed conversion shows only as an empty or missing
    // EPUB, and so as an empty entry list.
    QProcess calibre;
    calibre.start(QStringLiteral("ebook-convert"), QStringList{book, epub} + options);
    calibre.waitForFinished(10 * 60 * 1000);
    return entryNames(epub);
}

// The errors and fatal errors Debian's epubcheck finds in an EPUB; -1 when
// it could not tell. The jar runs on Java itself: a container may run no
// jar as a program.
int epubcheckErrors(const QString& epub) {
    QProcess check;
    // Both streams are read together, so the count line is found whichever stream epubcheck prints
    // it on.
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(QStringLiteral("java"),
                {QStringLiteral("-jar"), QStringLiteral("/usr/share/java/epubcheck.jar"), epub});
    check.waitForFinished(10 * 60 * 1000);
    // Matches both singular and plural forms: "Messages: 0 fatals / 3 errors" gives 0 + 3 = 3, and
    // "1 fatal / 1 error" gives 2. When no such line appears, for example because java is missing,
    // the result is -1.
    static const QRegularExpression counts(
        QStringLiteral("Messages: (\\d+) fatals? / (\\d+) errors?"));
    const QRegularExpressionMatch match = counts.match(QString::fromUtf8(check.readAll()));
    return match.hasMatch() ? match.captured(1).toInt() + match.captured(2).toInt() : -1;
}

// A page in HTML5 markup, which EPUB 2 does not allow.
const QByteArray modernPage = R"(<html><head><title>Modern Markup</title></head><body>
<section><h1>Chapter One</h1>
<p>A paragraph with <mark>marked</mark> text and <time datetime="2020-01-01">a date</time>.</p>
<figure><p>Figure text</p><figcaption>A caption</figcaption></figure>
<aside><p>An aside.</p></aside>
</section></body></html>
)";

} // namespace

// The conversion choices with the real calibre, through the window and
// through quillbrook --convert alike.
class CalibreChoicesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void epub3PassesEpubcheckWhereEpub2DoesNot();
    void calibreOptionReachesBothConverters_data();
    void calibreOptionReachesBothConverters();
    void unknownOptionStopsTheRunBeforeAnyBook_data();
    void unknownOptionStopsTheRunBeforeAnyBook();
    void templateNamesTheEpubsAndSkipFindsThem();

private:
    // The path of a sample book shipped in the built program's Samples folder.
    QString sample(const QString& name) const {
        return test::builtProgramFolder() + QStringLiteral("/Samples/") + name;
    }
    // Holds plain calibre's reference EPUBs for the whole test case.
    QTemporaryDir plain_;
    // The entry names plain calibre writes with the option; the EPUB that
    // calibreOptionReachesBothConverters gets must match them exactly.
    QStringList withOption_;
    QStringList withoutOption_;
    std::unique_ptr<test::ConversionFixture> fx_;
};

void CalibreChoicesTest::initTestCase() {
    withOption_ =
        plainCalibreEntries(sample("Two-Sonnets.mobi"), plain_.filePath("with.epub"), {option});
    withoutOption_ =
        plainCalibreEntries(sample("Two-Sonnets.mobi"), plain_.filePath("without.epub"), {});
    // The option acts: without it calibre draws a cover for a book that has none.
    QVERIFY(!withOption_.isEmpty());
    QVERIFY(withOption_ != withoutOption_);
}

void CalibreChoicesTest::init() {
    // Settings are cleared before the fixture is built, so a WarmConverter value stored by an
    // earlier data row does not carry over.
    test::clearSettingsStore();
    fx_ = std::make_unique<test::ConversionFixture>();
}

void CalibreChoicesTest::cleanup() {
    fx_.reset();
}

// A KF8 book in HTML5 markup: calibre's EPUB 2 keeps markup EPUB 2 does not
// allow; its EPUB 3 is valid. The final message names the version.
void CalibreChoicesTest::epub3PassesEpubcheckWhereEpub2DoesNot() {
    const QString book = fx_->files() + "/modern.mobi";
    // Returns a description of what went wrong, empty on success; the HTML page is written into
    // the fixture's own input folder first.
    const QString problem =
        test::makeMobiWithCalibre(fx_->write("modern.html", modernPage), book, "new");
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // A separate output folder for each version lets both EPUBs keep the name modern.epub side by
    // side.
    QDir(fx_->files()).mkpath("epub2");
    QDir(fx_->files()).mkpath("epub3");

    const ProgramEnd epub2 =
        convertWithoutWindow({"--output", "epub2", "--epub-version", "2", book}, fx_->files());
    const ProgramEnd epub3 =
        convertWithoutWindow({"--output", "epub3", "--epub-version", "3", book}, fx_->files());

    QCOMPARE(epub2.exitStatus, 0);
    QCOMPARE(epub3.exitStatus, 0);
    // The EPUB 2 run's message begins directly with "Done.", while the EPUB 3 run's message has a
    // line naming the version before it.
    QVERIFY2(epub2.output.startsWith("Done.\n"), qPrintable(epub2.output));
    QVERIFY2(epub3.output.startsWith("EPUB 3\nDone.\n"), qPrintable(epub3.output));
    // Requiring more than zero also rules out -1, so an epubcheck that could not run fails this
    // check instead of passing it.
    QVERIFY(epubcheckErrors(fx_->files() + "/epub2/modern.epub") > 0);
    QCOMPARE(epubcheckErrors(fx_->files() + "/epub3/modern.epub"), 0);
}

void CalibreChoicesTest::calibreOptionReachesBothConverters_data() {
    // Four rows: the warm converter on or off, each through the window and through --convert.
    QTest::addColumn<bool>("warm");
    QTest::addColumn<bool>("window");
    QTest::newRow("warm converter, window") << true << true;
    QTest::newRow("per-book launcher, window") << false << true;
    QTest::newRow("warm converter, --convert") << true << false;
    QTest::newRow("per-book launcher, --convert") << false << false;
}

// The EPUB holds what plain calibre given the same option writes; the final
// message names the option.
void CalibreChoicesTest::calibreOptionReachesBothConverters() {
    QFETCH(bool, warm);
    QFETCH(bool, window);
    test::storeSetting("WarmConverter", warm ? "True" : "False");
    const QString book = fx_->files() + "/Two-Sonnets.mobi";
    QVERIFY(QFile::copy(sample("Two-Sonnets.mobi"), book));
    QString message;
    if (window) {
        // With Option2 the EPUB is written beside the book, in the fixture's files folder, which
        // is where the final check looks.
        fx_->form().Option2->click();
        fx_->form().CalibreOptions->setText(option);
        // setText does not emit textEdited, which Qt sends only for edits made by the user, so the
        // signal is sent by hand for the window to take up the text as if typed.
        emit fx_->form().CalibreOptions->textEdited(option);
        fx_->add({book});
        fx_->press();
        // value(0) gives an empty string when no message came, so the startsWith check fails
        // instead of reading out of range.
        message = displayedText(fx_->dialogs().messages().value(0));
    } else {
        const ProgramEnd end =
            convertWithoutWindow({"--calibre-options", option, book}, fx_->files());
        QCOMPARE(end.exitStatus, 0);
        // The warm converter converted it: no book fell back to the launcher.
        QVERIFY2(!warm || !end.errors.contains("per-book launcher"), qPrintable(end.errors));
        message = end.output;
    }
    // Both ways of running put a line naming the calibre options before "Done.".
    QVERIFY2(message.startsWith("calibre options: " + option + "\nDone.\n"), qPrintable(message));
    QCOMPARE(entryNames(fx_->files() + "/Two-Sonnets.epub"), withOption_);
}

void CalibreChoicesTest::unknownOptionStopsTheRunBeforeAnyBook_data() {
    QTest::addColumn<bool>("window");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("message");
    QTest::newRow("an unknown option, window")
        << true << "--no-default-epub-cover --no-such-option"
        << "The calibre option --no-such-option is not one that calibre's ebook-convert knows "
           "for a MOBI to EPUB conversion.";
    // An option that takes a value, given last with none after it.
    QTest::newRow("a missing value, --convert")
        << false << "--base-font-size"
        << "The calibre option --base-font-size needs a value.";
}

void CalibreChoicesTest::unknownOptionStopsTheRunBeforeAnyBook() {
    QFETCH(bool, window);
    QFETCH(QString, options);
    QFETCH(QString, message);
    const QString book = fx_->files() + "/Two-Sonnets.mobi";
    QVERIFY(QFile::copy(sample("Two-Sonnets.mobi"), book));
    if (window) {
        fx_->form().Option2->click();
        fx_->form().CalibreOptions->setText(options);
        emit fx_->form().CalibreOptions->textEdited(options);
        fx_->add({book});
        fx_->press();
        // The option error is the only message; a run that had started would have added its own
        // final message.
        QCOMPARE(fx_->dialogs().messages(), QStringList{message});
    } else {
        const ProgramEnd end =
            convertWithoutWindow({"--calibre-options", options, book}, fx_->files());
        QCOMPARE(end.exitStatus, 1);
        QCOMPARE(end.output, message + '\n');
        // No "[1/1]" progress marker on the error stream shows that no book was started.
        QVERIFY2(!end.errors.contains("[1/1]"), qPrintable(end.errors));
    }
    // Hidden files are listed as well, so a stray temporary file or a partial EPUB would show up
    // here next to the input.
    QCOMPARE(QDir(fx_->files()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"Two-Sonnets.mobi"});
}

// The window names the EPUB files by the template, equal titles numbered,
// and a later quillbrook --convert with the same template and
// --skip-converted finds every one of them.
void CalibreChoicesTest::templateNamesTheEpubsAndSkipFindsThem() {
    const QStringList names{"Two-Sonnets.mobi", "Zwei-Gedichte.mobi"};
    QStringList books;
    for (const QString& name : names) {
        books << fx_->files() + "/shelf/" + name;
        QDir().mkpath(fx_->files() + "/shelf");
        QVERIFY(QFile::copy(sample(name), books.constLast()));
    }
    // A third copy of the first sample under an unrelated file name: it carries the same author
    // and title, so the template must number it " (2)".
    books << fx_->files() + "/shelf/scan_0042.mobi";
    QVERIFY(QFile::copy(sample(names[0]), books.constLast()));
    QDir(fx_->files()).mkpath("out");
    const QString nameTemplate = "{author}/{title}";
    // Option1 sends the EPUBs to the folder set with setText1 instead of beside the books.
    fx_->form().Option1->click();
    fx_->form().setText1(fx_->files() + "/out");
    fx_->form().NameTemplate->setEditText(nameTemplate);
    fx_->add(books);
    fx_->press();

    const QString message = displayedText(fx_->dialogs().messages().value(0));
    QVERIFY2(message.startsWith("EPUB names: " + nameTemplate + "\nDone.\n3 of 3"),
             qPrintable(message));
    // A name template with a "/" makes a folder for each author under the output folder.
    QCOMPARE(QDir(fx_->files() + "/out").entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             (QStringList{"Johann Wolfgang von Goethe", "William Shakespeare"}));
    // " (2)" sorts first because a space comes before the dot in the name order.
    QCOMPARE(QDir(fx_->files() + "/out/William Shakespeare").entryList(QDir::Files),
             (QStringList{"Two Sonnets (2).epub", "Two Sonnets.epub"}));
    QCOMPARE(QDir(fx_->files() + "/out/Johann Wolfgang von Goethe").entryList(QDir::Files),
             QStringList{"Zwei Gedichte – Deux poèmes.epub"});

    // The relative "out" and "shelf" resolve in the files folder, so this second run sees the same
    // books and EPUBs as the window's run.
    const ProgramEnd again = convertWithoutWindow(
        {"--output", "out", "--skip-converted", "--name-template", nameTemplate, "shelf"},
        fx_->files());
    QCOMPARE(again.exitStatus, 0);
    // Each of the three books is reported as skipped on the error stream, counted by the "]
    // skipped " marker.
    QCOMPARE(again.errors.count("] skipped "), 3);
}

QTEST_MAIN(CalibreChoicesTest)
#include "tst_calibrechoices.moc"
