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
class Customization_UI_Control;
class Texture_Loader;

/// The body-texture panel of the customisation menu: previews a texture on the car shown,
/// selects it when owned, or offers it to the item shop.
class Texture_Selection : public ds::Component {
    DS_COMPONENT(Texture_Selection)
public:
    ds::Ref<Customization_UI_Control> UI_Control;  ///< from the panel's own object; nothing reads it
    ds::Ref<Texture_Loader> textureLoader;
    ds::Ref<ColorLoader> colorLoader;
    std::vector<ds::Ref<ds::Image>> selectedImages;
    std::int32_t selectedID = 0;
    std::string selectedSprite;
    std::string blackImageSprite;
    ds::Ref<Car_Shop> carShop;

    void SelectTexture(std::int32_t id);
    /// The car shown back to its saved finish (texture or paint, as "Mesh_ID" says).
    void ButtonIfNotBuy();
    void ChangeSelectedImage();
    void UpdateTextureLocks();

    static void describe(ds::TypeBuilder<Texture_Selection>& t);

protected:
    void onStart() override;
    void onFrame() override;

private:
    void findHolders();
};

}  // namespace game
