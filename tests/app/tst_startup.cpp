/*
 * Drives Form1 through start-up and its first user actions, checking what it reads from and writes
 * to the settings store, where its controls sit and which dialogs and error reports it raises.
 * Each test builds a fresh form through start(), which passes the shared ScriptedDialogs, a
 * temporary program folder and a fixed draw to Form1Setup. init clears the store and the dialog
 * record before every test, and cleanup fails any test that leaves scripted answers unused.
 * Data-driven tests pair a _data method that fills QTest rows with a test that fetches them. The
 * title rule, the desktop folder lookup and HandledOperation are also called directly, outside a
 * form.
 */
#include "app/desktopfolder.h"
#include "app/form1.h"
#include "core/apptitle.h"
#include "core/failure.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/testenvironment.h"
#include "tests/support/testfiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <memory>

using namespace quillbrook;

namespace {
// The exact report expected when a stored option text cannot be read as a truth value;
// errorReports() is compared whole against a list holding it.
const QString startupTypeMismatch =
    QStringLiteral("Type mismatch\r\nin Ferncastle2021/08/31.Form1.Form_Load at line 134");
}

class StartupTest : public QObject {
    Q_OBJECT

private:
    // The lambda returns the same draw each time the form asks, so a test fixes the outcome. The
    // default of 1 keeps the web site closed, so other tests see no OpenLocation dialog.
    std::unique_ptr<Form1> start(int draw = 1) {
        // The unique_ptr destroys the form when the test's variable goes out of scope or is
        // reassigned, as libraryOptions does to start a second form over the same store.
        return std::make_unique<Form1>(
            Form1Setup{dialogs_, programFolder_.path(), [draw] { return draw; }});
    }

    // Shared by every test, so the forget() in init and the check in cleanup are what keep one
    // test's dialogs out of the next.
    test::ScriptedDialogs dialogs_;
    // Lives as long as the test object, so a file a test writes here, such as HAND-M.CUR, stays
    // for every later test.
    QTemporaryDir programFolder_;

private slots:
    void init();
    void cleanup();

    void emptyStoreSelectsTheFirstOptionAndStoresTheDesktop_data();
    void emptyStoreSelectsTheFirstOptionAndStoresTheDesktop();
    void storedOptions_data();
    void storedOptions();
    void storedEmptyFolderStartsEmpty();
    void storedFolderIsShown();
    void applicationTitle_data();
    void applicationTitle();
    void desktopFolder();
    void windowLayout();
    void controlGeometry_data();
    void controlGeometry();
    void webSiteOpensOnlyOnASeven_data();
    void webSiteOpensOnlyOnASeven();
    void handPointer();
    void optionClicksAndTypingAreStoredAtOnce();
    void libraryOptions_data();
    void libraryOptions();
    void conversionChoices_data();
    void conversionChoices();
    void closingEndsEveryOperation();
};

void StartupTest::init() {
    // Each test starts from an empty store, so start-up takes its defaults unless the test stores
    // something first.
    test::clearSettingsStore();
    dialogs_.forget();
}

void StartupTest::cleanup() {
    // An empty string means every scripted answer was taken by a dialog.
    QCOMPARE(dialogs_.unusedAnswers(), QString());
}

// A fresh account may have no desktop folder: the home folder is offered
// then, so the first Start does not meet a folder that does not exist.
void StartupTest::emptyStoreSelectsTheFirstOptionAndStoresTheDesktop_data() {
    QTest::addColumn<bool>("desktopExists");
    QTest::newRow("desktop folder") << true;
    QTest::newRow("no desktop folder") << false;
}

void StartupTest::emptyStoreSelectsTheFirstOptionAndStoresTheDesktop() {
    QFETCH(bool, desktopExists);
    QTemporaryDir home;
    const QString desktop = home.filePath(QStringLiteral("Desktop"));
    // The folder is created only in the first row, but user-dirs.dirs names it in both, so the
    // second row exercises the fallback to the home folder.
    if (desktopExists)
        QVERIFY(QDir().mkdir(desktop));
    // The desktop folder the desktop's user-dirs.dirs names, as xdg-user-dirs writes it.
    const QString userDirs =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
        QStringLiteral("/user-dirs.dirs");
    // The config folder may not exist yet in a clean test environment, and the write below would
    // fail without it.
    QVERIFY(QDir().mkpath(QFileInfo(userDirs).path()));
    // encodeName gives the path in the local 8-bit encoding, placed in quotes the way
    // xdg-user-dirs writes it.
    test::writeFile(userDirs, "XDG_DESKTOP_DIR=\"" + QFile::encodeName(desktop) + "\"\n");
    // Removes the file even when a check below returns early, so later tests do not read this
    // desktop folder.
    const auto removeUserDirs = qScopeGuard([&] { QFile::remove(userDirs); });

    const auto form = start();
    // The offered folder always ends in a slash: with home /tmp/h it is /tmp/h/Desktop/ when that
    // folder exists, and otherwise QDir::homePath() plus "/".
    const QString offered = desktopExists ? desktop + QLatin1Char('/') : QDir::homePath() + '/';
    QCOMPARE(form->Text1->text(), offered);
    // The offered folder is written to the store at start-up, not only shown.
    QCOMPARE(test::storedSetting("Text1"), offered);
    QVERIFY(form->Option1->isChecked());
    QVERIFY(!form->Option2->isChecked());
    QVERIFY(form->Frame3->isEnabled());
    QCOMPARE(test::storedSetting("Option1"), QStringLiteral("True"));
    QCOMPARE(test::storedSetting("Option2"), QStringLiteral("False"));
    // Neither row raises a dialog, so the fallback happens silently.
    QVERIFY(dialogs_.shown().isEmpty());
}

// The rows trace how stored text becomes a choice: "True" and "False" in any case, and "1", "-1"
// and "0" as numbers, are read as given. "maybe" and empty text are not truth values; they raise
// startupTypeMismatch and leave the first option selected.
void StartupTest::storedOptions_data() {
    QTest::addColumn<QString>("option1");
    QTest::addColumn<QString>("option2");
    QTest::addColumn<bool>("selected1");
    QTest::addColumn<bool>("selected2");
    QTest::addColumn<QStringList>("reports");

    QTest::newRow("second option") << "False"
                                   << "True" << false << true << QStringList();
    // Both keys false leaves neither option selected; the form does not force one on.
    QTest::newRow("neither") << "False"
                             << "False" << false << false << QStringList();
    QTest::newRow("one") << "1"
                         << "0" << true << false << QStringList();
    QTest::newRow("minus one") << "-1"
                               << "0" << true << false << QStringList();
    QTest::newRow("lower case true") << "true"
                                     << "false" << true << false << QStringList();
    QTest::newRow("upper case") << "FALSE"
                                << "TRUE" << false << true << QStringList();
    QTest::newRow("not a truth value")
        << "maybe"
        << "False" << true << false << QStringList{startupTypeMismatch};
    // Unlike the folder text in storedEmptyFolderStartsEmpty, an empty option text is an error.
    QTest::newRow("empty text") << ""
                                << "False" << true << false << QStringList{startupTypeMismatch};
}

void StartupTest::storedOptions() {
    QFETCH(QString, option1);
    QFETCH(QString, option2);
    QFETCH(bool, selected1);
    QFETCH(bool, selected2);
    QFETCH(QStringList, reports);
    test::storeSetting("Option1", option1);
    test::storeSetting("Option2", option2);

    const auto form = start();

    QCOMPARE(form->Option1->isChecked(), selected1);
    QCOMPARE(form->Option2->isChecked(), selected2);
    // The frame holding the folder field is enabled exactly when the first option is selected.
    QCOMPARE(form->Frame3->isEnabled(), selected1);
    QCOMPARE(dialogs_.errorReports(), reports);
    // Start-up went on to the end: the caption of step 126 and the column of 128 are there.
    QCOMPARE(form->windowTitle(), QStringLiteral("Quillbrook"));
    // The column caption is compared as well as the title, so start-up must have gone on past the
    // step that reported the mismatch.
    QCOMPARE(form->ListView1->headerItem()->text(0), QStringLiteral("MOBI File(s)"));
}

void StartupTest::storedEmptyFolderStartsEmpty() {
    // An empty stored folder counts as a stored value and is not replaced by the desktop default.
    test::storeSetting("Text1", QString());
    const auto form = start();
    QCOMPARE(form->Text1->text(), QString());
    QCOMPARE(test::storedSetting("Text1"), QString(""));
}

void StartupTest::storedFolderIsShown() {
    // The folder is never created, so this also shows that a stored folder is shown without
    // checking that it exists.
    test::storeSetting("Text1", "/srv/books/out/");
    const auto form = start();
    QCOMPARE(form->Text1->text(), QStringLiteral("/srv/books/out/"));
}

// deriveApplicationTitle drops the last word of a name with more than one, then drops more words
// while the result is over 40 characters. For example, "Quillbrook converts MOBI to EPUB in batch
// mode" first loses "mode", leaving 41 characters, then loses "batch", leaving the 35 of
// "Quillbrook converts MOBI to EPUB in". A single word is kept at any length.
void StartupTest::applicationTitle_data() {
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("title");
    QTest::newRow("one word") << "Quillbrook"
                              << "Quillbrook";
    QTest::newRow("two words") << "Quillbrook Converter"
                               << "Quillbrook";
    QTest::newRow("three words") << "Quillbrook MOBI Converter"
                                 << "Quillbrook MOBI";
    QTest::newRow("over forty") << "Quillbrook Batch Converter For Many Kinds Of Electronic Books"
                                << "Quillbrook Batch Converter For Many";
    QTest::newRow("forty after one cut") << "Quillbrook converts MOBI files into EPUB files"
                                         << "Quillbrook converts MOBI files into EPUB";
    QTest::newRow("forty-one after one cut") << "Quillbrook converts MOBI to EPUB in batch mode"
                                             << "Quillbrook converts MOBI to EPUB in";
    QTest::newRow("long single word")
        << QString(50, QLatin1Char('q')) << QString(50, QLatin1Char('q'));
}

void StartupTest::applicationTitle() {
    QFETCH(QString, product);
    QFETCH(QString, title);
    QCOMPARE(deriveApplicationTitle(product), title);
    // The rule every row keeps: at most 40 characters, unless the title has no space left to cut
    // at.
    QVERIFY(title.size() <= 40 || !title.contains(QLatin1Char(' ')));
}

void StartupTest::desktopFolder() {
    // The lookup's result gets a trailing slash.
    QCOMPARE(GetDesktopFolder([](int) { return QStringLiteral("/home/reader/Desktop"); }),
             QStringLiteral("/home/reader/Desktop/"));
    // When the lookup finds nothing, defaultOutputFolder falls back to the home folder, while
    // GetDesktopFolder below throws instead.
    QCOMPARE(defaultOutputFolder([](int) { return QString(); }), QDir::homePath() + '/');
    QCOMPARE(GetSpecialFolderPath(5), QString());
    // An empty desktop name must throw a Failure numbered InvalidArgument; returning anything at
    // all fails the test.
    try {
        GetDesktopFolder([](int) { return QString(); });
        QFAIL("an unnamed desktop must fail");
    } catch (const Failure& failure) {
        QCOMPARE(failure.number(), int(InvalidArgument));
    }
}

void StartupTest::windowLayout() {
    const auto form = start();
    QCOMPARE(form->windowTitle(), QStringLiteral("Quillbrook"));
    QCOMPARE(quillbrook::applicationTitle(), QStringLiteral("Quillbrook"));
    // The design's size is the default and the least; the window may grow.
    QCOMPARE(form->size(), QSize(536, 545));
    // The minimum equals the default size, so the window can grow but never shrink below the
    // design.
    QCOMPARE(form->minimumSize(), form->size());
    QVERIFY(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(form->windowFlags() & Qt::WindowCloseButtonHint);
    // The icon must load at start-up, or the window shows a blank one.
    QVERIFY(!form->windowIcon().isNull());

    // The first of three columns is 200 pixels wide.
    QCOMPARE(form->ListView1->header()->sectionSize(0), 200);
    QCOMPARE(form->ListView1->columnCount(), 3);
    QCOMPARE(form->ListView1->headerItem()->text(0), QStringLiteral("MOBI File(s)"));
    QVERIFY(form->ListView1->toolTip().startsWith("Drag and drop files here. Double-click"));
    QCOMPARE(form->ProgressBar1->format(), QStringLiteral("Ready"));
    QCOMPARE(form->Frame2->title(), QStringLiteral("Save Option"));
    // Frame3 sits inside Frame2, and the text field and browse button sit inside Frame3, so
    // disabling Frame3 disables both with it.
    QCOMPARE(form->Frame3->parentWidget(), form->Frame2);
    QCOMPARE(form->Text1->parentWidget(), form->Frame3);
    QCOMPARE(form->PushButton9->parentWidget(), form->Frame3);
    QCOMPARE(form->PushButton2->text(), QStringLiteral("Start Converting"));
    // The desktop's font and size, bold as the design's.
    const QFont desktop = QApplication::font();
    QCOMPARE(form->PushButton1->font().pointSizeF(), desktop.pointSizeF());
    QCOMPARE(form->PushButton1->font().family(), desktop.family());
    QVERIFY(form->PushButton1->font().bold());
    QCOMPARE(form->Text1->font().pointSizeF(), desktop.pointSizeF());
    QVERIFY(form->Option1->font().bold());

    // The focus goes top to bottom, left to right; the bar and the frames take none.
    const QList<QWidget*> tabOrder{
        form->ListView1,   form->PushButton1,  form->PushButton4,    form->PushButton6,
        form->PushButton7, form->Option1,      form->KeepSubfolders, form->Text1,
        form->PushButton9, form->Option2,      form->SkipConverted,  form->SkipFailed,
        form->EpubVersion, form->NameTemplate, form->CalibreOptions, form->PushButton2};
    // The bar and the two frames must take no focus, so tabbing never stops on them.
    for (const QWidget* unfocused :
         {static_cast<QWidget*>(form->ProgressBar1), static_cast<QWidget*>(form->Frame2),
          static_cast<QWidget*>(form->Frame3)})
        QCOMPARE(unfocused->focusPolicy(), Qt::NoFocus);
    // Walks the focus chain from the first listed widget and keeps only listed widgets, skipping
    // others such as labels. The collected order must equal tabOrder, so swapping any two widgets
    // shows up.
    QList<QWidget*> chain;
    for (QWidget* widget = tabOrder.constFirst(); chain.size() < tabOrder.size();
         widget = widget->nextInFocusChain())
        if (tabOrder.contains(widget))
            chain.append(widget);
    QCOMPARE(chain, tabOrder);
}

void StartupTest::controlGeometry_data() {
    // The caption is compared only for buttons, so labels and the other controls carry an empty
    // one.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");
    // Twips of the design divided by 15.
    // The list's last row of the design holds the count of its books.
    QTest::newRow("ListView1") << "ListView1" << QRect(8, 8, 520, 151) << "";
    QTest::newRow("BookCount") << "BookCount" << QRect(8, 160, 520, 18) << "";
    QTest::newRow("ProgressBar1") << "ProgressBar1" << QRect(8, 510, 520, 27) << "";
    QTest::newRow("PushButton1") << "PushButton1" << QRect(8, 183, 256, 27) << "Add MOBI File(s)";
    QTest::newRow("PushButton4") << "PushButton4" << QRect(272, 183, 256, 27)
                                 << "Add All MOBI File(s) In Folder";
    QTest::newRow("PushButton2") << "PushButton2" << QRect(8, 475, 520, 27) << "Start Converting";
    QTest::newRow("PushButton6") << "PushButton6" << QRect(8, 217, 256, 27) << "Clear List";
    QTest::newRow("PushButton7") << "PushButton7" << QRect(272, 217, 256, 27)
                                 << "Load Sample/Example Files";
    QTest::newRow("Frame2") << "Frame2" << QRect(8, 247, 520, 219) << "";
    // Geometry is relative to the parent, so Option1, Option2 and Frame3 are placed within Frame2,
    // and Text1 and PushButton9 within Frame3. For example, Text1 is 8 + 32 + 16 = 56 pixels from
    // the window's left edge.
    QTest::newRow("Option2") << "Option2" << QRect(16, 94, 241, 17)
                             << "Save results in folder of original file";
    QTest::newRow("Option1") << "Option1" << QRect(16, 20, 241, 17)
                             << "Save results to this folder:";
    QTest::newRow("Frame3") << "Frame3" << QRect(32, 34, 464, 54) << "";
    QTest::newRow("Text1") << "Text1" << QRect(16, 20, 385, 23) << "";
    QTest::newRow("PushButton9") << "PushButton9" << QRect(408, 20, 40, 23) << "...";
    // In the frame, to the right of the option row each belongs to.
    QTest::newRow("KeepSubfolders")
        << "KeepSubfolders" << QRect(272, 20, 240, 17) << "Keep sub-folders";
    QTest::newRow("SkipConverted")
        << "SkipConverted" << QRect(272, 94, 240, 17) << "Skip books already converted";
    // Below it, in a row the frame grew by.
    QTest::newRow("SkipFailed") << "SkipFailed" << QRect(272, 112, 240, 17)
                                << "Skip books that failed before, unless changed";
    // The conversion choices, in three more rows the frame grew by.
    QTest::newRow("EpubVersionLabel") << "EpubVersionLabel" << QRect(16, 132, 168, 23) << "";
    QTest::newRow("EpubVersion") << "EpubVersion" << QRect(184, 132, 180, 23) << "";
    QTest::newRow("NameTemplateLabel") << "NameTemplateLabel" << QRect(16, 160, 168, 23) << "";
    QTest::newRow("NameTemplate") << "NameTemplate" << QRect(184, 160, 320, 23) << "";
    QTest::newRow("CalibreOptionsLabel") << "CalibreOptionsLabel" << QRect(16, 188, 168, 23) << "";
    QTest::newRow("CalibreOptions") << "CalibreOptions" << QRect(184, 188, 320, 23) << "";
}

void StartupTest::controlGeometry() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    const auto form = start();
    // findChild matches on objectName, so every control listed must carry its name as its
    // objectName.
    const auto* control = form->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), geometry);
    // qobject_cast covers push buttons, radio buttons and check boxes alike, so each of these has
    // its text compared.
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        QCOMPARE(button->text(), caption);
}

void StartupTest::webSiteOpensOnlyOnASeven_data() {
    // The rows take values below, at and above 7, so only an exact match opens the site.
    QTest::addColumn<int>("draw");
    QTest::addColumn<bool>("opens");
    QTest::newRow("1") << 1 << false;
    QTest::newRow("6") << 6 << false;
    QTest::newRow("7") << 7 << true;
    QTest::newRow("100") << 100 << false;
}

void StartupTest::webSiteOpensOnlyOnASeven() {
    QFETCH(int, draw);
    QFETCH(bool, opens);
    const auto form = start(draw);
    // Only OpenLocation dialogs are counted, and with a match exactly one must open, at
    // webAddress.
    const auto opened = dialogs_.shown(test::ShownDialog::Kind::OpenLocation);
    QCOMPARE(opened.size(), opens ? 1 : 0);
    if (opens)
        QCOMPARE(opened.constFirst().text, webAddress);
}

void StartupTest::handPointer() {
    // With no HAND-M.CUR in the program folder, the pointer stays the arrow and no report is made.
    QCOMPARE(start()->customPointer().shape(), Qt::ArrowCursor);

    QFile broken(programFolder_.filePath("HAND-M.CUR"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a cursor");
    broken.close();
    const auto form = start();
    // A file that cannot be read as an image is reported as a path/file access error from
    // Form_Load. Start-up still finishes, with the arrow pointer kept and Frame3 enabled.
    QCOMPARE(dialogs_.errorReports(),
             QStringList{"Path/File access error\r\nin Ferncastle2021/08/31.Form1.Form_Load at "
                         "line 104"});
    QCOMPARE(form->customPointer().shape(), Qt::ArrowCursor);
    QVERIFY(form->Frame3->isEnabled());
    // Clears the report just checked, so the empty check at the end sees only the third start.
    dialogs_.forget();

    QPixmap hand(32, 32);
    hand.fill(Qt::blue);
    // The image is written in PNG format under the cursor's file name and is accepted. It stays in
    // programFolder_ for later tests.
    QVERIFY(hand.save(programFolder_.filePath("HAND-M.CUR"), "PNG"));
    QCOMPARE(start()->customPointer().shape(), Qt::BitmapCursor);
    QVERIFY(dialogs_.errorReports().isEmpty());
}

void StartupTest::optionClicksAndTypingAreStoredAtOnce() {
    const auto form = start();
    form->show();
    // Mouse clicks and key clicks reach the controls only once the window is shown and exposed.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

    // A click stores both option keys at once, without waiting for the window to close.
    QTest::mouseClick(form->Option2, Qt::LeftButton);
    QVERIFY(form->Option2->isChecked());
    QVERIFY(!form->Frame3->isEnabled());
    QCOMPARE(test::storedSetting("Option1"), QStringLiteral("False"));
    QCOMPARE(test::storedSetting("Option2"), QStringLiteral("True"));

    QTest::mouseClick(form->Option1, Qt::LeftButton);
    QVERIFY(form->Frame3->isEnabled());
    QCOMPARE(test::storedSetting("Option1"), QStringLiteral("True"));

    form->Text1->clear();
    // The store follows each keystroke, so after the backspace it holds "/m".
    QTest::keyClicks(form->Text1, "/mn");
    QCOMPARE(test::storedSetting("Text1"), QStringLiteral("/mn"));
    QTest::keyClick(form->Text1, Qt::Key_Backspace);
    QCOMPARE(test::storedSetting("Text1"), QStringLiteral("/m"));

    // Setting the folder from code stores it too, just as typing does.
    form->setText1("/srv/out/");
    QCOMPARE(test::storedSetting("Text1"), QStringLiteral("/srv/out/"));
}

void StartupTest::conversionChoices_data() {
    QTest::addColumn<QString>("version"); // as stored; empty: nothing stored
    QTest::addColumn<QString>("shownVersion");
    QTest::addColumn<QString>("nameTemplate");
    QTest::addColumn<QString>("options");
    QTest::newRow("nothing stored") << ""
                                    << "EPUB 2 (most compatible)"
                                    << ""
                                    << "";
    QTest::newRow("every choice stored") << "3"
                                         << "EPUB 3"
                                         << "{author} - {title}"
                                         << "--no-default-epub-cover";
    // An unknown version is shown as the EPUB 2 entry. This row stores empty name and option
    // texts, so the later checks start from empty fields.
    QTest::newRow("a version calibre does not write") << "4"
                                                      << "EPUB 2 (most compatible)"
                                                      << ""
                                                      << "";
}

// Shown as stored at start-up (an empty name template as the book's file
// name), and stored at once when the user changes one.
void StartupTest::conversionChoices() {
    QFETCH(QString, version);
    QFETCH(QString, shownVersion);
    QFETCH(QString, nameTemplate);
    QFETCH(QString, options);
    // The first row stores nothing at all, so all three choices come from the form's defaults.
    if (!version.isEmpty()) {
        test::storeSetting("EpubVersion", version);
        test::storeSetting("NameTemplate", nameTemplate);
        test::storeSetting("CalibreOptions", options);
    }
    auto form = start();
    QCOMPARE(form->EpubVersion->currentText(), shownVersion);
    QCOMPARE(form->NameTemplate->currentText(), nameTemplate);
    QCOMPARE(form->NameTemplate->lineEdit()->placeholderText(), "the book's file name");
    QCOMPARE(form->CalibreOptions->text(), options);

    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->EpubVersion->setFocus();
    // From EPUB 3, Up moves to EPUB 2; from any other entry, Down moves to EPUB 3. The store holds
    // the number "2" or "3", not the shown text. Even the row with "4" stored shows EPUB 2, so
    // Down stores "3".
    QTest::keyClick(form->EpubVersion, version == "3" ? Qt::Key_Up : Qt::Key_Down);
    QCOMPARE(test::storedSetting("EpubVersion"), version == "3" ? "2" : "3");
    // Selecting all makes the typing replace the shown template rather than add to it.
    form->NameTemplate->lineEdit()->selectAll();
    QTest::keyClicks(form->NameTemplate->lineEdit(), "{title}");
    QCOMPARE(test::storedSetting("NameTemplate"), "{title}");
    // The cursor sits at the end of the shown text, so the keys are appended to the stored
    // options.
    QTest::keyClicks(form->CalibreOptions, " -v");
    QCOMPARE(test::storedSetting("CalibreOptions"), options + " -v");
}

void StartupTest::libraryOptions_data() {
    QTest::addColumn<QString>("keep");
    QTest::addColumn<QString>("skip");
    // An empty cell means the key is left unstored.
    QTest::newRow("nothing stored") << ""
                                    << "";
    QTest::newRow("both stored checked") << "True"
                                         << "True";
    QTest::newRow("one of each") << "False"
                                 << "True";
}

// Read at start-up, stored at each click and when the window closes; "Keep
// sub-folders" is offered only while results go to the chosen folder.
void StartupTest::libraryOptions() {
    QFETCH(QString, keep);
    QFETCH(QString, skip);
    if (!keep.isEmpty())
        test::storeSetting("KeepSubfolders", keep);
    // Both skip options are stored alike; each reads its own key.
    if (!skip.isEmpty()) {
        test::storeSetting("SkipConverted", skip);
        // SkipFailed gets the opposite of SkipConverted, so a form that read both boxes from one
        // key would fail here.
        test::storeSetting("SkipFailed", skip == "True" ? "False" : "True");
    }
    auto form = start();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // With nothing stored, all three boxes start unchecked: keep "" is not "True", and skip "" is
    // neither "True" nor "False".
    QCOMPARE(form->KeepSubfolders->isChecked(), keep == "True");
    QCOMPARE(form->SkipConverted->isChecked(), skip == "True");
    QCOMPARE(form->SkipFailed->isChecked(), skip == "False");
    // Keep sub-folders is enabled because the first option is selected by default.
    QVERIFY(form->KeepSubfolders->isEnabled());

    QTest::mouseClick(form->KeepSubfolders, Qt::LeftButton);
    QCOMPARE(test::storedSetting("KeepSubfolders"), keep == "True" ? "False" : "True");
    QTest::mouseClick(form->SkipConverted, Qt::LeftButton);
    QCOMPARE(test::storedSetting("SkipConverted"), skip == "True" ? "False" : "True");
    QTest::mouseClick(form->SkipFailed, Qt::LeftButton);
    // SkipFailed started checked only when skip was "False", so one click stores "False" then and
    // "True" otherwise. For example, with nothing stored the box goes from unchecked to checked
    // and the store holds "True".
    QCOMPARE(test::storedSetting("SkipFailed"), skip == "False" ? "False" : "True");

    // Choosing the original file's folder disables only Keep sub-folders; the skip options stay
    // usable.
    QTest::mouseClick(form->Option2, Qt::LeftButton);
    QVERIFY(!form->KeepSubfolders->isEnabled());
    QVERIFY(form->SkipConverted->isEnabled());
    QTest::mouseClick(form->Option1, Qt::LeftButton);
    QVERIFY(form->KeepSubfolders->isEnabled());

    // The boxes are set from code without a click, and closing the window must then leave these
    // values in the store.
    form->KeepSubfolders->setChecked(true);
    form->SkipConverted->setChecked(false);
    form->SkipFailed->setChecked(true);
    form->close();
    QCOMPARE(test::storedSetting("KeepSubfolders"), QStringLiteral("True"));
    QCOMPARE(test::storedSetting("SkipConverted"), QStringLiteral("False"));
    // The new form reads the values stored at close, including SkipFailed, which is not compared
    // in the store above.
    form = start();
    QVERIFY(form->KeepSubfolders->isChecked());
    QVERIFY(!form->SkipConverted->isChecked());
    QVERIFY(form->SkipFailed->isChecked());
}

void StartupTest::closingEndsEveryOperation() {
    const auto form = start();
    form->show();
    QStringList ran;
    // The operation checks the form's lifetime between steps.
    HandledOperation op(form->dialogs(), form->lifetime(), locations::startConverting);
    op.step(142, [&] {
        // Closing the form inside a step ends its lifetime.
        form->close();
        ran << "142";
    });
    // The step runs only while the lifetime lasts, so after the close it is skipped, and no error
    // report is made.
    op.step(144, [&] { ran << "144"; });
    QCOMPARE(ran, QStringList{"142"});
    QVERIFY(form->lifetime().ended());
    QVERIFY(dialogs_.errorReports().isEmpty());
}

// QTEST_MAIN creates the application object the widgets need before running every slot.
QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
