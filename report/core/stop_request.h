#pragma once
// A stop asked for from outside the running work: a signal to the
// command-line tool. The signal handler only sets it; the engine's
// terminated test and the script interpreter read it, so a build, an export
// or a script that never ends comes to a stop at its next test.

// Async-signal-safe: a lock-free atomic store and nothing else.
void qpRequestStop() noexcept;
bool qpStopRequested() noexcept;
