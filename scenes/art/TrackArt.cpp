#include "scenes/art/TrackArt.h"

#include <cmath>
#include <map>

#include "effects/Animationtexture.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/GraphicsBackend.h"
#include "platform/render/MeshRenderer.h"
#include "race/Track_Controller.h"
#include "scenes/TrackPath.h"
#include "scenes/TrackSettings.h"
#include "scenes/art/ArtLibrary.h"
#include "scenes/art/CarArt.h"
#include "scenes/art/Corridor.h"
#include "scenes/art/MeshKit.h"
#include "scenes/art/Terrain.h"
#include "track/CarFinishLine.h"

namespace scenes::art {

namespace {

constexpr float kGroundMargin = 300.0f;  // m, as far as the ground collider reaches
constexpr float kKerbWidth = 0.9f;       // m, inside the road's edge
constexpr float kKerbLift = 0.03f;       // m over the road, so it never flickers into it
constexpr float kWallThickness = 0.35f;  // m, outward from the collider's face
constexpr float kWallFooting = 1.5f;     // m the wall's outer face reaches down, into the embankment
constexpr float kMarkLift = 0.035f;      // m of the painted lines over the road
// m of course in each piece of the road, kerbs and walls: whole-course meshes would be drawn in
// every pass, the minimap's and the shadow map's small boxes included, so they are cut along the
// course for culling to drop what a camera does not see. Shorter pieces cull closer but cost
// more draws.
constexpr float kPieceMetres = 60.0f;

struct Edges {
    std::vector<ds::Vec3> left, right, rights;
    std::vector<float> along;  // m from the start at each point
};

/// The road's edge points exactly as the road and wall colliders are laid: each point's side
/// is the mitre of its two neighbouring segments.
Edges edgesOf(const TrackPath& path) {
    Edges e;
    const auto& points = path.points();
    const std::size_t n = points.size();
    float distance = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        const ds::Vec3 prev = points[path.closed() ? (i + n - 1) % n : (i == 0 ? 0 : i - 1)];
        const ds::Vec3 next = points[path.closed() ? (i + 1) % n : std::min(i + 1, n - 1)];
        ds::Vec3 tangent = next - prev;
        tangent.y = 0.0f;
        const ds::Vec3 right = glm::normalize(glm::cross(ds::kUp, glm::normalize(tangent)));
        const float half = path.widths()[i] * 0.5f;
        if (i > 0) distance += glm::distance(points[i], points[i - 1]);
        e.rights.push_back(right);
        e.left.push_back(points[i] - right * half);
        e.right.push_back(points[i] + right * half);
        e.along.push_back(distance);
    }
    if (path.closed() && n > 0) {
        // The closing station repeats the first, one course length on, so the texture runs on.
        e.rights.push_back(e.rights.front());
        e.left.push_back(e.left.front());
        e.right.push_back(e.right.front());
        e.along.push_back(path.length());
    }
    return e;
}

/// Which piece of the course each triangle of a mesh along it belongs to, kept as the mesh is
/// built: station pair `segment` starts at `along[segment]` metres.
struct Pieces {
    const std::vector<float>* along = nullptr;
    std::vector<std::uint32_t> ofTriangle;

    /// The triangles added since the last call are on the segment from station `segment`.
    void mark(const ds::Mesh& m, std::size_t segment) {
        const auto piece = static_cast<std::uint32_t>(std::max(0.0f, (*along)[segment]) / kPieceMetres);
        ofTriangle.resize(m.triangleCount(), piece);
    }
};

/// The mesh in its pieces along the course, each shared.
std::vector<std::shared_ptr<const ds::Mesh>> cut(const ds::Mesh& whole, const Pieces& pieces);

/// A strip between two rails of points, one quad per station pair, facing `up`-ish; u across
/// (0 on `a`, 1 on `b`), v along in repeats of `metres`.
ds::Mesh strip(const std::vector<ds::Vec3>& a, const std::vector<ds::Vec3>& b, const std::vector<float>& along,
               float metres, const ds::Vec3& facing, const std::string& name, Pieces& pieces) {
    ds::Mesh m;
    m.name = name;
    for (std::size_t i = 0; i + 1 < a.size(); ++i) {
        const float v0 = along[i] / metres, v1 = along[i + 1] / metres;
        mesh::quad(m, {a[i], b[i], b[i + 1], a[i + 1]}, facing, {{0, v0}, {1, v0}, {1, v1}, {0, v1}}, ds::Color{1.0f});
        pieces.mark(m, i);
    }
    return m;
}

ds::Mesh roadMesh(const Edges& e, float length, const std::string& name, Pieces& pieces) {
    // A whole number of texture repeats round a closed course, so the dashes meet at the seam.
    const float repeats = std::max(1.0f, std::round(length / kRoadTextureMetres));
    const float metres = length > 0.0f ? length / repeats : kRoadTextureMetres;
    ds::Mesh m;
    m.name = name;
    for (std::size_t i = 0; i < e.left.size(); ++i) {
        const float v = e.along[i] / metres;
        for (const auto& [p, u] : {std::pair{e.left[i], 0.0f}, std::pair{e.right[i], 1.0f}}) {
            m.positions.push_back(p);
            m.normals.push_back(ds::kUp);
            m.uvs.emplace_back(u, v);
            m.colors.emplace_back(1.0f);
        }
    }
    for (std::size_t i = 0; i + 1 < e.left.size(); ++i) {
        const auto a = static_cast<std::uint32_t>(2 * i), b = a + 2;
        // Clockwise from above, like the road collider's faces.
        for (const auto& [x, y, z] : {std::tuple{a, a + 1, b}, std::tuple{a + 1, b + 1, b}}) {
            const ds::Vec3 n = glm::cross(m.positions[y] - m.positions[x], m.positions[z] - m.positions[x]);
            if (n.y >= 0.0f) {
                m.indices.insert(m.indices.end(), {x, y, z});
            } else {
                m.indices.insert(m.indices.end(), {x, z, y});
            }
        }
        pieces.mark(m, i);
    }
    m.computeNormals();
    return m;
}

ds::Mesh kerbMesh(const Edges& e, const std::string& name, Pieces& pieces) {
    std::vector<ds::Vec3> outerL, innerL, innerR, outerR;
    for (std::size_t i = 0; i < e.left.size(); ++i) {
        const ds::Vec3 lift = ds::kUp * kKerbLift;
        outerL.push_back(e.left[i] + lift);
        innerL.push_back(e.left[i] + e.rights[i] * kKerbWidth + lift);
        innerR.push_back(e.right[i] - e.rights[i] * kKerbWidth + lift);
        outerR.push_back(e.right[i] + lift);
    }
    ds::Mesh m = strip(outerL, innerL, e.along, 4.0f, ds::kUp, name, pieces);
    // The right side's triangles follow the left's, so their pieces do too.
    Pieces right{pieces.along, {}};
    m.append(strip(innerR, outerR, e.along, 4.0f, ds::kUp, name, right), ds::Mat4(1.0f));
    pieces.ofTriangle.insert(pieces.ofTriangle.end(), right.ofTriangle.begin(), right.ofTriangle.end());
    m.name = name;
    return m;
}

ds::Mesh wallMesh(const Edges& e, float height, const std::string& name, Pieces& pieces) {
    ds::Mesh m;
    m.name = name;
    for (int side = 0; side < 2; ++side) {
        const std::vector<ds::Vec3>& foot = side == 0 ? e.left : e.right;
        for (std::size_t i = 0; i + 1 < foot.size(); ++i) {
            // Outward: away from the road, on this side.
            const ds::Vec3 out0 = (side == 0 ? -1.0f : 1.0f) * e.rights[i];
            const ds::Vec3 out1 = (side == 0 ? -1.0f : 1.0f) * e.rights[i + 1];
            const ds::Vec3 up{0.0f, height, 0.0f};
            const ds::Vec3 a = foot[i], b = foot[i + 1];
            const ds::Vec3 outward = 0.5f * (out0 + out1);
            const float u0 = e.along[i] / 4.0f, u1 = e.along[i + 1] / 4.0f;
            const ds::Color c{1.0f};
            // The face the collider has, towards the road; the top; the outer face down into the bank.
            mesh::quad(m, {a, b, b + up, a + up}, -outward, {{u0, 0}, {u1, 0}, {u1, 1}, {u0, 1}}, c);
            mesh::quad(m, {a + up, b + up, b + up + out1 * kWallThickness, a + up + out0 * kWallThickness}, ds::kUp,
                       {{u0, 0.9f}, {u1, 0.9f}, {u1, 1}, {u0, 1}}, c);
            const ds::Vec3 down{0.0f, -kWallFooting, 0.0f};
            mesh::quad(m, {a + up + out0 * kWallThickness, b + up + out1 * kWallThickness, b + down + out1 * kWallThickness,
                           a + down + out0 * kWallThickness},
                       outward, {{u0, 1}, {u1, 1}, {u1, 0}, {u0, 0}}, c);
            pieces.mark(m, i);
        }
    }
    return m;
}

std::uint32_t seedOf(const std::string& text) {
    std::uint32_t h = 2166136261u;  // FNV-1a: the same seed for the same name everywhere
    for (char ch : text) h = (h ^ static_cast<std::uint8_t>(ch)) * 16777619u;
    return h;
}

std::shared_ptr<const ds::Mesh> share(ds::Mesh mesh) {
    mesh.shrinkToFit();
    return std::make_shared<const ds::Mesh>(std::move(mesh));
}

std::vector<std::shared_ptr<const ds::Mesh>> cut(const ds::Mesh& whole, const Pieces& pieces) {
    std::vector<std::shared_ptr<const ds::Mesh>> out;
    for (ds::Mesh& piece : mesh::split(whole, pieces.ofTriangle)) out.push_back(share(std::move(piece)));
    return out;
}

ds::MeshRenderer& draw(ds::SceneObject& object, std::shared_ptr<const ds::Mesh> mesh, ds::Material* material,
                       bool castShadows = true) {
    auto& renderer = object.addComponent<ds::MeshRenderer>();
    renderer.mesh.target = std::move(mesh);
    renderer.sharedMaterials = {ds::MaterialRef{material}};
    renderer.castShadows = castShadows;
    return renderer;
}

ds::SceneObject& childOf(ds::SceneObject& parent, const std::string& name) {
    return parent.scene().createObject(name, &parent);
}

/// A collider's art in pieces: the first on the collider's own object, so the renderer takes the
/// collider as drawn (it never draws it bare in the art's place), the others on children of it.
void drawPieces(ds::SceneObject& collider, const TrackArt::Pieces& pieces, ds::Material* material, bool castShadows) {
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        draw(i == 0 ? collider : childOf(collider, pieces[i]->name), pieces[i], material, castShadows);
    }
}

}  // namespace

std::size_t TrackArt::triangleCount() const {
    std::size_t total = 0;
    total += apron ? apron->triangleCount() : 0;
    for (const Pieces* pieces : {&road, &kerbs, &walls}) {
        for (const auto& m : *pieces) total += m->triangleCount();
    }
    for (const auto& m : terrain) total += m->triangleCount();
    for (const auto& m : props) total += m->triangleCount();
    return total;
}

std::shared_ptr<const TrackArt> trackArt(const TrackSettings& track, int mapIndex, const MapSettings::Ground& ground,
                                         bool scenery) {
    static std::map<std::string, std::shared_ptr<const TrackArt>> made;
    static int madeLook = -1;
    const int look = mapLook(mapIndex);
    // One map's art at a time: a race scene asks for its own six tracks again on every reload, but
    // once the player moves on to another map the last one's meshes would only hold memory.
    if (look != madeLook) {
        made.clear();
        madeLook = look;
    }
    const TrackPath path = TrackPath::make(track);
    const std::string key = std::to_string(look) + ":" + track.name + ":" + std::to_string(path.points().size()) + ":" +
                            std::to_string(path.length()) + ":" + std::to_string(track.wallHeight) +
                            (scenery ? "" : ":bare");
    if (auto it = made.find(key); it != made.end()) return it->second;

    const std::string name = "Track_" + track.name;
    const std::uint32_t seed = seedOf(track.name) ^ static_cast<std::uint32_t>(look * 7919);
    auto art = std::make_shared<TrackArt>();
    const Edges edges = edgesOf(path);
    {
        Pieces road{&edges.along, {}}, kerbs{&edges.along, {}}, walls{&edges.along, {}};
        art->road = cut(roadMesh(edges, path.length(), name + "_Road", road), road);
        art->kerbs = cut(kerbMesh(edges, name + "_Kerbs", kerbs), kerbs);
        if (track.wallHeight > 0.0f) art->walls = cut(wallMesh(edges, track.wallHeight, name + "_Walls", walls), walls);
    }
    const Corridor corridor(path);
    const Terrain terrain(corridor, ground.hills, seed, kGroundMargin,
                          scenery ? Terrain::Relief::Hills : Terrain::Relief::ExtentOnly);
    for (ds::Mesh& chunk : terrain.chunks(name + "_Ground")) art->terrain.push_back(share(std::move(chunk)));
    art->apron = share(terrain.apron(name + "_Apron", 1500.0f));
    if (scenery) {
        art->placements = props::scatter(corridor, terrain, ground.props, seed);
        for (ds::Mesh& chunk : props::merge(art->placements, name + "_Props")) {
            art->props.push_back(share(std::move(chunk)));
        }
    }
    made.emplace(key, art);
    return art;
}

ds::Mesh finishStrip(float width, float depth) {
    ds::Mesh m;
    m.name = "FinishStrip";
    const float h = 0.5f * width, d = 0.5f * depth;
    // Squares of half a metre.
    const float u = width / 4.0f, v = depth / 4.0f;
    mesh::quad(m, {{-h, kMarkLift, -d}, {h, kMarkLift, -d}, {h, kMarkLift, d}, {-h, kMarkLift, d}}, ds::kUp,
               {{0, 0}, {u, 0}, {u, v}, {0, v}}, ds::Color{1.0f});
    return m;
}

ds::Mesh finishGantry(float width, float wallHeight) {
    ds::Mesh m;
    m.name = "FinishGantry";
    const float x = 0.5f * width + kWallThickness + 0.4f;
    const float top = 6.5f + wallHeight;
    for (float side : {-1.0f, 1.0f}) {
        m.append(mesh::box({side * x - 0.3f, -1.0f, -0.3f}, {side * x + 0.3f, top, 0.3f}), ds::Mat4(1.0f));
    }
    m.append(mesh::box({-x - 0.3f, top - 0.3f, -0.35f}, {x + 0.3f, top + 0.2f, 0.35f}), ds::Mat4(1.0f));
    return m;
}

ds::Mesh finishBanner(float width) {
    const float x = 0.5f * width + kWallThickness + 0.1f;
    ds::Mesh m = mesh::box({-x, 5.2f, -0.2f}, {x, 6.6f, 0.2f}, ds::Color{1.0f}, {0.0f, 0.0f, width / 3.0f, 0.5f});
    m.name = "FinishBanner";
    return m;
}

ds::Mesh obstacleMesh() {
    // The obstacle's box collider: 1.6 × 1.4 × 1.6 m standing on the road.
    ds::Mesh m = mesh::box({-0.8f, 0.0f, -0.8f}, {0.8f, 1.4f, 0.8f});
    m.name = "Obstacle";
    return m;
}

ds::Mesh targetBoard() {
    // Inside the target's 3 × 2 × 2 m volume: a board facing along the road.
    ds::Mesh m = mesh::box({-1.5f, 0.5f, -0.12f}, {1.5f, 2.0f, 0.12f});
    m.name = "TargetBoard";
    return m;
}

ds::Mesh targetPosts() {
    ds::Mesh m;
    m.name = "TargetPosts";
    for (float x : {-1.2f, 1.2f}) m.append(mesh::box({x - 0.08f, 0.0f, -0.08f}, {x + 0.08f, 0.55f, 0.08f}), ds::Mat4(1.0f));
    return m;
}

ds::Mesh boostPad() {
    // The pick-up's volume is 4 m across and 2 m along; the pad covers its floor.
    ds::Mesh m;
    m.name = "BoostPad";
    const float y = kMarkLift + 0.01f;
    mesh::quad(m, {{-2.0f, y, -1.0f}, {2.0f, y, -1.0f}, {2.0f, y, 1.0f}, {-2.0f, y, 1.0f}}, ds::kUp,
               {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, ds::Color{1.0f});
    return m;
}

DS_DEFINE_COMPONENT(TrackDressing, ds::Component)

void TrackDressing::whenShown(const TrackBuilder::Built& built, const TrackSettings& track, int mapIndex,
                              const MapSettings::Ground& ground, const MapSurfaces& surfaces, Scenery scenery) {
    if (built.controller == nullptr) return;
    ds::SceneObject& root = built.controller->object();
    if (root.activeInHierarchy()) {
        dressTrack(built, track, mapIndex, ground, surfaces, scenery);
        return;
    }
    // Added to an inactive object, it waits: onCreate runs when the track is first shown.
    auto& dressing = root.addComponent<TrackDressing>();
    dressing.m_track = track;
    dressing.m_mapIndex = mapIndex;
    dressing.m_ground = ground;
    dressing.m_surfaces = surfaces;
    dressing.m_scenery = scenery;
    if (built.finishLine != nullptr) dressing.m_finishLine = *built.finishLine;
    if (built.lapLine != nullptr) dressing.m_lapLine = *built.lapLine;
    for (ds::SceneObject* rival : built.rivals) {
        dressing.m_rivals.push_back(rival != nullptr ? ds::Ref<ds::SceneObject>(*rival) : ds::Ref<ds::SceneObject>());
    }
}

void TrackDressing::onCreate() {
    TrackBuilder::Built built;
    built.controller = getComponent<game::Track_Controller>();
    built.finishLine = m_finishLine.get();
    built.lapLine = m_lapLine.get();
    for (const auto& rival : m_rivals) built.rivals.push_back(rival.get());
    dressTrack(built, m_track, m_mapIndex, m_ground, m_surfaces, m_scenery);
}

void dressTrack(const TrackBuilder::Built& built, const TrackSettings& track, int mapIndex,
                const MapSettings::Ground& ground, const MapSurfaces& surfaces, Scenery scenery) {
    if (built.controller == nullptr) return;
    ds::SceneObject& root = built.controller->object();
    const MapMaterials& look = mapMaterials(root.scene().engine(), mapIndex, surfaces);
    const bool drawn = scenery == Scenery::Always || ds::GraphicsBackend::installed(root.scene().engine()) != nullptr;
    // The course's surfaces are the bulk of a race's memory (a long course's road, walls and
    // ground come to tens of megabytes): a run that draws nothing goes without them.
    if (drawn) {
        const std::shared_ptr<const TrackArt> art = trackArt(track, mapIndex, ground, true);
        if (ds::SceneObject* road = root.find("Road")) {
            drawPieces(*road, art->road, look.road, false);
            ds::SceneObject& kerbs = childOf(*road, "Kerbs");
            for (const auto& piece : art->kerbs) draw(childOf(kerbs, piece->name), piece, look.kerb, false);
        }
        if (ds::SceneObject* walls = root.find("Walls")) drawPieces(*walls, art->walls, look.wall, true);
        ds::SceneObject& groundObject = root.find("Ground") != nullptr ? *root.find("Ground") : root;
        // On the ground collider's own object, so the drawn ground stands in for the collider's plane.
        draw(groundObject, art->apron, look.ground, false);
        for (const auto& chunk : art->terrain) draw(childOf(groundObject, chunk->name), chunk, look.ground, false);
        ds::SceneObject& propsRoot = childOf(root, "Props");
        for (const auto& chunk : art->props) draw(childOf(propsRoot, chunk->name), chunk, look.props);
    }

    static const auto pad = share(boostPad());
    static const auto obstacle = share(obstacleMesh());
    static const auto board = share(targetBoard());
    static const auto posts = share(targetPosts());
    const TrackPath path = TrackPath::make(track);
    if (built.finishLine != nullptr) {
        ds::SceneObject& finish = built.finishLine->object();
        const float width = path.at(track.finish).width;
        draw(childOf(finish, "FinishArt"), share(finishStrip(width, 2.0f)), look.finish, false);
        draw(childOf(finish, "FinishGantry"), share(finishGantry(width, track.wallHeight)), look.gantry);
        draw(childOf(finish, "FinishBanner"), share(finishBanner(width)), look.finish);
    }
    if (built.lapLine != nullptr) {
        const float width = path.at(track.lapLine).width;
        draw(childOf(*built.lapLine, "LapArt"), share(finishStrip(width, 2.0f)), look.finish, false);
    }
    if (ds::SceneObject* obstacles = root.find("Obstacles")) {
        for (std::size_t i = 0; i < obstacles->childCount(); ++i) {
            if (ds::SceneObject* body = obstacles->child(i).find("Body")) draw(*body, obstacle, look.obstacle);
        }
    }
    if (ds::SceneObject* targets = root.find("DestroyTargets")) {
        for (std::size_t i = 0; i < targets->childCount(); ++i) {
            ds::SceneObject* inner = targets->child(i).find("Inner");
            if (inner == nullptr) continue;
            draw(childOf(*inner, "Board"), board, look.target);
            draw(childOf(*inner, "Posts"), posts, look.gantry);
        }
    }
    if (ds::SceneObject* boosts = root.find("Boosts")) {
        for (std::size_t i = 0; i < boosts->childCount(); ++i) {
            ds::SceneObject& padObject = childOf(boosts->child(i), "Pad");
            draw(padObject, pad, look.boost, false);
            // Chevrons running forward under the car.
            padObject.addComponent<game::Animationtexture>().Animationspeed = {0.0f, -1.2f};
        }
    }
    for (std::size_t i = 0; i < built.rivals.size(); ++i) {
        if (built.rivals[i] != nullptr) dressAiCar(*built.rivals[i], static_cast<int>(i));
    }
}

}  // namespace scenes::art
