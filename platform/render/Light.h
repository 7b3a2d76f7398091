#pragma once

#include <span>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace ds {

/// How a light reaches the scene: from one direction everywhere (a sun) or from its position.
enum class LightType { Directional, Point };
std::span<const std::string_view> enumNames(LightType);

/// A light on its object. A directional light shines along its object's +z; a point light from
/// its object's position out to `range`. The headless model only keeps the values; the window's
/// renderer reads them every frame, so a change shows on the next frame.
class Light : public Component {
    DS_COMPONENT(Light)
public:
    LightType lightType = LightType::Directional;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;  ///< multiplier of `color`, 0 (dark) and up
    float range = 10.0f;     ///< metres, point lights only
    bool shadows = true;     ///< whether the light casts shadows

    static void describe(TypeBuilder<Light>& t);
};

}  // namespace ds
