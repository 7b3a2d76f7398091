#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/Key.h"

union SDL_Event;

namespace ds {

class SdlWindow;

/// Turns SDL's events into the Input queue: keys by scancode (so WASD is the same keys on any
/// layout; repeats dropped), the mouse in framebuffer pixels from the bottom-left, the wheel in
/// notches away from the player, touches in pixels (never also as mouse clicks), typed text while
/// a UI field has focus, game controllers (plugged in or out at any time; sticks y up, triggers
/// 0..1). F11 and Alt+Enter switch fullscreen and reach no game code. Losing focus or minimising
/// pauses the application; getting it back resumes. Owns SDL's game-controller subsystem.
class SdlInputFeed {
public:
    /// What the events of one pump asked of the window loop.
    struct Pumped {
        bool quit = false;     ///< the window was closed
        bool resized = false;  ///< the framebuffer size may have changed
    };

    SdlInputFeed(Engine& engine, Input& input, SdlWindow& window);
    ~SdlInputFeed();
    SdlInputFeed(const SdlInputFeed&) = delete;
    SdlInputFeed& operator=(const SdlInputFeed&) = delete;

    /// Takes SDL's events for one frame, in order: all of them, but a pointer press or release
    /// ends the frame's share, and one that follows keys or text waits for the next frame.
    Pumped pump();
    /// Handles one event (pump calls it; tests feed made-up events).
    void handle(const SDL_Event& event, Pumped& pumped);

    /// The key an SDL scancode stands for, or nothing for keys the game does not know.
    static std::optional<Key> keyFromScancode(int scancode);
    /// The pad button an SDL game-controller button stands for.
    static std::optional<GamepadButton> padButtonFromSdl(int sdlButton);

    /// Game controllers open now.
    std::size_t controllerCount() const { return m_controllers.size(); }

private:
    Vec2 toPixels(float xPoints, float yPoints) const;
    void setPaused(bool paused);
    int fingerSlot(std::int64_t sdlFinger, bool allocate);
    void controllerAdded(int deviceIndex);
    void controllerRemoved(std::int32_t instanceId);

    Engine* m_engine;
    Input* m_input;
    SdlWindow* m_window;
    bool m_minimised = false;
    std::unordered_map<std::int64_t, int> m_fingers;  // SDL finger id → our finger id
    int m_nextFinger = 0;
    std::unordered_map<std::int32_t, void*> m_controllers;  // instance id → SDL_GameController*
    bool m_controllerSystem = false;
};

}  // namespace ds
