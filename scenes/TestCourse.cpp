#include "scenes/TestCourse.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/TriangleMesh.h"

namespace scenes {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr int kBendSegments = 24;  // per half circle
constexpr float kWallThickness = 0.6f;
constexpr float kTestGroundDrop = 0.05f;  // m the ground plane lies under the road

/// The centre line: main straight at x = +radius heading +z, a bend to the left round (0, +L/2),
/// the back straight at x = -radius heading -z, a bend round (0, -L/2) back to the start.
std::vector<ds::RacingLinePoint> centreLine(const TestCourse::Layout& l) {
    std::vector<ds::RacingLinePoint> points;
    const float half = l.straightLength * 0.5f;
    points.push_back({{l.bendRadius, 0.0f, -half}, l.straightSpeed});
    // The straight in a few pieces, so the speed falls toward the bend ahead over its last 30 m.
    points.push_back({{l.bendRadius, 0.0f, 0.0f}, l.straightSpeed});
    for (int i = 0; i <= kBendSegments; ++i) {
        const float a = kPi * static_cast<float>(i) / kBendSegments;
        points.push_back({{l.bendRadius * std::cos(a), 0.0f, half + l.bendRadius * std::sin(a)}, l.bendSpeed});
    }
    points.push_back({{-l.bendRadius, 0.0f, 0.0f}, l.straightSpeed});
    for (int i = 0; i < kBendSegments; ++i) {
        const float a = kPi + kPi * static_cast<float>(i) / kBendSegments;
        points.push_back({{l.bendRadius * std::cos(a), 0.0f, -half + l.bendRadius * std::sin(a)}, l.bendSpeed});
    }
    return points;
}

/// A triangle facing up: ray casts see front faces only.
void addUpTriangle(ds::TriangleMesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const ds::Vec3 normal = glm::cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
    if (normal.y < 0.0f) std::swap(b, c);
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

/// A wall box from `a` to `b` (on the ground), its inner face on the segment.
void addWall(ds::Scene& scene, ds::SceneObject& parent, const ds::Vec3& a, const ds::Vec3& b, float outward,
             float height, int index) {
    const ds::Vec3 along = b - a;
    const float length = glm::length(along);
    const ds::Vec3 dir = along / length;
    const ds::Vec3 side = glm::normalize(glm::cross(ds::kUp, dir)) * outward;  // away from the road
    ds::SceneObject& wall = scene.createObject("Wall" + std::to_string(index), &parent);
    wall.setTag("Wall");
    wall.transform().setPosition((a + b) * 0.5f + side * (kWallThickness * 0.5f) + ds::kUp * (height * 0.5f));
    wall.transform().setRotation(ds::quatLookRotation(dir));
    auto& box = wall.addComponent<ds::BoxCollider>();
    // A little longer than the segment, so the pieces of a bend leave no gaps.
    box.size = {kWallThickness, height, length + kWallThickness};
}

}  // namespace

TestCourse TestCourse::build(ds::Scene& scene, const Layout& layout) {
    TestCourse course;
    course.m_layout = layout;
    auto line = ds::RacingLine::make(centreLine(layout), true);
    DS_ASSERT(line.ok(), "the test course's centre line is made by code and must be valid");
    course.m_line = std::move(line).value();

    ds::SceneObject& root = scene.createObject("TestCourse");
    const float halfWidth = layout.roadWidth * 0.5f;

    // Road: a strip between the edges, one quad per centre-line segment.
    auto road = std::make_shared<ds::TriangleMesh>();
    const auto points = course.m_line.points();
    const std::size_t count = points.size();
    std::vector<ds::Vec3> inner(count);
    std::vector<ds::Vec3> outer(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The mitred normal at each point: the average of its two segments' left-hand sides.
        const ds::Vec3 prev = points[(i + count - 1) % count].position;
        const ds::Vec3 next = points[(i + 1) % count].position;
        const ds::Vec3 tangent = glm::normalize(next - prev);
        const ds::Vec3 left = glm::normalize(glm::cross(tangent, ds::kUp));
        // The course turns left, so the inside of every bend is on the left.
        inner[i] = points[i].position + left * halfWidth;
        outer[i] = points[i].position - left * halfWidth;
        road->positions.push_back(inner[i]);
        road->positions.push_back(outer[i]);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const auto a = static_cast<std::uint32_t>(2 * i);
        const auto b = static_cast<std::uint32_t>(2 * ((i + 1) % count));
        addUpTriangle(*road, a, a + 1, b);
        addUpTriangle(*road, a + 1, b + 1, b);
    }
    ds::SceneObject& roadObject = scene.createObject("Road", &root);
    roadObject.setTag("Road");
    roadObject.addComponent<ds::MeshCollider>().sharedMesh = road;

    // Ground: one big quad under everything, so nothing falls for ever.
    auto ground = std::make_shared<ds::TriangleMesh>();
    const float extent = layout.straightLength + 4.0f * layout.bendRadius;
    ground->positions = {{-extent, -kTestGroundDrop, -extent}, {extent, -kTestGroundDrop, -extent},
                         {extent, -kTestGroundDrop, extent}, {-extent, -kTestGroundDrop, extent}};
    addUpTriangle(*ground, 0, 1, 2);
    addUpTriangle(*ground, 0, 2, 3);
    ds::SceneObject& groundObject = scene.createObject("Ground", &root);
    groundObject.addComponent<ds::MeshCollider>().sharedMesh = ground;

    // Walls along both edges; `left` is the inside, so outward there is to the left.
    ds::SceneObject& walls = scene.createObject("Walls", &root);
    int wallIndex = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t j = (i + 1) % count;
        addWall(scene, walls, inner[i], inner[j], -1.0f, layout.wallHeight, wallIndex++);
        addWall(scene, walls, outer[i], outer[j], 1.0f, layout.wallHeight, wallIndex++);
    }

    if (layout.obstacles) {
        // Near the outer edge of the back straight (x = -radius, outside is -x), off the racing line.
        ds::SceneObject& obstacles = scene.createObject("Obstacles", &root);
        const float x = -layout.bendRadius - (halfWidth - 1.5f);
        const float half = layout.straightLength * 0.5f;
        for (int i = 0; i < 3; ++i) {
            const ds::Vec3 centre{x, 0.6f, half - 20.0f - 20.0f * static_cast<float>(i)};
            ds::SceneObject& box = scene.createObject("Obstacle" + std::to_string(i), &obstacles);
            box.setTag("OBSTACLE");
            box.transform().setPosition(centre);
            box.addComponent<ds::BoxCollider>().size = {1.5f, 1.2f, 1.5f};
            course.m_obstacles.push_back(centre);
        }
    }
    return course;
}

ds::Vec3 TestCourse::spawnPosition(int slot) const {
    const float half = m_layout.straightLength * 0.5f;
    const float side = slot % 2 == 0 ? -2.5f : 2.5f;
    const float back = 6.0f + 7.0f * static_cast<float>(slot / 2);
    // On the main straight behind the start line, a little above the road.
    return {m_layout.bendRadius + side, 1.0f, -half + kStartLineDistance - back};
}

ds::Quat TestCourse::spawnRotation() const { return ds::kQuatIdentity; }

float TestCourse::distanceFromCentre(const ds::Vec3& position) const {
    const ds::RacingLine::Location nearest = m_line.nearest(position);
    const ds::Vec3 offset = position - nearest.position;
    return glm::length(ds::Vec3(offset.x, 0.0f, offset.z));
}

}  // namespace scenes
