#include "scenes/RaceCarTemplates.h"

#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/physics/RigidBody.h"
#include "platform/vehicle/CarController.h"
#include "scenes/CarTemplates.h"
#include "scenes/PlayerCarTemplate.h"
#include "scenes/art/CarArt.h"
#include "track/Booster_Script.h"
#include "track/CarRespawn_Flip.h"
#include "track/CarTyreDust.h"
#include "track/RespawnSystem.h"
#include "track/Vehicle_Obstacle.h"

namespace scenes {

namespace {
/// km/h: the cars further down the garage list are a little faster.
float topSpeedOf(int car) { return 190.0f + 8.0f * static_cast<float>(car); }
}  // namespace

ds::SceneObject& RaceCarTemplates::build(ds::Scene& scene, int car) {
    ds::SceneObject& root = PlayerCarTemplate::build(scene);
    root.setName("RaceCar" + std::to_string(car));
    if (auto* body = root.getComponent<ds::RigidBody>()) body->isKinematic = true;
    if (auto* controller = root.getComponent<ds::CarController>()) controller->maxForwardSpeedKmh = topSpeedOf(car);

    // The garage's look of the car; it only shows, so it does not answer to the "Player" tag.
    if (const ds::Template* look = scene.engine().templates().find(CarTemplates::kNames[static_cast<std::size_t>(car)])) {
        ds::SceneObject& body = look->build(scene);
        body.setTag("Untagged");
        body.setParent(&root, false);
        body.transform().setLocalPosition({0.0f, -0.45f, 0.0f});
        art::dressRaceCar(root);
    }

    root.addComponent<game::Vehicle_Obstacle>();
    ds::SceneObject& boost = scene.createObject("BoostEffect", &root);
    auto& boostSound = boost.addComponent<ds::AudioSource>();
    boostSound.loop = true;
    boostSound.volume = 0.0f;
    boost.setActive(false);
    root.addComponent<game::Booster_Script>().boosters = boost;
    root.addComponent<game::RespawnSystem>();
    root.addComponent<game::CarRespawn_Flip>();
    auto& dust = root.addComponent<game::CarTyreDust>();
    ds::Ref<ds::SceneObject>* effects[] = {&dust.forestTyreDustEffect, &dust.desertTyreDustEffect, &dust.snowTyreDustEffect};
    const char* names[] = {"ForestDust", "DesertDust", "SnowDust"};
    for (int i = 0; i < 3; ++i) {
        ds::SceneObject& effect = scene.createObject(names[i], &root);
        effect.setActive(false);
        *effects[i] = effect;
    }
    return root;
}

std::vector<ds::TemplateRef> RaceCarTemplates::registerAll(ds::Engine& engine) {
    CarTemplates::registerAll(engine);
    std::vector<ds::TemplateRef> refs;
    for (int car = 0; car < CarTemplates::kCarCount; ++car) {
        const ds::Template& made = engine.templates().add(
            "RaceCar" + std::to_string(car), [car](ds::Scene& scene) -> ds::SceneObject& { return build(scene, car); });
        refs.push_back(ds::TemplateRef{&made});
    }
    return refs;
}

}  // namespace scenes
