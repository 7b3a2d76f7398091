#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "platform/prefs/PrefStore.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWritesPerIteration = 10'000;

// One iteration is 10,000 committed writes, ints and floats mixed, to a real file: the cost of a
// settings screen or a career save hammering the store. Budget: well under a second in total.
void prefsCommittedWrites(benchmark::State& state) {
    std::string folder = (fs::temp_directory_path() / "dunestrike-prefs-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError(std::strerror(errno));
        return;
    }
    std::vector<std::string> keys;
    for (int i = 0; i < 200; ++i) keys.push_back(fmt::format("garage.car{:03}.tuning", i));

    auto store = ds::PrefStore::open(fs::path(folder) / "prefs.sqlite");
    int round = 0;
    for (auto _ : state) {
        // Values change every round, so no write is skipped as unchanged.
        ++round;
        for (int i = 0; i < kWritesPerIteration; ++i) {
            const std::string& key = keys[static_cast<std::size_t>(i) % keys.size()];
            if (i % 2 == 0) {
                store->setInt(key, round * kWritesPerIteration + i);
            } else {
                store->setFloat(key, static_cast<float>(round) + static_cast<float>(i) * 0.001f);
            }
        }
        benchmark::DoNotOptimize(store->writeFailing());
    }
    state.SetItemsProcessed(state.iterations() * kWritesPerIteration);
    if (store->writeFailing()) state.SkipWithError("writes failed; see the log");

    store.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
}
BENCHMARK(prefsCommittedWrites)->Unit(benchmark::kMillisecond);

}  // namespace
