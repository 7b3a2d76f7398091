#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace game {

/// The paint variants of a car (whole bodies, one per paint item); shows the saved paint when the
/// car is created and "Mesh_ID" is 0 (paint), none when it is 1 (texture).
class ColorLoader : public ds::Component {
    DS_COMPONENT(ColorLoader)
public:
    std::vector<ds::Ref<ds::SceneObject>> bodyMeshes;  ///< index = paint item index
    std::int32_t CarID = 0;                            ///< car index of this car

    /// Hides every paint variant, then shows variant `id` when `state`.
    void SetColor(std::int32_t id, bool state);

    static void describe(ds::TypeBuilder<ColorLoader>& t);

protected:
    void onCreate() override;
};

}  // namespace game
