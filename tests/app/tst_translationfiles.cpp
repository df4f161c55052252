/*
 * Checks that each translation file matches the program's sources: a copy of the file is run
 * through lupdate against the source tree, then every message lupdate marks unfinished, vanished
 * or obsolete is listed. The test fails whenever that list is not empty.
 */
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The program's sources, as the build's update_translations target reads them.
QStringList programSources() {
    QStringList sources;
    // Every subfolder of these folders is walked for .cpp and .h files.
    for (const char* folder : {"core", "dialogs", "filesystem", "process", "archive", "filelist",
                               "mobicheck", "conversion", "app"}) {
        QDirIterator entries(QStringLiteral(QUILLBROOK_SOURCE_DIR "/") + QLatin1String(folder),
                             {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                             QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            const QString path = entries.next();
            // Files under archive/component and archive/fuzz are left out.
            if (!path.contains(QLatin1String("/archive/component/")) &&
                !path.contains(QLatin1String("/archive/fuzz/")))
                sources.append(path);
        }
    }
    return sources;
}

} // namespace

class TranslationFilesTest : public QObject {
    Q_OBJECT

private slots:
    void everyTextIsTranslated_data();
    void everyTextIsTranslated();
};

void TranslationFilesTest::everyTextIsTranslated_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("German") << "quillbrook_de.ts" << QStringList();
    QTest::newRow("French") << "quillbrook_fr.ts" << QStringList();
    // With -pluralonly, the English file is checked only for plural forms, so its ordinary texts
    // need no translation.
    QTest::newRow("English plurals")
        << "quillbrook_en.ts" << QStringList{QStringLiteral("-pluralonly")};
}

// lupdate, run over a copy of the file, marks a text of the sources that the
// file lacks or leaves untranslated "unfinished", and one the sources no
// longer have "vanished" (or "obsolete").
void TranslationFilesTest::everyTextIsTranslated() {
    QFETCH(QString, file);
    QFETCH(QStringList, options);
    QTemporaryDir folder;
    const QString copy = folder.filePath(file);
    // Works on a copy, because lupdate rewrites the file it is given.
    QVERIFY(QFile::copy(QStringLiteral(QUILLBROOK_SOURCE_DIR "/translations/") + file, copy));

    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    // With -locations none, no source locations are written, so the marks are all that change.
    lupdate.start(QStringLiteral(QUILLBROOK_LUPDATE),
                  QStringList{QStringLiteral("-locations"), QStringLiteral("none")} + options +
                      programSources() + QStringList{QStringLiteral("-ts"), copy});
    // Fails if lupdate runs longer than two minutes.
    QVERIFY(lupdate.waitForFinished(120000));
    // On failure, the merged output and error text become the message.
    QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
             lupdate.readAll().constData());

    QFile updated(copy);
    QVERIFY(updated.open(QIODevice::ReadOnly));
    QStringList faults;
    QByteArray source;
    for (const QByteArray& line : updated.readAll().split('\n')) {
        // Remembers the last source line seen, so each mark is reported with its message's text.
        if (line.contains("<source>"))
            source = line.trimmed();
        for (const char* mark : {"type=\"unfinished\"", "type=\"vanished\"", "type=\"obsolete\""})
            if (line.contains(mark))
                faults.append(QString::fromUtf8(mark + QByteArray(" ") + source));
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TranslationFilesTest)
#include "tst_translationfiles.moc"
