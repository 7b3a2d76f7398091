#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace ds {
class Image;
}

namespace game {

class Car_Shop;
class Lights_Holder;
class UpdateLightButtonColors;

/// The light-colour panel: previews a light colour on the car shown, selects it when owned, or
/// offers it; its swatches take the car's light colours.
class Light_Selection : public ds::Component {
    DS_COMPONENT(Light_Selection)
public:
    ds::Ref<Lights_Holder> lightHolder;
    ds::Ref<UpdateLightButtonColors> updateLightColorButtons;
    std::vector<ds::Ref<ds::Image>> lightImages;
    std::vector<ds::Ref<ds::Image>> selectedImages;
    std::int32_t selectedID = 0;
    std::string selectedSprite;
    std::string blackImageSprite;
    ds::Ref<Car_Shop> carShop;

    void SelectLight(std::int32_t id);
    void UpdateLightsLocks();
    void ChangeSelectedImage();

    static void describe(ds::TypeBuilder<Light_Selection>& t);

protected:
    void onStart() override;
    void onFrame() override;
};

}  // namespace game
