#pragma once

#include <QHash>
#include <QObject>
#include <QRect>

class QTreeWidget;
class QWidget;

namespace quillbrook {

// Lets the main window grow from the design's size and arrangement, which
// stay its default and its least size: the list takes the height gained, and
// every control keeps its share of the width, also those in the frames;
// those below the list move down. When shown, the least width grows until
// every caption fits its control in the desktop's font and the skin.
class GrowingLayout : public QObject {
    Q_OBJECT

public:
    // Takes the window's size and its controls' places as they are now as
    // the design's; the layout belongs to the window.
    GrowingLayout(QWidget& window, QWidget& list);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void record(QWidget& container);
    void arrange();
    void fitCaptions();

    QWidget& window_;
    QWidget& list_;
    const QSize designSize_;
    QHash<QWidget*, QRect> designPlaces_;
    bool fitted_ = false;
};

// The window's size and position as the settings store keeps them
// ("WindowGeometry"): restored at start-up when stored, kept at closing.
void restoreWindowGeometry(QWidget& window);
void keepWindowGeometry(const QWidget& window);

} // namespace quillbrook
