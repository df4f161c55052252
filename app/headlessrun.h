#pragma once

#include "app/jsonreport.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace quillbrook {

struct CommandLineRequest;
struct ConvertRequest;
class ConversionRun;
class PrintingDialogs;
class ProgramLifetime;

// quillbrook --convert: builds the input list from the request's paths (and
// its list of files) as the command line does for the window, keeps the
// request's share of it, runs the same conversion run with no window, prints
// a line per book on standard error as it ends (or a JSON object on standard
// output) and the final message on standard output, and returns the
// program's exit status: 0 when every book was converted or skipped, 1 when
// one was not (or the program itself reported a failure), 2 when the list of
// files cannot be read, 128 plus the signal's number when SIGTERM, SIGINT or
// SIGHUP ended the run, after its converters have ended and its working
// folder is gone. Needs a QCoreApplication and no display. The window's
// settings are neither read nor written.
int convertWithoutWindow(const CommandLineRequest& request);

// Books in the order they are taken, each with the folder it was found in
// (empty for a book given on its own).
struct HeadlessInputs {
    QStringList paths;
    QStringList baseFolders;

    void append(const QString& path, const QString& baseFolder);
};

// The books the request's paths give, as the window's list would get them:
// files as given, folders with the files of their trees that have one of
// the request's extensions; only those of the request's share when it names
// one. A failure is printed and ends that path only; the listing stops when
// the program ends.
HeadlessInputs headlessInputsOf(const QStringList& paths, const ConvertRequest& request,
                                PrintingDialogs& dialogs, const ProgramLifetime& lifetime);

// Conversion runs without a window, one after another: books given while a
// run goes on join it, books given while none does start a new one. Each
// book's end is printed as the request asks, and each run's final message.
class HeadlessConversions {
public:
    HeadlessConversions(const ConvertRequest& request, PrintingDialogs& dialogs,
                        const ProgramLifetime& lifetime);
    ~HeadlessConversions();

    // Starts a run over the books, even over none ("No files added.").
    void start(HeadlessInputs inputs);
    // The book joins the run going on, or starts a new one.
    void add(const QString& path, const QString& baseFolder);
    bool isGoing() const { return run_ != nullptr; }
    // Ends the run going on at once: its converters end, its folder goes.
    // With JSON, each book it had taken and not ended is reported stopped.
    void abandon();
    // Called each time a run has ended.
    void whenIdle(std::function<void()> idle) { idle_ = std::move(idle); }

    // How the books taken so far ended; those still going count nowhere.
    const BookCounts& counts() const { return counts_; }
    int taken() const { return taken_; }

private:
    class FrontEnd;
    void runChanged(ConversionRun* run);
    void reportCutOff(const HeadlessInputs& inputs);

    const ConvertRequest& request_;
    PrintingDialogs& dialogs_;
    const ProgramLifetime& lifetime_;
    // The run and its conversions go with it, ending whatever is still running.
    QObject runOwner_;
    ConversionRun* run_ = nullptr;
    std::shared_ptr<HeadlessInputs> inputs_;
    BookCounts counts_;
    // How many times each book of the run going on has ended so far.
    QHash<QString, int> ended_;
    int taken_ = 0;
    std::function<void()> idle_;
};

} // namespace quillbrook
