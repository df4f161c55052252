#include "process/processtable.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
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

bool readEntry(pid_t pid, ProcessEntry& entry) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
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

// The whole of a small file of /proc; empty when it cannot be read.
QByteArray readProcFile(const QByteArray& path, bool* missing = nullptr) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (missing)
        *missing = fd < 0 && errno == ENOENT;
    QByteArray text;
    if (fd < 0)
        return text;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, got);
    ::close(fd);
    return text;
}

enum class ChildList { Read, Gone, Unsupported };

// The children of every thread of a process, as the kernel lists them.
ChildList readChildren(pid_t pid, std::vector<pid_t>& children) {
    const QByteArray tasks = "/proc/" + QByteArray::number(pid) + "/task";
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(tasks.constData()), closedir);
    if (!folder)
        return ChildList::Gone;
    while (const dirent* task = readdir(folder.get())) {
        if (task->d_name[0] == '.')
            continue;
        bool missing = false;
        const QByteArray list = readProcFile(tasks + '/' + task->d_name + "/children", &missing);
        // The thread itself may have ended; only a kernel without the lists
        // lacks the file of a thread that is there.
        if (missing && ::access((tasks + '/' + task->d_name).constData(), F_OK) == 0)
            return ChildList::Unsupported;
        for (const QByteArray& child : list.split(' '))
            if (const int number = child.toInt(); number > 0)
                children.push_back(pid_t(number));
    }
    return ChildList::Read;
}

// One process to look below, and how far below root it lies.
struct PendingProcess {
    pid_t pid;
    int depth;
};

// The whole table's entries that lie below root.
std::vector<ProcessEntry> processesBelowInTable(pid_t root, int depth) {
    const std::vector<ProcessEntry> table = processTable();
    QMultiHash<pid_t, const ProcessEntry*> children;
    for (const ProcessEntry& entry : table)
        children.insert(entry.parent, &entry);
    std::vector<ProcessEntry> found;
    std::vector<PendingProcess> pending{{root, 0}};
    while (!pending.empty()) {
        const PendingProcess parent = pending.back();
        pending.pop_back();
        if (parent.depth == depth)
            continue;
        for (const ProcessEntry* child : children.values(parent.pid)) {
            found.push_back(*child);
            pending.push_back({child->pid, parent.depth + 1});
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
    std::vector<ProcessEntry> found;
    std::vector<PendingProcess> pending{{root, 0}};
    std::vector<pid_t> children;
    while (!pending.empty()) {
        const PendingProcess parent = pending.back();
        pending.pop_back();
        if (parent.depth == depth)
            continue;
        children.clear();
        if (readChildren(parent.pid, children) == ChildList::Unsupported)
            return processesBelowInTable(root, depth);
        for (const pid_t child : children) {
            ProcessEntry entry;
            if (!readEntry(child, entry))
                continue;
            found.push_back(entry);
            if (!entry.zombie)
                pending.push_back({child, parent.depth + 1});
        }
    }
    return found;
}

} // namespace quillbrook
