#pragma once

#include <string>

namespace bench {

/// The window size the frame benchmarks draw at, "WxH" (`--size=WxH` on the command line).
std::string& frameSize();

/// Takes the benchmark binary's own options out of argv (before Google Benchmark reads the
/// rest); false with a message on `error` for a bad one.
bool takeOwnOptions(int& argc, char** argv, std::string& error);

}  // namespace bench
