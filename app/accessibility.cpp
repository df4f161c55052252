/*
 * Gives the main window's controls accessible names and descriptions, and swaps the progress bar's
 * accessible interface for one that describes the bar by its shown text and exposes its value
 * range. describeControls installs the factory first and then sets each name from a translated
 * string or from a control's own label, title or tooltip. Those texts are read once, when
 * describeControls runs.
 */
#include "app/accessibility.h"

#include "app/form1.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

namespace quillbrook {

namespace {

// Qt's own interface for a progress bar describes it by its hover hint; ours
// describes it by the text it shows ("Processing: ..."), read afresh each time,
// whoever set it.
class ProgressBarWithTextDescription : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    // The ProgressBar role makes assistive tools treat the widget as a progress bar rather than a
    // generic one.
    explicit ProgressBarWithTextDescription(QProgressBar* bar)
        : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

    // Only the description is replaced; the name and other texts still come from
    // QAccessibleWidget, so the accessible name set in describeControls still applies.
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Description)
            return bar()->text();
        return QAccessibleWidget::text(kind);
    }

    // Qt asks for the value interface through interface_cast, and the base class would not offer
    // it, so the current value and range are reachable only through this override.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return bar()->value(); }
    // The value is read-only: a request from an assistive tool to set it is ignored.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return bar()->maximum(); }
    QVariant minimumValue() const override { return bar()->minimum(); }
    QVariant minimumStepSize() const override { return 1; }

private:
    QProgressBar* bar() const { return static_cast<QProgressBar*>(widget()); }
};

// Qt calls each installed factory with a class name and an object. Returning nullptr for anything
// that is not a QProgressBar, or a subclass of one, leaves that object to Qt's other factories and
// built-in interfaces.
QAccessibleInterface* progressBarInterface(const QString&, QObject* object) {
    if (auto* bar = qobject_cast<QProgressBar*>(object))
        return new ProgressBarWithTextDescription(bar);
    return nullptr;
}

} // namespace

void describeControls(Form1& form) {
    // Before anything asks for the bar's interface: Qt keeps the first it makes.
    QAccessible::installFactory(progressBarInterface);
    form.ListView1->setAccessibleName(
        QCoreApplication::translate("Quillbrook", "Books to convert"));
    // The hint, and the keys that do what its mouse gestures do.
    form.ListView1->setAccessibleDescription(
        form.ListView1->toolTip() +
        QStringLiteral(
            " The Delete key removes the selected item; Ctrl+Up and Ctrl+Down move it."));
    form.ProgressBar1->setAccessibleName(
        QCoreApplication::translate("Quillbrook", "Conversion progress"));
    // A name taken from a title or text is a copy made now; a later change to the label does not
    // update it.
    form.Frame2->setAccessibleName(form.Frame2->title());
    form.Frame3->setAccessibleName(QCoreApplication::translate("Quillbrook", "Output folder"));
    form.Text1->setAccessibleName(QCoreApplication::translate("Quillbrook", "Output folder"));
    form.Text1->setAccessibleDescription(QCoreApplication::translate(
        "Quillbrook", "The folder the EPUB files are saved in when \"Save results to this "
                      "folder:\" is selected"));
    form.PushButton9->setAccessibleName(
        QCoreApplication::translate("Quillbrook", "Choose output folder"));
    form.KeepSubfolders->setAccessibleName(form.KeepSubfolders->text());
    form.KeepSubfolders->setAccessibleDescription(QCoreApplication::translate(
        "Quillbrook", "Saves a book added with a folder under its sub-folder of that folder"));
    form.SkipConverted->setAccessibleName(form.SkipConverted->text());
    form.SkipConverted->setAccessibleDescription(QCoreApplication::translate(
        "Quillbrook", "Leaves out a book whose EPUB file is newer than the book"));
    // The combo box and the line edits have separate label widgets, so their names come from those
    // labels' texts.
    form.EpubVersion->setAccessibleName(form.EpubVersionLabel->text());
    form.NameTemplate->setAccessibleName(form.NameTemplateLabel->text());
    form.NameTemplate->setAccessibleDescription(form.NameTemplate->toolTip());
    form.CalibreOptions->setAccessibleName(form.CalibreOptionsLabel->text());
    form.CalibreOptions->setAccessibleDescription(form.CalibreOptions->toolTip());
    form.SkipFailed->setAccessibleName(form.SkipFailed->text());
    form.SkipFailed->setAccessibleDescription(QCoreApplication::translate(
        "Quillbrook", "Leaves out a book that failed in an earlier run and has not changed since"));
}

} // namespace quillbrook
