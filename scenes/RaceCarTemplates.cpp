/*
 * Turns the plain player car into a race car for one map. `build` starts from
 * `PlayerCarTemplate::build`, overrides the grip, name and kinematic state, hangs the garage look
 * under the root, then adds the track components with their boost and dust effects. `registerAll`
 * registers the garage looks first and then one template per car, each carrying its own copy of
 * the map settings for when it is built later.
 */
#include "scenes/RaceCarTemplates.h"

#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/vehicle/CarController.h"
#include "scenes/CarTemplates.h"
#include "scenes/GameSounds.h"
#include "scenes/PlayerCarTemplate.h"
#include "scenes/art/CarArt.h"
#include "track/Booster_Script.h"
#include "track/CarRespawn_Flip.h"
#include "track/CarTyreDust.h"
#include "track/RespawnSystem.h"
#include "track/Vehicle_Obstacle.h"

namespace scenes {

// `car` must be a valid index into `CarTemplates::kNames`: `shippedCar` falls back for a bad
// index, but the name lookup below does not check.
ds::SceneObject& RaceCarTemplates::build(ds::Scene& scene, int car, const MapSettings& map) {
    ds::SceneObject& root = PlayerCarTemplate::build(scene, PlayerCarTemplate::shippedCar(scene.engine(), car));
    // Set after the garage car has been applied, so the map's grip is the value that stands.
    if (auto* controller = root.getComponent<ds::CarController>()) controller->roadGrip = map.road.grip;
    root.setName("RaceCar" + std::to_string(car));
    // A kinematic body is not moved by forces, so the car holds its place on the grid until the
    // flag is cleared.
    if (auto* body = root.getComponent<ds::RigidBody>()) body->isKinematic = true;

    // The garage's look of the car; it only shows, so it does not answer to the "Player" tag.
    if (const ds::Template* look = scene.engine().templates().find(CarTemplates::kNames[static_cast<std::size_t>(car)])) {
        // Without a registered look this block is skipped, and the car still drives but shows no
        // garage body.
        ds::SceneObject& body = look->build(scene);
        body.setTag("Untagged");
        body.setParent(&root, false);
        body.transform().setLocalPosition({0.0f, -0.45f, 0.0f});
        art::dressRaceCar(root);
    }

    root.addComponent<game::Vehicle_Obstacle>();
    ds::SceneObject& boost = scene.createObject("BoostEffect", &root);
    auto& boostSound = boost.addComponent<ds::AudioSource>();
    boostSound.clip = GameSounds::clip(scene.engine(), GameSounds::kBoost);
    boostSound.loop = true;
    boostSound.volume = 0.0f;
    boost.setActive(false);
    root.addComponent<game::Booster_Script>().boosters = boost;
    root.addComponent<game::RespawnSystem>();
    root.addComponent<game::CarRespawn_Flip>();
    auto& dust = root.addComponent<game::CarTyreDust>();
    // `effects` and `names` run in parallel and the loop below counts to 3; a further effect has
    // to extend all of them together.
    ds::Ref<ds::SceneObject>* effects[] = {&dust.forestTyreDustEffect, &dust.desertTyreDustEffect, &dust.snowTyreDustEffect};
    const char* names[] = {"ForestDust", "DesertDust", "SnowDust"};
    // Only the effect of the scene's own map ever plays (the dust step picks it by scene), so
    // each is made in this map's dust.
    const ds::Color& dustColor = map.ground.dust;
    for (int i = 0; i < 3; ++i) {
        ds::SceneObject& effect = scene.createObject(names[i], &root);
        // Behind the rear wheels, on the ground; it plays while the dust step keeps it active.
        effect.transform().setLocalPosition({0.0f, -0.5f, -1.6f});
        auto& dustPuffs = effect.addComponent<ds::ParticleSystem>();
        dustPuffs.emissionRate = 25.0f;
        dustPuffs.startLifetime = 1.4f;
        dustPuffs.startSpeed = 1.2f;
        dustPuffs.spreadAngle = 50.0f;
        dustPuffs.shapeRadius = 0.8f;
        dustPuffs.startSize = 0.6f;
        dustPuffs.endSize = 2.4f;
        dustPuffs.startColor = dustColor;
        // Same colour at zero alpha, so a puff fades out while it grows instead of vanishing at
        // full strength.
        dustPuffs.endColor = ds::Color(ds::Vec3(dustColor), 0.0f);
        dustPuffs.drag = 0.5f;
        // 25 puffs a second living 1.4 seconds make about 35 alive at once, so the cap of 48 does
        // not thin the steady stream.
        dustPuffs.maxParticles = 48;
        effect.setActive(false);
        *effects[i] = effect;
    }
    return root;
}

std::vector<ds::TemplateRef> RaceCarTemplates::registerAll(ds::Engine& engine, const MapSettings& map) {
    CarTemplates::registerAll(engine);
    std::vector<ds::TemplateRef> refs;
    for (int car = 0; car < CarTemplates::kCarCount; ++car) {
        // `map` is captured by value because the lambda runs after this call, when the caller's
        // settings may be gone.
        const ds::Template& made = engine.templates().add(
            "RaceCar" + std::to_string(car),
            [car, map](ds::Scene& scene) -> ds::SceneObject& { return build(scene, car, map); });
        // The reference keeps the address of the template held by the engine's registry, not a
        // copy.
        refs.push_back(ds::TemplateRef{&made});
    }
    return refs;
}

}  // namespace scenes
