#include "tests/support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

namespace {

// The share of a library the first run cuts short: its machine is taken
// away while it converts its second book, one book at a time. The script's
// process becomes that share's quillbrook, so its number is the one to end.
const QByteArray cutShortShare = R"(#!/bin/sh
share=$1
shift
if [ "$share" = 2 ]; then
    echo $$ > "$HOME/quillbrook.pid"
    export PATH="$QB_CUT_CONVERTER:$PATH" QB_CUT_PIDFILE="$HOME/quillbrook.pid"
    export QB_FIRST_BOOK_MARK="$HOME/first-book-started"
    set -- --jobs 1 "$@"
fi
exec quillbrook --convert --json --skip-converted --shard "$share/2" "$@"
)";

// calibre's ebook-convert as that share sees it: the real one, but as the
// second book starts, its run is ended with SIGTERM. The run is then surely
// still working, however fast the machine converts.
const QByteArray cuttingConverter = R"sh(#!/bin/sh
if ! mkdir "$QB_FIRST_BOOK_MARK" 2>/dev/null; then
    kill -TERM "$(cat "$QB_CUT_PIDFILE")"
fi
PATH=${PATH#*:}
exec ebook-convert "$@"
)sh";

struct ParallelEnd {
    int exitStatus = -1;
    // The inputs the JSON objects call converted.
    QStringList converted;
    QString errors;
};

} // namespace

// A library split across two machines with GNU parallel over ssh, as the
// README shows it: one quillbrook --convert per share, each on a host of its
// own with its own home and temporary folder, with the real calibre.
class JobRunnerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void sharesAreConvertedExactlyOnceAndACutShareIsFinished();

private:
    ParallelEnd runParallel(const QStringList& command);
    QStringList hostsLeftovers() const;

    QTemporaryDir folder_;
    QString library_;
    QString output_;
    QStringList books_;
};

void JobRunnerTest::initTestCase() {
    QVERIFY(folder_.isValid());
    library_ = folder_.filePath("library");
    output_ = folder_.filePath("epub");
    QVERIFY(QDir().mkpath(output_));
    const QString samples = quillbrook::test::builtProgramFolder() + "/Samples";
    const QStringList sampleNames = QDir(samples).entryList({"*.mobi"}, QDir::Files, QDir::Name);
    QVERIFY(sampleNames.size() >= 4);
    for (int shelf = 1; shelf <= 6; ++shelf)
        for (int i = 0; i < 4; ++i) {
            const QString book =
                QStringLiteral("%1/shelf%2/%3").arg(library_).arg(shelf).arg(sampleNames.at(i));
            QVERIFY(QDir().mkpath(QFileInfo(book).path()));
            QVERIFY(QFile::copy(samples + '/' + sampleNames.at(i), book));
            books_ << book;
        }
    books_.sort();
    QFile script(folder_.filePath("cut-short-share.sh"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(cutShortShare);
    QVERIFY(QDir().mkpath(folder_.filePath("cutting")));
    QFile converter(folder_.filePath("cutting/ebook-convert"));
    QVERIFY(converter.open(QIODevice::WriteOnly));
    converter.write(cuttingConverter);
    QVERIFY(converter.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

ParallelEnd JobRunnerTest::runParallel(const QStringList& command) {
    QProcess parallel;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QLatin1String(name));
    environment.insert("PATH",
                       quillbrook::test::builtProgramFolder() + ':' + environment.value("PATH"));
    environment.insert("HOME", folder_.filePath("runner-home"));
    environment.insert("QUILLBROOK_TEST_HOSTS", folder_.filePath("hosts"));
    environment.insert("QB_CUT_CONVERTER", folder_.filePath("cutting"));
    parallel.setProcessEnvironment(environment);
    parallel.start("parallel", QStringList{"--will-cite", "--ssh",
                                           "sh " QUILLBROOK_SOURCE_DIR "/tests/app/standin-ssh.sh",
                                           "--sshlogin", "1/hostA,1/hostB"} +
                                   command + QStringList{":::", "1", "2"});
    ParallelEnd end;
    if (!parallel.waitForFinished(20 * 60 * 1000)) {
        end.errors = parallel.errorString();
        return end;
    }
    end.exitStatus = parallel.exitCode();
    end.errors = QStringLiteral("parallel's status %1; its errors: %2")
                     .arg(end.exitStatus)
                     .arg(QString::fromUtf8(parallel.readAllStandardError()));
    for (const QByteArray& line : parallel.readAllStandardOutput().split('\n')) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (object.value("status").toString() == "converted")
            end.converted << object.value("input").toString();
    }
    return end;
}

// What is left in each host's temporary folder besides its empty
// quillbrook-<uid> folder.
QStringList JobRunnerTest::hostsLeftovers() const {
    QStringList left;
    const QString ownFolder = QStringLiteral("quillbrook-%1").arg(geteuid());
    for (const QString& host : {QStringLiteral("hostA"), QStringLiteral("hostB")}) {
        const QDir temporary(folder_.filePath("hosts/" + host + "/tmp"));
        if (temporary.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden) !=
            QStringList{ownFolder})
            left << host + ": " +
                        temporary.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(' ');
        for (const QString& entry :
             QDir(temporary.filePath(ownFolder))
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            left << host + ": " + ownFolder + '/' + entry;
    }
    return left;
}

void JobRunnerTest::sharesAreConvertedExactlyOnceAndACutShareIsFinished() {
    const QStringList libraryOptions{"--keep-subfolders", "--output", output_, library_};

    const ParallelEnd cut = runParallel(
        QStringList{"sh", folder_.filePath("cut-short-share.sh"), "{}"} + libraryOptions);

    // parallel's status is the number of shares that failed: the one cut short.
    QVERIFY2(cut.exitStatus == 1, qPrintable(cut.errors));
    QVERIFY2(cut.converted.size() < books_.size(), qPrintable(cut.errors));
    QCOMPARE(hostsLeftovers(), QStringList());

    // The README's recipe: every share again, skipping what is converted.
    const ParallelEnd again = runParallel(
        QStringList{"quillbrook", "--convert", "--json", "--skip-converted", "--shard", "{}/2"} +
        libraryOptions);

    QVERIFY2(again.exitStatus == 0, qPrintable(again.errors));
    QStringList converted = cut.converted + again.converted;
    converted.sort();
    QCOMPARE(converted, books_);
    for (const QString& book : books_) {
        const QString epub = QString(book).replace(library_, output_).replace(".mobi", ".epub");
        QVERIFY2(QFile::exists(epub), qPrintable(epub));
    }
    QCOMPARE(hostsLeftovers(), QStringList());
}

QTEST_MAIN(JobRunnerTest)
#include "tst_jobrunner.moc"
