/*
 * Tests the list's mouse and keyboard gestures by driving a real QTreeWidget with synthetic
 * events. ListWindow builds a shown list of known height, fits ListGestures to it and turns row
 * numbers into viewport points. Its press and move helpers remember the last point, so a release
 * lands where the pointer stopped. Each test fills the list, performs a gesture, then compares the
 * texts, the selected row and the item ListGestures reports as dragged. The busy cases call
 * showWaitPointer first and expect the change to be refused.
 */
#include "dialogs/busystate.h"
#include "filelist/inputlist.h"
#include "filelist/listgestures.h"
#include "tests/filelist/listtexts.h"

#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <memory>

using namespace quillbrook;

namespace {

// A window holding the list, with the gestures fitted as the main window fits them.
struct ListWindow {
    // Sizes the list to show exactly visibleRows whole rows. A probe row is appended only to
    // measure a row's height and is then cleared. The height is the header plus visibleRows rows
    // plus the frame on both edges, so with the default 8 the viewport shows rows 0 to 7.
    explicit ListWindow(const QString& dragPointerFile, int visibleRows = 8) {
        list = new QTreeWidget(&window);
        list->setHeaderLabels({QStringLiteral("MOBI File(s)")});
        list->setRootIsDecorated(false);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setUniformRowHeights(true);
        list->setAcceptDrops(true);
        // With ScrollPerItem the vertical scroll bar counts whole rows, so its value is the index
        // of the top shown row, which autoScroll relies on.
        list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        // The window's pointer rules follow every move over the list.
        list->viewport()->setMouseTracking(true);
        gestures = new ListGestures(*list, window, dragPointerFile);
        // ListGestures asks this callback for the pointer's screen position instead of reading the
        // real cursor. The callback reads screenRow on every call, so a test can change screenRow
        // after construction and the next gesture sees it.
        gestures->setPointerOnScreen([this] { return QPoint(10, screenRow); });
        inputlist::append(*list, QStringLiteral("probe"));
        const int rowHeight = list->visualItemRect(list->topLevelItem(0)).height();
        inputlist::clear(*list);
        list->setGeometry(0, 0, 300,
                          list->header()->sizeHint().height() + visibleRows * rowHeight +
                              2 * list->frameWidth());
        window.resize(320, list->height() + 20);
        window.show();
    }

    void fill(const QStringList& texts) const {
        for (const QString& text : texts)
            inputlist::append(*list, text);
    }

    QStringList texts() const { return test::listTexts(*list); }

    // Gives -1 unless exactly one item is selected, so an empty selection never matches a row.
    int selectedRow() const {
        const QList<QTreeWidgetItem*> selected = list->selectedItems();
        return selected.size() == 1 ? list->indexOfTopLevelItem(selected.constFirst()) : -1;
    }

    QPoint centreOf(int row) const {
        return list->visualItemRect(list->topLevelItem(row)).center();
    }

    // A point 2 pixels above the viewport's bottom edge. With fewer items than visible rows it
    // lies on empty space, which the tests use for presses and double-clicks that hit no item.
    QPoint belowTheItems() const { return QPoint(10, list->viewport()->height() - 2); }

    // pressAt and moveTo record the point so that release ends the gesture where the pointer last
    // was.
    void pressAt(QPoint position) {
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, position);
        lastPosition = position;
    }
    void moveTo(QPoint position) {
        QTest::mouseMove(list->viewport(), position);
        lastPosition = position;
    }
    void release() const {
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, lastPosition);
    }

    // A real double-click arrives as press, release, double-click, release. The click, the
    // double-click event and the closing release reproduce that order.
    void doubleClickAt(QPoint position) const {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, position);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, position);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, position);
    }

    // A move with no button held, as the pointer passing over the list.
    void hover(QPoint position) const {
        // Built by hand so that both the button and the buttons held are explicitly none; the
        // global position is mapped from the viewport.
        QMouseEvent move(QEvent::MouseMove, position, list->viewport()->mapToGlobal(position),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &move);
    }

    // Presses on one row and drags the pointer over the others in turn.
    void drag(int fromRow, const QList<int>& overRows) {
        pressAt(centreOf(fromRow));
        for (int row : overRows)
            moveTo(centreOf(row));
        // With an empty overRows this is a press and release on fromRow alone.
        release();
    }

    QWidget window;
    QTreeWidget* list;
    ListGestures* gestures;
    int screenRow = 335;
    QPoint lastPosition;
};

// Zero-padded two-digit names, e.g. 3 gives /books/03.mobi, so numbered(30) fills rows 0 to 29
// with distinct texts.
QStringList numbered(int count) {
    QStringList texts;
    for (int i = 1; i <= count; ++i)
        texts.append(QStringLiteral("/books/%1.mobi").arg(i, 2, 10, QLatin1Char('0')));
    return texts;
}

} // namespace

class ListGesturesTest : public QObject {
    Q_OBJECT

private:
    QString dragPointerFile() const { return folder_.filePath(QStringLiteral("drag.ico")); }

    QTemporaryDir folder_;

private slots:
    void initTestCase();
    void reorder_data();
    void reorder();
    void movesWithoutAButtonSwapNothing();
    void draggedItemIsKeptBetweenGestures();
    void removedDraggedItemIsForgotten_data();
    void removedDraggedItemIsForgotten();
    void autoScroll_data();
    void autoScroll();
    void pointers();
    void missingDragPointerKeepsTheGestureWorking();
    void removal_data();
    void removal();
    void keyboardReorder_data();
    void keyboardReorder();
};

// Writes the 32x32 ICO image that the pointers test expects to see as the drag pointer; the whole
// test case stops if it can't be saved.
void ListGesturesTest::initTestCase() {
    QVERIFY(folder_.isValid());
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::darkBlue);
    QVERIFY(image.save(dragPointerFile(), "ICO"));
}

// The cases show that a move swaps the dragged item with the item under the pointer rather than
// shifting the rows between them. From row 0 straight to row 3 of a,b,c,d gives d,b,c,a, while
// passing rows 1 and 2 of a,b,c gives b,c,a. Repeated moves over one row swap only once. A swap
// with an equal text changes nothing, yet the pressed item stays the dragged one.
void ListGesturesTest::reorder_data() {
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("fromRow");
    QTest::addColumn<QList<int>>("overRows");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("selectedRow");

    const QStringList abc{"/a.mobi", "/b.mobi", "/c.mobi"};
    QTest::newRow("slow drag down")
        << abc << 0 << QList<int>{1, 2} << QStringList{"/b.mobi", "/c.mobi", "/a.mobi"} << 2;
    QTest::newRow("slow drag up") << abc << 2 << QList<int>{1, 0}
                                  << QStringList{"/c.mobi", "/a.mobi", "/b.mobi"} << 0;
    QTest::newRow("fast drag swaps the ends")
        << QStringList{"/a.mobi", "/b.mobi", "/c.mobi", "/d.mobi"} << 0 << QList<int>{3}
        << QStringList{"/d.mobi", "/b.mobi", "/c.mobi", "/a.mobi"} << 3;
    QTest::newRow("staying over the same item")
        << abc << 0 << QList<int>{1, 1, 1} << QStringList{"/b.mobi", "/a.mobi", "/c.mobi"} << 1;
    QTest::newRow("equal texts do nothing")
        << QStringList{"/a.mobi", "/a.mobi", "/b.mobi"} << 0 << QList<int>{1}
        << QStringList{"/a.mobi", "/a.mobi", "/b.mobi"} << 0;
    QTest::newRow("past an equal text the dragged item is still the first")
        << QStringList{"/a.mobi", "/a.mobi", "/b.mobi"} << 0 << QList<int>{1, 2}
        << QStringList{"/b.mobi", "/a.mobi", "/a.mobi"} << 2;
    QTest::newRow("press on the only item")
        << QStringList{"/a.mobi"} << 0 << QList<int>{0} << QStringList{"/a.mobi"} << 0;
}

// The spy is set up after filling, so any dataChanged comes from the gesture alone. The reported
// dragged item must be the one at the selected row, so the selection and the dragged item move
// together.
void ListGesturesTest::reorder() {
    QFETCH(QStringList, items);
    QFETCH(int, fromRow);
    QFETCH(QList<int>, overRows);
    QFETCH(QStringList, expected);
    QFETCH(int, selectedRow);
    ListWindow window(dragPointerFile());
    window.fill(items);
    const QSignalSpy changes(window.list->model(), &QAbstractItemModel::dataChanged);
    window.drag(fromRow, overRows);
    QCOMPARE(window.texts(), expected);
    // The view repaints the swapped texts.
    QCOMPARE(changes.isEmpty(), expected == items);
    QCOMPARE(window.selectedRow(), selectedRow);
    QCOMPARE(window.gestures->draggedItem(), window.list->topLevelItem(selectedRow));
}

// The hovers that follow the press and release on row 0 carry no button, so neither the texts nor
// the selection may change.
void ListGesturesTest::movesWithoutAButtonSwapNothing() {
    ListWindow window(dragPointerFile());
    window.fill({"/a.mobi", "/b.mobi", "/c.mobi"});
    window.drag(0, {});
    window.hover(window.centreOf(1));
    window.hover(window.centreOf(2));
    QCOMPARE(window.texts(), QStringList({"/a.mobi", "/b.mobi", "/c.mobi"}));
    QCOMPARE(window.selectedRow(), 0);
}

void ListGesturesTest::draggedItemIsKeptBetweenGestures() {
    ListWindow window(dragPointerFile());
    window.fill({"/a.mobi", "/b.mobi", "/c.mobi"});
    window.drag(0, {1});
    QCOMPARE(window.texts(), QStringList({"/b.mobi", "/a.mobi", "/c.mobi"}));

    // A press on empty space carries on with the item the last gesture carried.
    window.pressAt(window.belowTheItems());
    window.moveTo(window.centreOf(2));
    window.release();
    QCOMPARE(window.texts(), QStringList({"/b.mobi", "/c.mobi", "/a.mobi"}));
    QCOMPARE(window.selectedRow(), 2);
}

void ListGesturesTest::removedDraggedItemIsForgotten_data() {
    QTest::addColumn<bool>("clearAll");
    QTest::newRow("removed by the Delete key") << false;
    QTest::newRow("list cleared") << true;
}

// Once the dragged item is removed, draggedItem must be null, and a later press on empty space
// must not carry a stale item over the new rows. After Delete, b still sits ahead of c and d,
// which is why only the last two texts are compared.
void ListGesturesTest::removedDraggedItemIsForgotten() {
    QFETCH(bool, clearAll);
    ListWindow window(dragPointerFile());
    window.fill({"/a.mobi", "/b.mobi"});
    window.drag(0, {});
    if (clearAll)
        inputlist::clear(*window.list);
    else
        QTest::keyClick(window.list, Qt::Key_Delete);
    QCOMPARE(window.gestures->draggedItem(), nullptr);

    window.fill({"/c.mobi", "/d.mobi"});
    window.pressAt(window.belowTheItems());
    window.moveTo(window.centreOf(0));
    window.moveTo(window.centreOf(window.list->topLevelItemCount() - 1));
    window.release();
    QCOMPARE(window.texts().mid(window.texts().size() - 2), QStringList({"/c.mobi", "/d.mobi"}));
}

// Each case sets the pointer's screen row while moving onto a visible row at an edge, and gives
// the expected scroll in rows, negative meaning up. By the table, the expected result changes
// between 304 and 305 at the top row and between 364 and 365 at the bottom row. Far-off rows such
// as 10 or 2000 still scroll by one row, and nothing scrolls past the first or last item.
void ListGesturesTest::autoScroll_data() {
    QTest::addColumn<int>("screenRow");
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("scrolledBy");

    // The list shows 8 rows; "top" and "bottom" are its first and last fully
    // visible rows, "first" and "last" the ends of the list.
    QTest::newRow("304 at the top row shows the item above") << 304 << "top" << -1;
    QTest::newRow("305 at the top row") << 305 << "top" << 0;
    QTest::newRow("364 at the bottom row") << 364 << "bottom" << 0;
    QTest::newRow("365 at the bottom row shows the item below") << 365 << "bottom" << 1;
    QTest::newRow("304 onto the first item") << 304 << "first" << 0;
    QTest::newRow("365 onto the last item") << 365 << "last" << 0;
    QTest::newRow("10 at the top row") << 10 << "top" << -1;
    QTest::newRow("2000 at the bottom row") << 2000 << "bottom" << 1;
}

// For the top and bottom cases, item 10 is put at the top so there are rows to scroll to on both
// sides. The top row is then 10 and the bottom row 17.
void ListGesturesTest::autoScroll() {
    QFETCH(int, screenRow);
    QFETCH(QString, where);
    QFETCH(int, scrolledBy);
    const int visibleRows = 8;
    ListWindow window(dragPointerFile(), visibleRows);
    window.fill(numbered(30));
    if (where == "last")
        window.list->scrollToBottom();
    else
        window.list->scrollToItem(window.list->topLevelItem(where == "first" ? 0 : 10),
                                  QAbstractItemView::PositionAtTop);
    const QScrollBar* scrollBar = window.list->verticalScrollBar();
    const int firstShown = scrollBar->value();
    const int lastRow = window.list->topLevelItemCount() - 1;
    const QHash<QString, int> hoverRows{{"top", firstShown},
                                        {"bottom", firstShown + visibleRows - 1},
                                        {"first", 0},
                                        {"last", lastRow}};
    const int hoverRow = hoverRows.value(where);
    // The drag starts on a neighbouring row and moves onto hoverRow. For top it goes from row 11
    // onto row 10, and for bottom from row 16 onto row 17.
    const int fromRow = hoverRow == lastRow ? hoverRow - 1 : hoverRow + (where == "top" ? 1 : -1);
    // The hovered row must lie wholly in the viewport, so a scroll cannot come from bringing a
    // partly hidden row into view.
    QVERIFY(window.list->viewport()->rect().contains(
        window.list->visualItemRect(window.list->topLevelItem(hoverRow))));

    window.screenRow = screenRow;
    window.drag(fromRow, {hoverRow});
    QCOMPARE(window.selectedRow(), hoverRow);
    QCOMPARE(scrollBar->value() - firstShown, scrolledBy);
}

// Dragging is enabled before the press. During the gesture the test expects the 32x32 bitmap
// pointer, Qt's own item drag switched off and drops still accepted. After release it expects the
// arrow, with drag still off.
void ListGesturesTest::pointers() {
    ListWindow window(dragPointerFile());
    window.fill({"/a.mobi", "/b.mobi"});
    window.list->setDragEnabled(true);
    window.pressAt(window.centreOf(0));
    QCOMPARE(window.list->cursor().shape(), Qt::BitmapCursor);
    QCOMPARE(window.list->cursor().pixmap().size(), QSize(32, 32));
    QVERIFY(!window.list->dragEnabled());
    QVERIFY(window.list->acceptDrops());
    window.release();
    QCOMPARE(window.list->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(!window.list->dragEnabled());
    QVERIFY(window.list->acceptDrops());
}

// With the pointer file absent, a press keeps the pointer the list already had, the swap still
// happens and release restores the arrow.
void ListGesturesTest::missingDragPointerKeepsTheGestureWorking() {
    ListWindow window(folder_.filePath(QStringLiteral("missing.ico")));
    window.fill({"/a.mobi", "/b.mobi"});
    window.list->setCursor(Qt::IBeamCursor);
    window.pressAt(window.centreOf(0));
    QCOMPARE(window.list->cursor().shape(), Qt::IBeamCursor);
    window.moveTo(window.centreOf(1));
    window.release();
    QCOMPARE(window.texts(), QStringList({"/b.mobi", "/a.mobi"}));
    QCOMPARE(window.list->cursor().shape(), Qt::ArrowCursor);
}

// row is the item made current before the gesture, or -1 for none, in which case a double-click
// lands on empty space. The expected lists show that removal happens only when not busy and only
// with an item to act on, and that Backspace never removes.
void ListGesturesTest::removal_data() {
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("expected");

    const QStringList abc{"/a.mobi", "/b.mobi", "/c.mobi"};
    QTest::newRow("double-click removes the item")
        << "double-click" << false << abc << 1 << QStringList{"/a.mobi", "/c.mobi"};
    QTest::newRow("Delete removes the selected item")
        << "Delete" << false << abc << 2 << QStringList{"/a.mobi", "/b.mobi"};
    QTest::newRow("Backspace is ignored") << "Backspace" << false << abc << 1 << abc;
    QTest::newRow("double-click while busy") << "double-click" << true << abc << 1 << abc;
    QTest::newRow("Delete while busy") << "Delete" << true << abc << 1 << abc;
    QTest::newRow("Delete without a selection") << "Delete" << false << abc << -1 << abc;
    QTest::newRow("double-click below the items") << "double-click" << false << abc << -1 << abc;
    QTest::newRow("Delete on an empty list")
        << "Delete" << false << QStringList{} << -1 << QStringList{};
    QTest::newRow("double-click on an empty list")
        << "double-click" << false << QStringList{} << -1 << QStringList{};
}

void ListGesturesTest::removal() {
    QFETCH(QString, gesture);
    QFETCH(bool, busy);
    QFETCH(QStringList, items);
    QFETCH(int, row);
    QFETCH(QStringList, expected);
    ListWindow window(dragPointerFile());
    window.fill(items);
    if (row >= 0)
        window.list->setCurrentItem(window.list->topLevelItem(row));
    if (busy)
        showWaitPointer(window.window);
    if (gesture == "double-click")
        window.doubleClickAt(row >= 0 ? window.centreOf(row) : window.belowTheItems());
    else
        QTest::keyClick(window.list, gesture == "Delete" ? Qt::Key_Delete : Qt::Key_Backspace);
    QCOMPARE(window.texts(), expected);
}

// The keys are sent in turn with the same modifiers once row is current. The keypad flag does not
// stop Ctrl+arrow, and the list's ends change nothing. The busy case sends Down then Up so that
// any move would show, and a plain Down moves only the selection, from 1 to 2.
void ListGesturesTest::keyboardReorder_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("selectedAfter");

    const QStringList abcd{"/a.mobi", "/b.mobi", "/c.mobi", "/d.mobi"};
    const Qt::KeyboardModifiers control = Qt::ControlModifier;
    QTest::newRow("Ctrl+Down moves the item down")
        << QList<int>{Qt::Key_Down} << control << false << 1
        << QStringList{"/a.mobi", "/c.mobi", "/b.mobi", "/d.mobi"} << 2;
    QTest::newRow("Ctrl+Up twice moves it up two places")
        << QList<int>{Qt::Key_Up, Qt::Key_Up} << control << false << 2
        << QStringList{"/c.mobi", "/a.mobi", "/b.mobi", "/d.mobi"} << 0;
    QTest::newRow("keypad arrows with Ctrl")
        << QList<int>{Qt::Key_Down} << (control | Qt::KeypadModifier) << false << 0
        << QStringList{"/b.mobi", "/a.mobi", "/c.mobi", "/d.mobi"} << 1;
    QTest::newRow("Ctrl+Up on the first item")
        << QList<int>{Qt::Key_Up} << control << false << 0 << abcd << 0;
    QTest::newRow("Ctrl+Down on the last item")
        << QList<int>{Qt::Key_Down} << control << false << 3 << abcd << 3;
    QTest::newRow("refused while busy")
        << QList<int>{Qt::Key_Down, Qt::Key_Up} << control << true << 1 << abcd << 1;
    QTest::newRow("a plain arrow only moves the selection")
        << QList<int>{Qt::Key_Down} << Qt::KeyboardModifiers() << false << 1 << abcd << 2;
}

// The keyboard's way to do what a slow drag does: one place per key press,
// the selection going with the item, and refused while the window is busy.
void ListGesturesTest::keyboardReorder() {
    QFETCH(QList<int>, keys);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, busy);
    QFETCH(int, row);
    QFETCH(QStringList, expected);
    QFETCH(int, selectedAfter);
    ListWindow window(dragPointerFile());
    window.fill({"/a.mobi", "/b.mobi", "/c.mobi", "/d.mobi"});
    window.list->setCurrentItem(window.list->topLevelItem(row));
    if (busy)
        showWaitPointer(window.window);
    for (const int key : keys)
        QTest::keyClick(window.list, Qt::Key(key), modifiers);
    QCOMPARE(window.texts(), expected);
    QCOMPARE(window.selectedRow(), selectedAfter);
}

QTEST_MAIN(ListGesturesTest)
#include "tst_listgestures.moc"
