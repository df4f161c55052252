/*
 * Tests the parts of the conversion choices that run without converting a book. These are
 * splitting the calibre options text into shell words, checking those words against the options
 * read from ebook-convert's help text, and building and checking output names from a template and
 * book metadata. They also cover reading metadata from MOBI files, the summary line for
 * non-default choices, and reading stored choices back into calibre arguments. Each *_data slot
 * fills a table whose rows QtTest feeds one at a time to the slot of the same name, which takes
 * its columns with QFETCH.
 */
#include "conversion/output/nametemplate.h"
#include "conversion/run/calibreoptions.h"
#include "conversion/run/conversionchoices.h"
#include "mobicheck/bookmetadata.h"
#include "tests/mobicheck/calibrebooks.h"
#include "tests/support/testenvironment.h"

#include <QTemporaryDir>
#include <QTest>

using namespace quillbrook;

// QTest::addColumn and QFETCH need these types registered as Qt metatypes, so the tables can carry
// whole metadata and choices values.
Q_DECLARE_METATYPE(quillbrook::BookMetadata)
Q_DECLARE_METATYPE(quillbrook::ConversionChoices)

namespace {

// Lines as calibre's ebook-convert lists its options for MOBI to EPUB.
const QString helpExcerpt = QStringLiteral(
    "Usage: ebook-convert input_file output_file [options]\n"
    "\n"
    "Options:\n"
    "  --version             show program's version number and exit\n"
    "\n"
    "  -h, --help            show this help message and exit\n"
    "\n"
    "  --list-recipes        List builtin recipe names. You can create an e-book\n"
    "                        from a builtin recipe like this: ebook-convert\n"
    "    --epub-version=EPUB_VERSION\n"
    "                        The version of the EPUB file to generate. EPUB 2 is\n"
    "    --no-default-epub-cover\n"
    "                        Normally, if the input file has no cover and you\n"
    "                        --no-default-epub-cover, not an option line\n"
    "    --base-font-size=BASE_FONT_SIZE\n"
    "    -m READ_METADATA_FROM_OPF, --read-metadata-from-opf=READ_METADATA_FROM_OPF, "
    "--from-opf=READ_METADATA_FROM_OPF\n"
    "    -v, --verbose       Level of verbosity. Specify multiple times for greater\n"
    "    -d DEBUG_PIPELINE, --debug-pipeline=DEBUG_PIPELINE\n");

// The sample folder comes from a compile-time macro, so the metadata test finds the shipped MOBI
// wherever the build runs.
const QString samples = QStringLiteral(QUILLBROOK_SAMPLES_SOURCE);

// Only title and authors are set; every other field stays empty, which lets the template rows
// reach the "Unknown" fallback.
BookMetadata book(const QString& title, const QStringList& authors) {
    BookMetadata metadata;
    metadata.title = title;
    metadata.authors = authors;
    return metadata;
}

} // namespace

// The parts of the conversion choices that need no conversion: the options'
// words and their check, the names a template gives, the metadata they come
// from, and the line that names the choices.
class ConversionChoicesTest : public QObject {
    Q_OBJECT

private slots:
    void splitsOptionsAsAShellDoes_data();
    void splitsOptionsAsAShellDoes();
    void checksOptionsAgainstCalibresList_data();
    void checksOptionsAgainstCalibresList();
    void namesFromTheTemplate_data();
    void namesFromTheTemplate();
    void checksTheTemplate_data();
    void checksTheTemplate();
    void readsTheMetadataOfEveryMobiType_data();
    void readsTheMetadataOfEveryMobiType();
    void namesTheChoicesThatDifferFromTheDefault_data();
    void namesTheChoicesThatDifferFromTheDefault();
    void readsTheStoredChoices();
};

void ConversionChoicesTest::splitsOptionsAsAShellDoes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<bool>("closed");
    // Input with only blanks and line ends still counts as closed and gives an empty list, not an
    // empty word.
    QTest::newRow("nothing") << "  \t\n" << QStringList{} << true;
    QTest::newRow("blanks and line ends between words")
        << " --a  b\t--c\nd " << QStringList{"--a", "b", "--c", "d"} << true;
    QTest::newRow("single quotes keep everything")
        << R"(--x 'a "b" \n $HOME *')" << QStringList{"--x", R"(a "b" \n $HOME *)"} << true;
    QTest::newRow("double quotes keep a backslash before anything else")
        << R"("a \"b\" \\ \$ \n" c)" << QStringList{R"(a "b" \ $ \n)", "c"} << true;
    QTest::newRow("a backslash outside quotes keeps the next character")
        << R"(a\ b \'c)" << QStringList{"a b", "'c"} << true;
    // Quoted and unquoted pieces with no blank between them make one word, and '' yields an empty
    // word rather than being dropped.
    QTest::newRow("quoted parts join their word, an empty one is a word")
        << R"(--x='a b'"c" '')" << QStringList{"--x=a bc", ""} << true;
    // Command substitution, backticks, tilde and globs pass through literally, and only blanks
    // split, so "$(rm" and "-rf" come out as separate words.
    QTest::newRow("nothing is expanded")
        << "$(rm -rf ~) `id` ~/x *.css" << QStringList{"$(rm", "-rf", "~)", "`id`", "~/x", "*.css"}
        << true;
    // An unclosed quote makes shellWords return no value; the words column is then never compared.
    QTest::newRow("an open single quote") << "--x 'a b" << QStringList{} << false;
    // Here \" escapes the quote inside the double-quoted part, so the string never closes.
    QTest::newRow("an open double quote") << R"(--x "a \")" << QStringList{} << false;
}

void ConversionChoicesTest::splitsOptionsAsAShellDoes() {
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QFETCH(bool, closed);
    // Dereferencing is guarded by closed, since a row with an open quote has no list to compare.
    const std::optional<QStringList> split = shellWords(text);
    QCOMPARE(split.has_value(), closed);
    if (closed)
        QCOMPARE(*split, words);
}

void ConversionChoicesTest::checksOptionsAgainstCalibresList_data() {
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("problem"); // %1: the lead-in for an unknown option
    const QString unknown = QStringLiteral(
        "The calibre option %1 is not one that calibre's ebook-convert knows for a MOBI to EPUB "
        "conversion.");
    QTest::newRow("a flag") << QStringList{"--no-default-epub-cover"} << "";
    // A value may be the next word or follow =, and "-2" after = is taken as a value rather than
    // as an option; --from-opf is accepted because the help line lists it as another spelling of
    // -m.
    QTest::newRow("values in the next word and after =")
        << QStringList{"--epub-version", "3", "--base-font-size=-2", "--from-opf", "x.opf"} << "";
    // "-vv" is a cluster of flags, while "-ddir" and "-mx.opf" carry their value in the same word.
    QTest::newRow("short options, alone, clustered and with values")
        << QStringList{"-v", "-vv", "-d", "dir", "-ddir", "-mx.opf"} << "";
    QTest::newRow("an unknown option") << QStringList{"--epub-version", "3", "--no-such-option"}
                                       << unknown.arg("--no-such-option");
    QTest::newRow("an unknown option with a value")
        << QStringList{"--colour=red"} << unknown.arg("--colour");
    // Only an exact option name is accepted; a shortened one is reported as unknown.
    QTest::newRow("an abbreviation") << QStringList{"--epub-ver", "3"} << unknown.arg("--epub-ver");
    QTest::newRow("a word that is no option")
        << QStringList{"cover.jpg"} << unknown.arg("cover.jpg");
    QTest::newRow("the end of the options") << QStringList{"--"} << unknown.arg("--");
    // In a cluster, the message names the single unknown letter after the accepted -v.
    QTest::newRow("an unknown short option in a cluster")
        << QStringList{"-vx"} << unknown.arg("-x");
    // --help appears only among the general options at the top of the help text, which must yield
    // no entries, so it is reported as unknown.
    QTest::newRow("an option that prints instead of converting")
        << QStringList{"--help"} << unknown.arg("--help");
    QTest::newRow("a missing value at the end")
        << QStringList{"--no-default-epub-cover", "--base-font-size"}
        << "The calibre option --base-font-size needs a value.";
    QTest::newRow("a missing short value")
        << QStringList{"-d"} << "The calibre option -d needs a value.";
    QTest::newRow("a value for a flag") << QStringList{"--no-default-epub-cover=yes"}
                                        << "The calibre option --no-default-epub-cover takes no "
                                           "value.";
}

void ConversionChoicesTest::checksOptionsAgainstCalibresList() {
    QFETCH(QStringList, words);
    QFETCH(QString, problem);
    // The map runs from each option spelling to whether it takes a value:
    // "--epub-version=EPUB_VERSION" gives true, a bare "--no-default-epub-cover" gives false.
    const QHash<QString, bool> listed = optionsListed(helpExcerpt);
    QCOMPARE(listed.value("--epub-version"), true);
    // The default of true makes this check fail if the flag is missing, so it proves the key
    // exists with false.
    QCOMPARE(listed.value("--no-default-epub-cover", true), false);
    // The general options listed above the conversion options, and indented less than them, must
    // produce no entries.
    QVERIFY(!listed.contains("--version") && !listed.contains("-h"));
    QCOMPARE(optionsProblem(words, listed), problem);
}

void ConversionChoicesTest::namesFromTheTemplate_data() {
    QTest::addColumn<QString>("nameTemplate");
    QTest::addColumn<BookMetadata>("metadata");
    QTest::addColumn<QString>("name");
    const BookMetadata austen = [] {
        BookMetadata metadata = book("Emma", {"Jane Austen", "A. N. Editor"});
        metadata.year = "1815";
        metadata.language = "en";
        metadata.publisher = "John Murray";
        return metadata;
    }();
    // {author} takes only the first author, while {authors} below joins them all with " & ".
    QTest::newRow("author folder") << "{author}/{title}" << austen << "Jane Austen/Emma";
    // {filename} is the third argument given to templatedName, and the series fields, which are
    // absent here, become "Unknown".
    QTest::newRow("every field")
        << "{authors} - {title} ({year}, {language}, {publisher}) {filename} {series} "
           "{series_index}"
        << austen
        << "Jane Austen & A. N. Editor - Emma (1815, en, John Murray) scan_0042 Unknown Unknown";
    // With empty metadata, author and year become "Unknown" but a missing title falls back to the
    // file's own name.
    QTest::newRow("missing fields")
        << "{author}/{year}/{title}" << BookMetadata{} << "Unknown/Unknown/scan_0042";
    // A slash inside a field becomes an underscore, so only the template's own slashes make
    // folders.
    QTest::newRow("a / in a field makes no folder")
        << "{author}/{title}" << book("Either/Or", {"AC/DC"}) << "AC_DC/Either_Or";
    // Trailing dots and blanks are cut ("-rf .hidden. .." to "-rf .hidden"), then leading dashes;
    // ".." is left with nothing and becomes "Unknown".
    QTest::newRow("dot names, leading dashes and dots, trailing dots and blanks")
        << "{author}/{title}" << book("-rf .hidden. ..", {".."}) << "Unknown/rf .hidden";
    // Each run of line ends, tabs and control characters, NUL included, collapses to one space.
    QTest::newRow("line ends and control characters")
        << "{title}" << book(QStringLiteral("One\nTwo\r\n\tThree\x01\x7f") + QChar(0) + "Four", {})
        << "One Two Three Four";
    // Empty segments from leading, doubled and trailing slashes are dropped rather than giving
    // empty folder names.
    QTest::newRow("empty parts of the template")
        << "/{author}//{title}/" << austen << "Jane Austen/Emma";
    // When no segment remains, the name falls back to the file's own name.
    QTest::newRow("a template of nothing but folders") << "//" << austen << "scan_0042";
    // 400 bytes of two-byte characters: the folder keeps 255 bytes, the file
    // 243, leaving room for ".epub" and " (9999)"; neither cuts a character.
    QTest::newRow("400-byte title") << "{title}/{title}" << book(QString(200, QChar(0xe9)), {})
                                    << QString(127, QChar(0xe9)) + '/' + QString(121, QChar(0xe9));
}

void ConversionChoicesTest::namesFromTheTemplate() {
    QFETCH(QString, nameTemplate);
    QFETCH(BookMetadata, metadata);
    QFETCH(QString, name);
    // In the 400-byte row each U+00E9 takes two UTF-8 bytes, so 127 of them are 254 bytes within
    // the folder's 255, and 121 are 242 within the file's 243.
    QCOMPARE(templatedName(nameTemplate, metadata, "scan_0042"), name);
}

void ConversionChoicesTest::checksTheTemplate_data() {
    QTest::addColumn<QString>("nameTemplate");
    QTest::addColumn<QString>("problem");
    QTest::newRow("fields and text") << "{author} - {title} ({series_index})"
                                     << "";
    // A template with no field at all is valid and names every book the same.
    QTest::newRow("no field") << "books"
                              << "";
    // The message quotes the unknown field with its braces, so a misspelling shows as written.
    QTest::newRow("an unknown field") << "{author}/{titel}"
                                      << "The name template names an unknown field, {titel}.";
    QTest::newRow("an open brace") << "{author"
                                   << "The name template has a { without its }.";
}

void ConversionChoicesTest::checksTheTemplate() {
    QFETCH(QString, nameTemplate);
    QFETCH(QString, problem);
    QCOMPARE(nameTemplateProblem(nameTemplate), problem);
}

void ConversionChoicesTest::readsTheMetadataOfEveryMobiType_data() {
    QTest::addColumn<QString>("mobiType"); // empty: the shipped sample itself
    QTest::newRow("the sample") << "";
    // One row per MOBI type the helper can make, each named after its type so a failure shows
    // which kind broke.
    for (const QString& mobiType : test::calibreMobiTypes)
        QTest::newRow(qPrintable(mobiType)) << mobiType;
}

// The shipped sample's metadata, kept by calibre in MOBI 6, KF8 and hybrid books.
void ConversionChoicesTest::readsTheMetadataOfEveryMobiType() {
    QFETCH(QString, mobiType);
    // The temporary folder is removed when each row ends, taking the book calibre made with it.
    QTemporaryDir folder;
    QString path = samples + "/Two-Sonnets.mobi";
    if (!mobiType.isEmpty()) {
        const QString made = folder.filePath(mobiType + ".mobi");
        // An empty string means calibre made the book; otherwise the message is shown through
        // QVERIFY2 and the row stops.
        const QString problem = test::makeMobiWithCalibre(path, made, mobiType);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        path = made;
    }
    const BookMetadata metadata = readBookMetadata(path);
    QCOMPARE(metadata.title, "Two Sonnets");
    QCOMPARE(metadata.authors, QStringList{"William Shakespeare"});
    QCOMPARE(metadata.publisher, "Quillbrook sample shelf");
    QCOMPARE(metadata.language, "en");
    // Only the length of the year is checked, so any four-character year passes.
    QCOMPARE(metadata.year.size(), 4);
}

void ConversionChoicesTest::namesTheChoicesThatDifferFromTheDefault_data() {
    QTest::addColumn<ConversionChoices>("choices");
    QTest::addColumn<QString>("line");
    QTest::newRow("defaults") << ConversionChoices{} << "";
    // Options made only of blanks and line ends count as no options and add nothing to the line.
    QTest::newRow("blank options") << ConversionChoices{2, " \n", ""} << "";
    // The version and the options are joined with "; ", and the options' trailing line end does
    // not appear.
    QTest::newRow("EPUB 3 and an option") << ConversionChoices{3, "--no-default-epub-cover\n", ""}
                                          << "EPUB 3; calibre options: --no-default-epub-cover";
    // EPUB 2 is the default and is left out, so only the template part is shown.
    QTest::newRow("a template") << ConversionChoices{2, "", "{author}/{title}"}
                                << "EPUB names: {author}/{title}";
}

void ConversionChoicesTest::namesTheChoicesThatDifferFromTheDefault() {
    QFETCH(ConversionChoices, choices);
    QFETCH(QString, line);
    QCOMPARE(choicesLine(choices), line);
}

// A version that is neither 2 nor 3 reads as calibre's own default.
void ConversionChoicesTest::readsTheStoredChoices() {
    // Clearing the store first keeps settings from earlier runs out; with nothing stored the
    // version reads as 2.
    test::clearSettingsStore();
    QCOMPARE(readConversionChoices().epubVersion, 2);
    // Settings are stored as text, and "4" is out of range, so the read falls back to 2 as the
    // comment above says.
    test::storeSetting("EpubVersion", "4");
    QCOMPARE(readConversionChoices().epubVersion, 2);
    test::storeSetting("EpubVersion", "3");
    test::storeSetting("CalibreOptions", "--no-default-epub-cover");
    test::storeSetting("NameTemplate", "{title}");
    const ConversionChoices stored = readConversionChoices();
    QCOMPARE(stored.epubVersion, 3);
    QCOMPARE(stored.calibreOptions, "--no-default-epub-cover");
    QCOMPARE(stored.nameTemplate, "{title}");
    // calibreArgumentsOf returns an optional list; here the version comes first as two words,
    // followed by the shell words of the stored options.
    QCOMPARE(*calibreArgumentsOf(stored),
             (QStringList{"--epub-version", "3", "--no-default-epub-cover"}));
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(ConversionChoicesTest)
#include "tst_conversionchoices.moc"
