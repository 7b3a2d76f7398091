#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiSystem.h"

namespace ds::test {

inline constexpr float kFrame = 1.0f / 60.0f;

/// An engine with Input and UiSystem, and builders for a UI laid out in canvas units from the
/// canvas's bottom-left corner (at the default 1280×720 window, canvas units are pixels).
struct UiFixture : testing::Test {
    Engine engine;
    Input input;
    UiSystem ui{input};

    UiFixture() {
        engine.addSystem(input);
        engine.addSystem(ui);
    }

    void frame() { engine.runFrame(kFrame); }

    SceneObject& canvas(int sortingOrder = 0) {
        SceneObject& o = engine.createObject("Canvas");
        o.addComponent<Canvas>().sortingOrder = sortingOrder;
        o.addComponent<RectTransform>();
        return o;
    }

    /// An object with an Image, centred at `center` of its parent's rectangle's bottom-left.
    SceneObject& element(const std::string& name, SceneObject& parent, Vec2 center, Vec2 size) {
        SceneObject& o = engine.createObject(name, &parent);
        auto& rect = o.addComponent<RectTransform>();
        rect.anchorMin = rect.anchorMax = Vec2(0.0f);
        rect.anchoredPosition = center;
        rect.sizeDelta = size;
        o.addComponent<Image>();
        return o;
    }

    Button& button(const std::string& name, SceneObject& parent, Vec2 center, Vec2 size = {200, 100}) {
        return element(name, parent, center, size).addComponent<Button>();
    }

    // Mouse actions; each takes the frame(s) a player's would.
    void mouseDown(Vec2 at) {
        input.queueMousePosition(at);
        input.queueMouseButton(MouseButton::Left, true);
        frame();
    }
    void mouseMove(Vec2 to) {
        input.queueMousePosition(to);
        frame();
    }
    void mouseUp(Vec2 at) {
        input.queueMousePosition(at);
        input.queueMouseButton(MouseButton::Left, false);
        frame();
    }
    void click(Vec2 at) {
        mouseDown(at);
        mouseUp(at);
    }
};

}  // namespace ds::test
