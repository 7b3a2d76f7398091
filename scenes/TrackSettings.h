#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Math.h"
#include "platform/core/Result.h"

namespace scenes {

/// A place on a track: `at` is the share of the course length from its start (0..1), `offset`
/// metres to the right of the centre line (negative: left).
struct TrackPlacement {
    float at = 0.0f;
    float offset = 0.0f;
};

/// A track as authored in `data/tracks/<name>.json`: the course's centre line as a spline through
/// control points with a width and a height profile, and where everything on it goes. Plain data;
/// the track builder makes the scene objects from it.
struct TrackSettings {
    static constexpr int kSchemaVersion = 1;
    static constexpr std::size_t kMaxRivals = 3;

    std::string name;
    bool closed = true;
    std::vector<ds::Vec2> points;           ///< control points (x, z), metres
    float width = 14.0f;                    ///< m, road width
    std::vector<ds::Vec2> widthProfile;     ///< (at, width m) pairs overriding `width`; may be empty
    std::vector<ds::Vec2> heightProfile;    ///< (at, height m) pairs; empty: flat at 0
    float wallHeight = 1.2f;                ///< m
    float maxSpeed = 40.0f;                 ///< m/s, the racing line's top target speed
    float cornerGrip = 9.0f;                ///< m/s², sideways acceleration the line plans bends with
    float checkpointSpacing = 60.0f;        ///< m between respawn checkpoints
    float finish = 0.0f;                    ///< at of the finish line
    float lapLine = -1.0f;                  ///< at of the lap line; negative: none
    TrackPlacement spawn;
    std::vector<TrackPlacement> aiSlots;    ///< start slots of the computer cars, at most 3
    std::vector<TrackPlacement> obstacles;
    std::vector<TrackPlacement> destroyTargets;
    std::vector<TrackPlacement> boosts;
};

/// Checks and reads a track file's JSON; messages name `file`, the JSON path and the reason.
ds::Result<TrackSettings> parseTrack(const nlohmann::json& json, std::string_view file);

}  // namespace scenes
