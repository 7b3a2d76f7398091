#include "scenes/TrackBuilder.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "ai/AiCarContrtoller.h"
#include "ai/CourseFollower.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/TriangleMesh.h"
#include "platform/render/Camera.h"
#include "race/Track_Controller.h"
#include "scenes/AiCarTemplate.h"
#include "scenes/CarData.h"
#include "scenes/GameSounds.h"
#include "scenes/TrackInfo.h"
#include "scenes/TrackPath.h"
#include "scenes/TrackSettings.h"
#include "track/CarFinishLine.h"
#include "track/Checking_CAR.h"
#include "track/Destroy_Checking.h"
#include "track/LapTrigger.h"
#include "track/RaceCourse.h"
#include "track/Obstacle_Check.h"
#include "track/SpeedBooster.h"

namespace scenes {

namespace {

constexpr float kTriggerHeight = 4.0f;   // m, of the volumes across the road
constexpr float kGroundDrop = 0.4f;      // m the ground lies under the lowest road
constexpr float kGroundMargin = 300.0f;  // m the ground reaches past the course
constexpr float kBoundsMargin = 60.0f;   // m the bounds volume reaches past the course
constexpr float kStartHeight = 0.6f;     // m above the road that cars are placed at
// The rivals plan their speed on a line whose straights are faster than any car: the player's
// line caps every gentle bend at the track's top speed, which a rival faster than that could not
// tell from a straight.
constexpr float kRivalLineTopSpeed = 80.0f;  // m/s

/// A triangle whose front faces `facing`: ray casts see front faces only.
void addFacing(ds::TriangleMesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c, const ds::Vec3& facing) {
    const ds::Vec3 normal = glm::cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
    if (glm::dot(normal, facing) < 0.0f) std::swap(b, c);
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

ds::SceneObject& placed(ds::Scene& scene, ds::SceneObject& parent, std::string name, const ds::Vec3& position,
                        const ds::Vec3& forward) {
    ds::SceneObject& object = scene.createObject(std::move(name), &parent);
    object.transform().setPosition(position);
    object.transform().setRotation(ds::quatLookRotation(forward));
    return object;
}

/// A trigger volume on the layer rays do not see.
ds::BoxCollider& volume(ds::SceneObject& object, const ds::Vec3& size, std::string tag) {
    object.setTag(std::move(tag));
    object.setLayer(ds::kIgnoreRaycastLayer);
    auto& box = object.addComponent<ds::BoxCollider>();
    box.isTrigger = true;
    box.size = size;
    box.center = {0.0f, size.y * 0.5f, 0.0f};
    return box;
}

ds::SceneObject& acrossRoad(ds::Scene& scene, ds::SceneObject& parent, std::string name, const TrackPath::Frame& frame,
                            float depth, std::string tag) {
    ds::SceneObject& object = placed(scene, parent, std::move(name), frame.position, frame.forward);
    volume(object, {frame.width + 2.0f, kTriggerHeight, depth}, std::move(tag));
    return object;
}

/// The road's and the walls' collider meshes, and the box round the road.
struct Surfaces {
    std::shared_ptr<ds::TriangleMesh> road, walls;
    ds::Vec3 low{0.0f}, high{0.0f};
};

Surfaces makeSurfaces(const TrackPath& path, float wallHeight) {
    const auto& points = path.points();
    const std::size_t n = points.size();
    const std::size_t segments = path.closed() ? n : n - 1;
    auto road = std::make_shared<ds::TriangleMesh>();
    auto walls = std::make_shared<ds::TriangleMesh>();
    ds::Vec3 low{std::numeric_limits<float>::max()};
    ds::Vec3 high{std::numeric_limits<float>::lowest()};
    std::vector<ds::Vec3> rights(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The mitred side direction: the average of the two neighbouring segments' sides.
        const ds::Vec3 prev = points[path.closed() ? (i + n - 1) % n : (i == 0 ? 0 : i - 1)];
        const ds::Vec3 next = points[path.closed() ? (i + 1) % n : std::min(i + 1, n - 1)];
        ds::Vec3 tangent = next - prev;
        tangent.y = 0.0f;
        rights[i] = glm::normalize(glm::cross(ds::kUp, glm::normalize(tangent)));
        const float half = path.widths()[i] * 0.5f;
        const ds::Vec3 left = points[i] - rights[i] * half;
        const ds::Vec3 right = points[i] + rights[i] * half;
        road->positions.push_back(left);
        road->positions.push_back(right);
        // Walls: the foot and the top of each edge.
        walls->positions.push_back(left);
        walls->positions.push_back(left + ds::kUp * wallHeight);
        walls->positions.push_back(right);
        walls->positions.push_back(right + ds::kUp * wallHeight);
        low = glm::min(low, glm::min(left, right));
        high = glm::max(high, glm::max(left, right));
    }
    for (std::size_t i = 0; i < segments; ++i) {
        const auto a = static_cast<std::uint32_t>(i);
        const auto b = static_cast<std::uint32_t>((i + 1) % n);
        addFacing(*road, 2 * a, 2 * a + 1, 2 * b, ds::kUp);
        addFacing(*road, 2 * a + 1, 2 * b + 1, 2 * b, ds::kUp);
        if (wallHeight > 0.0f) {
            // Each wall faces the road, so the cars' rays see it from the track.
            addFacing(*walls, 4 * a, 4 * a + 1, 4 * b, rights[i]);
            addFacing(*walls, 4 * a + 1, 4 * b + 1, 4 * b, rights[i]);
            addFacing(*walls, 4 * a + 2, 4 * a + 3, 4 * b + 2, -rights[i]);
            addFacing(*walls, 4 * a + 3, 4 * b + 3, 4 * b + 2, -rights[i]);
        }
    }
    return Surfaces{road, walls, low, high};
}

/// The road, walls, ground and bounds colliders; the road's and walls' meshes only `withMeshes`.
void buildSurfaces(ds::Scene& scene, ds::SceneObject& root, const TrackPath& path, float wallHeight, bool withMeshes) {
    Surfaces made = makeSurfaces(path, wallHeight);
    const ds::Vec3 low = made.low, high = made.high;
    if (!withMeshes) made = Surfaces{};
    const std::shared_ptr<ds::TriangleMesh>& road = made.road;
    const std::shared_ptr<ds::TriangleMesh>& walls = made.walls;
    ds::SceneObject& roadObject = scene.createObject("Road", &root);
    roadObject.setTag("Road");
    roadObject.addComponent<ds::MeshCollider>().sharedMesh = road;
    if (wallHeight > 0.0f) {
        ds::SceneObject& wallObject = scene.createObject("Walls", &root);
        wallObject.setTag("Wall");
        wallObject.addComponent<ds::MeshCollider>().sharedMesh = walls;
    }

    auto ground = std::make_shared<ds::TriangleMesh>();
    const float y = low.y - kGroundDrop;
    ground->positions = {{low.x - kGroundMargin, y, low.z - kGroundMargin},
                         {high.x + kGroundMargin, y, low.z - kGroundMargin},
                         {high.x + kGroundMargin, y, high.z + kGroundMargin},
                         {low.x - kGroundMargin, y, high.z + kGroundMargin}};
    addFacing(*ground, 0, 1, 2, ds::kUp);
    addFacing(*ground, 0, 2, 3, ds::kUp);
    ds::SceneObject& groundObject = scene.createObject("Ground", &root);
    groundObject.setTag("Ground");
    groundObject.addComponent<ds::MeshCollider>().sharedMesh = ground;

    // The bounds are the faces of a box round the course, not a solid volume: a car inside touches
    // none of them, so the world has no contact to test until a car goes through one, and leaving
    // through a face ends that contact, which is the exit the respawn answers. A solid trigger box
    // would be tested against every wheel of every car at every step.
    auto shell = std::make_shared<ds::TriangleMesh>();
    const ds::Vec3 lo{low.x - kBoundsMargin, low.y - 5.0f, low.z - kBoundsMargin};
    const ds::Vec3 hi{high.x + kBoundsMargin, high.y + 45.0f, high.z + kBoundsMargin};
    for (int corner = 0; corner < 8; ++corner) {
        shell->positions.emplace_back(corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z);
    }
    const ds::Vec3 middle = (lo + hi) * 0.5f;
    const std::uint32_t faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    for (const auto& f : faces) {
        // Facing inwards, like the walls.
        const ds::Vec3 inward = middle - (shell->positions[f[0]] + shell->positions[f[2]]) * 0.5f;
        addFacing(*shell, f[0], f[1], f[2], inward);
        addFacing(*shell, f[0], f[2], f[3], inward);
    }
    ds::SceneObject& bounds = scene.createObject("Bounds", &root);
    bounds.setTag("OutOfBounds");
    bounds.setLayer(ds::kIgnoreRaycastLayer);
    auto& boundsMesh = bounds.addComponent<ds::MeshCollider>();
    boundsMesh.isTrigger = true;
    boundsMesh.sharedMesh = shell;
}

/// The road's half width along the course, for the rivals' room to pass.
std::shared_ptr<const Torvane::RoadWidth> roadWidth(const TrackPath& path) {
    auto road = std::make_shared<Torvane::RoadWidth>();
    const auto& points = path.points();
    const auto& widths = path.widths();
    const std::size_t n = points.size();
    if (n < 2 || widths.size() != n) return road;
    road->halfWidths.reserve(static_cast<std::size_t>(path.length() / road->spacing) + 2);
    // Along the points as the racing line measures them (the closing stretch included).
    const std::size_t segments = path.closed() ? n : n - 1;
    float from = 0.0f;
    for (std::size_t i = 0; i < segments; ++i) {
        const std::size_t j = (i + 1) % n;
        const float length = glm::length(points[j] - points[i]);
        const float to = from + length;
        while (length > 0.0f && static_cast<float>(road->halfWidths.size()) * road->spacing <= to) {
            const float t = std::clamp((static_cast<float>(road->halfWidths.size()) * road->spacing - from) / length, 0.0f, 1.0f);
            road->halfWidths.push_back(0.5f * (widths[i] + (widths[j] - widths[i]) * t));
        }
        from = to;
    }
    return road;
}

/// The seed's touch on one rival: a little more or less top speed, a target that runs a little
/// nearer or further ahead (so it turns in later or sooner), bends taken a little faster or
/// slower (so it brakes later or sooner) and a line a little to one side. The track's pace
/// scales the drawn speeds after the draws, so a seed draws the same numbers at any pace.
void varySkill(ds::Random& random, const RivalTeam::Rival& rival, const RivalTeam::Spread& spread, float pace,
               ds::SceneObject& car, Torvane::CourseFollower& follower) {
    const float speed = rival.topSpeed * (1.0f + random.range(-spread.topSpeed, spread.topSpeed)) * pace;
    AiCarTemplate::setTopSpeed(car, speed);
    follower.leadDistance = rival.leadDistance * (1.0f + random.range(-spread.leadDistance, spread.leadDistance));
    follower.sideOffset = random.range(-spread.lineOffsetM, spread.lineOffsetM);
    follower.cornerSpeedScale =
        rival.cornerSpeedScale * (1.0f + random.range(-spread.cornerSpeedScale, spread.cornerSpeedScale)) * pace;
}

}  // namespace

TrackBuilder::Built TrackBuilder::build(ds::Scene& scene, ds::SceneObject& parent, const TrackSettings& track,
                                        const Slot& slot) {
    Built built;
    const TrackPath path = TrackPath::make(track);
    ds::SceneObject& root = scene.createObject("Track" + std::to_string(slot.levelIndex), &parent);
    auto& controller = root.addComponent<game::Track_Controller>();
    built.controller = &controller;

    buildSurfaces(scene, root, path, track.wallHeight, slot.raced);

    // Checkpoints, facing along the course, so a car put back on one points the right way.
    ds::SceneObject& checkpoints = scene.createObject("Checkpoints", &root);
    const int count = std::max(1, static_cast<int>(path.length() / track.checkpointSpacing));
    for (int i = 0; i < count; ++i) {
        TrackPath::Frame frame = path.atDistance(static_cast<float>(i) * track.checkpointSpacing);
        frame.position += ds::kUp * kStartHeight;
        acrossRoad(scene, checkpoints, "Checkpoint" + std::to_string(i), frame, 3.0f, "CenterPoint");
    }

    const TrackPath::Frame finish = path.at(track.finish);
    ds::SceneObject& finishObject = acrossRoad(scene, root, "FinishLine", finish, 2.0f, "Untagged");
    auto& finishLine = finishObject.addComponent<game::CarFinishLine>();
    finishLine.mapIndex = slot.mapIndex;
    finishLine.levelIndex = slot.levelIndex;
    finishLine.isAI_Level = slot.raceLevel;
    ds::SceneObject& camera = placed(scene, finishObject, "FinishCamera",
                                     finish.position + finish.right * (finish.width * 0.5f + 8.0f) + ds::kUp * 4.0f,
                                     -finish.right);
    finishLine.finishCamera = camera.addComponent<ds::Camera>();
    // Over the race camera once the player has finished: it covers the screen, so the race
    // camera (and its boost blur) is not drawn under it.
    finishLine.finishCamera->depth = 1.0f;
    camera.setActive(false);
    built.finishLine = &finishLine;

    if (track.lapLine >= 0.0f) {
        ds::SceneObject& lap = acrossRoad(scene, root, "LapLine", path.at(track.lapLine), 2.0f, "Untagged");
        lap.addComponent<game::LapTrigger>();
        built.lapLine = &lap;
    }

    const auto frameOf = [&path](const TrackPlacement& place) {
        TrackPath::Frame frame = path.at(place.at);
        frame.position += frame.right * place.offset;
        return frame;
    };

    ds::SceneObject& obstacles = scene.createObject("Obstacles", &root);
    for (std::size_t i = 0; i < track.obstacles.size(); ++i) {
        const TrackPlacement& place = track.obstacles[i];
        const TrackPath::Frame centre = path.at(place.at);
        ds::SceneObject& area = acrossRoad(scene, obstacles, "Obstacle" + std::to_string(i), centre, 4.0f, "OBSTACLE");
        auto& passed = area.addComponent<ds::AudioSource>();
        passed.playOnAwake = false;
        passed.clip = GameSounds::clip(scene.engine(), GameSounds::kObstaclePassed);
        ds::SceneObject& body = placed(scene, area, "Body", frameOf(place).position, centre.forward);
        auto& box = body.addComponent<ds::BoxCollider>();
        box.size = {1.6f, 1.4f, 1.6f};
        box.center = {0.0f, 0.7f, 0.0f};
        body.addComponent<game::Obstacle_Check>();
    }

    ds::SceneObject& targets = scene.createObject("DestroyTargets", &root);
    for (std::size_t i = 0; i < track.destroyTargets.size(); ++i) {
        const TrackPlacement& place = track.destroyTargets[i];
        const TrackPath::Frame centre = path.at(place.at);
        ds::SceneObject& area = acrossRoad(scene, targets, "Target" + std::to_string(i), centre, 5.0f, "DESTROY_TRIGGER");
        auto& destroyed = area.addComponent<ds::AudioSource>();
        destroyed.playOnAwake = false;
        destroyed.clip = GameSounds::clip(scene.engine(), GameSounds::kTargetDestroyed);
        destroyed.spatialBlend = 1.0f;
        ds::SceneObject& inner = placed(scene, area, "Inner", frameOf(place).position, centre.forward);
        volume(inner, {3.0f, 2.0f, 2.0f}, "Untagged");
        inner.addComponent<game::Destroy_Checking>();
    }

    ds::SceneObject& boosts = scene.createObject("Boosts", &root);
    for (std::size_t i = 0; i < track.boosts.size(); ++i) {
        const TrackPath::Frame frame = frameOf(track.boosts[i]);
        ds::SceneObject& boost = placed(scene, boosts, "Boost" + std::to_string(i), frame.position, frame.forward);
        volume(boost, {4.0f, 2.0f, 2.0f}, "Untagged");
        boost.addComponent<game::SpeedBooster>();
    }

    TrackPath::Frame spawn = frameOf(track.spawn);
    ds::SceneObject& spawnPoint =
        placed(scene, root, "SpawnPoint", spawn.position + ds::kUp * kStartHeight, spawn.forward);
    controller.SpawnPoint = spawnPoint;
    ds::SceneObject& finishPosition = placed(scene, root, "FinishPosition", finish.position, finish.forward);
    controller.finishPosition = finishPosition;

    auto& info = root.addComponent<TrackInfo>();
    info.trackName = track.name;
    info.racingLine = path.racingLine(track.maxSpeed, track.cornerGrip);
    info.lapLength = info.racingLine.length();
    info.spawnDistance = info.racingLine.nearest(spawn.position).distance;
    info.finishDistance = info.racingLine.nearest(finish.position).distance;
    if (track.lapLine >= 0.0f) {
        // The race manager opens the finish once the lap line has counted 1 (track 2) or 2 (track 5)
        // laps; a lap line between the start and the finish counts before each pass of the finish.
        const std::int32_t laps = slot.levelIndex == 5 ? 2 : 1;
        const float toLap = info.racingLine.forwardDistance(info.spawnDistance,
                                                            info.racingLine.nearest(path.at(track.lapLine).position).distance);
        const float toFinish = info.racingLine.forwardDistance(info.spawnDistance, info.finishDistance);
        info.finishPasses = toLap < toFinish ? laps : laps + 1;
    }

    // What the finish line measures a crossing against: the course driven from the start.
    auto& course = root.addComponent<game::RaceCourse>();
    course.setCourse(info.racingLine);
    course.startDistance = info.spawnDistance;
    course.finishDistance = info.finishDistance;
    course.finishPasses = info.finishPasses;

    const int rivals = slot.team == nullptr ? 0 : std::min<int>(slot.rivals, static_cast<int>(track.aiSlots.size()));
    if (rivals < slot.rivals) {
        ds::Log::error("{}: {} computer cars asked for, {} start slots", track.name, slot.rivals, track.aiSlots.size());
    }
    const ds::RacingLine rivalsLine = rivals > 0 ? path.racingLine(kRivalLineTopSpeed, track.cornerGrip) : ds::RacingLine{};
    const std::shared_ptr<const Torvane::RoadWidth> road = rivals > 0 ? roadWidth(path) : nullptr;
    ds::Ref<ds::SceneObject>* carSlots[] = {&controller.AI_Car_1, &controller.AI_Car_2, &controller.AI_Car_3};
    for (int i = 0; i < rivals; ++i) {
        const TrackPath::Frame frame = frameOf(track.aiSlots[static_cast<std::size_t>(i)]);
        const RivalTeam::Rival& rival = slot.team->rivals[static_cast<std::size_t>(i)];
        ds::SceneObject& car = AiCarTemplate::build(scene, slot.team->build);
        if (auto* driver = car.getComponent<Torvane::AiCarContrtoller>()) driver->roadGrip = slot.roadGrip;
        car.setName(rival.name);
        car.setParent(&root, false);
        car.transform().setPosition(frame.position + ds::kUp * kStartHeight);
        car.transform().setRotation(ds::quatLookRotation(frame.forward));
        // The finish line knows a computer car by this volume.
        ds::SceneObject& trigger = scene.createObject("AiTrigger", &car);
        volume(trigger, {2.0f, 1.0f, 4.4f}, "AI_TRIGGER").center = {0.0f, 0.2f, 0.0f};
        trigger.addComponent<game::Checking_CAR>();
        Torvane::CourseFollower& follower = AiCarTemplate::lead(scene, car, rivalsLine);
        follower.object().setParent(&root, true);
        AiCarTemplate::setDriving(follower, *slot.team, static_cast<std::size_t>(i));
        follower.roadWidth = road;
        varySkill(scene.engine().random(), rival, slot.team->seedSpread, slot.rivalPace, car, follower);
        follower.follow();
        *carSlots[i] = car;
        built.rivals.push_back(&car);
    }
    root.setActive(false);
    if (!slot.raced) {
        // Added to the inactive track, it waits for the track's first showing.
        root.addComponent<TrackSurfaces>().m_track = track;
    }
    return built;
}

DS_DEFINE_COMPONENT(TrackSurfaces, ds::Component)

void TrackSurfaces::describe(ds::TypeBuilder<TrackSurfaces>& /*t*/) {}

void TrackSurfaces::onCreate() {
    const Surfaces made = makeSurfaces(TrackPath::make(m_track), m_track.wallHeight);
    // A changed mesh is a new shape to the physics world, even where the collider is registered.
    if (ds::SceneObject* road = object().find("Road")) road->getComponent<ds::MeshCollider>()->sharedMesh = made.road;
    if (ds::SceneObject* walls = object().find("Walls")) walls->getComponent<ds::MeshCollider>()->sharedMesh = made.walls;
    m_track = TrackSettings{};
}

}  // namespace scenes
