/*
 * Keeps the application title, which starts as productName and can be replaced, and shortens a
 * name into a title of at most 40 characters where blanks allow.
 */
#include "core/apptitle.h"

namespace quillbrook {

namespace {
constexpr qsizetype longestTitle = 40;

QString& currentTitle() {
    static QString title = productName;
    return title;
}
} // namespace

// At least one word is always dropped when there is a blank: "Quill Brook" gives "Quill". Words
// keep going while longer than 40; a name with no blank comes back whole.
QString deriveApplicationTitle(const QString& name) {
    QString title = name;
    do {
        const qsizetype lastBlank = title.lastIndexOf(QLatin1Char(' '));
        if (lastBlank < 0)
            break;
        title.truncate(lastBlank);
    } while (title.size() > longestTitle);
    return title;
}

QString applicationTitle() {
    return currentTitle();
}

void setApplicationTitle(const QString& title) {
    currentTitle() = title;
}

} // namespace quillbrook
