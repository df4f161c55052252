/*
 * Tests the MOBI checks damageOf, isMobiBook and isLockedWithDrm on books that are either whole or
 * altered first. initTestCase has calibre make one book of each MOBI type in the fixture's
 * temporary folder. Data rows pair a shipped sample or one of those books with a Damage, a
 * function that edits the book's bytes, and damagedCopy applies that function and writes the
 * result as damaged.mobi. Small readers of the Palm record table and of the MOBI header let a
 * Damage aim at one record or one index. Other slots throw randomly flipped bytes and a FIFO at
 * the checks.
 */
#include "mobicheck/mobicheck.h"
#include "tests/mobicheck/calibrebooks.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <functional>
#include <sys/stat.h>

using namespace quillbrook;

namespace {

using Damage = std::function<void(QByteArray&)>;

const QString samples = QStringLiteral(QUILLBROOK_SAMPLES_SOURCE);

// Where things are in a MOBI book: the Palm database header with its record
// table (eight bytes per record, the offset first), and the MOBI header's
// fields counted from the start of the record that holds it.
constexpr qsizetype recordCountAt = 76;
constexpr qsizetype recordTableAt = 78;
constexpr qsizetype ncxIndexField = 244;
constexpr qsizetype fragmentIndexField = 248;
constexpr qsizetype skeletonIndexField = 252;

QString sample(const char* name) {
    return samples + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".mobi");
}

int recordCount(const QByteArray& book) {
    // The count is a big-endian 16-bit number. The book must hold at least 78 bytes for it to be
    // read.
    return qFromBigEndian<quint16>(book.constData() + recordCountAt);
}

quint32 recordOffset(const QByteArray& book, int record) {
    // The entry for record n starts at byte 78 + 8n and opens with that record's 32-bit big-endian
    // offset; record 5's offset, for example, is read at byte 118.
    return qFromBigEndian<quint32>(book.constData() + recordTableAt + 8 * record);
}

void setRecordOffset(QByteArray& book, int record, quint32 offset) {
    qToBigEndian(offset, book.data() + recordTableAt + 8 * record);
}

// The record that holds the MOBI header the book is read by: the first one,
// or in a hybrid book the one after the boundary record, where the KF8 part
// begins.
int mobiHeaderRecord(const QByteArray& book) {
    // The last record is never tested, since a boundary there would have no record after it. The
    // first record whose bytes start with BOUNDARY wins.
    for (int record = 0; record + 1 < recordCount(book); ++record)
        if (book.mid(recordOffset(book, record), 8) == "BOUNDARY")
            return record + 1;
    // A book with no boundary, holding only the old kind or only the new kind, is read by the
    // header in record 0.
    return 0;
}

// The record number that an index field of the MOBI header names.
int indexRecord(const QByteArray& book, qsizetype field) {
    const int header = mobiHeaderRecord(book);
    // The field's value is added to the header's record number. In a hybrid book whose boundary is
    // record 40, the header is record 41, so a field holding 3 names record 44.
    return header +
           int(qFromBigEndian<quint32>(book.constData() + recordOffset(book, header) + field));
}

Damage cutShort(qsizetype bytes) {
    // chop removes bytes from the end of the book. keepOnly's truncate keeps a prefix of the given
    // length instead, so keepOnly(0) leaves an empty file.
    return [bytes](QByteArray& book) { book.chop(bytes); };
}

Damage keepOnly(qsizetype bytes) {
    return [bytes](QByteArray& book) { book.truncate(bytes); };
}

Damage moveRecord(int record, std::function<quint32(const QByteArray&)> offset) {
    // The new offset is worked out from the book itself when the damage runs, e.g. the book's size
    // plus 900 for an offset past the end.
    return [record, offset](QByteArray& book) { setRecordOffset(book, record, offset(book)); };
}

// Overwrites the "INDX" mark that an index record starts with.
Damage breakIndexRecord(qsizetype field, int recordAfterHeader = 0) {
    return [field, recordAfterHeader](QByteArray& book) {
        const int record = indexRecord(book, field) + recordAfterHeader;
        // When the record there does not start with INDX, the row fails during its setup;
        // damagedBooksAreNamed checks for that failure before it goes on.
        QCOMPARE(book.mid(recordOffset(book, record), 4), QByteArray("INDX"));
        // Four bytes replace four bytes, so the file keeps its length and every other record
        // offset stays correct.
        book.replace(recordOffset(book, record), 4, "XXXX");
    };
}

Damage markEncrypted(quint16 encryptionType) {
    return [encryptionType](QByteArray& book) { book = test::lockedCopy(book, encryptionType); };
}

Damage both(Damage first, Damage second) {
    // first runs before second, so in both(markEncrypted(2), cutShort(20000)) the 20,000 bytes are
    // cut from the locked copy.
    return [first, second](QByteArray& book) {
        first(book);
        second(book);
    };
}

QString endsEarly(const char* bytes) {
    // The count is passed in as text that is already formatted, e.g. "30,000", so it matches the
    // reason exactly as it is expected, commas included.
    return QStringLiteral("The file ends at least %1 bytes early").arg(QLatin1String(bytes));
}

} // namespace

// Registering Damage lets a std::function travel through QTest's data columns.
Q_DECLARE_METATYPE(Damage)

// The check that names a converted input whose MOBI file looks damaged.
class MobiCheckTest : public QObject {
    Q_OBJECT

private:
    // Holds calibre's books, damaged.mobi, mangled.mobi and the other files the slots write, for
    // as long as the test object lives.
    QTemporaryDir folder_;

    QString calibreBook(const QString& mobiType) const {
        return folder_.filePath(QStringLiteral("lamplighter-%1.mobi").arg(mobiType));
    }
    QString damagedCopy(const QString& book, const Damage& damage) const;

private slots:
    void initTestCase();
    void wholeBooksAreNotNamed_data();
    void wholeBooksAreNotNamed();
    void damagedBooksAreNamed_data();
    void damagedBooksAreNamed();
    void mangledBooksAreAnswered();
    void onlyMobiBooksAreChecked_data();
    void onlyMobiBooksAreChecked();
    void lockedBooksAreTold_data();
    void lockedBooksAreTold();
    void bookSwappedForAFifoHoldsNothingUp();
};

QString MobiCheckTest::damagedCopy(const QString& book, const Damage& damage) const {
    // Every row writes to the same damaged.mobi, so each copy replaces the previous one; this
    // works because rows run one after another.
    QByteArray bytes = test::readFile(book);
    damage(bytes);
    const QString copy = folder_.filePath(QStringLiteral("damaged.mobi"));
    test::writeFile(copy, bytes);
    return copy;
}

void MobiCheckTest::initTestCase() {
    QVERIFY(folder_.isValid());
    const QString source = samples + QStringLiteral("/sources/the-lamplighter.html");
    for (const QString& mobiType : test::calibreMobiTypes) {
        const QString problem = test::makeMobiWithCalibre(source, calibreBook(mobiType), mobiType);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
}

void MobiCheckTest::wholeBooksAreNotNamed_data() {
    QTest::addColumn<QString>("book");
    QTest::addColumn<Damage>("change");
    // A change that does nothing, so the whole books still go through a fresh copy exactly as the
    // damaged ones do.
    const Damage none = [](QByteArray&) {};
    const QStringList shipped = QDir(samples).entryList({QStringLiteral("*.mobi")}, QDir::Files);
    // An empty samples folder would leave no shipped rows at all, so the data function fails
    // instead.
    QVERIFY(!shipped.isEmpty());
    for (const QString& name : shipped)
        QTest::newRow(qPrintable(QStringLiteral("shipped ") + name))
            << samples + QLatin1Char('/') + name << none;
    for (const QString& mobiType : test::calibreMobiTypes)
        QTest::newRow(qPrintable(QStringLiteral("calibre's MOBI type ") + mobiType))
            << calibreBook(mobiType) << none;
    // A protected book's text cannot be parsed without its key; its structure
    // is whole, and the converter reports such a book itself.
    QTest::newRow("protected by Mobipocket DRM") << sample("The-Lamplighter") << markEncrypted(2);
    QTest::newRow("protected by old Mobipocket DRM")
        << sample("Aesop-Three-Fables") << markEncrypted(1);
}

void MobiCheckTest::wholeBooksAreNotNamed() {
    QFETCH(QString, book);
    QFETCH(Damage, change);
    const QString copy = damagedCopy(book, change);

    QCOMPARE(damageOf(copy), std::nullopt);
}

void MobiCheckTest::damagedBooksAreNamed_data() {
    QTest::addColumn<QString>("book");
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QString>("reason");
    const QString lamplighter = sample("The-Lamplighter");
    const QString aesop = sample("Aesop-Three-Fables");
    const QString corruptTable = QStringLiteral("Corrupted record table: ");

    QTest::newRow("cut 30,000 bytes short")
        << lamplighter << cutShort(30000) << endsEarly("30,000");
    QTest::newRow("KF8 book cut short")
        << calibreBook("new") << cutShort(1500) << endsEarly("1,500");
    QTest::newRow("cut inside its end-of-book record")
        << calibreBook("both") << cutShort(3) << endsEarly("3");
    // With R records, keeping the header and two table entries cuts away 8 × (R − 2) bytes of the
    // table; for 100 records that is 8 × 98 = 784. The number is inserted without thousands
    // separators.
    const int records = recordCount(test::readFile(lamplighter));
    QTest::newRow("cut inside its record table")
        << lamplighter << keepOnly(recordTableAt + 8 * 2)
        << QStringLiteral("The file ends at least %1 bytes early").arg(8 * (records - 2));
    QTest::newRow("protected book cut short")
        << lamplighter << both(markEncrypted(2), cutShort(20000)) << endsEarly("20,000");

    QTest::newRow("record offset past the end")
        << aesop << moveRecord(5, [](const QByteArray& book) { return quint32(book.size() + 900); })
        << corruptTable + QStringLiteral("record 5 lies past the end of the file");
    QTest::newRow("record offset before the record ahead of it")
        << aesop << moveRecord(5, [](const QByteArray& book) { return recordOffset(book, 3); })
        << corruptTable + QStringLiteral("record 5 starts before record 4");
    QTest::newRow("first record inside the table")
        << aesop << moveRecord(0, [](const QByteArray&) { return quint32(recordTableAt); })
        << corruptTable + QStringLiteral("record 0 starts inside the table");

    const QString corruptData = QStringLiteral("Corrupted data");
    // The index rows each break a different index: the NCX of an old-kind book, the record after
    // the NCX index in the fable sample, the KF8 skeleton of a new-kind book, and the fragment
    // index found after a hybrid book's boundary.
    QTest::newRow("broken NCX index")
        << lamplighter << breakIndexRecord(ncxIndexField) << corruptData;
    QTest::newRow("broken NCX index entries")
        << aesop << breakIndexRecord(ncxIndexField, 1) << corruptData;
    QTest::newRow("broken KF8 skeleton index")
        << calibreBook("new") << breakIndexRecord(skeletonIndexField) << corruptData;
    QTest::newRow("broken fragment index in a hybrid book's KF8 part")
        << calibreBook("both") << breakIndexRecord(fragmentIndexField) << corruptData;

    QTest::newRow("empty file") << lamplighter << keepOnly(0)
                                << QStringLiteral("The file is empty");
    QTest::newRow("not a book") << lamplighter
                                << Damage([](QByteArray& book) { book = "not a book at all"; })
                                << corruptData;
}

void MobiCheckTest::damagedBooksAreNamed() {
    QFETCH(QString, book);
    QFETCH(Damage, damage);
    QFETCH(QString, reason);
    const QString copy = damagedCopy(book, damage);
    // A row whose Damage already failed its own QCOMPARE stops here, so that failure is not
    // followed by a second, misleading one.
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(damageOf(copy), reason);
}

// Whatever a file holds, the check answers and the program goes on.
void MobiCheckTest::mangledBooksAreAnswered() {
    QStringList books{calibreBook("old"), calibreBook("new"), calibreBook("both")};
    for (const QString& name : QDir(samples).entryList({QStringLiteral("*.mobi")}, QDir::Files))
        books << samples + QLatin1Char('/') + name;
    // A fixed seed makes every run mangle the files the same way, so a failure can be reproduced.
    QRandomGenerator random(20261210);
    for (const QString& book : books) {
        const QByteArray whole = test::readFile(book);
        for (int round = 0; round < 60; ++round) {
            QByteArray mangled = whole;
            // Every fourth round also cuts the book at a random length below its size, so files
            // that end early are tried as well.
            if (round % 4 == 0)
                mangled.truncate(random.bounded(qint64(whole.size())));
            // Odd rounds flip bytes anywhere in the file. Even rounds flip them only within the
            // first 600 bytes, or within the whole file when it is shorter; a book cut to 300
            // bytes, for example, has a reach of 300.
            const qsizetype reach = round % 2 ? mangled.size() : qMin(mangled.size(), 600);
            // Between 1 and 40 bytes are changed each round. A book cut to zero bytes has a reach
            // of 0 and skips the flipping.
            for (int flip = 0, flips = 1 + random.bounded(40); flip < flips && reach > 0; ++flip)
                mangled[random.bounded(qint64(reach))] = char(random.bounded(256));
            const QString copy = folder_.filePath(QStringLiteral("mangled.mobi"));
            test::writeFile(copy, mangled);

            const std::optional<QString> reason = damageOf(copy);

            // The check must return every time, with either no reason or a reason that is not
            // empty; an empty reason counts as neither answer.
            QVERIFY(!reason || !reason->isEmpty());
        }
    }
}

// calibre reads an input by its kind: a text or page it converted is no damaged book.
void MobiCheckTest::onlyMobiBooksAreChecked_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("mobiBook");
    const QString headerOnly = folder_.filePath(QStringLiteral("header-only.mobi"));
    // Only the first 100 bytes of a sample remain, and the row still expects the file to count as
    // a MOBI book.
    test::writeFile(headerOnly, test::readFile(sample("Two-Sonnets")).left(100));
    const QString empty = folder_.filePath(QStringLiteral("empty.mobi"));
    test::writeFile(empty, QByteArray());
    QTest::newRow("a shipped sample") << sample("Two-Sonnets") << true;
    QTest::newRow("calibre's KF8 book") << calibreBook(QStringLiteral("new")) << true;
    QTest::newRow("a sample cut after its header") << headerOnly << true;
    QTest::newRow("an HTML page") << samples + QStringLiteral("/sources/two-sonnets.html") << false;
    QTest::newRow("an empty file") << empty << false;
    // The file is never created, so this row expects a missing path to be answered with false
    // rather than to fail.
    QTest::newRow("a missing file") << folder_.filePath(QStringLiteral("missing.mobi")) << false;
}

void MobiCheckTest::onlyMobiBooksAreChecked() {
    QFETCH(QString, file);
    QFETCH(bool, mobiBook);

    QCOMPARE(isMobiBook(file), mobiBook);
}

// A failed book whose header names an encryption is named as locked with DRM,
// whatever calibre stumbled over.
void MobiCheckTest::lockedBooksAreTold_data() {
    QTest::addColumn<QString>("book");
    QTest::addColumn<Damage>("change");
    QTest::addColumn<bool>("locked");
    const Damage none = [](QByteArray&) {};
    QTest::newRow("a shipped sample") << sample("Two-Sonnets") << none << false;
    // The same sample that the first row reads unchanged is expected to be told as locked once its
    // header is marked encrypted.
    QTest::newRow("old Mobipocket DRM") << sample("Two-Sonnets") << markEncrypted(1) << true;
    QTest::newRow("Mobipocket DRM") << sample("The-Lamplighter") << markEncrypted(2) << true;
    QTest::newRow("calibre's KF8 book") << calibreBook(QStringLiteral("new")) << none << false;
    QTest::newRow("an HTML page") << samples + QStringLiteral("/sources/two-sonnets.html") << none
                                  << false;
}

void MobiCheckTest::lockedBooksAreTold() {
    QFETCH(QString, book);
    QFETCH(Damage, change);
    QFETCH(bool, locked);

    // Even the rows with no change go through damagedCopy, so the HTML page is checked as a copy
    // named damaged.mobi.
    QCOMPARE(isLockedWithDrm(damagedCopy(book, change)), locked);
}

// Another user may swap a book for a FIFO once it was checked: reading it
// would wait for a writer for good.
void MobiCheckTest::bookSwappedForAFifoHoldsNothingUp() {
    const QString fifo = folder_.filePath(QStringLiteral("swapped.mobi"));
    // The mode 0600 lets only the owner read and write. The call must succeed, or the checks below
    // would be testing a missing file.
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // Each check has to return at once on the FIFO, because opening one to read blocks until a
    // writer comes along.
    QVERIFY(!isMobiBook(fifo));
    QVERIFY(!isLockedWithDrm(fifo));
    // value_or turns a missing reason into an empty text, so a check that took the FIFO for a
    // whole book also fails this comparison.
    QCOMPARE(damageOf(fifo).value_or(QString()), QStringLiteral("The file is not a regular file"));
}

QTEST_GUILESS_MAIN(MobiCheckTest)
#include "tst_mobicheck.moc"
