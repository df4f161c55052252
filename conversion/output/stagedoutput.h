#pragma once

#include "filesystem/descriptor.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace quillbrook {

// Where the converter writes one input's EPUB: a file in the run's own folder,
// which no one else can enter, never a name in the output folder, which other
// users may be able to write. Only a successful conversion is then put in
// place by the program itself, relative to the output folder as it was opened
// when the book's destination was decided: the result goes into a new hidden file of its
// own there, is flushed, and is renamed over the output name once that hidden
// file is checked to still be the program's. So nothing is ever written
// through a link someone put in the output folder, and a conversion that
// fails half-way, or a result that cannot be written in full, leaves what was
// at the output path untouched.
class StagedOutput {
public:
    // The output goes into the open folder under the output's file name; the
    // output's path names it in messages. A folder that cannot be written
    // fails at once, saying so in plain words. The staged path's name ends in
    // ".epub", so the converter picks the format from it.
    StagedOutput(std::shared_ptr<const Descriptor> folder, const QString& output, QString staged);
    // Removes the staged file unless it was put in place.
    ~StagedOutput();
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;

    const QString& path() const { return path_; }
    // True when the converter has written the staged file.
    bool written() const;
    // Puts the result at the output path, readable by no more people than the
    // book and than the file it replaces; a failure says why it could not.
    void moveOverOutput(const QString& book);
    void discard();

private:
    class Placing;

    QString output_;
    QByteArray outputName_;
    QString path_;
    std::shared_ptr<const Descriptor> folder_;
};

} // namespace quillbrook
