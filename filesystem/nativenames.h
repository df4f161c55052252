#pragma once

#include <QByteArray>
#include <QString>

namespace quillbrook {

// A file name as the system stores it, turned into text without losing a
// byte: valid UTF-8 as such, and every byte that is not part of valid UTF-8
// as a lone surrogate U+DC80 to U+DCFF of its own. So a name that is no
// valid UTF-8 never reads like another file's name (one with U+FFFD, say).
QString nameFromNative(const QByteArray& nativeName);

// Whether the text holds such a byte: its file cannot be named through the
// program's text paths, and is reported rather than opened.
bool hasUndecodableBytes(const QString& name);

} // namespace quillbrook
