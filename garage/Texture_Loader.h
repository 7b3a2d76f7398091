#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace game {

/// The body-texture variants of a car; shows the saved texture when the car is created and
/// "Mesh_ID" is 1 (texture), none when it is 0 (paint).
class Texture_Loader : public ds::Component {
    DS_COMPONENT(Texture_Loader)
public:
    std::int32_t carID = 0;                              ///< car index of this car
    std::vector<ds::Ref<ds::SceneObject>> texturesMesh;  ///< index = texture item index

    /// Hides every texture variant, then shows variant `id` when `state`.
    void SetTexture(std::int32_t id, bool state);

    static void describe(ds::TypeBuilder<Texture_Loader>& t);

protected:
    void onCreate() override;
};

}  // namespace game
