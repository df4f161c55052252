#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

namespace quillbrook::test {

// The MOBI types calibre writes: "old" (MOBI 6), "new" (KF8) and "both"
// (a hybrid file that holds the two).
inline const QStringList calibreMobiTypes{QStringLiteral("old"), QStringLiteral("new"),
                                          QStringLiteral("both")};

// Converts a book (HTML or MOBI) into a MOBI file of the given type with the
// real calibre. Returns what went wrong, or an empty text.
QString makeMobiWithCalibre(const QString& input, const QString& mobi, const QString& mobiType);

// The same for the benchmarks, which have no test to fail: a book that cannot
// be made ends the program with what went wrong.
void makeMobiOrExit(const QString& input, const QString& mobi, const QString& mobiType);

// Writes an HTML page of the title and body as NAME.html in the folder and
// makes a hybrid MOBI file NAME.mobi of it; returns the MOBI file's path. A
// book that cannot be made ends the program.
QString makeHybridBookOrExit(const QDir& folder, const QString& name, const QString& title,
                             const QString& body);

} // namespace quillbrook::test
