#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"

namespace ds {
class Camera;
}

namespace game {

class Checking_CAR;

class Ads_Manager;

/// The finish line of a track: a trigger volume at the end of the course. When the player's car
/// leaves it the next level is unlocked, the car is brought to rest 2 s later and the race
/// manager is asked for the completion or failure screen. On a race level it also records every
/// car's time, derives the positions, writes the race result rows and pays the player's place.
class CarFinishLine : public ds::Component {
    DS_COMPONENT(CarFinishLine)
public:
    /// Car name → race-clock time (s) of its crossing, in the order of insertion; one per name.
    std::vector<std::pair<std::string, float>> carFinishingTimes;
    bool isRaceFinished = false;
    bool isGameFinished = false;
    bool isEntered = false;
    std::int32_t mapIndex = 0;
    std::int32_t levelIndex = 0;
    ds::Ref<ds::Camera> finishCamera;
    ds::Ref<Ads_Manager> admanager;
    bool isAI_Level = false;
    std::int32_t coinReward = 0;
    std::int32_t creditReward = 0;
    std::int32_t carPosition = 0;

    /// Saves 3 under [map]"LEVEL"[level] and `levelIndex` under [map]"LevelID", then flushes.
    void EndOfLevel(std::int32_t mapIndex, std::int32_t levelIndex);
    /// Saves 3 under "MAP"[m] (the argument is a map index), then flushes.
    void MapFinished(std::int32_t levelIndex);
    /// The race position of a name: its place among the recorded non-zero times, or their
    /// number + 1 when it has none.
    std::int32_t GetCarPosition(const std::string& carName) const;
    /// Writes the race rows for a crossing car. Who is the player is told by the car that
    /// crossed (its trigger), never by its name: a player may be named like a rival.
    void DisplayPositionAndTime(const std::string& carName, const std::string& time, bool isPlayer = false,
                                const ds::SceneObject* rival = nullptr);

    /// A computer car has finished: its flag is set, it is led off the line and its row is
    /// written (once per car). The line's own crossing comes here, and so does the course's for
    /// a car that completes the race while the line is hidden.
    void rivalCrossed(ds::SceneObject& car);

    /// Whether `levelIndex` of `mapIndex` is raced against computer cars.
    static bool isRaceLevel(std::int32_t mapIndex, std::int32_t levelIndex);
    /// The recorded time of a name, when it has one.
    const float* finishingTime(const std::string& carName) const;
    /// The player's recorded time, when it has one.
    const float* playerTime() const;
    /// Whether the player's car has crossed the line (a crossing that ended the level).
    bool playerHasCrossed() const { return m_playerCrossed; }
    /// The player's race position by the recorded times; 0 before the player's time.
    std::int32_t playerPosition() const;

    static void describe(ds::TypeBuilder<CarFinishLine>& t);

protected:
    void onStart() override;
    void onFrame() override;
    void onTriggerEnter(ds::Collider& other) override;
    void onTriggerExit(ds::Collider& other) override;

private:
    /// The player's crossing; false when the level had already ended and it changed nothing.
    bool playerCrossed();
    void record(const std::string& carName, float time, bool isPlayer);
    /// A computer car's recorded time (never the player's entry, whatever its name).
    const float* rivalTime(const std::string& carName) const;
    /// The place of entry `index` among the recorded non-zero times.
    std::int32_t positionOfEntry(std::size_t index) const;
    std::int32_t rankedCount() const;
    /// Writes race row `position` − 1. Rows past the last are dropped, except the player's, which
    /// goes into the last row; no computer car's row replaces the player's.
    void writeRow(std::int32_t position, const std::string& name, const std::string& time, std::int32_t coins,
                  std::int32_t credits, bool paid, bool isPlayer);
    ds::Routine DelayToStopAICars(std::int32_t index);
    ds::Routine DelayToStopPlayerCar();
    /// Whether the car's volume is on the far side of the line, the side the course goes on to.
    bool pastTheLine(const ds::Collider& other) const;
    /// Whether the car of this volume has driven the course up to the line (always, on a track
    /// without a course to measure).
    bool drivenToLine(ds::Collider& other) const;

    std::int32_t m_playerRow = -1;
    /// Index of the player's entry in `carFinishingTimes`; -1 before the player's time.
    std::int32_t m_playerEntry = -1;
    bool m_playerCrossed = false;
    /// Car volumes inside the line that came into it from behind: only they can cross it. A car
    /// that rolls back into the line from the start grid and drives on has not finished.
    std::vector<ds::Ref<ds::Collider>> m_approaching;
    /// Each AI car's finish flag as last found on it.
    struct Flag {
        ds::Ref<ds::SceneObject> car;
        ds::Ref<Checking_CAR> flag;
    };
    std::vector<Flag> m_flags;
};

}  // namespace game
