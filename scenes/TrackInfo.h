#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/vehicle/RacingLine.h"

namespace scenes {

/// On a built track's object: the course as the drivers see it (the racing line the player's
/// autopilot follows) and its distances, for the race command and the tests. It hands the line to
/// the player's car when the track starts.
class TrackInfo : public ds::Component {
    DS_COMPONENT(TrackInfo)
public:
    std::string trackName;
    float lapLength = 0.0f;      ///< m
    float spawnDistance = 0.0f;  ///< m along the line of the player's start
    float finishDistance = 0.0f; ///< m along the line of the finish line
    /// Passes of the finish line's place a winning run needs (lap tracks more than one).
    std::int32_t finishPasses = 1;

    ds::RacingLine racingLine;

    /// Metres from the start to the finish, every lap included.
    float courseLength() const;

    static void describe(ds::TypeBuilder<TrackInfo>& t);

protected:
    void onStart() override;
};

}  // namespace scenes
