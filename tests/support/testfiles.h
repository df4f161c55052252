#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace quillbrook::test {

// Writes the bytes to a new or emptied file; a failure fails the test.
void writeFile(const QString& path, const QByteArray& content);

// The whole content of a file, or "<unreadable>" when it cannot be read.
QByteArray readFile(const QString& path);

// The whole content of a file, or nothing when it cannot be read.
QByteArray readAll(const QString& path);

// The bytes an EPUB begins with: a zip whose first entry, stored, is
// "mimetype" holding "application/epub+zip"; then the given rest.
QByteArray epubShaped(const QByteArray& rest = {});

// A copy of a MOBI book whose header names the encryption type: 1 for the
// old Mobipocket DRM, 2 for Mobipocket's DRM. The header is the first record;
// the list of records starts at byte 78 of the Palm database and the
// encryption type is the header's seventh field.
QByteArray lockedCopy(QByteArray book, quint16 encryptionType = 2);

// The number of the failure the action raises (and its source), or 0.
int failureNumberOf(const std::function<void()>& action, QString* source = nullptr);

} // namespace quillbrook::test
