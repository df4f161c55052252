/*
 * Turns a name template into an EPUB's relative path, and checks a template before use.
 * nameTemplateProblem and templatedName both split text with forEachPiece; templatedName fills
 * each field through fieldValue and passes every "/"-separated part through safeNamePart, which
 * cuts to a UTF-8 byte limit with cutToBytes and strips the ends with trimmedForName.
 */
#include "conversion/output/nametemplate.h"

#include "mobicheck/bookmetadata.h"

#include <QCoreApplication>
#include <QStringList>

namespace quillbrook {

namespace {

// The longest name a Linux file system takes.
constexpr qsizetype mostNameBytes = 255;
// The file's part leaves room for ".epub" and a number up to " (9999)".
constexpr qsizetype mostFileStemBytes = mostNameBytes - 5 - 7;

// Fields nameTemplateProblem accepts; fieldValue has no case for series or series_index, so they
// reach its last line.
const QStringList fieldNames{
    QStringLiteral("title"),    QStringLiteral("author"),       QStringLiteral("authors"),
    QStringLiteral("series"),   QStringLiteral("series_index"), QStringLiteral("year"),
    QStringLiteral("language"), QStringLiteral("publisher"),    QStringLiteral("filename")};

QString orUnknown(const QString& value) {
    return value.isEmpty() ? QString::fromLatin1(unknownField) : value;
}

// MOBI headers have no record of a series, so {series} and {series_index}
// always read as unknown.
QString fieldValue(const QString& field, const BookMetadata& book, const QString& fileBaseName) {
    // A missing title reads as the file name, never as "Unknown".
    if (field == QLatin1String("title"))
        return book.title.isEmpty() ? fileBaseName : book.title;
    // value(0) gives an empty string when there are no authors, which then reads as "Unknown".
    if (field == QLatin1String("author"))
        return orUnknown(book.authors.value(0));
    if (field == QLatin1String("authors"))
        return orUnknown(book.authors.join(QStringLiteral(" & ")));
    if (field == QLatin1String("year"))
        return orUnknown(book.year);
    if (field == QLatin1String("language"))
        return orUnknown(book.language);
    if (field == QLatin1String("publisher"))
        return orUnknown(book.publisher);
    if (field == QLatin1String("filename"))
        return fileBaseName;
    return orUnknown({});
}

// Calls the action with each piece of the text: literal text, and the names
// of the fields between braces. False when a brace is left open.
template <typename Action> bool forEachPiece(const QString& text, Action action) {
    qsizetype at = 0;
    // Each search for "{" starts at at, the character after the last "}", so a "}" with no "{"
    // before it stays in the literal text.
    for (qsizetype open = text.indexOf(QLatin1Char('{')); open >= 0;
         open = text.indexOf(QLatin1Char('{'), at)) {
        // The first "}" after the "{" closes the field: "{a{b}" gives the field name "a{b".
        const qsizetype close = text.indexOf(QLatin1Char('}'), open);
        if (close < 0)
            return false;
        // Literal pieces can be empty: "{title}" gives "", then the field "title", then "".
        action(text.mid(at, open - at), false);
        action(text.mid(open + 1, close - open - 1), true);
        at = close + 1;
    }
    action(text.mid(at), false);
    return true;
}

bool isControl(QChar c) {
    return c.category() == QChar::Other_Control;
}

// Cut on a character boundary: never inside a character's UTF-8 bytes.
QString cutToBytes(const QString& text, qsizetype mostBytes) {
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= mostBytes)
        return text;
    qsizetype end = mostBytes;
    // Steps back over UTF-8 continuation bytes, then drops the whole character. With "aéb" and a
    // limit of 2, byte 2 continues "é", so end becomes 1 and "a" is kept.
    while (end > 0 && (static_cast<unsigned char>(bytes.at(end)) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
    return QString::fromUtf8(bytes);
}

QString trimmedForName(const QString& part) {
    // Dashes are removed only at the start; a trailing dash stays.
    qsizetype start = 0;
    while (start < part.size() &&
           (part.at(start) == QLatin1Char('-') || part.at(start) == QLatin1Char('.') ||
            part.at(start) == QLatin1Char(' ')))
        ++start;
    qsizetype end = part.size();
    while (end > start &&
           (part.at(end - 1) == QLatin1Char('.') || part.at(end - 1) == QLatin1Char(' ')))
        --end;
    return part.mid(start, end - start);
}

} // namespace

// Only the first unknown field is reported, and an unclosed brace is reported instead of any
// unknown field.
QString nameTemplateProblem(const QString& nameTemplate) {
    QString unknown;
    const bool closed = forEachPiece(nameTemplate, [&](const QString& piece, bool isField) {
        if (isField && unknown.isEmpty() && !fieldNames.contains(piece))
            unknown = QLatin1Char('{') + piece + QLatin1Char('}');
    });
    if (!closed)
        return QCoreApplication::translate("Quillbrook",
                                           "The name template has a { without its }.");
    if (!unknown.isEmpty())
        return QCoreApplication::translate("Quillbrook",
                                           "The name template names an unknown field, %1.")
            .arg(unknown);
    return {};
}

QString templatedName(const QString& nameTemplate, const BookMetadata& book,
                      const QString& fileBaseName) {
    QStringList parts;
    // Empty pieces are dropped, so "a//b" and a leading or trailing "/" make no empty folders.
    const QStringList pieces = nameTemplate.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        QString filled;
        forEachPiece(pieces.at(i), [&](const QString& piece, bool isField) {
            filled += isField ? fieldValue(piece, book, fileBaseName) : piece;
        });
        // Only the last piece is the file's own name and gets the smaller limit; folder parts may
        // use the full length.
        parts << safeNamePart(filled, i + 1 == pieces.size() ? mostFileStemBytes : mostNameBytes);
    }
    // Reached for an empty template or one made only of "/".
    if (parts.isEmpty())
        return safeNamePart(fileBaseName, mostFileStemBytes);
    return parts.join(QLatin1Char('/'));
}

QString safeNamePart(const QString& part, qsizetype mostBytes) {
    QString safe = part;
    for (QChar& c : safe) {
        if (c == QLatin1Char('/'))
            c = QLatin1Char('_');
        else if (isControl(c))
            c = QLatin1Char(' ');
    }
    // Trimmed before the cut so leading dots do not use up the byte budget, and again after it,
    // because a cut can leave a trailing dot or blank: "Title ." becomes "Title".
    safe = trimmedForName(cutToBytes(trimmedForName(safe.simplified()), mostBytes));
    return safe.isEmpty() ? QString::fromLatin1(unknownField) : safe;
}

} // namespace quillbrook
