#pragma once

#include <string>
#include <string_view>

#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace ds {

/// A one-line text entry (the player's name). Clicking it starts editing: UiSystem gives it the
/// typed text and Backspace, and hides keys from game code meanwhile; Return or a click
/// elsewhere ends editing.
class InputField : public Selectable {
    DS_COMPONENT(InputField)
public:
    /// Most characters (code points) the text may hold; 0 = no limit.
    int characterLimit = 0;
    /// The player's edits only, with the new text.
    UiEvent<std::string> onValueChanged;
    /// The player finished editing, with the final text.
    UiEvent<std::string> onEndEdit;

    const std::string& text() const { return m_text; }
    /// Set by code: cut to characterLimit; no handlers run.
    void setText(std::string text);
    /// The player replaces the text by typing `text` and then finishes: cut to characterLimit,
    /// onValueChanged runs once if the text changed, then onEndEdit. Ignored unless interactable,
    /// enabled and on an active object.
    void typeText(std::string text);
    /// Being edited.
    bool isFocused() const { return m_focused; }

    static void describe(TypeBuilder<InputField>& t);

private:
    friend class UiSystem;
    friend class OnScreenKeyboard;
    // Editing, driven by UiSystem (and the on-screen keyboard's keys).
    void beginEdit() { m_focused = true; }
    /// Appends printable characters, up to the limit; onValueChanged when anything was added.
    void insertTyped(std::string_view utf8);
    /// Removes the last character; onValueChanged when there was one.
    void deleteBackward();
    /// Drops focus and runs onEndEdit.
    void endEdit();

    std::string m_text;
    bool m_focused = false;
};

}  // namespace ds
