#pragma once

#include <functional>
#include <iosfwd>

#include "app/GameRuntime.h"

namespace CLI {
class App;
}

namespace app {

/// `dunestrike career`: the whole game headless, played through the menu, the garage and the
/// races as a player would, from whatever progress the store holds.
struct CareerOptions {
    bool json = false;
    int maxFailuresInARow = 3;  ///< a level failed this often in a row ends the career
    /// Called after each race's line, its scene still live (benchmarks sample the memory there);
    /// not a command option.
    std::function<void(int racesSoFar)> afterRace;
    /// Called whenever a scene has been cleared and the next is not built yet, where what the
    /// career has left behind can be measured; not a command option.
    std::function<void(int racesSoFar)> sceneCleared;
};

void addCareerOptions(CLI::App& career, CareerOptions& options);

/// Plays until every level of every map is completed. Exit status: 0 all completed and the
/// self-checks held (wallet and unlock keys), 1 a level failed too often or a check failed,
/// 2 bad data, 4 progress not saved (the store could only be read or a write failed). An interrupt
/// stops at the next frame with the progress saved.
int runCareer(const RuntimeOptions& runtimeOptions, const CareerOptions& options, std::ostream& out,
              std::ostream& err, bool (*stopRequested)());

}  // namespace app
