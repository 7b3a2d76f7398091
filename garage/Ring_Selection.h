#pragma once

#include <cstdint>

#include "platform/core/Component.h"

namespace game {

class Car_Shop;
class Rings_Holder;

/// The plain rim panel: as Rims_Selection, without markers.
class Ring_Selection : public ds::Component {
    DS_COMPONENT(Ring_Selection)
public:
    ds::Ref<Rings_Holder> rings;
    ds::Ref<Car_Shop> carShop;

    void SelectRing(std::int32_t id);
    void UpdateLocks();

    static void describe(ds::TypeBuilder<Ring_Selection>& t);

protected:
    void onStart() override;
};

}  // namespace game
