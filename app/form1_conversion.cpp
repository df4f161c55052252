#include "app/bookactions.h"
#include "app/form1.h"
#include "app/outputdestination.h"
#include "app/runendnotice.h"
#include "conversion/run/warmconverterkeeper.h"
#include "dialogs/busystate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace quillbrook {

// The button that started a run stops it, and "Clear List", which a run and
// a folder add refuse, shows that it does.
void Form1::showBusyState() {
    const bool converting = isBusyWith(*this, BusyWork::conversionRun);
    PushButton2->setText(converting
                             ? QCoreApplication::translate("Quillbrook", "Stop Converting")
                             : QCoreApplication::translate("Quillbrook", "Start Converting"));
    PushButton6->setEnabled(!converting && !isBusyWith(*this, BusyWork::folderAdd));
    freezeRunChoices(converting);
}

// "Save results to this folder:" enables the folder and "Keep sub-folders"
// again after the run, as its choice always does.
void Form1::freezeRunChoices(bool frozen) {
    for (QWidget* choice :
         std::initializer_list<QWidget*>{Option1, Option2, Text1, PushButton9, SkipConverted,
                                         SkipFailed, EpubVersion, NameTemplate, CalibreOptions})
        choice->setEnabled(!frozen);
    KeepSubfolders->setEnabled(!frozen && Option1->isChecked());
}

// The title as it was before the run comes back when the run ends.
void Form1::showRunProgressInTitle(const QString& progress) {
    if (!runTitle_)
        runTitle_.emplace(*this);
    runTitle_->show(progress);
}

ConversionWindow Form1::conversionWindow() {
    ConversionWindow window{
        commandContext(), *ProgressBar1, *Option1,
        *Option2,         *Text1,        *KeepSubfolders,
        *SkipConverted,   *SkipFailed,   [this](const QString& text) { setText1(text); },
        conversionState_};
    window.showProgressInTitle = [this](const QString& progress) {
        showRunProgressInTitle(progress);
    };
    window.runEnded = [this](int converted, int taken, std::chrono::milliseconds runTime) {
        runTitle_.reset();
        announceRunEnd(*this, converted, taken, runTime);
    };
    return window;
}

void Form1::connectConversionCommands() {
    conversionState_.warmConverter =
        new WarmConverterKeeper(*ListView1->model(), lifetime(), programFolder(),
                                WarmConverterKeeper::windowIdleLimit, this);
    connectCommand(PushButton2, PushButton2_Click);
    connectCommand(PushButton9, PushButton9_Click);
    addBookActions(
        {commandContext(), retryFailedBooks, [this] { return conversionState_.lastReport; }});
}

} // namespace quillbrook
