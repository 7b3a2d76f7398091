/*
 * Turns the slip of each wheel into ground marks, smoke and one shared skid sound. onCreate builds
 * a child object per wheel that holds its trail and its particles, and onStart looks up the car,
 * the sound source and the pause component where they are not set. Each frame onFrame runs every
 * wheel through skidSlip, drives that wheel's effects and keeps the largest slip, from which
 * intensityFor sets volume and pitch. A missing or paused car, or disabling the component, leads
 * to silence() instead.
 */
#include "platform/vehicle/SkidEffects.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TrailRenderer.h"
#include "platform/vehicle/BodyPause.h"

namespace ds {

DS_DEFINE_COMPONENT(SkidEffects, Component)

namespace {
// Marks lie this far above the contact point along the car's up axis, clear of the road surface.
constexpr float kMarkLift = 0.03f;  // m
}  // namespace

void SkidEffects::describe(TypeBuilder<SkidEffects>& t) {
    t.field("car", &SkidEffects::car)
        .field("source", &SkidEffects::source)
        .field("pause", &SkidEffects::pause)
        .field("slideThreshold", &SkidEffects::slideThreshold)
        .field("lockSpeed", &SkidEffects::lockSpeed)
        .field("fullSlip", &SkidEffects::fullSlip)
        .field("minVolume", &SkidEffects::minVolume)
        .field("maxVolume", &SkidEffects::maxVolume)
        .field("minPitch", &SkidEffects::minPitch)
        .field("maxPitch", &SkidEffects::maxPitch)
        .field("smokeSlip", &SkidEffects::smokeSlip)
        .field("markWidth", &SkidEffects::markWidth)
        .field("markSeconds", &SkidEffects::markSeconds)
        .property("skidding", [](const SkidEffects& s) { return s.isSkidding(); })
        .property("slip", [](const SkidEffects& s) { return s.slip(); })
        .property("playing", [](const SkidEffects& s) { return s.isPlaying(); });
}

// Gives the slide speed of one wheel, or 0 when it does not skid. A locked wheel with side slip 3
// and roll speed 4 gives 5 if minLockSpeed is below 4, whatever the threshold. At or below
// minLockSpeed it is judged by side slip alone, like a rolling wheel.
float SkidEffects::skidSlip(const CarController::WheelState& wheel, float threshold, float minLockSpeed) {
    if (!wheel.grounded) return 0.0f;
    const float side = std::abs(wheel.sideSlip);
    const float roll = std::abs(wheel.rollSpeed);
    // A locked tyre slides both ways at once: along at its roll speed and across at its side speed.
    if (wheel.locked && roll > minLockSpeed) return std::sqrt(side * side + roll * roll);
    return side > threshold ? side : 0.0f;
}

float SkidEffects::intensityFor(float slip, float threshold, float full) {
    // An empty or reversed range becomes a plain step, which avoids a division by zero. With
    // threshold 3 and full 7, a slip of 5 gives 0.5.
    if (full <= threshold) return slip > threshold ? 1.0f : 0.0f;
    return std::clamp((slip - threshold) / (full - threshold), 0.0f, 1.0f);
}

bool SkidEffects::isPlaying() const {
    const AudioSource* audio = source.get();
    return audio != nullptr && audio->isPlaying();
}

void SkidEffects::onCreate() {
    Scene& scene = object().scene();
    for (std::size_t i = 0; i < kWheelCount; ++i) {
        SceneObject& wheel = scene.createObject("Skid" + std::to_string(i), &object());
        auto& trail = wheel.addComponent<TrailRenderer>();
        trail.emitting = false;
        trail.alignment = TrailAlignment::Ground;
        trail.color = Color(0.07f, 0.06f, 0.05f, 0.75f);
        // Width and time are copied from the fields once, so changing the fields after creation
        // does not alter these trails.
        trail.startWidth = markWidth;
        trail.endWidth = markWidth;
        trail.time = markSeconds;
        trail.minVertexDistance = 0.2f;
        trail.capacity = 200;
        auto& puffs = wheel.addComponent<ParticleSystem>();
        puffs.playOnAwake = false;
        puffs.emissionRate = 35.0f;
        puffs.startLifetime = 1.3f;
        puffs.startSpeed = 0.9f;
        puffs.spreadAngle = 45.0f;
        puffs.shapeRadius = 0.2f;
        puffs.startSize = 0.4f;
        puffs.endSize = 1.8f;
        puffs.startColor = Color(0.86f, 0.86f, 0.86f, 0.5f);
        puffs.endColor = Color(0.92f, 0.92f, 0.92f, 0.0f);
        puffs.gravityModifier = -0.05f;
        puffs.drag = 0.6f;
        puffs.maxParticles = 64;
        // Its creation has already run, with play-on-awake still on.
        puffs.Stop();
        m_marks[i] = trail;
        m_smoke[i] = puffs;
    }
}

void SkidEffects::onStart() {
    if (!car) car = object().getComponentInParent<CarController>();
    if (!source) source = getComponent<AudioSource>();
    if (!pause) pause = object().getComponentInParent<BodyPause>();
}

void SkidEffects::onDisable() { silence(); }

// Runs again on every frame of a pause, so the sound is stopped only if it is playing. The slips
// are zeroed too, so that no value from before the pause is left to read.
void SkidEffects::silence() {
    m_slip = 0.0f;
    m_wheelSlip.fill(0.0f);
    if (AudioSource* audio = source.get(); audio != nullptr && audio->isPlaying()) audio->stop();
    for (std::size_t i = 0; i < kWheelCount; ++i) {
        if (TrailRenderer* trail = m_marks[i].get()) trail->emitting = false;
        if (ParticleSystem* puffs = m_smoke[i].get()) puffs->Stop();
    }
}

void SkidEffects::onFrame() {
    const CarController* controller = car.get();
    const BodyPause* hold = pause.get();
    // At time scale 0 (the pause menu) nothing slides, whatever the last physics step saw.
    const bool frozen = engine().time().timeScale() <= 0.0f;
    if (controller == nullptr || frozen || (hold != nullptr && hold->isPaused())) {
        silence();
        return;
    }

    const Vec3 lift = controller->transform().up() * kMarkLift;
    // Starts from zero each frame because the loop below can only raise it.
    m_slip = 0.0f;
    for (std::size_t i = 0; i < kWheelCount; ++i) {
        const CarController::WheelState& wheel = controller->wheels()[i];
        const float slip = skidSlip(wheel, slideThreshold, lockSpeed);
        m_wheelSlip[i] = slip;
        m_slip = std::max(m_slip, slip);
        const bool skidding = slip > 0.0f;
        // The mark and the smoke share one object, which follows the wheel only while it skids.
        if (TrailRenderer* trail = m_marks[i].get()) {
            // Moved before emission is turned on, so a new skid does not start emitting with the
            // object still where the last one ended.
            if (skidding) trail->transform().setPosition(wheel.contactPoint + lift);
            trail->emitting = skidding;
        }
        if (ParticleSystem* puffs = m_smoke[i].get()) {
            // Smoke has a slip level of its own, so a light skid can leave marks without smoke.
            if (skidding && slip >= smokeSlip) {
                puffs->Play();
            } else {
                puffs->Stop();
            }
        }
    }

    AudioSource* audio = source.get();
    if (audio == nullptr) return;
    // Silence needs a real stop, because a share of 0 further down still gives minVolume.
    if (!isSkidding()) {
        if (audio->isPlaying()) audio->stop();
        return;
    }
    // A locked wheel can skid with a slip below slideThreshold. The clamp then makes the share 0,
    // and the sound plays at minVolume and minPitch.
    const float share = intensityFor(m_slip, slideThreshold, fullSlip);
    audio->volume = minVolume + (maxVolume - minVolume) * share;
    audio->pitch = minPitch + (maxPitch - minPitch) * share;
    if (!audio->isPlaying() && audio->isActiveAndEnabled()) audio->play();
}

}  // namespace ds
