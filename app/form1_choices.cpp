// The conversion choices of "Save Option": the EPUB version, the name the
// EPUB files get, and further options for calibre. Each is stored at once
// when the user changes it, and read by the next run.

#include "app/form1.h"
#include "conversion/run/conversionchoices.h"
#include "core/failure.h"
#include "core/settingskeys.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>

namespace quillbrook {

namespace {

// Offered in the list; any other template may be typed.
const QStringList suggestedTemplates{QStringLiteral("{author}/{title}"),
                                     QStringLiteral("{author} - {title}"),
                                     QStringLiteral("{title}")};

// A store that cannot be read shows the defaults; the window's start-up
// tells of it.
ConversionChoices storedChoices() {
    try {
        return readConversionChoices();
    } catch (const Failure&) {
        return {};
    }
}

// The user's own change: a failure to store it must not unwind through the toolkit.
template <typename Store> void storeQuietly(Store store) {
    try {
        store();
    } catch (const Failure&) {
    }
}

} // namespace

void Form1::offerConversionChoices() {
    EpubVersion->addItem(QCoreApplication::translate("Quillbrook", "EPUB 2 (most compatible)"), 2);
    EpubVersion->addItem(QCoreApplication::translate("Quillbrook", "EPUB 3"), 3);
    NameTemplate->setEditable(true);
    NameTemplate->setInsertPolicy(QComboBox::NoInsert);
    NameTemplate->addItems(suggestedTemplates);
    NameTemplate->lineEdit()->setPlaceholderText(
        QCoreApplication::translate("Quillbrook", "the book's file name"));
    NameTemplate->setToolTip(QCoreApplication::translate(
        "Quillbrook", "Empty: the book's file name. Fields: {title} {author} {authors} {series} "
                      "{series_index} {year} {language} {publisher} {filename}; a / makes "
                      "sub-folders."));
    CalibreOptions->setToolTip(QCoreApplication::translate(
        "Quillbrook", "Options for calibre's ebook-convert, as in --no-default-epub-cover"));
}

void Form1::connectConversionChoices() {
    const ConversionChoices choices = storedChoices();
    EpubVersion->setCurrentIndex(EpubVersion->findData(choices.epubVersion));
    NameTemplate->setEditText(choices.nameTemplate);
    CalibreOptions->setText(choices.calibreOptions);

    connect(EpubVersion, &QComboBox::activated, this, [this] {
        storeQuietly([&] { settingKeys::EpubVersion.write(EpubVersion->currentData().toInt()); });
    });
    connect(NameTemplate, &QComboBox::editTextChanged, this, [](const QString& text) {
        storeQuietly([&] { settingKeys::NameTemplate.write(text); });
    });
    connect(CalibreOptions, &QLineEdit::textEdited, this, [](const QString& text) {
        storeQuietly([&] { settingKeys::CalibreOptions.write(text); });
    });
}

} // namespace quillbrook
