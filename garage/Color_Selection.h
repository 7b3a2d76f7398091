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
class ColorLoader;
class UpdateButtonColors;

/// The paint panel of the customisation menu: previews a paint on the car shown, selects it
/// when owned, or offers it to the item shop.
class Color_Selection : public ds::Component {
    DS_COMPONENT(Color_Selection)
public:
    ds::Ref<ColorLoader> color;  ///< the car shown's paint holder, looked up again by every operation
    ds::Ref<Car_Shop> carShop;
    ds::Ref<UpdateButtonColors> updateColorButtons;
    std::vector<ds::Ref<ds::Image>> colorImages;
    std::vector<ds::Ref<ds::Image>> selectedImages;
    std::int32_t selectedID = 0;
    std::string selectedSprite;
    std::string blackImageSprite;

    void SelectColor(std::int32_t id);
    /// The car shown back to its saved paint, marked.
    void ButtonIfNotBuy();
    void ChangeSelectedImage();
    /// Lock signs and swatch colours for the car shown.
    void UpdatePaintLocks();
    void UpdatePaintTextureLocks();

    static void describe(ds::TypeBuilder<Color_Selection>& t);

protected:
    void onStart() override;

private:
    ColorLoader* holder();
};

}  // namespace game
