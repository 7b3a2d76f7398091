/*
 * Turns queued device events into input state that holds for a frame. The queue functions only
 * record; frameBegin clears last frame's edges and movement, replays the queue through applyEvent,
 * and puts back the events that must wait. It then publishes typed text and advances the smoothed
 * key axes. Queries combine that state with on-screen holds and steering, which bypass the queue
 * and count at once. Text focus hides keys from the filtered queries while their state is still
 * tracked underneath.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Assert.h"
#include "platform/core/Log.h"

namespace ds {

namespace {


// Stops exactly on the target instead of stepping past it, so a released axis settles at 0 without
// jitter.
float moveToward(float value, float target, float maxStep) {
    if (value < target) return std::min(value + maxStep, target);
    return std::max(value - maxStep, target);
}

// A tie goes to `a`, so argument order decides between equal and opposite inputs.
float largerMagnitude(float a, float b) { return std::fabs(a) >= std::fabs(b) ? a : b; }

constexpr std::size_t kTypicalEventsPerFrame = 64;

}  // namespace

template <std::size_t N>
bool Input::Buttons<N>::apply(std::size_t i, bool pressed) {
    // An index out of range counts as handled; returning false would put the event back in the
    // queue every frame.
    if (i >= N) return true;
    // After a change this frame, later events wait (in order): a second change in the same
    // frame would hide the first from every query.
    if (changed[i]) return false;
    // Returning before `changed` is set lets a real change later in the same frame still go
    // through.
    if (held[i] == pressed) return true;  // a repeat, or a release of something never pressed
    changed[i] = true;
    held[i] = pressed;
    (pressed ? down : up)[i] = true;
    return true;
}

Input::Input() {
    m_queue.reserve(kTypicalEventsPerFrame);
    m_processing.reserve(kTypicalEventsPerFrame);
    m_slots.reserve(kMaxTouches);
    // The order matters: findKeyAxis maps "Horizontal" to entry 0 and "Vertical" to entry 1.
    m_keyAxes[0] = KeyAxis{InputAction::SteerRight, InputAction::SteerLeft, GamepadAxis::LeftX, true};
    m_keyAxes[1] = KeyAxis{InputAction::Throttle, InputAction::Brake, GamepadAxis::LeftY, false};
    m_bindings[actionIndex(InputAction::Throttle)] = {Key::W, Key::Up};
    m_bindings[actionIndex(InputAction::Brake)] = {Key::S, Key::Down};
    m_bindings[actionIndex(InputAction::SteerLeft)] = {Key::A, Key::Left};
    m_bindings[actionIndex(InputAction::SteerRight)] = {Key::D, Key::Right};
    m_bindings[actionIndex(InputAction::Handbrake)] = {Key::Space};
    m_bindings[actionIndex(InputAction::Boost)] = {Key::LeftShift};
    m_bindings[actionIndex(InputAction::Respawn)] = {Key::R};
    m_bindings[actionIndex(InputAction::Pause)] = {Key::P};
    m_bindings[actionIndex(InputAction::Back)] = {Key::Escape};
}

Input::~Input() = default;

// --- Feeding ---------------------------------------------------------------------------------------

void Input::queueKey(Key key, bool down) {
    Event e;
    e.kind = EventKind::Key;
    e.code = static_cast<int>(key);
    e.down = down;
    m_queue.push_back(e);
}

void Input::queueMouseButton(MouseButton button, bool down) {
    Event e;
    e.kind = EventKind::MouseButton;
    e.code = static_cast<int>(button);
    e.down = down;
    m_queue.push_back(e);
}

void Input::queueMouseMove(Vec2 deltaPixels) {
    Event e;
    e.kind = EventKind::MouseMove;
    e.vector = deltaPixels;
    m_queue.push_back(e);
}

void Input::queueMousePosition(Vec2 positionPixels) {
    Event e;
    e.kind = EventKind::MousePosition;
    e.vector = positionPixels;
    m_queue.push_back(e);
}

void Input::queueWheel(float notches) {
    Event e;
    e.kind = EventKind::Wheel;
    e.value = notches;
    m_queue.push_back(e);
}

void Input::queueTouch(int fingerId, TouchPhase phase, Vec2 positionPixels) {
    Event e;
    e.kind = EventKind::Touch;
    e.code = fingerId;
    e.phase = phase;
    e.vector = positionPixels;
    m_queue.push_back(e);
}

void Input::queueText(std::string_view utf8) { m_pendingText.append(utf8); }

void Input::queueGamepadAxis(GamepadAxis axis, float value) {
    Event e;
    e.kind = EventKind::PadAxis;
    e.code = static_cast<int>(axis);
    e.value = value;
    m_queue.push_back(e);
}

void Input::queueGamepadButton(GamepadButton button, bool down) {
    Event e;
    e.kind = EventKind::PadButton;
    e.code = static_cast<int>(button);
    e.down = down;
    m_queue.push_back(e);
}

void Input::queueGamepadConnected(bool connected) {
    Event e;
    e.kind = EventKind::PadConnection;
    e.down = connected;
    m_queue.push_back(e);
}

// --- The frame -------------------------------------------------------------------------------------

void Input::frameBegin(Engine& engine) {
    // Recorded before any event is applied, so later systems can compare it with the engine's
    // frame count.
    m_appliedFrame = engine.time().frameCount();
    // Focus dropped since the last frame reveals the keys only here; setTextFocus hides them at
    // once when focus is gained.
    m_keysHidden = m_textFocus;
    // Clears only the down, up and changed flags; `held` carries over until a release arrives.
    m_keys.beginFrame();
    m_mouse.beginFrame();
    m_pad.beginFrame();
    m_mouseDelta = Vec2(0.0f);
    m_scrollNotches = 0.0f;
    m_mouseDeferring = false;
    m_padRemoved = false;

    // Fingers lifted last frame are gone; the others stand still until an event moves them.
    std::erase_if(m_slots, [](const TouchSlot& s) {
        return s.touch.phase == TouchPhase::Ended || s.touch.phase == TouchPhase::Canceled;
    });
    for (TouchSlot& slot : m_slots) {
        slot.touch.phase = TouchPhase::Stationary;
        slot.touch.deltaPosition = Vec2(0.0f);
        slot.transitioned = false;
        slot.deferring = false;
    }

    // Events that must wait go back to the (now empty) queue ahead of anything queued later.
    m_processing.swap(m_queue);
    m_queue.clear();
    // Down, up, down, up of one key in a single batch takes four frames: each pass applies the
    // first event and puts the rest back in order. Events of other keys in the batch are not held
    // up.
    for (const Event& event : m_processing) {
        if (!applyEvent(event)) m_queue.push_back(event);
    }
    m_processing.clear();

    // After the swap m_pendingText holds last frame's text, which is then cleared. Text is never
    // deferred, so each piece is visible for one frame.
    m_text.swap(m_pendingText);
    m_pendingText.clear();

    const float dt = engine.time().unscaledDeltaTime();
    for (KeyAxis& axis : m_keyAxes) {
        const float target = keyRaw(axis);
        // Going from full right to left only: 1 drops to 0 here, and the step below already moves
        // toward -1 in the same frame. Holding both directions gives target 0, which is no
        // reversal, so the value glides back.
        if (target != 0.0f && axis.smoothed != 0.0f && (target > 0.0f) != (axis.smoothed > 0.0f)) {
            axis.smoothed = 0.0f;  // reversing starts from neutral instead of crawling back
        }
        const float rate = target == 0.0f ? kKeyAxisGravityPerSecond : kKeyAxisSensitivityPerSecond;
        // At 3 units per second and 60 frames per second a step is 0.05, so a held key takes 20
        // frames to reach 1.
        axis.smoothed = moveToward(axis.smoothed, target, rate * dt);
    }
}

// Returns false when the event must be queued again for the next frame; true means it was used or
// dropped.
bool Input::applyEvent(const Event& event) {
    const auto code = static_cast<std::size_t>(event.code < 0 ? 0 : event.code);
    switch (event.kind) {
        case EventKind::Key:
            return m_keys.apply(code, event.down);
        case EventKind::MouseButton:
            if (m_mouseDeferring) return false;
            // Mouse events after a press or release wait, so the press is read where it happened.
            if (code < kMouseButtonCount && m_mouse.held[code] != event.down) {
                // The result can be ignored: a button's `changed` flag is only set together with
                // m_mouseDeferring, so this call cannot be told to wait.
                m_mouse.apply(code, event.down);
                m_mouseDeferring = true;
            }
            return true;
        case EventKind::PadButton:
            return m_pad.apply(code, event.down);
        case EventKind::MouseMove:
            if (m_mouseDeferring) return false;
            // Relative movement shifts the pointer too, but does not count as a known position:
            // the first absolute one still adds no delta.
            m_mousePosition += event.vector;
            m_mouseDelta += event.vector;
            return true;
        case EventKind::MousePosition:
            if (m_mouseDeferring) return false;
            // The first position only says where the pointer is: no jump from the corner.
            if (m_hasMousePosition) m_mouseDelta += event.vector - m_mousePosition;
            // Overwritten only after the delta is taken, so several positions in a frame add up:
            // from 100, then 110 and 125, gives 10 + 15 = 25.
            m_mousePosition = event.vector;
            m_hasMousePosition = true;
            return true;
        case EventKind::Wheel:
            if (m_mouseDeferring) return false;
            m_scrollNotches += event.value;
            return true;
        case EventKind::PadAxis:
            if (code < kGamepadAxisCount) {
                // Relies on the triggers coming last in GamepadAxis; an axis added after them
                // would be clamped to 0..1 as well.
                const bool trigger = code >= static_cast<std::size_t>(GamepadAxis::LeftTrigger);
                m_gamepadAxes[code] = std::clamp(event.value, trigger ? 0.0f : -1.0f, 1.0f);
            }
            return true;
        case EventKind::Touch:
            return applyTouch(event);
        case EventKind::PadConnection:
            // Only a change from connected to disconnected counts, so a repeated disconnect does
            // not report another removal.
            if (!event.down && m_padConnected) {
                // Nothing stays held by a pad that is gone; the release shows as gone up.
                for (std::size_t i = 0; i < kGamepadButtonCount; ++i) {
                    if (m_pad.held[i] && !m_pad.changed[i]) m_pad.apply(i, false);
                }
                m_gamepadAxes.fill(0.0f);
                m_padRemoved = true;
            }
            m_padConnected = event.down;
            return true;
    }
    return true;
}

// Matches the event to its finger by id and returns false when it must wait. For Began, Moved,
// Ended between two frames, the first frame shows Began, the second applies both others and shows
// Ended with the whole movement, and the third drops the finger.
bool Input::applyTouch(const Event& event) {
    auto it = std::find_if(m_slots.begin(), m_slots.end(),
                           [&](const TouchSlot& s) { return s.touch.fingerId == event.code; });
    TouchSlot* slot = it == m_slots.end() ? nullptr : &*it;
    // After a finger went down or up this frame, its later events wait, in order: the frame
    // shows where it went down, and a tap between two frames is both Began and Ended.
    if (slot != nullptr && (slot->deferring || slot->transitioned)) {
        slot->deferring = true;
        return false;
    }
    switch (event.phase) {
        case TouchPhase::Began:
            if (slot == nullptr) {
                if (m_slots.size() >= kMaxTouches) {
                    Log::warningOnce("input.tooManyTouches", "Input: more than 10 fingers; extra touches ignored");
                    // Dropped, not deferred. The finger gets no slot, so its later moves and its
                    // end are ignored below.
                    return true;
                }
                // New fingers go to the back and erasing keeps the order, which is what keeps
                // touches in the order they went down.
                m_slots.push_back(TouchSlot{});
                slot = &m_slots.back();
                slot->touch.fingerId = event.code;
            }
            // A Began for a finger already down (a feeder that lost its Ended) restarts it.
            slot->touch.phase = TouchPhase::Began;
            slot->touch.position = event.vector;
            slot->touch.deltaPosition = Vec2(0.0f);
            slot->transitioned = true;
            return true;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            if (slot == nullptr) return true;
            // Adds to the delta, since a finger may send several moves in a frame. It must run
            // before the position is overwritten.
            slot->touch.deltaPosition += event.vector - slot->touch.position;
            // An event at the same spot leaves the phase alone: Stationary stays, and Moved from
            // an earlier event this frame is kept.
            if (event.vector != slot->touch.position) slot->touch.phase = TouchPhase::Moved;
            slot->touch.position = event.vector;
            return true;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            if (slot == nullptr) return true;
            slot->touch.deltaPosition += event.vector - slot->touch.position;
            slot->touch.position = event.vector;
            slot->touch.phase = event.phase;
            // The slot stays until the next frameBegin so that queries can see the end. A new
            // Began with the same id waits for that, then gets a fresh slot.
            slot->transitioned = true;
            return true;
    }
    return true;
}

// --- Queries ---------------------------------------------------------------------------------------


bool Input::anyKey() const { return (!m_keysHidden && m_keys.held.any()) || m_mouse.held.any(); }

const Touch& Input::getTouch(std::size_t index) const {
    DS_ASSERT(index < m_slots.size(), "getTouch index must be below touchCount()");
    return m_slots[std::min(index, m_slots.size() - 1)].touch;
}

bool Input::keyBoundHeld(InputAction action) const {
    if (m_keysHidden) return false;
    for (const Key key : m_bindings[actionIndex(action)]) {
        if (m_keys.held[index(key)]) return true;
    }
    return false;
}

// Opposite directions held together cancel to 0; several sources for one direction still count as
// 1.
float Input::keyRaw(const KeyAxis& axis) const {
    // On-screen buttons steer like keys (smoothed); they are not keys, so text focus keeps them.
    const bool positive = keyBoundHeld(axis.positive) || m_screenHolds[actionIndex(axis.positive)] > 0;
    const bool negative = keyBoundHeld(axis.negative) || m_screenHolds[actionIndex(axis.negative)] > 0;
    return (positive ? 1.0f : 0.0f) - (negative ? 1.0f : 0.0f);
}

// Cuts off without rescaling: with the default zone 0.18 reads 0 while 0.2 stays 0.2.
float Input::stickValue(GamepadAxis axis) const {
    const float v = gamepadAxis(axis);
    return std::fabs(v) < m_deadZone ? 0.0f : v;
}

// The upper limit stays below 1 so that a fully deflected stick still gets through.
void Input::setStickDeadZone(float deadZone) { m_deadZone = std::clamp(deadZone, 0.0f, 0.95f); }

// --- Actions ---------------------------------------------------------------------------------------

std::optional<GamepadButton> Input::padButtonFor(InputAction action) {
    switch (action) {
        case InputAction::Handbrake: return GamepadButton::A;
        case InputAction::Boost: return GamepadButton::X;
        case InputAction::Respawn: return GamepadButton::Y;
        case InputAction::Pause: return GamepadButton::Start;
        case InputAction::Back: return GamepadButton::B;
        // These four have no button; getActionValue reads them from the triggers and the left
        // stick instead.
        case InputAction::Throttle:
        case InputAction::Brake:
        case InputAction::SteerLeft:
        case InputAction::SteerRight:
            return std::nullopt;
    }
    return std::nullopt;
}

// Taking the list by value means a caller may pass the result of binding() for the same action: it
// is copied before the bound list is cleared.
void Input::setBinding(InputAction action, std::vector<Key> keys) {
    std::vector<Key>& bound = m_bindings[actionIndex(action)];
    bound.clear();
    for (const Key key : keys) {
        // The range check matters because bound keys later index the key bitsets directly.
        // Duplicates are dropped and the first occurrence keeps its place.
        if (index(key) < kKeyCount && std::find(bound.begin(), bound.end(), key) == bound.end()) bound.push_back(key);
    }
}

// Digital sources come first and give a full 1, whatever the trigger or stick reads. The on-screen
// wheel is not consulted here; it only joins the "Horizontal" axis.
float Input::getActionValue(InputAction action) const {
    if (keyBoundHeld(action) || m_screenHolds[actionIndex(action)] > 0) return 1.0f;
    if (const auto pad = padButtonFor(action); pad && getGamepadButton(*pad)) return 1.0f;
    switch (action) {
        case InputAction::Throttle: return gamepadAxis(GamepadAxis::RightTrigger);
        case InputAction::Brake: return gamepadAxis(GamepadAxis::LeftTrigger);
        // The stick splits into two one-sided values: at -0.6, SteerLeft reads 0.6 and SteerRight
        // 0.
        case InputAction::SteerLeft: return std::max(0.0f, -stickValue(GamepadAxis::LeftX));
        case InputAction::SteerRight: return std::max(0.0f, stickValue(GamepadAxis::LeftX));
        default: return 0.0f;
    }
}

// Looks only at keys and pad buttons that went down this frame. On-screen holds, triggers and
// sticks do not trigger it.
bool Input::getActionDown(InputAction action) const {
    if (!m_keysHidden) {
        for (const Key key : m_bindings[actionIndex(action)]) {
            if (m_keys.down[index(key)]) return true;
        }
    }
    const auto pad = padButtonFor(action);
    return pad && getGamepadButtonDown(*pad);
}

// A count rather than a flag: when two controls hold an action and one lets go, the action stays
// held.
void Input::addScreenHold(InputAction action) { ++m_screenHolds[actionIndex(action)]; }

void Input::removeScreenHold(InputAction action) {
    int& holds = m_screenHolds[actionIndex(action)];
    DS_ASSERT(holds > 0, "removeScreenHold without a matching addScreenHold");
    // Keeps the count from going negative, where the next addScreenHold would only bring it back
    // to 0 and go unnoticed.
    if (holds > 0) --holds;
}

const Input::KeyAxis* Input::findKeyAxis(std::string_view name) const {
    if (name == "Horizontal") return &m_keyAxes[0];
    if (name == "Vertical") return &m_keyAxes[1];
    return nullptr;
}

// Key axes are tried first, then the mouse axes, which ignore `smoothed` and give the same value
// through getAxis and getAxisRaw.
float Input::axisValue(std::string_view name, bool smoothed) const {
    if (const KeyAxis* axis = findKeyAxis(name)) {
        // The smoothed value lags a focus change by one frame: drop it at once (keyRaw then
        // counts on-screen buttons only).
        const float keys = (smoothed && !m_keysHidden) ? axis->smoothed : keyRaw(*axis);
        // The wheel joins only axes with screenWheel set, so "Vertical" gets 0 in its place.
        const float analog = largerMagnitude(stickValue(axis->stick), axis->screenWheel ? m_screenSteer : 0.0f);
        // The source further from 0 wins and nothing is summed: keys at 0.3 against a stick at
        // -0.8 give -0.8.
        return largerMagnitude(keys, analog);
    }
    if (name == "Mouse X") return m_mouseDelta.x * kMouseAxisPerPixel;
    if (name == "Mouse Y") return m_mouseDelta.y * kMouseAxisPerPixel;
    if (name == "Mouse ScrollWheel") return m_scrollNotches * kScrollAxisPerNotch;
    // The name is part of the warning's key, so each unknown axis gets its own warning.
    Log::warningOnce(fmt::format("input.axis.{}", name), fmt::format("Input: unknown axis \"{}\" reads 0", name));
    return 0.0f;
}

float Input::getAxis(std::string_view name) const { return axisValue(name, true); }

float Input::getAxisRaw(std::string_view name) const { return axisValue(name, false); }

void Input::setTextFocus(bool focused) {
    m_textFocus = focused;
    if (focused) m_keysHidden = true;
}

// --- Access ----------------------------------------------------------------------------------------

Input& input(Engine& engine) {
    Input* installed = engine.services().find<Input>();
    DS_ASSERT(installed != nullptr, "no Input installed; call ds::installInput first");
    if (installed != nullptr) return *installed;
    // Shipping builds read an input that never changes.
    return engine.services().own(std::make_unique<Input>());
}

// Hands back the lookup's result without the assertion or fallback of input(), so callers must
// handle nullptr.
Input* installedInput(const Engine& engine) { return engine.services().find<Input>(); }

void installInput(Engine& engine, Input* input) { engine.services().install(input); }

}  // namespace ds
