/*
 * Checks the run-end notice: the rule that decides whether the end of a run is announced, the
 * summary text, and the D-Bus notification that carries it. NotificationListener takes the desktop
 * notification service name on the session bus and records each Notify call, so the tests see what
 * actually crossed the bus. initTestCase requires a session bus and sets the desktop file name
 * that notices must carry. Every test fails on any warning, including the one that sends with no
 * service registered. RunProgressTitle is checked for putting progress before the window title and
 * restoring the title when it is destroyed.
 */
#include "app/runendnotice.h"
#include "app/runprogresstitle.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>
#include <QWidget>

using namespace quillbrook;
using namespace std::chrono_literals;

namespace {

// Keeps only the Notify arguments the tests compare; body, actions, replaced id and timeout are
// dropped.
struct Notification {
    QString appName;
    QString appIcon;
    QString summary;
    QVariantMap hints;
};

// The desktop's notification service as far as Quillbrook uses it, on a
// connection of its own, so that calls travel through the bus.
class NotificationListener : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // A named connection separate from sessionBus(), which disconnectFromBus can later close by
    // that name.
    NotificationListener()
        : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                             QStringLiteral("notification listener"))) {}
    // Releases the service name before closing the connection, so a later test, such as
    // withoutAServiceNothingFails, finds the name free.
    ~NotificationListener() override {
        bus_.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        QDBusConnection::disconnectFromBus(bus_.name());
    }

    // ExportAllSlots makes Notify callable as a D-Bus method. The object is registered before the
    // name is taken, so a call that arrives as soon as the name is owned finds it. Returns false
    // if another process already owns the name.
    bool listen() {
        return bus_.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                   QDBusConnection::ExportAllSlots) &&
               bus_.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

    // Filled from the event loop as calls arrive, which is why the tests wait on it with
    // QTRY_COMPARE.
    QList<Notification> received;

public slots:
    // The parameter list must match the D-Bus Notify signature for calls to reach this slot. The
    // returned id is the running count, so the first notice gets 1.
    uint Notify(const QString& appName, uint /*replacesId*/, const QString& appIcon,
                const QString& summary, const QString& /*body*/, const QStringList& /*actions*/,
                const QVariantMap& hints, int /*expireTimeout*/) {
        received.append({appName, appIcon, summary, hints});
        return uint(received.size());
    }

private:
    QDBusConnection bus_;
};

} // namespace

class RunEndNoticeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void announcedOnlyAfterALongRunAway_data();
    void announcedOnlyAfterALongRunAway();
    void notificationText_data();
    void notificationText();
    void notificationReachesTheService();
    void runEndIsNotifiedOnlyWhenAnnounced_data();
    void runEndIsNotifiedOnlyWhenAnnounced();
    void withoutAServiceNothingFails();
    void titleShowsTheProgressAndComesBack();
};

void RunEndNoticeTest::initTestCase() {
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "the test needs a session bus");
    // The notice must carry this name both as its app icon and as its desktop-entry hint.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.quillbrook.Quillbrook"));
}

// Nothing here may be worth a warning, from Qt's D-Bus module least of all.
void RunEndNoticeTest::init() {
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void RunEndNoticeTest::announcedOnlyAfterALongRunAway_data() {
    QTest::addColumn<std::chrono::milliseconds>("runTime");
    QTest::addColumn<bool>("windowIsActive");
    QTest::addColumn<bool>("announced");
    // The limit is strictly above 30 s: 31 s away is announced and exactly 30 s is not, and an
    // active window is never announced to, even after 31 s.
    QTest::newRow("long, away") << std::chrono::milliseconds(31s) << false << true;
    QTest::newRow("an hour, away") << std::chrono::milliseconds(1h) << false << true;
    QTest::newRow("just 30 s, away") << std::chrono::milliseconds(30s) << false << false;
    QTest::newRow("short, away") << std::chrono::milliseconds(2s) << false << false;
    QTest::newRow("long, watching") << std::chrono::milliseconds(31s) << true << false;
}

void RunEndNoticeTest::announcedOnlyAfterALongRunAway() {
    QFETCH(std::chrono::milliseconds, runTime);
    QFETCH(bool, windowIsActive);
    QFETCH(bool, announced);
    QCOMPARE(runEndIsAnnounced(runTime, windowIsActive), announced);
}

void RunEndNoticeTest::notificationText_data() {
    QTest::addColumn<int>("converted");
    QTest::addColumn<int>("taken");
    QTest::addColumn<QString>("text");
    QTest::newRow("some") << 3 << 5 << "Quillbrook: 3 of 5 files converted";
    QTest::newRow("none") << 0 << 1200 << "Quillbrook: 0 of 1200 files converted";
    QTest::newRow("all") << 7 << 7 << "Quillbrook: 7 of 7 files converted";
}

void RunEndNoticeTest::notificationText() {
    QFETCH(int, converted);
    QFETCH(int, taken);
    QFETCH(QString, text);
    QCOMPARE(runEndNotificationText(converted, taken), text);
}

void RunEndNoticeTest::notificationReachesTheService() {
    NotificationListener listener;
    // The listener must own the name before sending, or the call finds no service.
    QVERIFY(listener.listen());

    sendDesktopNotification(QStringLiteral("Quillbrook: 3 of 5 files converted"));

    // QTRY_COMPARE runs the event loop, so the incoming call can reach Notify.
    QTRY_COMPARE(listener.received.size(), 1);
    const Notification& notice = listener.received.constFirst();
    QCOMPARE(notice.appName, QStringLiteral("Quillbrook"));
    QCOMPARE(notice.summary, QStringLiteral("Quillbrook: 3 of 5 files converted"));
    QCOMPARE(notice.appIcon, QStringLiteral("example.quillbrook.Quillbrook"));
    QCOMPARE(notice.hints.value(QStringLiteral("desktop-entry")).toString(),
             QStringLiteral("example.quillbrook.Quillbrook"));
}

void RunEndNoticeTest::runEndIsNotifiedOnlyWhenAnnounced_data() {
    QTest::addColumn<std::chrono::milliseconds>("runTime");
    QTest::addColumn<bool>("windowIsActive");
    QTest::addColumn<QStringList>("notified");
    // Every row ends with the marker; only "long, away" has the summary before it, with 2 of 4
    // taken from the announceRunEnd call below.
    const QString marker = QStringLiteral("marker");
    QTest::newRow("long, away") << std::chrono::milliseconds(45s) << false
                                << QStringList{"Quillbrook: 2 of 4 files converted", marker};
    QTest::newRow("short, away") << std::chrono::milliseconds(5s) << false << QStringList{marker};
    QTest::newRow("long, watching")
        << std::chrono::milliseconds(45s) << true << QStringList{marker};
}

// A marker sent after the run's end arrives after anything the end sent, so
// its arrival shows that nothing else is on the way.
void RunEndNoticeTest::runEndIsNotifiedOnlyWhenAnnounced() {
    QFETCH(std::chrono::milliseconds, runTime);
    QFETCH(bool, windowIsActive);
    QFETCH(QStringList, notified);
    NotificationListener listener;
    QVERIFY(listener.listen());
    QWidget window;
    // In the other rows the window is never shown, so it is not active.
    if (windowIsActive) {
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

    announceRunEnd(window, 2, 4, runTime);
    sendDesktopNotification(QStringLiteral("marker"));

    // The count is waited for first; the order of the summaries is compared after it.
    QTRY_COMPARE(listener.received.size(), notified.size());
    QStringList summaries;
    for (const Notification& notice : listener.received)
        summaries.append(notice.summary);
    QCOMPARE(summaries, notified);
}

void RunEndNoticeTest::withoutAServiceNothingFails() {
    // Passes only if nothing warns while sending with no service on the bus.
    QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QStringLiteral("org.freedesktop.Notifications")));
    QWidget window;
    announceRunEnd(window, 1, 1, 1min);
    sendDesktopNotification(QStringLiteral("Quillbrook: 1 of 1 files converted"));
    // Leaves time for an asynchronous error reply to arrive and raise a warning before the test
    // ends.
    QTest::qWait(200);
}

void RunEndNoticeTest::titleShowsTheProgressAndComesBack() {
    QWidget window;
    window.setWindowTitle(QStringLiteral("Quillbrook"));
    {
        // Leaving the scope destroys the title object, which puts back the title it found; a
        // second show replaces the progress part rather than adding to it.
        RunProgressTitle title(window);
        title.show(QStringLiteral("12 of 380 books"));
        QCOMPARE(window.windowTitle(), QStringLiteral("12 of 380 books - Quillbrook"));
        title.show(QStringLiteral("380 of 380 books"));
        QCOMPARE(window.windowTitle(), QStringLiteral("380 of 380 books - Quillbrook"));
    }
    QCOMPARE(window.windowTitle(), QStringLiteral("Quillbrook"));
}

QTEST_MAIN(RunEndNoticeTest)
#include "tst_runendnotice.moc"
