#include "dialogs/busystate.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

using namespace quillbrook;

// The window's busy state: one object of the window's own that counts each
// kind of operation, tells every change, and shows the wait pointer while any
// operation goes on.
class BusyStateTest : public QObject {
    Q_OBJECT

private slots:
    void operationsOverlap();
};

// A folder add that ends during a run leaves the window busy with the run.
void BusyStateTest::operationsOverlap() {
    QWidget window;
    QVERIFY(!isBusy(window));
    QSignalSpy changes(&BusyState::of(window), &BusyState::changed);

    beginBusy(window, BusyWork::conversionRun);
    {
        const BusyScope folderAdd(window, BusyWork::folderAdd);
        QVERIFY(isBusyWith(window, BusyWork::folderAdd));
    }
    QVERIFY(!isBusyWith(window, BusyWork::folderAdd));
    QVERIFY(isBusyWith(window, BusyWork::conversionRun));
    QCOMPARE(window.cursor().shape(), Qt::WaitCursor);
    endBusy(window, BusyWork::conversionRun);

    QVERIFY(!isBusy(window));
    QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(changes.size(), 4);
    QCOMPARE(&BusyState::of(window), BusyState::find(window));
}

QTEST_MAIN(BusyStateTest)
#include "tst_busystate.moc"
