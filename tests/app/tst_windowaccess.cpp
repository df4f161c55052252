/*
 * Checks how the main window serves keyboard and screen-reader users: tab order under each save
 * option, which keys press a focused button, and the contrast of the skin's focus rings and texts
 * under a light and a dark palette. It also checks accessible names, descriptions and label
 * relations, and the start and clear buttons while the window is busy. The helpers above the class
 * parse the skin file from the built program's folder as a style sheet, turn declaration values
 * into colours resolved against the palette in use, and compute contrast ratios. Every test builds
 * a fresh Form1 through startWindow, backed by scripted dialogs.
 */
#include "app/form1.h"
#include "dialogs/busystate.h"
#include "filelist/inputlist.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/testenvironment.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>
#include <cmath>
#include <memory>

using namespace quillbrook;

namespace {

// The declarations of one selector in a style sheet, later ones winning.
QMap<QString, QString> declarationsOf(const QString& sheet, const QString& selector) {
    // Comments are stripped first, non-greedily and across lines, so a commented-out rule cannot
    // match.
    QString text = sheet;
    text.remove(QRegularExpression(QStringLiteral("/\\*.*?\\*/"),
                                   QRegularExpression::DotMatchesEverythingOption));
    QMap<QString, QString> declarations;
    // Each match is one rule: the text before a brace is its selector list and the text inside is
    // its declarations. The selector capture can also hold text left between the previous closing
    // brace and this one, which the trim below removes.
    const QRegularExpression rule(QStringLiteral("([^{}]+)\\{([^{}]*)\\}"));
    for (const QRegularExpressionMatch& match : rule.globalMatch(text)) {
        const QStringList selectors = match.captured(1).split(QLatin1Char(','));
        // A selector list matches only when one of its comma-separated entries equals the selector
        // exactly. "QPushButton:focus" therefore does not pick up rules written for plain
        // "QPushButton".
        if (std::none_of(selectors.begin(), selectors.end(),
                         [&](const QString& each) { return each.trimmed() == selector; }))
            continue;
        for (const QString& declaration : match.captured(2).split(QLatin1Char(';'))) {
            // Splitting at the first colon keeps later colons in the value. Parts without a name
            // before a colon, such as the empty text after a final ';', are skipped.
            const qsizetype colon = declaration.indexOf(QLatin1Char(':'));
            if (colon > 0)
                declarations[declaration.left(colon).trimmed()] =
                    declaration.mid(colon + 1).simplified();
        }
    }
    return declarations;
}

// The colours a value names: "#rrggbb" as it stands, "palette(role)" as the
// palette gives it.
QList<QColor> coloursIn(const QString& value, const QPalette& palette) {
    // Only these roles can be named in the skin; any other name falls back to QPalette::NoRole.
    static const QMap<QString, QPalette::ColorRole> roles{
        {"base", QPalette::Base},
        {"alternate-base", QPalette::AlternateBase},
        {"text", QPalette::Text},
        {"button", QPalette::Button},
        {"button-text", QPalette::ButtonText},
        {"window", QPalette::Window}};
    QList<QColor> colours;
    for (const QRegularExpressionMatch& match :
         QRegularExpression(QStringLiteral("#[0-9a-fA-F]{6}|palette\\(([a-z-]+)\\)"))
             .globalMatch(value)) {
        // Only the palette form fills capture group 1, so an empty group means a hex colour. For
        // "2px solid #2a82da" the result is that one colour; a three-digit "#abc" matches neither
        // form and gives none.
        if (match.captured(1).isEmpty())
            colours.append(QColor(match.captured()));
        else
            colours.append(palette.color(roles.value(match.captured(1), QPalette::NoRole)));
    }
    return colours;
}

// A desktop's light palette, the style's own, or a dark one as dark themes give.
QPalette desktopPalette(bool dark) {
    // The light case is the current style's standard palette, which cleanup also restores after
    // every test.
    if (!dark)
        return QApplication::style()->standardPalette();
    // Roles not set here keep the default palette's colours; the skin's roles all come from the
    // six mapped above.
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    palette.setColor(QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    return palette;
}

// If the file cannot be opened, the result is empty, every lookup in it finds nothing, and the
// contrast tests then fail on their size or emptiness checks.
QString shippedSkin() {
    QFile skinFile(test::builtProgramFolder() + "/x/o.cjs");
    return skinFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(skinFile.readAll()) : QString();
}

// WCAG 2.1 relative luminance and contrast ratio.
double luminance(const QColor& colour) {
    const auto channel = [](double value) {
        // Each channel, from 0 to 1, is linearised: values up to 0.03928 are divided by 12.92, and
        // larger ones are raised to the 2.4 power. For 0x35, about 0.208, this gives about 0.0356.
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

double contrast(const QColor& one, const QColor& other) {
    // Taking the maximum and minimum makes the ratio the same whichever colour comes first. It
    // ranges from 1 for equal colours to 21 for white on black. White on 0x353535 gives (1 + 0.05)
    // / (0.0356 + 0.05), about 12.3.
    const double lighter = std::max(luminance(one), luminance(other));
    const double darker = std::min(luminance(one), luminance(other));
    return (lighter + 0.05) / (darker + 0.05);
}

QString accessibleText(QWidget* widget, QAccessible::Text kind) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    // A widget without an interface yields a marker text rather than a null, so comparisons fail
    // with a readable value.
    return accessible ? accessible->text(kind) : QStringLiteral("<no interface>");
}

} // namespace

// What the window offers a user without a mouse, or with a screen reader:
// the focus order, Return on buttons, a visible focus, names for every
// control, and buttons that show what a busy window refuses.
class WindowAccessTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tabOrder_data();
    void tabOrder();
    void returnPressesTheFocusedButton_data();
    void returnPressesTheFocusedButton();
    void focusStandsOutFromItsSurroundings_data();
    void focusStandsOutFromItsSurroundings();
    void textStandsOutFromItsBackground_data();
    void textStandsOutFromItsBackground();
    void everyControlIsNamed();
    void progressTextIsTheDescription();
    void buttonsShowWhatTheBusyWindowRefuses_data();
    void buttonsShowWhatTheBusyWindowRefuses();

private:
    void startWindow();

    // The same scripted dialogs serve every test; init clears them and cleanup checks them.
    test::ScriptedDialogs dialogs_;
    std::unique_ptr<Form1> form_;
};

// Settings are emptied so that values stored by an earlier test, such as the save options, do not
// reach this one's window.
void WindowAccessTest::init() {
    test::clearSettingsStore();
    dialogs_.forget();
}

void WindowAccessTest::cleanup() {
    // The window is destroyed first. Because the contrast tests replace the application palette,
    // it is set back to light here for the next test. Every scripted answer must then have been
    // used and no dialog shown.
    form_.reset();
    QApplication::setPalette(desktopPalette(false));
    QCOMPARE(dialogs_.unusedAnswers(), QString());
    QVERIFY(dialogs_.shown().isEmpty());
}

void WindowAccessTest::startWindow() {
    form_ =
        std::make_unique<Form1>(Form1Setup{dialogs_, test::builtProgramFolder(), [] { return 1; }});
    form_->show();
    form_->activateWindow();
    // The keyboard tests need the window to hold the focus, so this waits for it to become active
    // rather than merely exposed.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

void WindowAccessTest::tabOrder_data() {
    QTest::addColumn<QString>("option1");
    QTest::addColumn<QString>("option2");
    QTest::addColumn<QStringList>("expected");
    const QStringList top{"ListView1", "PushButton1", "PushButton4", "PushButton6", "PushButton7"};
    // The rows set Option1 and Option2 as stored settings. The output folder field, its button and
    // "Keep sub-folders" are reached only when results go to the folder.
    QTest::newRow("results to the folder")
        << "True"
        << "False"
        << top + QStringList{"Option1",        "KeepSubfolders", "Text1",       "PushButton9",
                             "SkipConverted",  "SkipFailed",     "EpubVersion", "NameTemplate",
                             "CalibreOptions", "PushButton2"};
    // "Keep sub-folders" is offered only with the folder.
    QTest::newRow("results beside the books")
        << "False"
        << "True"
        << top + QStringList{"Option2",      "SkipConverted",  "SkipFailed", "EpubVersion",
                             "NameTemplate", "CalibreOptions", "PushButton2"};
    // When neither option is checked, Tab enters the option group at Option1, the way Qt's
    // exclusive button groups do when nothing is checked.
    QTest::newRow("no option selected")
        << "False"
        << "False"
        << top + QStringList{"Option1",      "SkipConverted",  "SkipFailed", "EpubVersion",
                             "NameTemplate", "CalibreOptions", "PushButton2"};
}

// From the list, Tab visits every control that takes the focus, top to
// bottom and left to right, and comes back to the list.
void WindowAccessTest::tabOrder() {
    QFETCH(QString, option1);
    QFETCH(QString, option2);
    QFETCH(QStringList, expected);
    test::storeSetting("Option1", option1);
    test::storeSetting("Option2", option2);
    startWindow();

    form_->ListView1->setFocus(Qt::TabFocusReason);
    // The list itself is the first entry, so the expected lists begin with "ListView1".
    QStringList visited{QApplication::focusWidget()->objectName()};
    // The limit of twice the expected length ends a cycle that never returns to the list. The
    // extra widgets it visits then make the comparison fail.
    for (int presses = 0; presses < 2 * expected.size(); ++presses) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Returning to the list ends the walk without adding the list a second time.
        if (QApplication::focusWidget() == form_->ListView1)
            break;
        visited.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(visited, expected);
}

void WindowAccessTest::returnPressesTheFocusedButton_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("pressed");
    QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << true;
    QTest::newRow("Enter on the keypad")
        << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << true;
    QTest::newRow("Space, as before") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << true;
    QTest::newRow("Ctrl+Return is no press")
        << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
}

void WindowAccessTest::returnPressesTheFocusedButton() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, pressed);
    startWindow();
    // One book is placed in the list, so a press of the clear button shows as a count of 0 and no
    // press as 1.
    inputlist::append(*form_->ListView1, "/books/a.mobi");

    form_->PushButton6->setFocus(Qt::TabFocusReason);
    // The key goes to the focused clear button. Ctrl+Return must leave the list as it was.
    QTest::keyClick(form_->PushButton6, Qt::Key(key), modifiers);

    QCOMPARE(inputlist::count(*form_->ListView1), pressed ? 0 : 1);
}

void WindowAccessTest::focusStandsOutFromItsSurroundings_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("focusSelector");
    // The selectors whose background colours touch the focus ring; "window"
    // for the window's own background, which the skin leaves to the system.
    QTest::addColumn<QStringList>("surroundings");
    for (const bool dark : {false, true}) {
        // Each row is named after the control and the palette, such as "list, dark". The lambda
        // adds the dark flag and returns the row, so the remaining columns can be appended.
        const auto row = [dark](const char* name) -> QTestData& {
            return QTest::addRow("%s, %s", name, dark ? "dark" : "light") << dark;
        };
        row("push button") << "QPushButton:focus" << QStringList{"window", "QPushButton:focus"};
        row("list") << "QTreeWidget:focus"
                    << QStringList{"window", "QTreeWidget", "QHeaderView::section"};
        row("text field") << "QLineEdit:focus" << QStringList{"window", "QLineEdit"};
        row("check box") << "QCheckBox:focus" << QStringList{"window"};
        row("option button") << "QRadioButton:focus" << QStringList{"window"};
    }
}

// The focus ring's contrast with every colour beside it is at least 3:1.
void WindowAccessTest::focusStandsOutFromItsSurroundings() {
    QFETCH(bool, dark);
    QFETCH(QString, focusSelector);
    QFETCH(QStringList, surroundings);
    const QPalette palette = desktopPalette(dark);
    QApplication::setPalette(palette);
    startWindow();
    const QString skin = shippedSkin();
    const QString border = declarationsOf(skin, focusSelector).value("border");
    // The border value must name exactly one colour, which is the ring's colour.
    const QList<QColor> ring = coloursIn(border, palette);
    QCOMPARE(ring.size(), 1);
    // The option buttons' own frame is too small for a wider one.
    QVERIFY(border.startsWith(focusSelector.startsWith("QPushButton") ||
                                      focusSelector.startsWith("QTreeWidget") ||
                                      focusSelector.startsWith("QLineEdit")
                                  ? "2px"
                                  : "1px"));

    for (const QString& surrounding : surroundings) {
        // The window's surroundings are the form's background and Frame3's background. Other
        // selectors are resolved from their background-color in the skin against the palette in
        // use.
        const QList<QColor> colours =
            surrounding == "window"
                ? QList<QColor>{form_->palette().color(form_->backgroundRole()),
                                form_->Frame3->palette().color(form_->Frame3->backgroundRole())}
                : coloursIn(declarationsOf(skin, surrounding).value("background-color"), palette);
        // An empty list means the skin gives this selector no background colour; the test fails
        // rather than passing with nothing compared.
        QVERIFY2(!colours.isEmpty(), qPrintable(surrounding));
        for (const QColor& colour : colours)
            QVERIFY2(contrast(ring.constFirst(), colour) >= 3.0,
                     qPrintable(QStringLiteral("%1 against %2 (%3): %4")
                                    .arg(ring.constFirst().name(), colour.name(), surrounding)
                                    .arg(contrast(ring.constFirst(), colour))));
    }
}

void WindowAccessTest::textStandsOutFromItsBackground_data() {
    QTest::addColumn<bool>("dark");
    // The selector and property of the text's colour.
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QString>("textProperty");
    // Each "selector/property" the text may stand on; "window" as above.
    QTest::addColumn<QStringList>("backgrounds");
    for (const bool dark : {false, true}) {
        const auto row = [dark](const char* name) -> QTestData& {
            // Rows come in a light and a dark version, as in the focus data.
            return QTest::addRow("%s, %s", name, dark ? "dark" : "light") << dark;
        };
        row("button") << "QPushButton"
                      << "color"
                      << QStringList{"QPushButton/background-color",
                                     "QPushButton:hover/background-color",
                                     "QPushButton:focus/background-color"};
        // These controls draw their text directly on the window, so their only background is the
        // window's own.
        for (const char* onWindow : {"QGroupBox", "QRadioButton", "QCheckBox", "QLabel"})
            row(onWindow) << onWindow << "color" << QStringList{"window"};
        row("list") << "QTreeWidget"
                    << "color"
                    << QStringList{"QTreeWidget/background-color",
                                   "QTreeWidget/alternate-background-color"};
        // Selected rows are checked with the selection colours instead of the ordinary text
        // colour.
        row("selected row") << "QTreeWidget"
                            << "selection-color"
                            << QStringList{"QTreeWidget/selection-background-color"};
        row("list header") << "QHeaderView::section"
                           << "color" << QStringList{"QHeaderView::section/background-color"};
        row("text field") << "QLineEdit"
                          << "color" << QStringList{"QLineEdit/background-color"};
        row("progress") << "QProgressBar"
                        << "color"
                        << QStringList{"QProgressBar/background-color",
                                       "QProgressBar::chunk/background-color"};
        row("tooltip") << "QToolTip"
                       << "color" << QStringList{"QToolTip/background-color"};
    }
}

// Every text of the skinned window keeps at least 4.5:1 against each colour
// it is drawn on, under a light and under a dark desktop palette.
void WindowAccessTest::textStandsOutFromItsBackground() {
    QFETCH(bool, dark);
    QFETCH(QString, selector);
    QFETCH(QString, textProperty);
    QFETCH(QStringList, backgrounds);
    const QPalette palette = desktopPalette(dark);
    QApplication::setPalette(palette);
    startWindow();
    const QString skin = shippedSkin();
    const QList<QColor> text =
        coloursIn(declarationsOf(skin, selector).value(textProperty), palette);
    // The text property must name exactly one colour.
    QCOMPARE(text.size(), 1);
    for (const QString& background : backgrounds) {
        // For the window, the form's background and Frame2's background are compared. Otherwise
        // "QTreeWidget/alternate-background-color" splits into the selector "QTreeWidget" and the
        // property "alternate-background-color".
        const QList<QColor> colours =
            background == "window"
                ? QList<QColor>{form_->palette().color(form_->backgroundRole()),
                                form_->Frame2->palette().color(form_->Frame2->backgroundRole())}
                : coloursIn(declarationsOf(skin, background.section('/', 0, 0))
                                .value(background.section('/', 1)),
                            palette);
        QVERIFY2(!colours.isEmpty(), qPrintable(background));
        for (const QColor& colour : colours)
            QVERIFY2(contrast(text.constFirst(), colour) >= 4.5,
                     qPrintable(QStringLiteral("%1 on %2 (%3): %4")
                                    .arg(text.constFirst().name(), colour.name(), background)
                                    .arg(contrast(text.constFirst(), colour))));
    }
}

void WindowAccessTest::everyControlIsNamed() {
    startWindow();
    // The expected names are the English captions, so this test assumes the program runs without a
    // translation.
    const QMap<QString, QString> expected{
        {"ListView1", "Books to convert"},
        {"ProgressBar1", "Conversion progress"},
        {"PushButton1", "Add MOBI File(s)"},
        {"PushButton4", "Add All MOBI File(s) In Folder"},
        {"PushButton2", "Start Converting"},
        {"PushButton6", "Clear List"},
        {"PushButton7", "Load Sample/Example Files"},
        {"Frame2", "Save Option"},
        {"Option1", "Save results to this folder:"},
        {"Option2", "Save results in folder of original file"},
        {"Frame3", "Output folder"},
        {"Text1", "Output folder"},
        {"PushButton9", "Choose output folder"},
        {"KeepSubfolders", "Keep sub-folders"},
        {"SkipConverted", "Skip books already converted"},
        {"SkipFailed", "Skip books that failed before, unless changed"},
        {"CalibreOptions", "Other calibre options:"},
    };
    // Controls are found by objectName; a missing control fails with its name before its
    // accessible name is read.
    for (auto each = expected.begin(); each != expected.end(); ++each) {
        QWidget* control = form_->findChild<QWidget*>(each.key());
        QVERIFY2(control, qPrintable(each.key()));
        QCOMPARE(accessibleText(control, QAccessible::Name), each.value());
    }
    const QString listDescription = accessibleText(form_->ListView1, QAccessible::Description);
    // The list's description must begin with its tooltip and mention the Ctrl+Up shortcut.
    QVERIFY2(listDescription.startsWith(form_->ListView1->toolTip()) &&
                 listDescription.contains("Ctrl+Up"),
             qPrintable(listDescription));
    QVERIFY(!accessibleText(form_->Text1, QAccessible::Description).isEmpty());
    // A list on Linux reads its value as its name; a screen reader finds what
    // it is for through its label.
    for (const auto& [field, label] :
         {std::pair<QWidget*, QString>{form_->EpubVersion, "EPUB version:"},
          {form_->NameTemplate, "Name EPUB files by:"},
          {form_->CalibreOptions, "Other calibre options:"}}) {
        // The first label relation must be the label whose accessible name is the expected text;
        // with no relation at all, the test fails with the field's objectName.
        const auto labels =
            QAccessible::queryAccessibleInterface(field)->relations(QAccessible::Label);
        QVERIFY2(!labels.isEmpty(), qPrintable(field->objectName()));
        QCOMPARE(labels.constFirst().first->text(QAccessible::Name), label);
    }
}

void WindowAccessTest::progressTextIsTheDescription() {
    startWindow();
    // Before anything runs, the description is "Ready". After setFormat it follows the bar's shown
    // text, while the value interface still reports the number, 50 of a maximum of 100.
    QCOMPARE(accessibleText(form_->ProgressBar1, QAccessible::Description), "Ready");
    form_->ProgressBar1->setValue(50);
    form_->ProgressBar1->setFormat("Processing: a.mobi");
    QCOMPARE(accessibleText(form_->ProgressBar1, QAccessible::Description), "Processing: a.mobi");
    QAccessibleValueInterface* value =
        QAccessible::queryAccessibleInterface(form_->ProgressBar1)->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->currentValue().toInt(), 50);
    QCOMPARE(value->maximumValue().toInt(), 100);
}

void WindowAccessTest::buttonsShowWhatTheBusyWindowRefuses_data() {
    QTest::addColumn<QList<BusyWork>>("works");
    QTest::addColumn<QString>("caption");
    // Only a conversion run turns the start button into Stop. A folder add alone leaves it at
    // Start, yet still disables the clear button.
    QTest::newRow("a conversion run")
        << QList<BusyWork>{BusyWork::conversionRun} << "Stop Converting";
    QTest::newRow("a folder add") << QList<BusyWork>{BusyWork::folderAdd} << "Start Converting";
    QTest::newRow("a folder add during a run")
        << QList<BusyWork>{BusyWork::conversionRun, BusyWork::folderAdd} << "Stop Converting";
}

void WindowAccessTest::buttonsShowWhatTheBusyWindowRefuses() {
    QFETCH(QList<BusyWork>, works);
    QFETCH(QString, caption);
    startWindow();
    // Works begin in the row's order. The checks below require that every busy work disables
    // clearing and that ending all of them restores both buttons.
    for (const BusyWork work : works)
        beginBusy(*form_, work);
    QCOMPARE(form_->PushButton2->text(), caption);
    QVERIFY(!form_->PushButton6->isEnabled());
    for (const BusyWork work : works)
        endBusy(*form_, work);
    QCOMPARE(form_->PushButton2->text(), QStringLiteral("Start Converting"));
    QVERIFY(form_->PushButton6->isEnabled());
}

QTEST_MAIN(WindowAccessTest)
#include "tst_windowaccess.moc"
