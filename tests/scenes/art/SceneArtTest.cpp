#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "garage/ColorLoader.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/TriangleMesh.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/GraphicsBackend.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture2D.h"
#include "race/Track_Controller.h"
#include "scenes/CarTemplates.h"
#include "scenes/RaceCarTemplates.h"
#include "scenes/RaceContent.h"
#include "scenes/TrackBuilder.h"
#include "scenes/TrackPath.h"
#include "scenes/TrackSettings.h"
#include "scenes/art/ArtLibrary.h"
#include "scenes/art/CarArt.h"
#include "scenes/art/Corridor.h"
#include "scenes/art/MeshKit.h"
#include "scenes/art/Props.h"
#include "scenes/art/Showroom.h"
#include "scenes/art/Terrain.h"
#include "scenes/art/TrackArt.h"

#ifndef DUNESTRIKE_DATA_DIR
#define DUNESTRIKE_DATA_DIR "data"
#endif

namespace scenes::art {
namespace {

const RaceContent& content() {
    static const RaceContent loaded = [] {
        auto made = RaceContent::load(DUNESTRIKE_DATA_DIR);
        EXPECT_TRUE(made.ok()) << made.error().message;
        return std::move(made).value();
    }();
    return loaded;
}

/// Every (map, track) pair the race scenes build, once each.
std::vector<std::pair<int, std::string>> shippedTracks() {
    std::vector<std::pair<int, std::string>> out;
    std::set<std::pair<int, std::string>> seen;
    for (int map = 0; map < 3; ++map) {
        for (const MapSettings::TrackSlot& slot : content().map(map).tracks) {
            if (seen.insert({map, slot.track}).second) out.emplace_back(map, slot.track);
        }
    }
    return out;
}

struct Named {
    std::string what;
    ds::Mesh mesh;
    bool closedConvex = false;  ///< every face must point away from the mesh's centre
    bool faceUp = false;        ///< a surface seen from above: every face points up
};

std::vector<Named> everyMesh() {
    std::vector<Named> out;
    out.push_back({"box", mesh::box({-1, 0, -2}, {1, 3, 2}), true});
    out.push_back({"capped frustum", mesh::frustum(1.0f, 0.5f, 2.0f, 7, ds::Color{1.0f}, kWholeTexture, true, true), true});
    out.push_back({"cone", mesh::frustum(1.0f, 0.0f, 2.0f, 7, ds::Color{1.0f}, kWholeTexture, true, false), true});
    out.push_back({"ball", mesh::ball({2, 1, 1.5f}, 4, 8, 0.0f, 1u), true});
    out.push_back({"tyre", tyre()});
    for (int car = 0; car < kCarShapeCount; ++car) out.push_back({"car body " + std::to_string(car), carBody(car)});
    for (int style = 0; style < 6; ++style) out.push_back({"rim " + std::to_string(style), rim(style)});
    for (int item = 0; item < 4; ++item) out.push_back({"spoiler " + std::to_string(item), spoiler(item)});
    out.push_back({"lamps", lamps()});
    out.push_back({"tail lamps", tailLamps()});
    out.push_back({"finish strip", finishStrip(14.0f, 2.0f), false, true});
    out.push_back({"finish gantry", finishGantry(14.0f, 1.2f)});
    out.push_back({"finish banner", finishBanner(14.0f), true});
    out.push_back({"obstacle", obstacleMesh(), true});
    out.push_back({"target board", targetBoard(), true});
    out.push_back({"target posts", targetPosts()});
    out.push_back({"boost pad", boostPad(), false, true});
    out.push_back({"showroom floor", showroomFloor()});
    out.push_back({"showroom backdrop", showroomBackdrop()});
    for (int kind = 0; kind <= static_cast<int>(props::Kind::SnowBank); ++kind) {
        for (int variant = 0; variant < 3; ++variant) {
            out.push_back({"prop " + std::to_string(kind) + "/" + std::to_string(variant), props::model(static_cast<props::Kind>(kind), variant)});
        }
    }
    for (const auto& [map, name] : shippedTracks()) {
        const auto art = trackArt(content().track(name), map, content().map(map).ground);
        const std::string at = name + " on map " + std::to_string(map);
        for (const auto& piece : art->road) out.push_back({at + ": " + piece->name, *piece, false, true});
        for (const auto& piece : art->kerbs) out.push_back({at + ": " + piece->name, *piece, false, true});
        for (const auto& piece : art->walls) out.push_back({at + ": " + piece->name, *piece});
        for (const auto& chunk : art->terrain) out.push_back({at + ": " + chunk->name, *chunk, false, true});
        out.push_back({at + ": apron", *art->apron, false, true});
        for (const auto& chunk : art->props) out.push_back({at + ": " + chunk->name, *chunk});
    }
    return out;
}

ds::Vec3 centreOf(const ds::Mesh& m) { return 0.5f * (m.boundsMin() + m.boundsMax()); }

TEST(SceneArtTest, EveryMeshIsValidAndItsFrontsFaceTheWayItShades) {
    for (const Named& n : everyMesh()) {
        SCOPED_TRACE(n.what);
        const ds::Mesh& m = n.mesh;
        ASSERT_TRUE(m.validate().ok()) << m.validate().error().message;
        ASSERT_GT(m.triangleCount(), 0u);
        ASSERT_EQ(m.normals.size(), m.positions.size());
        int wrong = 0, outwardWrong = 0, downward = 0;
        const ds::Vec3 centre = centreOf(m);
        for (std::size_t t = 0; t < m.triangleCount(); ++t) {
            const ds::Vec3 face = mesh::faceNormal(m, t);
            if (glm::length(face) < 0.5f) continue;  // a sliver: no front to speak of
            const std::uint32_t a = m.indices[3 * t], b = m.indices[3 * t + 1], c = m.indices[3 * t + 2];
            // The winding's front and the normals the renderer lights with agree.
            if (glm::dot(face, m.normals[a] + m.normals[b] + m.normals[c]) <= 0.0f) ++wrong;
            const ds::Vec3 middle = (m.positions[a] + m.positions[b] + m.positions[c]) / 3.0f;
            if (n.closedConvex && glm::dot(face, middle - centre) <= 0.0f) ++outwardWrong;
            if (n.faceUp && face.y <= 0.0f) ++downward;
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(outwardWrong, 0);
        EXPECT_EQ(downward, 0);
    }
}

TEST(SceneArtTest, TheRoadLiesOnItsColliderAndTheWallsOnTheirs) {
    ds::Engine engine;
    const TrackSettings& track = content().track(content().map(0).tracks[0].track);
    TrackBuilder::Built built;
    {
        ds::Engine::ConstructionBatch batch(engine);
        built = TrackBuilder::build(engine.activeScene(), engine.createObject("Tracks"), track, TrackBuilder::Slot{});
    }
    ds::SceneObject& root = built.controller->object();
    const auto art = trackArt(track, 0, content().map(0).ground);
    // Every collider corner is a corner of the drawn surface: what the car drives on is what shows.
    const auto covers = [](const TrackArt::Pieces& drawn, const ds::TriangleMesh& collider) {
        std::set<std::tuple<float, float, float>> corners;
        for (const auto& piece : drawn) {
            for (const ds::Vec3& p : piece->positions) corners.insert({p.x, p.y, p.z});
        }
        for (const ds::Vec3& p : collider.positions) {
            if (corners.count({p.x, p.y, p.z}) == 0) return false;
        }
        return true;
    };
    EXPECT_TRUE(covers(art->road, *root.find("Road")->getComponent<ds::MeshCollider>()->sharedMesh));
    EXPECT_TRUE(covers(art->walls, *root.find("Walls")->getComponent<ds::MeshCollider>()->sharedMesh));
}

TEST(SceneArtTest, SplittingKeepsEveryTriangleOnceWithItsCornersAsTheyWere) {
    // Five triangles over six vertices, two shared between pieces; piece 1 gets none, and the
    // last triangle has no entry, so it goes to piece 0.
    ds::Mesh whole;
    whole.name = "Strip";
    for (int i = 0; i < 6; ++i) {
        const auto f = static_cast<float>(i);
        whole.positions.push_back({f, 0.0f, f * f});
        whole.normals.push_back(glm::normalize(ds::Vec3{f, 1.0f, 0.0f}));
        whole.uvs.push_back({f * 0.5f, 1.0f - f});
        whole.colors.push_back({0.1f * f, 0.2f, 0.3f, 1.0f});
    }
    whole.indices = {0, 1, 2, 2, 1, 3, 3, 4, 2, 4, 5, 3, 5, 0, 1};
    const std::vector<std::uint32_t> pieceOf = {2, 0, 2, 3};
    const std::vector<ds::Mesh> pieces = mesh::split(whole, pieceOf);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].name, "Strip_0");
    EXPECT_EQ(pieces[1].name, "Strip_2");
    EXPECT_EQ(pieces[2].name, "Strip_3");
    // Each piece's triangles, corner by corner, are the whole's in the whole's order.
    const std::vector<std::vector<std::size_t>> expected = {{1, 4}, {0, 2}, {3}};
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        SCOPED_TRACE("piece " + std::to_string(p));
        const ds::Mesh& m = pieces[p];
        ASSERT_TRUE(m.validate().ok());
        ASSERT_EQ(m.triangleCount(), expected[p].size());
        std::set<std::uint32_t> used(m.indices.begin(), m.indices.end());
        EXPECT_EQ(used.size(), m.vertexCount());  // no vertex it does not use
        for (std::size_t t = 0; t < m.triangleCount(); ++t) {
            for (std::size_t k = 0; k < 3; ++k) {
                const std::uint32_t mine = m.indices[3 * t + k], theirs = whole.indices[3 * expected[p][t] + k];
                EXPECT_EQ(m.positions[mine], whole.positions[theirs]);
                EXPECT_EQ(m.normals[mine], whole.normals[theirs]);
                EXPECT_EQ(m.uvs[mine], whole.uvs[theirs]);
                EXPECT_EQ(m.colors[mine], whole.colors[theirs]);
            }
        }
    }
    // A mesh without normals, uvs or colours keeps going without them.
    ds::Mesh bare;
    bare.positions = whole.positions;
    bare.indices = whole.indices;
    const std::vector<ds::Mesh> barePieces = mesh::split(bare, pieceOf);
    ASSERT_EQ(barePieces.size(), 3u);
    EXPECT_TRUE(barePieces[0].normals.empty() && barePieces[0].uvs.empty() && barePieces[0].colors.empty());
    EXPECT_TRUE(barePieces[0].validate().ok());
}

TEST(SceneArtTest, TheCoursesArtComesInPiecesACameraCanLeaveOut) {
    for (const auto& [map, name] : shippedTracks()) {
        SCOPED_TRACE(name + " on map " + std::to_string(map));
        const TrackSettings& track = content().track(name);
        const TrackPath path = TrackPath::make(track);
        const auto art = trackArt(track, map, content().map(map).ground);
        // The road has two triangles per station pair, the closing pair of a lap course included;
        // the kerbs two on each side; the walls six on each side.
        const std::size_t pairs = path.points().size() - (path.closed() ? 0 : 1);
        float widest = 0.0f;
        for (float w : path.widths()) widest = std::max(widest, w);
        const auto check = [&](const TrackArt::Pieces& pieces, std::size_t perPair) {
            std::size_t triangles = 0;
            for (const auto& piece : pieces) {
                triangles += piece->triangleCount();
                // Short enough for a camera to drop: the piece's stretch of course, its width and
                // a bend's worth more, nothing like the whole course.
                const ds::Vec3 size = piece->boundsMax() - piece->boundsMin();
                EXPECT_LT(std::max(size.x, size.z), 90.0f + widest) << piece->name;
            }
            EXPECT_EQ(triangles, perPair * pairs);
            EXPECT_GT(pieces.size(), static_cast<std::size_t>(path.length() / 100.0f));
        };
        check(art->road, 2);
        check(art->kerbs, 4);
        if (track.wallHeight > 0.0f) check(art->walls, 12);
        // The props by squares of 50 m, each reaching past its square by at most a prop's width.
        ASSERT_GT(art->props.size(), 10u);
        for (const auto& piece : art->props) {
            const ds::Vec3 size = piece->boundsMax() - piece->boundsMin();
            EXPECT_LT(std::max(size.x, size.z), 50.0f + 2.0f * 3.5f * 1.35f) << piece->name;
        }
    }
}

TEST(SceneArtTest, PropsStayOffTheRoadAndTheGroundStaysUnderIt) {
    for (const auto& [map, name] : shippedTracks()) {
        SCOPED_TRACE(name + " on map " + std::to_string(map));
        const TrackSettings& track = content().track(name);
        const TrackPath path = TrackPath::make(track);
        const auto art = trackArt(track, map, content().map(map).ground);
        // Brute force over every centre-line segment, independent of the corridor's buckets. In
        // plain floats, and a segment whose every point lies farther than the best found so far is
        // passed over (its middle is more than half its length plus its half width away): the
        // same minimum, at a fraction of the cost in a debug build.
        struct Piece {
            float ax, az, dx, dz, lengthSquared, half, midX, midZ, reach;
        };
        std::vector<Piece> pieces;
        {
            const auto& pts = path.points();
            const std::size_t n = pts.size();
            for (std::size_t i = 0; i + (path.closed() ? 0 : 1) < n; ++i) {
                const std::size_t j = (i + 1) % n;
                Piece piece{};
                piece.ax = pts[i].x;
                piece.az = pts[i].z;
                piece.dx = pts[j].x - pts[i].x;
                piece.dz = pts[j].z - pts[i].z;
                piece.lengthSquared = std::max(1e-6f, piece.dx * piece.dx + piece.dz * piece.dz);
                piece.half = 0.5f * std::max(path.widths()[i], path.widths()[j]);
                piece.midX = piece.ax + 0.5f * piece.dx;
                piece.midZ = piece.az + 0.5f * piece.dz;
                piece.reach = 0.5f * std::sqrt(piece.dx * piece.dx + piece.dz * piece.dz) + piece.half;
                pieces.push_back(piece);
            }
        }
        const auto pastEdge = [&pieces](const ds::Vec3& p) {
            float best = 1e9f;
            for (const Piece& s : pieces) {
                const float mx = p.x - s.midX, mz = p.z - s.midZ;
                // No point of the piece is nearer than its middle's distance less its reach.
                const float floor = best + s.reach;
                if (floor > 0.0f && mx * mx + mz * mz > floor * floor) continue;
                const float qx = p.x - s.ax, qz = p.z - s.az;
                const float t = std::clamp((qx * s.dx + qz * s.dz) / s.lengthSquared, 0.0f, 1.0f);
                const float ex = qx - s.dx * t, ez = qz - s.dz * t;
                best = std::min(best, std::sqrt(ex * ex + ez * ez) - s.half);
            }
            return best;
        };
        ASSERT_GT(art->placements.size(), 100u);
        for (const props::Placement& p : art->placements) {
            ASSERT_GE(pastEdge(p.position), p.radius + props::kRoadClearance - 1e-3f) << p.position.x << ", " << p.position.z;
        }
        // Not a leaf of the merged meshes reaches over the wall (0.35 m thick) at the road's edge;
        // the corridor answers for the many vertices, checked against the brute force on a sample.
        const Corridor corridor(path);
        for (const auto& chunk : art->props) {
            for (std::size_t i = 0; i < chunk->positions.size(); ++i) {
                const ds::Vec3& v = chunk->positions[i];
                const Corridor::Nearest road = corridor.nearest(v.x, v.z, 20.0f);
                ASSERT_TRUE(!road.found || road.pastEdge() >= 1.0f) << chunk->name << " " << v.x << ", " << v.z;
                if (i % 97 == 0) {
                    ASSERT_GE(pastEdge(v), 1.0f) << chunk->name << " " << v.x << ", " << v.z;
                }
            }
        }

        // The ground under and beside the road is below it everywhere the car can drive.
        for (std::uint32_t seed : {1u, 12345u}) {
        const Terrain terrain(corridor, content().map(map).ground.hills, seed, 300.0f);
        for (float d = 0.0f; d < path.length(); d += 1.5f) {
            const TrackPath::Frame f = path.atDistance(d);
            for (float across : {-0.5f, -0.25f, 0.0f, 0.25f, 0.5f}) {
                const ds::Vec3 p = f.position + f.right * (across * f.width);
                ASSERT_LT(terrain.heightAt(p.x, p.z), p.y - 0.1f) << "at " << d << " m, " << across;
            }
        }
        }
    }
}

TEST(SceneArtTest, TheSameSeedMakesTheSameArtAndAnotherSeedOtherArt) {
    const TrackSettings& track = content().track(content().map(1).tracks[0].track);
    const TrackPath path = TrackPath::make(track);
    const Corridor corridor(path);
    const auto make = [&](std::uint32_t seed) {
        const Terrain terrain(corridor, content().map(1).ground.hills, seed, 300.0f);
        std::vector<ds::Mesh> meshes = terrain.chunks("Ground");
        for (ds::Mesh& m : props::merge(props::scatter(corridor, terrain, content().map(1).ground.props, seed), "Props")) meshes.push_back(std::move(m));
        return meshes;
    };
    const auto same = [](const std::vector<ds::Mesh>& a, const std::vector<ds::Mesh>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i].positions != b[i].positions || a[i].indices != b[i].indices || a[i].colors != b[i].colors) return false;
        }
        return true;
    };
    const auto first = make(7u);
    EXPECT_TRUE(same(first, make(7u)));
    EXPECT_FALSE(same(first, make(8u)));
    EXPECT_EQ(carBody(3).positions, carBody(3).positions);
}

TEST(SceneArtTest, HeightAtFollowsTheGroundsTriangles) {
    const TrackSettings& track = content().track(content().map(2).tracks[1].track);
    const TrackPath path = TrackPath::make(track);
    const Corridor corridor(path);
    const Terrain terrain(corridor, content().map(2).ground.hills, 99u, 300.0f);
    for (const ds::Mesh& chunk : terrain.chunks("Ground")) {
        for (std::size_t t = 0; t < chunk.triangleCount(); t += 5) {
            const ds::Vec3 a = chunk.positions[chunk.indices[3 * t]], b = chunk.positions[chunk.indices[3 * t + 1]],
                           c = chunk.positions[chunk.indices[3 * t + 2]];
            const ds::Vec3 inside = 0.5f * a + 0.3f * b + 0.2f * c;
            ASSERT_NEAR(terrain.heightAt(inside.x, inside.z), inside.y, 1e-3f);
        }
    }
}

TEST(SceneArtTest, GarageCarsDrawExactlyThePartsTheGarageSwitches) {
    // The garage's holders read the player's choices when the car is made.
    const std::unique_ptr<ds::PrefStore> store = ds::PrefStore::inMemory();
    ds::Engine engine;
    ds::installPrefs(engine, store.get());
    CarTemplates::registerAll(engine);
    std::vector<std::vector<ds::Vec3>> silhouettes;
    for (int car = 0; car < CarTemplates::kCarCount; ++car) {
        SCOPED_TRACE("car " + std::to_string(car));
        ds::SceneObject& root = engine.instantiate(*engine.templates().find(CarTemplates::kNames[static_cast<std::size_t>(car)]),
                                                   ds::kVec3Zero, ds::kQuatIdentity);
        const auto rendererOf = [&root](const std::string& path) -> ds::MeshRenderer* {
            ds::SceneObject* part = root.find(path);
            return part != nullptr ? part->getComponent<ds::MeshRenderer>() : nullptr;
        };
        const int color = ds::Shader::propertyToID("_Color");
        std::size_t triangles = 0;
        for (int i = 0; i < CarTemplates::kPaintCount; ++i) {
            ds::MeshRenderer* paint = rendererOf("Body/Paint" + std::to_string(i));
            ASSERT_NE(paint, nullptr);
            ASSERT_TRUE(paint->mesh);
            ASSERT_EQ(paint->sharedMaterials.size(), 1u);
            EXPECT_EQ(paint->sharedMaterials[0].target->getVector(color), CarTemplates::paintColor(car, i));
            if (i == 0) {
                silhouettes.push_back(paint->mesh.target->positions);
                triangles += paint->mesh.target->triangleCount();
            }
        }
        std::set<const ds::Texture*> liveries;
        for (int i = 0; i < CarTemplates::kTextureCount; ++i) {
            ds::MeshRenderer* body = rendererOf("Body/Texture" + std::to_string(i));
            ASSERT_NE(body, nullptr);
            liveries.insert(body->sharedMaterials.at(0).target->getTexture("_MainTex"));
        }
        EXPECT_EQ(liveries.size(), static_cast<std::size_t>(CarTemplates::kTextureCount));
        EXPECT_EQ(liveries.count(nullptr), 0u);
        std::set<const ds::Mesh*> rims;
        for (int w = 0; w < CarTemplates::kWheelCount; ++w) {
            ASSERT_NE(rendererOf("Wheels/Wheel" + std::to_string(w)), nullptr);  // the tyre
            triangles += rendererOf("Wheels/Wheel" + std::to_string(w))->mesh.target->triangleCount();
            for (int s = 0; s < CarTemplates::kRimStyleCount; ++s) {
                ds::MeshRenderer* r = rendererOf("Wheels/Wheel" + std::to_string(w) + "/Rim" + std::to_string(s));
                ASSERT_NE(r, nullptr);
                rims.insert(r->mesh.target.get());
                if (s == 5) triangles += r->mesh.target->triangleCount();
            }
        }
        EXPECT_EQ(rims.size(), static_cast<std::size_t>(CarTemplates::kRimStyleCount));
        for (int i = 0; i < CarTemplates::kSpoilerCount; ++i) ASSERT_NE(rendererOf("Spoilers/Spoiler" + std::to_string(i)), nullptr);
        for (int i = 0; i < CarTemplates::kLightCount; ++i) {
            ds::MeshRenderer* light = rendererOf("Lights/Light" + std::to_string(i));
            ASSERT_NE(light, nullptr);
            EXPECT_EQ(light->sharedMaterials.at(0).target->getVector(color), CarTemplates::lightColor(car, i));
        }
        triangles += rendererOf("Spoilers/Spoiler3")->mesh.target->triangleCount();
        std::printf("car %d: %zu triangles with its heaviest rims and spoiler\n", car, triangles);
        EXPECT_LT(triangles, 3000u);
    }
    // The race car: the garage look rides on the driving rig, which draws its own floor pan so
    // the rig's collider box is not drawn over the look.
    RaceCarTemplates::registerAll(engine, content().map(0));
    ds::SceneObject& raceCar = engine.instantiate(*engine.templates().find("RaceCar1"), ds::kVec3Zero, ds::kQuatIdentity);
    EXPECT_NE(raceCar.getComponent<ds::MeshRenderer>(), nullptr);
    EXPECT_NE(raceCar.find("Car1/Body/Paint0"), nullptr);

    ASSERT_EQ(silhouettes.size(), static_cast<std::size_t>(CarTemplates::kCarCount));
    for (std::size_t a = 0; a < silhouettes.size(); ++a) {
        for (std::size_t b = a + 1; b < silhouettes.size(); ++b) EXPECT_NE(silhouettes[a], silhouettes[b]) << a << " and " << b;
    }
}

// Each map is painted and dusted from its own file: its kerb's first stripe is its file's colour
// and its race car's dust puffs start in its file's dust.
TEST(SceneArtTest, EachMapsSurfacesAndDustComeFromItsOwnFile) {
    const std::unique_ptr<ds::PrefStore> store = ds::PrefStore::inMemory();
    ds::Engine engine;
    ds::installPrefs(engine, store.get());
    const auto byte = [](float c) { return static_cast<std::uint8_t>(std::lround(c * 255.0f)); };
    for (int map = 0; map < 3; ++map) {
        SCOPED_TRACE("map " + std::to_string(map));
        const MapSettings& settings = content().map(map);
        const auto* kerb = dynamic_cast<const ds::Texture2D*>(mapMaterials(engine, map, settings.surfaces).kerb->getTexture("_MainTex"));
        ASSERT_NE(kerb, nullptr);
        const std::vector<std::uint8_t>& texels = kerb->pixels();
        ASSERT_GE(texels.size(), 4u);
        const ds::Color& stripe = settings.surfaces.kerb.stripe;
        EXPECT_EQ((std::vector<std::uint8_t>(texels.begin(), texels.begin() + 3)),
                  (std::vector<std::uint8_t>{byte(stripe.r), byte(stripe.g), byte(stripe.b)}));

        ds::SceneObject& car = RaceCarTemplates::build(engine.activeScene(), 0, settings);
        for (const char* effect : {"ForestDust", "DesertDust", "SnowDust"}) {
            const ds::SceneObject* dust = car.find(effect);
            ASSERT_NE(dust, nullptr) << effect;
            ASSERT_NE(dust->getComponent<ds::ParticleSystem>(), nullptr) << effect;
            EXPECT_EQ(dust->getComponent<ds::ParticleSystem>()->startColor, settings.ground.dust) << effect;
        }
    }
    // The maps differ, so a map painted with another's numbers shows.
    EXPECT_NE(content().map(0).surfaces.kerb.stripe, content().map(2).surfaces.kerb.stripe);
    EXPECT_NE(content().map(0).ground.dust, content().map(1).ground.dust);
}

TEST(SceneArtTest, WithNothingToDrawItATrackLeavesOutItsHillsAndProps) {
    const auto [map, name] = shippedTracks().front();
    const auto bare = trackArt(content().track(name), map, content().map(map).ground, false);
    EXPECT_TRUE(bare->terrain.empty());
    EXPECT_TRUE(bare->props.empty());
    EXPECT_NE(bare->apron, nullptr);
    EXPECT_FALSE(trackArt(content().track(name), map, content().map(map).ground, true)->props.empty());
}

TEST(SceneArtTest, ARunThatDrawsNothingGoesWithoutTheCourseSurfaces) {
    // Headless races keep their memory small: no road, wall or ground meshes without a renderer,
    // while the small pieces the race itself switches on and off (the finish strip) stay.
    const auto [map, name] = shippedTracks().front();
    ds::Engine engine;
    ASSERT_EQ(ds::GraphicsBackend::installed(engine), nullptr);
    const TrackSettings& track = content().track(name);
    TrackBuilder::Slot slot;
    slot.mapIndex = map;
    const TrackBuilder::Built built = TrackBuilder::build(engine.activeScene(), engine.createObject("Tracks"), track, slot);
    dressTrack(built, track, map, content().map(map).ground, content().map(map).surfaces);
    ds::SceneObject& root = built.controller->object();
    for (const char* part : {"Road", "Walls", "Ground"}) {
        if (ds::SceneObject* o = root.find(part)) {
            EXPECT_EQ(o->getComponentInChildren<ds::MeshRenderer>(true), nullptr) << part;
        }
    }
    EXPECT_EQ(root.find("Props"), nullptr);
    const ds::SceneObject* finish = root.find("FinishLine");
    ASSERT_NE(finish, nullptr);
    EXPECT_NE(finish->find("FinishArt"), nullptr);
}

TEST(SceneArtTest, ARaceTrackDrawsItsCollidersAndCarsAndStaysInItsTriangleBudget) {
    for (const auto& [map, name] : shippedTracks()) {
        SCOPED_TRACE(name + " on map " + std::to_string(map));
        ds::Engine engine;
        const TrackSettings& track = content().track(name);
        TrackBuilder::Slot slot;
        slot.mapIndex = map;
        slot.rivals = static_cast<std::int32_t>(track.aiSlots.size());
        TrackBuilder::Built built;
        const auto started = std::chrono::steady_clock::now();
        {
            ds::Engine::ConstructionBatch batch(engine);
            built = TrackBuilder::build(engine.activeScene(), engine.createObject("Tracks"), track, slot);
            dressTrack(built, track, map, content().map(map).ground, content().map(map).surfaces, Scenery::Always);
        }
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        ds::SceneObject& root = built.controller->object();
        // Every solid thing on the course has something drawn on it or above it, which also keeps
        // the renderer from drawing the bare collider in its place.
        for (const char* part : {"Road", "Walls", "Ground"}) EXPECT_NE(root.find(part)->getComponent<ds::MeshRenderer>(), nullptr) << part;
        for (ds::SceneObject* car : built.rivals) EXPECT_NE(car->getComponent<ds::MeshRenderer>(), nullptr);
        // The view from the start: a camera behind the car sees about 100° across, fogged out past 300 m.
        std::size_t total = 0, inView = 0;
        const ds::Transform& start = built.controller->SpawnPoint->transform();
        const ds::Vec3 eye = start.position() - start.forward() * 6.0f;
        const ds::Vec2 ahead = glm::normalize(ds::Vec2{start.forward().x, start.forward().z});
        const auto seen = [&](const ds::Vec3& p) {
            const ds::Vec2 to{p.x - eye.x, p.z - eye.z};
            const float d = glm::length(to);
            return d < 5.0f || (d < 300.0f && glm::dot(to / d, ahead) > std::cos(glm::radians(50.0f)));
        };
        for (const ds::MeshRenderer* r : root.getComponentsInChildren<ds::MeshRenderer>(true)) {
            if (!r->mesh || !r->object().activeSelf()) continue;
            const ds::Mesh& m = *r->mesh.target;
            total += m.triangleCount();
            // Meshes in the track's frame are named after it; the rest are small, on their own objects.
            if (m.name.rfind("Track_", 0) != 0) {
                inView += m.triangleCount();
                continue;
            }
            for (std::size_t t = 0; t < m.triangleCount(); ++t) {
                if (seen(m.positions[m.indices[3 * t]])) ++inView;
            }
        }
        std::printf("%s (map %d): %zu triangles on the track, %zu in the view from the start, built in %.0f ms\n", name.c_str(),
                    map, total, inView, ms);
        // The art grows with the course (road, walls, the ground and props along it): a budget per
        // kilometre, so the long lap courses get theirs and a denser mesh anywhere still shows.
        const float kilometres = TrackPath::make(track).length() / 1000.0f;
        EXPECT_LT(static_cast<float>(total), 50000.0f + 25000.0f * kilometres);
        EXPECT_LT(inView, 40000u);
    }
}

}  // namespace
}  // namespace scenes::art
