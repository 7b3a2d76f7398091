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
class Spoilers_Holder;

/// The spoiler panel: previews a spoiler on the car shown, selects it when owned, or offers it.
class Spoiler_Selection : public ds::Component {
    DS_COMPONENT(Spoiler_Selection)
public:
    ds::Ref<Spoilers_Holder> spoilers;
    std::vector<ds::Ref<ds::Image>> selectedImages;
    std::int32_t selectedID = 0;
    std::string selectedSprite;
    std::string blackImageSprite;
    ds::Ref<Car_Shop> carShop;

    void SelectSpoiler(std::int32_t id);
    void UpdateSpoilerLocks();
    void ChangeSelectedImage();

    static void describe(ds::TypeBuilder<Spoiler_Selection>& t);

protected:
    void onStart() override;
    void onFrame() override;
};

}  // namespace game
