#include "conversion/run/warmconverterkeeper.h"

#include "conversion/run/preparedconverter.h"
#include "conversion/run/runsettings.h"
#include "core/handledoperation.h"
#include "process/converterserver.h"

#include <QAbstractItemModel>
#include <utility>

namespace quillbrook {

namespace {

// A value that is not a truth counts as False, as for a run.
bool warmConverterWanted() {
    return readRunSettings().warmConverter;
}

} // namespace

WarmConverterKeeper::WarmConverterKeeper(const QAbstractItemModel& list,
                                         const ProgramLifetime& lifetime, QString programFolder,
                                         std::chrono::milliseconds idleLimit, QObject* parent)
    : QObject(parent), list_(list), lifetime_(lifetime), programFolder_(std::move(programFolder)) {
    idle_.setSingleShot(true);
    idle_.setInterval(idleLimit);
    connect(&idle_, &QTimer::timeout, this, &WarmConverterKeeper::drop);
    connect(&list, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parent, int first, int last) {
                if (!parent.isValid())
                    booksInserted(first, last);
            });
    connect(&list, &QAbstractItemModel::rowsRemoved, this, &WarmConverterKeeper::listShrank);
    connect(&list, &QAbstractItemModel::modelReset, this, &WarmConverterKeeper::listShrank);
}

WarmConverterKeeper::~WarmConverterKeeper() {
    end();
}

// Only the list's first book starts it: a run that took the converter over
// leaves the list full, and the next run prepares its own as before.
void WarmConverterKeeper::booksInserted(int first, int last) {
    if (list_.rowCount() != last - first + 1 || asked_)
        return;
    asked_ = true;
    // After the add that listed the book, not inside it.
    QTimer::singleShot(0, this, &WarmConverterKeeper::prepare);
}

void WarmConverterKeeper::listShrank() {
    if (list_.rowCount() == 0)
        drop();
}

void WarmConverterKeeper::prepare() {
    if (!std::exchange(asked_, false) || ended_ || kept_ || list_.rowCount() == 0 ||
        lifetime_.ended() || !warmConverterWanted())
        return;
    auto prepared = std::make_unique<PreparedConverter>();
    if (!prepared->prepare(programFolder_, lifetime_, readRunSettings()).isEmpty() ||
        !prepared->server())
        return;
    // A server that fails here goes with its folder, once its signal is over;
    // a run then prepares its own.
    connect(prepared->server(), &ConverterServer::failed, this, &WarmConverterKeeper::drop,
            Qt::QueuedConnection);
    connect(prepared->server(), &ConverterServer::serverLost, this, &WarmConverterKeeper::drop,
            Qt::QueuedConnection);
    kept_ = std::move(prepared);
    idle_.start();
}

std::unique_ptr<PreparedConverter> WarmConverterKeeper::take() {
    asked_ = false;
    const auto serving = [](const ConverterServer& server) {
        return server.isStarting() || server.isReady();
    };
    if (kept_ && (!serving(*kept_->server()) || !warmConverterWanted()))
        drop();
    if (!kept_)
        return nullptr;
    idle_.stop();
    disconnect(kept_->server(), nullptr, this, nullptr);
    return std::move(kept_);
}

void WarmConverterKeeper::end() {
    ended_ = true;
    drop();
}

void WarmConverterKeeper::drop() {
    asked_ = false;
    idle_.stop();
    kept_.reset();
}

} // namespace quillbrook
