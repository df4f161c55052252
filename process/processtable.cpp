#include "process/processtable.h"

#include <QByteArray>
#include <QDir>
#include <QHash>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <unistd.h>

namespace quillbrook {

namespace {

// The fields of /proc/<pid>/stat after the command name, which is in
// parentheses and may itself hold spaces and parentheses: state (3), parent
// (4), group (5), ... resident pages (24).
constexpr int stateField = 3;
constexpr int parentField = 4;
constexpr int groupField = 5;
constexpr int residentPagesField = 24;

// The whole of a small file of /proc; empty when it cannot be read.
QByteArray readProcFile(const QByteArray& path) {
    QByteArray text;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, got);
    ::close(fd);
    return text;
}

bool readEntry(pid_t pid, ProcessEntry& entry) {
    const QByteArray line = readProcFile("/proc/" + QByteArray::number(pid) + "/stat");
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0)
        return false;
    const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
    // Field 3 is the first after the name.
    const auto field = [&](int number) { return fields.value(number - stateField); };
    if (fields.size() <= residentPagesField - stateField)
        return false;
    static const qint64 pageSize = sysconf(_SC_PAGESIZE);
    entry = {pid, pid_t(field(parentField).toInt()), pid_t(field(groupField).toInt()),
             field(stateField) == "Z", field(residentPagesField).toLongLong() * pageSize};
    return true;
}

// Whether the kernel lists each thread's children (a kernel built without
// them lacks the file even for the program's own first thread).
bool kernelListsChildren() {
    static const bool listed =
        ::access(("/proc/self/task/" + QByteArray::number(getpid()) + "/children").constData(),
                 F_OK) == 0;
    return listed;
}

using ChildrenOf = std::function<std::vector<ProcessEntry>(pid_t)>;

// The children of every thread of a process, as the kernel lists them.
std::vector<ProcessEntry> listedChildren(pid_t pid) {
    std::vector<ProcessEntry> children;
    const QByteArray tasks = "/proc/" + QByteArray::number(pid) + "/task/";
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(tasks.constData()), closedir);
    if (!folder)
        return children;
    while (const dirent* task = readdir(folder.get())) {
        if (task->d_name[0] == '.')
            continue;
        for (const QByteArray& child :
             readProcFile(tasks + task->d_name + "/children").split(' ')) {
            ProcessEntry entry;
            if (const int number = child.toInt(); number > 0 && readEntry(pid_t(number), entry))
                children.push_back(entry);
        }
    }
    return children;
}

// One process to look below, and how far below root it lies.
struct PendingProcess {
    pid_t pid;
    int depth;
};

// The processes below root, down to depth, as childrenOf finds each one's children.
std::vector<ProcessEntry> walkBelow(pid_t root, int depth, const ChildrenOf& childrenOf) {
    std::vector<ProcessEntry> found;
    std::vector<PendingProcess> pending{{root, 0}};
    while (!pending.empty()) {
        const PendingProcess parent = pending.back();
        pending.pop_back();
        if (parent.depth == depth)
            continue;
        for (const ProcessEntry& child : childrenOf(parent.pid)) {
            found.push_back(child);
            if (!child.zombie)
                pending.push_back({child.pid, parent.depth + 1});
        }
    }
    return found;
}

} // namespace

std::vector<ProcessEntry> processTable() {
    std::vector<ProcessEntry> table;
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isNumber = false;
        const pid_t pid = pid_t(name.toInt(&isNumber));
        ProcessEntry entry;
        if (isNumber && pid > 0 && readEntry(pid, entry))
            table.push_back(entry);
    }
    return table;
}

std::vector<ProcessEntry> processesBelow(pid_t root, int depth) {
    if (kernelListsChildren())
        return walkBelow(root, depth, listedChildren);
    QMultiHash<pid_t, ProcessEntry> children;
    for (const ProcessEntry& entry : processTable())
        children.insert(entry.parent, entry);
    return walkBelow(root, depth, [&children](pid_t pid) {
        const QList<ProcessEntry> listed = children.values(pid);
        return std::vector<ProcessEntry>(listed.begin(), listed.end());
    });
}

} // namespace quillbrook
