/*
 * Prints scene, button list and press lines from the engine's callbacks. Each frame end hooks
 * newly found buttons, then rebuilds the list of uncovered controls in m_scratch and prints it
 * only if it differs from m_shown, the list printed last. Press lines come from the click
 * listeners instead. A scene load empties the stored list, so the next one that holds a control is
 * printed afresh.
 */
#include "app/UiTrace.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiGeometry.h"
#include "platform/ui/UiSystem.h"

namespace app {

UiTrace::UiTrace(ds::UiSystem& ui, std::ostream& out, std::function<ds::Vec2(ds::Vec2)> toScreen)
    : m_ui(&ui), m_out(&out), m_toScreen(std::move(toScreen)) {}

void UiTrace::sceneLoaded(ds::Engine&, ds::Scene& scene) {
    *m_out << "scene " << scene.name() << '\n';
    m_shown.clear();  // the new scene's buttons are printed even when they look the same
    m_watched.clear();
    m_out->flush();
}

// frameEnd passes in the buttons it finds on each frame, so a known one must return early; a
// second listener would print each click twice.
void UiTrace::watch(ds::Button& button) {
    const bool known = std::any_of(m_watched.begin(), m_watched.end(),
                                   [&](const ds::Ref<ds::Button>& ref) { return ref.get() == &button; });
    if (known) return;
    m_watched.emplace_back(button);
    ds::Ref<ds::Button> ref(button);
    std::ostream* out = m_out;
    // Captures the Ref and the stream, not the trace itself, so the listener does not depend on
    // this object; the stream must outlive the button.
    button.onClick.addListener([ref, out] {
        if (const ds::Button* pressed = ref.get()) {
            *out << "ui pressed " << pressed->object().name() << '\n';
            out->flush();
        }
    });
}

void UiTrace::frameEnd(ds::Engine& engine) {
    std::erase_if(m_watched, [](const ds::Ref<ds::Button>& ref) { return !ref; });
    m_scratch.clear();
    for (ds::Button* button : engine.findObjectsOfType<ds::Button>()) watch(*button);
    for (const ds::UiButtonRect& shown : ds::listShownButtons(engine, m_ui->screenSize())) {
        if (m_ui->selectableAt(engine, shown.pixels.center()) != shown.control) continue;  // covered
        // Framebuffer rows count up from the bottom; the screen's from the top.
        const ds::Vec2 topLeft = m_toScreen({shown.pixels.min.x, shown.pixels.max().y});
        const ds::Vec2 bottomRight = m_toScreen({shown.pixels.max().x, shown.pixels.min.y});
        m_scratch.push_back({shown.control->object().name(), static_cast<int>(std::lround(topLeft.x)),
                             static_cast<int>(std::lround(topLeft.y)),
                             static_cast<int>(std::lround(bottomRight.x - topLeft.x)),
                             static_cast<int>(std::lround(bottomRight.y - topLeft.y))});
    }
    // Positions were rounded first, so movement that rounds to the same points prints nothing; a
    // change of order does print.
    if (m_scratch == m_shown) return;
    m_shown = m_scratch;
    *m_out << "ui buttons\n";
    for (const Shown& s : m_shown) {
        *m_out << "ui button " << s.x << ' ' << s.y << ' ' << s.width << ' ' << s.height << ' ' << s.name << '\n';
    }
    *m_out << "ui end\n";
    m_out->flush();
}

}  // namespace app
