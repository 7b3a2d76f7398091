#pragma once

#include <string>

#include "platform/core/Math.h"

namespace ds {
class Button;
class Image;
class InputField;
class PortraitRect;
class Slider;
class SceneObject;
class Scene;
class Text;
}  // namespace ds

namespace scenes {

/// The plate of buttons: deep enough an orange for white captions to read (contrast over 4.5:1).
/// The least side of a control driven by a thumb, in millimetres on the screen.
inline constexpr float kThumbMillimetres = 9.0f;
inline constexpr ds::Color kButtonColor{0.68f, 0.24f, 0.02f, 1.0f};
/// The rim around labels.
inline constexpr ds::Color kTextOutline{0.02f, 0.02f, 0.04f, 0.9f};

/// Small builders for the interface of scenes, drawn for a 1280×720 landscape reference screen
/// and scaled with the screen's short side. Positions are the element's centre in reference
/// pixels from the bottom-left corner of its parent's rectangle; sizes in reference pixels.
///
/// An element placed on the screen itself (the canvas, or a layer or backdrop that covers it)
/// anchors to the edge or the middle it lies nearest to, by thirds of the reference screen, and
/// stays inside the safe area: a button drawn in the bottom-right corner stays in that corner on
/// a wide screen. A panel as large as the reference screen is a backdrop: it covers the whole
/// screen, safe area or not. `portrait` gives an element its place on an upright screen, in
/// reference pixels of a 720×1280 screen by the same rules.
///
/// Panels, buttons and fields are sliced "panel" and "button" sprites; labels centre their text.
struct UiKit {
    static ds::SceneObject& canvas(ds::Scene& scene, std::string name, int sortingOrder = 0);
    static ds::SceneObject& panel(ds::SceneObject& parent, std::string name, ds::Vec2 centre, ds::Vec2 size,
                                  ds::Color color);
    static ds::Text& label(ds::SceneObject& parent, std::string name, std::string text, ds::Vec2 centre,
                           ds::Vec2 size, int fontSize = 32);
    /// A button with a caption label as its child.
    static ds::Button& button(ds::SceneObject& parent, std::string name, std::string caption, ds::Vec2 centre,
                              ds::Vec2 size = {240.0f, 72.0f});
    /// An empty element placed as the others are (one as large as the reference screen covers it).
    static ds::SceneObject& group(ds::SceneObject& parent, std::string name, ds::Vec2 centre, ds::Vec2 size);
    /// An empty element stretched over its parent: a group of elements laid out on the screen.
    static ds::SceneObject& layer(ds::SceneObject& parent, std::string name);
    /// Where `object` (placed by these builders) sits on a portrait screen: its centre and size
    /// in reference pixels of a 720×1280 screen (on the screen itself) or of its parent.
    /// `scale` draws it (and all in it) smaller: a wide dialog fits an upright screen whole.
    static ds::PortraitRect& portrait(ds::SceneObject& object, ds::Vec2 centre, ds::Vec2 size, float scale = 1.0f);
    /// A button that shows an icon (a sprite by name) instead of a caption.
    static ds::Button& iconButton(ds::SceneObject& parent, std::string name, std::string sprite, ds::Vec2 centre,
                                  ds::Vec2 size = {96.0f, 96.0f});
    /// Makes `button` the screen's back/close control: Escape and pad B press it, but only while
    /// it is shown and interactable (a screen without one ignores them). Returns `button`.
    static ds::Button& backKey(ds::Button& button);
    /// A picture: a sprite by name (empty: a plain rectangle) tinted by `color`.
    static ds::Image& image(ds::SceneObject& parent, std::string name, std::string sprite, ds::Vec2 centre,
                            ds::Vec2 size, ds::Color color = {1.0f, 1.0f, 1.0f, 1.0f});
    /// A 0..1 slider over a track rectangle.
    static ds::Slider& slider(ds::SceneObject& parent, std::string name, ds::Vec2 centre,
                              ds::Vec2 size = {400.0f, 32.0f});
    /// A one-line text field on a light background.
    static ds::InputField& inputField(ds::SceneObject& parent, std::string name, ds::Vec2 centre,
                                      ds::Vec2 size = {480.0f, 64.0f});
};

}  // namespace scenes
