/*
 * Turns SDL events into queued input for the game, one batch per frame. pump takes events from
 * SDL's queue in order and hands each to handle, which maps SDL codes through the lookups here and
 * queues the result on the Input; quit and resize requests go back to the caller in Pumped
 * instead. Two maps carry state between frames: open gamepads by SDL instance id, and fingers by
 * SDL finger id. The constructor starts the gamepad subsystem and the destructor closes the pads
 * before leaving it. Pausing goes straight to the Engine, not through the queue.
 */
#include "platform/render/gl/SdlInputFeed.h"

#include <array>
#include <utility>

#include <SDL.h>

#include "platform/core/Log.h"
#include "platform/render/gl/SdlWindow.h"

namespace ds {

namespace {

// Several scancodes may share one Key: keypad 8 and the up arrow both give Key::Up, so the game
// cannot tell them apart.
struct ScancodeKey {
    SDL_Scancode scancode;
    Key key;
};

// Letters and digits are contiguous in both enums; the rest by hand.
constexpr std::array<ScancodeKey, 52> kOtherKeys = {{
    {SDL_SCANCODE_ESCAPE, Key::Escape},       {SDL_SCANCODE_SPACE, Key::Space},
    {SDL_SCANCODE_RETURN, Key::Return},       {SDL_SCANCODE_BACKSPACE, Key::Backspace},
    {SDL_SCANCODE_TAB, Key::Tab},             {SDL_SCANCODE_DELETE, Key::Delete},
    {SDL_SCANCODE_INSERT, Key::Insert},       {SDL_SCANCODE_HOME, Key::Home},
    {SDL_SCANCODE_END, Key::End},             {SDL_SCANCODE_PAGEUP, Key::PageUp},
    {SDL_SCANCODE_PAGEDOWN, Key::PageDown},   {SDL_SCANCODE_LEFT, Key::Left},
    {SDL_SCANCODE_RIGHT, Key::Right},         {SDL_SCANCODE_UP, Key::Up},
    {SDL_SCANCODE_DOWN, Key::Down},           {SDL_SCANCODE_LSHIFT, Key::LeftShift},
    {SDL_SCANCODE_RSHIFT, Key::RightShift},   {SDL_SCANCODE_LCTRL, Key::LeftControl},
    {SDL_SCANCODE_RCTRL, Key::RightControl},  {SDL_SCANCODE_LALT, Key::LeftAlt},
    {SDL_SCANCODE_RALT, Key::RightAlt},       {SDL_SCANCODE_F1, Key::F1},
    {SDL_SCANCODE_F2, Key::F2},               {SDL_SCANCODE_F3, Key::F3},
    {SDL_SCANCODE_F4, Key::F4},               {SDL_SCANCODE_F5, Key::F5},
    {SDL_SCANCODE_F6, Key::F6},               {SDL_SCANCODE_F7, Key::F7},
    {SDL_SCANCODE_F8, Key::F8},               {SDL_SCANCODE_F9, Key::F9},
    {SDL_SCANCODE_F10, Key::F10},             {SDL_SCANCODE_F11, Key::F11},
    {SDL_SCANCODE_F12, Key::F12},             {SDL_SCANCODE_MINUS, Key::Minus},
    {SDL_SCANCODE_EQUALS, Key::Equals},       {SDL_SCANCODE_LEFTBRACKET, Key::LeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, Key::RightBracket}, {SDL_SCANCODE_SEMICOLON, Key::Semicolon},
    {SDL_SCANCODE_APOSTROPHE, Key::Quote},    {SDL_SCANCODE_COMMA, Key::Comma},
    {SDL_SCANCODE_PERIOD, Key::Period},       {SDL_SCANCODE_SLASH, Key::Slash},
    {SDL_SCANCODE_BACKSLASH, Key::Backslash}, {SDL_SCANCODE_GRAVE, Key::Backquote},
    {SDL_SCANCODE_KP_ENTER, Key::KeypadEnter}, {SDL_SCANCODE_KP_8, Key::Up},
    {SDL_SCANCODE_KP_2, Key::Down},           {SDL_SCANCODE_KP_4, Key::Left},
    {SDL_SCANCODE_KP_6, Key::Right},          {SDL_SCANCODE_AC_BACK, Key::Escape},
    {SDL_SCANCODE_KP_MINUS, Key::Minus},      {SDL_SCANCODE_KP_PLUS, Key::Equals},
}};

// Side buttons and other extras give nullopt, and handle then drops the event before it moves the
// pointer.
std::optional<MouseButton> mouseButtonOf(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return MouseButton::Left;
        case SDL_BUTTON_RIGHT: return MouseButton::Right;
        case SDL_BUTTON_MIDDLE: return MouseButton::Middle;
        default: return std::nullopt;
    }
}

// SDL axis values run from -32768 to 32767, so dividing by this gives 1.0 at the positive end and
// about -1.00003 at the negative end. Triggers run from 0 to 32767 and so give 0 to 1.
constexpr float kAxisFull = 32767.0f;

std::optional<GamepadAxis> padAxisOf(Uint8 sdlAxis) {
    switch (sdlAxis) {
        case SDL_CONTROLLER_AXIS_LEFTX: return GamepadAxis::LeftX;
        case SDL_CONTROLLER_AXIS_LEFTY: return GamepadAxis::LeftY;
        case SDL_CONTROLLER_AXIS_RIGHTX: return GamepadAxis::RightX;
        case SDL_CONTROLLER_AXIS_RIGHTY: return GamepadAxis::RightY;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return GamepadAxis::LeftTrigger;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return GamepadAxis::RightTrigger;
        default: return std::nullopt;
    }
}

}  // namespace

// Buttons not listed, such as the guide button, give nullopt and are dropped by handle.
std::optional<GamepadButton> SdlInputFeed::padButtonFromSdl(int sdlButton) {
    switch (sdlButton) {
        case SDL_CONTROLLER_BUTTON_A: return GamepadButton::A;
        case SDL_CONTROLLER_BUTTON_B: return GamepadButton::B;
        case SDL_CONTROLLER_BUTTON_X: return GamepadButton::X;
        case SDL_CONTROLLER_BUTTON_Y: return GamepadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK: return GamepadButton::Back;
        case SDL_CONTROLLER_BUTTON_START: return GamepadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return GamepadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return GamepadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return GamepadButton::LeftStick;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return GamepadButton::RightStick;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return GamepadButton::DPadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return GamepadButton::DPadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return GamepadButton::DPadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return GamepadButton::DPadRight;
        default: return std::nullopt;
    }
}

// Works from scancodes, which name physical key positions, so the result does not change with the
// user's keyboard layout. Letters and digits 1 to 9 are found by offset and the rest by table.
std::optional<Key> SdlInputFeed::keyFromScancode(int scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        // SDL_SCANCODE_C is 2 past SDL_SCANCODE_A, so it gives the Key 2 past Key::A. This holds
        // only while the letters in Key stay contiguous and in alphabetical order.
        return static_cast<Key>(static_cast<int>(Key::A) + (scancode - SDL_SCANCODE_A));
    }
    // SDL orders the digit row 1..9, 0.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        // SDL_SCANCODE_3 is 2 past SDL_SCANCODE_1 and gives Key::Digit1 + 2. Digit1 to Digit9 must
        // stay contiguous in Key.
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (scancode - SDL_SCANCODE_1));
    }
    // Zero follows 9 in SDL's order, so the offset used for 1 to 9 is not applied to it.
    if (scancode == SDL_SCANCODE_0) return Key::Digit0;
    for (const ScancodeKey& entry : kOtherKeys) {
        if (entry.scancode == scancode) return entry.key;
    }
    return std::nullopt;
}

// Keeps pointers to the engine, input and window without owning them, so all three must outlive
// the feed.
SdlInputFeed::SdlInputFeed(Engine& engine, Input& input, SdlWindow& window)
    : m_engine(&engine), m_input(&input), m_window(&window) {
    // Text input stays on (SDL's default): keys typed in a slow frame just after the click that
    // gave a field focus are translated before the game can switch it on, and would be lost.
    // Text reaches the game only while a field has focus.
    SDL_StartTextInput();
    // Pads already plugged in arrive as "added" events at the first pump.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
        // Remembered so that the destructor gives back only a subsystem this object really
        // started.
        m_controllerSystem = true;
    } else {
        // Not fatal: keyboard, mouse and touch go on working, and no pad is ever added.
        Log::warning("input: no gamepad support: {}", SDL_GetError());
    }
}

// Pads are closed first because their handles belong to the subsystem that is shut down
// afterwards.
SdlInputFeed::~SdlInputFeed() {
    for (auto& [id, controller] : m_controllers) SDL_GameControllerClose(static_cast<SDL_GameController*>(controller));
    m_controllers.clear();
    // SDL counts subsystem starts, so this undoes exactly the one successful start in the
    // constructor.
    if (m_controllerSystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// The device index is only a position in SDL's current list and shifts as pads come and go. Later
// events name a pad by its instance id, so that is the key under which the open handle is kept.
void SdlInputFeed::controllerAdded(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) {
        Log::warning("input: cannot open gamepad {}: {}", deviceIndex, SDL_GetError());
        return;
    }
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    // Opening a pad that is already open returns the same handle with its reference count raised.
    // Closing here drops just the extra reference, and the stored handle stays valid.
    if (m_controllers.contains(id)) {
        SDL_GameControllerClose(controller);  // SDL reports pads present at start-up twice
        return;
    }
    m_controllers.emplace(id, controller);
    Log::info("input: gamepad \"{}\" plugged in", SDL_GameControllerName(controller) ? SDL_GameControllerName(controller) : "?");
    m_input->queueGamepadConnected(true);
}

// Takes an instance id, not the device index that controllerAdded takes. An id that is not in the
// map, such as that of a pad that could not be opened, is ignored. With two pads open, pulling one
// queues a disconnect and then a connect; pulling the last queues only the disconnect.
void SdlInputFeed::controllerRemoved(std::int32_t instanceId) {
    const auto found = m_controllers.find(instanceId);
    if (found == m_controllers.end()) return;
    SDL_GameControllerClose(static_cast<SDL_GameController*>(found->second));
    m_controllers.erase(found);
    // Whatever that pad held is let go (and the race pauses); another pad carries on afresh.
    m_input->queueGamepadConnected(false);
    if (!m_controllers.empty()) m_input->queueGamepadConnected(true);
}

namespace {

/// A press or release of a pointer: it may move the UI's focus.
bool isPress(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // handle ignores these copies too. If they counted as presses here, a single tap would
            // use up extra frames on events that do nothing.
            return event.button.which != SDL_TOUCH_MOUSEID;  // SDL's copy of a touch is dropped
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
            return true;
        default:
            return false;
    }
}

// Key releases and auto-repeats count as well, so a click that follows a mere key release also
// waits for the next frame.
bool isTyping(const SDL_Event& event) {
    return event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_TEXTINPUT;
}

}  // namespace

// Call once per frame. For the queue "button down, button up, A key, button down", the first call
// takes the down, the second the up, the third the A key, stopping in front of the next down, and
// the fourth takes that down. Events left behind stay in SDL's queue in their order. Motion, wheel
// and gamepad events never end a batch.
SdlInputFeed::Pumped SdlInputFeed::pump() {
    Pumped pumped;
    // The game reads input as one state per frame, so a slow frame that gathers a click, some
    // typing and another click would lose their order (the typing landing outside the field the
    // click focused, the letters reaching the game as keys). A frame therefore takes at most one
    // pointer press or release, and none after keys of its own: the rest wait for the next frame.
    SDL_PumpEvents();
    bool typed = false;
    SDL_Event event;
    // Peeks without removing, so that a press which must wait is still at the head of the queue
    // next frame. An empty queue or an SDL error ends the loop.
    while (SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        const bool press = isPress(event);
        if (press && typed) break;
        // Removes the event just peeked, now that it is certain to be handled in this frame.
        SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        handle(event, pumped);
        // Checked after handle, so the press itself belongs to this frame and whatever follows it
        // to the next.
        if (press) break;
        typed = typed || isTyping(event);
    }
    return pumped;
}

// Converts window points with y down into framebuffer pixels with y up. With a scale of 2 and a
// height of 1200 pixels, point (50, 100) becomes (100, 1000).
Vec2 SdlInputFeed::toPixels(float xPoints, float yPoints) const {
    const float scale = m_window->pixelScale();
    return Vec2(xPoints * scale, static_cast<float>(m_window->pixelHeight()) - yPoints * scale);
}

// Compares with the engine's own state, so the engine is called only on a real change, as when
// minimising is followed by a loss of focus.
void SdlInputFeed::setPaused(bool paused) {
    if (m_engine->applicationPaused() != paused) m_engine->setApplicationPaused(paused);
}

// Maps SDL's finger ids to small numbers. If fingers 0 and 1 are down and 0 lifts, the next finger
// gets 2, since counting restarts only when all are up. Without allocate, an unknown finger gives
// -1.
int SdlInputFeed::fingerSlot(std::int64_t sdlFinger, bool allocate) {
    if (auto found = m_fingers.find(sdlFinger); found != m_fingers.end()) return found->second;
    if (!allocate) return -1;
    const int id = m_nextFinger++;
    m_fingers.emplace(sdlFinger, id);
    return id;
}

// Flags in pumped are only ever set here, not cleared, so they add up over the events of one pump.
void SdlInputFeed::handle(const SDL_Event& event, Pumped& pumped) {
    switch (event.type) {
        case SDL_QUIT:
            pumped.quit = true;
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    pumped.resized = true;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    // While this is set, gaining focus does not resume the game.
                    m_minimised = true;
                    setPaused(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    setPaused(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    // Restoring does not resume by itself; it lets the next focus gain do so.
                    m_minimised = false;
                    pumped.resized = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    if (!m_minimised) setPaused(false);
                    break;
                default:
                    break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            setPaused(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            setPaused(false);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A held key is queued as one press. Repeated characters still reach a text field
            // through SDL_TEXTINPUT.
            if (event.key.repeat != 0) break;
            const bool down = event.type == SDL_KEYDOWN;
            const SDL_Scancode code = event.key.keysym.scancode;
            const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
            // The fullscreen shortcuts are swallowed on press and release alike, so the game does
            // not see them as keys. Only the press toggles; acting on the release too would switch
            // straight back.
            if (code == SDL_SCANCODE_F11 || (alt && (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER))) {
                if (down) {
                    m_window->toggleFullscreen();
                    pumped.resized = true;
                }
                break;
            }
            if (const auto key = keyFromScancode(code)) m_input->queueKey(*key, down);
            break;
        }
        case SDL_TEXTINPUT:
            // The text lives in pump's local event, which the next event overwrites.
            if (m_input->textFocus()) m_input->queueText(event.text.text);
            break;
        case SDL_MOUSEMOTION:
            // The finger events already report this touch.
            if (event.motion.which == SDL_TOUCH_MOUSEID) break;
            m_input->queueMousePosition(toPixels(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID) break;
            const auto button = mouseButtonOf(event.button.button);
            if (!button) break;
            // The press lands where the button went down, not where the pointer was last seen.
            m_input->queueMousePosition(toPixels(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
            m_input->queueMouseButton(*button, event.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
            float notches = event.wheel.preciseY;
            // A flipped device reports its scroll with the sign reversed; negating it gives the
            // same direction for both settings.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            // A purely horizontal scroll has a vertical amount of zero and queues nothing.
            if (notches != 0.0f) m_input->queueWheel(notches);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // Here "which" is a device index; in the other gamepad events it is an instance id.
            controllerAdded(event.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            controllerRemoved(event.cdevice.which);
            break;
        case SDL_CONTROLLERAXISMOTION: {
            // Only pads opened by controllerAdded are heard. The queued value carries no pad id,
            // so several pads act as one.
            if (!m_controllers.contains(event.caxis.which)) break;
            const auto axis = padAxisOf(event.caxis.axis);
            if (!axis) break;
            float value = static_cast<float>(event.caxis.value) / kAxisFull;
            // SDL's sticks point y down; ours up, as the named axes read them.
            if (*axis == GamepadAxis::LeftY || *axis == GamepadAxis::RightY) value = -value;
            m_input->queueGamepadAxis(*axis, value);
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (!m_controllers.contains(event.cbutton.which)) break;
            if (const auto button = padButtonFromSdl(event.cbutton.button)) {
                m_input->queueGamepadButton(*button, event.type == SDL_CONTROLLERBUTTONDOWN);
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const bool began = event.type == SDL_FINGERDOWN;
            // Only a touch-down may allocate an id. A move or lift of a finger whose start was not
            // recorded gets -1 and is dropped.
            const int id = fingerSlot(event.tfinger.fingerId, began);
            if (id < 0) break;
            // Finger positions are fractions of the window; the UI wants framebuffer pixels, y up.
            const Vec2 position(event.tfinger.x * static_cast<float>(m_window->pixelWidth()),
                                (1.0f - event.tfinger.y) * static_cast<float>(m_window->pixelHeight()));
            const TouchPhase phase = began                             ? TouchPhase::Began
                                     : event.type == SDL_FINGERMOTION ? TouchPhase::Moved
                                                                      : TouchPhase::Ended;
            m_input->queueTouch(id, phase, position);
            if (event.type == SDL_FINGERUP) {
                // Forgotten only after the Ended touch has been queued with its id; SDL may use
                // the same finger id for a later touch.
                m_fingers.erase(event.tfinger.fingerId);
                // Ids are reused once every finger is up, so they stay small.
                if (m_fingers.empty()) m_nextFinger = 0;
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace ds
