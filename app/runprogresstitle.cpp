/*
 * Puts a run's progress in front of the window's title and restores the saved title when the
 * holder is destroyed.
 */
#include "app/runprogresstitle.h"

namespace quillbrook {

QString runProgressTitle(const QString& progress, const QString& windowTitle) {
    return QStringLiteral("%1 - %2").arg(progress, windowTitle);
}

RunProgressTitle::RunProgressTitle(QWidget& window)
    : window_(&window), title_(window.windowTitle()) {}

// The QPointer becomes null if the window goes first, so nothing is set on a destroyed widget.
RunProgressTitle::~RunProgressTitle() {
    if (window_)
        window_->setWindowTitle(title_);
}

void RunProgressTitle::show(const QString& progress) {
    if (window_)
        window_->setWindowTitle(runProgressTitle(progress, title_));
}

} // namespace quillbrook
