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
class Rings_Holder;

/// The rim panel with selection markers: previews a rim style on the car shown (never two styles
/// at once), selects it when owned, or offers it.
class Rims_Selection : public ds::Component {
    DS_COMPONENT(Rims_Selection)
public:
    ds::Ref<Rings_Holder> rings;
    std::vector<ds::Ref<ds::Image>> selectedImages;
    std::int32_t selectedID = 0;
    std::string selectedSprite;
    std::string blackImageSprite;
    ds::Ref<Car_Shop> carShop;

    void SelectRing(std::int32_t id);
    void UpdateRimsLocks();
    void ChangeSelectedImage();

    /// What both rim panels do on a pick: preview (all styles hidden, then `id` shown), then
    /// select when owned or offer. Returns false when there is no car or shop to work on.
    static bool pickRing(Rings_Holder& holder, Car_Shop& shop, std::int32_t id);

    static void describe(ds::TypeBuilder<Rims_Selection>& t);

protected:
    void onStart() override;
    void onFrame() override;
};

}  // namespace game
