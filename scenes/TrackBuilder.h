#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/vehicle/RacingLine.h"
#include "scenes/TrackSettings.h"

namespace ds {
class Scene;
class SceneObject;
}  // namespace ds

namespace game {
class CarFinishLine;
class Track_Controller;
}  // namespace game

namespace scenes {

struct RivalTeam;
struct TrackSettings;

/// Makes one track object of a race scene from its data: road, walls and ground as static
/// meshes, the bounds volume, checkpoints, finish and lap lines, obstacles, destroy targets and
/// boost pick-ups (triggers on the ignore-ray-cast layer, tagged as the track rules expect), the
/// spawn point, the computer cars on their start slots with the objects that lead them round,
/// and the racing line. The track object is left inactive, as the race manager expects.
class TrackBuilder {
public:
    /// Where the track sits in its map and how it is raced.
    struct Slot {
        std::int32_t mapIndex = 0;
        std::int32_t levelIndex = 0;
        std::int32_t rivals = 0;        ///< computer cars, at most the track's start slots
        const RivalTeam* team = nullptr;  ///< the map's computer cars; needed when there are rivals
        float rivalPace = 1.0f;         ///< scales the rivals' top and corner speeds on this track
        bool raceLevel = false;         ///< the finish line ranks the cars
        float roadGrip = 1.0f;          ///< the map's road grip, given to the computer cars
        /// Whether the scene races this track next: its road and wall colliders are made at once.
        /// The other tracks' are made when the track is first shown (TrackSurfaces), so the
        /// five a race scene does not race hold no copy of their courses' surfaces.
        bool raced = true;
    };

    struct Built {
        game::Track_Controller* controller = nullptr;
        game::CarFinishLine* finishLine = nullptr;
        ds::SceneObject* lapLine = nullptr;  ///< null without one
        std::vector<ds::SceneObject*> rivals;
    };

    static Built build(ds::Scene& scene, ds::SceneObject& parent, const TrackSettings& track, const Slot& slot);
};

/// On a track built without its road and wall meshes (not the one its scene races): makes them
/// for the colliders the first time the track is shown.
class TrackSurfaces : public ds::Component {
    DS_COMPONENT(TrackSurfaces)
public:
    static void describe(ds::TypeBuilder<TrackSurfaces>& t);

protected:
    void onCreate() override;

private:
    friend class TrackBuilder;
    TrackSettings m_track;
};

}  // namespace scenes
