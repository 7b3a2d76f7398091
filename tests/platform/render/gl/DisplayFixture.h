#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/colliderview/ColliderShapes.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/render/gl/GameWindow.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/ui/UiSystem.h"

namespace ds::test {

/// An engine with input and UI, drawn into an off-screen window of the given size (SDL's
/// offscreen driver: no display needed).
struct DisplayFixture : testing::Test {
    Engine engine;
    Input input;
    UiSystem ui{input};
    std::unique_ptr<GameWindow> window;

    DisplayFixture() {
        engine.addSystem(input);
        engine.addSystem(ui);
        installInput(engine, &input);
        // Tests draw bare colliders: a scene needs no art to show.
        showCollidersInDebugView(engine);
    }
    ~DisplayFixture() override {
        window.reset();
        installInput(engine, nullptr);
    }

    void open(int width, int height, const std::filesystem::path& font = kInterfaceFontPath) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WindowOptions options;
        options.width = width;
        options.height = height;
        options.vsync = false;
        auto opened = GameWindow::open(engine, input, ui, options, font);
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        window = std::move(opened.value());
    }

    void frame() { engine.runFrame(1.0f / 60.0f); }

    /// RGBA of the last frame, top row first.
    std::vector<std::uint8_t> pixels() { return window->renderer().readPixels(); }
    int width() const { return window->renderer().viewportWidth(); }
    int height() const { return window->renderer().viewportHeight(); }
};

}  // namespace ds::test
