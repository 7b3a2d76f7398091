/*
 * Measures the engine's per-frame overhead with many small components and counts heap allocations
 * per frame. Setup and warm-up frames run before the counter is first read, so only steady-state
 * frames enter the figure.
 */
#include <benchmark/benchmark.h>

#include "tests/support/AllocationCounter.h"
#include "platform/core/Engine.h"

namespace {

/// A component with a little per-frame work, the shape of most game components.
class Spinner : public ds::Component {
public:
    float angle = 0.0f;

protected:
    // Scaled by the frame's time, so it turns 90 per simulated second: 1.5 in a frame of 1/60 s.
    void onFrame() override { angle += 90.0f * engine().time().deltaTime(); }
};

void frameWithThousandComponents(benchmark::State& state) {
    ds::Engine engine;
    const auto objects = static_cast<int>(state.range(0));
    for (int i = 0; i < objects; ++i) engine.createObject("spinner").addComponent<Spinner>();
    // Warm up: starts, first-frame growth of internal lists.
    for (int i = 0; i < 10; ++i) engine.runFrame(1.0f / 60.0f);

    const std::uint64_t allocationsBefore = ds::test::allocationCount();
    std::uint64_t frames = 0;
    for (auto _ : state) {
        engine.runFrame(1.0f / 60.0f);
        ++frames;
    }
    const std::uint64_t allocations = ds::test::allocationCount() - allocationsBefore;
    // The divisor falls back to 1 so that a run without iterations doesn't divide by zero.
    state.counters["allocations_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(frames > 0 ? frames : 1));
    // Reading one result back keeps the components' work observable to the optimiser.
    benchmark::DoNotOptimize(engine.findObjectOfType<Spinner>()->angle);
}
BENCHMARK(frameWithThousandComponents)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
