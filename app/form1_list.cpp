#include "app/form1.h"
#include "dialogs/busystate.h"
#include "filelist/addfiles.h"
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

namespace {

void PushButton6_Click(Form1& form) {
    HandledOperation op(form.dialogs(), form.lifetime(), locations::clearList);
    op.step(100, [&] {
        if (!isBusy(form))
            inputlist::clear(*form.ListView1);
    });
}

void PushButton7_Click(Form1& form) {
    HandledOperation op(form.dialogs(), form.lifetime(), locations::loadSamples);
    op.step(100, [&] { LoadSampleFiles(*form.ListView1, form.dialogs(), form.programFolder()); });
}

} // namespace

void Form1::connectListCommands() {
    // The gestures belong to the list and go with it.
    new ListGestures(*ListView1, *this,
                     programFolder() + pathSeparator + QStringLiteral("drag.ico"));
    connect(PushButton1, &QPushButton::clicked, this,
            [this] { PushButton1_Click(*ListView1, dialogs(), lifetime()); });
    connect(PushButton6, &QPushButton::clicked, this, [this] { PushButton6_Click(*this); });
    connect(PushButton7, &QPushButton::clicked, this, [this] { PushButton7_Click(*this); });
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
