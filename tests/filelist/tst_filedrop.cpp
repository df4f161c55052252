/*
 * Tests dropping onto the list's viewport: file URLs are wrapped in QMimeData, drag enter, move
 * and drop are sent synchronously, and the test checks which events were accepted and what the
 * list ends up holding. A dropped file is added whatever its name, while a dropped folder is
 * listed with the stored extension, by default mobi. The folder listing lets the event loop run,
 * so results are awaited with QTRY_COMPARE. cleanup also requires that a drop never shows a
 * dialog.
 */
#include "dialogs/busystate.h"
#include "tests/filelist/listfixture.h"
#include "tests/filesystem/filetree.h"
#include "tests/support/testenvironment.h"

#include <QDir>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace quillbrook;

namespace {

// The caller owns the returned data; paths become local-file URLs in the order given.
std::unique_ptr<QMimeData> fileList(const QStringList& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

// What the list did with a drag: whether it took it when it entered and
// moved, and whether it took the drop.
struct DragOutcome {
    bool entered;
    bool moved;
    bool dropped;
};

// All three events land on the target's centre and are sent directly, not through a drag manager;
// each accepted flag is read after all three are sent.
DragOutcome dragAndDrop(QWidget* target, const QMimeData& data) {
    const QPoint point = target->rect().center();
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return {enter.isAccepted(), move.isAccepted(), drop.isAccepted()};
}

} // namespace

class FileDropTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void addsDroppedFilesAndFoldersInOrder_data();
    void addsDroppedFilesAndFoldersInOrder();
    void refusesWhatIsNoFileList_data();
    void refusesWhatIsNoFileList();
    void keepsTheOrderOfADropThatArrivesWhileAdding();
    void droppedFolderIsListedAsAFolderAdd();

private:
    // Drag events go to the viewport, as they do for item views.
    QWidget* listArea() const { return fixture_->form->ListView1->viewport(); }

    std::unique_ptr<test::ListFixture> fixture_;
};

void FileDropTest::init() {
    test::clearSettingsStore();
    fixture_ = std::make_unique<test::ListFixture>();
    // The A tree holds a hidden name, a name starting with ~, an .epub one level down and a file
    // without an extension two levels down.
    test::makeTree(fixture_->root(), {"one.txt", "~tmp.mobi", "two.mobi", "A/a.mobi", "A/.hidden",
                                      "A/~tmp.mobi", "A/sub/b.epub", "A/sub/deeper/c", "B/d.mobi",
                                      QStringLiteral("C/Müller – Книги/k.mobi")});
}

void FileDropTest::cleanup() {
    QCOMPARE(fixture_->dialogs.unusedAnswers(), QString());
    // No drop may show any dialog.
    QVERIFY(fixture_->dialogs.shown().isEmpty());
    fixture_.reset();
}

// A dropped folder takes the files with the extensions last entered for a
// folder add (at first "mobi"), as a folder on the command line does; a
// dropped file is taken whatever its extension.
void FileDropTest::addsDroppedFilesAndFoldersInOrder_data() {
    QTest::addColumn<QString>("extensions"); // as last entered; empty: never entered
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<QStringList>("expected");
    // one.txt is taken though it is no mobi; folder A gives only a.mobi, skipping ~tmp.mobi and
    // sub/b.epub.
    QTest::newRow("file, folder, file") << QString() << QStringList{"one.txt", "A", "two.mobi"}
                                        << QStringList{"one.txt", "A/a.mobi", "two.mobi"};
    QTest::newRow("two folders") << QString() << QStringList{"B", "A"}
                                 << QStringList{"B/d.mobi", "A/a.mobi"};
    QTest::newRow("several extensions entered")
        << "epub, mobi" << QStringList{"A"} << QStringList{"A/a.mobi", "A/sub/b.epub"};
    // * also takes the extensionless c, but .hidden and ~tmp.mobi are still left out.
    QTest::newRow("every file") << "*" << QStringList{"A"}
                                << QStringList{"A/a.mobi", "A/sub/b.epub", "A/sub/deeper/c"};
    QTest::newRow("an extension no file has")
        << "azw3" << QStringList{"A", "one.txt"} << QStringList{"one.txt"};
    // A dropped file is taken even with a leading ~, and a file dropped twice is listed twice.
    QTest::newRow("same file twice, any extension, ~ included")
        << QString() << QStringList{"~tmp.mobi", "one.txt", "one.txt"}
        << QStringList{"~tmp.mobi", "one.txt", "one.txt"};
    // Paths that no longer exist, file or folder, are dropped silently.
    QTest::newRow("a path that vanished during the drag")
        << QString() << QStringList{"gone.mobi", "two.mobi", "gone/"} << QStringList{"two.mobi"};
    QTest::newRow("folder below it named in any script")
        << QString() << QStringList{"C"} << QStringList{QStringLiteral("C/Müller – Книги/k.mobi")};
    QTest::newRow("folder dropped with a trailing separator")
        << "*" << QStringList{"A/sub/"} << QStringList{"A/sub/b.epub", "A/sub/deeper/c"};
}

void FileDropTest::addsDroppedFilesAndFoldersInOrder() {
    QFETCH(QString, extensions);
    QFETCH(QStringList, dropped);
    QFETCH(QStringList, expected);
    // An empty column stores nothing, leaving the default.
    if (!extensions.isEmpty())
        test::storeSetting(QStringLiteral("Extension"), extensions);
    const DragOutcome outcome = dragAndDrop(listArea(), *fileList(fixture_->below(dropped)));
    QVERIFY(outcome.entered && outcome.moved && outcome.dropped);
    // The folder listing may finish after the drop event returns, hence the waiting comparison.
    QTRY_COMPARE(fixture_->items(), fixture_->below(expected));
}

void FileDropTest::refusesWhatIsNoFileList_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("text") << "text";
    QTest::newRow("image") << "image";
    QTest::newRow("web address") << "web";
    QTest::newRow("files mixed with a web address") << "mixed";
    QTest::newRow("items dragged from another list") << "items";
}

void FileDropTest::refusesWhatIsNoFileList() {
    QFETCH(QString, kind);
    QMimeData data;
    // In the mixed row one web address rejects the whole drag, the local file included.
    const QUrl web(QStringLiteral("https://example.org/book.mobi"));
    if (kind == "text")
        data.setText(fixture_->root() + "/one.txt");
    else if (kind == "image")
        data.setImageData(QImage(4, 4, QImage::Format_RGB32));
    else if (kind == "web")
        data.setUrls({web});
    else if (kind == "mixed")
        data.setUrls({QUrl::fromLocalFile(fixture_->root() + "/one.txt"), web});
    else
        data.setData("application/x-qabstractitemmodeldatalist", QByteArray(8, '\0'));

    const DragOutcome outcome = dragAndDrop(listArea(), data);
    QVERIFY(!outcome.entered && !outcome.moved && !outcome.dropped);
    // Lets any deferred add run before the list is checked for being empty.
    QCoreApplication::processEvents();
    QCOMPARE(fixture_->items(), QStringList());
}

void FileDropTest::keepsTheOrderOfADropThatArrivesWhileAdding() {
    // The folder scan lets the window handle events; a second drop handled
    // then waits until the first one is complete.
    const auto second = fileList(fixture_->below({"two.mobi"}));
    bool secondDropped = false;
    // The zero-delay timer fires the second drop from the event loop while the first drop is
    // listing folder B.
    QTimer::singleShot(0, this, [&] { secondDropped = dragAndDrop(listArea(), *second).dropped; });
    dragAndDrop(listArea(), *fileList(fixture_->below({"B", "one.txt"})));
    // two.mobi comes last, after one.txt, so the second drop waits for the whole first drop and
    // not just its folder.
    QTRY_COMPARE(fixture_->items(), fixture_->below({"B/d.mobi", "one.txt", "two.mobi"}));
    // The second drop was accepted, not refused for arriving while the window was busy.
    QVERIFY(secondDropped);
}

// While a dropped folder is listed the window is busy as with any folder add:
// nothing is removed, and neither a folder add nor a run starts in it.
void FileDropTest::droppedFolderIsListedAsAFolderAdd() {
    Form1& form = *fixture_->form;
    // Gives the clear button something it could remove.
    inputlist::append(*form.ListView1, fixture_->root() + "/two.mobi");
    test::OnceWhileBusy duringListing(form, [&] {
        form.PushButton6->click();
        form.PushButton4->click();
        form.PushButton2->click();
    });
    // Started before the drop, so the action runs at the first tick during the listing.
    duringListing.start();
    dragAndDrop(listArea(), *fileList(fixture_->below({"B"})));
    // two.mobi survives the clear; the add folder asked nothing, as cleanup checks.
    QTRY_COMPARE(fixture_->items(), fixture_->below({"two.mobi", "B/d.mobi"}));
    QVERIFY(duringListing.acted);
    QVERIFY(!isBusy(form));
}

QTEST_MAIN(FileDropTest)
#include "tst_filedrop.moc"
