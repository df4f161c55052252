#include "bookstate.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStyle>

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
    return {};
}

QString stateDescription(const BookStatus& status) {
    const QString word = stateWord(status);
    const bool told = status.state == BookState::converted && status.renamed;
    if (status.detail.isEmpty() || told)
        return word;
    return QCoreApplication::translate("Quillbrook", "%1: %2").arg(word, status.detail);
}

QIcon stateIcon(BookState state) {
    const auto standard = [](QStyle::StandardPixmap pixmap) {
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

} // namespace quillbrook
