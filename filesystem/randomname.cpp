/*
 * Fills a name pattern with random letters and digits.
 */
#include "filesystem/randomname.h"

#include <QRandomGenerator>

namespace quillbrook {

QByteArray withRandomLetters(QByteArray pattern) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (char& character : pattern)
        if (character == 'X')
            character = letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))];
    return pattern;
}

} // namespace quillbrook
