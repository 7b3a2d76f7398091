#pragma once

#include "platform/core/Component.h"

namespace ds {

/// Base of the components that post-process their camera's image. The render system calls their
/// `onRenderImage(source, destination)` once per rendered frame, in component order, while they
/// are enabled on an active camera object; an effect must write `destination` (blit into it).
class ImageEffect : public Component {
    DS_COMPONENT(ImageEffect)
public:
    /// Asked before the frame's passes run when the camera's volume blurs along the camera's
    /// motion too: an effect that blurs along that same motion may take the volume's blur into
    /// its own (`shutterShare`: the share of the frame's motion the volume smears over), so the
    /// picture is smeared once in one pass rather than twice. True: it will this frame, and the
    /// volume adds no pass.
    virtual bool takeCameraMotionBlur(float shutterShare) {
        (void)shutterShare;
        return false;
    }
};

}  // namespace ds
