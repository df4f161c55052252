/*
 * Prepares every child the program starts. setUpShell points a QProcess at /bin/sh with its output
 * discarded and passes it to setUpOwnGroup. setUpOwnGroup makes the program the sub-reaper and
 * installs a modifier that runs in the child: it gives the child a new process group, arms SIGKILL
 * for the program's death, and may swap in a standard input. killProcessGroup later ends that
 * whole group.
 */
#include "process/shelllaunch.h"

#include "process/subreaper.h"

#include <QProcess>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace quillbrook {

namespace {

// Runs in the child between fork and exec.
void detachIntoOwnGroup(pid_t parent) {
    // The child leads a group whose id is its own pid, which is why killProcessGroup can be given
    // the process id.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The program may have died before the signal was armed.
    if (getppid() != parent)
        _exit(127);
}

} // namespace

void killProcessGroup(qint64 group) {
    // A negative pid signals the whole group. A group of 0 is skipped, since kill(0) would signal
    // the program's own group.
    if (group > 0)
        ::kill(-static_cast<pid_t>(group), SIGKILL);
}

void setUpShell(QProcess& process, const QStringList& arguments) {
    process.setProgram(QStringLiteral("/bin/sh"));
    process.setArguments(arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    setUpOwnGroup(process);
}

void setUpOwnGroup(QProcess& process, int standardInput) {
    becomeSubreaper();
    const pid_t program = getpid();
    process.setStandardInputFile(QProcess::nullDevice());
    process.setChildProcessModifier([program, standardInput] {
        detachIntoOwnGroup(program);
        // The given descriptor replaces the empty input set above.
        if (standardInput >= 0)
            dup2(standardInput, STDIN_FILENO);
    });
}

QProcessEnvironment environmentWithTemporaryFolder(const QString& folder) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"TMPDIR", "TEMP", "TMP"})
        environment.insert(QLatin1String(name), folder);
    // The mark's value is this program's pid, so the stray sweep matches only its own converters
    // and not those of another running copy.
    environment.insert(QLatin1String(converterMarkName), QString::number(getpid()));
    return environment;
}

} // namespace quillbrook
