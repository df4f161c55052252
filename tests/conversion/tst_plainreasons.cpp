/*
 * Tests plainReason, which turns a converter's failure line into a plain sentence followed by the
 * line in parentheses, or returns the line unchanged when it knows no failure in it. One table
 * gives lines by hand, including lines that name a known error only inside a title or path and
 * must stay unchanged. The other table runs the program's converter launcher through /bin/sh on
 * broken inputs. It picks the reason line from the launcher's merged output, and the expected
 * sentence must come back around that line.
 */
#include "conversion/reasons/plainreasons.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testfiles.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace quillbrook;

namespace {

// The expected sentences, shared by the hand-written table and the table of converter runs.
const QString lockedBook =
    QStringLiteral("the book is locked with DRM (copy protection), which calibre does not remove");
const QString incompleteBook = QStringLiteral("the file is not a complete MOBI book");
const QString outOfMemory = QStringLiteral("calibre ran out of memory");
const QString calibreCannotStart = QStringLiteral("calibre is not installed or could not start");

QByteArray sampleBook() {
    return test::readFile(test::builtProgramFolder() + QStringLiteral("/Samples/Two-Sonnets.mobi"));
}

// The line of a converter's output that the run gives as the reason for a
// failure: the last one that mentions an error, or else the last line.
QString reasonLine(const QByteArray& output) {
    QString last;
    QString lastError;
    for (const QString& line : QString::fromUtf8(output).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        // Blank lines, such as the one after the final newline, are skipped, so last ends on
        // printed text.
        if (trimmed.isEmpty())
            continue;
        last = trimmed;
        // The match ignores case, so "Error:", "struct.error" and "DRMError" all count. For output
        // "DRMError: x" followed by "done", the result is "DRMError: x".
        if (trimmed.contains(QLatin1String("error"), Qt::CaseInsensitive))
            lastError = trimmed;
    }
    // Output with no non-blank line gives an empty string.
    return lastError.isEmpty() ? last : lastError;
}

// Runs the program's converter launcher on the input with both output streams
// taken together, as the run does, and returns what it printed.
QByteArray converterOutput(const QString& input, const QString& output, const QString& path) {
    QProcess converter;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // PATH is replaced for the child only, so a row can point it at a folder without calibre.
    environment.insert(QStringLiteral("PATH"), path);
    converter.setProcessEnvironment(environment);
    // Merged channels, so what the converter prints as errors is in the same text as the rest, in
    // order.
    converter.setProcessChannelMode(QProcess::MergedChannels);
    converter.start(QStringLiteral("/bin/sh"),
                    {QStringLiteral(QUILLBROOK_CONVERTER_LAUNCHER), input, output});
    // 300000 ms is five minutes. On timeout the process is killed, and whatever it printed is
    // still read.
    if (!converter.waitForFinished(300000))
        converter.kill();
    return converter.readAll();
}

} // namespace

class PlainReasonsTest : public QObject {
    Q_OBJECT

private slots:
    void plainReason_data();
    void plainReason();
    void calibresOwnLinesAreExplained_data();
    void calibresOwnLinesAreExplained();
};

// calibre's lines as the real ebook-convert printed them for damaged, locked,
// mis-named and memory-starved inputs, and in Python's other wordings of the
// same failures.
void PlainReasonsTest::plainReason_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("locked") << "calibre.ebooks.DRMError: Two Sonnets" << lockedBook;
    QTest::newRow("locked, bare type") << "DRMError: Three Fables of Aesop" << lockedBook;
    // Both wordings of struct.error map to the same sentence.
    QTest::newRow("cut short") << "struct.error: unpack requires a buffer of 8 bytes"
                               << incompleteBook;
    QTest::newRow("cut short, unpack_from")
        << "struct.error: unpack_from requires a buffer of at least 4 bytes for unpacking 4 "
           "bytes at offset 0 (actual buffer size is 2)"
        << incompleteBook;
    // A MobiError for an unknown book type counts as an incomplete book, like a file cut short.
    QTest::newRow("not a Palm database")
        << "calibre.ebooks.mobi.MobiError: Unknown book type: b'AT ALL.\\n'" << incompleteBook;
    QTest::newRow("memory error") << "MemoryError" << outOfMemory;
    QTest::newRow("allocation refused")
        << "OSError: [Errno 12] Cannot allocate memory" << outOfMemory;
    // An ImportError that failed to map a segment counts as running out of memory, while the other
    // import errors below mean calibre cannot start.
    QTest::newRow("library not mapped")
        << "ImportError: libicudata.so.72: failed to map segment from shared object" << outOfMemory;
    QTest::newRow("calibre missing")
        << "Error: calibre's ebook-convert was not found. Please install calibre (Debian "
           "package calibre)."
        << calibreCannotStart;
    QTest::newRow("import error")
        << "ImportError: cannot import name 'QColor' from 'qt.core' (/usr/lib/calibre/qt/core.py)"
        << calibreCannotStart;
    QTest::newRow("module not found")
        << "ModuleNotFoundError: No module named 'calibre'" << calibreCannotStart;
    QTest::newRow("no module, older Python")
        << "No module named calibre.ebooks" << calibreCannotStart;

    // Lines with no known failure come back unchanged, and so do lines where a known name appears
    // only later in the line, inside a title or path.
    QTest::newRow("another of calibre's errors")
        << "ValueError: Not a valid MOBI header" << QString();
    QTest::newRow("the program's own reason")
        << "the converter ended with exit status 1." << QString();
    QTest::newRow("a title that names an error later in the line")
        << "Conversion error: /books/struct.error: unpack requires a buffer.mobi" << QString();
    QTest::newRow("a path that names DRM")
        << "OSError: [Errno 2] No such file or directory: '/books/DRMError.mobi'" << QString();
    // An empty line gives back an empty string.
    QTest::newRow("empty") << "" << QString();
}

void PlainReasonsTest::plainReason() {
    QFETCH(QString, line);
    QFETCH(QString, sentence);
    // With no sentence the line must come back as it is; otherwise it must come back as "sentence
    // (line)".
    const QString expected =
        sentence.isEmpty() ? line : sentence + QStringLiteral(" (") + line + QLatin1Char(')');
    QCOMPARE(quillbrook::plainReason(line), expected);
}

void PlainReasonsTest::calibresOwnLinesAreExplained_data() {
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("sentence");
    const QString systemPath = qEnvironmentVariable("PATH");
    // The rows below read the sample book, and this stops them early when it is absent.
    QVERIFY2(sampleBook().startsWith("Two_Sonnets"), "the sample book is missing");
    QTest::newRow("locked") << test::lockedCopy(sampleBook()) << systemPath << lockedBook;
    // Only the first 100 bytes, so the converter meets a book that ends early.
    QTest::newRow("cut short") << sampleBook().left(100) << systemPath << incompleteBook;
    // Plain text repeated eight times under a .mobi name.
    QTest::newRow("text named .mobi")
        << QByteArray("These are notes, not a book.\n").repeated(8) << systemPath << incompleteBook;
    // PATH points at a folder that does not exist, so the launcher cannot find calibre.
    QTest::newRow("calibre missing")
        << sampleBook() << QStringLiteral("/nonexistent") << calibreCannotStart;
}

void PlainReasonsTest::calibresOwnLinesAreExplained() {
    QFETCH(QByteArray, input);
    QFETCH(QString, path);
    QFETCH(QString, sentence);
    QTemporaryDir folder;
    const QString book = folder.filePath(QStringLiteral("book.mobi"));
    test::writeFile(book, input);

    const QString line =
        reasonLine(converterOutput(book, folder.filePath(QStringLiteral("book.epub")), path));

    // A failed conversion must leave no EPUB behind.
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("book.epub"))));
    // Every row here names a sentence, so the full "sentence (line)" form is always expected.
    QCOMPARE(quillbrook::plainReason(line),
             sentence + QStringLiteral(" (") + line + QLatin1Char(')'));
}

QTEST_GUILESS_MAIN(PlainReasonsTest)
#include "tst_plainreasons.moc"
