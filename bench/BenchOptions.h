#pragma once

#include <string>

namespace bench {

/// The window size the frame benchmarks draw at, "WxH" (`--size=WxH` on the command line).
std::string& frameSize();

/// Where the frame benchmarks append each timed frame's milliseconds and kind (`--frame-log=FILE`;
/// empty: nowhere), to tell slow frames that recur at the same point of the race from the noise
/// of a loaded machine.
std::string& frameLog();

/// Takes the benchmark binary's own options out of argv (before Google Benchmark reads the
/// rest); false with a message on `error` for a bad one.
bool takeOwnOptions(int& argc, char** argv, std::string& error);

}  // namespace bench
