#pragma once

#include <QString>
#include <optional>

namespace quillbrook {

struct InputOutcome;

// How far a run has come, as the window tells it: the books ended of those
// taken, how many of them were converted, failed and skipped, and the time
// left, estimated from the books ended so far.
class RunProgress {
public:
    // A book has ended so many milliseconds into the run.
    void bookEnded(const InputOutcome& outcome, qint64 elapsedMs);

    // The time left for the rest of the books, once two books have been
    // worked on (a skipped book takes no time and tells nothing of the rest).
    std::optional<qint64> millisecondsLeft(int taken) const;
    // "12 of 380 books: 10 converted, 1 failed, 1 skipped, about 5 min left".
    QString summary(int taken) const;

    int ended() const { return ended_; }

private:
    int ended_ = 0;
    int converted_ = 0;
    int failed_ = 0;
    int skipped_ = 0;
    int stopped_ = 0;
    qint64 lastEndMs_ = 0;
};

// "less than a minute left", "about 5 min left", "about 2 h 05 min left".
QString timeLeftText(qint64 milliseconds);

} // namespace quillbrook
