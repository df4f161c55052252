/*
 * Reads a list of file paths from a file or from standard input and turns each entry into an
 * absolute path. readFileListFrom opens the source and reports a failure through problem, then
 * readFileList splits and resolves the entries.
 */
#include "app/filelistinput.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

namespace quillbrook {

QStringList readFileList(QIODevice& source, bool nullSeparated, const QString& workingFolder) {
    const QByteArray all = source.readAll();
    const char separator = nullSeparated ? '\0' : '\n';
    const QDir folder(workingFolder);
    QStringList paths;
    // A trailing separator and a blank line each leave an empty piece, which is skipped.
    for (const QByteArray& entry : all.split(separator)) {
        if (entry.isEmpty())
            continue;
        const QString path = QFile::decodeName(entry);
        // Relative entries are taken from workingFolder and cleaned: "./a/../b.mobi" read in /home
        // becomes /home/b.mobi.
        paths.append(QDir::isAbsolutePath(path) ? path
                                                : QDir::cleanPath(folder.absoluteFilePath(path)));
    }
    return paths;
}

std::optional<QStringList> readFileListFrom(const QString& file, bool nullSeparated,
                                            const QString& workingFolder, QString& problem) {
    const bool standardInput = file == QStringLiteral("-");
    // For "-" the QFile gets no name and is opened on the stdin handle instead.
    QFile source(standardInput ? QString() : file);
    const bool opened =
        standardInput ? source.open(stdin, QIODevice::ReadOnly) : source.open(QIODevice::ReadOnly);
    if (!opened) {
        problem = QCoreApplication::translate("Quillbrook", "The list of files \"%1\" cannot be "
                                                            "read: %2.")
                      .arg(file, source.errorString());
        return std::nullopt;
    }
    return readFileList(source, nullSeparated, workingFolder);
}

} // namespace quillbrook
