/*
 * Checks CheckByteOrderMark and ReadTextLines against files holding exact bytes. fixture writes
 * each row's bytes to a fresh numbered file in one temporary folder shared by all rows. The same
 * two functions are then expected to raise FileNotFound, PathFileAccessError or PermissionDenied
 * for a missing path, a folder and an unreadable file.
 */
#include "core/failure.h"
#include "filesystem/textfile.h"
#include "tests/support/testfiles.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace quillbrook;

namespace {

QByteArray encoded(QStringConverter::Encoding encoding, const QString& text) {
    // WriteBom makes each encoded fixture start with its byte order mark, as a file written with
    // that encoding would.
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder(text);
}

} // namespace

class TextFileTest : public QObject {
    Q_OBJECT

private slots:
    void checksTheByteOrderMark_data();
    void checksTheByteOrderMark();
    void readsTheLines_data();
    void readsTheLines();
    void raisesTheFailureThatFits_data();
    void raisesTheFailureThatFits();
    void unreadableFileIsRefused();

private:
    QString fixture(const QByteArray& bytes);

    QTemporaryDir folder_;
    // Counts the fixtures written so far so that every row gets a new file name within folder_.
    int fixtures_ = 0;
};

QString TextFileTest::fixture(const QByteArray& bytes) {
    const QString path = folder_.filePath(QStringLiteral("fixture%1.txt").arg(++fixtures_));
    QFile file(path);
    // QVERIFY cannot be used in a function that returns a value, so a failed write stops the run
    // instead.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
    return path;
}

void TextFileTest::checksTheByteOrderMark_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<ByteOrderMark>("mark");

    using enum ByteOrderMark;
    QTest::newRow("empty") << QByteArray() << None;
    QTest::newRow("plain text") << QByteArray("Converting") << None;
    // FF FE counts as Unicode whether or not 00 00 follows. 00 00 FE FF counts too, but three of
    // its bytes do not. The UTF-8 mark needs all three bytes, and a single FF is nothing.
    QTest::newRow("UTF-32 LE") << QByteArray("\xFF\xFE\0\0A\0\0\0", 8) << Unicode;
    QTest::newRow("UTF-32 BE") << QByteArray("\0\0\xFE\xFF", 4) << Unicode;
    QTest::newRow("UTF-32 BE too short") << QByteArray("\0\0\xFE", 3) << None;
    QTest::newRow("UTF-8 mark alone") << QByteArray("\xEF\xBB\xBF") << Utf8;
    QTest::newRow("UTF-8 mark and text") << QByteArray("\xEF\xBB\xBFok") << Utf8;
    QTest::newRow("half a UTF-8 mark") << QByteArray("\xEF\xBB") << None;
    QTest::newRow("UTF-16 LE short of UTF-32") << QByteArray("\xFF\xFE\0", 3) << Unicode;
    QTest::newRow("UTF-16 LE mark alone") << QByteArray("\xFF\xFE") << Unicode;
    QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF\0A", 4) << Unicode;
    QTest::newRow("one byte") << QByteArray("\xFF") << None;
}

void TextFileTest::checksTheByteOrderMark() {
    QFETCH(QByteArray, bytes);
    QFETCH(ByteOrderMark, mark);
    QCOMPARE(CheckByteOrderMark(fixture(bytes)), mark);
}

void TextFileTest::readsTheLines_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");

    const QByteArray utf8Mark("\xEF\xBB\xBF");
    // An empty file, a file holding only its mark and a file with a lone break each give one empty
    // line. Without a mark, CR LF, LF and CR all end a line, and a final break adds no line.
    QTest::newRow("empty file") << QByteArray() << QStringList{QString()};
    QTest::newRow("final CR LF") << QByteArray("one\r\ntwo\r\n") << QStringList{"one", "two"};
    QTest::newRow("no final break") << QByteArray("one\r\ntwo") << QStringList{"one", "two"};
    QTest::newRow("LF only") << QByteArray("one\ntwo\n") << QStringList{"one", "two"};
    QTest::newRow("CR only") << QByteArray("one\rtwo\r") << QStringList{"one", "two"};
    QTest::newRow("empty lines") << QByteArray("\r\none\r\n\r\n") << QStringList{"", "one", ""};
    QTest::newRow("a break alone") << QByteArray("\r\n") << QStringList{QString()};
    QTest::newRow("UTF-8 without mark")
        << QByteArray("Moby \xC3\xA9t\xC3\xA9 \xE2\x9C\x93\n") << QStringList{"Moby été ✓"};
    // The row's byte E9 is expected to read as é, as the row name's single-byte code page gives.
    QTest::newRow("single-byte code page")
        << QByteArray("caf\xE9 Error\r\n") << QStringList{"café Error"};
    QTest::newRow("UTF-8 mark alone") << utf8Mark << QStringList{QString()};
    // With a UTF-8 mark only CR LF splits, so a final CR LF leaves a trailing empty line. A lone
    // LF or CR stays inside the line.
    QTest::newRow("UTF-8 final CR LF") << utf8Mark + "one\r\ntwo\r\n"
                                       << QStringList{"one", "two", ""};
    QTest::newRow("UTF-8 cuts only at CR LF")
        << utf8Mark + "one\ntwo\rthree" << QStringList{"one\ntwo\rthree"};
    QTest::newRow("UTF-8 non-ASCII")
        << utf8Mark + "\xC3\xA9t\xC3\xA9\r\n\xE2\x9C\x93" << QStringList{"été", "✓"};
    QTest::newRow("UTF-16 LE") << encoded(QStringConverter::Utf16LE, "one\r\nété ✓\r\n")
                               << QStringList{"one", "été ✓"};
    QTest::newRow("UTF-16 LE mark alone") << QByteArray("\xFF\xFE") << QStringList{QString()};
    QTest::newRow("UTF-16 BE") << encoded(QStringConverter::Utf16BE, "one\ntwo")
                               << QStringList{"one", "two"};
    QTest::newRow("UTF-32 LE") << encoded(QStringConverter::Utf32LE, "one\r\ntwo")
                               << QStringList{"one", "two"};
}

void TextFileTest::readsTheLines() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QCOMPARE(ReadTextLines(fixture(bytes)), lines);
}

void TextFileTest::raisesTheFailureThatFits_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("number");

    // A missing file raises FileNotFound, and a folder given as the file raises
    // PathFileAccessError.
    QTest::newRow("missing file") << folder_.filePath(QStringLiteral("missing.txt"))
                                  << int(FileNotFound);
    QTest::newRow("folder") << folder_.path() << int(PathFileAccessError);
}

void TextFileTest::raisesTheFailureThatFits() {
    QFETCH(QString, path);
    QFETCH(int, number);
    QCOMPARE(test::failureNumberOf([&] { ReadTextLines(path); }), number);
}

void TextFileTest::unreadableFileIsRefused() {
    // The superuser is not held back by permission bits, so the refusal could not be observed.
    if (geteuid() == 0)
        QSKIP("the superuser may read every file");
    const QString path = fixture("Error\n");
    // With only the owner's write bit left, the file cannot be read, and PermissionDenied is
    // expected.
    QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
    QCOMPARE(test::failureNumberOf([&] { ReadTextLines(path); }), int(PermissionDenied));
}

QTEST_GUILESS_MAIN(TextFileTest)
#include "tst_textfile.moc"
