// ScriptRunner's commands that act as the player: keys, the mouse, controls, taps, the autopilot.

#include "app/ScriptRunner.h"

#include <optional>

#include <fmt/format.h>

#include "app/FieldProbe.h"
#include "app/GameRuntime.h"
#include "app/ScriptRunnerShared.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiGeometry.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/Autopilot.h"

namespace app {

using ds::Status;
using namespace detail;

namespace {

/// The control of type T on the active object at `name`; nullptr when that object is hidden.
template <class T>
ds::Result<T*> findControl(const ds::Engine& engine, const std::string& name, std::string_view what) {
    // There are three outcomes: an error when the lookup fails or the object lacks the control, a
    // null pointer when the object is hidden, and otherwise the control. Callers therefore test
    // for null even after ok().
    auto object = findNamedObject(engine, name);
    if (!object.ok()) return object.error();
    if (object.value() == nullptr) return static_cast<T*>(nullptr);
    T* control = object.value()->getComponent<T>();
    if (control == nullptr) return scriptError(fmt::format("object '{}' has no {}", name, what));
    return control;
}

}  // namespace

// The key is down for one frame and up for the next, so the command costs two frames and leaves
// the key released.
Status ScriptRunner::cmdKey(const Line& line) {
    if (auto s = needWords(line.words, 2, "key KEY"); !s.ok()) return s;
    const auto key = ds::keyFromName(line.words[1]);
    if (!key) return scriptError(fmt::format("unknown key '{}'", line.words[1]));
    m_runtime.input().queueKey(*key, true);
    // This frame separates the two events; without it the press and the release would reach the
    // game in the same frame.
    runFrames(1);
    m_runtime.input().queueKey(*key, false);
    runFrames(1);
    return ds::okStatus();
}

Status ScriptRunner::cmdPress(const Line& line) {
    if (auto s = needWords(line.words, 2, "press OBJECT"); !s.ok()) return s;
    auto button = findControl<ds::Button>(m_runtime.engine(), line.words[1], "button");
    if (!button.ok()) return button.error();
    // An inactive button ignores the click; the frame still runs.
    if (button.value() != nullptr) m_runtime.ui().queueClick(*button.value());
    runFrames(1);
    return ds::okStatus();
}

// The value is parsed before the slider is looked up, so a bad number is reported first. A slider
// that is hidden, disabled or not interactable keeps its value, yet the frame still runs and the
// command succeeds.
Status ScriptRunner::cmdSlide(const Line& line) {
    if (auto s = needWords(line.words, 3, "slide OBJECT VALUE"); !s.ok()) return s;
    const auto value = parseNumber(line.words[2]);
    if (!value) return scriptError(fmt::format("'{}' is not a number", line.words[2]));
    auto slider = findControl<ds::Slider>(m_runtime.engine(), line.words[1], "slider");
    if (!slider.ok()) return slider.error();
    // slideTo is called directly instead of through queued input, so the tests for a usable
    // control are made here.
    if (ds::Slider* s = slider.value(); s != nullptr && s->isActiveAndEnabled() && s->interactable) {
        s->slideTo(static_cast<float>(*value));
    }
    runFrames(1);
    return ds::okStatus();
}

Status ScriptRunner::cmdType(const Line& line) {
    if (auto s = needWords(line.words, 3, "type OBJECT TEXT"); !s.ok()) return s;
    auto field = findControl<ds::InputField>(m_runtime.engine(), line.words[1], "input field");
    if (!field.ok()) return field.error();
    // As with slide, the text goes straight to the field, so a hidden or locked field has to be
    // ruled out first.
    if (ds::InputField* f = field.value(); f != nullptr && f->isActiveAndEnabled() && f->interactable) {
        f->typeText(line.words[2]);
    }
    runFrames(1);
    return ds::okStatus();
}

// Drags or moves the pointer by the same step in each frame: "mouse left 5 0 10" holds the left
// button for ten frames and moves 50 pixels along x. Every word is checked before any input is
// queued, so a bad line leaves button and pointer as they were.
Status ScriptRunner::cmdMouse(const Line& line) {
    if (auto s = needWords(line.words, 5, "mouse left|right|none DX DY FRAMES"); !s.ok()) return s;
    std::optional<ds::MouseButton> button;
    if (line.words[1] == "left") {
        button = ds::MouseButton::Left;
    } else if (line.words[1] == "right") {
        button = ds::MouseButton::Right;
    } else if (line.words[1] != "none") {
        return scriptError(fmt::format("unknown mouse button '{}' (left, right or none)", line.words[1]));
    }
    const auto dx = parseNumber(line.words[2]);
    const auto dy = parseNumber(line.words[3]);
    const auto frames = parseInt(line.words[4]);
    if (!dx || !dy) return scriptError("DX and DY must be numbers of pixels");
    if (!frames || *frames < 1) return scriptError(fmt::format("'{}' is not a frame count of 1 or more", line.words[4]));
    ds::Input& input = m_runtime.input();
    if (button) input.queueMouseButton(*button, true);
    // A stop request ends the movement early, but the release below is still queued, so the button
    // does not stay down.
    for (std::int64_t i = 0; i < *frames && !m_stopped; ++i) {
        // m_pointer outlives the command: the next mouse line continues from where this one ended.
        m_pointer += ds::Vec2(static_cast<float>(*dx), static_cast<float>(*dy));
        input.queueMousePosition(m_pointer);
        runFrames(1);
    }
    // Released as the next frame begins: held for exactly the frames asked for.
    if (button) input.queueMouseButton(*button, false);
    return ds::okStatus();
}

Status ScriptRunner::cmdWheel(const Line& line) {
    if (auto s = needWords(line.words, 2, "wheel NOTCHES"); !s.ok()) return s;
    const auto notches = parseNumber(line.words[1]);
    if (!notches) return scriptError(fmt::format("'{}' is not a number of notches", line.words[1]));
    m_runtime.input().queueWheel(static_cast<float>(*notches));
    runFrames(1);
    return ds::okStatus();
}

Status ScriptRunner::cmdAutopilot(const Line& line) {
    if (auto s = needWords(line.words, 2, "autopilot on|off"); !s.ok()) return s;
    if (line.words[1] != "on" && line.words[1] != "off") {
        return scriptError(fmt::format("'{}' is neither on nor off", line.words[1]));
    }
    // The player's car carries the autopilot; the computer cars drive themselves.
    const auto drivers = m_runtime.engine().findObjectsOfType<ds::Autopilot>({.includeDisabled = true});
    if (drivers.empty()) return scriptError("no player's car with an autopilot in this scene");
    for (ds::Autopilot* driver : drivers) driver->setEngaged(line.words[1] == "on");
    return ds::okStatus();
}

// --- Taps through the hit test --------------------------------------------------------------------

void ScriptRunner::tapAt(ds::Vec2 point) {
    // A finger of its own, so a tap never continues a touch of another command.
    constexpr int kTapFinger = 9;
    ds::Input& input = m_runtime.input();
    // The finger lands in one frame and lifts in the next, so a tap takes two frames. The point is
    // in input coordinates, with y up.
    input.queueTouch(kTapFinger, ds::TouchPhase::Began, point);
    runFrames(1);
    input.queueTouch(kTapFinger, ds::TouchPhase::Ended, point);
    runFrames(1);
}

// Three words are a position and two name an object. For an object, a hidden or covered control is
// recorded as a failed check while the script goes on; an object without any control is an error
// in the script itself.
Status ScriptRunner::cmdTap(const Line& line) {
    ds::UiSystem& ui = m_runtime.ui();
    if (line.words.size() == 3) {
        const auto x = parseNumber(line.words[1]);
        const auto y = parseNumber(line.words[2]);
        if (!x || !y) return scriptError("usage: tap X Y (pixels from the top-left corner) or tap OBJECT");
        // Written as the trace prints controls, from the top-left; the input has y up.
        tapAt({static_cast<float>(*x), ui.screenSize().y - static_cast<float>(*y)});
        return ds::okStatus();
    }
    if (auto s = needWords(line.words, 2, "tap OBJECT or tap X Y"); !s.ok()) return s;
    ds::Engine& engine = m_runtime.engine();
    auto object = findNamedObject(engine, line.words[1]);
    if (!object.ok()) return object.error();
    if (object.value() == nullptr) {
        fail(line, fmt::format("a tap on {}", line.words[1]), "it is hidden");
        // Runs as many frames as a real tap would, so the timing of the following lines does not
        // depend on whether the object was hidden.
        runFrames(2);
        return ds::okStatus();
    }
    const ds::Selectable* control = object.value()->getComponent<ds::Selectable>();
    if (control == nullptr) return scriptError(fmt::format("object '{}' has no control to tap", line.words[1]));
    const ds::Vec2 centre = ds::placementOf(*object.value(), ui.screenSize()).screenBounds().center();
    // The finger lands whatever is there: a control drawn over this one takes the tap.
    const ds::Selectable* reached = ui.selectableAt(engine, centre);
    // Compares the components themselves: the hit test has to reach this very control, not merely
    // one on a neighbouring or parent object.
    if (reached != control) {
        const ds::Graphic* top = ui.raycast(engine, centre);
        // Names the control that would take the tap, or failing that the topmost graphic at the
        // point; with neither, nothing is there to tap.
        const ds::SceneObject* cover = reached != nullptr ? &reached->object() : top != nullptr ? &top->object() : nullptr;
        fail(line, fmt::format("a tap on {}", line.words[1]),
             cover != nullptr ? fmt::format("it is covered by {}", cover->name()) : std::string("nothing there to tap"));
    }
    tapAt(centre);
    return ds::okStatus();
}

}  // namespace app
