// What naming an EPUB by a template costs per book: reading the book's
// metadata with libmobi and filling the template, over the shipped samples
// and the MOBI 6, KF8 and hybrid books calibre makes of them, and over one
// hybrid book of a few MB, and over the books given on its command line, if
// any. Prints the median of a number of rounds per book.

#include "conversion/output/nametemplate.h"
#include "mobicheck/bookmetadata.h"
#include "tests/mobicheck/calibrebooks.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

using namespace quillbrook;

namespace {

constexpr int rounds = 200;
// Text of the large book, before calibre compresses it.
constexpr qsizetype largeBookText = 3 * 1024 * 1024;
const QString samples = QStringLiteral(QUILLBROOK_SAMPLES_SOURCE);

QStringList sampleSet(const QDir& folder) {
    QStringList books;
    const QDir shipped(samples);
    for (const QString& name : shipped.entryList({QStringLiteral("*.mobi")}, QDir::Files)) {
        books << shipped.filePath(name);
        for (const QString& mobiType : test::calibreMobiTypes) {
            const QString made = folder.filePath(QFileInfo(name).baseName() + '-' + mobiType +
                                                 QStringLiteral(".mobi"));
            test::makeMobiOrExit(shipped.filePath(name), made, mobiType);
            books << made;
        }
    }
    return books;
}

// Words of random letters, which compress about as badly as a real book's text.
QString largeBook(const QDir& folder) {
    QRandomGenerator random(42);
    QString text;
    text.reserve(largeBookText + 64);
    while (text.size() < largeBookText) {
        text += QStringLiteral("<p>");
        for (int word = 0; word < 80; ++word) {
            for (int letter = 1 + random.bounded(9); letter > 0; --letter)
                text += QChar(u'a' + random.bounded(26));
            text += QLatin1Char(' ');
        }
        text += QStringLiteral("</p>\n");
    }
    return test::makeHybridBookOrExit(folder, QStringLiteral("large"),
                                      QStringLiteral("A Large Book"), text);
}

// The median time, in milliseconds, of naming one book of the set.
double medianPerBook(const QStringList& books) {
    QList<double> times;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (const QString& book : books) {
            const BookMetadata metadata = readBookMetadata(book);
            if (metadata.title.isEmpty() || templatedName(QStringLiteral("{author}/{title}"),
                                                          metadata, QFileInfo(book).baseName())
                                                .isEmpty())
                qFatal("%s has no title", qPrintable(book));
        }
        times << timer.nsecsElapsed() / 1e6 / books.size();
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void report(QTextStream& out, const QString& what, const QStringList& books) {
    qint64 bytes = 0;
    for (const QString& book : books)
        bytes = std::max(bytes, QFileInfo(book).size());
    out << what << ": " << books.size() << " books, the largest " << bytes / 1024 << " KiB, "
        << QString::number(medianPerBook(books), 'f', 4) << " ms per book (median of " << rounds
        << " rounds)\n";
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    const QDir folder(temp.path());
    QTextStream out(stdout);
    out << "making the books with calibre...\n" << Qt::flush;
    const QStringList set = sampleSet(folder);
    const QString large = largeBook(folder);
    report(out, QStringLiteral("metadata and name, samples in every MOBI type"), set);
    report(out, QStringLiteral("metadata and name, one large hybrid book"), {large});
    if (const QStringList given = app.arguments().mid(1); !given.isEmpty())
        report(out, QStringLiteral("metadata and name, the books given"), given);
    return 0;
}
