/*
 * Tests the main window as it is really shown on a display. One test starts the built program as a
 * separate process with a temporary configuration folder, waits for an X window with the exact
 * title, and reads the settings file the program wrote. The others build Form1 on QtDialogs in
 * this process, show it, and check the controls' geometry, the text of a real message box and the
 * pixels of the file list. Each test saves a screenshot under its own name.
 */
#include "app/form1.h"
#include "core/dialogs.h"
#include "dialogs/qtdialogs.h"
#include "filelist/inputlist.h"
#include "tests/support/testenvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace quillbrook;

namespace {

// The ids of the top-level windows on the X server whose title is exactly the given one.
QStringList windowsTitled(const QString& title) {
    // Each line of the tree output that holds the title starts with the window id, so the first
    // space-separated field of the trimmed line is taken. If xwininfo fails or hangs, the wait
    // gives up after 10 s, the output is empty, and the caller keeps polling.
    QProcess tree;
    tree.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    tree.waitForFinished(10000);
    QStringList ids;
    // The title is matched with its quotes, because xwininfo prints names in double quotes; a
    // longer title that only begins with the same words does not match.
    const QString marker = QLatin1Char('"') + title + QLatin1Char('"');
    for (const QString& line : QString::fromUtf8(tree.readAllStandardOutput()).split('\n'))
        if (line.contains(marker))
            ids.append(line.trimmed().section(QLatin1Char(' '), 0, 0));
    return ids;
}

// A missing file or key gives an empty string.
QString storedIn(const QString& configHome, const QString& key) {
    const QSettings settings(configHome + QStringLiteral("/Brackwater/Quillbrook.conf"),
                             QSettings::IniFormat);
    return settings.value(key).toString();
}

} // namespace

class RealWindowTest : public QObject {
    Q_OBJECT

private slots:
    void theProgramStartsWithItsWindow();
    void everyControlIsShown();
    void reportsBreakTheirLinesOnScreen();
    void listColumnKeepsItsWidthAndCutsLongPaths();
};

void RealWindowTest::theProgramStartsWithItsWindow() {
    QTemporaryDir configHome;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The temporary config home keeps the run away from the user's real settings, and lets the
    // test find the file the program wrote.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome.path());
    program.setProcessEnvironment(environment);
    program.setProgram(test::builtProgramFolder() + QStringLiteral("/quillbrook"));
    program.start();
    QVERIFY2(program.waitForStarted(), qPrintable(program.errorString()));

    // Polls for up to 30 s; the half-second wait that follows gives the window time to draw before
    // the screenshot.
    QTRY_VERIFY_WITH_TIMEOUT(!windowsTitled(QStringLiteral("Quillbrook")).isEmpty(), 30000);
    QTest::qWait(500);
    const QString screenshot = test::saveScreenshot(QStringLiteral("program-started"));
    qInfo("screenshot: %s", qPrintable(screenshot));

    // A single start is enough for the program to store its defaults: Option1 True, Option2 False,
    // and an output folder ending in a separator.
    QCOMPARE(storedIn(configHome.path(), QStringLiteral("Option1")), QStringLiteral("True"));
    QCOMPARE(storedIn(configHome.path(), QStringLiteral("Option2")), QStringLiteral("False"));
    QVERIFY(storedIn(configHome.path(), QStringLiteral("Text1")).endsWith(QLatin1Char('/')));

    program.terminate();
    // terminate sends SIGTERM, and the program must end within 10 s.
    QVERIFY(program.waitForFinished(10000));
}

void RealWindowTest::everyControlIsShown() {
    // Clearing the store means the form is built from the defaults.
    test::clearSettingsStore();
    QtDialogs dialogs;
    Form1 form({dialogs, test::builtProgramFolder(), [] { return 1; }});
    dialogs.setOwner(&form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.windowTitle(), QStringLiteral("Quillbrook"));
    for (const char* name :
         {"ListView1", "ProgressBar1", "PushButton1", "PushButton4", "PushButton2", "PushButton6",
          "PushButton7", "Frame2", "Option2", "Option1", "Frame3", "Text1", "PushButton9",
          "KeepSubfolders", "SkipConverted"}) {
        // Each named control must exist, be visible, and lie wholly inside the form, with its
        // top-left corner mapped into form coordinates.
        const auto* control = form.findChild<QWidget*>(QLatin1String(name));
        QVERIFY2(control && control->isVisible(), name);
        const QRect onWindow(control->mapTo(&form, QPoint(0, 0)), control->size());
        QVERIFY2(form.rect().contains(onWindow), name);
    }
    // The check boxes' captions fit in the skin's font, right of the option rows.
    for (const QWidget* box :
         {static_cast<QWidget*>(form.KeepSubfolders), static_cast<QWidget*>(form.SkipConverted)}) {
        // A size hint wider than the box would mean its caption is cut; the box's right edge, in
        // its parent's coordinates, must also stay below Frame2's width.
        QVERIFY2(box->sizeHint().width() <= box->width(), qPrintable(box->objectName()));
        QVERIFY(box->geometry().right() < form.Frame2->width());
    }
    test::saveScreenshot(QStringLiteral("window-controls"));
}

void RealWindowTest::reportsBreakTheirLinesOnScreen() {
    QtDialogs dialogs;
    QString shownText;
    QString shownTitle;
    // errorReport blocks in a modal box, so a timer firing 200 ms later, inside that box's event
    // loop, reads the box and clicks OK; without the click the test would hang.
    QTimer::singleShot(200, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        shownText = box->text();
        shownTitle = box->windowTitle();
        test::saveScreenshot(QStringLiteral("error-report"));
        box->button(QMessageBox::Ok)->click();
    });
    // Carriage returns become line breaks: "\r\n" becomes one "\n" and a lone "\r" becomes "\n",
    // so "\r\r" yields the blank line in the expected text.
    dialogs.errorReport(QStringLiteral("File not found\r\nin Ferncastle2021/08/31.Form1."
                                       "PushButton9_Click at line 104\r\rPlease email"));
    QCOMPARE(shownTitle, QStringLiteral("Application Error"));
    QCOMPARE(shownText, QStringLiteral("File not found\nin Ferncastle2021/08/31.Form1."
                                       "PushButton9_Click at line 104\n\nPlease email"));
}

// The list's name column is 3000 twips wide on the shown window too, and a
// book name longer than the column is cut in its middle: its last letters
// still end at the column's right edge, and the tooltip holds the whole path.
void RealWindowTest::listColumnKeepsItsWidthAndCutsLongPaths() {
    test::clearSettingsStore();
    QtDialogs dialogs;
    Form1 form({dialogs, test::builtProgramFolder(), [] { return 1; }});
    // A name of 300 letters is far wider than any column, so it must be cut.
    inputlist::append(*form.ListView1, QStringLiteral("/") + QString(300, QLatin1Char('M')));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTest::qWait(100);
    // At 15 twips per pixel, 3000 twips are 200 pixels.
    QCOMPARE(form.ListView1->header()->sectionSize(0), 200);
    QCOMPARE(form.ListView1->topLevelItem(0)->data(0, Qt::ToolTipRole).toString(),
             QStringLiteral("/") + QString(300, QLatin1Char('M')));
    // With no current or selected item, the row is drawn on the plain background, so dark pixels
    // can only be letters.
    form.ListView1->setCurrentItem(nullptr);
    form.ListView1->clearSelection();

    const QRect row = form.ListView1->visualItemRect(form.ListView1->topLevelItem(0));
    // The grab is at the screen's device pixel ratio, so logical coordinates are scaled before
    // pixels are read.
    const QImage rows = form.ListView1->viewport()->grab().toImage();
    test::saveScreenshot(QStringLiteral("list-long-path"));
    // An ellipsis is three dots on the baseline; the letters of a cut path
    // fill the upper half of the row up to the last few pixels before the edge.
    int ink = 0;
    int paper = 0;
    // Samples x 170 to 193 over the second quarter of the row's height; with a ratio of 2, x 170
    // reads image column 340. A pixel with gray below 128 counts as ink, and any other as paper.
    const qreal scale = rows.devicePixelRatio();
    // Cut between letters, the name ends within a letter's width of the edge.
    for (int x = 200 - 30; x < 200 - 6; ++x)
        for (int y = row.top() + row.height() / 4; y < row.top() + row.height() / 2; ++y)
            ++(qGray(rows.pixel(int(x * scale), int(y * scale))) < 128 ? ink : paper);
    // An ellipsis lies on the baseline and would leave this upper band empty, so ink here means
    // letters reach within 6 pixels of the edge.
    QVERIFY2(paper > 0, "the row is not drawn as an unselected row");
    QVERIFY2(ink > 0, "the long name ends before the column's edge");
}

QTEST_MAIN(RealWindowTest)
#include "tst_realwindow.moc"
