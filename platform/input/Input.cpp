#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Assert.h"
#include "platform/core/Log.h"

namespace ds {

namespace {

Input* g_installed = nullptr;

float moveToward(float value, float target, float maxStep) {
    if (value < target) return std::min(value + maxStep, target);
    return std::max(value - maxStep, target);
}

float largerMagnitude(float a, float b) { return std::fabs(a) >= std::fabs(b) ? a : b; }

constexpr std::size_t kTypicalEventsPerFrame = 64;

}  // namespace

template <std::size_t N>
bool Input::Buttons<N>::apply(std::size_t i, bool pressed) {
    if (i >= N) return true;
    // After a change this frame, later events wait (in order): a second change in the same
    // frame would hide the first from every query.
    if (changed[i]) return false;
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
    m_keyAxes[0] = KeyAxis{Key::D, Key::Right, Key::A, Key::Left, GamepadAxis::LeftX};
    m_keyAxes[1] = KeyAxis{Key::W, Key::Up, Key::S, Key::Down, GamepadAxis::LeftY};
}

Input::~Input() {
    if (g_installed == this) g_installed = nullptr;
}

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

// --- The frame -------------------------------------------------------------------------------------

void Input::frameBegin(Engine& engine) {
    m_appliedFrame = engine.time().frameCount();
    m_keysHidden = m_textFocus;
    m_keys.beginFrame();
    m_mouse.beginFrame();
    m_pad.beginFrame();
    m_mouseDelta = Vec2(0.0f);
    m_scrollNotches = 0.0f;
    m_mouseDeferring = false;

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
    for (const Event& event : m_processing) {
        if (!applyEvent(event)) m_queue.push_back(event);
    }
    m_processing.clear();

    m_text.swap(m_pendingText);
    m_pendingText.clear();

    const float dt = engine.time().unscaledDeltaTime();
    for (KeyAxis& axis : m_keyAxes) {
        const float target = keyRaw(axis);
        if (target != 0.0f && axis.smoothed != 0.0f && (target > 0.0f) != (axis.smoothed > 0.0f)) {
            axis.smoothed = 0.0f;  // reversing starts from neutral instead of crawling back
        }
        const float rate = target == 0.0f ? kKeyAxisGravityPerSecond : kKeyAxisSensitivityPerSecond;
        axis.smoothed = moveToward(axis.smoothed, target, rate * dt);
    }
}

bool Input::applyEvent(const Event& event) {
    const auto code = static_cast<std::size_t>(event.code < 0 ? 0 : event.code);
    switch (event.kind) {
        case EventKind::Key:
            return m_keys.apply(code, event.down);
        case EventKind::MouseButton:
            if (m_mouseDeferring) return false;
            // Mouse events after a press or release wait, so the press is read where it happened.
            if (code < kMouseButtonCount && m_mouse.held[code] != event.down) {
                m_mouse.apply(code, event.down);
                m_mouseDeferring = true;
            }
            return true;
        case EventKind::PadButton:
            return m_pad.apply(code, event.down);
        case EventKind::MouseMove:
            if (m_mouseDeferring) return false;
            m_mousePosition += event.vector;
            m_mouseDelta += event.vector;
            return true;
        case EventKind::MousePosition:
            if (m_mouseDeferring) return false;
            // The first position only says where the pointer is: no jump from the corner.
            if (m_hasMousePosition) m_mouseDelta += event.vector - m_mousePosition;
            m_mousePosition = event.vector;
            m_hasMousePosition = true;
            return true;
        case EventKind::Wheel:
            if (m_mouseDeferring) return false;
            m_scrollNotches += event.value;
            return true;
        case EventKind::PadAxis:
            if (code < kGamepadAxisCount) {
                const bool trigger = code >= static_cast<std::size_t>(GamepadAxis::LeftTrigger);
                m_gamepadAxes[code] = std::clamp(event.value, trigger ? 0.0f : -1.0f, 1.0f);
            }
            return true;
        case EventKind::Touch:
            return applyTouch(event);
    }
    return true;
}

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
                    return true;
                }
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
            slot->touch.deltaPosition += event.vector - slot->touch.position;
            if (event.vector != slot->touch.position) slot->touch.phase = TouchPhase::Moved;
            slot->touch.position = event.vector;
            return true;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            if (slot == nullptr) return true;
            slot->touch.deltaPosition += event.vector - slot->touch.position;
            slot->touch.position = event.vector;
            slot->touch.phase = event.phase;
            slot->transitioned = true;
            return true;
    }
    return true;
}

// --- Queries ---------------------------------------------------------------------------------------

bool Input::anyKeyDown() const { return (!m_keysHidden && m_keys.down.any()) || m_mouse.down.any(); }

bool Input::anyKey() const { return (!m_keysHidden && m_keys.held.any()) || m_mouse.held.any(); }

const Touch& Input::getTouch(std::size_t index) const {
    DS_ASSERT(index < m_slots.size(), "getTouch index must be below touchCount()");
    return m_slots[std::min(index, m_slots.size() - 1)].touch;
}

float Input::keyRaw(const KeyAxis& axis) const {
    if (m_keysHidden) return 0.0f;
    const bool positive = m_keys.held[index(axis.positive1)] || m_keys.held[index(axis.positive2)];
    const bool negative = m_keys.held[index(axis.negative1)] || m_keys.held[index(axis.negative2)];
    return (positive ? 1.0f : 0.0f) - (negative ? 1.0f : 0.0f);
}

float Input::stickValue(GamepadAxis axis) const {
    const float v = gamepadAxis(axis);
    return std::fabs(v) < kStickDeadZone ? 0.0f : v;
}

const Input::KeyAxis* Input::findKeyAxis(std::string_view name) const {
    if (name == "Horizontal") return &m_keyAxes[0];
    if (name == "Vertical") return &m_keyAxes[1];
    return nullptr;
}

float Input::axisValue(std::string_view name, bool smoothed) const {
    if (const KeyAxis* axis = findKeyAxis(name)) {
        // The smoothed value lags a focus change by one frame; hide it at once.
        const float keys = m_keysHidden ? 0.0f : (smoothed ? axis->smoothed : keyRaw(*axis));
        return largerMagnitude(keys, stickValue(axis->stick));
    }
    if (name == "Mouse X") return m_mouseDelta.x * kMouseAxisPerPixel;
    if (name == "Mouse Y") return m_mouseDelta.y * kMouseAxisPerPixel;
    if (name == "Mouse ScrollWheel") return m_scrollNotches * kScrollAxisPerNotch;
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

Input& input() {
    DS_ASSERT(g_installed != nullptr, "no Input installed; call ds::installInput first");
    if (g_installed != nullptr) return *g_installed;
    static Input idle;  // shipping builds read an input that never changes
    return idle;
}

void installInput(Input* input) { g_installed = input; }

}  // namespace ds
