#include "platform/web/WebInputFeed.h"

#include <cmath>
#include <cstring>

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include "platform/core/Log.h"
#include "platform/web/WebCanvas.h"
#include "platform/web/WebKeys.h"

namespace ds {

namespace {

// Emscripten's OpenAL plays through Web Audio contexts that a browser creates suspended; they may
// only be resumed inside the handler of something the player did.
EM_JS(void, ds_web_resume_audio, (), {
    if (typeof AL === 'undefined' || !AL.contexts) return;
    for (var id in AL.contexts) {
        var context = AL.contexts[id];
        if (context && context.audioCtx && context.audioCtx.state !== 'running') context.audioCtx.resume();
    }
});

WebInputFeed* feedOf(void* user) { return static_cast<WebInputFeed*>(user); }

WebInputFeed* g_feed = nullptr;  // for the text entry's callback

// A phone shows its keyboard only for a focused field of the page: while a game field has the
// focus, a hidden input (index.html's #text-entry) holds the page's, and what the keyboard types
// there comes to the game as text (keydown's key is "Unidentified" for most soft keyboards).
EM_JS(void, ds_web_text_entry, (int on), {
    var entry = document.getElementById('text-entry');
    if (!entry) return;
    if (!entry.dsListening) {
        entry.dsListening = true;
        entry.addEventListener('input', function() {
            if (entry.value) { var text = entry.value; entry.value = ""; ccall('ds_web_typed', null, ['string'], [text]); }
        });
    }
    if (on) { entry.value = ""; entry.focus({ preventScroll: true }); }
    else if (document.activeElement === entry) entry.blur();
});

EM_JS(int, ds_web_text_entry_focused, (), {
    return document.activeElement && document.activeElement.id === 'text-entry' ? 1 : 0;
});

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* event, void* user) {
    WebInputFeed& feed = *feedOf(user);
    const TouchPhase phase = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? TouchPhase::Began
                             : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? TouchPhase::Moved
                             : type == EMSCRIPTEN_EVENT_TOUCHEND  ? TouchPhase::Ended
                                                                  : TouchPhase::Canceled;
    for (int i = 0; i < event->numTouches; ++i) {
        const EmscriptenTouchPoint& touch = event->touches[i];
        if (!touch.isChanged) continue;
        const int finger = feed.fingerSlot(touch.identifier, phase == TouchPhase::Began);
        if (finger < 0) continue;
        WebInputFeed::Event queued;
        queued.kind = WebInputFeed::Event::Kind::Touch;
        queued.finger = finger;
        queued.phase = phase;
        queued.position = feed.canvas().toPixels(static_cast<double>(touch.targetX), static_cast<double>(touch.targetY));
        if (phase == TouchPhase::Began) feed.pointerDown(touch.identifier, queued.position);
        if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) {
            feed.pointerUp(touch.identifier, phase == TouchPhase::Ended);
        }
        feed.push(std::move(queued));
        if (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) feed.fingerLifted(touch.identifier);
    }
    if (type == EMSCRIPTEN_EVENT_TOUCHEND) feed.startSound();
    return EM_TRUE;  // no copy as mouse events, no scrolling or zooming of the page
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* event, void* user) {
    WebInputFeed& feed = *feedOf(user);
    WebInputFeed::Event queued;
    queued.position = feed.canvas().toPixels(static_cast<double>(event->targetX), static_cast<double>(event->targetY));
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        queued.kind = WebInputFeed::Event::Kind::MouseMove;
        feed.push(std::move(queued));
        return EM_FALSE;
    }
    if (event->button > 2) return EM_FALSE;
    queued.kind = WebInputFeed::Event::Kind::MouseButton;
    queued.button = event->button == 0 ? MouseButton::Left : event->button == 1 ? MouseButton::Middle : MouseButton::Right;
    queued.down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    if (queued.button == MouseButton::Left) {
        if (queued.down) {
            feed.pointerDown(WebInputFeed::kMousePointer, queued.position);
        } else {
            feed.pointerUp(WebInputFeed::kMousePointer, true);
        }
    }
    feed.push(std::move(queued));
    if (type == EMSCRIPTEN_EVENT_MOUSEUP) feed.startSound();
    return EM_TRUE;
}

EM_BOOL onWheel(int, const EmscriptenWheelEvent* event, void* user) {
    // Lines or pixels, by the browser's mode: about three lines or 100 pixels a notch.
    const double perNotch = event->deltaMode == DOM_DELTA_PIXEL ? 100.0 : event->deltaMode == DOM_DELTA_LINE ? 3.0 : 1.0;
    const double notches = -event->deltaY / perNotch;
    if (notches == 0.0) return EM_TRUE;
    WebInputFeed::Event queued;
    queued.kind = WebInputFeed::Event::Kind::Wheel;
    queued.value = static_cast<float>(notches);
    feedOf(user)->push(std::move(queued));
    return EM_TRUE;
}

/// The text a key types: a printable `key` value of one character (UTF-8 up to 4 bytes).
bool typesText(const EmscriptenKeyboardEvent& event) {
    if (event.ctrlKey || event.metaKey || event.altKey) return false;
    const std::size_t length = std::strlen(event.key);
    if (length == 0 || length > 4) return false;
    const auto first = static_cast<unsigned char>(event.key[0]);
    if (first < 0x20 || first == 0x7f) return false;
    // One character: a single byte, or a lead byte whose sequence fills the whole value.
    const std::size_t expected = first < 0x80 ? 1 : first >= 0xf0 ? 4 : first >= 0xe0 ? 3 : 2;
    return expected == length;
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* event, void* user) {
    WebInputFeed& feed = *feedOf(user);
    const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    if (down) feed.startSound();
    const auto key = keyFromDomCode(event->code);
    if (!key) return EM_FALSE;  // the browser's own keys (F5, F11, F12) stay the browser's
    if (event->repeat) return EM_TRUE;
    // Keys typed into the text entry must reach it: default actions stay on there.
    const bool intoEntry = ds_web_text_entry_focused() != 0;
    // Into the page's text entry the browser types itself (its input event brings the text).
    if (down && feed.input().textFocus() && typesText(*event) && !ds_web_text_entry_focused()) {
        WebInputFeed::Event text;
        text.kind = WebInputFeed::Event::Kind::Text;
        text.text = event->key;
        feed.push(std::move(text));
    }
    WebInputFeed::Event queued;
    queued.kind = WebInputFeed::Event::Kind::Key;
    queued.key = *key;
    queued.down = down;
    feed.push(std::move(queued));
    return intoEntry && *key != Key::Return && *key != Key::Escape && *key != Key::Tab ? EM_FALSE : EM_TRUE;
}

EM_BOOL onVisibilityChange(int, const EmscriptenVisibilityChangeEvent* event, void* user) {
    feedOf(user)->setHidden(event->hidden != 0);
    return EM_FALSE;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void ds_web_typed(const char* text) {
    if (g_feed == nullptr || !g_feed->input().textFocus()) return;
    WebInputFeed::Event typed;
    typed.kind = WebInputFeed::Event::Kind::Text;
    typed.text = text;
    g_feed->push(std::move(typed));
}

WebInputFeed::WebInputFeed(Engine& engine, Input& input, const WebCanvas& canvas)
    : m_engine(&engine), m_input(&input), m_canvas(&canvas) {
    g_feed = this;
    emscripten_set_touchstart_callback(kCanvas, this, EM_FALSE, onTouch);
    emscripten_set_touchmove_callback(kCanvas, this, EM_FALSE, onTouch);
    emscripten_set_touchend_callback(kCanvas, this, EM_FALSE, onTouch);
    emscripten_set_touchcancel_callback(kCanvas, this, EM_FALSE, onTouch);
    emscripten_set_mousedown_callback(kCanvas, this, EM_FALSE, onMouse);
    emscripten_set_mouseup_callback(kCanvas, this, EM_FALSE, onMouse);
    emscripten_set_mousemove_callback(kCanvas, this, EM_FALSE, onMouse);
    emscripten_set_wheel_callback(kCanvas, this, EM_FALSE, onWheel);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, onKey);
    emscripten_set_visibilitychange_callback(this, EM_FALSE, onVisibilityChange);
}

WebInputFeed::~WebInputFeed() {
    emscripten_html5_remove_all_event_listeners();
    if (g_feed == this) g_feed = nullptr;
}

int WebInputFeed::fingerSlot(long browserId, bool allocate) {
    if (auto found = m_fingers.find(browserId); found != m_fingers.end()) return found->second;
    if (!allocate) return -1;
    const int id = m_nextFinger++;
    m_fingers.emplace(browserId, id);
    return id;
}

void WebInputFeed::fingerLifted(long browserId) {
    m_fingers.erase(browserId);
    // Ids are reused once every finger is up, so they stay small.
    if (m_fingers.empty()) m_nextFinger = 0;
}

void WebInputFeed::pointerDown(long pointer, Vec2 pixels) {
    // Every press decides afresh: a mouse released outside the canvas sends no release here.
    if (m_textFieldAt && m_textFieldAt(pixels)) {
        m_onTextField.insert(pointer);
    } else {
        m_onTextField.erase(pointer);
    }
}

void WebInputFeed::pointerUp(long pointer, bool released) {
    if (m_onTextField.erase(pointer) == 0 || !released) return;
    // Here, inside the page's own handler of the release: iOS raises its keyboard only for a focus
    // given while the browser still counts the player's gesture, never from a later animation frame.
    ds_web_text_entry(1);
    m_textEntry = true;
}

void WebInputFeed::setHidden(bool hidden) {
    if (m_engine->applicationPaused() != hidden) m_engine->setApplicationPaused(hidden);
    if (m_visibility) m_visibility(hidden);
}

void WebInputFeed::startSound() {
    // Every gesture until the sound runs: a browser may refuse a resume it deems too early.
    ds_web_resume_audio();
}

void WebInputFeed::pump() {
    bool typed = false;
    bool pressed = false;
    std::size_t taken = 0;
    for (; taken < m_events.size(); ++taken) {
        const Event& event = m_events[taken];
        const bool press = event.kind == Event::Kind::MouseButton ||
                           (event.kind == Event::Kind::Touch && event.phase != TouchPhase::Moved);
        if (press && typed) break;
        switch (event.kind) {
            case Event::Kind::Key: m_input->queueKey(event.key, event.down); break;
            case Event::Kind::Text:
                if (m_input->textFocus()) m_input->queueText(event.text);
                break;
            case Event::Kind::MouseMove: m_input->queueMousePosition(event.position); break;
            case Event::Kind::MouseButton:
                // The press lands where the button went down.
                m_input->queueMousePosition(event.position);
                m_input->queueMouseButton(event.button, event.down);
                break;
            case Event::Kind::Wheel: m_input->queueWheel(event.value); break;
            case Event::Kind::Touch: m_input->queueTouch(event.finger, event.phase, event.position); break;
        }
        if (press) {
            ++taken;
            pressed = true;
            break;
        }
        typed = typed || event.kind == Event::Kind::Key || event.kind == Event::Kind::Text;
    }
    m_events.erase(m_events.begin(), m_events.begin() + static_cast<std::ptrdiff_t>(taken));
    pollPads();
    // The page's focus follows the game's, once the game has seen every press handed on (a press
    // delivered now is read in this frame) and no finger still rests on a field: that finger's
    // release gives the focus itself, within its gesture (pointerUp).
    const bool settled = !pressed && m_onTextField.empty();
    if (settled && m_input->textFocus() != m_textEntry) {
        m_textEntry = m_input->textFocus();
        ds_web_text_entry(m_textEntry ? 1 : 0);
    }
}

void WebInputFeed::pollPads() {
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return;
    const int count = emscripten_get_num_gamepads();
    // The first connected pad with the standard mapping plays; the others are ignored.
    EmscriptenGamepadEvent pad;
    bool found = false;
    int connected = 0;
    for (int i = 0; i < count; ++i) {
        EmscriptenGamepadEvent state;
        if (emscripten_get_gamepad_status(i, &state) != EMSCRIPTEN_RESULT_SUCCESS || !state.connected) continue;
        ++connected;
        if (!found && std::strcmp(state.mapping, "standard") == 0) {
            pad = state;
            found = true;
        }
    }
    if ((connected > 0) != (m_padsConnected > 0)) {
        if (connected > 0) Log::info("input: gamepad plugged in");
        m_input->queueGamepadConnected(connected > 0);
        m_padButtons.fill(false);
        m_padAxes.fill(0.0f);
    }
    m_padsConnected = connected;
    if (!found) return;
    for (int i = 0; i < static_cast<int>(m_padButtons.size()) && i < pad.numButtons; ++i) {
        const bool down = pad.digitalButton[i] != 0;
        if (down == m_padButtons[static_cast<std::size_t>(i)]) continue;
        m_padButtons[static_cast<std::size_t>(i)] = down;
        if (const auto button = padButtonFromStandardIndex(i)) m_input->queueGamepadButton(*button, down);
    }
    // Sticks: the browser's y points down, ours up. Triggers are buttons 6 and 7, read as values.
    const float axes[6] = {
        pad.numAxes > 0 ? static_cast<float>(pad.axis[0]) : 0.0f,
        pad.numAxes > 1 ? -static_cast<float>(pad.axis[1]) : 0.0f,
        pad.numAxes > 2 ? static_cast<float>(pad.axis[2]) : 0.0f,
        pad.numAxes > 3 ? -static_cast<float>(pad.axis[3]) : 0.0f,
        pad.numButtons > 6 ? static_cast<float>(pad.analogButton[6]) : 0.0f,
        pad.numButtons > 7 ? static_cast<float>(pad.analogButton[7]) : 0.0f,
    };
    constexpr GamepadAxis kAxes[6] = {GamepadAxis::LeftX,  GamepadAxis::LeftY,       GamepadAxis::RightX,
                                      GamepadAxis::RightY, GamepadAxis::LeftTrigger, GamepadAxis::RightTrigger};
    for (std::size_t i = 0; i < 6; ++i) {
        if (axes[i] == m_padAxes[i]) continue;
        m_padAxes[i] = axes[i];
        m_input->queueGamepadAxis(kAxes[i], axes[i]);
    }
}

}  // namespace ds
