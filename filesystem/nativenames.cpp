/*
 * Turns the bytes of a native file name into text that keeps every byte, and later spots the bytes
 * that could not be decoded. Valid runs of UTF-8 are decoded as they are, and each stray byte
 * becomes one lone low surrogate.
 */
#include "filesystem/nativenames.h"

#include <QFile>

namespace quillbrook {

namespace {

constexpr char16_t escapedByteBase = 0xDC00;
constexpr int longestCharacter = 4;

// The length of the one character of valid UTF-8 that begins at the offset,
// or 0 when none does.
qsizetype characterLength(const QByteArray& bytes, qsizetype offset) {
    // Tries lengths 1 to 4 and takes the first slice that is valid UTF-8. For example, C3 A9 fails
    // at length 1 and passes at 2. A sequence cut short by the end of the bytes gives 0.
    for (qsizetype length = 1; length <= longestCharacter && offset + length <= bytes.size();
         ++length)
        if (QByteArrayView(bytes).sliced(offset, length).isValidUtf8())
            return length;
    return 0;
}

} // namespace

QString nameFromNative(const QByteArray& nativeName) {
    if (nativeName.isValidUtf8())
        return QFile::decodeName(nativeName);
    // Valid stretches are flushed through takeValid only when a stray byte interrupts them, and
    // once more at the end.
    QString name;
    qsizetype validStart = 0;
    const auto takeValid = [&](qsizetype end) {
        name += QString::fromUtf8(nativeName.constData() + validStart, end - validStart);
    };
    for (qsizetype offset = 0; offset < nativeName.size();) {
        const qsizetype length = characterLength(nativeName, offset);
        if (length > 0) {
            offset += length;
            continue;
        }
        takeValid(offset);
        // The quint8 cast keeps a signed char from going negative. For example, byte 0xFF maps to
        // U+DCFF, where a signed -1 would give U+DBFF, a high surrogate.
        name += QChar(char16_t(escapedByteBase + quint8(nativeName[offset])));
        validStart = ++offset;
    }
    takeValid(nativeName.size());
    return name;
}

bool hasUndecodableBytes(const QString& name) {
    // A correct pair of high and low surrogates is stepped over whole, so only a low surrogate
    // without its high half counts as an escaped byte.
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i].isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate())
            ++i;
        else if (name[i].isLowSurrogate())
            return true;
    }
    return false;
}

} // namespace quillbrook
