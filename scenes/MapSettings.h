#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Math.h"
#include "platform/core/Result.h"
#include "scenes/art/Props.h"
#include "scenes/art/Surfaces.h"
#include "scenes/art/Terrain.h"

namespace scenes {

/// What a map's race scene leaves to its data file, `data/maps/<map>.json`: which track each of
/// its six slots races, the race manager's targets, rival times and reward pairs, the
/// speedometer's speeds, the map's sky, fog and light, its ground (hills, what grows on them and
/// the dust the wheels throw up), its road's grip and the patterns its surfaces are painted with.
/// Plain data, applied when the scene is built; every number of a map's look comes from its file.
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
        ds::Vec3 sky{0.0f};  ///< the day sky's tint
        ds::Vec3 fog{0.0f};
        float fogDensity = 0.0f;  ///< per metre
        ds::Vec3 sun{0.0f};
        float sunIntensity = 0.0f;
        float ambient = 0.0f;  ///< ambient light intensity
    };

    /// The ground round the courses: its hills, the props scattered over it, the dust the
    /// player's wheels throw up off it (alpha: the puffs' opacity as they start) and its colour
    /// in a course's top-down picture.
    struct Ground {
        art::Hills hills;
        art::props::Mix props;
        ds::Color dust{0.0f};
        ds::Vec3 planColour{0.0f};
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
    /// The painted ground, road, kerbs, walls and prop atlas (from the `ground`, `road` and
    /// `walls` sections).
    art::MapSurfaces surfaces;
    float speedometerTopSpeed = 0.0f;  ///< km/h: exceeding it passes the top-speed objective
    float maintainSpeed = 0.0f;        ///< km/h
    /// The map's card in the menu (linear RGB); the pages shown for the map take a darker shade.
    ds::Vec3 menuCard{0.0f};
};

ds::Result<MapSettings> parseMap(const nlohmann::json& json, std::string_view file);

}  // namespace scenes
