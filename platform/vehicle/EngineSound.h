#pragma once

#include "platform/core/Component.h"

namespace ds {

class AudioSource;
class CarController;

/// The engine's note: each frame sets the pitch of an engine loop from the car's rpm, from
/// `idlePitch` at idle to `redlinePitch` at the red line, and its volume from the throttle. The
/// loop plays while the component is enabled: disabling it silences the engine.
class EngineSound : public Component {
    DS_COMPONENT(EngineSound)
public:
    Ref<CarController> car;     ///< found on the same object or above when left empty
    Ref<AudioSource> source;    ///< found on the same object when left empty
    float idlePitch = 0.6f;
    float redlinePitch = 2.0f;
    float idleVolume = 0.45f;   ///< 0..1 with the throttle released
    float throttleVolume = 1.0f;///< 0..1 at full throttle

    /// Pitch for `rpm` between `idleRpm` and `redlineRpm` (clamped to that range).
    static float pitchFor(float rpm, float idleRpm, float redlineRpm, float idlePitch, float redlinePitch);

    static void describe(TypeBuilder<EngineSound>& t);

protected:
    void onEnable() override;
    void onDisable() override;
    void onStart() override;
    void onFrame() override;
};

}  // namespace ds
