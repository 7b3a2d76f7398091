#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace ds {

class SceneObject;

/// The floating-text package: on its own canvas object it makes short-lived 2D labels ("NICE!")
/// that rise and fade, then go away. Put it on an object with a RectTransform under a canvas.
class FloatingText : public Component {
    DS_COMPONENT(FloatingText)
public:
    std::int32_t fontSize = 48;
    Color color{1.0f, 0.85f, 0.2f, 1.0f};
    float lifetimeSeconds = 1.2f;  ///< game seconds a text stays up
    float riseSpeed = 60.0f;       ///< reference pixels per second upwards

    /// A new text at `anchoredPosition` (reference pixels, in this object's rectangle), in the
    /// package's default style.
    void createText2D(const std::string& text, Vec2 anchoredPosition);
    /// The same at the anchored position of this object's own rectangle.
    void createText2D(const std::string& text);

    /// Texts made so far, oldest first (kept for scripts and tests; the labels themselves go).
    const std::vector<std::string>& history() const { return m_history; }

    static void describe(TypeBuilder<FloatingText>& t);

protected:
    void onFrame() override;

private:
    void makeText(const std::string& text, Vec2 anchor, Vec2 anchoredPosition);
    struct Live {
        Ref<SceneObject> object;
        float age = 0.0f;
    };
    std::vector<Live> m_live;
    std::vector<std::string> m_history;
};

}  // namespace ds
