#pragma once

#include <QtGlobal>
#include <sys/types.h>
#include <vector>

namespace quillbrook {

// One process as the system's process table shows it now.
struct ProcessEntry {
    pid_t pid = 0;
    pid_t parent = 0;
    pid_t group = 0;
    // Zombies have ended and only wait to be reaped.
    bool zombie = false;
    qint64 residentBytes = 0;
};

// Every process of the system now, read from /proc once; a process that ends
// while it is read is left out.
std::vector<ProcessEntry> processTable();

} // namespace quillbrook
