/*
 * Turns a book's BookStatus into what the list's state column shows: a translated word, a longer
 * description for tooltips and screen readers, and an icon. stateDescription builds on stateWord,
 * adding the detail unless the word already carries it. stateIcon serves icons from an array
 * filled once from the application style's standard pixmaps, so later calls cost only an index.
 */
#include "filelist/bookstate.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStyle>
#include <array>

namespace quillbrook {

QString stateWord(const BookStatus& status) {
    switch (status.state) {
    case BookState::none:
        return {};
    case BookState::waiting:
        return QCoreApplication::translate("Quillbrook", "Waiting");
    case BookState::converting:
        return QCoreApplication::translate("Quillbrook", "Converting");
    case BookState::converted:
        // For a renamed book the detail is the name it was saved under, e.g. "Converted as Book
        // (2).epub".
        return status.renamed
                   ? QCoreApplication::translate("Quillbrook", "Converted as %1").arg(status.detail)
                   : QCoreApplication::translate("Quillbrook", "Converted");
    case BookState::damaged:
        return QCoreApplication::translate("Quillbrook", "Converted, looks damaged");
    case BookState::skipped:
        return QCoreApplication::translate("Quillbrook", "Skipped");
    case BookState::failed:
        return QCoreApplication::translate("Quillbrook", "Failed");
    case BookState::stopped:
        return QCoreApplication::translate("Quillbrook", "Stopped");
    }
    // Reached only by a value outside the listed states, which gives no word.
    return {};
}

QString stateDescription(const BookStatus& status) {
    QString word = stateWord(status);
    // A renamed conversion already shows its detail in the word, so it is not appended a second
    // time.
    const bool told = status.state == BookState::converted && status.renamed;
    if (status.detail.isEmpty() || told)
        return word;
    // Joins word and detail, e.g. "Failed" and "no space left" give "Failed: no space left".
    return QCoreApplication::translate("Quillbrook", "%1: %2").arg(word, status.detail);
}

namespace {

QIcon iconOfStyle(BookState state) {
    const auto standard = [](QStyle::StandardPixmap pixmap) {
        // Asks the current application style for each icon.
        return QApplication::style()->standardIcon(pixmap);
    };
    switch (state) {
    case BookState::none:
        return {};
    case BookState::waiting:
        return standard(QStyle::SP_MediaPause);
    case BookState::converting:
        return standard(QStyle::SP_MediaPlay);
    case BookState::converted:
        return standard(QStyle::SP_DialogApplyButton);
    case BookState::damaged:
        return standard(QStyle::SP_MessageBoxWarning);
    case BookState::skipped:
        return standard(QStyle::SP_MediaSkipForward);
    case BookState::failed:
        return standard(QStyle::SP_MessageBoxCritical);
    case BookState::stopped:
        return standard(QStyle::SP_MediaStop);
    }
    return {};
}

} // namespace

// Made once: the style loads an icon's images anew each time it is asked, and
// the list asks for each row it draws.
QIcon stateIcon(BookState state) {
    // Sized by the last enumerator plus one, with each index cast back to a state; none gets an
    // empty icon. The style current at the first call supplies every icon from then on.
    static const std::array<QIcon, std::size_t(BookState::stopped) + 1> icons = [] {
        std::array<QIcon, std::size_t(BookState::stopped) + 1> made;
        for (std::size_t each = 0; each < made.size(); ++each)
            made[each] = iconOfStyle(BookState(each));
        return made;
    }();
    return icons[std::size_t(state)];
}

} // namespace quillbrook
