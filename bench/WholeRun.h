#pragma once

#include <string>

/// `--whole` among the arguments: the whole-run measurements instead of the micro-benchmarks.
bool isWholeRun(int argc, char** argv);
/// Runs them and prints the table and the JSON lines; 0 when every run ended as it should.
int runWholeBenchmarks(int argc, char** argv, const std::string& machine);
