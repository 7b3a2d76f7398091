#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <climits>

#include "platform/core/Assert.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonShortcut.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/OnScreenKeyboard.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiGeometry.h"
#include "platform/ui/UiNavigation.h"

namespace ds {

namespace {

constexpr std::size_t kTypicalQueuedClicks = 8;
/// A panel covers at least this share of its canvas's reference layout: the size of a dialog,
/// not of a card or a bar.
constexpr float kPanelShareOfCanvas = 0.1f;

/// Pre-order walk, the order graphics are drawn in: the last graphic hit is the topmost.
void hitInTree(const SceneObject& object, Vec2 point, const UiPlacement& placement, Graphic*& hit) {
    if (Graphic* graphic = object.getComponent<Graphic>(); graphic != nullptr && graphic->raycastTarget &&
                                                           graphic->isActiveAndEnabled() &&
                                                           placement.containsScreenPoint(point)) {
        hit = graphic;
    }
    for (std::size_t i = 0; i < object.childCount(); ++i) {
        const SceneObject& child = object.child(i);
        if (!child.activeInHierarchy() || child.isDestroying()) continue;
        hitInTree(child, point, placeChild(child, placement), hit);
    }
}

/// A walk of the interface in drawing order: the enabled controls shown, and how many of them
/// come before (under) the last-drawn panel.
struct DrawnWalk {
    std::vector<Selectable*>& controls;
    Vec2 windowCentre;
    float panelPixels = 0.0f;  ///< the least area of a panel on the canvas being walked
    std::size_t panelStart = 0;
};

/// A panel is something the player reads as a screen over the others: a visible, pointer-blocking
/// graphic that is not part of a control, over the middle of the window and of a dialog's size
/// at least. Whatever is drawn after it is on it or above it; the rest is underneath.
bool isPanel(const SceneObject& object, const UiPlacement& placement, const DrawnWalk& walk) {
    const Graphic* graphic = object.getComponent<Graphic>();
    if (graphic == nullptr || !graphic->raycastTarget || !graphic->isActiveAndEnabled() || graphic->color.a <= 0.0f) {
        return false;
    }
    const UiRect bounds = placement.screenBounds();
    return bounds.size.x * bounds.size.y >= walk.panelPixels && placement.containsScreenPoint(walk.windowCentre);
}

void walkDrawn(const SceneObject& object, const UiPlacement& placement, bool inControl, DrawnWalk& walk) {
    if (Selectable* control = object.getComponent<Selectable>(); control != nullptr && control->isActiveAndEnabled()) {
        walk.controls.push_back(control);
        inControl = true;
    } else if (!inControl && isPanel(object, placement, walk)) {
        walk.panelStart = walk.controls.size();
    }
    for (std::size_t i = 0; i < object.childCount(); ++i) {
        const SceneObject& child = object.child(i);
        if (!child.activeInHierarchy() || child.isDestroying()) continue;
        walkDrawn(child, placeChild(child, placement), inControl, walk);
    }
}

/// How many steps a press in `direction` moves `slider`: its own axis works it, the other one
/// moves focus on (0).
int sliderSteps(const Slider& slider, NavDirection direction) {
    switch (slider.direction) {
        case SliderDirection::LeftToRight:
            return direction == NavDirection::Right ? 1 : direction == NavDirection::Left ? -1 : 0;
        case SliderDirection::RightToLeft:
            return direction == NavDirection::Left ? 1 : direction == NavDirection::Right ? -1 : 0;
        case SliderDirection::BottomToTop:
            return direction == NavDirection::Up ? 1 : direction == NavDirection::Down ? -1 : 0;
        case SliderDirection::TopToBottom:
            return direction == NavDirection::Down ? 1 : direction == NavDirection::Up ? -1 : 0;
    }
    return 0;
}

}  // namespace

UiSystem::UiSystem(Input& input) : m_input(input) {
    m_queuedClicks.reserve(kTypicalQueuedClicks);
    m_clicking.reserve(kTypicalQueuedClicks);
}

// --- The frame -------------------------------------------------------------------------------------

void UiSystem::frameBegin(Engine& engine) {
    DS_ASSERT(m_input.appliedFrame() == engine.time().frameCount(),
              "UiSystem reads this frame's Input: add it to the engine after Input");
    dropStaleFocus();
    m_keyboardOpenedThisFrame = false;
    // Text typed this frame goes to the field that had focus while it was typed, before a click
    // of the same frame (typing a name, then at once pressing Save) moves the focus on.
    typeIntoFocusedField();
    handleMouse(engine);
    handleTouches(engine);
    publishHeldPointers();
    handleQueuedClicks();
    handleNavigation(engine);
    handleShortcuts(engine);
    editFocusedField();
    closeKeyboardIfDone(engine);
}

void UiSystem::frameEnd(Engine& engine) {
    dropStaleFocus();
    closeKeyboardIfDone(engine);
}

void UiSystem::sceneLoaded(Engine&, Scene&) {
    m_mouse.pressed.reset();
    for (Pointer& finger : m_fingers) finger.pressed.reset();
    setNavigationFocus(nullptr);
    m_keyboard.reset();
    m_keyboardOpen = false;
    dropStaleFocus();
}

void UiSystem::handleMouse(const Engine& engine) {
    const Vec2 point = m_input.mousePosition();
    if (m_input.getMouseButtonDown(MouseButton::Left)) {
        m_mouse.down = true;
        m_mouse.onInterface = raycast(engine, point) != nullptr;
        press(m_mouse, selectableAt(engine, point), point);
    } else if (m_mouse.down && m_input.getMouseButtonUp(MouseButton::Left)) {
        release(m_mouse, selectableAt(engine, point));
    } else if (m_mouse.down && m_input.mouseDelta() != Vec2(0.0f)) {
        drag(m_mouse, point);
    }
}

void UiSystem::handleTouches(const Engine& engine) {
    for (std::size_t i = 0; i < m_input.touchCount(); ++i) {
        const Touch& touch = m_input.getTouch(i);
        switch (touch.phase) {
            case TouchPhase::Began: {
                Pointer* finger = findFinger(touch.fingerId);
                if (finger == nullptr) finger = freeFinger();
                if (finger == nullptr) break;
                finger->fingerId = touch.fingerId;
                finger->down = true;
                finger->onInterface = raycast(engine, touch.position) != nullptr;
                press(*finger, selectableAt(engine, touch.position), touch.position);
                break;
            }
            case TouchPhase::Moved:
                if (Pointer* finger = findFinger(touch.fingerId)) drag(*finger, touch.position);
                break;
            case TouchPhase::Ended:
                if (Pointer* finger = findFinger(touch.fingerId)) release(*finger, selectableAt(engine, touch.position));
                break;
            case TouchPhase::Canceled:
                if (Pointer* finger = findFinger(touch.fingerId)) release(*finger, nullptr);
                break;
            case TouchPhase::Stationary:
                break;
        }
    }
}

void UiSystem::publishHeldPointers() {
    bool held = m_mouse.down && m_mouse.onInterface;
    for (const Pointer& finger : m_fingers) held = held || (finger.down && finger.onInterface);
    m_input.setPointerOnInterface(held);
}

void UiSystem::handleQueuedClicks() {
    if (m_queuedClicks.empty()) return;
    // Clicks queued by the handlers themselves wait for the next frame, like a player's.
    m_clicking.swap(m_queuedClicks);
    for (const Ref<Selectable>& ref : m_clicking) {
        Selectable* target = ref.get();
        if (target == nullptr || target->isDestroying()) continue;
        if (keyboardAbove(target->object()) == nullptr) moveFocusTo(target);
        if (target->isInteractable()) target->pointerClick();
    }
    m_clicking.clear();
}

void UiSystem::typeIntoFocusedField() {
    InputField* field = focusedField();
    if (field == nullptr) return;
    if (m_input.getKeyDownUnfiltered(Key::Backspace)) field->deleteBackward();
    if (!m_input.textThisFrame().empty()) field->insertTyped(m_input.textThisFrame());
}

void UiSystem::editFocusedField() {
    InputField* field = focusedField();
    if (field == nullptr) return;
    // The Return that opened the on-screen keyboard does not also close it.
    if (m_keyboardOpenedThisFrame) return;
    if (m_input.getKeyDownUnfiltered(Key::Return) || m_input.getKeyDownUnfiltered(Key::KeypadEnter)) endEditing();
}

// --- Pointers --------------------------------------------------------------------------------------

void UiSystem::press(Pointer& pointer, Selectable* target, Vec2 pointPixels) {
    pointer.pressed = target;
    // Keys of the on-screen keyboard type into the field: pressing them keeps it edited.
    const bool keyboardKey = target != nullptr && keyboardAbove(target->object()) != nullptr;
    if (!keyboardKey) moveFocusTo(target);
    // The pointer takes over: the focus follows it to a focus stop, or goes.
    if (m_navFocus || target != nullptr) setNavigationFocus(target != nullptr && target->navigable ? target : nullptr);
    if (target == nullptr || !target->isInteractable()) return;
    if (const auto position = positionInRect(*target, pointPixels)) target->pointerDown(*position);
}

void UiSystem::drag(Pointer& pointer, Vec2 pointPixels) {
    Selectable* target = pointer.pressed.get();
    if (target == nullptr || target->isDestroying() || !target->isInteractable()) return;
    if (const auto position = positionInRect(*target, pointPixels)) target->pointerDrag(*position);
}

void UiSystem::release(Pointer& pointer, Selectable* over) {
    Selectable* pressed = pointer.pressed.get();
    pointer.pressed.reset();
    pointer.down = false;
    pointer.onInterface = false;
    if (pressed != nullptr && !pressed->isDestroying()) pressed->pointerUp();
    if (pressed != nullptr && pressed == over && !pressed->isDestroying() && pressed->isInteractable()) {
        pressed->pointerClick();
    }
}

UiSystem::Pointer* UiSystem::findFinger(int fingerId) {
    for (Pointer& finger : m_fingers) {
        if (finger.down && finger.fingerId == fingerId) return &finger;
    }
    return nullptr;
}

UiSystem::Pointer* UiSystem::freeFinger() {
    for (Pointer& finger : m_fingers) {
        if (!finger.down) return &finger;
    }
    return nullptr;
}

std::optional<Vec2> UiSystem::positionInRect(const Selectable& control, Vec2 pointPixels) const {
    return placementOf(control.object(), m_screenSize).fractionAt(pointPixels);
}

// --- Keyboard and gamepad --------------------------------------------------------------------------

Selectable* UiSystem::navigationFocus() const {
    Selectable* focus = m_navFocus.get();
    return focus != nullptr && !focus->isDestroying() ? focus : nullptr;
}

void UiSystem::setNavigationFocus(Selectable* control) {
    if (Selectable* old = m_navFocus.get()) old->m_navigationFocus = false;
    m_navFocus = control;
    if (control != nullptr) control->m_navigationFocus = true;
}

OnScreenKeyboard* UiSystem::keyboard() const {
    if (!m_keyboardOpen) return nullptr;
    OnScreenKeyboard* keyboard = m_keyboard.get();
    return keyboard != nullptr && !keyboard->isDestroying() ? keyboard : nullptr;
}

bool UiSystem::isReachable(const Engine& engine, const Selectable& control) const {
    if (!control.isInteractable() || control.isDestroying()) return false;
    const UiRect rect = placementOf(control.object(), m_screenSize).screenBounds();
    if (rect.size.x <= 0.0f || rect.size.y <= 0.0f) return false;
    return selectableAt(engine, rect.center()) == &control;
}

void UiSystem::collectDrawnControls(const Engine& engine) {
    m_drawn.clear();
    collectRootCanvases(engine, m_roots);
    DrawnWalk walk{m_drawn, m_screenSize * 0.5f};
    for (const SceneObject* root : m_roots) {
        const Canvas& canvas = *root->getComponent<Canvas>();
        const float scale = canvas.scaleFactor(m_screenSize);
        walk.panelPixels = kPanelShareOfCanvas * canvas.referenceResolution.x * canvas.referenceResolution.y * scale * scale;
        walkDrawn(*root, canvasPlacement(canvas, m_screenSize), false, walk);
    }
    m_firstAbovePanel = walk.panelStart;
}

void UiSystem::collectCandidates(const Engine& engine) {
    m_candidates.clear();
    m_candidateCentres.clear();
    collectDrawnControls(engine);
    const OnScreenKeyboard* open = keyboard();
    // Only the top-most panel and what is drawn over it: focus never slips underneath.
    for (std::size_t i = m_firstAbovePanel; i < m_drawn.size(); ++i) {
        Selectable* control = m_drawn[i];
        if (!control->navigable || !isReachable(engine, *control)) continue;
        // An open keyboard keeps the focus on its keys.
        if (open != nullptr && keyboardAbove(control->object()) != open) continue;
        m_candidates.push_back(control);
        m_candidateCentres.push_back(placementOf(control->object(), m_screenSize).screenBounds().center());
    }
}

std::optional<std::size_t> UiSystem::whereFocusStarts() const {
    for (std::size_t i = 0; i < m_candidates.size(); ++i) {
        if (m_candidates[i]->object().getComponent<FocusStart>() != nullptr) return i;
    }
    return firstInReadingOrder(m_candidateCentres);
}

void UiSystem::handleNavigation(Engine& engine) {
    // A focus that went away (hidden, disabled) is dropped, so the ring never shows on nothing.
    if (Selectable* focus = navigationFocus(); focus != nullptr && !focus->isInteractable()) setNavigationFocus(nullptr);
    if (m_navFocus && navigationFocus() == nullptr) setNavigationFocus(nullptr);

    const bool editing = focusedField() != nullptr;
    OnScreenKeyboard* open = keyboard();
    // A real keyboard is typing into the field: its keys are the field's.
    if (editing && open == nullptr) return;

    std::optional<NavDirection> direction;
    const auto pressed = [&](Key key, GamepadButton pad) {
        return m_input.getKeyDownUnfiltered(key) || m_input.getGamepadButtonDown(pad);
    };
    if (pressed(Key::Up, GamepadButton::DPadUp)) direction = NavDirection::Up;
    else if (pressed(Key::Down, GamepadButton::DPadDown)) direction = NavDirection::Down;
    else if (pressed(Key::Left, GamepadButton::DPadLeft)) direction = NavDirection::Left;
    else if (pressed(Key::Right, GamepadButton::DPadRight)) direction = NavDirection::Right;
    // Return finishes a field's edit (editFocusedField); pad A presses the focused key.
    const bool confirm = m_input.getGamepadButtonDown(GamepadButton::A) ||
                         (!editing && (m_input.getKeyDownUnfiltered(Key::Return) ||
                                       m_input.getKeyDownUnfiltered(Key::KeypadEnter)));
    if (open != nullptr && (m_input.getGamepadButtonDown(GamepadButton::B) || m_input.getKeyDownUnfiltered(Key::Escape))) {
        open->press("Done");
        return;
    }
    if (!direction && !confirm) return;

    collectCandidates(engine);
    Selectable* focus = navigationFocus();
    const auto at = std::find(m_candidates.begin(), m_candidates.end(), focus);
    if (at == m_candidates.end()) {
        // Nothing (or nothing reachable, or only something under a panel that opened since) has
        // focus: the first press only shows where it is.
        if (const auto first = whereFocusStarts()) setNavigationFocus(m_candidates[*first]);
        return;
    }
    if (direction) {
        if (auto* slider = dynamic_cast<Slider*>(focus)) {
            if (const int steps = sliderSteps(*slider, *direction); steps != 0) {
                slider->step(steps);
                return;
            }
        }
        const Vec2 from = m_candidateCentres[static_cast<std::size_t>(at - m_candidates.begin())];
        if (const auto next = nearestInDirection(from, m_candidateCentres, *direction)) setNavigationFocus(m_candidates[*next]);
        return;
    }
    activate(engine, *focus);
}

void UiSystem::activate(Engine& engine, Selectable& control) {
    if (auto* field = dynamic_cast<InputField*>(&control)) {
        moveFocusTo(field);
        if (focusedField() != field) return;
        OnScreenKeyboard& opened = OnScreenKeyboard::open(engine, *field);
        m_keyboard = opened;
        m_keyboardOpen = true;
        m_keyboardOpenedThisFrame = true;
        setNavigationFocus(opened.keys().empty() ? nullptr : opened.keys().front().get());
        m_keyboardField = *field;
        return;
    }
    if (keyboardAbove(control.object()) == nullptr) moveFocusTo(&control);
    control.pointerClick();
}

void UiSystem::handleShortcuts(Engine& engine) {
    if (m_input.gamepadRemovedThisFrame()) pressShortcut(engine, InputAction::Pause);
    if (focusedField() != nullptr) return;  // getActionDown reads nothing anyway; be plain about it
    for (const InputAction action : {InputAction::Boost, InputAction::Respawn, InputAction::Pause, InputAction::Back}) {
        if (m_input.getActionDown(action)) pressShortcut(engine, action);
    }
}

void UiSystem::pressShortcut(const Engine& engine, InputAction action) {
    collectDrawnControls(engine);
    // The topmost answering button, and none under the top-most panel: Back closes the dialog,
    // not the screen behind it.
    for (std::size_t i = m_drawn.size(); i-- > m_firstAbovePanel;) {
        const ButtonShortcut* shortcut = m_drawn[i]->object().getComponent<ButtonShortcut>();
        if (shortcut == nullptr || !shortcut->answers(action)) continue;
        Button* button = m_drawn[i]->object().getComponent<Button>();
        if (button == nullptr || !isReachable(engine, *button)) continue;
        button->press();
        return;
    }
}

void UiSystem::closeKeyboardIfDone(Engine& engine) {
    if (!m_keyboardOpen || focusedField() != nullptr) return;
    if (OnScreenKeyboard* open = m_keyboard.get(); open != nullptr && !open->isDestroying()) engine.destroy(open->object());
    m_keyboard.reset();
    m_keyboardOpen = false;
    // Back to the field the keyboard typed into, so the next press carries on from there.
    InputField* field = m_keyboardField.get();
    setNavigationFocus(field != nullptr && !field->isDestroying() ? field : nullptr);
    m_keyboardField.reset();
}

// --- Hit testing -----------------------------------------------------------------------------------

Graphic* UiSystem::raycast(const Engine& engine, Vec2 pointPixels) const {
    Graphic* best = nullptr;
    int bestOrder = INT_MIN;
    for (const SceneObject* object : engine.allObjects()) {
        if (object->isDestroying() || !object->activeInHierarchy()) continue;
        const Canvas* canvas = object->getComponent<Canvas>();
        if (canvas == nullptr || !canvas->isActiveAndEnabled() || Canvas::rootCanvasOf(*object) != canvas) continue;
        // Equal orders: the canvas made later is drawn later, so it is on top.
        if (best != nullptr && canvas->sortingOrder < bestOrder) continue;
        Graphic* hit = nullptr;
        hitInTree(*object, pointPixels, canvasPlacement(*canvas, m_screenSize), hit);
        if (hit != nullptr) {
            best = hit;
            bestOrder = canvas->sortingOrder;
        }
    }
    return best;
}

Selectable* UiSystem::selectableAt(const Engine& engine, Vec2 pointPixels) const {
    const Graphic* hit = raycast(engine, pointPixels);
    if (hit == nullptr) return nullptr;
    // A disabled control lets the hit pass to one above it; a non-interactable one keeps it.
    for (const SceneObject* o = &hit->object(); o != nullptr; o = o->parent()) {
        if (Selectable* control = o->getComponent<Selectable>(); control != nullptr && control->isActiveAndEnabled()) {
            return control;
        }
    }
    return nullptr;
}

// --- Clicks and focus ------------------------------------------------------------------------------

void UiSystem::queueClick(Ref<Selectable> target) { m_queuedClicks.push_back(target); }

void UiSystem::focus(InputField& field) { moveFocusTo(&field); }

InputField* UiSystem::focusedField() const { return m_hasFocus ? m_focused.get() : nullptr; }

void UiSystem::moveFocusTo(Selectable* target) {
    InputField* current = focusedField();
    if (current != nullptr && current == target) return;
    if (m_hasFocus) endEditing();
    auto* field = dynamic_cast<InputField*>(target);
    if (field == nullptr || !field->isInteractable()) return;
    m_focused = field;
    m_hasFocus = true;
    field->beginEdit();
    m_input.setTextFocus(true);
}

void UiSystem::endEditing() {
    InputField* field = m_focused.get();
    m_focused.reset();
    m_hasFocus = false;
    m_input.setTextFocus(false);
    if (field != nullptr && !field->isDestroying()) field->endEdit();
}

void UiSystem::dropStaleFocus() {
    if (!m_hasFocus) return;
    InputField* field = m_focused.get();
    if (field != nullptr && !field->isDestroying() && field->isActiveAndEnabled() && field->isFocused()) return;
    // Gone, hidden or finished by typeText: no end-of-edit event from here.
    if (field != nullptr) field->m_focused = false;
    m_focused.reset();
    m_hasFocus = false;
    m_input.setTextFocus(false);
}

}  // namespace ds
