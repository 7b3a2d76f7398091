#pragma once

#include "platform/core/Component.h"

namespace ds {
class RigidBody;
}

namespace Torvane {

/// Replaces the world's gravity on one body by its own constant pull along world up.
class GravityCustom : public ds::Component {
    DS_COMPONENT(GravityCustom)
public:
    ds::Ref<ds::RigidBody> rb;  ///< found on the same object when left empty
    float gravity = -30.0f;     ///< m/s² along world up

    static void describe(ds::TypeBuilder<GravityCustom>& t);

protected:
    void onStart() override;
    void onPhysicsStep() override;
};

}  // namespace Torvane
