#pragma once

#include <iosfwd>

namespace app {

class WindowCommands;

/// Parses the command line and runs the subcommand. Returns the process exit status: 0 done,
/// 1 a failed check (absent key, unmet expectation, a failed race), 2 bad arguments or input
/// (one line on `err`), 3 a race timeout, 4 not saved (the store could only be read, a write
/// failed, or another copy of the game holds the store).
/// The window commands (play, screenshot, track) are `window`'s: run here, or handed to the window
/// binary.
int runCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err, bool (*stopRequested)(),
                   WindowCommands& window);
/// With the window commands run in this process: the window binary and the tests (defined with
/// them, in the window binary's library).
int runCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err, bool (*stopRequested)());

}  // namespace app
