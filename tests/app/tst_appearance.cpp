/*
 * Checks the main window's look against files in a program folder of the test's own. A skin file
 * at x/o.cjs recolours the window, its frames and its option buttons to the palette's button face
 * and sets a style sheet. The hand pointer file gives buttons a bitmap pointer, and the pointer
 * shape follows the mouse over buttons, areas, the busy state and a disabled frame. init gives
 * each test a clean settings store, folder and dialog record; cleanup destroys the window and
 * fails the test if any error report was made.
 */
#include "app/form1.h"
#include "dialogs/busystate.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <memory>

using namespace quillbrook;

namespace {

// A program folder of the test's own; the skin and pointer files it holds
// are copies of those the build lays beside the program.
class ProgramFolder {
public:
    QString path() const { return folder_.path(); }

    void copyShipped(const QString& name, const QString& as) {
        // QFile::copy creates no folders, so the target's folder is made first; the copy still
        // fails if the target already exists.
        QDir().mkpath(QFileInfo(path() + '/' + as).path());
        QVERIFY(QFile::copy(test::builtProgramFolder() + '/' + name, path() + '/' + as));
    }

private:
    QTemporaryDir folder_;
};

QColor backgroundOf(const QWidget* widget) {
    return widget->palette().color(widget->backgroundRole());
}

QColor buttonFace() {
    return QGuiApplication::palette().color(QPalette::Button);
}

} // namespace

class AppearanceTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void colorsFollowTheSkinFile_data();
    void colorsFollowTheSkinFile();
    void shipsPointerImages();
    void pointerFollowsTheMouse_data();
    void pointerFollowsTheMouse();
    void customPointerIsTheArrowWithoutHandFile();

private:
    void startWindow();

    std::unique_ptr<ProgramFolder> programFolder_;
    test::ScriptedDialogs dialogs_;
    std::unique_ptr<Form1> form_;
};

void AppearanceTest::init() {
    test::clearSettingsStore();
    programFolder_ = std::make_unique<ProgramFolder>();
    dialogs_.forget();
}

void AppearanceTest::cleanup() {
    form_.reset();
    QVERIFY(dialogs_.errorReports().isEmpty());
}

void AppearanceTest::startWindow() {
    // Every test copies its files into the folder before calling this, since the window is built
    // from that folder.
    form_ = std::make_unique<Form1>(Form1Setup{dialogs_, programFolder_->path(), [] { return 1; }});
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

void AppearanceTest::colorsFollowTheSkinFile_data() {
    QTest::addColumn<QString>("skinFileAs");
    QTest::addColumn<bool>("skinned");
    QTest::newRow("no skin file") << "" << false;
    QTest::newRow("skin file") << "x/o.cjs" << true;
    // Only a visible file at x/o.cjs skins: a hidden name or the same file at the folder's top
    // leaves the window unskinned.
    QTest::newRow("hidden skin file") << "x/.o.cjs" << false;
    QTest::newRow("skin file in the wrong folder") << "o.cjs" << false;
}

void AppearanceTest::colorsFollowTheSkinFile() {
    QFETCH(QString, skinFileAs);
    QFETCH(bool, skinned);
    if (!skinFileAs.isEmpty())
        programFolder_->copyShipped("x/o.cjs", skinFileAs);
    startWindow();

    // Unskinned, the recoloured widgets must stay white.
    const QColor themed = skinned ? buttonFace() : QColor(Qt::white);
    for (const QWidget* recoloured :
         {static_cast<QWidget*>(form_.get()), static_cast<QWidget*>(form_->Frame2),
          static_cast<QWidget*>(form_->Frame3), static_cast<QWidget*>(form_->Option1),
          static_cast<QWidget*>(form_->Option2)})
        QCOMPARE(backgroundOf(recoloured), themed);
    // Without this check, a white button face would let the skinned and unskinned rows pass alike.
    QVERIFY(buttonFace() != QColor(Qt::white));
    // The text box keeps the palette's Base colour whether or not the window is skinned.
    QCOMPARE(backgroundOf(form_->Text1), QGuiApplication::palette().color(QPalette::Base));
    // The style sheet is the skin's visible trace: empty exactly when no skin was applied.
    QCOMPARE(form_->styleSheet().isEmpty(), !skinned);
}

void AppearanceTest::shipsPointerImages() {
    // The shipped pointer files must load as 32 by 32 images with an alpha channel before the
    // window is checked for using one.
    for (const QString name : {"HAND-M.CUR", "drag.ico"}) {
        const QImage image(test::builtProgramFolder() + '/' + name);
        QCOMPARE(image.size(), QSize(32, 32));
        QVERIFY(image.hasAlphaChannel());
    }
    programFolder_->copyShipped("HAND-M.CUR", "HAND-M.CUR");
    startWindow();
    QCOMPARE(form_->customPointer().shape(), Qt::BitmapCursor);
}

void AppearanceTest::pointerFollowsTheMouse_data() {
    QTest::addColumn<QString>("over");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("frame3Enabled");
    const QStringList buttons{"PushButton1", "PushButton2", "PushButton4",
                              "PushButton6", "PushButton7", "PushButton9"};
    // Each button shows the hand pointer when idle and the wait pointer while busy.
    for (const QString& button : buttons) {
        QTest::addRow("%s", qPrintable(button)) << button << false << "hand" << true;
        QTest::addRow("%s while busy", qPrintable(button)) << button << true << "wait" << true;
    }
    for (const QString area : {"Form1", "Frame2", "Frame3", "ListView1"}) {
        QTest::addRow("%s", qPrintable(area)) << area << false << "default" << true;
        QTest::addRow("%s while busy", qPrintable(area)) << area << true << "wait" << true;
    }
    QTest::newRow("option button") << "Option1" << false << "unchanged" << true;
    QTest::newRow("text box") << "Text1" << false << "unchanged" << true;
    // With Frame3 disabled, PushButton9 is disabled too, and the pointer over it falls back to the
    // arrow.
    QTest::newRow("disabled button, over its frame")
        << "PushButton9" << false << "default" << false;
}

void AppearanceTest::pointerFollowsTheMouse() {
    QFETCH(QString, over);
    QFETCH(bool, busy);
    QFETCH(QString, expected);
    QFETCH(bool, frame3Enabled);
    programFolder_->copyShipped("HAND-M.CUR", "HAND-M.CUR");
    startWindow();
    form_->Frame3->setEnabled(frame3Enabled);
    QWidget* widget = over == "Form1" ? form_.get() : form_->findChild<QWidget*>(over);
    QVERIFY(widget);
    QPoint point = widget->rect().center();
    // Form1 and the frames are entered at fixed points instead of their centres, so the move lands
    // on the area itself rather than on a widget inside it.
    if (over == "Form1")
        point = QPoint(2, 2);
    else if (over == "Frame2")
        point = QPoint(widget->width() - 4, widget->height() / 2);
    else if (over == "Frame3")
        point = QPoint(4, 4);
    else if (over == "ListView1")
        widget = form_->ListView1->viewport();

    // A pointer no rule sets shows what the move left unchanged.
    if (busy)
        showWaitPointer(*form_);
    else
        form_->setCursor(Qt::CrossCursor);
    QTest::mouseMove(widget, point);
    QCoreApplication::processEvents();

    // The window's pointer is read, not the hovered widget's.
    const Qt::CursorShape shape = form_->cursor().shape();
    if (expected == "hand")
        QCOMPARE(shape, Qt::BitmapCursor);
    else if (expected == "wait")
        QVERIFY(isBusy(*form_));
    else if (expected == "default")
        QCOMPARE(shape, Qt::ArrowCursor);
    else
        QCOMPARE(shape, Qt::CrossCursor);
}

// Without HAND-M.CUR in the folder, a button gets the plain arrow, which replaces the preset
// cross.
void AppearanceTest::customPointerIsTheArrowWithoutHandFile() {
    startWindow();
    form_->setCursor(Qt::CrossCursor);
    QTest::mouseMove(form_->PushButton4, form_->PushButton4->rect().center());
    QCoreApplication::processEvents();
    QCOMPARE(form_->cursor().shape(), Qt::ArrowCursor);
}

// QTEST_MAIN creates the application object the widgets need and runs every private slot as a
// test.
QTEST_MAIN(AppearanceTest)
#include "tst_appearance.moc"
