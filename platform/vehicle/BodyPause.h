#pragma once

#include "platform/core/Component.h"

namespace ds {

class RigidBody;

/// Freezes a car's body where it is and releases it again: frozen, the body is kinematic and at
/// rest, so neither forces nor contacts move it; released, it is dynamic and starts at rest.
class BodyPause : public Component {
    DS_COMPONENT(BodyPause)
public:
    Ref<RigidBody> body;  ///< found on the same object when left empty

    void setPaused(bool paused);
    bool isPaused() const { return m_paused; }
    void Pause() { setPaused(true); }
    void Release() { setPaused(false); }

    static void describe(TypeBuilder<BodyPause>& t);

protected:
    void onCreate() override;

private:
    bool m_paused = false;
};

}  // namespace ds
