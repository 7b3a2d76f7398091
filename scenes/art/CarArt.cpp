#include "scenes/art/CarArt.h"

#include <array>
#include <cmath>
#include <string>

#include "garage/Rings_Holder.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderAssets.h"
#include "scenes/CarTemplates.h"
#include "scenes/art/ArtLibrary.h"
#include "scenes/art/MeshKit.h"

namespace scenes::art {

namespace {

/// A car's side view in unit space: the hood's height at the nose, where the glasshouse starts
/// and ends, and how tall and wide it is.
struct Shape {
    float nose;         ///< shoulder height at the nose (1 at the tail)
    float screenBase;   ///< z where the windscreen meets the hood
    float roofFront;    ///< z of the roof's front edge
    float roofBack;     ///< z of the roof's back edge
    float rearBase;     ///< z where the rear window meets the deck
    float roof;         ///< roof height over the shoulder
    float roofWidth;    ///< roof half width (0.5 the body's)
    float tailDrop;     ///< how much the deck falls away at the very tail
};
constexpr std::array<Shape, kCarShapeCount> kShapes = {{
    {0.45f, 0.12f, -0.02f, -0.22f, -0.38f, 0.85f, 0.34f, 0.10f},  // coupe
    {0.40f, 0.02f, -0.10f, -0.24f, -0.44f, 0.80f, 0.32f, 0.05f},  // long-nosed grand tourer, fastback
    {0.62f, 0.22f, 0.10f, -0.42f, -0.48f, 0.70f, 0.38f, 0.00f},   // rally hatch, upright tail
    {0.38f, 0.22f, 0.04f, -0.08f, -0.30f, 0.78f, 0.30f, 0.15f},   // wedge, short canopy
    {0.86f, 0.26f, 0.16f, -0.46f, -0.49f, 0.62f, 0.42f, 0.00f},   // off-roader, boxy
    {0.50f, 0.22f, 0.05f, -0.28f, -0.42f, 0.78f, 0.36f, 0.08f},   // compact
}};

const ds::Color kPanel{1.0f};
const ds::Color kGlass{0.07f, 0.08f, 0.10f, 1.0f};
const ds::Color kTrim{0.12f, 0.12f, 0.13f, 1.0f};

std::shared_ptr<const ds::Mesh> shared(ds::Engine& engine, const std::string& name, ds::Mesh (*make)(int), int arg) {
    if (auto found = ds::renderAssets(engine).findMesh(name)) return found;
    ds::Mesh mesh = make(arg);
    mesh.name = name;
    return ds::renderAssets(engine).addMesh(std::move(mesh));
}

ds::MeshRenderer& draw(ds::SceneObject& object, std::shared_ptr<const ds::Mesh> mesh, ds::Material& material) {
    auto& renderer = object.addComponent<ds::MeshRenderer>();
    renderer.mesh.target = std::move(mesh);
    renderer.sharedMaterials = {ds::MaterialRef{&material}};
    return renderer;
}

ds::Mesh wrapTyre(int) { return tyre(); }
ds::Mesh wrapLamps(int) { return lamps(); }
ds::Mesh wrapTail(int) { return tailLamps(); }

}  // namespace

ds::Mesh carBody(int car) {
    const Shape& s = kShapes[static_cast<std::size_t>(((car % kCarShapeCount) + kCarShapeCount) % kCarShapeCount)];
    ds::Mesh m;
    // The lower shell: a section at each station from tail to nose.
    const std::array<float, 8> stations = {-0.5f, -0.47f, -0.3f, -0.05f, 0.15f, 0.35f, 0.47f, 0.5f};
    std::vector<std::vector<ds::Vec3>> hull;
    for (float z : stations) {
        const float t = (z + 0.5f);  // 0 tail .. 1 nose
        // The shoulder line: flat over the deck, falling over the hood to the nose.
        float top = z < s.screenBase ? 1.0f : 1.0f - (1.0f - s.nose) * std::pow((z - s.screenBase) / (0.5f - s.screenBase), 1.4f);
        if (z < -0.46f) top -= s.tailDrop;
        const bool end = z <= -0.49f || z >= 0.49f;
        const float hw = end ? 0.44f : (t < 0.1f || t > 0.9f ? 0.48f : 0.5f);
        const float bottom = end ? -0.3f : -0.5f;
        const float crown = 0.04f;
        hull.push_back({{0.0f, bottom, z}, {hw * 0.9f, bottom, z}, {hw, bottom + 0.35f * (top - bottom), z},
                        {hw * 0.98f, top - 0.12f, z}, {hw * 0.82f, top, z}, {0.0f, top + crown, z},
                        {-hw * 0.82f, top, z}, {-hw * 0.98f, top - 0.12f, z}, {-hw, bottom + 0.35f * (top - bottom), z},
                        {-hw * 0.9f, bottom, z}});
    }
    // The underside in trim; the rest painted.
    const int last = static_cast<int>(hull.size()) - 1;
    m = mesh::loft(hull, [last](int segment, int edge) {
        const bool underside = segment >= 0 && segment < last && (edge == 0 || edge == 9);
        return underside ? kTrim : kPanel;
    });

    // The glasshouse over the shoulder: windscreen, roof, rear window.
    const float lift = 1.0f + s.roof;
    const auto ring = [&](float z, float height, float half) {
        return std::vector<ds::Vec3>{{0.0f, 0.95f, z}, {0.44f, 0.95f, z}, {half, height, z}, {0.0f, height + 0.03f, z},
                                     {-half, height, z}, {-0.44f, 0.95f, z}};
    };
    std::vector<std::vector<ds::Vec3>> cabin = {ring(s.rearBase, 1.02f, 0.42f), ring(s.roofBack, lift, s.roofWidth),
                                                ring(s.roofFront, lift, s.roofWidth), ring(s.screenBase, 1.02f, 0.42f)};
    // Stations run tail to nose; the roof panel (segment 1, the two top edges) is painted.
    m.append(mesh::loft(cabin, [](int segment, int edge) { return segment == 1 && (edge == 2 || edge == 3) ? kPanel : kGlass; }),
             ds::Mat4(1.0f));
    // Grille and a splitter under the nose, bumper trim at the tail.
    m.append(mesh::box({-0.3f, -0.28f, 0.49f}, {0.3f, std::min(0.1f, s.nose - 0.2f), 0.505f}, kTrim), ds::Mat4(1.0f));
    m.append(mesh::box({-0.46f, -0.52f, 0.42f}, {0.46f, -0.4f, 0.52f}, kTrim), ds::Mat4(1.0f));
    m.append(mesh::box({-0.42f, -0.45f, -0.515f}, {0.42f, -0.2f, -0.48f}, kTrim), ds::Mat4(1.0f));
    return m;
}

ds::Mesh tyre() {
    ds::Mesh m = mesh::tube(0.5f, 0.3f, 1.0f, 20, {0.07f, 0.07f, 0.08f, 1.0f});
    m.name = "Tyre";
    return m;
}

ds::Mesh rim(int style) {
    // A lip round the edge and a hub, with the style's spokes between.
    ds::Mesh m = mesh::tube(0.5f, 0.42f, 1.0f, 16);
    const ds::Quat alongX = ds::quatFromEulerDegrees({0.0f, 0.0f, 90.0f});
    const auto hub = [&](float radius) {
        m.append(mesh::frustum(radius, radius * 0.8f, 1.0f, 10, ds::Color{1.0f}, kWholeTexture, true, true),
                 mesh::placement({0.5f, 0.0f, 0.0f}, alongX));
    };
    const auto spokes = [&](int count, float width, float depth, float offsetDegrees) {
        for (int i = 0; i < count; ++i) {
            const float angle = offsetDegrees + 360.0f * static_cast<float>(i) / static_cast<float>(count);
            m.append(mesh::box({-depth, 0.08f, -0.5f * width}, {depth, 0.45f, 0.5f * width}),
                     mesh::placement(ds::kVec3Zero, ds::quatFromEulerDegrees({angle, 0.0f, 0.0f})));
        }
    };
    switch (((style % 6) + 6) % 6) {
        case 0: hub(0.12f); spokes(5, 0.14f, 0.3f, 0.0f); break;                           // five broad spokes
        case 1: hub(0.1f); spokes(6, 0.05f, 0.35f, -6.0f); spokes(6, 0.05f, 0.35f, 6.0f); break;  // twin spokes
        case 2: hub(0.1f); spokes(10, 0.045f, 0.3f, 0.0f); break;                          // ten thin spokes
        case 3: hub(0.16f); spokes(3, 0.22f, 0.32f, 0.0f); break;                          // three blades
        case 4:                                                                           // dished disc
            m.append(mesh::frustum(0.43f, 0.43f, 0.5f, 16, ds::Color{1.0f}, kWholeTexture, true, true),
                     mesh::placement({0.25f, 0.0f, 0.0f}, alongX));
            hub(0.1f);
            break;
        default: hub(0.2f); spokes(8, 0.08f, 0.38f, 22.5f); break;                         // deep eight-spoke
    }
    return m;
}

ds::Mesh spoiler(int item) {
    const int i = std::clamp(item, 0, 3);
    if (i == 0) {
        // The plain lip: a low ducktail on the deck.
        ds::Mesh lip = mesh::box({-0.5f, -1.0f, -0.5f}, {0.5f, 0.4f, 0.5f});
        return lip;
    }
    const float reach = 1.0f + 2.4f * static_cast<float>(i);
    ds::Mesh m = mesh::box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
    for (float x : {-0.3f, 0.3f}) m.append(mesh::box({x - 0.02f, -reach, -0.15f}, {x + 0.02f, 0.0f, 0.15f}), ds::Mat4(1.0f));
    if (i >= 2) {
        for (float x : {-0.5f, 0.5f}) m.append(mesh::box({x - 0.012f, -2.5f, -0.6f}, {x + 0.012f, 2.0f, 0.55f}), ds::Mat4(1.0f));
    }
    if (i == 3) m.append(mesh::box({-0.5f, 0.5f, -0.5f}, {0.5f, 1.6f, -0.4f}), ds::Mat4(1.0f));  // the gurney flap
    return m;
}

ds::Mesh lamps() {
    ds::Mesh m = mesh::box({-0.5f, -0.5f, -0.5f}, {-0.26f, 0.5f, 0.5f});
    m.append(mesh::box({0.26f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}), ds::Mat4(1.0f));
    return m;
}

ds::Mesh tailLamps() {
    // In the body's unit space, on the tail's corners.
    ds::Mesh m = mesh::box({-0.46f, 0.55f, -0.515f}, {-0.28f, 0.8f, -0.49f});
    m.append(mesh::box({0.28f, 0.55f, -0.515f}, {0.46f, 0.8f, -0.49f}), ds::Mat4(1.0f));
    return m;
}

void dressCar(ds::SceneObject& root, int car) {
    ds::Engine& engine = root.scene().engine();
    const std::string id = std::to_string(car);
    const auto body = shared(engine, "CarBody" + id, carBody, car);
    const auto tyreMesh = shared(engine, "CarTyre", wrapTyre, 0);
    ds::Material& tailMaterial = namedMaterial(engine, "Car_TailLight", "Unlit", {0.9f, 0.08f, 0.06f, 1.0f});
    for (int i = 0; i < CarTemplates::kPaintCount; ++i) {
        if (ds::SceneObject* part = root.find("Body/Paint" + std::to_string(i))) {
            draw(*part, body, namedMaterial(engine, "Car" + id + "_Paint" + std::to_string(i), "Standard",
                                            CarTemplates::paintColor(car, i), nullptr, 0.65f));
            draw(part->scene().createObject("TailLights", part), shared(engine, "CarTailLights", wrapTail, 0), tailMaterial)
                .castShadows = false;
        }
    }
    for (int i = 0; i < CarTemplates::kTextureCount; ++i) {
        if (ds::SceneObject* part = root.find("Body/Texture" + std::to_string(i))) {
            draw(*part, body, namedMaterial(engine, "Car_Texture" + std::to_string(i), "Standard", ds::Color{1.0f},
                                            &bodyTexture(engine, i % kBodyTextureCount), 0.55f));
            draw(part->scene().createObject("TailLights", part), shared(engine, "CarTailLights", wrapTail, 0), tailMaterial)
                .castShadows = false;
        }
    }
    const auto* holder = root.getComponent<game::Rings_Holder>();
    for (int w = 0; w < CarTemplates::kWheelCount; ++w) {
        ds::SceneObject* wheel = root.find("Wheels/Wheel" + std::to_string(w));
        if (wheel == nullptr) continue;
        draw(*wheel, tyreMesh, namedMaterial(engine, "Car_Tyre", "Standard", ds::Color{1.0f}, nullptr, 0.1f));
        for (int s = 0; s < CarTemplates::kRimStyleCount; ++s) {
            ds::SceneObject* part = wheel->find("Rim" + std::to_string(s));
            if (part == nullptr) continue;
            const bool coloured = holder != nullptr && static_cast<std::size_t>(s) < holder->rimsColors.size();
            const ds::Color color = coloured ? holder->rimsColors[static_cast<std::size_t>(s)] : ds::Color{0.8f, 0.8f, 0.82f, 1.0f};
            draw(*part, shared(engine, "CarRim" + std::to_string(s), rim, s),
                 namedMaterial(engine, "Car_Rim" + std::to_string(s), "Standard", color, nullptr, 0.75f));
        }
    }
    for (int i = 0; i < CarTemplates::kSpoilerCount; ++i) {
        if (ds::SceneObject* part = root.find("Spoilers/Spoiler" + std::to_string(i))) {
            draw(*part, shared(engine, "CarSpoiler" + std::to_string(i), spoiler, i),
                 namedMaterial(engine, "Car_Spoiler", "Standard", ds::Color{1.0f}, &bodyTexture(engine, 3), 0.5f));
        }
    }
    for (int i = 0; i < CarTemplates::kLightCount; ++i) {
        if (ds::SceneObject* part = root.find("Lights/Light" + std::to_string(i))) {
            draw(*part, shared(engine, "CarLamps", wrapLamps, 0),
                 namedMaterial(engine, "Car_Light" + std::to_string(i), "Unlit", CarTemplates::lightColor(car, i)))
                .castShadows = false;
        }
    }
}

void dressRaceCar(ds::SceneObject& root) {
    // The floor pan under the body, on the car's own object: the garage look above it is what
    // shows, and a renderer here keeps the body's collider box from being drawn over it.
    ds::Engine& engine = root.scene().engine();
    std::shared_ptr<const ds::Mesh> pan = ds::renderAssets(engine).findMesh("CarFloorPan");
    if (!pan) {
        ds::Mesh m = mesh::box({-0.8f, -0.12f, -1.9f}, {0.8f, -0.05f, 1.9f}, kTrim);
        m.name = "CarFloorPan";
        pan = ds::renderAssets(engine).addMesh(std::move(m));
    }
    draw(root, pan, namedMaterial(engine, "Car_Tyre", "Standard", ds::Color{1.0f}, nullptr, 0.1f)).castShadows = false;
}

void dressAiCar(ds::SceneObject& car, int rival) {
    // Shapes and colours of their own, so a rival never looks like the player's first car.
    constexpr std::array<int, 3> kShapesOf = {1, 3, 5};
    constexpr std::array<ds::Color, 3> kColors = {{{1.0f, 0.48f, 0.08f, 1.0f}, {0.45f, 0.18f, 0.75f, 1.0f}, {0.08f, 0.62f, 0.58f, 1.0f}}};
    const auto r = static_cast<std::size_t>(((rival % 3) + 3) % 3);
    const int shape = kShapesOf[r];
    ds::Scene& scene = car.scene();
    ds::Engine& engine = car.scene().engine();
    // Drawn on the car's own object, sized over the wheels and inside its body box (2.3 × 0.6 ×
    // 4.2 m, centred 0.15 m up): a renderer there also stands in for that box's collider.
    const std::string name = "AiCarBody" + std::to_string(shape);
    std::shared_ptr<const ds::Mesh> body = ds::renderAssets(engine).findMesh(name);
    if (!body) {
        ds::Mesh baked;
        const ds::Mat4 fit = mesh::placement({0.0f, -0.35f, 0.0f}, ds::kQuatIdentity, {1.6f, 0.45f, 4.3f});
        baked.append(carBody(shape), fit);
        baked.name = name;
        body = ds::renderAssets(engine).addMesh(std::move(baked));
    }
    draw(car, body, namedMaterial(engine, "AiCar" + std::to_string(r) + "_Paint", "Standard", kColors[r], nullptr, 0.6f));
    ds::SceneObject& tail = scene.createObject("TailLights", &car);
    tail.transform().setLocalPosition({0.0f, -0.35f, 0.0f});
    tail.transform().setLocalScale({1.6f, 0.45f, 4.3f});
    draw(tail, shared(engine, "CarTailLights", wrapTail, 0), namedMaterial(engine, "Car_TailLight", "Unlit", {0.9f, 0.08f, 0.06f, 1.0f}))
        .castShadows = false;

    for (const char* wheelName : {"Wheels/WheelFL", "Wheels/WheelFR", "Wheels/WheelRL", "Wheels/WheelRR"}) {
        ds::SceneObject* wheel = car.find(wheelName);
        ds::SceneObject* tire = wheel != nullptr ? wheel->find("Holder/Tire") : nullptr;
        if (tire == nullptr) continue;
        const auto* sphere = wheel->getComponent<ds::SphereCollider>();
        const float diameter = 2.0f * (sphere != nullptr ? sphere->radius : 0.34f);
        ds::SceneObject& rubber = scene.createObject("TyreArt", tire);
        rubber.transform().setLocalScale({0.28f, diameter, diameter});
        draw(rubber, shared(engine, "CarTyre", wrapTyre, 0), namedMaterial(engine, "Car_Tyre", "Standard", ds::Color{1.0f}, nullptr, 0.1f));
        ds::SceneObject& wheelRim = scene.createObject("RimArt", &rubber);
        wheelRim.transform().setLocalScale({1.05f, 0.6f, 0.6f});
        draw(wheelRim, shared(engine, "CarRim2", rim, 2), namedMaterial(engine, "Car_Rim0", "Standard", {0.8f, 0.8f, 0.82f, 1.0f}, nullptr, 0.75f));
    }
}

}  // namespace scenes::art
