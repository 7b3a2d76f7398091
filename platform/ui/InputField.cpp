/*
 * Edits a line of UTF-8 text by whole code points, so that neither the character limit nor a
 * deletion splits a character. Player edits arrive through typeText(), insertTyped() and
 * deleteBackward(), which report changes through onValueChanged; setText() stays silent. Both
 * typeText() and endEdit() finish by clearing the focus and running onEndEdit.
 */
#include "platform/ui/InputField.h"

#include <cstddef>
#include <cstdint>

namespace ds {

DS_DEFINE_COMPONENT(InputField, Selectable)

namespace {

// UTF-8 bytes after a character's first have the form 10xxxxxx, so counting the other bytes counts
// code points.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

std::size_t codePointCount(std::string_view s) {
    std::size_t count = 0;
    for (char c : s) {
        if (!isContinuationByte(c)) ++count;
    }
    return count;
}

/// Byte length of the first `limit` code points of `s` (all of it when shorter).
std::size_t prefixBytes(std::string_view s, std::size_t limit) {
    std::size_t points = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (!isContinuationByte(s[i])) {
            // Tested before counting, so the cut falls where the first excess character starts:
            // "aéb" with limit 2 gives 3 bytes.
            if (points == limit) return i;
            ++points;
        }
    }
    return s.size();
}

}  // namespace

void InputField::describe(TypeBuilder<InputField>& t) {
    t.field("text", &InputField::m_text)
        .field("characterLimit", &InputField::characterLimit)
        .property("isFocused", [](const InputField& f) { return f.isFocused(); })
        .operation("typeText", &InputField::typeText)
        .primary("text");
}

void InputField::setText(std::string text) {
    if (characterLimit > 0) text.resize(prefixBytes(text, static_cast<std::size_t>(characterLimit)));
    m_text = std::move(text);
}

void InputField::typeText(std::string text) {
    if (!isInteractable()) return;
    if (characterLimit > 0) text.resize(prefixBytes(text, static_cast<std::size_t>(characterLimit)));
    // Compared after the cut and before the move: text that differs just beyond the limit is no
    // change.
    const bool changed = text != m_text;
    m_text = std::move(text);
    if (changed) onValueChanged.invoke(m_text);
    endEdit();
}

void InputField::insertTyped(std::string_view utf8) {
    const std::size_t before = m_text.size();
    std::size_t room = SIZE_MAX;
    if (characterLimit > 0) {
        const std::size_t limit = static_cast<std::size_t>(characterLimit);
        const std::size_t have = codePointCount(m_text);
        // The text may already exceed a limit that was lowered later; without this test the
        // unsigned subtraction would wrap to a huge room.
        room = have >= limit ? 0 : limit - have;
    }
    for (std::size_t i = 0; i < utf8.size() && room > 0;) {
        std::size_t end = i + 1;
        while (end < utf8.size() && isContinuationByte(utf8[end])) ++end;
        // One line: control characters (newlines, tabs) are not text here.
        if (static_cast<unsigned char>(utf8[i]) >= 0x20u && utf8[i] != '\x7f') {
            m_text.append(utf8.substr(i, end - i));
            // Skipped control characters use no room: with room 2, "a", newline, "bc" adds "ab".
            --room;
        }
        i = end;
    }
    // The loop can do nothing but append, so an equal size means an unchanged text.
    if (m_text.size() != before) onValueChanged.invoke(m_text);
}

void InputField::deleteBackward() {
    if (m_text.empty()) return;
    // Steps back from the last byte to the character's first: "né" is 3 bytes, end goes from 2 to
    // 1, and "n" remains.
    std::size_t end = m_text.size() - 1;
    while (end > 0 && isContinuationByte(m_text[end])) --end;
    m_text.resize(end);
    onValueChanged.invoke(m_text);
}

void InputField::endEdit() {
    // Cleared before the handlers run, so they already see the field as unfocused.
    m_focused = false;
    onEndEdit.invoke(m_text);
}

}  // namespace ds
