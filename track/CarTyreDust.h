#pragma once

#include <string>

#include "platform/core/Component.h"

namespace ds {
class SceneObject;
}

namespace game {

class RaceReport;

/// On the player's car: the dust of the map's ground under the wheels above 60 km/h.
class CarTyreDust : public ds::Component {
    DS_COMPONENT(CarTyreDust)
public:
    ds::Ref<ds::SceneObject> forestTyreDustEffect;
    ds::Ref<ds::SceneObject> desertTyreDustEffect;
    ds::Ref<ds::SceneObject> snowTyreDustEffect;
    ds::Ref<RaceReport> gameManager;
    std::string sceneName;

    static void describe(ds::TypeBuilder<CarTyreDust>& t);

protected:
    void onStart() override;
    void onFrame() override;
};

}  // namespace game
