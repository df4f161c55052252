// How a run is stopped: by the user's answer to the stop question, or
// abandoned when the window closes.
#include "conversion/reasons/plainreasons.h"
#include "conversion/run/conversionrun.h"

#include <QCoreApplication>
#include <utility>

namespace quillbrook {

namespace {

const char* const stopQuestion = QT_TRANSLATE_NOOP(
    "Quillbrook", "Stop converting? The files being converted now are stopped, and the files not "
                  "yet started are not converted.");

} // namespace

// The stop question; the run does not finish while it is asked.
bool ConversionRun::userStops() {
    phase_ = Phase::asking;
    bool stopping = false;
    op_.step(218, [&] {
        stopping = frontEnd_->confirmStop(QCoreApplication::translate("Quillbrook", stopQuestion));
    });
    if (phase_ == Phase::asking)
        phase_ = Phase::converting;
    return stopping;
}

void ConversionRun::askToStop() {
    if (phase_ != Phase::converting)
        return;
    const bool stopping = userStops();
    if (phase_ == Phase::abandoned)
        return;
    if (stopping)
        op_.step(220, [&] { stop(); });
    advance();
}

// Once the run no longer converts, only its final message or its last ends
// are left, and the window may close; while the question is open it stays.
bool ConversionRun::mayClose() {
    if (phase_ == Phase::asking)
        return false;
    if (phase_ != Phase::converting)
        return true;
    if (userStops() || phase_ == Phase::abandoned)
        return true;
    advance();
    return false;
}

// Stopped inputs keep what was at their output path: their staged files go.
void ConversionRun::stop() {
    phase_ = Phase::stopped;
    for (const int position : stopRunning()) {
        outcomeOf(position).error = stoppedByUserReason();
        tellFinished(position);
    }
    for (; nextPosition_ <= frontEnd_->itemCount(); ++nextPosition_) {
        op_.step(146, [&] { outcomeOf(nextPosition_).input = frontEnd_->itemText(nextPosition_); });
        outcomeOf(nextPosition_).error = notStartedReason();
        tellFinished(nextPosition_);
    }
}

// A conversion whose end is being judged may be waiting under an open dialog
// further down the stack: it stays, and reports its end as it does.
std::vector<int> ConversionRun::stopRunning() {
    std::vector<int> stopped;
    for (auto it = running_.begin(); it != running_.end();) {
        if ((*it)->stop()) {
            stopped.push_back((*it)->position());
            it = running_.erase(it);
        } else {
            ++it;
        }
    }
    return stopped;
}

// No step runs any more, so nothing here is one.
void ConversionRun::abandon() {
    const bool finished = phase_ == Phase::finished;
    phase_ = Phase::abandoned;
    stallWatch_.stop();
    stopRunning();
    converter_.remove();
    if (!finished)
        frontEnd_->endBusy();
    frontEnd_->setCurrentRun(nullptr);
}

} // namespace quillbrook
