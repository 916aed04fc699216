// process_start.h -- the process's own settings, made once in main before any thread starts.
#pragma once

namespace dovrin {

// Opens /dev/null on whichever of fds 0, 1 and 2 is closed, so that no file of the game's gets one
// of them (a line written to stderr would land in it). Ends the process with status 1 when even
// /dev/null cannot be had.
void hold_standard_fds();

// Ignores SIGXFSZ and SIGPIPE for every thread to come: a file-size limit fails the write, which is
// reported as a full disk is, and a stderr whose reader has gone costs the line, never the status.
void ignore_write_signals();

}  // namespace dovrin
