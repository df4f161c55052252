/*
 * Reads the conversion choices from the settings and words the ones that differ from their
 * defaults as the opening line of the final message.
 */
#include "conversion/run/conversionchoices.h"

#include "core/settingskeys.h"

#include <QCoreApplication>
#include <QStringList>

namespace quillbrook {

ConversionChoices readConversionChoices() {
    ConversionChoices choices;
    // A missing EpubVersion setting keeps the struct's default.
    choices.epubVersion = settingKeys::EpubVersion.read().value_or(choices.epubVersion);
    choices.calibreOptions = settingKeys::CalibreOptions.read();
    choices.nameTemplate = settingKeys::NameTemplate.read();
    return choices;
}

QString choicesLine(const ConversionChoices& choices) {
    QStringList named;
    if (choices.epubVersion != ConversionChoices{}.epubVersion)
        named << QCoreApplication::translate("Quillbrook", "EPUB %1").arg(choices.epubVersion);
    // simplified() joins line ends and runs of blanks into single spaces, so typed options fit on
    // one line; all-blank options count as none.
    if (const QString options = choices.calibreOptions.simplified(); !options.isEmpty())
        named << QCoreApplication::translate("Quillbrook", "calibre options: %1").arg(options);
    if (!choices.nameTemplate.isEmpty())
        named << QCoreApplication::translate("Quillbrook", "EPUB names: %1")
                     .arg(choices.nameTemplate);
    return named.join(QStringLiteral("; "));
}

} // namespace quillbrook
