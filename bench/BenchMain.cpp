#include <string>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/WholeRun.h"

// Results are compared across machines, so every report says which one produced it.
int main(int argc, char** argv) {
    char host[256] = {};
    const std::string machine = gethostname(host, sizeof host - 1) == 0 ? host : "unknown";
    if (isWholeRun(argc, argv)) return runWholeBenchmarks(argc, argv, machine);
    benchmark::AddCustomContext("machine", machine);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
