#pragma once

#include <array>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/Key.h"

namespace ds {

class WebCanvas;

/// Turns the page's events into the Input queue, as the SDL feed does on the desktop: touches on
/// the canvas (several fingers; never also as mouse clicks), the mouse, the wheel, keys by their
/// physical code (repeats dropped), typed text while a UI field has focus, and the browser's
/// gamepads (standard mapping, polled each frame; sticks y up, triggers 0..1). A hidden page
/// pauses the application at once (the browser stops animation frames while hidden, so it cannot
/// wait for one) and a shown page resumes it. The first touch, click or key also starts the
/// page's sound, which browsers hold until the player does something.
class WebInputFeed {
public:
    WebInputFeed(Engine& engine, Input& input, const WebCanvas& canvas);
    ~WebInputFeed();
    WebInputFeed(const WebInputFeed&) = delete;
    WebInputFeed& operator=(const WebInputFeed&) = delete;

    /// Called with true when the page is hidden and false when shown, after the engine has heard.
    void onVisibility(std::function<void(bool hidden)> listener) { m_visibility = std::move(listener); }

    /// Answers whether a press at a point of the canvas (in pixels) lands on a text field the
    /// game would start editing: the release of such a press focuses the page's text entry at
    /// once, inside the browser's event handler, so that a phone raises its keyboard.
    void onTextFieldAt(std::function<bool(Vec2 pixels)> test) { m_textFieldAt = std::move(test); }

    /// Hands the events gathered since the last pump to Input, in order, and polls the pads. A
    /// frame takes at most one pointer press or release, and none after keys of its own; the
    /// rest wait for the next frame (the game reads input as one state per frame).
    void pump();

    // The page's callbacks (C functions in the .cpp) add events through these.
    struct Event {
        enum class Kind { Key, Text, MouseMove, MouseButton, Wheel, Touch } kind = Kind::Key;
        Key key = Key::A;
        MouseButton button = MouseButton::Left;
        TouchPhase phase = TouchPhase::Began;
        bool down = false;
        int finger = 0;
        float value = 0.0f;
        Vec2 position;
        std::string text;
    };
    void push(Event event) { m_events.push_back(std::move(event)); }
    int fingerSlot(long browserId, bool allocate);
    void fingerLifted(long browserId);
    /// A pointer (a touch's browser id, or kMousePointer) going down and coming up (released, not
    /// cancelled), from within the page's handlers.
    static constexpr long kMousePointer = -1;
    void pointerDown(long pointer, Vec2 pixels);
    void pointerUp(long pointer, bool released);
    void setHidden(bool hidden);
    const WebCanvas& canvas() const { return *m_canvas; }
    Input& input() { return *m_input; }
    void startSound();

private:
    void pollPads();

    Engine* m_engine;
    Input* m_input;
    const WebCanvas* m_canvas;
    std::vector<Event> m_events;
    std::unordered_map<long, int> m_fingers;  // the browser's touch identifier → our finger id
    int m_nextFinger = 0;
    bool m_textEntry = false;  // the page's text entry has the focus
    std::function<bool(Vec2)> m_textFieldAt;
    std::unordered_set<long> m_onTextField;  // pointers held down since they went down on a text field
    std::function<void(bool)> m_visibility;
    // Pads: what was last handed on, so only changes are queued.
    int m_padsConnected = 0;
    std::array<bool, 17> m_padButtons{};
    std::array<float, 6> m_padAxes{};
};

}  // namespace ds
