/*
 * Checks what cmake --install put under the prefix QUILLBROOK_INSTALL_PREFIX names, each slot
 * standing on its own. The slots cover the shared layout check, the external validators for the
 * desktop entry and the metainfo, and the values read out of those two files. They also compare
 * the icons with the picture a freshly built main window carries, run the program's --version
 * through bin/quillbrook from another folder, render the manual page and read the systemd watch
 * unit. Two small readers turn the desktop entry into a map of keys and the metainfo into a map of
 * elements, and the tests compare against those maps.
 */
#include "app/form1.h"
#include "tests/install/installedfiles.h"
#include "tests/support/scripteddialogs.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace quillbrook;
using test::installPrefix;

namespace {

// The lines a validator's output that report an error or a warning; hints
// and pedantic notes are no faults.
QStringList complaintsIn(const QString& output) {
    QStringList complaints;
    for (const QString& line : output.split('\n'))
        if (line.startsWith("E: ") || line.startsWith("W: ") || line.contains("error:") ||
            line.contains("warning:"))
            complaints << line;
    return complaints;
}

// The keys and values of the desktop entry's main group.
QMap<QString, QString> desktopEntryKeys(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QMap<QString, QString> keys;
    bool inMainGroup = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        // Every group header sets the flag again, so the keys of a later group, such as a desktop
        // action, cannot overwrite main-group keys of the same name.
        if (line.startsWith('['))
            inMainGroup = line == "[Desktop Entry]";
        else if (inMainGroup && line.contains('='))
            keys.insert(line.section('=', 0, 0), line.section('=', 1));
    }
    return keys;
}

// The text of each element of the metainfo file by name, and the version of its release.
QMap<QString, QString> metainfoElements(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QMap<QString, QString> elements;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        // Only start tags are handled. readElementText reads up to the element's end tag, so the
        // children of an element read that way are not visited again.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.name().toString();
        // A release element keeps only its version attribute, so when there are several releases
        // the last one read wins. component, description and releases are not read as a whole, so
        // the loop goes on into the elements inside them.
        if (name == "release")
            elements.insert("release", xml.attributes().value("version").toString());
        else if (name != "component" && name != "description" && name != "releases")
            elements.insert(name, xml.readElementText(QXmlStreamReader::IncludeChildElements));
    }
    return elements;
}

} // namespace

// The files `cmake --install` lays out, checked as the desktop's own tools do.
class InstalledFilesTest : public QObject {
    Q_OBJECT

private slots:
    void theLayoutIsComplete();
    void theValidatorsAcceptTheDesktopFiles_data();
    void theValidatorsAcceptTheDesktopFiles();
    void theDesktopEntryOpensMobiFiles();
    void theMetainfoNamesTheProgramAndItsRelease();
    void theIconsAreThePictureTheWindowShows_data();
    void theIconsAreThePictureTheWindowShows();
    void theLinkedProgramAnswersFromAnotherFolder();
    void theManualPageRenders();
    void theWatchUnitStartsTheInstalledProgram();
};

void InstalledFilesTest::theLayoutIsComplete() {
    // An empty list means every expected file is present, the program can be run, the link is
    // relative and the samples match the build's. Otherwise QCOMPARE prints each fault on its own
    // line.
    QCOMPARE(test::layoutFaults(installPrefix()), QStringList());
}

void InstalledFilesTest::theValidatorsAcceptTheDesktopFiles_data() {
    QTest::addColumn<QString>("validator");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("desktop entry")
        << "desktop-file-validate" << QStringList{test::desktopEntryPath(installPrefix())};
    // --no-net keeps appstreamcli from using the network, so the result does not depend on being
    // online.
    QTest::newRow("metainfo") << "appstreamcli"
                              << QStringList{"validate", "--no-net",
                                             test::metainfoPath(installPrefix())};
}

void InstalledFilesTest::theValidatorsAcceptTheDesktopFiles() {
    QFETCH(QString, validator);
    QFETCH(QStringList, arguments);
    const test::Finished run = test::runToEnd(validator, arguments);
    // Both streams are scanned, so a complaint counts whichever stream the tool printed it on.
    const QString said = run.output + run.error;
    // The exit status alone would pass a file that only draws warnings, and the scan alone would
    // miss a failure that prints no tagged line, so the test requires both.
    QVERIFY2(run.exitStatus == 0, qPrintable(said));
    QCOMPARE(complaintsIn(said), QStringList());
}

void InstalledFilesTest::theDesktopEntryOpensMobiFiles() {
    const auto keys = desktopEntryKeys(test::desktopEntryPath(installPrefix()));
    QCOMPARE(keys.value("Type"), "Application");
    QCOMPARE(keys.value("Name"), "Quillbrook");
    QCOMPARE(keys.value("GenericName"), "E-book Converter");
    QVERIFY(!keys.value("Comment").isEmpty());
    // %F lets a launcher pass several files at once, and the MimeType value ends in ';' as
    // desktop-entry lists do.
    QCOMPARE(keys.value("Exec"), "quillbrook %F");
    QCOMPARE(keys.value("Icon"), test::applicationId());
    QCOMPARE(keys.value("MimeType"), "application/x-mobipocket-ebook;");
    QVERIFY(keys.value("Categories").startsWith("Office;"));
    QVERIFY(keys.value("Keywords").contains("MOBI;"));
}

void InstalledFilesTest::theMetainfoNamesTheProgramAndItsRelease() {
    const auto elements = metainfoElements(test::metainfoPath(installPrefix()));
    QCOMPARE(elements.value("id"), test::applicationId());
    QCOMPARE(elements.value("name"), "Quillbrook");
    QCOMPARE(elements.value("launchable"), test::applicationId() + ".desktop");
    // The release version is read from the element's attribute and must equal the built version
    // itself, e.g. 2.0, without any package revision.
    QCOMPARE(elements.value("release"), test::programVersion());
    QVERIFY(elements.contains("content_rating"));
    QVERIFY(!elements.contains("screenshots"));
}

void InstalledFilesTest::theIconsAreThePictureTheWindowShows_data() {
    QTest::addColumn<int>("size");
    for (const int size : {48, 128, 256})
        QTest::addRow("%d pixels", size) << size;
}

void InstalledFilesTest::theIconsAreThePictureTheWindowShows() {
    QFETCH(int, size);
    // The size name is built from the number, e.g. 48 gives 48x48 and so the file
    // 48x48/apps/<id>.png. A missing or unreadable file gives a null image of size 0 by 0, which
    // fails the comparison.
    const QImage installed(test::iconPath(installPrefix(), QStringLiteral("%1x%1").arg(size)));
    QCOMPARE(installed.size(), QSize(size, size));

    test::ScriptedDialogs dialogs;
    QTemporaryDir programFolder;
    // Only the icon the window was given matters here; the window is never shown.
    Form1 window({dialogs, programFolder.path(), [] { return 1; }});
    // The pixmap is asked for at exactly the installed size, so the two pictures are compared
    // pixel by pixel at each of the three sizes.
    const QImage shown = window.windowIcon().pixmap(size, size).toImage();
    // The window holds its icon premultiplied, as Qt keeps every loaded picture.
    QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied),
             installed.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

void InstalledFilesTest::theLinkedProgramAnswersFromAnotherFolder() {
    QTemporaryDir elsewhere;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both variables are dropped, so --version has to answer with no display and no platform
    // chosen, as it would from a terminal without a graphical session.
    environment.remove("QT_QPA_PLATFORM");
    environment.remove("DISPLAY");
    const test::Finished run = test::runToEnd(installPrefix() + "/bin/quillbrook", {"--version"},
                                              elsewhere.path(), environment);
    // The error stream is compared first, so a warning printed on the way is reported as the
    // failure rather than a bare status mismatch.
    QCOMPARE(run.error, QString());
    QCOMPARE(run.exitStatus, 0);
    QCOMPARE(run.output, "Quillbrook " + test::programVersion() + "\n");
}

// man renders the installed page without a warning, with the window, every
// option, the exit statuses, the settings keys and the files it names.
void InstalledFilesTest::theManualPageRenders() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A fixed width of 80 columns makes man break lines the same way on every terminal, so the
    // search below sees the same text each time.
    environment.insert("MANWIDTH", "80");
    const test::Finished page = test::runToEnd(
        "man", {"--warnings", "-E", "UTF-8", "-l", test::manualPagePath(installPrefix())}, {},
        environment);
    QCOMPARE(page.error, QString());
    QCOMPARE(page.exitStatus, 0);
    // Each text is searched for as a plain substring of the rendered page, so a word that man
    // hyphenates or splits at a line end is not found.
    for (const char* text : {"QUILLBROOK(1)",
                             "The window",
                             "--new-window",
                             "--convert",
                             "--output",
                             "--keep-subfolders",
                             "--skip-converted",
                             "--jobs",
                             "--extension",
                             "--help",
                             "--version",
                             "--files-from",
                             "--null",
                             "--shard",
                             "--skip-failed",
                             "--json",
                             "--quiet",
                             "--watch",
                             "--epub-version",
                             "--calibre-options",
                             "--name-template",
                             "EXIT STATUS",
                             "SimultaneousConversions",
                             "StalledConverterMinutes",
                             "WarmConverter",
                             "LongestConversionMinutes",
                             "ConverterMemoryMB",
                             "SkipFailed",
                             "EpubVersion",
                             "CalibreOptions",
                             "NameTemplate",
                             "KeepSubfolders",
                             "WindowGeometry",
                             "~/.config/Brackwater/Quillbrook.conf",
                             "quillbrook/logs/",
                             "failed-books",
                             "EXAMPLES"})
        QVERIFY2(page.output.contains(QLatin1String(text)), text);
}

// The unit names the program by the prefix it was installed under, and the
// folder by its instance.
void InstalledFilesTest::theWatchUnitStartsTheInstalledProgram() {
    QFile unit(test::watchUnitPath(installPrefix()));
    QVERIFY(unit.open(QIODevice::ReadOnly));
    // Lines are compared whole, so a trailing space or a changed argument order makes the unit
    // fail.
    const QStringList lines = QString::fromUtf8(unit.readAll()).split('\n');
    QVERIFY(lines.contains("ExecStart=" + installPrefix() +
                           "/bin/quillbrook --watch --skip-failed %I"));
    QVERIFY(lines.contains("WantedBy=default.target"));
}

QTEST_MAIN(InstalledFilesTest)
#include "tst_installedfiles.moc"
