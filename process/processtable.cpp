#include "process/processtable.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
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

} // namespace quillbrook
