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
constexpr ds::Vec2 kPortraitReference{720.0f, 1280.0f};
constexpr const char* kPanelSprite = "panel";
constexpr const char* kButtonSprite = "button";

/// Whether `object` covers the whole screen: the canvas, or an element stretched over a parent
/// that does. Elements placed on it anchor to the screen's edges.
bool coversScreen(const ds::SceneObject* object) {
    for (; object != nullptr; object = object->parent()) {
        if (object->getComponent<ds::Canvas>() != nullptr) return true;
        const auto* rect = object->getComponent<ds::RectTransform>();
        if (rect == nullptr) continue;
        if (rect->anchorMin != ds::Vec2(0.0f) || rect->anchorMax != ds::Vec2(1.0f) || rect->sizeDelta != ds::Vec2(0.0f)) {
            return false;
        }
    }
    return false;
}

/// The anchor, along one axis, of an element at `centre` on a reference side of `side`: the
/// near edge for the outer thirds, the middle otherwise.
float anchorFor(float centre, float side) {
    if (centre < side * 0.34f) return 0.0f;
    if (centre > side * 0.66f) return 1.0f;
    return 0.5f;
}

struct Anchoring {
    ds::Vec2 anchor{0.0f};
    ds::Vec2 position{0.0f};
};

Anchoring anchoring(const ds::SceneObject& object, ds::Vec2 centre, ds::Vec2 reference) {
    if (!coversScreen(object.parent())) return {ds::Vec2(0.0f), centre};
    const ds::Vec2 anchor(anchorFor(centre.x, reference.x), anchorFor(centre.y, reference.y));
    return {anchor, centre - reference * anchor};
}

ds::RectTransform& place(ds::SceneObject& object, ds::Vec2 centre, ds::Vec2 size) {
    auto& rect = object.addComponent<ds::RectTransform>();
    rect.pivot = {0.5f, 0.5f};
    const Anchoring where = anchoring(object, centre, kReference);
    rect.anchorMin = rect.anchorMax = where.anchor;
    rect.anchoredPosition = where.position;
    rect.sizeDelta = size;
    // On the screen itself: anchored to the edge or the middle it is nearest, inside the safe area.
    rect.insideSafeArea = coversScreen(object.parent());
    return rect;
}

/// The largest caption size up to 40 that fits `text` on one line of a plate of `size`, with a
/// margin: the interface font's capitals average under 0.62 of the size across.
int captionSize(const std::string& text, ds::Vec2 size) {
    const float bySide = std::clamp(size.y * 0.42f, 14.0f, 40.0f);
    const auto letters = static_cast<float>(std::max<std::size_t>(1, text.size()));
    const float byWidth = (size.x - 24.0f) / (letters * 0.62f);
    return static_cast<int>(std::max(12.0f, std::min(bySide, byWidth)));
}

/// A backdrop as large as the reference screen covers whatever screen there is, the unsafe
/// edges too.
bool isBackdrop(ds::Vec2 size) { return size.x >= kReference.x && size.y >= kReference.y; }

void stretch(ds::RectTransform& rect) {
    rect.anchorMin = {0.0f, 0.0f};
    rect.anchorMax = {1.0f, 1.0f};
    rect.anchoredPosition = {0.0f, 0.0f};
    rect.sizeDelta = {0.0f, 0.0f};
    rect.insideSafeArea = false;
}

}  // namespace

ds::SceneObject& UiKit::canvas(ds::Scene& scene, std::string name, int sortingOrder) {
    ds::SceneObject& object = scene.createObject(std::move(name));
    auto& canvas = object.addComponent<ds::Canvas>();
    canvas.sortingOrder = sortingOrder;
    canvas.referenceResolution = kReference;
    // Elements keep their size on any shape and anchor to the screen's edges.
    canvas.screenMatchMode = ds::ScreenMatch::ShortSide;
    auto& rect = object.addComponent<ds::RectTransform>();
    rect.anchorMin = {0.0f, 0.0f};
    rect.anchorMax = {1.0f, 1.0f};
    rect.sizeDelta = {0.0f, 0.0f};
    return object;
}

ds::SceneObject& UiKit::panel(ds::SceneObject& parent, std::string name, ds::Vec2 centre, ds::Vec2 size,
                              ds::Color color) {
    ds::SceneObject& object = parent.scene().createObject(std::move(name), &parent);
    auto& rect = place(object, centre, size);
    if (isBackdrop(size)) stretch(rect);
    auto& plate = object.addComponent<ds::Image>();
    plate.color = color;
    // A backdrop over the whole canvas stays square: rounded corners would show the scene behind.
    if (!isBackdrop(size)) {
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
    // A dark rim keeps the text readable over whatever is behind it: a bright sky, snow, a plate.
    label.outlineColor = kTextOutline;
    label.outlineWidth = std::clamp(static_cast<float>(fontSize) * 0.08f, 3.0f, 10.0f);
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
    plate.color = kButtonColor;
    plate.sprite = kButtonSprite;
    plate.imageType = ds::ImageType::Sliced;
    auto& button = object.addComponent<ds::Button>();
    // A thumb must be able to press it on any screen: a dense or small one grows it about its centre.
    object.getComponent<ds::RectTransform>()->minimumMillimetres = kThumbMillimetres;
    ds::SceneObject& captionObject = parent.scene().createObject("Text", &object);
    auto& rect = captionObject.addComponent<ds::RectTransform>();
    rect.anchorMin = {0.0f, 0.0f};
    rect.anchorMax = {1.0f, 1.0f};
    rect.sizeDelta = {0.0f, 0.0f};
    auto& captionText = captionObject.addComponent<ds::Text>();
    captionText.text = std::move(caption);
    captionText.fontSize = captionSize(captionText.text, size);
    captionText.alignment = ds::TextAlignment::MiddleCenter;
    captionText.raycastTarget = false;
    return button;
}

ds::SceneObject& UiKit::group(ds::SceneObject& parent, std::string name, ds::Vec2 centre, ds::Vec2 size) {
    ds::SceneObject& object = parent.scene().createObject(std::move(name), &parent);
    auto& rect = place(object, centre, size);
    if (isBackdrop(size)) stretch(rect);
    return object;
}

ds::SceneObject& UiKit::layer(ds::SceneObject& parent, std::string name) {
    ds::SceneObject& object = parent.scene().createObject(std::move(name), &parent);
    stretch(object.addComponent<ds::RectTransform>());
    return object;
}

ds::PortraitRect& UiKit::portrait(ds::SceneObject& object, ds::Vec2 centre, ds::Vec2 size, float scale) {
    auto& upright = object.getComponent<ds::PortraitRect>() != nullptr ? *object.getComponent<ds::PortraitRect>()
                                                                        : object.addComponent<ds::PortraitRect>();
    const Anchoring where = anchoring(object, centre, kPortraitReference);
    upright.anchorMin = upright.anchorMax = where.anchor;
    upright.anchoredPosition = where.position;
    upright.sizeDelta = size;
    upright.scale = scale;
    if (const auto* rect = object.getComponent<ds::RectTransform>()) upright.pivot = rect->pivot;
    return upright;
}

ds::Button& UiKit::iconButton(ds::SceneObject& parent, std::string name, std::string sprite, ds::Vec2 centre,
                              ds::Vec2 size) {
    ds::Button& button = UiKit::button(parent, std::move(name), "", centre, size);
    const float side = std::min(size.x, size.y) * 0.62f;
    UiKit::image(button.object(), "Icon", std::move(sprite), size * 0.5f, {side, side});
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
    // The rectangle is the touch area, grown to a thumb where the screen needs it; the slider
    // draws its own slim bar in the middle, so the picture keeps the size asked for.
    auto& area = object.addComponent<ds::Image>();
    area.color = {0.0f, 0.0f, 0.0f, 0.0f};
    object.getComponent<ds::RectTransform>()->minimumMillimetres = kThumbMillimetres;
    auto& slider = object.addComponent<ds::Slider>();
    slider.barThickness = size.y;
    return slider;
}

ds::InputField& UiKit::inputField(ds::SceneObject& parent, std::string name, ds::Vec2 centre, ds::Vec2 size) {
    ds::SceneObject& object = parent.scene().createObject(std::move(name), &parent);
    place(object, centre, size);
    auto& plate = object.addComponent<ds::Image>();
    plate.color = {0.9f, 0.9f, 0.92f, 1.0f};
    plate.sprite = kPanelSprite;
    plate.imageType = ds::ImageType::Sliced;
    object.getComponent<ds::RectTransform>()->minimumMillimetres = kThumbMillimetres;
    return object.addComponent<ds::InputField>();
}

}  // namespace scenes
