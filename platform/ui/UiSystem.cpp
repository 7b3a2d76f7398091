#include "platform/ui/UiSystem.h"

#include <climits>

#include "platform/core/Assert.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiGeometry.h"

namespace ds {

namespace {

constexpr std::size_t kTypicalQueuedClicks = 8;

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
    handleMouse(engine);
    handleTouches(engine);
    handleQueuedClicks();
    editFocusedField();
}

void UiSystem::frameEnd(Engine&) { dropStaleFocus(); }

void UiSystem::sceneLoaded(Engine&, Scene&) {
    m_mouse.pressed.reset();
    for (Pointer& finger : m_fingers) finger.pressed.reset();
    dropStaleFocus();
}

void UiSystem::handleMouse(const Engine& engine) {
    const Vec2 point = m_input.mousePosition();
    if (m_input.getMouseButtonDown(MouseButton::Left)) {
        m_mouse.down = true;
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

void UiSystem::handleQueuedClicks() {
    if (m_queuedClicks.empty()) return;
    // Clicks queued by the handlers themselves wait for the next frame, like a player's.
    m_clicking.swap(m_queuedClicks);
    for (const Ref<Selectable>& ref : m_clicking) {
        Selectable* target = ref.get();
        if (target == nullptr || target->isDestroying()) continue;
        moveFocusTo(target);
        if (target->isInteractable()) target->pointerClick();
    }
    m_clicking.clear();
}

void UiSystem::editFocusedField() {
    InputField* field = focusedField();
    if (field == nullptr) return;
    if (m_input.getKeyDownUnfiltered(Key::Backspace)) field->deleteBackward();
    if (!m_input.textThisFrame().empty()) field->insertTyped(m_input.textThisFrame());
    if (m_input.getKeyDownUnfiltered(Key::Return) || m_input.getKeyDownUnfiltered(Key::KeypadEnter)) endEditing();
}

// --- Pointers --------------------------------------------------------------------------------------

void UiSystem::press(Pointer& pointer, Selectable* target, Vec2 pointPixels) {
    pointer.pressed = target;
    moveFocusTo(target);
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
