/*
 * Remembers whether the smoke should play and passes that on to a particle system on the same
 * object. Play and Stop work before creation too: they only set the flag then, and onCreate acts
 * on it once the particle system is known.
 */
#include "ai/TyreSmoke.h"

#include "platform/core/SceneObject.h"
#include "platform/render/ParticleSystem.h"

namespace Torvane {

DS_DEFINE_COMPONENT(TyreSmoke, ds::Component)

void TyreSmoke::describe(ds::TypeBuilder<TyreSmoke>& t) {
    t.property("isPlaying", [](const TyreSmoke& s) { return s.isPlaying(); })
        .operation("Play", &TyreSmoke::Play)
        .operation("Stop", &TyreSmoke::Stop);
}

void TyreSmoke::onCreate() {
    ds::ParticleSystem* puffs = getComponent<ds::ParticleSystem>();
    if (puffs == nullptr) {
        puffs = &object().addComponent<ds::ParticleSystem>();
        puffs->playOnAwake = false;
        // At 30 puffs a second living 1.2 s each, about 36 are alive at once, which stays under
        // the limit of 64 below.
        puffs->emissionRate = 30.0f;
        puffs->startLifetime = 1.2f;
        puffs->startSpeed = 0.8f;
        puffs->spreadAngle = 40.0f;
        puffs->shapeRadius = 0.15f;
        puffs->startSize = 0.35f;
        puffs->endSize = 1.6f;
        puffs->startColor = ds::Color(0.85f, 0.85f, 0.85f, 0.5f);
        // Alpha falls from 0.5 to 0 over a puff's life, so it fades out instead of vanishing
        // suddenly.
        puffs->endColor = ds::Color(0.9f, 0.9f, 0.9f, 0.0f);
        puffs->gravityModifier = -0.05f;
        puffs->drag = 0.6f;
        puffs->maxParticles = 64;
        // Its creation may already have run, with play-on-awake still on.
        puffs->Stop();
    }
    m_particles = *puffs;
    // Catches up with a Play call that came before the particle system was known.
    if (m_playing) puffs->Play();
}

void TyreSmoke::Play() {
    m_playing = true;
    if (ds::ParticleSystem* puffs = m_particles.get()) puffs->Play();
}

void TyreSmoke::Stop() {
    m_playing = false;
    if (ds::ParticleSystem* puffs = m_particles.get()) puffs->Stop();
}

}  // namespace Torvane
