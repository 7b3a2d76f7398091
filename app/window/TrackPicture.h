#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/Result.h"

namespace scenes {
class RaceContent;
}

namespace app {

/// A top-down picture of one level's course, drawn in software (no GL): the road and its walls,
/// the racing line coloured by its target speed, checkpoints, start grid, finish and lap line,
/// obstacles, destroy targets and boosts, with the track's name, kind and length as text and a
/// scale bar. North (+z) is up, east (+x) right, as seen from above.
struct TrackPicture {
    /// Pixels of the road's surface: the colour no marking or background uses.
    static constexpr std::array<std::uint8_t, 3> kRoad = {78, 80, 86};

    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  ///< top row first, 4 bytes a pixel
    /// Where the road's edges land in the picture: the first and last column and row (inclusive).
    int courseLeft = 0, courseTop = 0, courseRight = 0, courseBottom = 0;
};

/// Draws track `level` (0..5) of map `map` (0..2) at `size` × `size` pixels (256..4096).
ds::Result<TrackPicture> drawTrackPicture(const scenes::RaceContent& content, int map, int level, int size);

}  // namespace app
