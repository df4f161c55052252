/*
 * Tests OutputNames, whose claim returns the wanted output path unchanged, or numbered with " (n)"
 * before the extension from 2 on when an earlier claim or a registered input already holds that
 * name. Table rows fix the numbering rules for plain names, dots, folders and names that already
 * carry a number. A seeded random run checks thousands of claims against a slow reference. The
 * file-system rows build files, hard links and symbolic links in a temporary folder and expect
 * inputs to be matched by the file they reach, not by their spelling. Inputs may be added before
 * or after claims.
 */
#include "conversion/output/outputnames.h"
#include "tests/support/testfiles.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace quillbrook;

namespace {

// The first of the output and its numbered variants that is not among the
// taken names: what a claim must hand out, found the slow, obvious way.
QString firstFreeAmong(const QSet<QString>& taken, const QString& folder, const QString& base,
                       const QString& extension) {
    QString free = folder + base + extension;
    // Numbers start at 2 and rise until a name is free: with book.epub and book (2).epub taken it
    // returns book (3).epub, and with nothing taken it returns the plain name.
    for (int number = 2; taken.contains(free); ++number)
        free = folder + base + QStringLiteral(" (%1)").arg(number) + extension;
    return free;
}

} // namespace

// The numbering of equal output names, and outputs that would name an input.
class OutputNamesTest : public QObject {
    Q_OBJECT

private slots:
    void numbersEqualNames_data();
    void numbersEqualNames();
    void handsOutTheFirstFreeNameInAnyMix();
    void passesOverTheRunsInputs_data();
    void passesOverTheRunsInputs();
    void passesOverInputsAddedLater();
};

void OutputNamesTest::numbersEqualNames_data() {
    QTest::addColumn<QStringList>("claims");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("equal names from 2 on")
        << QStringList{"/out/book.epub", "/out/book.epub", "/out/book.epub"}
        << QStringList{"/out/book.epub", "/out/book (2).epub", "/out/book (3).epub"};
    // The first claim takes book (2).epub as an ordinary name, so the later equal claims keep the
    // plain name once, then skip 2 and go to 3 and 4.
    QTest::newRow("a numbered name taken first is passed over")
        << QStringList{"/out/book (2).epub", "/out/book.epub", "/out/book.epub", "/out/book.epub"}
        << QStringList{"/out/book (2).epub", "/out/book.epub", "/out/book (3).epub",
                       "/out/book (4).epub"};
    QTest::newRow("a numbered name taken between equal names")
        << QStringList{"/out/book.epub", "/out/book.epub", "/out/book (3).epub", "/out/book.epub"}
        << QStringList{"/out/book.epub", "/out/book (2).epub", "/out/book (3).epub",
                       "/out/book (4).epub"};
    // Once book (2).epub has been handed out, a claim of that exact name is numbered on its own
    // base "book (2)", giving book (2) (2).epub; an existing suffix is not read back as a count.
    QTest::newRow("a numbered name already handed out gets numbers of its own")
        << QStringList{"/out/book.epub", "/out/book.epub", "/out/book (2).epub",
                       "/out/book (2).epub"}
        << QStringList{"/out/book.epub", "/out/book (2).epub", "/out/book (2) (2).epub",
                       "/out/book (2) (3).epub"};
    // The same file name in another folder is no clash. The number goes before the last dot (a.b
    // (2).epub), at the end of a name without a dot, and after ".epub", which is taken whole as
    // the name.
    QTest::newRow("other folders, dots and no extension")
        << QStringList{"/out/book.epub", "/other/book.epub", "/out/a.b.epub", "/out/a.b.epub",
                       "/out/notes",     "/out/notes",       "/out/.epub",    "/out/.epub"}
        << QStringList{"/out/book.epub", "/other/book.epub", "/out/a.b.epub", "/out/a.b (2).epub",
                       "/out/notes",     "/out/notes (2)",   "/out/.epub",    "/out/.epub (2)"};
}

void OutputNamesTest::numbersEqualNames() {
    QFETCH(QStringList, claims);
    QFETCH(QStringList, expected);
    // A new OutputNames for each row, so no row's claims take names from the next.
    OutputNames names;
    QStringList claimed;
    // Claims run in the row's order, and that order decides which claim keeps the plain name.
    for (const QString& output : claims)
        claimed << names.claim(output);
    QCOMPARE(claimed, expected);
}

// Thousands of claims of a few names and of their numbered variants, in a
// shuffled order: each claim is the first name no earlier claim took.
void OutputNamesTest::handsOutTheFirstFreeNameInAnyMix() {
    // A fixed seed, so a failing sequence replays the same way.
    QRandomGenerator random(15);
    OutputNames names;
    QSet<QString> taken;
    for (int i = 0; i < 4000; ++i) {
        // Three bases and numbers 0 to 39. Since 0 and 1 ask for the plain name, about one ask in
        // twenty is plain and the rest are numbered variants that collide later, giving names such
        // as book1 (7) (2).
        const QString base = QStringLiteral("book%1").arg(random.bounded(3));
        const int number = int(random.bounded(40));
        const QString asked = number < 2 ? base : base + QStringLiteral(" (%1)").arg(number);
        // Worked out before this claim is recorded, so the reference sees only earlier claims.
        const QString expected = firstFreeAmong(taken, "/out/", asked, ".epub");
        QCOMPARE(names.claim("/out/" + asked + ".epub"), expected);
        taken.insert(expected);
    }
}

void OutputNamesTest::passesOverTheRunsInputs_data() {
    // Files to make ("link -> target" a symbolic link, "link => target" a
    // hard link), the run's inputs, the outputs claimed and what they become.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QStringList>("claims");
    QTest::addColumn<QStringList>("expected");
    // Claiming an input's own path numbers it, so the input is not written over.
    QTest::newRow("the input itself") << QStringList{"x.epub"} << QStringList{"x.epub"}
                                      << QStringList{"x.epub"} << QStringList{"x (2).epub"};
    // Both claims land on the EPUB input. The first gets 2, and the second gets 3 because 2 is now
    // claimed.
    QTest::newRow("a book and the user's own EPUB of it")
        << QStringList{"x.mobi", "x.epub"} << QStringList{"x.mobi", "x.epub"}
        << QStringList{"x.epub", "x.epub"} << QStringList{"x (2).epub", "x (3).epub"};
    // copy.epub is a second name for the input's file, so it counts as the input although the path
    // differs.
    QTest::newRow("a hard link to an input")
        << QStringList{"book.epub", "copy.epub => book.epub"} << QStringList{"book.epub"}
        << QStringList{"copy.epub"} << QStringList{"copy (2).epub"};
    QTest::newRow("a symbolic link to an input")
        << QStringList{"book.epub", "link.epub -> book.epub"} << QStringList{"book.epub"}
        << QStringList{"link.epub"} << QStringList{"link (2).epub"};
    // The input is given through the link, and claiming the file it leads to is still a clash.
    QTest::newRow("an input given through a link")
        << QStringList{"book.epub", "link.epub -> book.epub"} << QStringList{"link.epub"}
        << QStringList{"book.epub"} << QStringList{"book (2).epub"};
    // The returned path keeps the claim's own spelling, with only the number added.
    QTest::newRow("the input's path spelt another way")
        << QStringList{"x.epub"} << QStringList{"x.epub"} << QStringList{".//x.epub"}
        << QStringList{".//x (2).epub"};
    // Names held by inputs are skipped like claimed ones: 2 and 4 are inputs, so the three claims
    // get 3, 5 and 6.
    QTest::newRow("numbered names that are inputs")
        << QStringList{"x.epub", "x (2).epub", "x (4).epub"}
        << QStringList{"x.epub", "x (2).epub", "x (4).epub"}
        << QStringList{"x.epub", "x.epub", "x.epub"}
        << QStringList{"x (3).epub", "x (5).epub", "x (6).epub"};
    // An input with no file behind it still holds its path.
    QTest::newRow("an input that is not there")
        << QStringList{} << QStringList{"gone.epub"} << QStringList{"gone.epub"}
        << QStringList{"gone (2).epub"};
    // An existing file that is not an input does not count, so its name is handed out as it is.
    QTest::newRow("a file that is no input is replaced")
        << QStringList{"x.mobi", "x.epub"} << QStringList{"x.mobi"} << QStringList{"x.epub"}
        << QStringList{"x.epub"};
}

void OutputNamesTest::passesOverTheRunsInputs() {
    QFETCH(QStringList, files);
    QFETCH(QStringList, inputs);
    QFETCH(QStringList, claims);
    QFETCH(QStringList, expected);
    QTemporaryDir temp;
    const QString folder = temp.path() + '/';
    for (const QString& file : files) {
        // A plain name has neither separator, so both splits give one part and the last branch
        // writes a file.
        const QStringList symbolic = file.split(" -> ");
        const QStringList hard = file.split(" => ");
        // The symbolic link's target stays relative and resolves from the link's own folder. The
        // hard link's source needs the folder, because link() resolves a relative path from the
        // working directory.
        if (symbolic.size() == 2)
            QCOMPARE(symlink(QFile::encodeName(symbolic.constLast()).constData(),
                             QFile::encodeName(folder + symbolic.constFirst()).constData()),
                     0);
        else if (hard.size() == 2)
            QCOMPARE(::link(QFile::encodeName(folder + hard.constLast()).constData(),
                            QFile::encodeName(folder + hard.constFirst()).constData()),
                     0);
        else
            test::writeFile(folder + file, file.toUtf8());
    }
    OutputNames names;
    for (const QString& input : inputs)
        names.addInput(folder + input);
    QStringList claimed;
    for (const QString& output : claims)
        claimed << names.claim(folder + output).mid(folder.size());
    QCOMPARE(claimed, expected);
}

void OutputNamesTest::passesOverInputsAddedLater() {
    QTemporaryDir temp;
    const QString folder = temp.path() + '/';
    test::writeFile(folder + "a.epub", "a");
    test::writeFile(folder + "b.epub", "b");
    OutputNames names;
    // Claimed before it became an input, a.epub keeps its name; adding inputs afterwards does not
    // change that result.
    QCOMPARE(names.claim(folder + "a.epub"), folder + "a.epub");
    names.addInput(folder + "b.epub");
    names.addInput(folder + "a.epub");
    // b.epub was never claimed, yet as an input it is numbered.
    QCOMPARE(names.claim(folder + "b.epub"), folder + "b (2).epub");
    // a.epub is now both handed out and an input, and the next free name is a (2).epub.
    QCOMPARE(names.claim(folder + "a.epub"), folder + "a (2).epub");
}

QTEST_GUILESS_MAIN(OutputNamesTest)
#include "tst_outputnames.moc"
