/*
 * Builds each car as a tree of objects and gives the engine one factory per car, to run when that
 * car is wanted. buildCar() makes the customisation variants up front, switched off, and lists
 * them in holder components on the root, so they exist before an item is chosen. refs() registers
 * the factories on first use. The colour functions read fixed palettes and need no engine, so
 * swatches can be filled without building a car.
 */
#include "scenes/CarTemplates.h"

#include <string>

#include "garage/ColorLoader.h"
#include "garage/Lights_Holder.h"
#include "garage/Rings_Holder.h"
#include "garage/Spoilers_Holder.h"
#include "garage/Texture_Loader.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "scenes/art/CarArt.h"

namespace scenes {

namespace {

constexpr std::array<ds::Color, CarTemplates::kPaintCount> kPaints = {{
    {0.85f, 0.12f, 0.10f, 1.0f},  // red
    {0.10f, 0.35f, 0.85f, 1.0f},  // blue
    {0.95f, 0.80f, 0.10f, 1.0f},  // yellow
    {0.12f, 0.12f, 0.14f, 1.0f},  // black
    {0.92f, 0.92f, 0.94f, 1.0f},  // white
    {0.15f, 0.65f, 0.25f, 1.0f},  // green
}};

constexpr std::array<ds::Color, CarTemplates::kLightCount> kLights = {{
    {1.00f, 0.97f, 0.85f, 1.0f},  // warm white
    {0.55f, 0.80f, 1.00f, 1.0f},  // ice blue
    {1.00f, 0.55f, 0.10f, 1.0f},  // amber
    {0.60f, 1.00f, 0.40f, 1.0f},  // lime
    {0.85f, 0.35f, 1.00f, 1.0f},  // violet
}};

/// Body length, width and height of each car (metres): the cars differ in build, not only in name.
constexpr std::array<ds::Vec3, CarTemplates::kCarCount> kBodies = {{
    {1.8f, 0.5f, 4.2f}, {1.9f, 0.45f, 4.5f}, {2.0f, 0.7f, 4.0f},
    {1.85f, 0.4f, 4.6f}, {2.1f, 0.8f, 4.4f}, {1.7f, 0.55f, 3.8f},
}};

// Position and scale are relative to the parent, so a container with scale one leaves its
// children's sizes alone. The object is returned to serve as the next parent or to go into a
// holder's list.
ds::SceneObject& part(ds::Scene& scene, ds::SceneObject& parent, std::string name, ds::Vec3 position, ds::Vec3 scale,
                      bool shown = true) {
    ds::SceneObject& object = scene.createObject(std::move(name), &parent);
    object.transform().setLocalPosition(position);
    object.transform().setLocalScale(scale);
    if (!shown) object.setActive(false);
    return object;
}

// `car` indexes the tables unchecked, so it must be from 0 to kCarCount - 1.
ds::SceneObject& buildCar(ds::Scene& scene, int car) {
    const std::size_t c = static_cast<std::size_t>(car);
    const ds::Vec3 body = kBodies[c];
    ds::SceneObject& root = scene.createObject(std::string(CarTemplates::kNames[c]));
    root.setTag("Player");

    ds::SceneObject& bodies = part(scene, root, "Body", {0.0f, 0.5f, 0.0f}, ds::kVec3One);
    auto& paint = root.addComponent<game::ColorLoader>();
    paint.CarID = car;
    // Variants are appended in item order, so the position in the list is the item number. They
    // share one place and start inactive, or they would overlap.
    for (int i = 0; i < CarTemplates::kPaintCount; ++i) {
        paint.bodyMeshes.emplace_back(part(scene, bodies, "Paint" + std::to_string(i), ds::kVec3Zero, body, false));
    }
    auto& textures = root.addComponent<game::Texture_Loader>();
    textures.carID = car;
    for (int i = 0; i < CarTemplates::kTextureCount; ++i) {
        textures.texturesMesh.emplace_back(part(scene, bodies, "Texture" + std::to_string(i), ds::kVec3Zero, body, false));
    }

    auto& rims = root.addComponent<game::Rings_Holder>();
    rims.carID = car;
    // Each rim style has its own member list, so this array of pointers lets the loop pick one by
    // number. Each list ends up with one rim per wheel, in wheel order.
    std::vector<ds::Ref<ds::SceneObject>>* styles[] = {&rims.Ring_0, &rims.Ring_1, &rims.Ring_2,
                                                       &rims.Ring_3, &rims.Ring_4, &rims.Ring_5};
    ds::SceneObject& wheels = part(scene, root, "Wheels", ds::kVec3Zero, ds::kVec3One);
    for (int w = 0; w < CarTemplates::kWheelCount; ++w) {
        // Even wheels go to -x and odd ones to +x, the first two in front. Car 0 (1.8 wide, 4.2
        // long) gets wheel 0 at x -0.9, z 1.47 and wheel 3 at x 0.9, z -1.47.
        const float x = (w % 2 == 0 ? -0.5f : 0.5f) * body.x;
        const float z = (w < 2 ? 0.35f : -0.35f) * body.z;
        ds::SceneObject& wheel = part(scene, wheels, "Wheel" + std::to_string(w), {x, 0.35f, z}, {0.25f, 0.7f, 0.7f});
        for (int s = 0; s < CarTemplates::kRimStyleCount; ++s) {
            styles[s]->emplace_back(part(scene, wheel, "Rim" + std::to_string(s), ds::kVec3Zero, {1.05f, 0.6f, 0.6f}, false));
        }
    }
    rims.rimsColors = {{0.8f, 0.8f, 0.82f, 1.0f}, {0.1f, 0.1f, 0.1f, 1.0f}, {0.85f, 0.65f, 0.2f, 1.0f},
                       {0.9f, 0.2f, 0.2f, 1.0f},  {0.2f, 0.4f, 0.9f, 1.0f}, {0.95f, 0.95f, 0.95f, 1.0f}};

    auto& spoilers = root.addComponent<game::Spoilers_Holder>();
    spoilers.carID = car;
    // The mount carries the offset that depends on the car: for car 0, y is 0.5 + 0.5 = 1.0 and z
    // is -0.45 * 4.2 = -1.89, near the tail.
    ds::SceneObject& spoilerMount = part(scene, root, "Spoilers", {0.0f, 0.5f + body.y, -0.45f * body.z}, ds::kVec3One);
    for (int i = 0; i < CarTemplates::kSpoilerCount; ++i) {
        // Spoiler 0 is the plain lip; the others stand higher and wider.
        const float height = 0.05f + 0.12f * static_cast<float>(i);
        spoilers.Spoilers.emplace_back(part(scene, spoilerMount, "Spoiler" + std::to_string(i), {0.0f, height, 0.0f},
                                            {body.x * (0.8f + 0.05f * static_cast<float>(i)), 0.05f, 0.3f}, false));
    }

    auto& lights = root.addComponent<game::Lights_Holder>();
    lights.carID = car;
    ds::SceneObject& lamps = part(scene, root, "Lights", {0.0f, 0.6f, 0.5f * body.z}, ds::kVec3One);
    for (int i = 0; i < CarTemplates::kLightCount; ++i) {
        lights.Lights.emplace_back(part(scene, lamps, "Light" + std::to_string(i), ds::kVec3Zero, {body.x * 0.9f, 0.12f, 0.05f}, false));
    }
    art::dressCar(root, car);
    return root;
}

}  // namespace

// Item 5 of car 2 gives (5 + 2) % 6 = 1, blue. The sum must not be negative, as the remainder
// would be too and the cast would make it a huge index.
ds::Color CarTemplates::paintColor(int car, int item) {
    // Each car starts the palette at its own colour, so the garage shows six different first paints.
    return kPaints[static_cast<std::size_t>((item + car) % kPaintCount)];
}

ds::Color CarTemplates::lightColor(int /*car*/, int item) { return kLights[static_cast<std::size_t>(item % kLightCount)]; }

void CarTemplates::registerAll(ds::Engine& engine) {
    for (int car = 0; car < kCarCount; ++car) {
        // `car` is captured by value because the factory can run after the loop has ended.
        engine.templates().add(std::string(kNames[static_cast<std::size_t>(car)]),
                               [car](ds::Scene& scene) -> ds::SceneObject& { return buildCar(scene, car); });
    }
}

std::vector<ds::TemplateRef> CarTemplates::refs(ds::Engine& engine) {
    // One lookup stands for all the cars, since registerAll() adds them together.
    if (engine.templates().find(kNames.front()) == nullptr) registerAll(engine);
    std::vector<ds::TemplateRef> out;
    for (std::string_view name : kNames) out.push_back(ds::TemplateRef{engine.templates().find(name)});
    return out;
}

}  // namespace scenes
