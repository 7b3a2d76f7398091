#pragma once

#include <array>
#include <optional>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/input/Input.h"

namespace ds {

class Graphic;
class InputField;
class OnScreenKeyboard;
class Selectable;

/// Turns pointer and keyboard input into UI events, once per frame at frameBegin. Add it to the
/// engine after the Input it reads, so it sees this frame's input.
///
/// A pointer (mouse button 0, or any finger) going down hits the topmost raycast target under it
/// (a higher canvas sortingOrder is on top; within a canvas, later siblings and children are on
/// top of earlier ones and of their parents); inactive objects, disabled graphics and graphics
/// that are not raycast targets are not hit. The hit goes to the nearest enabled control on the
/// graphic's object or above it. Released over the same control, the press is a click; a slider
/// follows the pointer while it is held; an input field starts editing, and a press anywhere
/// else ends it. Scripted clicks (queueClick) take the same path at the next frameBegin.
///
/// Keyboard and gamepad work the interface too. The arrow keys and the d-pad move a focus between
/// the controls that are shown, interactable, navigable and not covered (the nearest one in that
/// direction; first the one marked FocusStart, else the top-left one); Return or pad A presses
/// the focused control, and entering a text field that way opens the on-screen keyboard (while it
/// is open, focus stays on its keys and Escape or pad B closes it). On a focused slider the keys
/// along its axis move it a step, as a player's change; the others move focus on.
///
/// A panel (a dialog-sized, visible graphic over the middle of the window that blocks pointers,
/// such as a settings page or a pause screen) holds the focus while it is the last one drawn:
/// only controls on it or drawn over it are focus stops, and the next press after it opens
/// brings the focus onto it. Shortcut actions (ButtonShortcut: boost, respawn, pause, back) press
/// the topmost such button through the same path, so they work only while it is shown,
/// interactable and not under a panel; unplugging the gamepad presses a shown pause button.
/// Pointers are not held to the panel: a tap works whatever it hits.
///
/// With no pointer events and nothing focused a frame costs a few checks and allocates nothing.
class UiSystem final : public EngineSystem {
public:
    explicit UiSystem(Input& input);

    void frameBegin(Engine& engine) override;
    /// Drops the focus of a field that finished editing during the frame.
    void frameEnd(Engine& engine) override;
    void sceneLoaded(Engine& engine, Scene& scene) override;

    /// The window size in pixels (default 1280×720).
    void setScreenSize(Vec2 pixels) { m_screenSize = pixels; }
    Vec2 screenSize() const { return m_screenSize; }

    /// A click on `target` as if the player pressed and released it, at the next frameBegin:
    /// ignored then if the control is gone, not interactable, disabled or inactive. It is not
    /// hit-tested (the script names the control), but ends the editing of another field.
    void queueClick(Ref<Selectable> target);

    /// Starts editing `field` now, as a click on it would (ending another field's edit).
    /// Ignored unless the field is interactable, enabled and on an active object.
    void focus(InputField& field);
    /// The field being edited, or nullptr.
    InputField* focusedField() const;

    /// The control keyboard/gamepad focus is on, or nullptr (Selectable::hasNavigationFocus
    /// says the same on the control).
    Selectable* navigationFocus() const;
    /// Puts keyboard/gamepad focus on `control` (nullptr clears it).
    void setNavigationFocus(Selectable* control);
    /// The on-screen keyboard while it is open, or nullptr.
    OnScreenKeyboard* keyboard() const;

    /// A pointer at the centre of `control` would work it, and it is interactable: what
    /// shortcuts and focus require of a control.
    bool isReachable(const Engine& engine, const Selectable& control) const;

    /// The topmost graphic that a pointer at `pointPixels` hits, or nullptr.
    Graphic* raycast(const Engine& engine, Vec2 pointPixels) const;
    /// The control that a pointer at `pointPixels` works, or nullptr.
    Selectable* selectableAt(const Engine& engine, Vec2 pointPixels) const;

private:
    struct Pointer {
        int fingerId = 0;
        bool down = false;
        bool onInterface = false;  // went down on a graphic that takes pointers
        Ref<Selectable> pressed;
    };

    void press(Pointer& pointer, Selectable* target, Vec2 pointPixels);
    void drag(Pointer& pointer, Vec2 pointPixels);
    void release(Pointer& pointer, Selectable* over);
    void handleMouse(const Engine& engine);
    void handleTouches(const Engine& engine);
    /// Tells Input whether a held pointer belongs to the interface.
    void publishHeldPointers();
    void handleQueuedClicks();
    void typeIntoFocusedField();
    /// Return or Enter ends the edit.
    void editFocusedField();
    void handleNavigation(Engine& engine);
    void handleShortcuts(Engine& engine);
    /// Presses the topmost reachable button whose shortcut answers `action`.
    void pressShortcut(const Engine& engine, InputAction action);
    void activate(Engine& engine, Selectable& control);
    void closeKeyboardIfDone(Engine& engine);
    /// m_drawn and m_firstAbovePanel for the interface as it is now.
    void collectDrawnControls(const Engine& engine);
    void collectCandidates(const Engine& engine);
    /// The candidate focus lands on first: one marked FocusStart, else the top-left one.
    std::optional<std::size_t> whereFocusStarts() const;
    /// Ends editing when `target` is another control, starts it when `target` is a field.
    void moveFocusTo(Selectable* target);
    void endEditing();
    void dropStaleFocus();
    std::optional<Vec2> positionInRect(const Selectable& control, Vec2 pointPixels) const;
    Pointer* findFinger(int fingerId);
    Pointer* freeFinger();

    Input& m_input;
    Vec2 m_screenSize{1280.0f, 720.0f};
    Pointer m_mouse;
    std::array<Pointer, Input::kMaxTouches> m_fingers{};
    std::vector<Ref<Selectable>> m_queuedClicks;
    std::vector<Ref<Selectable>> m_clicking;  // the batch being delivered (kept for its capacity)
    Ref<InputField> m_focused;
    bool m_hasFocus = false;
    Ref<Selectable> m_navFocus;
    Ref<OnScreenKeyboard> m_keyboard;
    bool m_keyboardOpen = false;
    Ref<InputField> m_keyboardField;
    bool m_keyboardOpenedThisFrame = false;
    std::vector<const SceneObject*> m_roots;  // kept for its capacity
    std::vector<Selectable*> m_drawn;         // enabled controls shown, in drawing order
    std::size_t m_firstAbovePanel = 0;        // m_drawn from here is on the top-most panel or over it
    std::vector<Selectable*> m_candidates;  // kept for its capacity
    std::vector<Vec2> m_candidateCentres;
};

}  // namespace ds
