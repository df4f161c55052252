#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>

class QAbstractItemModel;

namespace quillbrook {

class PreparedConverter;
class ProgramLifetime;

// The window's warm converter between runs: prepared in the background (a
// run folder of its own, the converter archive unpacked, the server loading
// calibre) when the input list first holds a book, so that "Start
// Converting" finds calibre loaded. The next run takes it over whole, folder
// and server, as if it had prepared them itself. It is ended, with its
// folder, when the list is emptied, when it has waited its idle limit, when the
// server fails, and when the window closes (end(), or the keeper's end). It
// is never more than the one server process while it waits, and nothing is
// prepared while "WarmConverter" is False.
class WarmConverterKeeper : public QObject {
    Q_OBJECT

public:
    // How long the window keeps a warm converter that no run has taken.
    static constexpr std::chrono::minutes windowIdleLimit{10};

    WarmConverterKeeper(const QAbstractItemModel& list, const ProgramLifetime& lifetime,
                        QString programFolder, std::chrono::milliseconds idleLimit,
                        QObject* parent = nullptr);
    ~WarmConverterKeeper() override;

    // The converter kept, for a run to take over; null when there is none, it
    // has failed, or "WarmConverter" no longer reads True (then it is ended).
    std::unique_ptr<PreparedConverter> take();
    // Ends the converter kept, if any, and prepares none any more.
    void end();

private:
    void booksInserted(int first, int last);
    void listShrank();
    void prepare();
    void drop();

    const QAbstractItemModel& list_;
    const ProgramLifetime& lifetime_;
    QString programFolder_;
    std::unique_ptr<PreparedConverter> kept_;
    QTimer idle_;
    // The list's first book asked for a converter that is not prepared yet;
    // a run that starts first, or an emptied list, cancels it.
    bool asked_ = false;
    bool ended_ = false;
};

} // namespace quillbrook
