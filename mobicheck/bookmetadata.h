#pragma once

#include <QString>
#include <QStringList>

namespace quillbrook {

// What a MOBI book says of itself in its headers and EXTH records (in a KF8
// or hybrid book, those of its first part, which calibre and Kindle books
// keep alike). A field the book lacks is empty. MOBI headers have no record
// of a series.
struct BookMetadata {
    QString title;
    // In the book's order, the first the main author.
    QStringList authors;
    // The year of the publishing date, four digits.
    QString year;
    QString language;
    QString publisher;
};

// The metadata of the book at the path, read with libmobi from its first
// record alone, so that a book of any size costs the same; every field empty
// when the file is no MOBI book or cannot be read. Reads the file and never
// writes; safe on any content.
BookMetadata readBookMetadata(const QString& path);

} // namespace quillbrook
