/*
 * Turns each book's outcome into the one-line JSON records of --json. statusOf reduces an outcome
 * to a BookStatus, which jsonBookLine names and BookCounts tallies for jsonSummaryLine. Every path
 * and reason goes through jsonString, so file names in any encoding keep all their bytes.
 */
#include "app/jsonreport.h"

#include "conversion/reasons/runoutcomes.h"

#include <QFile>

namespace quillbrook {

namespace {

// A value outside the four enumerators, for which the switch returns nothing, is named "failed".
const char* statusName(BookStatus status) {
    switch (status) {
    case BookStatus::converted:
        return "converted";
    case BookStatus::failed:
        return "failed";
    case BookStatus::skipped:
        return "skipped";
    case BookStatus::stopped:
        return "stopped";
    }
    return "failed";
}

// The length of the valid UTF-8 sequence that starts at the position, or 0.
qsizetype utf8SequenceAt(const QByteArray& bytes, qsizetype at) {
    // Bytes are read as unsigned, so the range checks below work where char is signed.
    const auto byte = [&](qsizetype i) { return quint8(bytes.at(i)); };
    const quint8 lead = byte(at);
    // The sequence's length, and the lowest code point it may carry (a lower
    // one is an overlong form).
    struct Form {
        qsizetype length;
        quint32 lowest;
    };
    // 0xC0 and 0xC1 are left out because they can only start overlong two-byte forms, and 0xF5 and
    // above because they would pass U+10FFFF. Continuation bytes and ASCII get length 0.
    const Form form = lead >= 0xC2 && lead <= 0xDF   ? Form{2, 0x80}
                      : lead >= 0xE0 && lead <= 0xEF ? Form{3, 0x800}
                      : lead >= 0xF0 && lead <= 0xF4 ? Form{4, 0x10000}
                                                     : Form{0, 0};
    const auto [length, lowest] = form;
    if (length == 0 || at + length > bytes.size())
        return 0;
    // 0x7F >> length keeps the lead's payload bits: 0x1F, 0x0F or 0x07. For C3 A9, (3 << 6) | 0x29
    // = 0xE9, which is at least 0x80, so the length is 2.
    quint32 codePoint = lead & (0x7F >> length);
    for (qsizetype i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
    }
    // Encoded surrogates such as ED A0 80 are rejected, as are overlong forms like E0 80 80, which
    // decodes to 0, below 0x800.
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    return codePoint >= lowest && codePoint <= 0x10FFFF && !surrogate ? length : 0;
}

QByteArray escaped(const char* form, unsigned value) {
    return QString::asprintf(form, value).toLatin1();
}

} // namespace

// converted is tested before skipped, so an outcome with both flags counts as converted; the stop
// test is reached only when neither is set.
BookStatus statusOf(const InputOutcome& outcome) {
    if (outcome.converted)
        return BookStatus::converted;
    if (outcome.skipped)
        return BookStatus::skipped;
    if (wasStopped(outcome))
        return BookStatus::stopped;
    return BookStatus::failed;
}

void BookCounts::count(BookStatus status) {
    switch (status) {
    case BookStatus::converted:
        ++converted;
        break;
    case BookStatus::failed:
        ++failed;
        break;
    case BookStatus::skipped:
        ++skipped;
        break;
    case BookStatus::stopped:
        ++stopped;
        break;
    }
}

// at moves one byte per step, except after a valid multi-byte sequence, where it moves the whole
// length and continue skips the ++at.
QByteArray jsonString(const QByteArray& bytes) {
    QByteArray json("\"");
    for (qsizetype at = 0; at < bytes.size();) {
        const quint8 byte = quint8(bytes.at(at));
        if (byte == '"' || byte == '\\') {
            json += '\\';
            json += char(byte);
        } else if (byte < 0x20 || byte == 0x7F) {
            json += escaped("\\u%04x", byte);
        } else if (byte < 0x80) {
            json += char(byte);
        } else if (const qsizetype length = utf8SequenceAt(bytes, at); length > 0) {
            json += bytes.mid(at, length);
            at += length;
            continue;
        } else {
            json += escaped("\\udc%02x", byte);
        }
        ++at;
    }
    return json + '"';
}

// QFile::encodeName gives the file system's bytes of each path. The seconds get three decimals, so
// 1.5 becomes 1.500.
QByteArray jsonBookLine(const InputOutcome& outcome, const QString& reason) {
    const BookStatus status = statusOf(outcome);
    const QByteArray reasonJson =
        status == BookStatus::converted ? QByteArray("null") : jsonString(reason.toUtf8());
    return "{\"input\":" + jsonString(QFile::encodeName(outcome.input)) +
           ",\"output\":" + jsonString(QFile::encodeName(outcome.output)) + ",\"status\":\"" +
           statusName(status) + "\",\"reason\":" + reasonJson +
           ",\"seconds\":" + QByteArray::number(outcome.seconds, 'f', 3) + "}\n";
}

// books is total(), the sum of the four counts.
QByteArray jsonSummaryLine(const BookCounts& counts) {
    return QString::asprintf("{\"summary\":true,\"books\":%d,\"converted\":%d,\"failed\":%d,"
                             "\"skipped\":%d,\"stopped\":%d}\n",
                             counts.total(), counts.converted, counts.failed, counts.skipped,
                             counts.stopped)
        .toLatin1();
}

} // namespace quillbrook
