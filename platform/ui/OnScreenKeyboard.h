#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Ref.h"

namespace ds {

class Button;
class Engine;
class InputField;
class Text;

/// A keyboard drawn on screen for typing into a field with a gamepad or the arrow keys: letter
/// and digit buttons, shift, space, backspace and done, on a canvas above every other. UiSystem
/// opens it when a field is entered through keyboard/gamepad focus and closes it when the edit
/// ends; its keys are plain Buttons, so focus, clicks and touches work them like any other.
class OnScreenKeyboard : public Component {
    DS_COMPONENT(OnScreenKeyboard)
public:
    /// Drawn above every scene canvas.
    static constexpr int kSortingOrder = 1000;

    /// Builds the keyboard in the active scene, typing into `field`.
    static OnScreenKeyboard& open(Engine& engine, InputField& field);

    /// What a key does: one of the characters, or "Shift", "Space", "Backspace", "Done".
    void press(std::string_view key);
    bool shifted() const { return m_shifted; }
    /// The key buttons, in rows from the top, left to right.
    const std::vector<Ref<Button>>& keys() const { return m_keys; }
    /// The button whose key is `key` (as press names it), or nullptr.
    Button* findKey(std::string_view key) const;

    static void describe(TypeBuilder<OnScreenKeyboard>& t);

private:
    void addKey(Engine& engine, SceneObject& parent, std::string key, Vec2 centre, Vec2 size);
    void updateCaptions();

    Ref<InputField> m_field;
    std::vector<Ref<Button>> m_keys;
    std::vector<std::string> m_keyNames;  // parallel to m_keys
    std::vector<Ref<Text>> m_captions;    // parallel to m_keys
    bool m_shifted = true;                // names start with a capital
};

/// The on-screen keyboard on `object` or above it, or nullptr.
OnScreenKeyboard* keyboardAbove(const SceneObject& object);

}  // namespace ds
