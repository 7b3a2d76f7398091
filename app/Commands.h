#pragma once

#include <iosfwd>

namespace app {

/// Parses the command line and runs the subcommand. Returns the process exit status: 0 done,
/// 1 a failed check (absent key, unmet expectation), 2 bad arguments or input.
int runCommandLine(int argc, char** argv, std::ostream& out, std::ostream& err, bool (*stopRequested)());

}  // namespace app
