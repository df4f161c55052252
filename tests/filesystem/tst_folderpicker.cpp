/*
 * Checks that PickFolder, called through QtDialogs, opens a folder-only file dialog whose title
 * and label are the prompt, starts it in the given folder when that folder exists, and returns the
 * folder the user confirmed, or an empty string on cancel. answerPickerWith queues the answer
 * before PickFolder blocks. The answer reaches the dialog once the dialog's modal loop processes
 * events, and it records what the dialog showed into a SeenPicker that the test then compares.
 */
#include "core/dialogs.h"
#include "dialogs/qtdialogs.h"
#include "filesystem/folderpicker.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace quillbrook;

namespace {

const QString prompt = QStringLiteral("Please select folder:");

// What the open folder picker showed when the test answered it.
struct SeenPicker {
    QString title;
    QString label;
    QString directory;
    bool foldersOnly = false;
};

// Answers the folder picker once it is open: confirms the given folder, or
// cancels when it is empty.
void answerPickerWith(const QString& folder, SeenPicker& seen) {
    // A zero-delay timer only fires once an event loop runs, here the dialog's modal loop, so this
    // must be queued before PickFolder is called. The lambda keeps seen by reference, so the
    // SeenPicker has to outlive the dialog.
    QTimer::singleShot(0, [folder, &seen] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // foldersOnly is true only when the dialog has both the Directory file mode and the
        // ShowDirsOnly option.
        seen = {dialog->windowTitle(), dialog->labelText(QFileDialog::LookIn),
                dialog->directory().absolutePath(),
                dialog->fileMode() == QFileDialog::Directory &&
                    dialog->testOption(QFileDialog::ShowDirsOnly)};
        if (folder.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->setDirectory(folder);
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

} // namespace

class FolderPickerTest : public QObject {
    Q_OBJECT

private slots:
    void confirmsOrCancels_data();
    void confirmsOrCancels();
};

void FolderPickerTest::confirmsOrCancels_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("startShown");
    // "gone" is never created below, so that row starts the dialog in a missing folder. startShown
    // false there, and for the empty start, expects the dialog to show some other directory.
    QTest::newRow("confirm, starting folder selected") << "start"
                                                       << "chosen" << true;
    QTest::newRow("cancel") << "start"
                            << "" << true;
    QTest::newRow("empty starting folder") << ""
                                           << "chosen" << false;
    QTest::newRow("starting folder gone") << "gone"
                                          << "chosen" << false;
}

void FolderPickerTest::confirmsOrCancels() {
    QFETCH(QString, start);
    QFETCH(QString, chosen);
    QFETCH(bool, startShown);
    QTemporaryDir temp;
    QVERIFY(QDir(temp.path()).mkpath("start") && QDir(temp.path()).mkpath("chosen"));
    const auto inTemp = [&](const QString& name) {
        // An empty name stays empty rather than becoming the temporary folder itself. This lets
        // the cancel row expect an empty result and the third row pass an empty starting folder.
        return name.isEmpty() ? QString() : temp.path() + '/' + name;
    };

    QtDialogs dialogs;
    SeenPicker seen;
    answerPickerWith(inTemp(chosen), seen);
    const QString result = PickFolder(dialogs, prompt, inTemp(start));

    QCOMPARE(result, inTemp(chosen));
    QCOMPARE(seen.title, prompt);
    QCOMPARE(seen.label, prompt);
    QVERIFY(seen.foldersOnly);
    QCOMPARE(seen.directory == inTemp(start), startShown);
}

QTEST_MAIN(FolderPickerTest)
#include "tst_folderpicker.moc"
