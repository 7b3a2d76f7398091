#pragma once

#include "platform/core/Component.h"
#include "platform/render/PostProcessProfile.h"

namespace ds {

/// Applies a post-processing profile to the image of the camera on the same object. The profile
/// can be switched at any time; the renderer reads it every frame. An empty profile applies
/// nothing.
class PostProcessVolume : public Component {
    DS_COMPONENT(PostProcessVolume)
public:
    PostProcessProfileRef profile;
    float weight = 1.0f;  ///< how much of the profile applies, 0..1

    /// Whether the volume's profile asks for motion blur now (enabled, weighted and set).
    bool motionBlurActive() const;

    static void describe(TypeBuilder<PostProcessVolume>& t);
};

}  // namespace ds
