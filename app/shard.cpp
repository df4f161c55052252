/*
 * Parses K/N shares and assigns each book to one share by hashing a name that does not depend on
 * where the library is mounted.
 */
#include "app/shard.h"

#include "filesystem/paths.h"

#include <QRegularExpression>

namespace quillbrook {

namespace {

// Each byte is XORed in before the multiply, which is what makes this FNV-1a. The product wraps at
// 64 bits.
quint64 fnv1a(const QByteArray& bytes) {
    quint64 hash = 14695981039346656037ULL;
    for (const char byte : bytes) {
        hash ^= quint8(byte);
        hash *= 1099511628211ULL;
    }
    return hash;
}

} // namespace

std::optional<Shard> readShard(const QString& text) {
    // At most nine digits, so toInt cannot overflow an int.
    static const QRegularExpression form(QStringLiteral(R"(^(\d{1,9})/(\d{1,9})$)"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const Shard shard{match.captured(1).toInt(), match.captured(2).toInt()};
    // Rejects 0/3 and 4/3. count ≥ 1 follows from 1 ≤ index ≤ count.
    if (shard.index < 1 || shard.index > shard.count)
        return std::nullopt;
    return shard;
}

QString shardName(const QString& path, const QString& baseFolder) {
    // The trailing separator keeps /lib from matching /library/x; mid then skips that one
    // character.
    if (!baseFolder.isEmpty() && path.startsWith(baseFolder + pathSeparator))
        return path.mid(baseFolder.size() + 1);
    return FileNameOf(path);
}

bool isInShard(const QString& name, const Shard& shard) {
    // index - 1 turns the 1-based share into the expected remainder.
    return fnv1a(name.toUtf8()) % quint64(shard.count) == quint64(shard.index - 1);
}

} // namespace quillbrook
