#include "scenes/UiKit.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/ButtonShortcut.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace scenes {

namespace {

constexpr ds::Vec2 kReference{1280.0f, 720.0f};
constexpr const char* kPanelSprite = "panel";
constexpr const char* kButtonSprite = "button";

ds::RectTransform& place(ds::SceneObject& object, ds::Vec2 centre, ds::Vec2 size) {
    auto& rect = object.addComponent<ds::RectTransform>();
    rect.pivot = {0.5f, 0.5f};
    const ds::SceneObject* parent = object.parent();
    if (parent != nullptr && parent->getComponent<ds::Canvas>() != nullptr) {
        // On the canvas itself: anchored at its centre, so the reference layout stays whole and
        // centred in a window of any shape (the canvas expands to keep all of it in view).
        rect.anchorMin = rect.anchorMax = {0.5f, 0.5f};
        rect.anchoredPosition = centre - kReference * 0.5f;
    } else {
        // Inside an element: from its bottom-left corner, so the numbers read as reference pixels.
        rect.anchorMin = rect.anchorMax = {0.0f, 0.0f};
        rect.anchoredPosition = centre;
    }
    rect.sizeDelta = size;
    return rect;
}

}  // namespace

ds::SceneObject& UiKit::canvas(ds::Scene& scene, std::string name, int sortingOrder) {
    ds::SceneObject& object = scene.createObject(std::move(name));
    auto& canvas = object.addComponent<ds::Canvas>();
    canvas.sortingOrder = sortingOrder;
    canvas.referenceResolution = kReference;
    canvas.screenMatchMode = ds::ScreenMatch::Expand;
    auto& rect = object.addComponent<ds::RectTransform>();
    rect.anchorMin = {0.0f, 0.0f};
    rect.anchorMax = {1.0f, 1.0f};
    rect.sizeDelta = {0.0f, 0.0f};
    return object;
}

ds::SceneObject& UiKit::panel(ds::SceneObject& parent, std::string name, ds::Vec2 centre, ds::Vec2 size,
                              ds::Color color) {
    ds::SceneObject& object = parent.scene().createObject(std::move(name), &parent);
    place(object, centre, size);
    auto& plate = object.addComponent<ds::Image>();
    plate.color = color;
    // A backdrop over the whole canvas stays square: rounded corners would show the scene behind.
    if (size.x < kReference.x || size.y < kReference.y) {
        plate.sprite = kPanelSprite;
        plate.imageType = ds::ImageType::Sliced;
    }
    return object;
}

ds::Text& UiKit::label(ds::SceneObject& parent, std::string name, std::string text, ds::Vec2 centre,
                       ds::Vec2 size, int fontSize) {
    ds::SceneObject& object = parent.scene().createObject(std::move(name), &parent);
    place(object, centre, size);
    auto& label = object.addComponent<ds::Text>();
    label.text = std::move(text);
    label.fontSize = fontSize;
    // Placed by their centre, so their text sits in the middle too.
    label.alignment = ds::TextAlignment::MiddleCenter;
    // Labels never take a click from the control under them.
    label.raycastTarget = false;
    return label;
}

ds::Button& UiKit::button(ds::SceneObject& parent, std::string name, std::string caption, ds::Vec2 centre,
                          ds::Vec2 size) {
    ds::SceneObject& object = parent.scene().createObject(std::move(name), &parent);
    place(object, centre, size);
    auto& plate = object.addComponent<ds::Image>();
    plate.color = {0.95f, 0.55f, 0.1f, 1.0f};
    plate.sprite = kButtonSprite;
    plate.imageType = ds::ImageType::Sliced;
    auto& button = object.addComponent<ds::Button>();
    ds::SceneObject& captionObject = parent.scene().createObject("Text", &object);
    auto& rect = captionObject.addComponent<ds::RectTransform>();
    rect.anchorMin = {0.0f, 0.0f};
    rect.anchorMax = {1.0f, 1.0f};
    rect.sizeDelta = {0.0f, 0.0f};
    auto& captionText = captionObject.addComponent<ds::Text>();
    captionText.text = std::move(caption);
    captionText.fontSize = static_cast<int>(std::clamp(size.y * 0.42f, 14.0f, 40.0f));
    captionText.alignment = ds::TextAlignment::MiddleCenter;
    captionText.raycastTarget = false;
    return button;
}

ds::Button& UiKit::backKey(ds::Button& button) {
    button.object().addComponent<ds::ButtonShortcut>().action = ds::InputAction::Back;
    return button;
}

ds::Image& UiKit::image(ds::SceneObject& parent, std::string name, std::string sprite, ds::Vec2 centre, ds::Vec2 size,
                        ds::Color color) {
    ds::SceneObject& object = parent.scene().createObject(std::move(name), &parent);
    place(object, centre, size);
    auto& picture = object.addComponent<ds::Image>();
    picture.sprite = std::move(sprite);
    picture.color = color;
    // Icons keep their shape in any box; sliced plates stretch their middle instead.
    picture.preserveAspect = true;
    picture.imageType = ds::ImageType::Sliced;
    // Pictures on a control must not take its clicks.
    picture.raycastTarget = false;
    return picture;
}

ds::Slider& UiKit::slider(ds::SceneObject& parent, std::string name, ds::Vec2 centre, ds::Vec2 size) {
    ds::SceneObject& object = parent.scene().createObject(std::move(name), &parent);
    place(object, centre, size);
    object.addComponent<ds::Image>().color = {0.25f, 0.27f, 0.32f, 1.0f};
    return object.addComponent<ds::Slider>();
}

ds::InputField& UiKit::inputField(ds::SceneObject& parent, std::string name, ds::Vec2 centre, ds::Vec2 size) {
    ds::SceneObject& object = parent.scene().createObject(std::move(name), &parent);
    place(object, centre, size);
    auto& plate = object.addComponent<ds::Image>();
    plate.color = {0.9f, 0.9f, 0.92f, 1.0f};
    plate.sprite = kPanelSprite;
    plate.imageType = ds::ImageType::Sliced;
    return object.addComponent<ds::InputField>();
}

}  // namespace scenes
