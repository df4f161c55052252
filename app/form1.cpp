#include "app/form1.h"

#include "app/accessibility.h"
#include "app/conversionwindow.h"
#include "app/desktopfolder.h"
#include "app/keyboard.h"
#include "app/skin.h"
#include "app/windowlayout.h"
#include "core/apptitle.h"
#include "core/dialogs.h"
#include "core/failure.h"
#include "core/settingskeys.h"
#include "dialogs/busystate.h"
#include "filelist/inputlist.h"
#include "filesystem/paths.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTime>
#include <QTreeWidget>

namespace quillbrook {

namespace {

// The design measures in twips; at 96 dots per inch 15 twips make a pixel.
int twips(int value) {
    return qRound(value / 15.0);
}

template <typename Control>
Control* place(QWidget* container, const char* name, int left, int top, int width, int height) {
    auto* control = new Control(container);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(twips(left), twips(top), twips(width), twips(height));
    return control;
}

// The desktop's font at the desktop's size, bold as the design has it. The
// design's larger button font would not fit the captions in most desktop
// fonts, which run wider than the design's Arial.
QFont desktopFont() {
    QFont font = QApplication::font();
    font.setBold(true);
    return font;
}

QPushButton* placeButton(QWidget* container, const char* name, const QString& caption, int left,
                         int top, int width, int height) {
    auto* button = place<QPushButton>(container, name, left, top, width, height);
    button->setText(caption);
    return button;
}

void paintWhite(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(widget->backgroundRole(), Qt::white);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// Option buttons of one frame exclude each other, yet start-up may leave both
// cleared: clearing the selected one needs exclusivity lifted for a moment.
void setOptionSelected(QRadioButton* option, bool selected) {
    if (!selected && option->isChecked()) {
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(true);
        return;
    }
    option->setChecked(selected);
}

// The sizes drawn at build time from the icon the desktop shows too.
QIcon applicationIcon() {
    QIcon icon;
    for (const int size : {48, 128, 256})
        icon.addFile(QStringLiteral(":/quillbrook/icon/%1.png").arg(size));
    return icon;
}

const char* const listHint = QT_TRANSLATE_NOOP(
    "Quillbrook",
    "Drag and drop files here. Double-click item to remove it. Move | line to right and out "
    "of window to reveal full names.");

} // namespace

std::function<int()> timeSeededDraw() {
    auto generator = std::make_shared<QRandomGenerator>(
        static_cast<quint32>(QTime::currentTime().msecsSinceStartOfDay()));
    return [generator] { return generator->bounded(1, 101); };
}

Form1::Form1(Form1Setup setup) : setup_(std::move(setup)) {
    createControls();
    describeControls(*this);
    connectControls();
    Form_Load();
}

Form1::~Form1() = default;

void Form1::createControls() {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    resize(twips(8040), twips(8175));
    setFont(desktopFont());
    paintWhite(this);

    // The count takes the list's last row of the design.
    ListView1 = place<QTreeWidget>(this, "ListView1", 120, 120, 7800, 2265);
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSortingEnabled(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setToolTip(QCoreApplication::translate("Quillbrook", listHint));
    ListView1->setColumnCount(0);
    ListView1->setHeaderHidden(false);
    BookCount = place<QLabel>(this, "BookCount", 120, 2400, 7800, 270);

    ProgressBar1 = place<QProgressBar>(this, "ProgressBar1", 120, 7650, 7800, 405);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(true);
    ProgressBar1->setFormat(QCoreApplication::translate("Quillbrook", restingProgressText));
    ProgressBar1->setAlignment(Qt::AlignCenter);

    PushButton1 = placeButton(this, "PushButton1",
                              QCoreApplication::translate("Quillbrook", "Add MOBI File(s)"), 120,
                              2750, 3840, 405);
    PushButton4 =
        placeButton(this, "PushButton4",
                    QCoreApplication::translate("Quillbrook", "Add All MOBI File(s) In Folder"),
                    4080, 2750, 3840, 405);
    PushButton2 = placeButton(this, "PushButton2",
                              QCoreApplication::translate("Quillbrook", "Start Converting"), 120,
                              7130, 7800, 405);
    PushButton6 =
        placeButton(this, "PushButton6", QCoreApplication::translate("Quillbrook", "Clear List"),
                    120, 3260, 3840, 405);
    PushButton7 = placeButton(
        this, "PushButton7", QCoreApplication::translate("Quillbrook", "Load Sample/Example Files"),
        4080, 3260, 3840, 405);

    Frame2 = place<QGroupBox>(this, "Frame2", 120, 3710, 7800, 3285);
    Frame2->setTitle(QCoreApplication::translate("Quillbrook", "Save Option"));
    paintWhite(Frame2);
    Option2 = place<QRadioButton>(Frame2, "Option2", 240, 1410, 3615, 255);
    Option2->setText(
        QCoreApplication::translate("Quillbrook", "Save results in folder of original file"));
    paintWhite(Option2);
    Option1 = place<QRadioButton>(Frame2, "Option1", 240, 300, 3615, 255);
    Option1->setText(QCoreApplication::translate("Quillbrook", "Save results to this folder:"));
    Option1->setChecked(true);
    paintWhite(Option1);
    Frame3 = place<QGroupBox>(Frame2, "Frame3", 480, 510, 6960, 810);
    paintWhite(Frame3);
    Text1 = place<QLineEdit>(Frame3, "Text1", 240, 300, 5775, 345);
    PushButton9 = placeButton(Frame3, "PushButton9", QStringLiteral("..."), 6120, 300, 600, 345);
    // Each to the right of the option row it belongs to, in the frame's free space.
    KeepSubfolders = place<QCheckBox>(Frame2, "KeepSubfolders", 4080, 300, 3600, 255);
    KeepSubfolders->setText(QCoreApplication::translate("Quillbrook", "Keep sub-folders"));
    paintWhite(KeepSubfolders);
    SkipConverted = place<QCheckBox>(Frame2, "SkipConverted", 4080, 1410, 3600, 255);
    SkipConverted->setText(
        QCoreApplication::translate("Quillbrook", "Skip books already converted"));
    paintWhite(SkipConverted);
    // Below it: the frame grew by a row for it.
    SkipFailed = place<QCheckBox>(Frame2, "SkipFailed", 4080, 1680, 3600, 255);
    SkipFailed->setText(
        QCoreApplication::translate("Quillbrook", "Skip books that failed before, unless changed"));
    paintWhite(SkipFailed);
    placeConversionChoices();

    // Top to bottom, left to right; the progress bar takes no focus.
    const QList<QWidget*> tabOrder{ListView1,   PushButton1,  PushButton4,    PushButton6,
                                   PushButton7, Option1,      KeepSubfolders, Text1,
                                   PushButton9, Option2,      SkipConverted,  SkipFailed,
                                   EpubVersion, NameTemplate, CalibreOptions, PushButton2};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    new GrowingLayout(*this, *ListView1);
}

// Three rows below the save options, which the frame grew by, each a label
// and its field: the EPUB version, the EPUB files' names and calibre's options.
void Form1::placeConversionChoices() {
    const auto labelFor = [this](QWidget* field, const char* name, const char* caption, int top) {
        auto* label = place<QLabel>(Frame2, name, 240, top, 2520, 345);
        label->setText(QCoreApplication::translate("Quillbrook", caption));
        label->setBuddy(field);
        return label;
    };
    EpubVersion = place<QComboBox>(Frame2, "EpubVersion", 2760, 1980, 2700, 345);
    EpubVersionLabel = labelFor(EpubVersion, "EpubVersionLabel",
                                QT_TRANSLATE_NOOP("Quillbrook", "EPUB version:"), 1980);
    NameTemplate = place<QComboBox>(Frame2, "NameTemplate", 2760, 2400, 4800, 345);
    NameTemplateLabel = labelFor(NameTemplate, "NameTemplateLabel",
                                 QT_TRANSLATE_NOOP("Quillbrook", "Name EPUB files by:"), 2400);
    CalibreOptions = place<QLineEdit>(Frame2, "CalibreOptions", 2760, 2820, 4800, 345);
    CalibreOptionsLabel = labelFor(CalibreOptions, "CalibreOptionsLabel",
                                   QT_TRANSLATE_NOOP("Quillbrook", "Other calibre options:"), 2820);
    offerConversionChoices();
}

// Tab reaches the one selected save option (the first when none is), and the
// arrow keys go between the two, as in any group of option buttons. Qt would
// otherwise leave in the chain only whichever option got the focus first.
void Form1::keepSelectedOptionInTabChain() {
    const bool secondReached = Option2->isChecked() && !Option1->isChecked();
    Option1->setFocusPolicy(secondReached ? Qt::ClickFocus : Qt::StrongFocus);
    Option2->setFocusPolicy(secondReached ? Qt::StrongFocus : Qt::ClickFocus);
}

void Form1::connectControls() {
    // The user's own changes: a failure to store them has no handling of the
    // program's own, and must not unwind through the toolkit.
    const auto storeQuietly = [this](void (Form1::*handler)()) {
        return [this, handler] {
            try {
                (this->*handler)();
            } catch (const Failure&) {
            }
        };
    };
    connect(Option1, &QRadioButton::clicked, this, storeQuietly(&Form1::optionSelected));
    connect(Option2, &QRadioButton::clicked, this, storeQuietly(&Form1::optionSelected));
    connect(Text1, &QLineEdit::textEdited, this, storeQuietly(&Form1::Text1_Change));
    for (QCheckBox* box : {KeepSubfolders, SkipConverted, SkipFailed})
        connect(box, &QCheckBox::clicked, this, storeQuietly(&Form1::storeLibraryOptions));
    for (QRadioButton* option : {Option1, Option2})
        connect(option, &QRadioButton::toggled, this, &Form1::keepSelectedOptionInTabChain);
    keepSelectedOptionInTabChain();
    pressButtonsWithReturn(*this);
    connect(&BusyState::of(*this), &BusyState::changed, this, &Form1::showBusyState);
    connectListCommands();
    connectFolderCommands();
    connectConversionCommands();
    connectConversionChoices();
}

CommandContext Form1::commandContext() {
    return {*this, *ListView1, dialogs(), lifetime(), programFolder()};
}

Form1& Form1::of(const CommandContext& context) {
    auto* form = qobject_cast<Form1*>(&context.window);
    Q_ASSERT(form);
    return *form;
}

void Form1::connectCommand(QAbstractButton* button, WindowCommand command) {
    connect(button, &QAbstractButton::clicked, this,
            [this, command] { command(commandContext()); });
}

QCursor Form1::customPointer() const {
    return handPointer_.value_or(QCursor(Qt::ArrowCursor));
}

void Form1::Form_Load() {
    HandledOperation op(dialogs(), lifetime_, locations::formLoad);
    const QString handPointerFile = programFolder() + QStringLiteral("/HAND-M.CUR");
    SkinFramework skin;
    op.step(100, [&] { applySkin(*this, skin, programFolder()); });
    if (op.when(102, [&] { return PathExists(handPointerFile); }))
        op.step(104, [&] {
            const QPixmap image(handPointerFile);
            if (image.isNull())
                throw Failure(PathFileAccessError, QStringLiteral("LoadPicture"));
            handPointer_ = QCursor(image);
        });
    op.step(106, [&] {
        if (setup_.drawFrom1To100 && setup_.drawFrom1To100() == 7)
            dialogs().openLocation(webAddress);
    });
    op.step(126, [&] {
        setWindowTitle(productName);
        setWindowIcon(applicationIcon());
        setApplicationTitle(deriveApplicationTitle(productName));
    });
    op.step(128, [&] {
        ListView1->setHeaderLabels({QCoreApplication::translate("Quillbrook", "MOBI File(s)"),
                                    QCoreApplication::translate("Quillbrook", "Folder"),
                                    QCoreApplication::translate("Quillbrook", "State")});
        inputlist::showFileNames(*ListView1);
    });
    // The book's name and its state come first; a long folder is cut in its
    // middle, and each cell's tooltip holds the whole path or reason. The
    // state column takes the width the window gains.
    op.step(130, [&] {
        ListView1->header()->resizeSection(inputlist::fileNameColumn, twips(3000));
        ListView1->header()->resizeSection(inputlist::folderColumn, twips(2700));
        ListView1->setTextElideMode(Qt::ElideMiddle);
    });
    op.step(132, [&] { setText1(settingKeys::Text1.read(defaultOutputFolder())); });
    op.step(134, [&] {
        const bool selected = settingKeys::Option1.read();
        setOptionSelected(Option1, selected);
        if (selected)
            optionSelected();
    });
    op.step(136, [&] {
        const bool selected = settingKeys::Option2.read();
        setOptionSelected(Option2, selected);
        if (selected)
            optionSelected();
    });
    if (op.when(138, [&] { return Option1->isChecked(); }))
        op.step(140, [&] { Frame3->setEnabled(true); });
    else
        op.step(142, [&] { Frame3->setEnabled(false); });
    KeepSubfolders->setEnabled(Option1->isChecked());
    op.step(144, [&] { KeepSubfolders->setChecked(settingKeys::KeepSubfolders.read()); });
    op.step(146, [&] { SkipConverted->setChecked(settingKeys::SkipConverted.read()); });
    op.step(148, [&] { SkipFailed->setChecked(settingKeys::SkipFailed.read()); });
    // The design's size stays when the stored one cannot be read.
    try {
        restoreWindowGeometry(*this);
    } catch (const Failure&) {
    }
}

void Form1::optionSelected() {
    settingKeys::Option1.write(Option1->isChecked());
    settingKeys::Option2.write(Option2->isChecked());
    Frame3->setEnabled(Option1->isChecked());
    KeepSubfolders->setEnabled(Option1->isChecked());
}

void Form1::storeLibraryOptions() {
    settingKeys::KeepSubfolders.write(KeepSubfolders->isChecked());
    settingKeys::SkipConverted.write(SkipConverted->isChecked());
    settingKeys::SkipFailed.write(SkipFailed->isChecked());
}

void Form1::setText1(const QString& text) {
    if (Text1->text() == text)
        return;
    Text1->setText(text);
    Text1_Change();
}

void Form1::Text1_Change() {
    settingKeys::Text1.write(Text1->text());
}

void Form1::closeWithoutAsking() {
    closingWithoutAsking_ = true;
    close();
}

void Form1::closeEvent(QCloseEvent* event) {
    if (!closingWithoutAsking_ && !askToStopConversionRunBeforeClosing(conversionState_)) {
        event->ignore();
        return;
    }
    lifetime_.end();
    endConversionRun(conversionState_);
    // Stored at each click too; a store that cannot be written has been told of then.
    try {
        storeLibraryOptions();
        keepWindowGeometry(*this);
    } catch (const Failure&) {
    }
    event->accept();
}

} // namespace quillbrook
