#pragma once

#include <QByteArray>

namespace quillbrook {

// The pattern with each 'X' in it replaced by a random letter or digit, as
// mkdtemp fills its pattern; the randomness is the system's, so that no one
// can foresee the name.
QByteArray withRandomLetters(QByteArray pattern);

} // namespace quillbrook
