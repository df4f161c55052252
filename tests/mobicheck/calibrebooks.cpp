/*
 * Makes the MOBI books the tests and benchmarks need by running calibre's ebook-convert.
 * makeMobiWithCalibre runs the converter and reports any problem as text. makeMobiOrExit ends the
 * program on such a problem, and makeHybridBookOrExit writes an HTML page first and then converts
 * it to a hybrid book through makeMobiOrExit.
 */
#include "tests/mobicheck/calibrebooks.h"

#include <QFile>
#include <QProcess>

namespace quillbrook::test {

QString makeMobiWithCalibre(const QString& input, const QString& mobi, const QString& mobiType) {
    QProcess calibre;
    // The two streams are merged, so the failure text below holds calibre's messages from both.
    calibre.setProcessChannelMode(QProcess::MergedChannels);
    calibre.start(QStringLiteral("ebook-convert"),
                  {input, mobi, QStringLiteral("--mobi-file-type"), mobiType});
    if (!calibre.waitForFinished(120000)) {
        // A run that takes longer than two minutes is killed and waited for, so no converter is
        // left running after the call returns.
        calibre.kill();
        calibre.waitForFinished();
        return QStringLiteral("ebook-convert did not finish: ") + calibre.errorString();
    }
    // A zero exit code still counts as a failure when calibre did not write the MOBI file. Only
    // the last 2,000 bytes of what it printed are reported.
    if (calibre.exitStatus() != QProcess::NormalExit || calibre.exitCode() != 0 ||
        !QFile::exists(mobi))
        return QStringLiteral("ebook-convert failed: ") +
               QString::fromUtf8(calibre.readAll().right(2000));
    return {};
}

void makeMobiOrExit(const QString& input, const QString& mobi, const QString& mobiType) {
    const QString problem = makeMobiWithCalibre(input, mobi, mobiType);
    if (!problem.isEmpty())
        qFatal("%s: %s", qPrintable(mobi), qPrintable(problem));
}

QString makeHybridBookOrExit(const QDir& folder, const QString& name, const QString& title,
                             const QString& body) {
    const QString html = folder.filePath(name + QStringLiteral(".html"));
    QFile page(html);
    if (!page.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(html));
    page.write(QStringLiteral("<html><head><meta charset=\"utf-8\"><title>%1</title>"
                              "</head><body>%2</body></html>")
                   .arg(title, body)
                   .toUtf8());
    page.close();
    const QString book = folder.filePath(name + QStringLiteral(".mobi"));
    makeMobiOrExit(html, book, QStringLiteral("both"));
    return book;
}

} // namespace quillbrook::test
