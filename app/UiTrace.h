#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace ds {
class Button;
class UiSystem;
}  // namespace ds

namespace app {

/// What a person at the window could see and do, printed as lines for tools that drive the
/// window from outside (the xdotool journeys): `scene NAME` when a scene has loaded; the
/// clickable buttons as `ui buttons`, then `ui button X Y W H NAME` each (screen points, origin
/// top-left, where a click lands on that button), then `ui end`, whenever that list changes; and
/// `ui pressed NAME` when a push button runs its click. A control (button, field, toggle, slider)
/// counts as clickable when it is interactable and a click at its centre reaches it.
class UiTrace final : public ds::EngineSystem {
public:
    /// `toScreen` maps a framebuffer pixel (origin bottom-left) to a screen point (origin top-left).
    UiTrace(ds::UiSystem& ui, std::ostream& out, std::function<ds::Vec2(ds::Vec2)> toScreen);

    void sceneLoaded(ds::Engine& engine, ds::Scene& scene) override;
    void frameEnd(ds::Engine& engine) override;

private:
    struct Shown {
        std::string name;
        int x = 0, y = 0, width = 0, height = 0;
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    void watch(ds::Button& button);

    ds::UiSystem* m_ui;
    std::ostream* m_out;
    std::function<ds::Vec2(ds::Vec2)> m_toScreen;
    std::vector<Shown> m_shown;
    std::vector<Shown> m_scratch;
    std::vector<ds::Ref<ds::Button>> m_watched;
};

}  // namespace app
