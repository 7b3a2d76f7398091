#pragma once

#include <string>

#include "platform/core/Component.h"

namespace ds {
class SceneObject;
}

namespace ds {
class PrefStore;
}

namespace game {

/// Writes the defaults of a fresh installation when it starts (the first-run block once, the
/// per-car and per-map item and unlock flags every time), and offers three show/hide operations
/// for menu controls.
class MainUtility : public ds::Component {
    DS_COMPONENT(MainUtility)
public:
    /// Cars and maps 0..kDefaultCount-1 get the item-0 and level-0 flags.
    static constexpr int kDefaultCount = 10;

    void SetTrue(ds::SceneObject& target);
    void SetFalse(ds::SceneObject& target);
    /// Hides `target` when its own shown flag is set (even if a parent hides it), shows it otherwise.
    void ToggleObject(ds::SceneObject& target);

    /// The start-up writes into `store`, as a start runs them (public for tests).
    static void writeDefaults(ds::PrefStore& store);

    static void describe(ds::TypeBuilder<MainUtility>& t);

protected:
    void onStart() override;

private:
    // Scripts name the target object; the first object of that name, shown or hidden.
    void setTrueByName(std::string target);
    void setFalseByName(std::string target);
    void toggleByName(std::string target);
};

}  // namespace game
