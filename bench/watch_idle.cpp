// quillbrook --watch on a library with nothing to do: a tree of 10,000 books
// (ten to a folder, or the number given as the first argument), each with a
// newer EPUB beside it. It prints how long the first pass over the tree
// takes, the processor time the watching program uses while idle (utime plus
// stime of /proc/PID/stat over 60 seconds, or the seconds given as the second
// argument; target 0), and for a book copied into a new sub-folder the time
// from the end of the copy to its EPUB, less the book's own conversion time
// (target at most 3 seconds). Then SIGTERM ends the program (exit status 0).

#include "tests/support/testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QTextStream out(stdout);

void setModified(const QString& path, qint64 seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    if (utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0)
        qFatal("cannot set the time of %s", qPrintable(path));
}

// Hard links to one old book, each with a newer EPUB beside it that begins as
// an EPUB does, so that it counts as converted.
void makeLibrary(const QString& sample, const QString& library, int books) {
    const QString original = library + "/.original.mobi";
    if (!QDir().mkpath(library) || !QFile::copy(sample, original))
        qFatal("cannot make the library");
    setModified(original, 1'600'000'000);
    for (int number = 0; number < books; ++number) {
        const QString folder =
            QStringLiteral("%1/shelf%2").arg(library).arg(number / 10, 4, 10, QLatin1Char('0'));
        QDir().mkpath(folder);
        const QString book = QStringLiteral("%1/book%2").arg(folder).arg(number % 10);
        if (::link(QFile::encodeName(original).constData(),
                   QFile::encodeName(book + ".mobi").constData()) != 0)
            qFatal("cannot link a book");
        QFile epub(book + ".epub");
        if (!epub.open(QIODevice::WriteOnly) || epub.write(quillbrook::test::epubShaped()) < 0)
            qFatal("cannot write an EPUB");
    }
}

// Processor seconds the process has used, from /proc/PID/stat.
double processorSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command's name, which is in parentheses.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) /
           double(sysconf(_SC_CLK_TCK));
}

// Ends the watching program before the benchmark gives up, so that nothing
// it started outlives it.
[[noreturn]] void giveUp(QProcess& program, const char* what, const QByteArray& errors) {
    ::kill(pid_t(program.processId()), SIGTERM);
    program.waitForFinished(60000);
    qFatal("%s: %s", what, errors.constData());
}

bool waitFor(QProcess& program, const std::function<bool()>& done, int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > milliseconds || program.state() == QProcess::NotRunning)
            return false;
        program.waitForReadyRead(100);
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int books = arguments.size() > 1 ? arguments.at(1).toInt() : 10000;
    const int idleSeconds = arguments.size() > 2 ? arguments.at(2).toInt() : 60;
    QTemporaryDir folder;
    const QString library = folder.filePath("library");
    const QString samples = QStringLiteral(QUILLBROOK_PROGRAM_DIR "/Samples");
    makeLibrary(samples + "/Two-Sonnets.mobi", library, books);
    QDir().mkpath(folder.filePath("tmp"));

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TEMP", folder.filePath("tmp"));
    environment.insert("XDG_STATE_HOME", folder.filePath("state"));
    program.setProcessEnvironment(environment);
    QByteArray output;
    QByteArray errors;
    QObject::connect(&program, &QProcess::readyReadStandardOutput,
                     [&] { output += program.readAllStandardOutput(); });
    QObject::connect(&program, &QProcess::readyReadStandardError,
                     [&] { errors += program.readAllStandardError(); });
    QElapsedTimer clock;
    clock.start();
    program.start(QStringLiteral(QUILLBROOK_PROGRAM_DIR "/quillbrook"),
                  {"--watch", "--json", "--quiet", "--jobs", "1", library});
    if (!waitFor(
            program, [&] { return errors.contains("files were converted"); }, 600000))
        giveUp(program, "the first pass did not end", errors);
    out << "books: " << books << ", first pass over them: " << clock.elapsed() << " ms\n";

    const double before = processorSeconds(program.processId());
    QThread::sleep(idleSeconds);
    const double after = processorSeconds(program.processId());
    out << "processor time while idle for " << idleSeconds << " s: " << (after - before) << " s\n";
    out.flush();

    const QString arrived = library + "/new/arrived.mobi";
    QDir().mkpath(library + "/new");
    QFile::copy(samples + "/Aesop-Three-Fables.mobi", arrived);
    clock.restart();
    output.clear();
    if (!waitFor(
            program, [&] { return output.contains("\"status\":\"converted\""); }, 120000))
        giveUp(program, "the book that arrived was not converted", errors);
    const qint64 untilConverted = clock.elapsed();
    const double conversion = QJsonDocument::fromJson(output.left(output.indexOf('\n')))
                                  .object()
                                  .value("seconds")
                                  .toDouble();
    out << "book arrived: EPUB after " << untilConverted << " ms, of which conversion "
        << qint64(conversion * 1000) << " ms; taken after "
        << (untilConverted - qint64(conversion * 1000)) << " ms (target at most 3000)\n";

    ::kill(pid_t(program.processId()), SIGTERM);
    program.waitForFinished(60000);
    out << "exit status after SIGTERM: " << program.exitCode() << ", left in the temporary folder: "
        << QDir(folder.filePath("tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ')
        << "\n";
    return 0;
}
