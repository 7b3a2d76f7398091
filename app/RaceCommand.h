#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "app/GameRuntime.h"

namespace CLI {
class App;
}

namespace app {

/// `dunestrike race`: one level headless, from the selection keys to the end screen.
struct RaceOptions {
    int map = 0;
    int track = 0;
    std::optional<int> car;             ///< "CarID" is written only when given
    std::string driver = "autopilot";   ///< autopilot | idle
    double maxSeconds = 900.0;          ///< game seconds before the run counts as a timeout
    bool json = false;
    bool timing = false;  ///< wall time in the report too (it always goes to stderr)
    /// The rivals are taken off the course before the countdown: the player's car is timed on its
    /// own pace, with no traffic to pass or be blocked by.
    bool noRivals = false;
};

/// Adds the subcommand's options to `race`.
void addRaceOptions(CLI::App& race, RaceOptions& options);

/// Runs the race and prints its end screen (or one JSON object). Exit status: 0 completed,
/// 1 failed, 3 timeout, 2 bad arguments or data, 4 the result could not be saved (whatever the
/// outcome; the report still shows it). A race stopped by a signal reports "interrupted".
int runRace(const RuntimeOptions& runtimeOptions, const RaceOptions& options, std::ostream& out, std::ostream& err,
            bool (*stopRequested)());

}  // namespace app
