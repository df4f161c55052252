#pragma once

#include "app/conversionwindow.h"
#include "app/runprogresstitle.h"
#include "core/handledoperation.h"

#include <QCursor>
#include <QWidget>
#include <functional>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace quillbrook {

class Dialogs;

// What the main window is given when it is made.
struct Form1Setup {
    Dialogs& dialogs;
    // The folder that holds the program and the files installed beside it.
    QString programFolder;
    // Draws a whole number from 1 to 100 for the occasional visit to the web site.
    std::function<int()> drawFrom1To100;
};

// The seeded 1-to-100 draw the program uses.
std::function<int()> timeSeededDraw();

// The program's only window. Its controls keep their designer names; the
// commands they trigger live in their subsystems.
class Form1 : public QWidget {
    Q_OBJECT

public:
    explicit Form1(Form1Setup setup);
    ~Form1() override;

    Dialogs& dialogs() const { return setup_.dialogs; }
    const ProgramLifetime& lifetime() const { return lifetime_; }
    const QString& programFolder() const { return setup_.programFolder; }

    // What every command of the window is given.
    CommandContext commandContext();
    // The window that gave a command its context: only the main window runs
    // the window's commands.
    static Form1& of(const CommandContext& context);
    // The controls and the state the conversion commands read and drive.
    ConversionWindow conversionWindow();

    // Sets the output-folder text the way a change of it is always handled:
    // the new text is stored under "Text1" at once.
    void setText1(const QString& text);

    // Closes the window without the question a conversion run going on asks
    // first, as when the program is told to end.
    void closeWithoutAsking();

    // The custom pointer: the hand loaded from "HAND-M.CUR", or the arrow.
    QCursor customPointer() const;

    QTreeWidget* ListView1;
    // "380 books": how many the list holds.
    QLabel* BookCount;
    QProgressBar* ProgressBar1;
    QPushButton* PushButton1;
    QPushButton* PushButton4;
    QPushButton* PushButton2;
    QPushButton* PushButton6;
    QPushButton* PushButton7;
    QGroupBox* Frame2;
    QRadioButton* Option2;
    QRadioButton* Option1;
    QGroupBox* Frame3;
    QLineEdit* Text1;
    QPushButton* PushButton9;
    QCheckBox* KeepSubfolders;
    QCheckBox* SkipConverted;
    QCheckBox* SkipFailed;
    // The conversion choices, in the rows below the save options.
    QLabel* EpubVersionLabel;
    QComboBox* EpubVersion;
    QLabel* NameTemplateLabel;
    QComboBox* NameTemplate;
    QLabel* CalibreOptionsLabel;
    QLineEdit* CalibreOptions;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void connectControls();
    // Every press of the button runs the command with the window's context.
    void connectCommand(QAbstractButton* button, WindowCommand command);
    // Each subsystem's commands are wired to the controls in a file of its own.
    void connectListCommands();
    void connectBookCount();
    void connectFolderCommands();
    void connectConversionCommands();
    void placeConversionChoices();
    void offerConversionChoices();
    void connectConversionChoices();
    void keepSelectedOptionInTabChain();
    void showBusyState();
    // The run's choices cannot change while it goes on.
    void freezeRunChoices(bool frozen);
    void showRunProgressInTitle(const QString& progress);
    void Form_Load();
    void optionSelected();
    void Text1_Change();
    void storeLibraryOptions();

    Form1Setup setup_;
    ProgramLifetime lifetime_;
    std::optional<QCursor> handPointer_;
    ConversionWindowState conversionState_;
    // Only while a conversion run shows its progress in the title.
    std::optional<RunProgressTitle> runTitle_;
    bool closingWithoutAsking_ = false;
};

} // namespace quillbrook
