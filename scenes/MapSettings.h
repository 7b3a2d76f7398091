#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Math.h"
#include "platform/core/Result.h"
#include "scenes/art/Props.h"
#include "scenes/art/Terrain.h"

namespace scenes {

/// What a map's race scene leaves to its data file, `data/maps/<map>.json`: which track each of
/// its six slots races, the race manager's targets, rival times and reward pairs, the
/// speedometer's speeds, the map's sky, fog and light, its ground (hills and what grows on them)
/// and its road's grip. Plain data, applied when the scene is built.
struct MapSettings {
    static constexpr int kSchemaVersion = 1;
    static constexpr std::size_t kTrackCount = 6;

    /// The race manager's numbers (names as the race manager's fields).
    struct Objectives {
        float CPU_bestTime = 60.0f;   ///< s, fastest rival
        float CPU_bestTime2 = 70.0f;  ///< s
        float CPU_bestTime3 = 80.0f;  ///< s, slowest rival
        float timeTrialTime = 90.0f;  ///< s
        std::int32_t targetObstacles = 5;
        std::int32_t targetDestroy = 5;
        float topSpeedValue = 120.0f;  ///< km/h, shown only
        bool isAI_Timer = false;
        std::array<std::int32_t, 5> coins{};    ///< reward pairs 1, 2, 3, 5, 6: coins
        std::array<std::int32_t, 5> credits{};  ///< and credits
    };

    /// One of the map's six tracks: its file in data/tracks (no extension) and how many computer
    /// cars race on it (up to the track's start slots).
    struct TrackSlot {
        std::string track;
        std::int32_t rivals = 0;
    };

    /// The map's sky, fog and light in the race (colours linear RGB, 0..1). The forest's night
    /// sky on the tracks the race manager turns dark is the race manager's own.
    struct Look {
        ds::Vec3 sky{0.55f, 0.74f, 0.95f};  ///< the day sky's tint
        ds::Vec3 fog{0.62f, 0.70f, 0.64f};
        float fogDensity = 0.004f;          ///< per metre
        ds::Vec3 sun{1.0f, 0.96f, 0.86f};
        float sunIntensity = 1.25f;
        float ambient = 1.24f;              ///< ambient light intensity
    };

    /// The ground round the courses: its hills and the props scattered over it.
    struct Ground {
        art::Hills hills;
        art::props::Mix props;
    };

    /// The road's surface as the tyres feel it.
    struct Road {
        /// Scales what every car's tyres can hold on this map's road, the player's and the
        /// rivals' alike (1: the tyres' own grip; below 1 a car slides and brakes longer).
        float grip = 1.0f;
    };

    std::array<TrackSlot, kTrackCount> tracks;
    Objectives objectives;
    Look look;
    Ground ground;
    Road road;
    float speedometerTopSpeed = 120.0f;  ///< km/h: exceeding it passes the top-speed objective
    float maintainSpeed = 80.0f;         ///< km/h
};

ds::Result<MapSettings> parseMap(const nlohmann::json& json, std::string_view file);

}  // namespace scenes
