/*
 * Creates text labels as child objects and animates them until their lifetime ends. Both
 * createText2D overloads go through makeText, which records the text and adds a live entry;
 * onFrame then moves, fades and finally destroys what the entries refer to.
 */
#include "platform/widgets/FloatingText.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace ds {

DS_DEFINE_COMPONENT(FloatingText, Component)

void FloatingText::describe(TypeBuilder<FloatingText>& t) {
    t.field("fontSize", &FloatingText::fontSize)
        .field("color", &FloatingText::color)
        .field("lifetimeSeconds", &FloatingText::lifetimeSeconds)
        .field("riseSpeed", &FloatingText::riseSpeed)
        .property("lastText", [](const FloatingText& f) { return f.history().empty() ? std::string() : f.history().back(); })
        .property("textCount", [](const FloatingText& f) { return static_cast<std::int32_t>(f.history().size()); });
}

void FloatingText::createText2D(const std::string& text) {
    // In the middle of this element's own rectangle, wherever the layout put it.
    makeText(text, Vec2{0.5f}, Vec2{0.0f});
}

void FloatingText::createText2D(const std::string& text, Vec2 anchoredPosition) {
    // Anchored at the lower left corner, so the position counts from there and not from the
    // centre.
    makeText(text, Vec2{0.0f}, anchoredPosition);
}

void FloatingText::makeText(const std::string& text, Vec2 anchor, Vec2 anchoredPosition) {
    // The history is only ever added to, so it grows with each text made.
    m_history.push_back(text);
    SceneObject& made = engine().createObject("FloatingText", &object());
    auto& rect = made.addComponent<RectTransform>();
    rect.anchorMin = anchor;
    rect.anchorMax = anchor;
    rect.anchoredPosition = anchoredPosition;
    rect.sizeDelta = {600.0f, 80.0f};
    auto& label = made.addComponent<Text>();
    label.text = text;
    label.fontSize = fontSize;
    label.color = color;
    label.alignment = TextAlignment::MiddleCenter;
    label.raycastTarget = false;
    // It rises over the moving scene: a dark rim keeps it readable on sky and snow.
    label.outlineColor = Color(0.02f, 0.02f, 0.04f, 0.9f);
    label.outlineWidth = 3.0f;
    m_live.push_back(Live{made, 0.0f});
}

void FloatingText::onFrame() {
    const float dt = engine().time().deltaTime();
    for (Live& live : m_live) {
        SceneObject* shown = live.object.get();
        // The object was destroyed elsewhere; the sweep at the end drops its entry.
        if (shown == nullptr) continue;
        live.age += dt;
        if (auto* rect = shown->getComponent<RectTransform>()) rect->anchoredPosition.y += riseSpeed * dt;
        if (auto* label = shown->getComponent<Text>()) {
            // With a lifetime of 1.2 s, an age of 0.3 s leaves 0.75 of the alpha. A lifetime of 0
            // or less avoids the division and ends the text on its first frame.
            const float left = lifetimeSeconds > 0.0f ? 1.0f - live.age / lifetimeSeconds : 0.0f;
            label->color.a = color.a * std::clamp(left, 0.0f, 1.0f);
        }
        if (live.age >= lifetimeSeconds) {
            engine().destroy(*shown);
            live.object.reset();
        }
    }
    // Entries are removed after the loop because erasing inside it would invalidate the iteration.
    std::erase_if(m_live, [](const Live& live) { return !live.object; });
}

}  // namespace ds
