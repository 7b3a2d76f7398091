/*
 * Starts the benchmark binary, choosing between two routes. A whole run is recognised first and
 * receives the untouched command line. Otherwise the binary's own options are stripped from argv,
 * and what remains goes to Google Benchmark, which would report them as unrecognised. The stripped
 * values sit in function-local statics that the benchmarks read later by reference.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/WholeRun.h"
#include "app/window/ScreenshotCommand.h"
#include "bench/BenchOptions.h"

namespace bench {

std::string& frameSize() {
    static std::string size = "1280x720";
    return size;
}

std::string& frameLog() {
    static std::string path;
    return path;
}

bool takeOwnOptions(int& argc, char** argv, std::string& error) {
    // Compacts argv in place, starting after the program name. With bench --size=800x600
    // --benchmark_filter=X, the filter moves from slot 2 to slot 1 and argc becomes 2.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        constexpr const char* kSize = "--size=";
        if (std::strncmp(argv[i], kSize, std::strlen(kSize)) == 0) {
            const std::string size = argv[i] + std::strlen(kSize);
            // The parse only validates here; the text itself is what gets stored.
            if (auto parsed = app::parseWindowSize(size); !parsed.ok()) {
                error = parsed.error().message;
                return false;
            }
            frameSize() = size;
            continue;
        }
        constexpr const char* kFrameLog = "--frame-log=";
        if (std::strncmp(argv[i], kFrameLog, std::strlen(kFrameLog)) == 0) {
            frameLog() = argv[i] + std::strlen(kFrameLog);
            if (frameLog().empty()) {
                error = "--frame-log needs a file name";
                return false;
            }
            continue;
        }
        argv[kept++] = argv[i];
    }
    argc = kept;
    // Keeps argv null-terminated at its new, possibly shorter length.
    argv[argc] = nullptr;
    return true;
}

}  // namespace bench

// Results are compared across machines, so every report says which one produced it.
int main(int argc, char** argv) {
    // Zero-filled and offered one byte short, so a truncated name still ends in a null.
    char host[256] = {};
    const std::string machine = gethostname(host, sizeof host - 1) == 0 ? host : "unknown";
    if (isWholeRun(argc, argv)) return runWholeBenchmarks(argc, argv, machine);
    benchmark::AddCustomContext("machine", machine);

    if (std::string error; !bench::takeOwnOptions(argc, argv, error)) {
        std::fprintf(stderr, "dunestrike_bench: %s\n", error.c_str());
        return 2;
    }
    // Added after the options are taken, so the report shows a size given by --size rather than
    // the default.
    benchmark::AddCustomContext("frame_size", bench::frameSize());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
