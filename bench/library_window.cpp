// The window as a library's. Prints: the time to add 100,000 books to the
// list (until the window shows their count) and the memory each row takes
// (resident size before and after); the time of a page of scrolling and of
// selecting a row far off, each with the list drawn; and, for a run of 1,000
// books through a stand-in for calibre that copies the book (the per-book
// launcher, so that the converters are processes of their own), the books
// ended a second and the processor time per book of the run through the
// window and of the same run with a front end that shows nothing; their
// difference is the window's own time, printed with the share of one core
// it makes at 50 books a second.

#include "app/form1.h"
#include "bench/conversionbenchmark.h"
#include "conversion/run/conversionrun.h"
#include "dialogs/busystate.h"
#include "filelist/inputlist.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/testenvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidget>
#include <malloc.h>
#include <sys/resource.h>

using namespace quillbrook;

namespace {

QTextStream out(stdout);

qint64 residentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').constFirst().toLongLong() * 1024;
    return 0;
}

double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return time.tv_sec + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void addBooks(Form1& form, int books) {
    malloc_trim(0);
    const qint64 before = residentBytes();
    QElapsedTimer timer;
    timer.start();
    for (int book = 0; book < books; ++book)
        inputlist::append(*form.ListView1,
                          QStringLiteral("/srv/library/Author %1/Series %2/Book %3.mobi")
                              .arg(book / 100, 4, 10, QLatin1Char('0'))
                              .arg(book / 10 % 10)
                              .arg(book % 10));
    settle();
    const double seconds = timer.nsecsElapsed() / 1e9;
    malloc_trim(0);
    out << QStringLiteral("%1 books added in %2 s (count shown: \"%3\"); %4 bytes a row\n")
               .arg(books)
               .arg(seconds, 0, 'f', 3)
               .arg(form.BookCount->text())
               .arg((residentBytes() - before) / books)
        << Qt::flush;
}

void scrollAndSelect(Form1& form) {
    QTreeWidget& list = *form.ListView1;
    constexpr int steps = 300;
    QElapsedTimer timer;
    timer.start();
    for (int step = 0; step < steps; ++step) {
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->value() +
                                           list.verticalScrollBar()->pageStep());
        list.viewport()->repaint();
    }
    const double pageMs = timer.nsecsElapsed() / 1e6 / steps;
    timer.restart();
    QRandomGenerator draw(7);
    for (int step = 0; step < steps; ++step) {
        QTreeWidgetItem* item = list.topLevelItem(draw.bounded(list.topLevelItemCount()));
        list.setCurrentItem(item);
        list.scrollToItem(item);
        list.viewport()->repaint();
    }
    const double selectMs = timer.nsecsElapsed() / 1e6 / steps;
    out << QStringLiteral("a page of scrolling %1 ms, selecting a row far off %2 ms\n")
               .arg(pageMs, 0, 'f', 2)
               .arg(selectMs, 0, 'f', 2)
        << Qt::flush;
}

// The run with nothing shown: the list is read from the paths.
class BareFrontEnd : public RunFrontEnd {
public:
    BareFrontEnd(QStringList inputs, bool* ended) : inputs_(std::move(inputs)), ended_(ended) {}
    ~BareFrontEnd() override { *ended_ = true; }
    int itemCount() const override { return int(inputs_.size()); }
    QString itemText(int position) const override { return inputs_.at(position - 1); }
    SaveOptions saveOptions() const override { return {false, {}, true}; }

private:
    const QStringList inputs_;
    bool* ended_;
};

double processorMsPerBook(const QStringList& inputs, const std::function<void()>& run) {
    settle();
    const double before = processorSeconds();
    run();
    return (processorSeconds() - before) * 1e3 / inputs.size();
}

void runBooks(Form1& form, test::ScriptedDialogs& dialogs, const QString& work, int books) {
    const QString fakes = work + QStringLiteral("/fake");
    QDir().mkpath(fakes);
    QFile script(fakes + QStringLiteral("/ebook-convert"));
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\nexec cp -T -- \"$1\" \"$2\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", QFile::encodeName(fakes) + ':' + qgetenv("PATH"));
    QStringList inputs;
    for (int book = 0; book < books; ++book) {
        const QString path = work + QStringLiteral("/books/Book %1.mobi").arg(book);
        QDir().mkpath(QFileInfo(path).path());
        if (!QFile::copy(QStringLiteral(QUILLBROOK_PROGRAM_DIR "/Samples/Two-Sonnets.mobi"), path))
            qFatal("cannot copy the sample");
        inputs << path;
    }
    listInputs(form, inputs);
    form.setText1(work + QStringLiteral("/books/"));
    // The bare run first, so that the window's run does not find the disk's
    // caches warmer than it left them.
    const double bareMs = processorMsPerBook(inputs, [&] {
        bool ended = false;
        ProgramLifetime lifetime;
        const RunContext context{dialogs, lifetime, QStringLiteral(QUILLBROOK_PROGRAM_DIR)};
        (new ConversionRun(context, std::make_unique<BareFrontEnd>(inputs, &ended), nullptr))
            ->start();
        while (!ended)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    });
    QElapsedTimer timer;
    timer.start();
    const double windowMs = processorMsPerBook(inputs, [&] { convertInWindow(form); });
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double ownMs = windowMs - bareMs;
    out << QStringLiteral("run of %1 books through the window: %2 s, %3 books a second; "
                          "processor time a book %4 ms, without a window %5 ms; the window's "
                          "own %6 ms a book, %7 % of one core at 50 books a second\n")
               .arg(books)
               .arg(seconds, 0, 'f', 2)
               .arg(books / seconds, 0, 'f', 1)
               .arg(windowMs, 0, 'f', 3)
               .arg(bareMs, 0, 'f', 3)
               .arg(ownMs, 0, 'f', 3)
               .arg(ownMs * 50 / 10, 0, 'f', 2)
        << Qt::flush;
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir work;
    isolateConversionBenchmark(work.path());
    QApplication app(argc, argv);
    test::storeSetting(QStringLiteral("WarmConverter"), QStringLiteral("False"));
    test::ScriptedDialogs dialogs;
    Form1 form(Form1Setup{dialogs, QStringLiteral(QUILLBROOK_PROGRAM_DIR), [] { return 1; }});
    form.resize(1000, 700);
    form.show();
    settle();
    addBooks(form, 100'000);
    scrollAndSelect(form);
    runBooks(form, dialogs, work.path(), 1000);
    if (dialogs.messages().size() != 1)
        qFatal("the run said: %s", qPrintable(dialogs.messages().join('\n').left(300)));
    return 0;
}
