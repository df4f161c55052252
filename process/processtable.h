#pragma once

#include <QtGlobal>
#include <limits>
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
// while it is read is left out, and no other can be missed.
std::vector<ProcessEntry> processTable();

// The processes below root now, down to the given depth (1: its children),
// found by following the kernel's list of each thread's children: the cost
// is that of the processes below root, not of every process on the machine.
// A kernel that keeps no such lists gets the whole table read instead. The
// lists are not read at one instant: a child may be missed while a sibling
// of it ends, so a caller that must see every process reads the whole table.
std::vector<ProcessEntry> processesBelow(pid_t root, int depth = std::numeric_limits<int>::max());

} // namespace quillbrook
