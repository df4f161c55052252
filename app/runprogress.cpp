/*
 * Keeps a run's per-status counts and the time its last book ended. From these it derives an
 * estimate of the time left and the progress line.
 */
#include "app/runprogress.h"

#include "conversion/reasons/runoutcomes.h"

#include <QCoreApplication>

namespace quillbrook {

namespace {

// Fewer books worked on say too little about the rest.
constexpr int booksForAnEstimate = 2;

} // namespace

// Each ended book lands in exactly one counter, and skipped is tested first.
void RunProgress::bookEnded(const InputOutcome& outcome, qint64 elapsedMs) {
    ++ended_;
    if (outcome.skipped)
        ++skipped_;
    else if (outcome.converted)
        ++converted_;
    else if (wasStopped(outcome))
        ++stopped_;
    else
        ++failed_;
    lastEndMs_ = elapsedMs;
}

// The average time of a worked book (last end over worked) times the books not yet ended. With
// 120000 ms, 4 worked, 10 taken and 5 ended, that is 120000 × 5 / 4 = 150000. Any stopped book
// withholds the estimate.
std::optional<qint64> RunProgress::millisecondsLeft(int taken) const {
    const int worked = converted_ + failed_;
    if (worked < booksForAnEstimate || stopped_ > 0)
        return std::nullopt;
    return lastEndMs_ * qint64(std::max(taken - ended_, 0)) / worked;
}

QString RunProgress::summary(int taken) const {
    QString text =
        QCoreApplication::translate(
            "Quillbrook", "%1 of %n books: %2 converted, %3 failed, %4 skipped", nullptr, taken)
            .arg(ended_)
            .arg(converted_)
            .arg(failed_)
            .arg(skipped_);
    // The time left is added only while books remain.
    if (const auto left = millisecondsLeft(taken); left && ended_ < taken)
        text += QCoreApplication::translate("Quillbrook", ", %1").arg(timeLeftText(*left));
    return text;
}

QString timeLeftText(qint64 milliseconds) {
    // Rounds to the nearest minute: 29999 ms gives 0, so "less than a minute"; 90000 ms gives 2.
    const qint64 minutes = (milliseconds + 30'000) / 60'000;
    if (minutes < 1)
        return QCoreApplication::translate("Quillbrook", "less than a minute left");
    if (minutes < 60)
        return QCoreApplication::translate("Quillbrook", "about %1 min left").arg(minutes);
    // 125 minutes gives 2 h 05.
    return QCoreApplication::translate("Quillbrook", "about %1 h %2 min left")
        .arg(minutes / 60)
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace quillbrook
