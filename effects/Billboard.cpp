/*
 * Turns its object along the main camera's view direction each late frame.
 */
#include "effects/Billboard.h"

#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"

namespace game {

DS_DEFINE_COMPONENT(Billboard, ds::Component)

void Billboard::onLateFrame() {
    const ds::Camera* camera = ds::Camera::main(engine());
    if (camera == nullptr) return;
    ds::Transform& own = transform();
    // The target is relative to the object, so only the camera's rotation matters.
    own.lookAt(own.position() + camera->transform().forward());
}

}  // namespace game
