/*
 * Builds a keyboard of plain Buttons under its own canvas and turns each click into an edit of one
 * InputField. The open function creates the root, the panel and then the keys; addKey gives each
 * key a listener that calls press with the key's name. From there press edits the field or flips
 * the shift state, and updateCaptions redraws the letters to match. Button, name and caption of a
 * key share one index in three vectors, so they must grow together.
 */
#include "platform/ui/OnScreenKeyboard.h"

#include <array>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace ds {

DS_DEFINE_COMPONENT(OnScreenKeyboard, Component)

namespace {

constexpr std::array<std::string_view, 4> kRows = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
constexpr Vec2 kKeySize{100.0f, 64.0f};
// Centre-to-centre distances: 110 leaves a gap of 10 between keys 100 wide, and the row pitch of
// 74 leaves 10 between keys 64 high.
constexpr float kKeyPitch = 110.0f;
constexpr float kRowPitch = 74.0f;
constexpr float kTopRowY = 330.0f;  // canvas units from the bottom of the reference canvas

// Pins both anchors to the parent's bottom-left corner, so sizeDelta is the full size; with the
// default pivot of one half, anchoredPosition is the centre.
RectTransform& place(SceneObject& object, Vec2 centre, Vec2 size) {
    auto& rect = object.addComponent<RectTransform>();
    rect.anchorMin = rect.anchorMax = Vec2(0.0f);
    rect.anchoredPosition = centre;
    rect.sizeDelta = size;
    return rect;
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

void OnScreenKeyboard::describe(TypeBuilder<OnScreenKeyboard>& t) {
    t.property("shifted", [](const OnScreenKeyboard& k) { return k.shifted(); }).operation("press", &OnScreenKeyboard::press);
}

// Starts at the object itself and climbs the parents, so a key, its caption or the root all lead
// to the same keyboard.
OnScreenKeyboard* keyboardAbove(const SceneObject& object) {
    for (const SceneObject* o = &object; o != nullptr; o = o->parent()) {
        if (auto* keyboard = o->getComponent<OnScreenKeyboard>()) return keyboard;
    }
    return nullptr;
}

OnScreenKeyboard& OnScreenKeyboard::open(Engine& engine, InputField& field) {
    SceneObject& root = engine.createObject("OnScreenKeyboard");
    root.addComponent<Canvas>().sortingOrder = kSortingOrder;
    auto& rootRect = root.addComponent<RectTransform>();
    // Anchors at opposite corners with no extra size make the root fill its parent rectangle.
    rootRect.anchorMin = Vec2(0.0f);
    rootRect.anchorMax = Vec2(1.0f);
    rootRect.sizeDelta = Vec2(0.0f);
    auto& keyboard = root.addComponent<OnScreenKeyboard>();
    keyboard.m_field = field;

    SceneObject& panel = engine.createObject("Panel", &root);
    place(panel, {640.0f, 190.0f}, {1240.0f, 370.0f});
    panel.addComponent<Image>().color = Color{0.08f, 0.08f, 0.1f, 0.92f};
    // The panel catches pointers between keys, so a miss never lands on the scene below.

    for (std::size_t row = 0; row < kRows.size(); ++row) {
        const std::string_view letters = kRows[row];
        const float y = kTopRowY - static_cast<float>(row) * kRowPitch;
        // Centres the row on x = 640. Ten keys start at 640 - 110 * 9 / 2 = 145 and end at 1135;
        // seven start at 310. A row must not be empty, because size() - 1 is unsigned.
        const float left = 640.0f - kKeyPitch * static_cast<float>(letters.size() - 1) * 0.5f;
        for (std::size_t i = 0; i < letters.size(); ++i) {
            keyboard.addKey(engine, root, std::string(1, letters[i]), {left + kKeyPitch * static_cast<float>(i), y}, kKeySize);
        }
    }
    const float bottom = kTopRowY - static_cast<float>(kRows.size()) * kRowPitch;
    // Shares the fourth row: its left edge is 1135 - 105 = 1030, just past the M key, which ends
    // at 1020.
    keyboard.addKey(engine, root, "Backspace", {640.0f + kKeyPitch * 4.5f, kTopRowY - 3.0f * kRowPitch}, {210.0f, 64.0f});
    keyboard.addKey(engine, root, "Shift", {200.0f, bottom}, {210.0f, 64.0f});
    keyboard.addKey(engine, root, "Space", {640.0f, bottom}, {540.0f, 64.0f});
    keyboard.addKey(engine, root, "Done", {1080.0f, bottom}, {210.0f, 64.0f});
    // addKey leaves captions blank, so this must run after the last key is added.
    keyboard.updateCaptions();
    return keyboard;
}

void OnScreenKeyboard::addKey(Engine& engine, SceneObject& parent, std::string key, Vec2 centre, Vec2 size) {
    SceneObject& object = engine.createObject("Key_" + key, &parent);
    place(object, centre, size);
    object.addComponent<Image>().color = Color{0.9f, 0.9f, 0.92f, 1.0f};
    auto& button = object.addComponent<Button>();
    SceneObject& captionObject = engine.createObject("Text", &object);
    auto& rect = captionObject.addComponent<RectTransform>();
    rect.anchorMin = Vec2(0.0f);
    rect.anchorMax = Vec2(1.0f);
    rect.sizeDelta = Vec2(0.0f);
    auto& caption = captionObject.addComponent<Text>();
    caption.fontSize = 30;
    caption.alignment = TextAlignment::MiddleCenter;
    caption.color = Color{0.1f, 0.1f, 0.1f, 1.0f};
    // Keeps the caption from taking pointers meant for the key under it.
    caption.raycastTarget = false;
    // The listener holds a Ref and its own copy of the name, so a click after the keyboard is gone
    // does nothing. The copy is taken before key is moved into m_keyNames below.
    button.onClick.addListener([self = Ref<OnScreenKeyboard>(*this), key] {
        if (OnScreenKeyboard* keyboard = self.get(); keyboard != nullptr && !keyboard->isDestroying()) keyboard->press(key);
    });
    m_keys.emplace_back(button);
    m_keyNames.push_back(std::move(key));
    m_captions.emplace_back(caption);
}

void OnScreenKeyboard::updateCaptions() {
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        Text* caption = m_captions[i].get();
        if (caption == nullptr) continue;
        const std::string& key = m_keyNames[i];
        // One-character names follow the shift state, and digits look the same either way; longer
        // names are commands and keep a fixed caption.
        if (key.size() == 1) {
            caption->text = m_shifted ? key : std::string(1, lowerAscii(key[0]));
        } else {
            caption->text = key == "Backspace" ? "<-" : key;
        }
    }
}

Button* OnScreenKeyboard::findKey(std::string_view key) const {
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        if (m_keyNames[i] == key) return m_keys[i].get();
    }
    return nullptr;
}

void OnScreenKeyboard::press(std::string_view key) {
    InputField* field = m_field.get();
    // Every key, Shift included, is ignored once the field is gone or has lost focus.
    if (field == nullptr || field->isDestroying() || !field->isFocused()) return;
    if (key == "Shift") {
        m_shifted = !m_shifted;
        updateCaptions();
    } else if (key == "Space") {
        field->insertTyped(" ");
    } else if (key == "Backspace") {
        field->deleteBackward();
    } else if (key == "Done") {
        // UiSystem sees the edit is over, drops text focus and closes the keyboard.
        field->endEdit();
    } else if (key.size() == 1) {
        field->insertTyped(m_shifted ? std::string(key) : std::string(1, lowerAscii(key[0])));
        // Shift is for one letter, as on a phone.
        if (m_shifted && key[0] >= 'A' && key[0] <= 'Z') {
            m_shifted = false;
            updateCaptions();
        }
    }
}

}  // namespace ds
