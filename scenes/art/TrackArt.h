#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Mesh.h"
#include "scenes/MapSettings.h"
#include "scenes/TrackBuilder.h"
#include "scenes/TrackSettings.h"
#include "scenes/art/Props.h"

namespace scenes::art {

/// Everything drawn of one track that does not move, in the track's own frame (the frame its
/// colliders are built in): the road over the road collider's own surface, kerbs along its
/// edges, walls over the wall colliders, the ground chunks and the prop chunks. The road, kerbs
/// and walls come in pieces along the course, so that a camera draws only the pieces it sees.
struct TrackArt {
    using Pieces = std::vector<std::shared_ptr<const ds::Mesh>>;
    Pieces road;
    Pieces kerbs;
    Pieces walls;  ///< none when the track has none
    std::vector<std::shared_ptr<const ds::Mesh>> terrain;
    std::shared_ptr<const ds::Mesh> apron;  ///< the flat ground round the terrain, to the horizon
    std::vector<std::shared_ptr<const ds::Mesh>> props;
    std::vector<props::Placement> placements;

    std::size_t triangleCount() const;
};

/// Whether a track gets its surfaces and scenery (road, walls, ground, hills and props): only a
/// renderer looks at them, and they are most of a race's memory and of the cost of its art, so
/// runs that draw nothing leave them out by default.
enum class Scenery { IfDrawn, Always };

/// Makes a track's art from its data for map `mapIndex`, whose ground is `ground` (deterministic:
/// the seed comes from the track's name). The same track on the same map is made once per process
/// and shared. Without scenery there are no terrain chunks and no props; the flat ground round
/// the course remains.
std::shared_ptr<const TrackArt> trackArt(const TrackSettings& track, int mapIndex, const MapSettings::Ground& ground,
                                         bool scenery = true);

/// Gives the built track its renderers: the shared art above, the finish line with its gantry,
/// the lap line, obstacles, destroy targets and boost pads over their colliders, and bodies on
/// the computer cars; the map's surfaces are painted from `surfaces`. Call once, right after
/// `TrackBuilder::build`.
void dressTrack(const TrackBuilder::Built& built, const TrackSettings& track, int mapIndex,
                const MapSettings::Ground& ground, const MapSurfaces& surfaces, Scenery scenery = Scenery::IfDrawn);

/// On a built track's object: dresses it (dressTrack) the first time it is shown. A map's scene
/// builds all six of its tracks and races one, so the art of the other five (hills, woods and
/// their GPU copies, most of a race's memory) is never made.
class TrackDressing : public ds::Component {
    DS_COMPONENT(TrackDressing)
public:
    /// Dresses `built` when its object is first active: at once if it is already.
    static void whenShown(const TrackBuilder::Built& built, const TrackSettings& track, int mapIndex,
                          const MapSettings::Ground& ground, const MapSurfaces& surfaces,
                          Scenery scenery = Scenery::IfDrawn);

protected:
    void onCreate() override;

private:
    TrackSettings m_track;
    int m_mapIndex = 0;
    MapSettings::Ground m_ground;
    MapSurfaces m_surfaces;
    Scenery m_scenery = Scenery::IfDrawn;
    ds::Ref<game::CarFinishLine> m_finishLine;
    ds::Ref<ds::SceneObject> m_lapLine;
    std::vector<ds::Ref<ds::SceneObject>> m_rivals;
};

/// The finish line's own meshes in its frame (x across the road, z along it): the chequered strip
/// and the gantry over it, for a road `width` metres wide.
ds::Mesh finishStrip(float width, float depth);
ds::Mesh finishGantry(float width, float wallHeight);
ds::Mesh finishBanner(float width);
/// Meshes over the track's gameplay colliders, in each object's own frame.
ds::Mesh obstacleMesh();
ds::Mesh targetBoard();
ds::Mesh targetPosts();
ds::Mesh boostPad();

}  // namespace scenes::art
