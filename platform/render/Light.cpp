/*
 * Gives the light's settings and its type names the text names by which reflection reaches them.
 */
#include "platform/render/Light.h"

#include <array>

namespace ds {

std::span<const std::string_view> enumNames(LightType) {
    // Listed in the enum's order; static, because the returned span points into it.
    static constexpr std::array<std::string_view, 2> kNames = {"Directional", "Point"};
    return kNames;
}

DS_DEFINE_COMPONENT(Light, Component)

void Light::describe(TypeBuilder<Light>& t) {
    t.field("lightType", &Light::lightType)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("shadows", &Light::shadows)
        .primary("intensity");
}

}  // namespace ds
