#pragma once

#include <QtGlobal>

namespace quillbrook {

// The program is the sub-reaper of everything it starts: a process that
// leaves its converter's process group, even into a session of its own
// (setsid), and whose parent ends, becomes the program's own child instead of
// init's, so that it cannot outlive the run unseen.
//
// Every converter and warm converter the program starts is remembered while
// it runs (rememberConverter, forgetConverter), and each gets the mark
// converterMarkName in its environment. A child of the program that carries
// the mark and is none of those running is a stray: something a converter
// started that outlived it.

// The environment variable that marks the processes of the program's converters.
inline constexpr char converterMarkName[] = "QUILLBROOK_CONVERTER_OF";

// Makes the program the sub-reaper; done once, before its first converter starts.
void becomeSubreaper();

void rememberConverter(qint64 pid);
void forgetConverter(qint64 pid);

// Ends every stray among the program's own children with everything below
// it, and reaps those ended before. Called at each book's end.
void endStrays();

// At the run's end, when no converter is left running: ends every marked
// process below the program, at any depth, and waits a little for them to be
// reaped.
void endStraysAndWait();

} // namespace quillbrook
