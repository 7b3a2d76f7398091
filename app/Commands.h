#pragma once

#include <iosfwd>

namespace app {

/// Parses the command line and runs the subcommand. Returns the process exit status: 0 done,
/// 1 a failed check (absent key, unmet expectation, a failed race), 2 bad arguments or input
/// (one line on `err`), 3 a race timeout, 4 not saved (the store could only be read, a write
/// failed, or another copy of the game holds the store).
int runCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err, bool (*stopRequested)());

}  // namespace app
