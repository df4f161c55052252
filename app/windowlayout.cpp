#include "app/windowlayout.h"

#include "core/settingskeys.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGroupBox>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace quillbrook {

namespace {

// A push button's size hint has a least width of the style's, whatever its
// caption; its caption needs its text and the skin's padding beside it.
int captionWidth(const QAbstractButton& button) {
    if (!qobject_cast<const QPushButton*>(&button))
        return button.sizeHint().width();
    constexpr int padding = 2 * 8 + 2;
    return button.fontMetrics().horizontalAdvance(button.text()) + padding;
}

// A check box or option button takes a click only on its box and caption:
// it grows only as far as its caption needs, so the space beyond stays the
// window's.
int widthAt(const QWidget& control, int designWidth, int stretchedWidth) {
    if (qobject_cast<const QPushButton*>(&control) ||
        !qobject_cast<const QAbstractButton*>(&control))
        return stretchedWidth;
    return std::min(stretchedWidth, std::max(designWidth, control.sizeHint().width()));
}

} // namespace

GrowingLayout::GrowingLayout(QWidget& window, QWidget& list)
    : QObject(&window), window_(window), list_(list), designSize_(window.size()) {
    record(window);
    window.setMinimumSize(designSize_);
    window.installEventFilter(this);
}

// The window's controls, and those in its frames.
void GrowingLayout::record(QWidget& container) {
    for (QWidget* control : container.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        designPlaces_.insert(control, control->geometry());
        if (qobject_cast<QGroupBox*>(control))
            record(*control);
    }
}

bool GrowingLayout::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &window_)
        return false;
    if (event->type() == QEvent::Resize)
        arrange();
    else if (event->type() == QEvent::Show && !fitted_)
        fitCaptions();
    return false;
}

// Every control grows with the list's width, so the caption that needs the
// most of its control's width decides by how much.
void GrowingLayout::fitCaptions() {
    fitted_ = true;
    double needed = 1;
    for (auto it = designPlaces_.cbegin(); it != designPlaces_.cend(); ++it)
        if (const auto* button = qobject_cast<const QAbstractButton*>(it.key()))
            needed = std::max(needed, double(captionWidth(*button)) / it.value().width());
    const int listWidth = designPlaces_.value(&list_).width();
    // Never wider than the screen: a caption cut short is better than a
    // window the user cannot see whole.
    const QScreen* screen = window_.screen();
    const int leastWidth =
        std::min(designSize_.width() + int(std::ceil(listWidth * (needed - 1))),
                 screen ? std::max(screen->availableGeometry().width(), designSize_.width())
                        : designSize_.width());
    window_.setMinimumWidth(leastWidth);
    if (window_.width() < leastWidth)
        window_.resize(leastWidth, window_.height());
}

// The width is shared out in proportion, so controls side by side stay side
// by side with the same gap.
void GrowingLayout::arrange() {
    const int grownWidth = std::max(window_.width() - designSize_.width(), 0);
    const int grownHeight = std::max(window_.height() - designSize_.height(), 0);
    const QRect listPlace = designPlaces_.value(&list_);
    const double scale = double(listPlace.width() + grownWidth) / listPlace.width();
    for (auto it = designPlaces_.cbegin(); it != designPlaces_.cend(); ++it) {
        const QRect design = it.value();
        // In a frame, the frame's own left edge is where the stretch starts.
        const bool onWindow = it.key()->parentWidget() == &window_;
        const int origin = onWindow ? listPlace.left() : 0;
        const auto stretch = [&](int x) { return origin + qRound((x - origin) * scale); };
        const int left = stretch(design.left());
        const int width = widthAt(*it.key(), design.width(), stretch(design.right() + 1) - left);
        const bool isList = it.key() == &list_;
        const bool below = onWindow && design.top() > listPlace.top();
        it.key()->setGeometry(left, design.top() + (below ? grownHeight : 0), width,
                              design.height() + (isList ? grownHeight : 0));
    }
}

void restoreWindowGeometry(QWidget& window) {
    const QString stored = settingKeys::WindowGeometry.read();
    if (!stored.isEmpty())
        window.restoreGeometry(QByteArray::fromBase64(stored.toLatin1()));
}

void keepWindowGeometry(const QWidget& window) {
    settingKeys::WindowGeometry.write(QString::fromLatin1(window.saveGeometry().toBase64()));
}

} // namespace quillbrook
