/*
 * Reaches the program's settings store and English translation from tests, and saves whole-screen
 * pictures to an artifacts folder.
 */
#include "tests/support/testenvironment.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTest>
#include <QTranslator>

namespace quillbrook::test {

namespace {
QSettings store() {
    // Uses the same organisation and application names as the program, so the test reads and
    // writes the program's own store.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brackwater"),
                     QStringLiteral("Quillbrook"));
}
} // namespace

void clearSettingsStore() {
    QSettings settings = store();
    settings.clear();
    // sync writes at once, so another process reading the store sees the change.
    settings.sync();
}

void storeSetting(const QString& key, const QString& text) {
    QSettings settings = store();
    settings.setValue(key, text);
    settings.sync();
}

QString storedSetting(const QString& key) {
    const QSettings settings = store();
    return settings.contains(key) ? settings.value(key).toString() : QString();
}

QString builtProgramFolder() {
    return qEnvironmentVariable("QUILLBROOK_PROGRAM_DIR");
}

void installEnglishTexts() {
    // Parented to the application, so it lives as long as the application does. If loading fails,
    // QVERIFY2 returns before the translator is installed.
    auto* english = new QTranslator(QCoreApplication::instance());
    QVERIFY2(english->load(QStringLiteral(QUILLBROOK_ENGLISH_TRANSLATION)),
             QUILLBROOK_ENGLISH_TRANSLATION);
    QCoreApplication::installTranslator(english);
}

} // namespace quillbrook::test

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace quillbrook::test {

QString saveScreenshot(const QString& name) {
    // Falls back to the temporary folder when QUILLBROOK_ARTIFACTS is unset.
    const QString folder = qEnvironmentVariable("QUILLBROOK_ARTIFACTS", QDir::tempPath());
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    QGuiApplication::primaryScreen()->grabWindow(0).save(path);
    return path;
}

} // namespace quillbrook::test
