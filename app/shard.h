#pragma once

#include <QString>
#include <optional>

namespace quillbrook {

// One of several shares of a library: the index-th (1 to count) of count.
struct Shard {
    int index = 1;
    int count = 1;
};

// "K/N" with 1 <= K <= N; nothing for any other text.
std::optional<Shard> readShard(const QString& text);

// The name a book is shared out by: its path relative to the folder it was
// found in, or its file name when it was given on its own. Machines that mount
// the library in different places, or list its folders in different orders,
// name each book the same.
QString shardName(const QString& path, const QString& baseFolder);

// Whether the book of that name belongs to the share. The name's UTF-8 bytes
// are hashed with 64-bit FNV-1a, which every machine computes alike, and the
// hash modulo the count picks the share: every book lies in exactly one.
bool isInShard(const QString& name, const Shard& shard);

} // namespace quillbrook
