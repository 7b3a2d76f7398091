#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/ParticleSystem.h"

namespace Torvane {

/// A wheel's smoke emitter: playing or stopped. The puffs are a ds::ParticleSystem on the same
/// object, made at creation when there is none; stopping lets the live puffs drift out.
class TyreSmoke : public ds::Component {
    DS_COMPONENT(TyreSmoke)
public:
    void Play();
    void Stop();
    bool isPlaying() const { return m_playing; }
    /// The puffs; null before creation.
    ds::ParticleSystem* particles() const { return m_particles.get(); }

    static void describe(ds::TypeBuilder<TyreSmoke>& t);

protected:
    void onCreate() override;

private:
    bool m_playing = false;
    ds::Ref<ds::ParticleSystem> m_particles;
};

}  // namespace Torvane
