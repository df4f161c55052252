#pragma once

#include <QString>

namespace quillbrook {

// How a run's EPUB files are made and named, besides where they go: the EPUB
// version calibre writes ("EpubVersion"), further options for calibre's
// ebook-convert as the user typed them ("CalibreOptions"), and the template
// that names each EPUB from its book's metadata ("NameTemplate"; empty for
// the book's own file name).
struct ConversionChoices {
    int epubVersion = 2;
    QString calibreOptions{};
    QString nameTemplate{};
};

// The choices as the settings store holds them now.
ConversionChoices readConversionChoices();

// Every choice that differs from its default, in one line that the final
// message begins with ("EPUB 3; calibre options: --no-default-epub-cover"),
// so that a report says how its EPUB files were made; empty when none does.
QString choicesLine(const ConversionChoices& choices);

} // namespace quillbrook
