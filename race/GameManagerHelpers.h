#pragma once

#include <array>
#include <string>
#include <string_view>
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
#include "track/RaceTexts.h"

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

/// Shows `prefix` and the clock of `seconds` on a label that the race updates every frame: the
/// text is rebuilt only when what it shows changes (once a second).
inline void setClock(const ds::Ref<ds::Text>& label, double seconds, std::string_view prefix = {}) {
    ds::Text* l = label.get();
    if (l == nullptr) return;
    const std::array<char, 5> digits = RaceTexts::clockDigits(seconds);
    const std::string_view shown(digits.data(), digits.size());
    const std::string_view current = l->text;
    if (current.size() == prefix.size() + shown.size() && current.starts_with(prefix) && current.ends_with(shown)) return;
    l->text.assign(prefix);
    l->text.append(shown);
}

inline ds::CarController* carControllerOf(const ds::Ref<ds::SceneObject>& car) {
    ds::SceneObject* o = car.get();
    return o != nullptr ? o->getComponent<ds::CarController>() : nullptr;
}

}  // namespace game::manager
