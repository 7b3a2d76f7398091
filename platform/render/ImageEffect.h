#pragma once

#include "platform/core/Component.h"

namespace ds {

/// Base of the components that post-process their camera's image. The render system calls their
/// `onRenderImage(source, destination)` once per rendered frame, in component order, while they
/// are enabled on an active camera object; an effect must write `destination` (blit into it).
class ImageEffect : public Component {
    DS_COMPONENT(ImageEffect)
};

}  // namespace ds
