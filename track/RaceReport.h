#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/EngineInstance.h"

namespace ds {
class SceneObject;
}

namespace game {

class Speedometer;

/// The race in progress as the track's components see it: what they read of it (the cars, the
/// clock, whether the level is won) and what they report to it (a lap, a booster, the finish
/// rows, the end of the player's race). The race manager implements it; the track never knows
/// the race manager itself, so the race sits above the track and not beside it.
class RaceReport : public ds::Component {
    DS_COMPONENT(RaceReport)
public:
    /// The race of the current scene; empty once its scene is gone. The race manager sets it
    /// when it becomes the scene's one manager.
    static ds::EngineInstance<RaceReport> current;

    // --- What the track reads ---
    virtual ds::Ref<ds::SceneObject> playerCar() const = 0;
    /// Where the player's car started; the place to put it back before any checkpoint.
    virtual ds::SceneObject* startPoint() const = 0;
    virtual const std::vector<ds::Ref<ds::SceneObject>>& rivalCars() const = 0;
    /// Seconds of race so far (the race clock).
    virtual float raceClock() const = 0;
    virtual Speedometer* raceSpeedometer() const = 0;
    /// Whether the player has met the level's objectives so far.
    virtual bool levelPassed() const = 0;
    /// Whether the completion or failure screen has been asked for.
    virtual bool endScreenAsked() const = 0;
    /// How many rows the race end screen has.
    virtual std::int32_t raceRowCount() const = 0;

    // --- What the track reports ---
    virtual void lapPassed() = 0;
    virtual void boosterPicked() = 0;
    /// Writes a row of the race end screen; `paid` pays its rewards into the wallet.
    virtual void writeRaceRow(std::string position, std::string carName, std::string time, std::int32_t coins,
                              std::int32_t credits, std::int32_t row, bool paid) = 0;
    /// The player's race is over: the follow camera lets go and the clock stops.
    virtual void playerRaceOver() = 0;
    /// The end screen: completed when the level was passed, failed otherwise.
    virtual void showEndScreen() = 0;
};

}  // namespace game
