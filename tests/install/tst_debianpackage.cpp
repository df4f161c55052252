/*
 * Checks the Debian package the build made, found by version in the folder QUILLBROOK_PACKAGE_DIR
 * names. initTestCase picks the package once, and each slot then reads package_; when no package
 * is there, the whole test case is skipped. One slot unpacks the package with dpkg-deb into a
 * temporary root, runs the shared layout check under usr and asks the unpacked program for its
 * version. Another slot reads the package's control fields, and a third runs lintian over it and
 * fails on any error or warning line.
 */
#include "tests/install/installedfiles.h"

#include <QTemporaryDir>
#include <QTest>

using namespace quillbrook;

namespace {

// The package scripts/package.sh made for this build, if any.
QString builtPackage() {
    const QDir folder(qEnvironmentVariable("QUILLBROOK_PACKAGE_DIR"));
    // The pattern ties the file to this build's version with any Debian revision and architecture,
    // e.g. quillbrook_<version>-1_amd64.deb. Sorting by time puts the newest file first, so it is
    // the one picked when several match.
    const QStringList packages = folder.entryList(
        {"quillbrook_" + test::programVersion() + "-*_*.deb"}, QDir::Files, QDir::Time);
    return packages.isEmpty() ? QString() : folder.filePath(packages.constFirst());
}

QString controlField(const QString& package, const QString& field) {
    // dpkg-deb prints the value and a newline, and trimming leaves the bare value. A run that
    // fails gives an empty output, so the comparison that uses the value fails instead of this
    // call.
    return test::runToEnd("dpkg-deb", {"--field", package, field}).output.trimmed();
}

} // namespace

// The Debian package, unpacked into a root of its own: the installed layout
// under /usr, and what it depends on.
class DebianPackageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void unpacksToTheInstalledLayoutUnderUsr();
    void dependsOnItsLibrariesAndCalibre();
    void lintianFindsNothingToWarnAbout();

private:
    QString package_;
};

void DebianPackageTest::initTestCase() {
    package_ = builtPackage();
    if (package_.isEmpty())
        QSKIP("No Debian package was built for this build: scripts/package.sh makes it.");
    qInfo("package: %s", qPrintable(package_));
}

void DebianPackageTest::unpacksToTheInstalledLayoutUnderUsr() {
    QTemporaryDir root;
    const test::Finished unpacked = test::runToEnd("dpkg-deb", {"-x", package_, root.path()});
    QVERIFY2(unpacked.exitStatus == 0, qPrintable(unpacked.error));
    // The package may hold usr and nothing beside it, so the layout check under usr covers
    // everything it installs.
    QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"usr"});
    QCOMPARE(test::layoutFaults(root.path() + "/usr"), QStringList());

    const test::Finished version =
        test::runToEnd(root.path() + "/usr/bin/quillbrook", {"--version"}, root.path());
    QCOMPARE(version.output, "Quillbrook " + test::programVersion() + "\n");
}

void DebianPackageTest::dependsOnItsLibrariesAndCalibre() {
    QCOMPARE(controlField(package_, "Package"), "quillbrook");
    // The package revision is fixed at 1: a build of version 2.0 must be packaged as 2.0-1.
    QCOMPARE(controlField(package_, "Version"), test::programVersion() + "-1");
    // The file name must end in the architecture the control file gives, e.g. _amd64.deb when the
    // Architecture field is amd64.
    QVERIFY(QFileInfo(package_).fileName().endsWith("_" + controlField(package_, "Architecture") +
                                                    ".deb"));
    const QStringList depends = controlField(package_, "Depends").split(", ");
    const auto dependsOn = [&](const QString& name) {
        return std::any_of(depends.begin(), depends.end(), [&](const QString& entry) {
            // An entry counts when it is the name alone or the name followed by a space and a
            // version constraint, e.g. libc6 (>= 2.34). A longer package name such as libc6-dev
            // does not count, because a '-' follows the name and not a space.
            return entry == name || entry.startsWith(name + ' ');
        });
    };
    for (const char* name : {"calibre", "libqt6widgets6", "libqt6gui6", "libqt6core6", "libzip4",
                             "libc6", "libstdc++6"})
        QVERIFY2(dependsOn(name), qPrintable(depends.join(", ")));
}

// Debian's own check of the package: no error, no warning.
void DebianPackageTest::lintianFindsNothingToWarnAbout() {
    const test::Finished lintian = test::runToEnd("lintian", {package_});
    QStringList complaints;
    for (const QString& line : lintian.output.split('\n'))
        if (line.startsWith("E: ") || line.startsWith("W: "))
            complaints.append(line);
    QVERIFY2(complaints.isEmpty(), qPrintable(complaints.join('\n')));
    // The exit status is checked as well, so a run that failed without printing any E: or W: line
    // still fails, for instance when lintian could not be started. The message then shows both of
    // its streams.
    QVERIFY2(lintian.exitStatus == 0, qPrintable(lintian.output + lintian.error));
}

QTEST_MAIN(DebianPackageTest)
#include "tst_debianpackage.moc"
