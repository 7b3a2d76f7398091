#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/input/InputAction.h"
#include "platform/input/Key.h"

namespace ds {

enum class MouseButton { Left, Right, Middle };

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// One finger on the screen during the current frame.
struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0.0f};       ///< pixels, origin at the window's bottom-left
    Vec2 deltaPosition{0.0f};  ///< pixels moved since the previous frame
};

/// Sticks and triggers. Stick values are -1..1 with right and up positive; triggers 0..1.
enum class GamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger };

/// Face buttons by their position's usual letters (A bottom, B right, X left, Y top).
enum class GamepadButton {
    A, B, X, Y, Back, Start, LeftShoulder, RightShoulder, LeftStick, RightStick,
    DPadUp, DPadDown, DPadLeft, DPadRight,
};

/// The per-frame input state: keys, mouse, wheel, touches, gamepad, typed text, named axes and
/// the player's actions (bound keys, gamepad and on-screen controls together).
///
/// A feeder (the SDL window loop, the script runner, the autopilot) queues events at any time;
/// they become the state at the next `frameBegin`, so everything in a frame sees the same input.
/// Each key, button and finger makes at most one transition per frame: a key pressed and
/// released between two frames reads as gone down in one frame and gone up in the next. Mouse
/// events after a button change, and a finger's events after it went down or up, wait for the
/// next frame too, so a press is seen where it happened.
///
/// Positions are window pixels with the origin at the bottom-left, y up (as the UI lays out).
/// Register with `Engine::addSystem` before any system that reads it (UiSystem), and install
/// with `installInput` for game code. Main thread only.
class Input final : public EngineSystem {
public:
    /// "Mouse X"/"Mouse Y" per pixel of mouse movement: a 10-pixel drag in a frame reads 1.
    static constexpr float kMouseAxisPerPixel = 0.1f;
    /// "Mouse ScrollWheel" per wheel notch.
    static constexpr float kScrollAxisPerNotch = 0.1f;
    /// Key axes move toward a held direction at this rate (units per second)...
    static constexpr float kKeyAxisSensitivityPerSecond = 3.0f;
    /// ...and back toward 0 at this rate once released (units per second).
    static constexpr float kKeyAxisGravityPerSecond = 3.0f;
    /// Stick deflections below this read as 0 in the named axes (setStickDeadZone changes it).
    static constexpr float kDefaultStickDeadZone = 0.19f;
    /// Fingers beyond this many are ignored.
    static constexpr std::size_t kMaxTouches = 10;

    Input();
    ~Input() override;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // --- Feeding (applied at the next frameBegin, in the order queued) ---
    void queueKey(Key key, bool down);
    void queueMouseButton(MouseButton button, bool down);
    /// Relative movement in pixels (y up).
    void queueMouseMove(Vec2 deltaPixels);
    /// Absolute position in pixels; the movement from the previous position counts as delta
    /// (none for the very first position).
    void queueMousePosition(Vec2 positionPixels);
    /// Wheel notches, positive away from the player.
    void queueWheel(float notches);
    /// A finger event; `position` in pixels. A Moved/Ended for an unknown finger is ignored.
    void queueTouch(int fingerId, TouchPhase phase, Vec2 positionPixels);
    /// Text the player typed (UTF-8), for a focused text field.
    void queueText(std::string_view utf8);
    /// `value` is clamped to -1..1 (triggers to 0..1).
    void queueGamepadAxis(GamepadAxis axis, float value);
    void queueGamepadButton(GamepadButton button, bool down);
    /// A gamepad was plugged in (true) or the last one unplugged (false). Unplugging releases
    /// every pad button and centres the sticks and triggers.
    void queueGamepadConnected(bool connected);

    /// Applies the queued events and advances the axes.
    void frameBegin(Engine& engine) override;

    // --- Keys (nothing while a text field has focus) ---
    /// The key went down this frame.
    bool getKeyDown(Key key) const { return !m_keysHidden && m_keys.down[index(key)]; }
    /// The key is held (including the frame it went down).
    bool getKey(Key key) const { return !m_keysHidden && m_keys.held[index(key)]; }
    /// The key went up this frame.
    bool getKeyUp(Key key) const { return !m_keysHidden && m_keys.up[index(key)]; }
    /// Any key or mouse button is held (keys not while a text field has focus).
    bool anyKey() const;

    /// Key state regardless of text focus: for the UI model, which edits the focused field.
    bool getKeyDownUnfiltered(Key key) const { return m_keys.down[index(key)]; }
    bool getKeyUnfiltered(Key key) const { return m_keys.held[index(key)]; }

    // --- Mouse (0 left, 1 right, 2 middle; other numbers read false). Touches never set these. ---
    bool getMouseButtonDown(int button) const { return mouseFlag(m_mouse.down, button); }
    bool getMouseButton(int button) const { return mouseFlag(m_mouse.held, button); }
    bool getMouseButtonUp(int button) const { return mouseFlag(m_mouse.up, button); }
    bool getMouseButtonDown(MouseButton button) const { return getMouseButtonDown(static_cast<int>(button)); }
    bool getMouseButton(MouseButton button) const { return getMouseButton(static_cast<int>(button)); }
    bool getMouseButtonUp(MouseButton button) const { return getMouseButtonUp(static_cast<int>(button)); }
    /// Pixels from the window's bottom-left corner.
    Vec2 mousePosition() const { return m_mousePosition; }
    /// Pixels moved this frame.
    Vec2 mouseDelta() const { return m_mouseDelta; }
    /// Wheel notches this frame, in y (x is 0: no horizontal wheel).
    Vec2 mouseScrollDelta() const { return Vec2(0.0f, m_scrollNotches); }

    // --- Touches, in the order the fingers went down ---
    std::size_t touchCount() const { return m_slots.size(); }
    /// `index` < touchCount().
    const Touch& getTouch(std::size_t index) const;

    // --- Gamepad ---
    float gamepadAxis(GamepadAxis axis) const { return m_gamepadAxes[static_cast<std::size_t>(axis)]; }
    bool getGamepadButtonDown(GamepadButton button) const { return m_pad.down[padIndex(button)]; }
    bool getGamepadButton(GamepadButton button) const { return m_pad.held[padIndex(button)]; }
    bool getGamepadButtonUp(GamepadButton button) const { return m_pad.up[padIndex(button)]; }

    /// A gamepad is plugged in.
    bool gamepadConnected() const { return m_padConnected; }
    /// The gamepad was unplugged this frame (the UI presses the shown pause button).
    bool gamepadRemovedThisFrame() const { return m_padRemoved; }
    /// 0..0.95; values outside are clamped.
    void setStickDeadZone(float deadZone);
    float stickDeadZone() const { return m_deadZone; }

    // --- Actions ---
    /// The keys bound to `action` (replacing the defaults: W/Up throttle, S/Down brake, A/Left and
    /// D/Right steering, Space handbrake, LeftShift boost, R respawn, P pause, Escape back). An
    /// empty list leaves the action to the gamepad and on-screen controls.
    void setBinding(InputAction action, std::vector<Key> keys);
    const std::vector<Key>& binding(InputAction action) const { return m_bindings[actionIndex(action)]; }
    /// How far the action is asked for, 0..1: 1 for a bound key (not while a text field has
    /// focus), its pad button or a held on-screen control; the trigger's travel for throttle
    /// (right trigger) and brake (left trigger). Pad buttons: A handbrake, X boost, Y respawn,
    /// Start pause, B back.
    float getActionValue(InputAction action) const;
    /// getActionValue > 0.5.
    bool getAction(InputAction action) const { return getActionValue(action) > 0.5f; }
    /// A bound key or the action's pad button went down this frame (for shortcuts).
    bool getActionDown(InputAction action) const;
    /// The gamepad button that asks for `action`, if any.
    static std::optional<GamepadButton> padButtonFor(InputAction action);

    // --- On-screen controls (set by the UI's driving controls, seen at once) ---
    /// One more (or one fewer) on-screen control holds `action`; held while any does.
    void addScreenHold(InputAction action);
    void removeScreenHold(InputAction action);
    /// The on-screen steering wheel, -1 (full left) .. 1; joins "Horizontal" like a stick.
    void setScreenSteer(float value) { m_screenSteer = value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value); }
    float screenSteer() const { return m_screenSteer; }

    // --- Text typed this frame (UTF-8) ---
    const std::string& textThisFrame() const { return m_text; }

    // --- Named axes ---
    /// "Horizontal" (the steering keys and on-screen buttons, the left stick's x, the on-screen
    /// wheel) and "Vertical" (the brake and throttle keys, the left stick's y), smoothed: -1..1,
    /// moving toward the held direction at kKeyAxisSensitivityPerSecond, back to 0 at
    /// kKeyAxisGravityPerSecond, jumping to 0 when the direction reverses; a deflected stick or
    /// wheel wins when it is further out. Smoothing runs on real time, so it works while the game is
    /// paused. "Mouse X"/"Mouse Y": mouseDelta × kMouseAxisPerPixel.
    /// "Mouse ScrollWheel": notches × kScrollAxisPerNotch. Unknown names read 0 (logged once).
    float getAxis(std::string_view name) const;
    /// As getAxis, without smoothing: key axes read -1, 0 or 1.
    float getAxisRaw(std::string_view name) const;

    // --- Text focus ---
    /// Set by the UI model while a text field is being edited: key queries and key axes then
    /// read nothing. Dropping focus takes effect at the next frame, so the Return that ends an
    /// edit is not seen by game code either.
    void setTextFocus(bool focused);
    bool textFocus() const { return m_textFocus; }

    // --- Pointers held by the interface ---
    /// Set by the UI model while the mouse button or a finger that went down on the interface is
    /// held: a drag that starts on a slider or a button belongs to it, so what reads the raw
    /// pointer for the scene under it (a camera rig) leaves that drag alone.
    void setPointerOnInterface(bool held) { m_pointerOnInterface = held; }
    bool pointerOnInterface() const { return m_pointerOnInterface; }

    /// The frame count of the last frameBegin (0 before the first): lets later systems check
    /// that they run after Input.
    std::uint64_t appliedFrame() const { return m_appliedFrame; }

private:
    static constexpr std::size_t kMouseButtonCount = 3;
    static constexpr std::size_t kGamepadAxisCount = 6;
    static constexpr std::size_t kGamepadButtonCount = 14;

    enum class EventKind : std::uint8_t {
        Key, MouseButton, MouseMove, MousePosition, Wheel, Touch, PadAxis, PadButton, PadConnection,
    };
    struct Event {
        EventKind kind = EventKind::Key;
        bool down = false;
        TouchPhase phase = TouchPhase::Began;
        int code = 0;  // key, button, axis or finger id
        Vec2 vector{0.0f};
        float value = 0.0f;
    };
    struct TouchSlot {
        Touch touch;
        bool transitioned = false;  // began or ended this frame
        bool deferring = false;     // later events of this finger wait for the next frame
    };
    // A key axis: smoothed keyboard part and the stick that can also drive it.
    struct KeyAxis {
        InputAction positive = InputAction::SteerRight;
        InputAction negative = InputAction::SteerLeft;
        GamepadAxis stick = GamepadAxis::LeftX;
        bool screenWheel = true;  // the on-screen wheel joins it
        float smoothed = 0.0f;
    };

    template <std::size_t N>
    struct Buttons {
        std::bitset<N> held, down, up, changed;
        void beginFrame() {
            down.reset();
            up.reset();
            changed.reset();
        }
        /// False when the event must wait for the next frame.
        bool apply(std::size_t i, bool pressed);
    };

    static std::size_t index(Key key) { return static_cast<std::size_t>(key); }
    static std::size_t padIndex(GamepadButton b) { return static_cast<std::size_t>(b); }
    static std::size_t actionIndex(InputAction a) { return static_cast<std::size_t>(a); }
    bool keyBoundHeld(InputAction action) const;
    static bool mouseFlag(const std::bitset<kMouseButtonCount>& flags, int button) {
        return button >= 0 && button < static_cast<int>(kMouseButtonCount) && flags[static_cast<std::size_t>(button)];
    }
    bool applyEvent(const Event& event);
    bool applyTouch(const Event& event);
    float keyRaw(const KeyAxis& axis) const;
    float stickValue(GamepadAxis axis) const;
    const KeyAxis* findKeyAxis(std::string_view name) const;
    float axisValue(std::string_view name, bool smoothed) const;

    std::vector<Event> m_queue;       // queued since the last frameBegin, after deferred ones
    std::vector<Event> m_processing;  // the batch being applied (kept for its capacity)
    std::string m_pendingText;
    std::string m_text;

    Buttons<kKeyCount> m_keys;
    Buttons<kMouseButtonCount> m_mouse;
    Buttons<kGamepadButtonCount> m_pad;
    Vec2 m_mousePosition{0.0f};
    Vec2 m_mouseDelta{0.0f};
    bool m_hasMousePosition = false;
    float m_scrollNotches = 0.0f;
    std::vector<TouchSlot> m_slots;
    std::array<float, kGamepadAxisCount> m_gamepadAxes{};
    std::array<KeyAxis, 2> m_keyAxes;
    std::array<std::vector<Key>, kInputActionCount> m_bindings;
    std::array<int, kInputActionCount> m_screenHolds{};
    float m_screenSteer = 0.0f;
    float m_deadZone = kDefaultStickDeadZone;
    bool m_padConnected = false;
    bool m_padRemoved = false;

    bool m_textFocus = false;
    bool m_pointerOnInterface = false;
    bool m_keysHidden = false;  // focus now, or at any moment of this frame
    bool m_mouseDeferring = false;  // a button changed this frame: later mouse events wait
    std::uint64_t m_appliedFrame = 0;
};

/// The Input the game `engine` runs reads; asserts when none is installed.
Input& input(Engine& engine);
/// The installed Input, or nullptr (for components that may outlive it at shutdown).
Input* installedInput(const Engine& engine);
/// Installs (or, with nullptr, removes) the Input that `input(engine)` returns. The caller keeps
/// the Input alive while it is installed (or the engine lives).
void installInput(Engine& engine, Input* input);

}  // namespace ds
