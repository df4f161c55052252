#include "app/form1.h"
#include "filelist/addfiles.h"
#include "filelist/clearlist.h"
#include "filelist/inputlist.h"
#include "filelist/listgestures.h"
#include "filelist/samples.h"
#include "filesystem/paths.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace quillbrook {

void Form1::connectListCommands() {
    // The gestures belong to the list and go with it.
    new ListGestures(*ListView1, *this,
                     programFolder() + pathSeparator + QStringLiteral("drag.ico"));
    connectCommand(PushButton1, PushButton1_Click);
    connectCommand(PushButton6, PushButton6_Click);
    connectCommand(PushButton7, PushButton7_Click);
    connectBookCount();
}

// Counted once the list has changed and the window is back in its event loop:
// a folder add puts in many books one after another.
void Form1::connectBookCount() {
    auto* recount = new QTimer(this);
    recount->setSingleShot(true);
    recount->setInterval(0);
    connect(recount, &QTimer::timeout, this, [this] {
        const int books = inputlist::count(*ListView1);
        BookCount->setText(
            books == 0 ? QString()
                       : QCoreApplication::translate("Quillbrook", "%n books", nullptr, books));
    });
    const QAbstractItemModel* model = ListView1->model();
    const auto start = [recount] { recount->start(); };
    connect(model, &QAbstractItemModel::rowsInserted, recount, start);
    connect(model, &QAbstractItemModel::rowsRemoved, recount, start);
    connect(model, &QAbstractItemModel::modelReset, recount, start);
}

} // namespace quillbrook
