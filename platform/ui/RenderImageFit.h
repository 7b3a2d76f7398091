#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace ds {

/// On a RawImage that shows a camera's target (a render image of the engine, such as the
/// minimap): keeps that image the size the element is shown at on the screen, so the camera draws
/// one pixel per screen pixel, no more (the pixels it would draw past that are thrown away when
/// the picture is shrunk to fit) and no fewer; an element showing part of the image (its uvRect)
/// sizes the whole accordingly. Sides stay within 16..`largestSide`.
class RenderImageFit : public Component {
    DS_COMPONENT(RenderImageFit)
public:
    int largestSide = 1024;

    /// The image size that an element shown over `shownPixels` (width, height) asks for.
    static glm::ivec2 sizeFor(Vec2 shownPixels, int largestSide);

    static void describe(TypeBuilder<RenderImageFit>& t);

protected:
    void onLateFrame() override;
};

}  // namespace ds
