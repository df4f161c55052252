/*
 * Checks the pure parts of a run without starting one. Stored settings text is read by
 * readRunSettings: the number of simultaneous conversions, whether the converter is kept warm, and
 * the stalled-converter limit in minutes. It also checks the machine-based default,
 * simultaneousConversionsFor, and the numbering that OutputNames::claim gives to equal output
 * names. Each data row states the stored text and the value it must turn into, including the
 * fallback for text that is out of range or not a number.
 */
#include "conversion/output/outputnames.h"
#include "conversion/run/runsettings.h"
#include "core/settingskeys.h"
#include "process/machinecapacity.h"
#include "tests/support/testenvironment.h"

#include <QTest>

using namespace quillbrook;

// The run's settings as stored text is read, and the numbering of equal output names.
class ConversionPartsTest : public QObject {
    Q_OBJECT

private slots:
    // Each row begins with no stored settings, so rows marked absent really see no value.
    void init() { test::clearSettingsStore(); }
    void simultaneousConversions_data();
    void simultaneousConversions();
    void defaultSimultaneousConversions_data();
    void defaultSimultaneousConversions();
    void warmConverter_data();
    void warmConverter();
    void stalledConverterMinutes_data();
    void stalledConverterMinutes();
    void equalOutputNamesAreNumbered();
};

void ConversionPartsTest::simultaneousConversions_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("count");
    // The count the run uses when nothing usable is stored; every rejected row below must match
    // it.
    const int cores = simultaneousConversionsForThisMachine();
    QTest::newRow("absent") << QString() << cores;
    QTest::newRow("one") << "1" << 1;
    // Spaces around a number are allowed; 16 is the largest count accepted.
    QTest::newRow("sixteen, with spaces") << " 16 " << 16;
    // Zero, 17, a fraction and words are all rejected and fall back to the machine's count; no
    // value is clamped into the range.
    QTest::newRow("zero") << "0" << cores;
    QTest::newRow("seventeen") << "17" << cores;
    QTest::newRow("a fraction") << "2.5" << cores;
    QTest::newRow("not a number") << "many" << cores;
}

void ConversionPartsTest::simultaneousConversions() {
    QFETCH(QString, stored);
    QFETCH(int, count);
    // A null stored value means the setting is left absent, which differs from storing an empty
    // string.
    if (!stored.isNull())
        test::storeSetting(QStringLiteral("SimultaneousConversions"), stored);
    QCOMPARE(readRunSettings().simultaneousConversions, count);
}

void ConversionPartsTest::defaultSimultaneousConversions_data() {
    QTest::addColumn<int>("cores");
    QTest::addColumn<qint64>("availableBytes");
    QTest::addColumn<int>("count");
    // Decimal megabytes, so 400 MB per converter is 400,000,000 bytes.
    constexpr qint64 megabytes = 1000 * 1000;
    QTest::newRow("two cores, plenty of memory") << 2 << 24000 * megabytes << 2;
    QTest::newRow("sixteen cores") << 16 << 64000 * megabytes << 16;
    QTest::newRow("more than sixteen cores") << 64 << 256000 * megabytes << 16;
    // 1300 MB / 400 MB = 3.25, rounded down to 3, which is below the 8 cores.
    QTest::newRow("memory limits") << 8 << 1300 * megabytes << 3;
    // 1600 MB / 400 MB = 4, exactly; the boundary gives a whole converter.
    QTest::newRow("exactly 400 MB each") << 8 << 1600 * megabytes << 4;
    // 100 MB gives 0 converters by memory, raised to the least, 1.
    QTest::newRow("less than 400 MB") << 8 << 100 * megabytes << 1;
    QTest::newRow("no memory available") << 8 << qint64(0) << 1;
    // -1 means memory unknown; cores alone decide, still capped at 16.
    QTest::newRow("memory unknown") << 6 << qint64(-1) << 6;
    QTest::newRow("memory unknown, many cores") << 48 << qint64(-1) << 16;
    // An unknown core count (0) gives 1, whatever the memory.
    QTest::newRow("cores unknown") << 0 << 24000 * megabytes << 1;
}

void ConversionPartsTest::defaultSimultaneousConversions() {
    QFETCH(int, cores);
    QFETCH(qint64, availableBytes);
    QFETCH(int, count);
    QCOMPARE(simultaneousConversionsFor(cores, availableBytes), count);
}

void ConversionPartsTest::warmConverter_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("warm");
    // Absent means warm; of the stored values shown, only "True" gives true, and any other text
    // gives false.
    QTest::newRow("absent") << QString() << true;
    QTest::newRow("True") << "True" << true;
    QTest::newRow("False") << "False" << false;
    QTest::newRow("not a truth") << "warm" << false;
}

void ConversionPartsTest::warmConverter() {
    QFETCH(QString, stored);
    QFETCH(bool, warm);
    if (!stored.isNull())
        test::storeSetting(QStringLiteral("WarmConverter"), stored);
    QCOMPARE(readRunSettings().warmConverter, warm);
}

void ConversionPartsTest::stalledConverterMinutes_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<double>("minutes");
    // Absent gives the default of 10 minutes.
    QTest::newRow("absent") << QString() << 10.0;
    QTest::newRow("six seconds, the least") << "0.1" << 0.1;
    QTest::newRow("half a minute") << "0.5" << 0.5;
    // Positive values below the least are raised to 0.1, not rejected; 1e-9 is raised the same
    // way.
    QTest::newRow("below the least") << "0.05" << 0.1;
    QTest::newRow("a billionth") << "1e-9" << 0.1;
    // Exactly 0 turns the watch off and is kept as 0.
    QTest::newRow("watch off") << "0" << 0.0;
    QTest::newRow("whole minutes") << "25" << 25.0;
    // Negative values and NaN, spelt or not, fall back to the default of 10.
    QTest::newRow("negative") << "-1" << 10.0;
    QTest::newRow("not a number") << "soon" << 10.0;
    QTest::newRow("not a number, spelt so") << "nan" << 10.0;
    // Values above 1,000,000 minutes, including 2e14, 1e300 and infinity, are lowered to
    // 1,000,000.
    QTest::newRow("the most") << "1000000" << 1e6;
    QTest::newRow("just above the most") << "1000000.5" << 1e6;
    QTest::newRow("beyond milliseconds in 64 bits") << "2e14" << 1e6;
    QTest::newRow("huge") << "1e300" << 1e6;
    QTest::newRow("infinity") << "inf" << 1e6;
}

void ConversionPartsTest::stalledConverterMinutes() {
    QFETCH(QString, stored);
    QFETCH(double, minutes);
    if (!stored.isNull())
        test::storeSetting(QStringLiteral("StalledConverterMinutes"), stored);
    QCOMPARE(readRunSettings().stalledConverterMinutes, minutes);
}

void ConversionPartsTest::equalOutputNamesAreNumbered() {
    OutputNames names;
    // A name claimed first is kept even when it already carries a number.
    QCOMPARE(names.claim(QStringLiteral("/out/book (2).epub")),
             QStringLiteral("/out/book (2).epub"));
    QCOMPARE(names.claim(QStringLiteral("/out/book.epub")), QStringLiteral("/out/book.epub"));
    // Since "book (2)" is already claimed, the second book.epub goes on to (3) and the third to
    // (4).
    QCOMPARE(names.claim(QStringLiteral("/out/book.epub")), QStringLiteral("/out/book (3).epub"));
    QCOMPARE(names.claim(QStringLiteral("/out/book.epub")), QStringLiteral("/out/book (4).epub"));
    // The same file name in another folder is a separate name and is kept.
    QCOMPARE(names.claim(QStringLiteral("/other/book.epub")), QStringLiteral("/other/book.epub"));
    QCOMPARE(names.claim(QStringLiteral("/out/a.b.epub")), QStringLiteral("/out/a.b.epub"));
    // The number goes before the last suffix only: "a.b" stays whole.
    QCOMPARE(names.claim(QStringLiteral("/out/a.b.epub")), QStringLiteral("/out/a.b (2).epub"));
}

QTEST_MAIN(ConversionPartsTest)
#include "tst_conversionparts.moc"
