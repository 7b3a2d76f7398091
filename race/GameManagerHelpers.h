#pragma once

#include <string>
#include <utility>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/prefs/PrefStore.h"
#include "platform/ui/Text.h"
#include "platform/vehicle/CarController.h"
#include "save/SavedKeys.h"

/// Small helpers shared by the files GameManager's code lives in; not for use elsewhere.
namespace game::manager {

constexpr ds::Color kRowGreen{0.0f, 1.0f, 0.0f, 1.0f};
constexpr ds::Color kWarningRed{1.0f, 0.0f, 0.0f, 1.0f};

/// The map and track the player chose, as saved in the store of `self`'s game.
inline int storedMap(const ds::Component& self) { return ds::prefs(self.engine()).getInt(SavedKeys::kSelectedMap, 0); }
inline int storedTrack(const ds::Component& self) { return ds::prefs(self.engine()).getInt(SavedKeys::kSelectedTrack, 0); }

inline void show(const ds::Ref<ds::SceneObject>& object, bool shown) {
    if (ds::SceneObject* o = object.get()) o->setActive(shown);
}

inline bool activeInHierarchy(const ds::SceneObject* object) { return object != nullptr && object->activeInHierarchy(); }

inline void setText(const ds::Ref<ds::Text>& label, std::string text) {
    if (ds::Text* l = label.get()) l->text = std::move(text);
}

inline ds::CarController* carControllerOf(const ds::Ref<ds::SceneObject>& car) {
    ds::SceneObject* o = car.get();
    return o != nullptr ? o->getComponent<ds::CarController>() : nullptr;
}

}  // namespace game::manager
