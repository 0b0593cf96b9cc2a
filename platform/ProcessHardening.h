#pragma once

namespace qm {

// Keeps a crash from writing the process memory (and with it the master
// password or keys) to disk: the process is marked non-dumpable, which also
// keeps other processes of the same user from reading its memory, and the
// core file limit is set to zero. Release builds call it first thing in main;
// a debug build leaves both alone so a developer can attach a debugger.
// Returns false when the system refused either step.
bool hardenProcess();

// The same steps, unconditionally (what hardenProcess does in release builds).
bool forbidCoreDumps();

}  // namespace qm
